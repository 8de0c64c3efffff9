#!/usr/bin/env python3
"""Lists every call in src/ that reaches a file or runs code by a name past the file gate.

Projects, skins, templates and translation tables come from strangers: every path they name is
opened through WzFileGate (src/base/wzfilegate.h), and every name an export writes passes its one
rule. This check is a positive list: every call of an API that reaches a file by its path or URL,
or that runs code by a name (a program, a library, a plugin), is allowed only in the gate's own code
(src/base/wzfilegate.cpp, wzfileplace.cpp, wzchosenfiles.cpp). It asks clang for each use in every
translation unit of src/, wherever it is written (on one line or several, called or taken as a
pointer): Qt's file, folder, picture, icon, settings, library, plugin, process, translation, font,
PDF, SVG, MIME and temporary-file classes, and those derived from them or inheriting their
constructors, made with a path, and their calls that touch the disk or open a URL (QFileInfo::exists,
QDir::entryList, QImage::load, QUrl::fromLocalFile, QDesktopServices::openUrl, QProcess::start,
QTranslator::load, QFontDatabase::addApplicationFont, QMimeDatabase::mimeTypeForFile, ...); the C
library's and the system's (fopen, open, unlink, dlopen, popen, system, exec..., posix_spawn, ...);
std::filesystem, whatever inline namespace it lies in, and file streams; and the base layer's
helpers that write or read anywhere (writeChosenFile, makeFolders, WzSaveFile, WzImage::load, ...).

Elsewhere each use is excused at its call site, never for a whole function: a comment on the line
of the call, or on the comment lines just above it, that starts with "file-gate:" and says why
("// file-gate: the program's own data folder, no document names it"). The check fails on each use
without one, on a marker that excuses no use, on a marker without a reason, and when it cannot
tell: a unit clang could not parse, or a gate whose own calls it did not find. A built-in resource
(":/...") is no file by path.

    check-file-gate.py <build folder>

Run after a build (RTV_CLANG_QUERY, RTV_CLANG and RTV_NINJA name the programs when they are not
on the PATH).
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcequery  # noqa: E402

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The gate's own code: it opens what it checks, decides where a path lies and keeps the user's choices.
GATE = [os.path.join("src", "base", name) for name in ("wzfilegate.cpp", "wzfileplace.cpp", "wzchosenfiles.cpp")]
# The marker that excuses a use at its call site: "// file-gate: <reason>".
MARKER = "file-gate"

# Classes that open, read, write or run the file whose path they are made with (and the classes
# derived from them).
PATH_CLASSES = ["QFile", "QSaveFile", "QTemporaryFile", "QTemporaryDir", "QImage", "QPixmap", "QIcon", "QImageReader",
                "QImageWriter", "QMovie", "QSvgRenderer", "QSvgWidget", "QLockFile", "QDirIterator", "QSettings",
                "QPicture", "QTextDocumentWriter", "QFileSystemWatcher", "QLibrary", "QPluginLoader", "QPdfWriter",
                "QStorageInfo", "WzSaveFile", "WzReplacingFile", "ZipReader", "WzWriteJournal"]
# What a path is given as to those classes.
PATH_TYPES = ["QString", "QList", "QDir", "QFileInfo", "QUrl"]
# Calls of QFileInfo and QDir that ask the disk about a path or change it.
DISK_METHODS = ["exists", "isFile", "isDir", "isSymLink", "isSymbolicLink", "isReadable", "isWritable",
                "isExecutable", "isHidden", "size", "lastModified", "lastRead", "birthTime", "metadataChangeTime",
                "fileTime", "canonicalFilePath", "canonicalPath", "symLinkTarget", "readSymLink", "permissions",
                "permission", "owner", "ownerId", "group", "groupId", "refresh", "entryList", "entryInfoList",
                "count", "isEmpty", "mkdir", "mkpath", "rmdir", "rmpath", "removeRecursively", "remove", "rename",
                "cd", "cdUp", "junctionTarget", "isJunction", "isShortcut", "isAlias", "isBundle", "isRoot"]
# Functions that open, read, write, rename or remove a file by path or URL, or run code by a name.
PATH_FUNCTIONS = [
    # Qt: files and folders
    "::QFile::copy", "::QFile::rename", "::QFile::remove", "::QFile::link", "::QFile::exists", "::QFile::resize",
    "::QFile::setFileName", "::QFile::moveToTrash", "::QFile::setPermissions", "::QFile::permissions",
    "::QFile::symLinkTarget", "::QFileInfo::exists", "::QImage::load", "::QImage::save", "::QPixmap::load",
    "::QPixmap::save", "::QPicture::load", "::QPicture::save", "::QImageReader::setFileName",
    "::QImageWriter::setFileName", "::QMovie::setFileName", "::QSvgRenderer::load", "::QSvgWidget::load",
    "::QIcon::addFile", "::QUrl::fromLocalFile", "::QUrl::fromUserInput", "::QFileSystemWatcher::addPath",
    "::QFileSystemWatcher::addPaths", "::QSaveFile::setFileName", "::QTemporaryFile::setFileTemplate",
    "::QTemporaryFile::createNativeFile", "::QSettings::setPath", "::QTextDocumentWriter::setFileName",
    "::QDir::setCurrent", "::QDir::setSearchPaths", "::QDir::addSearchPath", "::QStorageInfo::setPath",
    "::QFileSystemModel::setRootPath", "::QStandardPaths::locate", "::QStandardPaths::locateAll",
    "::QStandardPaths::findExecutable", "::QFileSelector::select", "::QMimeDatabase::mimeTypeForFile",
    "::QMimeDatabase::mimeTypeForUrl", "::QResource::registerResource", "::QResource::unregisterResource",
    "::QIcon::setThemeSearchPaths", "::QIcon::setFallbackSearchPaths",
    # Qt: code run by a name, and what a URL opens
    "::QProcess::start", "::QProcess::startDetached", "::QProcess::execute", "::QProcess::setProgram",
    "::QProcess::startCommand", "::QProcess::setWorkingDirectory", "::QProcess::setStandardInputFile",
    "::QProcess::setStandardOutputFile", "::QProcess::setStandardErrorFile", "::QLibrary::setFileName",
    "::QLibrary::setFileNameAndVersion", "::QLibrary::resolve", "::QPluginLoader::setFileName",
    "::QTranslator::load", "::QFontDatabase::addApplicationFont", "::QCoreApplication::addLibraryPath",
    "::QCoreApplication::setLibraryPaths", "::QDesktopServices::openUrl", "::QWebEnginePage::load",
    "::QWebEnginePage::setUrl", "::QWebEngineView::load", "::QWebEngineView::setUrl", "::QQuickWidget::setSource",
    "::QQmlApplicationEngine::load", "::QQmlComponent::loadUrl", "::QQmlComponent::setData",
    "::QMediaPlayer::setSource", "::QSoundEffect::setSource", "::QTextBrowser::setSource",
    "::QNetworkAccessManager::get", "::QNetworkAccessManager::post", "::QNetworkAccessManager::put",
    "::QNetworkAccessManager::head", "::QNetworkAccessManager::deleteResource",
    "::QNetworkAccessManager::sendCustomRequest",
    # the base layer's and the image engine's helpers that reach a path they are given
    "::writeChosenFile", "::makeFolders", "::makeWritableFolder", "::removeDirectoryRecursively", "::copyFileOver",
    "::syncDirectory", "::installDirectory", "::ZipWriter::save", "::WzImage::load",
    "::WzImage::loadReduced", "::WzImage::loadMetadata", "::WzImage::save", "::WzImage::saveThroughQt",
    "::WzImageReaderWriter::load", "::WzImageReaderWriter::readInfo", "::WzImageReaderWriter::save",
    "::WzImageFileCheck::of", "::WzImageFileCheck::startOf", "::WzDiskFileWatch::stampOf",
    "::WzDiskFileWatch::digestOf", "::WzInstalledFiles::digestOf", "::WzInstalledFiles::isInstalled",
]
# The C library's and the system's, outside any class: called or taken as a pointer.
SYSTEM_FUNCTIONS = [
    "::fopen", "::fopen64", "::freopen", "::freopen64", "::open", "::open64", "::openat", "::openat64", "::creat",
    "::creat64", "::unlink", "::unlinkat", "::rename", "::renameat", "::renameat2", "::remove", "::rmdir", "::mkdir",
    "::mkdirat", "::link", "::linkat", "::symlink", "::symlinkat", "::truncate", "::truncate64", "::chmod",
    "::fchmodat", "::lchmod", "::chown", "::lchown", "::fchownat", "::readlink", "::readlinkat", "::opendir",
    "::scandir", "::scandirat", "::nftw", "::ftw", "::glob", "::mkfifo", "::mkfifoat", "::mknod", "::mknodat",
    "::utime", "::utimes", "::lutimes", "::futimesat", "::utimensat", "::stat", "::stat64", "::lstat", "::lstat64",
    "::fstatat", "::fstatat64", "::statx", "::statfs", "::statvfs", "::access", "::faccessat", "::euidaccess",
    "::eaccess", "::pathconf", "::realpath", "::canonicalize_file_name", "::mkstemp", "::mkostemp", "::mkstemps",
    "::mkostemps", "::mkdtemp", "::tmpnam", "::tempnam", "::chdir", "::chroot", "::name_to_handle_at",
    "::inotify_add_watch", "::fanotify_mark", "::getxattr", "::lgetxattr", "::setxattr", "::lsetxattr",
    "::removexattr", "::lremovexattr", "::listxattr", "::llistxattr", "::shm_open", "::shm_unlink", "::mount",
    "::umount", "::umount2", "::syscall", "::dlopen", "::dlmopen", "::popen", "::system", "::execl", "::execlp",
    "::execle", "::execv", "::execvp", "::execvpe", "::execve", "::execveat", "::fexecve", "::posix_spawn",
    "::posix_spawnp", "::posix_spawn_file_actions_addopen", "::TIFFOpen", "::png_init_io"]
# Functions that make an object of the class they are given, passing their arguments on.
FACTORIES = ["::std::make_unique", "::std::make_shared", "::std::allocate_shared"]
STREAMS = ["::std::basic_ifstream", "::std::basic_ofstream", "::std::basic_fstream", "::std::basic_filebuf"]
# std::filesystem, in whatever inline namespace (std::filesystem::__cxx11::path).
FILESYSTEM = 'matchesName("^::std::(__[[:alnum:]_]+::)?filesystem::")'

NOT_A_PATH = 'cxxRecordDecl(anyOf(isSameOrDerivedFrom("::QIODevice"), hasName("::QByteArray")))'


def names(items):
    return ", ".join('"%s"' % item for item in items)


def queries():
    """The matchers, each binding the use as "gate" and the function it is written in as "gatefn"."""
    function = ('hasAncestor(functionDecl(unless(cxxMethodDecl(ofClass(cxxRecordDecl(isLambda()))))).bind("gatefn"))')
    classes = names("::" + name for name in PATH_CLASSES)
    path_type = "hasCanonicalType(hasDeclaration(cxxRecordDecl(hasAnyName(%s))))" % names(
        "::" + name for name in PATH_TYPES)
    # A function given a device or bytes in place of the path reaches no file by path (QImage::save(&buffer)).
    path_function = ("functionDecl(hasAnyName(%s), unless(hasParameter(0, parmVarDecl(hasType(qualType(anyOf("
                     "pointsTo(%s), references(%s))))))))" % (names(PATH_FUNCTIONS), NOT_A_PATH, NOT_A_PATH))
    system_function = "functionDecl(unless(cxxMethodDecl()), isExpansionInSystemHeader(), hasAnyName(%s))" % names(
        SYSTEM_FUNCTIONS)
    filesystem_function = "functionDecl(%s)" % FILESYSTEM
    any_function = "anyOf(%s, %s, %s)" % (path_function, system_function, filesystem_function)
    made = "refersToType(hasDeclaration(cxxRecordDecl(isSameOrDerivedFrom(hasAnyName(%s)))))" % classes
    return [
        "let gatefn " + function,
        # Made with a path (a QString first, not a QSettings' organization), by the class or one
        # derived from it, its constructors inherited or its own.
        "match cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(cxxRecordDecl(isSameOrDerivedFrom("
        "hasAnyName(%s)))), hasParameter(0, parmVarDecl(hasType(qualType(anyOf(references(%s), %s))), "
        "unless(hasName(\"organization\")))))), optionally(gatefn)).bind(\"gate\")" % (classes, path_type, path_type),
        "match cxxMemberCallExpr(callee(cxxMethodDecl(ofClass(cxxRecordDecl(isSameOrDerivedFrom(hasAnyName("
        "\"::QFileInfo\", \"::QDir\")))), hasAnyName(%s))), optionally(gatefn)).bind(\"gate\")"
        % names(DISK_METHODS),
        # Called, as a function or a method.
        "match callExpr(callee(%s), optionally(gatefn)).bind(\"gate\")" % any_function,
        # Named at all: taken as a pointer (&::open, std::system kept to be called later) as well.
        "match declRefExpr(to(%s), optionally(gatefn)).bind(\"gate\")" % any_function,
        # Made by a factory that passes a path on to the constructor (std::make_unique<QFile>(path),
        # QSharedPointer<QFile>::create(path)), where the constructor itself lies in a system header.
        "match callExpr(callee(functionDecl(anyOf(functionDecl(hasAnyName(%s), hasTemplateArgument(0, %s)), "
        "cxxMethodDecl(hasName(\"create\"), ofClass(classTemplateSpecializationDecl(hasName(\"::QSharedPointer\"), "
        "hasTemplateArgument(0, %s))))))), hasArgument(0, expr(hasType(qualType(%s)))), optionally(gatefn))"
        ".bind(\"gate\")" % (names(FACTORIES), made, made, path_type),
        # File streams and std::filesystem's classes, made or opened.
        "match cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(cxxRecordDecl(anyOf(hasAnyName(%s), %s))))), "
        "optionally(gatefn)).bind(\"gate\")" % (names(STREAMS), FILESYSTEM),
        "match cxxMemberCallExpr(callee(cxxMethodDecl(hasName(\"open\"), ofClass(cxxRecordDecl(hasAnyName(%s))))), "
        "optionally(gatefn)).bind(\"gate\")" % names(STREAMS),
    ]


def function_name(path, line, column):
    """The qualified name of the function whose declaration starts there, as its source writes it:
    "WzXmlCommon::copyFile", "(anonymous)::readRecordFile" stays "readRecordFile"."""
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    lines = text.split("\n")
    start = sum(len(x) + 1 for x in lines[:line - 1]) + column - 1
    depth = 0
    for index in range(start, len(text)):
        c = text[index]
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif c == "(" and depth == 0:
            head = text[start:index]
            found = re.search(r"((?:[A-Za-z_]\w*\s*::\s*)*(?:~?[A-Za-z_]\w*|operator\s*\S+?))\s*$", head)
            return re.sub(r"\s+", "", found.group(1)) if found else head.strip()
    return "?"


def source_text(path, line):
    with open(path, encoding="utf-8", errors="replace") as source:
        lines = source.read().split("\n")
    return lines[line - 1].strip() if line <= len(lines) else ""


RESOURCE = re.compile(r'^\s*(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString)?\s*\(?\s*":/')


def code_characters(text, start=0):
    """Each (index, character, bracket depth before it) of text from start that lies outside a
    string literal: the quotes and what they hold are passed over."""
    depth, quoted = 0, False
    for index in range(start, len(text)):
        c = text[index]
        if c == '"' and text[index - 1:index] != "\\":
            quoted = not quoted
        elif not quoted:
            yield index, c, depth
            depth += 1 if c in "([{" else -1 if c in ")]}" else 0


def first_argument(text):
    """The first argument of the call whose "(" comes first in text, as written; None when it does
    not close."""
    opened = text.find("(")
    if opened < 0:
        return None
    for index, c, depth in code_characters(text, opened):
        if (c in ")]}" and depth == 1) or (c == "," and depth == 1):
            return text[opened + 1:index]
    return None


def is_resource(path, line, column):
    """Whether the call names a built-in resource: its first argument begins with a string that
    starts with ":/" (each branch of a choice between two does), which no document can change."""
    with open(path, encoding="utf-8", errors="replace") as source:
        lines = source.read().split("\n")
    argument = first_argument("\n".join(lines[line - 1:line + 4])[column - 1:])
    if argument is None:
        return False
    return all(RESOURCE.match(branch) for branch in branches(argument))


def branches(expression):
    """The values an expression may take, as written: both sides of a choice (cond ? a : b), the
    condition left out; else the expression itself. Only what is outside strings and brackets counts."""
    question, parts, start = -1, [], 0
    for index, c, depth in code_characters(expression):
        if depth != 0:
            continue
        if c == "?" and question < 0:
            question = start = index + 1
        elif c == ":" and question >= 0 and expression[index - 1:index] != ":" \
                and expression[index + 1:index + 2] != ":":
            parts.append(expression[start:index])
            start = index + 1
    return parts + [expression[start:]] if question >= 0 else [expression]


def places(matches, root):
    """Each (file, function, line, text) of a use in root's src/, outside built-in resources."""
    found = set()
    src = os.path.join(os.path.realpath(root), "src") + os.sep
    for match in matches:
        if "gate" not in match:
            continue
        path, line, column = match["gate"]
        if not path.startswith(src) or is_resource(path, line, column):
            continue
        function = function_name(*match["gatefn"]) if "gatefn" in match else "(file scope)"
        found.add((os.path.relpath(path, root), function, line, source_text(path, line)))
    return sorted(found)


def evaluate(matches, errors, root):
    """The check's report lines and whether it passed."""
    uses = {(path, line): ("in %s, " % function, text) for path, function, line, text in places(matches, root)}
    return sourcequery.evaluate_marked(
        errors, uses, root, MARKER, GATE,
        "past the file gate", "call by path",
        "Open the files a document names through WzFileGate (base/wzfilegate.h), name what an export "
        "writes through WzFileGate::checkOutputName, and write through writeFileInside "
        "(base/wzsystemutils.h); a call that must do without them says why on its line: "
        "// file-gate: <reason>.")


def main():
    return sourcequery.check_main(__doc__.split("\n\n")[0], SOURCES, queries, evaluate,
                                  "Every call by path in src/ goes through the file gate or says why not.")


if __name__ == "__main__":
    sys.exit(main())
