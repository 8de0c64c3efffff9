#!/usr/bin/env python3
"""Lists every call in src/ that opens, reads, writes, renames or removes a file by its path past
the file gate.

Projects, skins, templates and translation tables come from strangers: every path they name is
opened through WzFileGate (src/base/wzfilegate.h), and every name an export writes passes its one
rule. This check asks clang for each call of an API that reaches a file by path, in every
translation unit of src/: Qt's file, folder, picture, icon, settings and temporary-file classes and
their calls that touch the disk (QFileInfo::exists, QDir::entryList, mkpath, removeRecursively,
QImage::load and save, QMovie::setFileName, QSvgRenderer(path), QUrl::fromLocalFile, ...), the C
library's and the system's (fopen, open, unlink, rename, mkdir, ...), std::filesystem and file
streams, and the base layer's helpers that write or read anywhere (writeChosenFile, makeFolders,
removeDirectoryRecursively, WzSaveFile, WzImage::load, ...). A call counts wherever it is written,
on one line or several. It fails on each call outside the gate's own code that its list of
exceptions (scripts/file-gate-exceptions.txt: "file | function | reason") does not name, on an
exception that names no such call any more, and when it cannot tell: a unit clang could not parse,
or a gate whose own calls it did not find. A built-in resource (":/...") is no file by path.

    check-file-gate.py <build folder> [--exceptions FILE]

Run after a build (RTV_CLANG_QUERY, RTV_CLANG and RTV_NINJA name the programs when they are not
on the PATH).
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcequery  # noqa: E402

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXCEPTIONS = os.path.join(SOURCES, "scripts", "file-gate-exceptions.txt")
# The gate's own code: it opens what it checks, decides where a path lies and keeps the user's choices.
GATE = [os.path.join("src", "base", name) for name in ("wzfilegate.cpp", "wzfileplace.cpp", "wzchosenfiles.cpp")]

# Classes that open, read or write the file whose path they are made with.
PATH_CLASSES = ["QFile", "QSaveFile", "QTemporaryFile", "QImage", "QPixmap", "QIcon", "QImageReader",
                "QImageWriter", "QMovie", "QSvgRenderer", "QLockFile", "QDirIterator", "QSettings", "QPicture",
                "QTextDocumentWriter", "QFileSystemWatcher", "WzSaveFile", "WzReplacingFile", "ZipFileReader",
                "WzWriteJournal"]
# Calls of QFileInfo and QDir that ask the disk about a path or change it.
DISK_METHODS = ["exists", "isFile", "isDir", "isSymLink", "isSymbolicLink", "isReadable", "isWritable",
                "isExecutable", "isHidden", "size", "lastModified", "lastRead", "birthTime", "metadataChangeTime",
                "fileTime", "canonicalFilePath", "canonicalPath", "symLinkTarget", "readSymLink", "permissions",
                "permission", "owner", "ownerId", "group", "groupId", "refresh", "entryList", "entryInfoList",
                "count", "isEmpty", "mkdir", "mkpath", "rmdir", "rmpath", "removeRecursively", "remove", "rename",
                "cd", "cdUp"]
# Functions that open, read, write, rename or remove a file by path.
PATH_FUNCTIONS = [
    # Qt
    "::QFile::copy", "::QFile::rename", "::QFile::remove", "::QFile::link", "::QFile::exists", "::QFile::resize",
    "::QFile::setFileName", "::QFile::moveToTrash", "::QFile::setPermissions", "::QFile::permissions",
    "::QFile::symLinkTarget", "::QFileInfo::exists", "::QImage::load", "::QImage::save", "::QPixmap::load",
    "::QPixmap::save", "::QPicture::load", "::QPicture::save", "::QImageReader::setFileName",
    "::QImageWriter::setFileName", "::QMovie::setFileName", "::QSvgRenderer::load", "::QIcon::addFile",
    "::QUrl::fromLocalFile", "::QFileSystemWatcher::addPath", "::QFileSystemWatcher::addPaths",
    "::QSaveFile::setFileName", "::QTemporaryFile::setFileTemplate", "::QTemporaryFile::createNativeFile",
    "::QSettings::setPath", "::QTextDocumentWriter::setFileName", "::QDir::setCurrent",
    # the base layer's and the image engine's helpers that reach a path they are given
    "::writeChosenFile", "::makeFolders", "::makeWritableFolder", "::removeDirectoryRecursively", "::copyFileOver",
    "::syncDirectory", "::installDirectory", "::ZipArchive::load", "::ZipArchive::save", "::WzImage::load",
    "::WzImage::loadReduced", "::WzImage::loadMetadata", "::WzImage::save", "::WzImage::saveThroughQt",
    "::WzImageReaderWriter::load", "::WzImageReaderWriter::readInfo", "::WzImageReaderWriter::save",
    "::WzImageFileCheck::of", "::WzImageFileCheck::startOf", "::WzDiskFileWatch::stampOf",
    "::WzDiskFileWatch::digestOf", "::WzInstalledFiles::digestOf", "::WzInstalledFiles::isInstalled",
]
# The C library's and the system's, outside any class.
SYSTEM_FUNCTIONS = ["::fopen", "::freopen", "::open", "::open64", "::openat", "::creat", "::unlink", "::unlinkat",
                    "::rename", "::renameat", "::renameat2", "::remove", "::rmdir", "::mkdir", "::mkdirat", "::link",
                    "::linkat", "::symlink", "::symlinkat", "::truncate", "::chmod", "::chown", "::lchown",
                    "::readlink", "::opendir", "::mkfifo", "::mknod", "::utime", "::utimes", "::utimensat", "::stat",
                    "::lstat", "::access", "::syscall", "::statx", "::realpath", "::mkstemp", "::mkdtemp",
                    "::fstatat", "::faccessat", "::TIFFOpen", "::png_init_io"]
STREAMS = ["::std::basic_ifstream", "::std::basic_ofstream", "::std::basic_fstream"]
# The program's own functions and classes above are checked where they are called, so what they
# do inside needs no exception of its own.
WRAPPERS = {name.lstrip(":") for name in PATH_FUNCTIONS}
WRAPPER_CLASSES = {name for name in PATH_CLASSES if not name.startswith("Q")}


def is_wrapper(function):
    return function in WRAPPERS or ("::" in function and function.split("::")[0] in WRAPPER_CLASSES)


NOT_A_PATH = 'cxxRecordDecl(anyOf(isSameOrDerivedFrom("::QIODevice"), hasName("::QByteArray")))'


def names(items):
    return ", ".join('"%s"' % item for item in items)


def queries():
    """The matchers, each binding the call as "gate" and the function it is written in as "gatefn"."""
    function = ('hasAncestor(functionDecl(unless(cxxMethodDecl(ofClass(cxxRecordDecl(isLambda()))))).bind("gatefn"))')
    classes = names("::" + name for name in PATH_CLASSES)
    return [
        "let gatefn " + function,
        # Made with a path (a QString first, not a QSettings' organization).
        "match cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(cxxRecordDecl(hasAnyName(%s))), "
        "hasParameter(0, parmVarDecl(hasType(references(hasCanonicalType(hasDeclaration(cxxRecordDecl(hasAnyName("
        "\"::QString\", \"::QList\")))))), unless(hasName(\"organization\")))))), optionally(gatefn))"
        ".bind(\"gate\")" % classes,
        "match cxxMemberCallExpr(callee(cxxMethodDecl(ofClass(cxxRecordDecl(hasAnyName(\"::QFileInfo\", "
        "\"::QDir\"))), hasAnyName(%s))), optionally(gatefn)).bind(\"gate\")" % names(DISK_METHODS),
        # A device or bytes in place of the path reach no file by path (QImage::save(&buffer)).
        "match callExpr(callee(functionDecl(anyOf(allOf(hasAnyName(%s), unless(hasParameter(0, parmVarDecl(hasType("
        "qualType(anyOf(pointsTo(%s), references(%s)))))))), allOf(unless(cxxMethodDecl()), "
        "isExpansionInSystemHeader(), hasAnyName(%s)), hasDeclContext(namespaceDecl(hasName(\"filesystem\")))))), "
        "optionally(gatefn)).bind(\"gate\")" % (names(PATH_FUNCTIONS), NOT_A_PATH, NOT_A_PATH, names(SYSTEM_FUNCTIONS)),
        "match cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(cxxRecordDecl(anyOf(hasAnyName(%s), "
        "hasDeclContext(namespaceDecl(hasName(\"filesystem\")))))))), optionally(gatefn)).bind(\"gate\")"
        % names(STREAMS),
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


def read_exceptions(path):
    """(file, function, reason) of each exception: "file | function | reason" per line."""
    exceptions = []
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [part.strip() for part in line.split("|")]
            if len(parts) != 3 or not all(parts):
                sys.exit('%s:%d: an exception is "file | function | reason"' % (path, number))
            exceptions.append(tuple(parts))
    return exceptions


def places(matches, root):
    """Each (file, function, line, text) of a call by path in root's src/, outside built-in resources."""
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


def evaluate(matches, errors, root, exceptions_path):
    """The check's report lines and whether it passed."""
    if errors:
        return ["clang could not read these sources, so their calls are unknown:"] + sorted(errors), False
    exceptions = read_exceptions(exceptions_path)
    found = places(matches, root)
    if not any(place[0] in GATE for place in found):
        return ["No call by path was found in %s: the check itself does not work." % ", ".join(GATE)], False
    used, report = set(), []
    for path, function, line, text in found:
        if path in GATE or is_wrapper(function):
            continue
        known = (path, function)
        if any(e[0] == path and e[1] == function for e in exceptions):
            used.add(known)
            continue
        report.append("%s:%d: in %s, past the file gate: %s" % (path, line, function, text))
    stale = ['%s: the exception for %s names no call by path any more' % (e[0], e[1])
             for e in exceptions if (e[0], e[1]) not in used]
    if report:
        report.append("Open the files a document names through WzFileGate (base/wzfilegate.h), name what an export "
                      "writes through WzFileGate::checkOutputName, and write through writeFileInside "
                      "(base/wzsystemutils.h); a function that must do without them goes into %s with its reason."
                      % os.path.relpath(exceptions_path, SOURCES))
    return report + stale, not report and not stale


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="the build folder (its compile_commands.json)")
    parser.add_argument("--root", default=SOURCES, help="the source tree the calls are reported in")
    parser.add_argument("--exceptions", default=EXCEPTIONS)
    arguments = parser.parse_args()
    units = sourcequery.source_units(os.path.abspath(arguments.build))
    if not units:
        sys.exit("No translation unit of src/ in the build's compile commands.")
    matches, errors = sourcequery.run(units, queries())
    report, passed = evaluate(matches, errors, arguments.root, arguments.exceptions)
    print("\n".join(report) if report else "Every call by path in src/ goes through the file gate or is named.")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
