#!/usr/bin/env python3
"""The check of readers' bounds fails on each way to set a reader's bound beside the readers'
table (bounds made elsewhere, a file read within a cap of its own), passes a bound taken from the
table or excused where it is written, and leaves alone what only looks like one.

    test_check_reader_caps.py <check-reader-caps.py> <build folder>

The forms are planted in a source of their own beside a small table, compiled with the flags the
build gives a real source, and clang is asked about them as about the program's own.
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

TABLE = '''#pragma once
#include <QtGlobal>

struct WzByteBounds
{
    qint64 maxBytes = 0;
};
struct WzXmlLimits
{
    int maxDepth = 0;
    qint64 maxElements = 0;
};
inline constexpr WzByteBounds TableBounds{.maxBytes = 4 << 20};
inline constexpr WzXmlLimits TableXml{.maxDepth = 8, .maxElements = 100};
'''

GATE = '''#pragma once
#include <QByteArray>

class WzGatedFile
{
public:
    QByteArray read(qint64 maxBytes = -1, bool *complete = nullptr);
};
'''

# Each form, and whether the check must name it.
FORMS = [
    ('constexpr WzByteBounds own{.maxBytes = 4 << 20};\n    (void)own;', True),
    ('WzByteBounds own;\n    own.maxBytes = 5;', True),
    ('const WzXmlLimits limits{8, 100};\n    (void)limits;', True),
    ('QFile file;\n    (void)file.read(maxOwnBytes);', True),
    ('QFile file;\n    (void)file.read(std::min(file.size(), maxOwnBytes));', True),
    ('QFile file;\n    (void)file.read(\n        kMaxOwnSize + 1);', True),
    ('QFile file;\n    QByteArray buffer(16, 0);\n    (void)file.read(buffer.data(), Reader::MaxOwnBytes);', True),
    ('WzGatedFile file;\n    (void)file.read(maxOwnBytes);', True),
    ('constexpr qint64 maxLocalBytes = 1 << 20;\n    QFile file;\n    (void)file.read(maxLocalBytes);', True),
    # A cap of its own weighed against a size before or while reading, or handed on as a cap.
    ('if (bytes.size() > maxOwnBytes)\n        return;', True),
    ('const quint64 entrySize = quint64(bytes.size());\n    if (entrySize >= quint64(Reader::MaxOwnBytes))\n'
     '        return;', True),
    ('qint64 length = 0;\n    (void)(kMaxOwnSize < length);', True),
    ('struct Info\n    {\n        quint64 size = 0;\n    } info;\n    (void)(info.size > quint64(maxOwnBytes));', True),
    ('Reader reader;\n    (void)reader.load(QString(), maxOwnBytes);', True),
    # Taken from the table, a copy of its entry, or no cap at all.
    ('const WzXmlLimits limits = TableXml;\n    (void)limits;', False),
    ('QFile file;\n    (void)file.read(TableBounds.maxBytes);', False),
    ('QFile file;\n    (void)file.read(maxTableBytes + 1);', False),
    ('WzGatedFile file;\n    (void)file.read(Reader::MaxTableBytes);', False),
    ('QFile file;\n    (void)file.read(16);', False),
    ('if (bytes.size() > maxTableBytes)\n        return;', False),
    ('if (quint64(bytes.size()) > quint64(TableBounds.maxBytes))\n        return;', False),
    ('Reader reader;\n    (void)reader.load(QString(), Reader::MaxTableBytes);', False),
    ('if (bytes.size() > maxDerivedBytes / 4)\n        return;', False),
    # A range of another measure, handed to a parameter named max alone.
    ('QByteArray part = bytes;\n    part.truncate(qBound(0, int(bytes.size()), kMaxOwnSize));', False),
    # A bound of another measure than bytes, compared with what is not a size.
    ('constexpr int maxWindowSize = 16384;\n    const int width = 5;\n    (void)(width > maxWindowSize);', False),
    ('const qint64 maxBytes = bytes.size();\n    QFile file;\n    (void)file.read(maxBytes);', False),
    ('const QString text = QStringLiteral("file.read(maxOwnBytes);");\n    (void)text;', False),
    # A marker excuses one use.
    ('QFile file;\n    // Cap: the program\'s own file, written a line above\n    (void)file.read(maxOwnBytes);', False),
    ('QFile file;\n    (void)file.read(maxOwnBytes); // Cap: the program\'s own file, written above', False),
    ('QFile file;\n    // Cap:\n    (void)file.read(maxOwnBytes);', True),
    ('// Cap: memory the program keeps of its own, not what it reads\n    if (bytes.size() > maxOwnBytes)\n'
     '        return;', False),
    ('QFile file;\n    (void)file.read(maxOwnBytes), file.read(maxOwnBytes); // Cap: the program\'s own file here',
     True),
]

SOURCE = '''#include "../base/wzfilegate.h"
#include "../base/wzreaderkinds.h"

#include <QFile>
#include <QString>

#include <algorithm>

constexpr qint64 maxOwnBytes = 1 << 20;
constexpr qint64 kMaxOwnSize = 1 << 20;
constexpr qint64 maxTableBytes = TableBounds.maxBytes;
constexpr qint64 maxDerivedBytes = maxTableBytes;

struct Reader
{
    static constexpr qint64 MaxOwnBytes = 1 << 20;
    static constexpr qint64 MaxTableBytes = TableBounds.maxBytes;
    bool load(const QString &fileName, qint64 maxBytes);
};

'''

OWN_CAP_SOURCE = '''#include "../base/wzreaderkinds.h"

#include <QFile>

constexpr qint64 maxRecordBytes = 1 << 20;

QByteArray record(QFile &file)
{
    return file.read(maxRecordBytes);
}
'''


def planted_source():
    """The source, and the line of each form's first line in it."""
    return plantedsources.planted_forms(SOURCE, FORMS, 'void %s(const QByteArray &bytes)\n{\n    (void)bytes;\n    ')


def plant_tree(root, source, command):
    """The small table and the gate's header beside source (src/output/added.cpp) under root; the
    build folder that compiles the source."""
    for relative, text in (('src/base/wzreaderkinds.h', TABLE), ('src/base/wzfilegate.h', GATE)):
        os.makedirs(os.path.join(root, os.path.dirname(relative)), exist_ok=True)
        with open(os.path.join(root, relative), 'w', encoding='utf-8') as header:
            header.write(text)
    return plantedsources.plant(root, (('src/output/added.cpp', source),), command)


class CheckReaderCaps(plantedsources.PlantedForms):
    CHECK, FORMS, BINDING = CHECK, FORMS, 'cap'

    @classmethod
    def plant(cls, root):
        cls.command = plantedsources.compile_command(BUILD, ('-DQT_CORE_LIB', '-I'), 'Qt Core')
        planted, lines = planted_source()
        return plant_tree(root, planted, cls.command), lines

    def test_each_bound_beside_the_table_is_named(self):
        self.assert_each_form_named_as_refused()

    def test_the_tables_own_bounds_pass(self):
        self.assert_base_layer_passes()

    def test_the_command_fails_and_names_the_place(self):
        with tempfile.TemporaryDirectory() as scratch:
            root = os.path.realpath(scratch)
            build = plant_tree(root, OWN_CAP_SOURCE, self.command)
            result = subprocess.run([sys.executable, CHECK, build, '--root', root], capture_output=True, text=True,
                                    check=False)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn('src/output/added.cpp:9: in record, a reader\'s bound set outside the readers\' table: '
                      'return file.read(maxRecordBytes);', result.stdout)

    def test_without_the_table_the_check_fails(self):
        self.assert_fails_without_the_base_layers_uses()


if __name__ == '__main__':
    unittest.main()
