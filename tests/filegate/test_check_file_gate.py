#!/usr/bin/env python3
"""The file gate check fails on each common way to reach a file by its path past the gate, names
the function it lies in, and leaves alone what only looks like one.

    test_check_file_gate.py <check-file-gate.py> <build folder>

The forms are planted in a source of their own, compiled with the flags the build gives a real
source, and clang is asked about it as about the program's own.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plantedsources  # noqa: E402

CHECK = sys.argv.pop(1)
BUILD = os.path.abspath(sys.argv.pop(1))

# Each form, and whether the check must name the function it is written in.
FORMS = [
    ('QFile file(path);', True),
    ('QFile(path).open(QIODevice::ReadOnly);', True),
    ('auto file = std::make_unique<QFile>(path);\n    (void)file;', True),
    ('auto file = std::make_shared<QSaveFile>(path);\n    (void)file;', True),
    ('auto file = QSharedPointer<QFile>::create(path);\n    (void)file;', True),
    ('auto file = std::make_unique<QFile>();\n    (void)file;', False),
    ('const QImage picture(path);', True),
    ('QPixmap pixmap(path);', True),
    ('QImage picture;\n    picture.load(path);', True),
    ('QImage picture(4, 4, QImage::Format_ARGB32);\n    picture.save(path);', True),
    ('QImageReader reader(path);', True),
    ('QImageReader reader;\n    reader.setFileName(path);', True),
    ('QMovie movie;\n    movie.setFileName(path);', True),
    ('QSvgRenderer renderer(path);', True),
    ('const QIcon icon(path);', True),
    ('QSettings settings(path, QSettings::IniFormat);', True),
    ('QTemporaryFile file(path);', True),
    ('QFile::remove(path);', True),
    ('QFile::copy(path, other);', True),
    ('QDir(path).removeRecursively();', True),
    ('QDir().mkpath(path);', True),
    ('QDir(path).entryList();', True),
    ('QFileInfo::exists(path);', True),
    ('QFileInfo(path).isFile();', True),
    ('::unlink(path.toLocal8Bit().constData());', True),
    ('::rename(path.toLocal8Bit().constData(), other.toLocal8Bit().constData());', True),
    ('FILE *f = fopen(path.toLocal8Bit().constData(), "r");\n    fclose(f);', True),
    ('::close(::open(path.toLocal8Bit().constData(), O_RDONLY));', True),
    ('std::filesystem::remove(path.toStdString());', True),
    ('std::ifstream in(path.toStdString());', True),
    ('std::ofstream out(path.toStdString());', True),
    ('const QUrl page = QUrl::fromLocalFile(path);', True),
    ('WzSaveFile out(path);', True),
    ('QSaveFile out(path);', True),
    ('makeFolders(path, nullptr);', True),
    ('writeChosenFile(path, QByteArray(), nullptr);', True),
    ('removeDirectoryRecursively(path);', True),
    ('QFile::remove(\n        path);', True),
    # Taken as a pointer, called later.
    ('int (*opener)(const char *, int, ...) = ::open;\n    opener(path.toLocal8Bit().constData(), O_RDONLY);', True),
    ('auto opener = &::open;\n    (void)opener;', True),
    ('bool (*remover)(const QString &) = &QFile::remove;\n    (void)remover;', True),
    # A class of the program's own that inherits QFile's constructors, or calls them.
    ('InheritedFile file(path);', True),
    ('DerivedFile file(path);', True),
    # std::filesystem, in its inline namespace too.
    ('const std::filesystem::path made(path.toStdString());', True),
    ('std::filesystem::directory_iterator listing(std::filesystem::path("/"));', True),
    ('std::filesystem::exists(std::filesystem::path("/"));', True),
    ('std::error_code error;\n    std::filesystem::create_directories(std::filesystem::path("/x"), error);', True),
    ('std::fstream stream;\n    stream.open(path.toStdString());', True),
    # What runs code by a name, or opens a URL.
    ('QDesktopServices::openUrl(QUrl::fromUserInput(path));', True),
    ('QDesktopServices::openUrl(QUrl(other));', True),
    ('QProcess process;\n    process.start(path, {});', True),
    ('QProcess::startDetached(path, {});', True),
    ('QProcess::execute(path, {});', True),
    ('QProcess process;\n    process.setProgram(path);', True),
    ('::dlopen(path.toLocal8Bit().constData(), RTLD_NOW);', True),
    ('::pclose(::popen(path.toLocal8Bit().constData(), "r"));', True),
    ('::system(path.toLocal8Bit().constData());', True),
    ('std::system(path.toLocal8Bit().constData());', True),
    ('char *const arguments[] = {nullptr};\n    ::execv(path.toLocal8Bit().constData(), arguments);', True),
    ('QLibrary library(path);', True),
    ('QLibrary library;\n    library.setFileName(path);', True),
    ('QPluginLoader loader(path);', True),
    ('QTranslator translator;\n    (void)translator.load(path);', True),
    ('QFontDatabase::addApplicationFont(path);', True),
    ('QPdfWriter writer(path);', True),
    ('QDirIterator it(path);', True),
    ('QDirIterator it(QDir(path), QDirIterator::Subdirectories);', True),
    ('QMimeDatabase().mimeTypeForFile(path);', True),
    ('QMimeDatabase().mimeTypeForFile(QFileInfo(path));', True),
    ('QSvgWidget widget(path);', True),
    ('QSvgWidget widget;\n    widget.load(path);', True),
    ('QTemporaryDir folder(path);', True),
    ('QStorageInfo storage(path);', True),
    ('QLockFile lock(path);', True),
    ('QFileSystemWatcher watcher;\n    watcher.addPath(path);', True),
    ('QStandardPaths::locate(QStandardPaths::AppDataLocation, path);', True),
    # Made from, or given, a path of another kind.
    ('QFile file(place);', True),
    ('QFileInfo info(place);\n    info.exists();', True),
    # Qt's calls that read, write or serve what a path or URL names, beyond files and folders.
    ('(void)QImageReader::imageFormat(path);', True),
    ('QTextDocument document;\n    (void)document.resource(QTextDocument::ImageResource, QUrl(path));', True),
    ('QTextDocument document;\n    document.setBaseUrl(QUrl(path));', True),
    ('QTextBrowser browser;\n    browser.setSearchPaths({path});', True),
    ('QWebEnginePage page;\n    page.setHtml(other, QUrl(path));', True),
    ('QWebEnginePage page;\n    page.printToPdf(path);', True),
    ('QWebEngineProfile profile;\n    profile.setDownloadPath(path);', True),
    ('QWebEngineProfile profile;\n    profile.setPersistentStoragePath(path);', True),
    ('QPrinter printer;\n    printer.setOutputFileName(path);', True),
    ('QLocalServer server;\n    server.listen(path);', True),
    ('sockaddr_un address{};\n    address.sun_family = AF_UNIX;\n'
     '    ::bind(0, reinterpret_cast<const sockaddr *>(&address), sizeof(address));', True),
    ('InheritedStream in(path.toStdString());', True),
    ('(void)QDir(path)[0];', True),
    ('QFileIconProvider provider;\n    (void)provider.icon(QFileInfo(path));', True),
    # Taken as a member pointer and called through it, or handed to std::invoke.
    ('QImage picture;\n    bool (QImage::*load)(const QString &, const char *) = &QImage::load;\n'
     '    (picture.*load)(path, nullptr);', True),
    ('std::invoke(static_cast<bool (*)(const QString &)>(&QFile::remove), path);', True),
    ('std::optional<QFile> file;\n    file.emplace(path);', True),
    ('QCoreApplication::addLibraryPath(path);', True),
    ('QResource::registerResource(path);', True),
    ('struct stat64 status{};\n    ::stat64(path.toLocal8Bit().constData(), &status);', True),
    ('::chdir(path.toLocal8Bit().constData());', True),
    # What only looks like one.
    ('QImage image(16, 16, QImage::Format_ARGB32);', False),
    ('const QIcon icon(QStringLiteral(":/icons/add.svg"));', False),
    ('QPixmap pixmap(other.isEmpty() ? QStringLiteral(":/a.png") : QStringLiteral(":/b.png"));', False),
    ('QFileInfo info(path);\n    info.fileName();', False),
    ('QDir(path).filePath(other);', False),
    ('link(path);', False),
    ('// QFile file(path); was read here before\n    path.size();', False),
    ('const QString text = QStringLiteral("QFile file(path);");', False),
    ('QBuffer buffer;\n    QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "PNG");', False),
    ('QMimeDatabase().mimeTypeForData(path.toUtf8());', False),
    ('QWebEnginePage page;\n    page.setHtml(other);', False),
    ('QPixmap pixmap(16, 16);\n    QBuffer buffer;\n    pixmap.save(&buffer, "PNG");', False),
    ('(void)QDir(path).filePath(other);\n    (void)QFileInfo(path).suffix();\n    (void)QDir::cleanPath(path);', False),
    ('sockaddr_in address{};\n    ::bind(0, reinterpret_cast<const sockaddr *>(&address), sizeof(address));', False),
    ('QFileIconProvider provider;\n    (void)provider.icon(QAbstractFileIconProvider::Folder);', False),
    # Excused at the call site, with a reason.
    ('QFile file(path); // file-gate: a file the user chose in a dialog', False),
    ('// file-gate: a file the user chose in a dialog, named on the\n'
     '    // line below\n    QFile file(path);', False),
    ('QFile::remove(\n        path); // file-gate: a file the user chose in a dialog', True),
    ('QFile file(path); // file-gate: because', True),
    ('// file-gate: a file the user chose in a dialog\n    QFile first(other);\n    QFile second(path);', True),
    ('QFile file(path);\n    const QString text = QStringLiteral("// file-gate: a file the user chose");', True),
    # A marker excuses one call, with what is made for its arguments.
    ('QFile first(path), second(other); // file-gate: files the user chose in a dialog', True),
    ('QFile::remove(path) && QFile::remove(other); // file-gate: files the user chose in a dialog', True),
    ('// file-gate: a file the user chose in a dialog\n    // file-gate: another file the user chose there\n'
     '    QFile::remove(path) && QFile::remove(other);', False),
    ('// file-gate: a file the user chose in a dialog\n    // file-gate: another file the user chose there\n'
     '    QFile::remove(path);', True),
    ('QDesktopServices::openUrl(QUrl::fromLocalFile(path)); // file-gate: the help file the user asked for', False),
]

SOURCE = '''#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"

#include <QAbstractFileIconProvider>
#include <QBuffer>
#include <QCoreApplication>
#include <QFileIconProvider>
#include <QLocalServer>
#include <QPrinter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFontDatabase>
#include <QLibrary>
#include <QLockFile>
#include <QMimeDatabase>
#include <QPdfWriter>
#include <QPluginLoader>
#include <QProcess>
#include <QResource>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSvgWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QFileSystemWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QPixmap>
#include <QSaveFile>
#include <QSettings>
#include <QSharedPointer>
#include <QSvgRenderer>
#include <QTemporaryFile>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <optional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Not the system's link(): a function of this source's own.
void link(const QString &)
{
}

// The program's own files: one that inherits QFile's constructors, one that calls one.
class InheritedFile : public QFile
{
public:
    using QFile::QFile;
};

// A stream of this source's own that inherits a file stream's constructors.
class InheritedStream : public std::ifstream
{
public:
    using std::ifstream::basic_ifstream;
};

class DerivedFile : public QFile
{
public:
    explicit DerivedFile(const QString &name)
        : QFile(name)
    {
    }
};
} // namespace

'''

OPENING_SOURCE = '''#include <cstdio>

void opens(const char *path)
{
    std::fclose(std::fopen(path, "r"));
}
'''

GATE_SOURCE = '''#include <QFile>

bool gateOpens(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}
'''


def function_of(index):
    return 'form%02d' % index


def planted_source():
    functions = []
    for index, (code, _) in enumerate(FORMS):
        functions.append('void %s(const QString &path, const QString &other, const std::filesystem::path &place)\n'
                         '{\n    (void)other;\n    (void)place;\n    %s\n}\n' % (function_of(index), code))
    return SOURCE + '\n'.join(functions)


def template_command():
    """The compile command of a real source that reaches Qt's pictures, SVG and widgets, given Qt's
    SVG widgets, printing, local sockets and web pages as well."""
    command = plantedsources.compile_command(BUILD, ('-DQT_SVG_LIB', '-DQT_WIDGETS_LIB', '-I'), 'Qt SVG')
    return plantedsources.with_qt_modules(command, ('QtSvgWidgets', 'QtPrintSupport', 'QtNetwork', 'QtWebEngineCore'))


class CheckFileGate(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.root = os.path.realpath(cls.scratch.name)
        cls.command = template_command()
        cls.build = plantedsources.plant(
            cls.root, (('src/output/added.cpp', planted_source()), ('src/base/wzfilegate.cpp', GATE_SOURCE)),
            cls.command)
        cls.check = plantedsources.load_check(CHECK)
        cls.matches, cls.errors = plantedsources.ask(cls.check, cls.build)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def evaluate(self):
        return self.check.evaluate(self.matches, self.errors, self.root)

    def test_each_form_past_the_gate_is_named(self):
        self.assertFalse(self.errors)
        report, passed = self.evaluate()
        self.assertFalse(passed)
        text = '\n'.join(report)
        for index, (code, refused) in enumerate(FORMS):
            with self.subTest(code=code):
                named = ('in %s, ' % function_of(index)) in text
                self.assertEqual(named, refused, text)

    def test_the_command_fails_and_names_the_place(self):
        result = plantedsources.command_line(CHECK, (('src/output/added.cpp', OPENING_SOURCE),
                                                     ('src/base/wzfilegate.cpp', GATE_SOURCE)), self.command)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn('src/output/added.cpp:5: in opens, past the file gate: std::fclose(std::fopen(path, "r"));',
                      result.stdout)

    def test_a_marker_that_excuses_nothing_fails(self):
        marked = os.path.join(self.root, 'src/output/marked.h')
        with open(marked, 'w', encoding='utf-8') as header:
            header.write('// file-gate: a file the user chose in a dialog\nint notAFile();\n')
        try:
            report, passed = self.evaluate()
        finally:
            os.remove(marked)
        self.assertFalse(passed)
        self.assertIn('src/output/marked.h:2: the file-gate marker excuses no call by path', '\n'.join(report))


if __name__ == '__main__':
    unittest.main()
