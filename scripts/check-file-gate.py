#!/usr/bin/env python3
"""Lists every file that the layers acting on documents open or write past the file gate.

Projects, skins, templates and translation tables come from strangers: every path they name is
opened through WzFileGate (src/base/wzfilegate.h), which confines it to the folders the document
may reach, and written through the confined writers of the base layer. This check reads the
sources of the output, project, skin and translations layers, the viewer and the skin editor's
media (its panels and controller), and names each place that opens or writes a file by itself (a
QFile, a save file, QFile::copy, a picture read by its path, a stream, a raw open). It fails on a
place that its list of exceptions (scripts/file-gate-exceptions.txt) does not name, and on an
exception that names no place any more.

    python3 scripts/check-file-gate.py [--root FOLDER] [--exceptions FILE]
"""

import argparse
import os
import re
import sys

# The folders of the layers that act on documents, relative to the root.
FOLDERS = [
    'src/output',
    'src/project',
    'src/skin',
    'src/translations',
    'src/viewer',
    'src/skineditor/panel',
    'src/skineditor/controller',
]

# What opens or writes a file by itself, by name.
CONSTRUCTS = [
    ('QFile', re.compile(r'\bQFile\s+[A-Za-z_]\w*\s*[({;]|\bQFile\s*[({]|\bnew\s+QFile\b|make_(?:unique|shared)<QFile>')),
    ('QFile::copy', re.compile(r'\bQFile::(?:copy|rename|link)\s*\(')),
    ('save file', re.compile(r'\b(?:QSaveFile|WzSaveFile)\s+[A-Za-z_]\w*\s*[({]|\b(?:QSaveFile|WzSaveFile)\s*\(')),
    ('stream', re.compile(r'\bstd::(?:i|o)?fstream\b|\b(?:i|o)?fstream\s+[A-Za-z_]\w*\s*\(')),
    ('raw open', re.compile(r'(?<![\w.>])(?:::)?(?:fopen|freopen|open|openat|creat)\s*\(\s*(?!\))')),
]

# A raw open needs a path or descriptor as its first argument; these calls named open are others'.
NOT_RAW_OPEN = re.compile(r'\.\s*open\s*\(|->\s*open\s*\(|\w\s*::\s*open\s*\(|\bbool\s+open\b|\bopen\s*\(\s*\)')

# A picture made from a single argument that is a path (not a size, a literal resource, a device or
# the parameter of a declaration) reads that file by itself.
PICTURE = re.compile(r'\b(QImage|QPixmap|QImageReader|QImageWriter|QMovie)\s*(?:[A-Za-z_]\w*\s*)?\(')
PARAMETER = re.compile(r'^(?:const\s+)?[\w:<>]+(?:\s*[&*]+\s*|\s+)[A-Za-z_]\w*$')
LITERAL = re.compile(r'^(?:\w+\s*\()?\s*"\s*"\s*\)?$')
DEVICE = re.compile(r'^&|\.get\(\)$|^device$')


def arguments(code, start):
    """The top-level arguments of the call whose "(" is at start; None when it does not close on the line."""
    depth = 0
    parts = ['']
    for c in code[start:]:
        if c in '([{':
            depth += 1
            if depth == 1:
                continue
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                return [part.strip() for part in parts] if parts != [''] else []
        elif c == ',' and depth == 1:
            parts.append('')
            continue
        parts[-1] += c
    return None


def reads_picture_by_path(code):
    for match in PICTURE.finditer(code):
        found = arguments(code, match.end() - 1)
        if not found:
            continue
        first = found[0]
        if PARAMETER.match(first) or LITERAL.match(first):
            continue
        if match.group(1) in ('QImage', 'QPixmap'):
            if len(found) == 1:
                return True
        elif not DEVICE.search(first):
            return True
    return False


def strip_comments_and_strings(text):
    """The code with comments and the content of string and character literals blanked out,
    line breaks kept, so that line numbers still hold."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            out.append(' ' * (end - i))
            i = end
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(''.join(ch if ch == '\n' else ' ' for ch in text[i:end]))
            i = end
        elif c == 'R' and text.startswith('R"', i):
            match = re.match(r'R"([^(\s]*)\(', text[i:])
            if not match:
                out.append(c)
                i += 1
                continue
            close = ')' + match.group(1) + '"'
            end = text.find(close, i + match.end())
            end = n if end < 0 else end + len(close)
            out.append(''.join(ch if ch == '\n' else ' ' for ch in text[i:end]))
            i = end
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + ' ' * (min(j, n) - i - 1) + (c if j < n else ''))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def places(root):
    """Each (path, line number, construct, line) where a source opens or writes a file by itself."""
    found = []
    for folder in FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, root)
                with open(path, encoding='utf-8') as source:
                    original = source.read()
                lines = original.split('\n')
                code = strip_comments_and_strings(original).split('\n')
                for number, line in enumerate(code, 1):
                    if reads_picture_by_path(line):
                        found.append((relative, number, 'picture by path', lines[number - 1].strip()))
                    for construct, pattern in CONSTRUCTS:
                        if not pattern.search(line):
                            continue
                        if construct == 'raw open' and NOT_RAW_OPEN.search(line):
                            continue
                        found.append((relative, number, construct, lines[number - 1].strip()))
    return sorted(found)


def read_exceptions(path):
    """(file, text of the line, reason) of each exception: "file | text | reason" per line."""
    exceptions = []
    with open(path, encoding='utf-8') as listing:
        for number, line in enumerate(listing, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            parts = [part.strip() for part in line.split('|')]
            if len(parts) != 3 or not all(parts):
                sys.exit('%s:%d: an exception is "file | text of the line | reason"' % (path, number))
            exceptions.append(tuple(parts))
    return exceptions


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--root', default=os.path.dirname(here), help='the source tree (default: this one)')
    parser.add_argument('--exceptions', default=os.path.join(here, 'file-gate-exceptions.txt'),
                        help='the list of known places')
    arguments = parser.parse_args()

    exceptions = read_exceptions(arguments.exceptions)
    used = set()
    unknown = []
    for path, number, construct, line in places(arguments.root):
        known = [e for e in exceptions if e[0] == path and e[1] in line]
        if known:
            used.update(known)
            continue
        unknown.append('%s:%d: %s outside the file gate: %s' % (path, number, construct, line))
    stale = ['%s: the exception "%s" names no place any more' % (e[0], e[1]) for e in exceptions if e not in used]

    for message in unknown + stale:
        print(message)
    if unknown:
        print('Open the files a document names through WzFileGate (base/wzfilegate.h) and write them with '
              'writeFileInside (base/wzsystemutils.h); a place that must do without them goes into %s with '
              'its reason.' % os.path.relpath(arguments.exceptions, arguments.root))
    return 1 if unknown or stale else 0


if __name__ == '__main__':
    sys.exit(main())
