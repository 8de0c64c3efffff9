#!/usr/bin/env python3
"""The file gate check fails on each common way to reach a file by its path past the gate, names
the function it lies in, and leaves alone what only looks like one.

    test_check_file_gate.py <check-file-gate.py> <build folder>

The forms are planted in a source of their own, compiled with the flags the build gives a real
source, and clang is asked about it as about the program's own.
"""

import importlib.util
import json
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1)
BUILD = os.path.abspath(sys.argv.pop(1))

# Each form, and whether the check must name the function it is written in.
FORMS = [
    ('QFile file(path);', True),
    ('QFile(path).open(QIODevice::ReadOnly);', True),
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
    ('QImage image(16, 16, QImage::Format_ARGB32);', False),
    ('const QIcon icon(QStringLiteral(":/icons/add.svg"));', False),
    ('QPixmap pixmap(other.isEmpty() ? QStringLiteral(":/a.png") : QStringLiteral(":/b.png"));', False),
    ('QFileInfo info(path);\n    info.fileName();', False),
    ('QDir(path).filePath(other);', False),
    ('link(path);', False),
    ('// QFile file(path); was read here before\n    path.size();', False),
    ('const QString text = QStringLiteral("QFile file(path);");', False),
]

SOURCE = '''#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"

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
#include <QSvgRenderer>
#include <QTemporaryFile>
#include <QUrl>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {
// Not the system's link(): a function of this source's own.
void link(const QString &)
{
}
} // namespace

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
        functions.append('void %s(const QString &path, const QString &other)\n{\n    (void)other;\n    %s\n}\n'
                         % (function_of(index), code))
    return SOURCE + '\n'.join(functions)


def template_command():
    """The compile command of a real source that reaches Qt's pictures, SVG and widgets."""
    with open(os.path.join(BUILD, 'compile_commands.json'), encoding='utf-8') as listing:
        for entry in json.load(listing):
            if all(flag in entry['command'] for flag in ('-DQT_SVG_LIB', '-DQT_WIDGETS_LIB', '-I')):
                return shlex.split(entry['command'])
    raise unittest.SkipTest('no compile command of the build reaches Qt SVG')


def load_check():
    spec = importlib.util.spec_from_file_location('check_file_gate', CHECK)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class CheckFileGate(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.root = os.path.realpath(cls.scratch.name)
        build = os.path.join(cls.root, 'build')
        os.makedirs(build)
        command = template_command()
        entries = []
        for relative, text in (('src/output/added.cpp', planted_source()), ('src/base/wzfilegate.cpp', GATE_SOURCE)):
            path = os.path.join(cls.root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as source:
                source.write(text)
            args = command[:command.index('-o')] + ['-o', relative + '.o', '-c', path]
            entries.append({'directory': build, 'file': path, 'command': shlex.join(args)})
        with open(os.path.join(build, 'compile_commands.json'), 'w', encoding='utf-8') as listing:
            json.dump(entries, listing)
        cls.build = build
        cls.check = load_check()
        units = cls.check.sourcequery.source_units(build)
        cls.matches, cls.errors = cls.check.sourcequery.run(units, cls.check.queries())

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def evaluate(self, exceptions):
        listing = os.path.join(self.root, 'exceptions.txt')
        with open(listing, 'w', encoding='utf-8') as known:
            known.write(exceptions)
        return self.check.evaluate(self.matches, self.errors, self.root, listing)

    def test_each_form_past_the_gate_is_named(self):
        self.assertFalse(self.errors)
        report, passed = self.evaluate('')
        self.assertFalse(passed)
        text = '\n'.join(report)
        for index, (code, refused) in enumerate(FORMS):
            with self.subTest(code=code):
                named = ('in %s, past the file gate' % function_of(index)) in text
                self.assertEqual(named, refused, text)

    def test_the_command_fails_and_names_the_place(self):
        listing = os.path.join(self.root, 'none.txt')
        open(listing, 'w', encoding='utf-8').close()
        result = subprocess.run([sys.executable, CHECK, self.build, '--root', self.root, '--exceptions', listing],
                                capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn('src/output/added.cpp:', result.stdout)

    def test_named_functions_pass(self):
        named = ''.join('src/output/added.cpp | %s | a reason\n' % function_of(index)
                        for index, (_, refused) in enumerate(FORMS) if refused)
        report, passed = self.evaluate(named)
        self.assertTrue(passed, '\n'.join(report))

    def test_an_exception_that_names_no_call_fails(self):
        named = ''.join('src/output/added.cpp | %s | a reason\n' % function_of(index)
                        for index, (_, refused) in enumerate(FORMS) if refused)
        report, passed = self.evaluate(named + 'src/output/added.cpp | %s | a reason\n' % function_of(len(FORMS) - 1))
        self.assertFalse(passed)
        self.assertIn('names no call by path any more', '\n'.join(report))

    def test_an_exception_without_its_reason_is_refused(self):
        with self.assertRaises(SystemExit):
            self.evaluate('src/output/added.cpp | form00\n')


if __name__ == '__main__':
    unittest.main()
