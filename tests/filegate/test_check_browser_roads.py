#!/usr/bin/env python3
"""The browser-road check fails on each way to hand an address to another program past
openOnDesktop, wherever it is written, and leaves alone what keeps a link to the program.

    test_check_browser_roads.py <check-browser-roads.py> <build folder>

The forms are planted in a source of their own, compiled with the flags the build gives a real
source, and clang is asked about it as about the program's own.
"""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plantedsources  # noqa: E402

CHECK = sys.argv.pop(1)
BUILD = os.path.abspath(sys.argv.pop(1))

# Each form, and whether the check must name it.
FORMS = [
    ('(void)QDesktopServices::openUrl(url);', True),
    ('auto open = &QDesktopServices::openUrl;\n    (void)open(url);', True),
    ('QLabel label;\n    label.setOpenExternalLinks(true);', True),
    ('QLabel label;\n    label.setOpenExternalLinks(!url.isEmpty());', True),
    ('QTextBrowser browser;\n    browser.setOpenExternalLinks(true);', True),
    ('QGraphicsTextItem item;\n    item.setOpenExternalLinks(true);', True),
    ('QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});', True),
    ('QProcess process;\n    process.start(QStringLiteral("x-www-browser"), {url.toString()});', True),
    ('QProcess::execute(QStringLiteral("gio"), {QStringLiteral("open"), url.toString()});', True),
    ('QLabel label;\n    label.setOpenExternalLinks(false);', False),
    ('QLabel label;\n    QObject::connect(&label, &QLabel::linkActivated, [](const QString &) {});', False),
    ('// QDesktopServices::openUrl(url); was here\n    (void)url;', False),
    ('const QString word = QStringLiteral("xdg-opener");\n    (void)word;', False),
]

SOURCE = '''#include <QDesktopServices>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QProcess>
#include <QTextBrowser>
#include <QUrl>

'''

MODULE_SOURCE = '''#include <QDesktopServices>
#include <QUrl>

bool openOnDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
'''


def planted_source():
    functions = []
    for index, (code, _) in enumerate(FORMS):
        functions.append('void form%02d(const QUrl &url)\n{\n    %s\n}\n' % (index, code))
    return SOURCE + '\n'.join(functions)


def line_of(index):
    """The line of the form's first statement in the planted source."""
    return planted_source().split('\n').index('void form%02d(const QUrl &url)' % index) + 3


class CheckBrowserRoads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.root = os.path.realpath(cls.scratch.name)
        command = plantedsources.compile_command(BUILD, ('-DQT_WIDGETS_LIB', '-I'), 'Qt Widgets')
        module = os.path.join('src', 'base', 'wzsystemutils.cpp')
        cls.build = plantedsources.plant(
            cls.root, (('src/panels/added.cpp', planted_source()), (module, MODULE_SOURCE)), command)
        cls.check = plantedsources.load_check(CHECK)
        cls.matches, cls.errors = plantedsources.ask(cls.check, cls.build)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_each_road_outside_the_module_is_named(self):
        self.assertFalse(self.errors)
        report, passed = self.check.evaluate(self.matches, self.errors, self.root)
        self.assertFalse(passed)
        named = {int(line.split(':')[1]) for line in report if line.startswith('src/panels/added.cpp:')}
        for index, (code, road) in enumerate(FORMS):
            with self.subTest(code=code):
                lines = set(range(line_of(index), line_of(index) + code.count('\n') + 1))
                self.assertEqual(bool(named & lines), road, '\n'.join(report))
        self.assertNotIn('wzsystemutils.cpp:', '\n'.join(report))

    def test_a_marker_excuses_nothing(self):
        path = os.path.join(self.root, 'src', 'panels', 'added.cpp')
        lines = planted_source().split('\n')
        first = line_of(0)
        lines[first - 1] += ' // file-gate: the user clicked it, so it is fine'
        with open(path, 'w', encoding='utf-8') as source:
            source.write('\n'.join(lines))
        try:
            report, passed = self.check.evaluate(self.matches, self.errors, self.root)
        finally:
            with open(path, 'w', encoding='utf-8') as source:
                source.write(planted_source())
        self.assertFalse(passed)
        self.assertIn('src/panels/added.cpp:%d:' % first, '\n'.join(report))

    def test_the_command_fails_and_names_the_place(self):
        result = subprocess.run([sys.executable, CHECK, self.build, '--root', self.root],
                                capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn('src/panels/added.cpp:', result.stdout)

    def test_a_module_without_its_road_fails(self):
        matches = [m for m in self.matches if 'wzsystemutils' not in m.get('browserroad', ('',))[0]]
        module = os.path.join(self.root, 'src', 'base', 'wzsystemutils.cpp')
        with open(module, encoding='utf-8') as source:
            kept = source.read()
        try:
            report, passed = self.check.evaluate(matches, self.errors, self.root)
        finally:
            with open(module, 'w', encoding='utf-8') as source:
                source.write(kept)
        self.assertFalse(passed)
        self.assertIn('the check itself does not work', '\n'.join(report))


if __name__ == '__main__':
    unittest.main()
