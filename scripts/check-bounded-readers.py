#!/usr/bin/env python3
"""Lists every call in src/ that hands bytes to Qt's XML, JSON, CBOR or picture decoders outside the
bounded readers.

Projects, skins, photographs, packages, clipboards and network replies come from strangers, and a
decoder takes whatever it is given: a document tree a hundred thousand levels deep, a JSON file of
a billion small values, a picture whose header claims gigabytes. The bounded readers (BOUNDED below)
read within a size, a depth, a count and a time that the caller's kind chooses; everything else
calls them. This check asks clang for each use of a decoder in every translation unit of src/,
matched by the declaration it reaches however it is written (on one line or several, called, taken
as a pointer or a member pointer, handed to std::invoke, made by a factory, through a class derived
from it): QDomDocument::setContent, QXmlStreamReader and QCborStreamReader made with or given their
input, QJsonDocument::fromJson, QCborValue::fromCbor, QImageReader made with or given its input or
asked for a file's format, QImage, QPixmap, QIcon, QMovie, QPicture and SVG's renderer and widget
made with or given bytes, a device or a path (a picture read by its path is decoded all the same,
so it needs a bound as well as the file gate's reason), the picture of the clipboard or of a drag
(QClipboard::image and pixmap, QMimeData::imageData), and a QDataStream read into a QVariant or a
picture (or a container of them). It fails on each use outside the bounded readers that is not
excused where it is written: by a comment "Bounded: <reason>" on the line where the call begins, or
in the comment lines right above it, one marker a call (the reason says why those bytes are no
stranger's, or what bounds them), on such a marker that excuses no call or gives no reason, and
when it cannot tell: a unit clang could not parse, or a bounded reader whose own calls it did not
find. A built-in resource (":/...") is the program's own.

    check-bounded-readers.py <build folder> [--root FOLDER]

Run after a build (RTV_CLANG_QUERY, RTV_CLANG and RTV_NINJA name the programs when they are not
on the PATH); scripts/check-sources.py runs it with the other checks on one parse of the sources.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcequery  # noqa: E402

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The bounded readers: XML within its kind's limits, walked or built, or streamed within its kind's
# bytes; JSON within its kind's bytes.
BOUNDED = [os.path.join("src", "base", name) for name in ("wzxmllimits.cpp", "wzxmlstream.cpp", "wzboundedjson.cpp")]
# The marker that excuses a call at its call site: "// Bounded: <reason>".
MARKER = "Bounded"

# (class, methods) whose every call given something decodes it: bytes, a device or a path.
DECODING_METHODS = [
    ("::QDomDocument", ["setContent"]),
    ("::QXmlStreamReader", ["setDevice", "addData"]),
    ("::QCborStreamReader", ["setDevice", "addData"]),
    ("::QImageReader", ["setDevice", "setFileName", "imageFormat"]),
    ("::QImage", ["load", "loadFromData", "fromData"]),
    ("::QPixmap", ["load", "loadFromData"]),
    ("::QIcon", ["addFile"]),
    ("::QMovie", ["setDevice", "setFileName"]),
    ("::QPicture", ["load", "setData"]),
    ("::QSvgRenderer", ["load"]),
    ("::QSvgWidget", ["load"]),
    ("::QJsonDocument", ["fromJson"]),
    # A picture on the clipboard or in a drag, which a platform decodes from a stranger's bytes.
    ("::QClipboard", ["image", "pixmap"]),
    ("::QMimeData", ["imageData"]),
    ("::QCborValue", ["fromCbor"]),
    ("::QVariant", ["load"]),
]
# Classes that decode the input they are made with: any constructor but the default, copy and move
# ones and those given only a parent.
DECODING_CLASSES = ["::QXmlStreamReader", "::QCborStreamReader", "::QImageReader", "::QSvgRenderer", "::QMovie",
                    "::QSvgWidget", "::QGraphicsSvgItem"]
# Classes that decode the picture whose path they are made with.
PATH_DECODING_CLASSES = ["::QImage", "::QPixmap", "::QIcon"]
# What a QDataStream decodes into whatever type the stream's bytes name: a variant, a picture, or a
# container of them.
STREAMED = ["::QVariant", "::QImage", "::QPixmap", "::QIcon", "::QPicture", "::QBrush", "::QCursor"]
FACTORIES = ["::std::make_unique", "::std::make_shared", "::std::allocate_shared"]


names = sourcequery.names


def queries():
    """The matchers, each binding an outermost use as "decode" and the function it is written in as
    "decodefn"."""
    methods = ", ".join('cxxMethodDecl(ofClass(cxxRecordDecl(isSameOrDerivedFrom(hasName("%s")))), hasAnyName(%s))'
                        % (record, names(methods)) for record, methods in DECODING_METHODS)
    decoding = "cxxMethodDecl(anyOf(%s), unless(parameterCountIs(0)))" % methods
    parent = ('parmVarDecl(hasType(pointsTo(cxxRecordDecl(anyOf(isSameOrDerivedFrom("::QGraphicsItem"), '
              'allOf(isSameOrDerivedFrom("::QObject"), unless(isSameOrDerivedFrom("::QIODevice"))))))))')
    made = ('cxxConstructorDecl(ofClass(cxxRecordDecl(isSameOrDerivedFrom(hasAnyName(%s)))), unless(isDefaultConstructor()), '
            'unless(isCopyConstructor()), unless(isMoveConstructor()), unless(hasParameter(0, %s)))'
            % (names(DECODING_CLASSES), parent))
    by_path = ('cxxConstructorDecl(ofClass(cxxRecordDecl(isSameOrDerivedFrom(hasAnyName(%s)))), hasParameter(0, '
               'parmVarDecl(hasType(qualType(anyOf(references(qualType(hasCanonicalType(hasDeclaration(cxxRecordDecl('
               'hasName("::QString")))))), asString("const char *")))))))' % names(PATH_DECODING_CLASSES))
    streamed = 'cxxRecordDecl(hasAnyName(%s))' % names(STREAMED)
    holding = ('classTemplateSpecializationDecl(hasAnyTemplateArgument(refersToType(hasCanonicalType(hasDeclaration('
               'namedDecl(anyOf(%s, classTemplateSpecializationDecl(hasAnyTemplateArgument(refersToType('
               'hasCanonicalType(hasDeclaration(%s))))))))))))' % (streamed, streamed))
    decoded = "qualType(hasCanonicalType(hasDeclaration(namedDecl(anyOf(%s, %s)))))" % (streamed, holding)
    factory_class = 'refersToType(hasDeclaration(cxxRecordDecl(isSameOrDerivedFrom(hasAnyName(%s)))))' % names(
        DECODING_CLASSES + PATH_DECODING_CLASSES)
    use = "stmt(anyOf(" + ", ".join([
        # Called, or named at all: taken as a pointer or a member pointer, handed to std::invoke.
        "callExpr(callee(%s))" % decoding,
        "declRefExpr(to(%s))" % decoding,
        # Made with something to read, by the class, one derived from it or inheriting its constructors.
        "cxxConstructExpr(hasDeclaration(anyOf(%s, %s)))" % (made, by_path),
        # Made with something to read by a factory that passes it on to the constructor
        # (std::make_shared<QSvgRenderer>(bytes), QSharedPointer<QSvgRenderer>::create(bytes)).
        "callExpr(callee(functionDecl(anyOf(functionDecl(hasAnyName(%s), hasTemplateArgument(0, %s)), "
        "cxxMethodDecl(hasName(\"create\"), ofClass(classTemplateSpecializationDecl(hasName(\"::QSharedPointer\"), "
        "hasTemplateArgument(0, %s))))))), hasArgument(0, expr()))" % (names(FACTORIES), factory_class, factory_class),
        # A stream read into what it decodes as whatever type its bytes name.
        "callExpr(callee(functionDecl(hasName(\"operator>>\"), hasParameter(0, parmVarDecl(hasType(references("
        "cxxRecordDecl(hasName(\"::QDataStream\")))))), hasParameter(1, parmVarDecl(hasType(references(%s)))))))"
        % decoded,
    ]) + "))"
    return sourcequery.use_queries("decode", "decodefn", use)


evaluate = sourcequery.marker_evaluation(
    "decode", MARKER,
    BOUNDED, "a decoder called outside the bounded readers", "decoder's call",
    "Read what may come from outside through the bounded readers of its kind: XML within "
    "base/wzxmllimits.h, a file within its kind's cap (base/wzcappedread.h) and a picture through the "
    "image engine's readers, which check the pixels a header announces before they decode.", skip_resources=True)


def main():
    return sourcequery.check_main(__doc__, SOURCES, queries, evaluate,
                                  "Every decoder's call in src/ is in the bounded readers or says why it needs none.")


if __name__ == "__main__":
    sys.exit(main())
