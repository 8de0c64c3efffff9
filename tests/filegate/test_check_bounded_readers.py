#!/usr/bin/env python3
"""The bounded readers' check fails on each common way to hand bytes to a decoder outside them,
passes a call that says why it needs none where it is written, and leaves alone what only looks
like one.

    test_check_bounded_readers.py <check-bounded-readers.py> <build folder>

The forms are planted in a source of their own, compiled with the flags the build gives a real
source, and clang is asked about it as about the program's own.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plantedsources  # noqa: E402

CHECK = sys.argv.pop(1)
BUILD = os.path.abspath(sys.argv.pop(1))

# Each form, and whether the check must name it.
FORMS = [
    ('QDomDocument document;\n    document.setContent(bytes);', True),
    ('QDomDocument document;\n    document.setContent(\n        bytes);', True),
    ('QXmlStreamReader reader(bytes);\n    reader.readNext();', True),
    ('QXmlStreamReader reader;\n    reader.addData(bytes);', True),
    ('QBuffer buffer;\n    QXmlStreamReader reader;\n    reader.setDevice(&buffer);', True),
    ('QJsonDocument::fromJson(bytes);', True),
    ('const QJsonObject object = QJsonDocument::fromJson(bytes).object();\n    (void)object;', True),
    ('QCborValue::fromCbor(bytes);', True),
    ('QBuffer buffer;\n    QImageReader reader(&buffer);\n    reader.read();', True),
    ('QBuffer buffer;\n    QImageReader reader;\n    reader.setDevice(&buffer);', True),
    ('QImage picture;\n    picture.loadFromData(bytes);', True),
    ('QImage::fromData(bytes);', True),
    ('QPixmap pixmap;\n    pixmap.loadFromData(bytes);', True),
    ('QSvgRenderer renderer(bytes);', True),
    ('QSvgRenderer renderer;\n    renderer.load(bytes);', True),
    ('auto renderer = std::make_shared<QSvgRenderer>(bytes);\n    (void)renderer;', True),
    ('QBuffer buffer;\n    auto reader = std::make_unique<QImageReader>(&buffer, "png");\n    (void)reader;', True),
    ('auto renderer = QSharedPointer<QSvgRenderer>::create(bytes);\n    (void)renderer;', True),
    ('auto renderer = std::make_shared<QSvgRenderer>();\n    (void)renderer;', False),
    # Reached through a pointer, a member pointer or std::invoke.
    ('(void)std::invoke(&QJsonDocument::fromJson, bytes, nullptr);', True),
    ('QXmlStreamReader reader;\n    void (QXmlStreamReader::*add)(const QByteArray &) = &QXmlStreamReader::addData;\n'
     '    (reader.*add)(bytes);', True),
    # Made with, or given, a device or bytes.
    ('QBuffer buffer;\n    QMovie movie(&buffer);', True),
    ('QSvgWidget widget;\n    widget.load(bytes);', True),
    ('QBuffer buffer;\n    (void)QImageReader::imageFormat(&buffer);', True),
    ('QDataStream stream(bytes);\n    QVariant value;\n    stream >> value;', True),
    ('QDataStream stream(bytes);\n    QList<QVariantMap> values;\n    stream >> values;', True),
    ('QDataStream stream(bytes);\n    QImage picture;\n    stream >> picture;', True),
    # Decoded by its path: a bound is needed as well as the file gate's reason.
    ('const QImage picture(QString::fromUtf8(bytes));', True),
    ('QPixmap pixmap(QString::fromUtf8(bytes));', True),
    ('const QIcon icon(QString::fromUtf8(bytes));', True),
    ('QMovie movie(QString::fromUtf8(bytes));', True),
    ('QImage picture;\n    picture.load(QString::fromUtf8(bytes));', True),
    ('QImageReader reader(QString::fromUtf8(bytes));', True),
    ('QDataStream stream(bytes);\n    int number = 0;\n    QString text;\n    stream >> number >> text;', False),
    ('const QIcon icon(QStringLiteral(":/icons/add.svg"));', False),
    ('QImage picture(reinterpret_cast<const uchar *>(bytes.constData()), 1, 1, QImage::Format_ARGB32);', False),
    ('QMovie movie;\n    QImageReader reader;', False),
    # A marker excuses one call.
    ('QJsonDocument::fromJson(bytes), QJsonDocument::fromJson(bytes); // Bounded: checked by the caller', True),
    ('// Bounded: checked by the caller\n    // Bounded: checked by the caller as well\n'
     '    QJsonDocument::fromJson(bytes), QJsonDocument::fromJson(bytes);', False),
    ('// Bounded: the program\'s own text, written a line above.\n    QJsonDocument::fromJson(bytes);', False),
    ('QJsonDocument::fromJson(bytes); // Bounded: checked by the caller', False),
    ('// Bounded:\n    QJsonDocument::fromJson(bytes);', True),
    ('// Bounded: a reason\n\n    QJsonDocument::fromJson(bytes);', True),
    ('QXmlStreamReader reader;\n    (void)reader.atEnd();', False),
    # A document walked as it streams, as a renderer reads it, and JSON parsed with its error: the
    # bounded readers' roads, nowhere else.
    ('QXmlStreamReader reader(bytes);\n    reader.setNamespaceProcessing(false);\n    while (!reader.atEnd())\n'
     '        reader.readNext();', True),
    ('QJsonParseError error;\n    const QJsonObject root = QJsonDocument::fromJson(bytes, &error).object();\n'
     '    (void)root;', True),
    # What a walk hands to its visitor is read already: looking at it decodes nothing.
    ('const auto visit = [](const QXmlStreamReader &reader) { return reader.isStartElement(); };\n    (void)visit;',
     False),
    ('QJsonDocument document;\n    document.toJson();', False),
    ('QImage picture(4, 4, QImage::Format_ARGB32);', False),
    ('const QString text = QStringLiteral("QJsonDocument::fromJson(bytes);");\n    (void)text;', False),
]

SOURCE = '''#include <QBuffer>
#include <QDataStream>
#include <QIcon>
#include <QMovie>
#include <QSvgWidget>
#include <QVariant>
#include <QSharedPointer>
#include <QCborValue>
#include <QDomDocument>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

'''

PARSING_SOURCE = '''#include <QJsonDocument>

void parses(const QByteArray &bytes)
{
    (void)QJsonDocument::fromJson(bytes);
}
'''

STREAMING_SOURCE = '''#include <QXmlStreamReader>

bool streamed(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}
'''

BOUNDED_SOURCE = '''#include <QDomDocument>

bool boundedParse(const QByteArray &bytes)
{
    QDomDocument document;
    return bool(document.setContent(bytes));
}
'''


def planted_source():
    """The source, and the line of each form's first line in it."""
    return plantedsources.planted_forms(SOURCE, FORMS, 'void %s(const QByteArray &bytes)\n{\n    (void)bytes;\n    ')


class CheckBoundedReaders(plantedsources.PlantedForms):
    CHECK, FORMS, BINDING = CHECK, FORMS, 'decode'

    @classmethod
    def plant(cls, root):
        cls.command = plantedsources.with_qt_modules(plantedsources.compile_command(
            BUILD, ('-DQT_SVG_LIB', '-DQT_XML_LIB', '-DQT_WIDGETS_LIB', '-I'), 'Qt SVG and Qt XML'), ('QtSvgWidgets',))
        planted, lines = planted_source()
        return plantedsources.plant(
            root, (('src/output/added.cpp', planted), ('src/base/wzxmllimits.cpp', BOUNDED_SOURCE),
                   ('src/base/wzxmlstream.cpp', STREAMING_SOURCE), ('src/base/wzboundedjson.cpp', PARSING_SOURCE)),
            cls.command), lines

    def test_each_form_outside_the_bounded_readers_is_named(self):
        self.assert_each_form_named_as_refused()

    def test_the_bounded_readers_own_calls_pass(self):
        self.assert_base_layer_passes()

    def test_the_command_fails_and_names_the_place(self):
        result = plantedsources.command_line(CHECK, (('src/output/added.cpp', PARSING_SOURCE),
                                                     ('src/base/wzxmllimits.cpp', BOUNDED_SOURCE)), self.command)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn('src/output/added.cpp:5: in parses, a decoder called outside the bounded readers: '
                      '(void)QJsonDocument::fromJson(bytes);', result.stdout)

    def test_without_the_bounded_readers_the_check_fails(self):
        self.assert_fails_without_the_base_layers_uses()


if __name__ == '__main__':
    unittest.main()
