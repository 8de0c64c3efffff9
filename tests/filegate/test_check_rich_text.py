#!/usr/bin/env python3
"""The rich text check fails on each way to have Qt read a text as rich text outside its module
that no marker at its call site excuses, names the function it lies in, and leaves alone what shows
text as written.

    test_check_rich_text.py <check-rich-text.py> <build folder>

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
    ('QLabel label;\n    label.setTextFormat(Qt::RichText);', True),
    ('QLabel label;\n    label.setTextFormat(Qt::AutoText);', True),
    ('QLabel label;\n    label.setTextFormat(Qt::MarkdownText);', True),
    ('QLabel label;\n    const Qt::TextFormat format = text.isEmpty() ? Qt::PlainText : Qt::RichText;\n'
     '    label.setTextFormat(format);', True),
    ('QMessageBox box;\n    box.setTextFormat(Qt::RichText);', True),
    ('QTextDocument document;\n    document.setHtml(text);', True),
    ('QTextDocument document;\n    document.setMarkdown(text);', True),
    ('QTextEdit edit;\n    edit.setHtml(text);', True),
    ('QTextEdit edit;\n    edit.setText(text);', True),
    ('QTextEdit edit;\n    edit.append(text);', True),
    ('QTextEdit edit;\n    edit.insertHtml(text);', True),
    ('QTextBrowser browser;\n    browser.setHtml(text);', True),
    ('QTextBrowser browser;\n    browser.setSource(QUrl(text));', True),
    ('QPlainTextEdit edit;\n    edit.appendHtml(text);', True),
    ('QTextDocument document;\n    QTextCursor(&document).insertHtml(text);', True),
    ('(void)QTextDocumentFragment::fromHtml(text);', True),
    ('QGraphicsTextItem item;\n    item.setHtml(text);', True),
    ('QToolTip::showText(QPoint(), text);', True),
    ('QWhatsThis::showText(QPoint(), text);', True),
    ('QWidget widget;\n    widget.setWhatsThis(text);', True),
    # Reached through a member pointer.
    ('QTextDocument document;\n    void (QTextDocument::*set)(const QString &) = &QTextDocument::setHtml;\n'
     '    (document.*set)(text);', True),
    ('QTextEdit edit;\n    std::invoke(&QTextEdit::setText, edit, text);', True),
    # Texts whose format Qt guesses past the labels' guard.
    ('QStaticText staticText(text);', True),
    ('QStaticText staticText;\n    staticText.setText(text);', True),
    ('QWebEngineView view;\n    view.setHtml(text);', True),
    ('QWizardPage page;\n    page.setTitle(text);', True),
    ('QWizardPage page;\n    page.setSubTitle(text);', True),
    ('QWizard wizard;\n    const Qt::TextFormat format = Qt::PlainText;\n    wizard.setTitleFormat(format);', True),
    ('QListWidgetItem item;\n    item.setWhatsThis(text);', True),
    ('QTabWidget tabs;\n    tabs.setTabWhatsThis(0, text);', True),
    ('QStandardItem item;\n    item.setData(text, Qt::WhatsThisRole);', True),
    ('QStaticText staticText;\n    staticText.setTextFormat(Qt::PlainText);', False),
    ('QWizard wizard;\n    wizard.setTitleFormat(Qt::PlainText);', False),
    # A marker excuses one call, with what is given to it.
    ('QLabel label;\n    label.setTextFormat(Qt::RichText); // rich-text: the program\'s own markup here', False),
    ('QLabel label;\n    label.setTextFormat(Qt::PlainText);\n    label.setText(text);', False),
    ('QLabel label(text);\n    label.setToolTip(text);', False),
    ('QTextDocument document;\n    document.setPlainText(text);', False),
    ('QPlainTextEdit edit;\n    edit.setPlainText(text);', False),
    ('QTextEdit edit;\n    edit.setPlainText(text);', False),
    ('(void)Qt::mightBeRichText(text);', False),
    ('// label.setTextFormat(Qt::RichText); was here before\n    (void)text.size();', False),
    ('const QString written = QStringLiteral("setHtml(text)");\n    (void)written;', False),
]

SOURCE = '''#include <QGraphicsTextItem>
#include <QListWidgetItem>
#include <QStandardItem>
#include <QStaticText>
#include <QTabWidget>
#include <QWebEngineView>
#include <QWizard>
#include <QWizardPage>
#include <functional>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolTip>
#include <QUrl>
#include <QWhatsThis>

'''

MODULE_SOURCE = '''#include <QtCore/qnamespace.h>

Qt::TextFormat markOwnRichText()
{
    return Qt::RichText;
}
'''

FORMAT_SOURCE = '''#include <QtCore/qnamespace.h>

Qt::TextFormat format()
{
    return Qt::RichText;
}
'''


def function_of(index):
    return 'form%02d' % index


def planted_source():
    functions = []
    for index, (code, _) in enumerate(FORMS):
        functions.append('void %s(const QString &text)\n{\n    %s\n}\n' % (function_of(index), code))
    return SOURCE + '\n'.join(functions)


class CheckRichText(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.root = os.path.realpath(cls.scratch.name)
        cls.command = command = plantedsources.with_qt_modules(plantedsources.compile_command(BUILD, ('-DQT_WIDGETS_LIB', '-I'), 'Qt Widgets'),
                                                 ('QtWebEngineCore', 'QtWebEngineWidgets'))
        module = os.path.join('src', 'widgets', 'controls', 'wzrichtextguard.cpp')
        cls.build = plantedsources.plant(
            cls.root, (('src/panels/added.cpp', planted_source()), (module, MODULE_SOURCE)), command)
        cls.check = plantedsources.load_check(CHECK)
        cls.matches, cls.errors = plantedsources.ask(cls.check, cls.build)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def evaluate(self, marked=(), extra=()):
        """The check on the planted source with a marker at the end of the lines marked (with its
        reason) and of the lines extra (with a reason too short)."""
        path = os.path.join(self.root, 'src', 'panels', 'added.cpp')
        lines = planted_source().split('\n')
        for line in marked:
            lines[line - 1] += ' // rich-text: a reason for it'
        for line in extra:
            lines[line - 1] += ' // rich-text: why'
        with open(path, 'w', encoding='utf-8') as source:
            source.write('\n'.join(lines))
        return self.check.evaluate(self.matches, self.errors, self.root)

    def used_lines(self):
        """The lines of the planted source the check names, unmarked."""
        report, _ = self.evaluate()
        return sorted({int(line.split(':')[1]) for line in report if line.startswith('src/panels/added.cpp:')})

    def test_each_form_outside_the_module_is_named(self):
        self.assertFalse(self.errors)
        report, passed = self.evaluate()
        self.assertFalse(passed)
        text = '\n'.join(report)
        for index, (code, refused) in enumerate(FORMS):
            with self.subTest(code=code):
                named = ('in %s, ' % function_of(index)) in text
                self.assertEqual(named, refused, text)
        self.assertNotIn('wzrichtextguard.cpp:', text)

    def test_the_command_fails_and_names_the_place(self):
        module = os.path.join('src', 'widgets', 'controls', 'wzrichtextguard.cpp')
        result = plantedsources.command_line(CHECK, (('src/panels/added.cpp', FORMAT_SOURCE), (module, MODULE_SOURCE)),
                                             self.command)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn('src/panels/added.cpp:5: in format, rich text outside its module: return Qt::RichText;',
                      result.stdout)

    def test_uses_marked_at_their_lines_pass(self):
        report, passed = self.evaluate(marked=self.used_lines())
        self.assertTrue(passed, '\n'.join(report))

    def test_one_marker_excuses_its_line_alone(self):
        used = self.used_lines()
        report, passed = self.evaluate(marked=used[1:])
        self.assertFalse(passed)
        self.assertIn('src/panels/added.cpp:%d:' % used[0], '\n'.join(report))

    def test_a_marker_that_excuses_no_use_fails(self):
        used = self.used_lines()
        unused = planted_source().split('\n').index('#include <QUrl>') + 1
        report, passed = self.evaluate(marked=used + [unused])
        self.assertFalse(passed)
        self.assertIn('src/panels/added.cpp:%d: the rich-text marker excuses no rich text' % unused, '\n'.join(report))

    def test_a_marker_without_its_reason_fails(self):
        used = self.used_lines()
        report, passed = self.evaluate(marked=used[1:], extra=used[:1])
        self.assertFalse(passed)
        self.assertIn('the rich-text marker gives no reason', '\n'.join(report))

    def test_a_module_without_uses_fails(self):
        matches = [m for m in self.matches if 'wzrichtextguard' not in m.get('richtext', ('',))[0]]
        report, passed = self.check.evaluate(matches, self.errors, self.root)
        self.assertFalse(passed)
        self.assertIn('the check itself does not work', '\n'.join(report))


if __name__ == '__main__':
    unittest.main()
