#!/usr/bin/env python3
"""Lists every call in src/ that reaches a file or runs code by a name past the file gate.

Projects, skins, templates and translation tables come from strangers: every path they name is
opened through WzFileGate (src/base/wzfilegate.h), and every name an export writes passes its one
rule. This check is a positive list: every call of an API that reaches a file by its path or URL,
or that runs code by a name (a program, a library, a plugin), is allowed only in the gate's own code
(src/base/wzfilegate.cpp, wzfileplace.cpp, wzchosenfiles.cpp). It asks clang for each use in every
translation unit of src/, matched by the declaration it reaches however it is written (on one line
or several, called, taken as a pointer or a member pointer, handed to std::invoke, made by a
factory, through a class derived from it or inheriting its constructors): Qt's classes made with a
path (file, folder, picture, icon, settings, library, plugin, local socket, PDF, SVG ...); every call
of a file's class given a path and every call of QFileInfo and QDir, but the few that only spell a
path; Qt's calls given a path, a URL or a request that read, write or run what it names (QImage::load,
QImageReader::imageFormat, QTextDocument::setBaseUrl, QTextBrowser::setSearchPaths, QPrinter::
setOutputFileName, QWebEngineProfile::setDownloadPath, QDesktopServices::openUrl, QProcess::start,
...), and a page's HTML given a base URL; the C library's and the system's (fopen, open, unlink,
dlopen, popen, system, exec..., posix_spawn, a socket bound to a Unix socket's path, ...);
std::filesystem, whatever inline namespace it lies in, and file streams; and the base layer's
helpers that write or read anywhere (writeChosenFile, makeFolders, WzSaveFile, WzImage::load, ...).

Elsewhere each call is excused at its call site, never for a whole function or line: a comment on
the line where the call begins, or in the comment lines just above it, that starts with
"file-gate:" and says why ("// file-gate: the program's own data folder, no document names it").
One marker excuses one call, with what is made for its arguments (QUrl::fromLocalFile(path) handed
to openUrl); a line of two calls needs two. The check fails on each call without one, on a marker
that excuses no call, on a marker without a reason, and when it cannot tell: a unit clang could not
parse, or a gate whose own calls it did not find. A built-in resource (":/...") is no file by path.

    check-file-gate.py <build folder>

Run after a build (RTV_CLANG_QUERY, RTV_CLANG and RTV_NINJA name the programs when they are not
on the PATH).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcequery  # noqa: E402

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The gate's own code: it opens what it checks, decides where a path lies and keeps the user's choices.
GATE = [os.path.join("src", "base", name) for name in ("wzfilegate.cpp", "wzfileplace.cpp", "wzchosenfiles.cpp")]
# The marker that excuses a use at its call site: "// file-gate: <reason>".
MARKER = "file-gate"

# Classes that open, read, write or run the file whose path they are made with (and the classes
# derived from them, or inheriting their constructors).
PATH_CLASSES = ["QFile", "QSaveFile", "QTemporaryFile", "QTemporaryDir", "QImage", "QPixmap", "QIcon", "QImageReader",
                "QImageWriter", "QMovie", "QSvgRenderer", "QSvgWidget", "QGraphicsSvgItem", "QLockFile",
                "QDirIterator", "QSettings", "QPicture", "QTextDocumentWriter", "QFileSystemWatcher", "QLibrary",
                "QPluginLoader", "QPdfWriter", "QStorageInfo", "QLocalServer", "QLocalSocket", "WzSaveFile",
                "WzReplacingFile", "ZipReader", "WzWriteJournal"]
# What a path or URL is given as: these, a std::filesystem::path, or a list of them.
PATH_TYPES = ["QString", "QUrl", "QDir", "QFileInfo", "QNetworkRequest", "QWebEngineHttpRequest"]
# Classes whose every call given a path reaches the disk, but for the few below that only spell one.
FILE_CLASSES = ["::QFile", "::QSaveFile", "::QTemporaryFile", "::QTemporaryDir", "::QLockFile", "::QStorageInfo",
                "::QFileSystemWatcher", "::QLibrary", "::QPluginLoader", "::QLocalServer", "::QLocalSocket"]
# Classes whose every call asks the disk about their path, but for the few below that only spell one.
PLACE_CLASSES = ["::QFileInfo", "::QDir"]
# What those classes do with a path as text alone, never asking the disk, or tell of one (signals).
SPELLING_METHODS = [
    "::QFile::encodeName", "::QFile::decodeName", "::QTemporaryDir::filePath", "::QTemporaryDir::path",
    "::QFileSystemWatcher::removePath", "::QFileSystemWatcher::removePaths", "::QFileSystemWatcher::fileChanged",
    "::QFileSystemWatcher::directoryChanged", "::QLibrary::isLibrary",
    "::QFileInfo::operator=", "::QFileInfo::swap", "::QFileInfo::setFile", "::QFileInfo::filePath",
    "::QFileInfo::absoluteFilePath", "::QFileInfo::fileName", "::QFileInfo::baseName", "::QFileInfo::completeBaseName",
    "::QFileInfo::suffix", "::QFileInfo::completeSuffix", "::QFileInfo::path", "::QFileInfo::absolutePath",
    "::QFileInfo::filesystemFilePath", "::QFileInfo::filesystemAbsoluteFilePath", "::QFileInfo::filesystemPath",
    "::QFileInfo::filesystemAbsolutePath", "::QFileInfo::dir", "::QFileInfo::absoluteDir", "::QFileInfo::isNativePath",
    "::QFileInfo::isRelative", "::QFileInfo::isAbsolute", "::QFileInfo::makeAbsolute", "::QFileInfo::caching",
    "::QFileInfo::setCaching", "::QDir::operator=", "::QDir::swap", "::QDir::setPath", "::QDir::path",
    "::QDir::absolutePath", "::QDir::filesystemPath", "::QDir::filesystemAbsolutePath", "::QDir::searchPaths",
    "::QDir::dirName", "::QDir::filePath", "::QDir::absoluteFilePath", "::QDir::relativeFilePath",
    "::QDir::toNativeSeparators", "::QDir::fromNativeSeparators", "::QDir::nameFilters", "::QDir::setNameFilters",
    "::QDir::filter", "::QDir::setFilter", "::QDir::sorting", "::QDir::setSorting", "::QDir::nameFiltersFromString",
    "::QDir::isRoot", "::QDir::isRelativePath", "::QDir::isAbsolutePath", "::QDir::isRelative", "::QDir::isAbsolute",
    "::QDir::makeAbsolute", "::QDir::separator", "::QDir::listSeparator", "::QDir::current", "::QDir::currentPath",
    "::QDir::home", "::QDir::homePath", "::QDir::root", "::QDir::rootPath", "::QDir::temp", "::QDir::tempPath",
    "::QDir::match", "::QDir::cleanPath"]
# Functions of other classes that open, read, write, rename or remove a file by its path or URL, or
# run code by a name: each overload given a path or URL (QImage::save(path), not save(&buffer)).
PATH_FUNCTIONS = [
    # Qt: files and folders
    "::QImage::load", "::QImage::save", "::QPixmap::load", "::QPixmap::save", "::QPicture::load", "::QPicture::save",
    "::QImageReader::setFileName", "::QImageReader::imageFormat", "::QImageWriter::setFileName",
    "::QMovie::setFileName", "::QSvgRenderer::load", "::QSvgWidget::load", "::QIcon::addFile",
    "::QIcon::setThemeSearchPaths", "::QIcon::setFallbackSearchPaths", "::QUrl::fromLocalFile", "::QUrl::fromUserInput",
    "::QSettings::setPath", "::QTextDocumentWriter::setFileName", "::QFileSystemModel::setRootPath",
    "::QStandardPaths::locate", "::QStandardPaths::locateAll", "::QStandardPaths::findExecutable",
    "::QFileSelector::select", "::QMimeDatabase::mimeTypeForFile", "::QMimeDatabase::mimeTypeForUrl",
    "::QResource::registerResource",
    "::QResource::unregisterResource", "::QAbstractFileIconProvider::icon", "::QAbstractFileIconProvider::type",
    "::QFileIconProvider::icon", "::QPrinter::setOutputFileName", "::QPagedPaintDevice::setOutputFileName",
    # Qt: text documents and pages that load what a URL or search path names
    "::QTextDocument::setBaseUrl", "::QTextDocument::resource", "::QTextDocument::loadResource",
    "::QTextBrowser::setSearchPaths", "::QTextBrowser::setSource",
    "::QTextBrowser::loadResource", "::QWebEnginePage::printToPdf", "::QWebEngineView::printToPdf",
    "::QWebEngineProfile::setDownloadPath", "::QWebEngineProfile::setPersistentStoragePath",
    "::QWebEngineProfile::setCachePath", "::QWebEngineDownloadRequest::setDownloadDirectory",
    "::QWebEngineDownloadRequest::setDownloadFileName",
    # Qt: code run by a name, and what a URL opens
    "::QProcess::start", "::QProcess::startDetached", "::QProcess::execute", "::QProcess::setProgram",
    "::QProcess::startCommand", "::QProcess::setWorkingDirectory", "::QProcess::setStandardInputFile",
    "::QProcess::setStandardOutputFile", "::QProcess::setStandardErrorFile", "::QTranslator::load",
    "::QFontDatabase::addApplicationFont", "::QCoreApplication::addLibraryPath",
    "::QCoreApplication::setLibraryPaths", "::QDesktopServices::openUrl", "::QWebEnginePage::load",
    "::QWebEnginePage::setUrl", "::QWebEngineView::load", "::QWebEngineView::setUrl", "::QQuickWidget::setSource",
    "::QQmlApplicationEngine::load", "::QQmlComponent::loadUrl", "::QQmlComponent::setData",
    "::QMediaPlayer::setSource", "::QSoundEffect::setSource", "::QNetworkAccessManager::get",
    "::QNetworkAccessManager::post", "::QNetworkAccessManager::put", "::QNetworkAccessManager::head",
    "::QNetworkAccessManager::deleteResource", "::QNetworkAccessManager::sendCustomRequest",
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
# What takes a socket's address: a Unix socket's is a path.
SOCKET_FUNCTIONS = ["::bind", "::connect"]
# Functions that make an object of the class they are given, passing their arguments on.
FACTORIES = ["::std::make_unique", "::std::make_shared", "::std::allocate_shared"]
# Members that make an object of their container's kind in place, passing their arguments on.
IN_PLACE = ["emplace", "emplace_back", "emplace_front", "emplaceBack", "emplaceFront"]
STREAMS = ["::std::basic_ifstream", "::std::basic_ofstream", "::std::basic_fstream", "::std::basic_filebuf"]
# std::filesystem, in whatever inline namespace (std::filesystem::__cxx11::path).
FILESYSTEM = 'matchesName("^::std::(__[[:alnum:]_]+::)?filesystem::")'
FILESYSTEM_PATH = 'matchesName("^::std::(__[[:alnum:]_]+::)?filesystem::(__[[:alnum:]_]+::)?path$")'
# Pages whose HTML is read against a base URL: a local one lets it load the files beside it.
PAGES = ["::QWebEnginePage", "::QWebEngineView"]


names = sourcequery.names


def queries():
    """The matchers, each binding an outermost use as "gate" and the function it is written in as
    "gatefn"."""
    path_record = "cxxRecordDecl(anyOf(hasAnyName(%s), %s))" % (names("::" + name for name in PATH_TYPES),
                                                                 FILESYSTEM_PATH)
    path_list = ("classTemplateSpecializationDecl(hasAnyName(\"::QList\", \"::std::vector\"), "
                 "hasTemplateArgument(0, refersToType(hasCanonicalType(hasDeclaration(%s)))))" % path_record)
    path = "qualType(hasCanonicalType(hasDeclaration(namedDecl(anyOf(%s, %s)))))" % (path_record, path_list)
    path_parameter = "parmVarDecl(hasType(qualType(anyOf(gatepath, references(gatepath)))))"
    made = "refersToType(hasDeclaration(cxxRecordDecl(isSameOrDerivedFrom(hasAnyName(%s)))))" % names(
        "::" + name for name in PATH_CLASSES)
    reaching = ("functionDecl(anyOf("
                # Qt's and the base layer's entries, each overload given a path or URL.
                "functionDecl(hasAnyName(%s), hasAnyParameter(%s)), "
                # Every call of a file's class given a path, but what only spells one.
                "cxxMethodDecl(ofClass(cxxRecordDecl(hasAnyName(%s))), hasAnyParameter(%s)), "
                # Every call of a place's class, which asks the disk, but what only spells one.
                "cxxMethodDecl(ofClass(cxxRecordDecl(hasAnyName(%s))), unless(cxxConstructorDecl()), "
                "unless(cxxDestructorDecl())), "
                "functionDecl(unless(cxxMethodDecl()), isExpansionInSystemHeader(), hasAnyName(%s)), "
                "functionDecl(%s)), unless(hasAnyName(%s)))"
                % (names(PATH_FUNCTIONS), path_parameter, names(FILE_CLASSES), path_parameter, names(PLACE_CLASSES),
                   names(SYSTEM_FUNCTIONS), FILESYSTEM, names(SPELLING_METHODS)))
    streams = "cxxRecordDecl(isSameOrDerivedFrom(cxxRecordDecl(anyOf(hasAnyName(%s), %s))))" % (names(STREAMS),
                                                                                               FILESYSTEM)
    url = "hasType(qualType(hasCanonicalType(hasDeclaration(cxxRecordDecl(hasName(\"::QUrl\"))))))"
    use = "stmt(anyOf(" + ", ".join([
        # Made with a path (not a QSettings' organization), by the class or one derived from it,
        # its constructors inherited or its own.
        "cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(cxxRecordDecl(isSameOrDerivedFrom(hasAnyName(%s)))), "
        "hasParameter(0, parmVarDecl(hasType(qualType(anyOf(gatepath, references(gatepath)))), "
        "unless(hasName(\"organization\")))))))" % names("::" + name for name in PATH_CLASSES),
        # Called, as a function, a method or an operator (QDir(path)[0]).
        "callExpr(callee(%s))" % reaching,
        # Named at all: taken as a pointer or a member pointer (&::open, &QFile::remove, handed to
        # std::invoke or kept to be called later).
        "declRefExpr(to(%s))" % reaching,
        # Made by a factory that passes a path on to the constructor (std::make_unique<QFile>(path),
        # QSharedPointer<QFile>::create(path), an optional's emplace(path)), where the constructor
        # itself lies in a system header.
        "callExpr(callee(functionDecl(anyOf(functionDecl(hasAnyName(%s), hasTemplateArgument(0, %s)), "
        "cxxMethodDecl(hasName(\"create\"), ofClass(classTemplateSpecializationDecl(hasName(\"::QSharedPointer\"), "
        "hasTemplateArgument(0, %s)))), cxxMethodDecl(hasAnyName(%s), ofClass(classTemplateSpecializationDecl("
        "hasTemplateArgument(0, %s))))))), hasAnyArgument(expr(hasType(gatepath))))"
        % (names(FACTORIES), made, made, names(IN_PLACE), made),
        # File streams and std::filesystem's classes, made or opened, also through a class derived
        # from them.
        "cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(%s))))" % streams,
        "cxxMemberCallExpr(callee(cxxMethodDecl(hasName(\"open\"), ofClass(%s))))" % streams,
        # A socket bound or connected to a Unix socket's address, which is a path.
        "callExpr(callee(functionDecl(hasAnyName(%s), isExpansionInSystemHeader())), hasArgument(1, "
        "hasDescendant(expr(hasType(recordDecl(hasName(\"::sockaddr_un\")))))))" % names(SOCKET_FUNCTIONS),
        # A page's HTML given a base URL: a local one lets it read the files beside it.
        "cxxMemberCallExpr(callee(cxxMethodDecl(hasAnyName(\"setHtml\", \"setContent\"), ofClass(cxxRecordDecl("
        "isSameOrDerivedFrom(hasAnyName(%s)))))), hasAnyArgument(expr(unless(cxxDefaultArgExpr()), %s)))"
        % (names(PAGES), url),
    ]) + "))"
    return ["let gatepath " + path] + sourcequery.use_queries("gate", "gatefn", use)


evaluate = sourcequery.marker_evaluation(
    "gate", MARKER, GATE,
    "past the file gate", "call by path",
    "Open the files a document names through WzFileGate (base/wzfilegate.h), name what an export "
    "writes through WzFileGate::checkOutputName, and write through writeFileInside "
    "(base/wzsystemutils.h).", skip_resources=True)


def main():
    return sourcequery.check_main(__doc__, SOURCES, queries, evaluate,
                                  "Every call by path in src/ goes through the file gate or says why not.")


if __name__ == "__main__":
    sys.exit(main())
