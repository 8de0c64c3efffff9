#!/usr/bin/env python3
"""Lists every call in src/ that hands bytes to Qt's XML, JSON, CBOR or picture decoders outside the
bounded readers.

Projects, skins, photographs, packages, clipboards and network replies come from strangers, and a
decoder takes whatever it is given: a document tree a hundred thousand levels deep, a JSON file of
a billion small values, a picture whose header claims gigabytes. The bounded readers (BOUNDED below)
read within a size, a depth, a count and a time that the caller's kind chooses; everything else
calls them. This check asks clang for each call of a decoder in every translation unit of src/:
QDomDocument::setContent, QXmlStreamReader made with or given its input (setDevice, addData),
QJsonDocument::fromJson, QCborValue::fromCbor, QCborStreamReader made with or given its input,
QImageReader made with its input or given it (setDevice), QImage and QPixmap loadFromData and
fromData, the picture of the clipboard or of a drag (QClipboard::image and pixmap,
QMimeData::imageData), QSvgRenderer made with or given bytes. A call counts wherever it is written, on one line
or several. It fails on each call outside the bounded readers that is not excused where it is
written: by a comment "Bounded: <reason>" on the call's line, or in the comment lines right above
it (the reason says why those bytes are no stranger's, or what bounds them), on such a marker that
excuses no call or gives no reason, and when it cannot tell: a unit clang could not parse, or a bounded reader whose own calls it did not find.

    check-bounded-readers.py <build folder> [--root FOLDER]

Run after a build (RTV_CLANG_QUERY, RTV_CLANG and RTV_NINJA name the programs when they are not
on the PATH); scripts/check-sources.py runs it with the other checks on one parse of the sources.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcequery  # noqa: E402

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The bounded readers: XML within its kind's limits, walked or built.
BOUNDED = [os.path.join("src", "base", "wzxmllimits.cpp")]
# The marker that excuses a call at its call site: "// Bounded: <reason>".
MARKER = "Bounded"

# (class, methods) whose call decodes what it is given.
DECODING_METHODS = [
    ("::QDomDocument", ["setContent"]),
    ("::QXmlStreamReader", ["setDevice", "addData"]),
    ("::QCborStreamReader", ["setDevice", "addData"]),
    ("::QImageReader", ["setDevice"]),
    ("::QImage", ["loadFromData", "fromData"]),
    ("::QPixmap", ["loadFromData", "fromData"]),
    ("::QSvgRenderer", ["load"]),
    ("::QJsonDocument", ["fromJson"]),
    # A picture on the clipboard or in a drag, which a platform decodes from a stranger's bytes.
    ("::QClipboard", ["image", "pixmap"]),
    ("::QMimeData", ["imageData"]),
    ("::QCborValue", ["fromCbor"]),
]
# Classes that decode the input they are made with.
DECODING_CLASSES = ["::QXmlStreamReader", "::QCborStreamReader", "::QImageReader", "::QSvgRenderer"]


def names(items):
    return ", ".join('"%s"' % item for item in items)


def queries():
    """The matchers, each binding the call as "decode"."""
    found = []
    for record, methods in DECODING_METHODS:
        found.append('match callExpr(callee(cxxMethodDecl(ofClass(cxxRecordDecl(hasName("%s"))), hasAnyName(%s))))'
                     '.bind("decode")' % (record, names(methods)))
    # Made with something to read: any constructor but the default, copy and move ones.
    found.append('match cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(cxxRecordDecl(hasAnyName(%s))), '
                 'unless(isDefaultConstructor()), unless(isCopyConstructor()), unless(isMoveConstructor()))))'
                 '.bind("decode")' % names(DECODING_CLASSES))
    # Made with something to read by a factory that passes it on to the constructor
    # (std::make_shared<QSvgRenderer>(bytes), QSharedPointer<QSvgRenderer>::create(bytes)).
    made = 'refersToType(hasDeclaration(cxxRecordDecl(hasAnyName(%s))))' % names(DECODING_CLASSES)
    found.append('match callExpr(callee(functionDecl(anyOf(functionDecl(hasAnyName("::std::make_unique", '
                 '"::std::make_shared", "::std::allocate_shared"), hasTemplateArgument(0, %s)), '
                 'cxxMethodDecl(hasName("create"), ofClass(classTemplateSpecializationDecl(hasName("::QSharedPointer"), '
                 'hasTemplateArgument(0, %s))))))), hasArgument(0, expr())).bind("decode")' % (made, made))
    return found


def places(matches, root):
    """Each (file, line, text) of a decoder's call in root's src/."""
    found = set()
    src = os.path.join(os.path.realpath(root), "src") + os.sep
    texts = {}
    for match in matches:
        if "decode" not in match:
            continue
        path, line, _ = match["decode"]
        if not path.startswith(src):
            continue
        if path not in texts:
            with open(path, encoding="utf-8", errors="replace") as source:
                texts[path] = source.read().split("\n")
        lines = texts[path]
        text = lines[line - 1].strip() if line <= len(lines) else ""
        found.add((os.path.relpath(path, root), line, text))
    return sorted(found)


def evaluate(matches, errors, root):
    """The check's report lines and whether it passed."""
    uses = {(path, line): ("", text) for path, line, text in places(matches, root)}
    return sourcequery.evaluate_marked(
        errors, uses, root, MARKER, BOUNDED,
        "a decoder called outside the bounded readers", "decoder's call",
        "Read what may come from outside through the bounded readers (base/wzxmllimits.h, the "
        "capped readers of its kind); a call that must do without them says why where it is "
        "written, in a comment \"Bounded: <reason>\" on its line or right above it.")


def main():
    return sourcequery.check_main(__doc__.split("\n\n")[0], SOURCES, queries, evaluate,
                                  "Every decoder's call in src/ is in the bounded readers or says why it needs none.")


if __name__ == "__main__":
    sys.exit(main())
