#!/usr/bin/env python3
"""The file gate check fails on each kind of opening that passes the gate by, names its place, and
leaves alone what only looks like one."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-file-gate.py')

SOURCE = '''#include "output/added.h"

void Added::write(const QString &path, const QString &fileName, const QString &source, const QString &target)
{{
    {line}
}}
'''

# A line a new source might hold, and whether the check must refuse it.
LINES = [
    ('QFile file(path);', True),
    ('QFile(path).open(QIODevice::ReadOnly);', True),
    ('const QImage picture(fileName);', True),
    ('customImage = QImage(fileName);', True),
    ('const QImage picture(project->basePath(true) + url);', True),
    ('QPixmap pixmap(path);', True),
    ('QImageReader reader(fileName);', True),
    ('QFile::copy(source, target);', True),
    ('std::ifstream in(path.toStdString());', True),
    ('std::ofstream out(path.toStdString());', True),
    ('WzSaveFile out(target);', True),
    ('QSaveFile out(target);', True),
    ('FILE *f = fopen(name, "r");', True),
    ('const int fd = ::open(name, O_RDONLY);', True),
    ('QImage image(16, 16, QImage::Format_ARGB32);', False),
    ('QImage image = picture.copy();', False),
    ('QImageReader reader(device.get());', False),
    ('WzGatedFile file = gate.openFile(path);', False),
    ('// QFile file(path); was read here before', False),
    ('const QString text = QStringLiteral("QFile file(path);");', False),
    ('device->open(QIODevice::ReadOnly);', False),
]


class CheckFileGate(unittest.TestCase):
    def run_check(self, line, exceptions=''):
        with tempfile.TemporaryDirectory() as root:
            folder = os.path.join(root, 'src', 'output')
            os.makedirs(folder)
            with open(os.path.join(folder, 'added.cpp'), 'w', encoding='utf-8') as source:
                source.write(SOURCE.format(line=line))
            listing = os.path.join(root, 'exceptions.txt')
            with open(listing, 'w', encoding='utf-8') as known:
                known.write(exceptions)
            return subprocess.run([sys.executable, CHECK, '--root', root, '--exceptions', listing],
                                  capture_output=True, text=True, check=False)

    def test_each_opening_past_the_gate_fails_and_is_named(self):
        for line, refused in LINES:
            with self.subTest(line=line):
                result = self.run_check(line)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout)
                if refused:
                    self.assertIn('src/output/added.cpp:5:', result.stdout)

    def test_a_known_place_passes(self):
        result = self.run_check('QFile file(path);', 'src/output/added.cpp | QFile file(path) | a reason\n')
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_an_exception_that_names_no_place_fails(self):
        result = self.run_check('WzGatedFile file = gate.openFile(path);',
                                'src/output/added.cpp | QFile file(path) | a reason\n')
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn('names no place any more', result.stdout)

    def test_an_exception_without_its_reason_is_refused(self):
        result = self.run_check('QFile file(path);', 'src/output/added.cpp | QFile file(path)\n')
        self.assertNotEqual(result.returncode, 0, result.stdout)


if __name__ == '__main__':
    unittest.main()
