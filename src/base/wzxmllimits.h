#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>

class QByteArray;
class QDomDocument;
class QXmlStreamReader;

// How much XML from a file someone else may have made is taken in: how deep elements nest and
// how many there are. A document tree is built node by node, and every reader of the tree
// walks it again; a file of a million nested elements would keep both busy for good.
struct WzXmlLimits
{
    int maxDepth = 0;
    qint64 maxElements = 0;
    // Elements of one name that cost far more than others once read (a skin's "element"),
    // and how many of them there may be; no such limit with an empty name.
    const char *countedName = "";
    qint64 maxCounted = 0;
    // Whether an element whose whole content is white space keeps it as its text (a value of
    // " " written by the program), where the document tree would drop it.
    bool keepSpaceOnlyTexts = false;
    // One budget for the whole document, so that what the tree and its readers cost stays
    // within memory and time however the document spreads it; 0 for none. The text itself in
    // bytes (UTF-16 units for a text already decoded): the tree costs many times its text. One
    // run of text, comment or character data, and one tag: the parser holds each whole, and
    // compares the attributes of a tag with each other. Nodes (elements, attributes, texts,
    // comments and instructions, with the weights below) and characters of text (with the names
    // of elements and attributes, attribute values, comments, instructions and the white space
    // kept above) in all.
    qint64 maxBytes = 0;
    qint64 maxRunBytes = 0;
    qint64 maxTagBytes = 0;
    qint64 maxNodes = 0;
    qint64 maxText = 0;
    // What reading an element costs beyond its own node, in nodes: its record in memory and
    // what is made of it later (a skin element's part of the player's script). By the
    // element's name; a counted element's by the text of its child named kindName (a skin
    // element's "type"), which tells what kind of record it becomes. None without a function.
    qint64 (*elementWeight)(QStringView name) = nullptr;
    const char *kindName = "";
    qint64 (*kindWeight)(QStringView kind) = nullptr;
    // How long the walk over the text may take, in milliseconds; 0 for no limit beyond the others.
    // A last bound for what the others let through slowly (a reader that cannot keep up with what
    // the parser does with a tag), so that no document holds its reader for longer.
    qint64 maxMilliseconds = 0;
};

// What a reply from outside (a device's answer, a feed of releases) may hold: far more than any
// status page or feed, and a document tree that costs little to build and to walk.
inline constexpr WzXmlLimits OutsideReplyXmlLimits{.maxDepth = 32,
                                                   .maxElements = 10000,
                                                   .maxBytes = 4 << 20,
                                                   .maxRunBytes = 1 << 20,
                                                   .maxTagBytes = 64 << 10,
                                                   .maxNodes = 100000,
                                                   .maxText = 4 << 20,
                                                   .maxMilliseconds = 2000};
// An XMP packet inside a photograph: far beyond any packet a camera or an editor writes (a few
// hundred elements a dozen levels deep); it is walked, never built.
inline constexpr WzXmlLimits XmpXmlLimits{.maxDepth = 64,
                                          .maxElements = 100000,
                                          .maxBytes = 2 << 20,
                                          .maxRunBytes = 1 << 20,
                                          .maxTagBytes = 64 << 10,
                                          .maxMilliseconds = 2000};
// Logic on the clipboard, which holds what any program put there and is looked at whenever a
// logic dialog opens or a table's menu shows: far more than the logic of any skin copies.
inline constexpr WzXmlLimits LogicClipboardXmlLimits{.maxDepth = 64,
                                                     .maxElements = 100000,
                                                     .maxBytes = 4 << 20,
                                                     .maxRunBytes = 1 << 20,
                                                     .maxTagBytes = 64 << 10,
                                                     .maxNodes = 400000,
                                                     .maxText = 4 << 20,
                                                     .maxMilliseconds = 2000};
// An output's settings as a template file holds them: many times what any output takes.
inline constexpr WzXmlLimits OutputTemplateXmlLimits{.maxDepth = 64,
                                                     .maxElements = 100000,
                                                     .maxBytes = 8 << 20,
                                                     .maxRunBytes = 4 << 20,
                                                     .maxTagBytes = 64 << 10,
                                                     .maxNodes = 400000,
                                                     .maxText = 8 << 20,
                                                     .maxMilliseconds = 4000};

// A skin's XML (a skin file, a component package, the clipboard): the numbers its reader keeps;
// the reader weighs each element by what it becomes beside itself (Skin). The budget of a whole
// skin document, however it is spread, checked before anything is built from it: its nodes and
// its characters of text, names of elements and keys included. A file of a few hundred kilobytes
// may hold tens of millions of empty nodes, and the document tree alone costs a few hundred bytes
// a node: within these a skin opens, and exports, in well under 1.5 GB and 30 s. An element the
// editor writes whole takes some 300 to 400 of these nodes, and up to 1,300 characters, most of
// them names. One run of text may be the code of a code element; skin XML has names and no
// attributes. At most 10,000 elements: what loading takes, and what pasting and inserting
// components may bring a skin up to, so that the editor never saves a skin it cannot open.
inline constexpr WzXmlLimits SkinXmlLimits{.maxDepth = 256,
                                           .maxElements = 4000000,
                                           .countedName = "element",
                                           .maxCounted = 10000,
                                           .keepSpaceOnlyTexts = true,
                                           .maxBytes = qint64(256) << 20,
                                           .maxRunBytes = 16 << 20,
                                           .maxTagBytes = 1 << 10,
                                           .maxNodes = 4000000,
                                           .maxText = qint64(16) << 20,
                                           .maxMilliseconds = 60000};
// A project file: far beyond any project of the largest grid with hundreds of hotspots, and few
// enough that the document tree built from it stays well within a machine's memory. A project's
// tags are short: the parser compares the attributes of a tag with each other, and thousands of
// them would keep it busy for good.
inline constexpr WzXmlLimits ProjectXmlLimits{.maxDepth = 64,
                                              .maxElements = 1000000,
                                              .maxBytes = qint64(64) << 20,
                                              .maxRunBytes = 4 << 20,
                                              .maxTagBytes = 64 << 10,
                                              .maxNodes = 3000000,
                                              .maxMilliseconds = 20000};

// Parses the text into the document when it is well-formed and within the limits, and declares no
// document type (whose declarations the parser would hold before any limit is met). Otherwise
// returns false with the reason, line and column (from 1) of the first element beyond a limit
// or of the parser's error, and whether it was a limit; the document is then left as it was.
bool parseBoundedXml(const QByteArray &xml, const WzXmlLimits &limits, QDomDocument *document, QString *error,
                     int *line, int *column, bool *beyondLimits = nullptr);
bool parseBoundedXml(const QString &xml, const WzXmlLimits &limits, QDomDocument *document, QString *error, int *line,
                     int *column, bool *beyondLimits = nullptr);

// Whether the text is within the limits, by the walk that precedes parsing, without building
// anything; otherwise false with the reason, the parser's own for malformed text.
bool isWithinXmlLimits(const QByteArray &xml, const WzXmlLimits &limits, QString *reason);

// Walks the text once within the limits, handing each node to visit as the reader stands on it,
// and builds nothing: for a reader that takes a few values from a document and keeps none of it.
// Returns false with the reason at the first node beyond a limit or at the parser's first error
// (then whether it was a limit), having visited only what came before.
bool walkBoundedXml(const QByteArray &xml, const WzXmlLimits &limits,
                    const std::function<void(const QXmlStreamReader &)> &visit, QString *reason,
                    bool *beyondLimits = nullptr);
bool walkBoundedXml(const QString &xml, const WzXmlLimits &limits,
                    const std::function<void(const QXmlStreamReader &)> &visit, QString *reason,
                    bool *beyondLimits = nullptr);

// The reason given for a document beyond the limit of maxBytes.
QString documentTooLargeReason(qint64 maxBytes);
// The reason given for a document that declares a document type.
QString documentTypeReason();
