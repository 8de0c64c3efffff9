#pragma once

#include <QString>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

// Rich text shows what a document says, never a file it names. Qt's text documents (labels,
// tool tips, text views, documents drawn on the canvas) would read the picture of an <img> or a
// Markdown image, a style sheet or a background from any local path by themselves, before any
// resource provider is asked: a received title naming /dev/zero, a pipe or a secret picture would
// end the program, hold it, or show what lies outside the document. Every rich text of a
// document goes through here: documents of its own kind, and, for a label or a tool tip, whose
// document nobody can give another kind, a text with nothing left to load.
namespace WzRichText {

// What a rich text is given for a resource it names: a built-in picture of the program's (":/",
// "qrc:"), which no document can change, read through the file gate; for anything else an empty
// picture, so that Qt reads nothing in its place.
QVariant resource(const QUrl &name);

// A text document that takes every resource its text names from resource().
class Document : public QTextDocument
{
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

// The text (Markdown or HTML) as HTML for a label or a tool tip: what it says and how, with every
// picture, style sheet and background it names left out.
QString inertHtml(const QString &text, Qt::TextFormat format);

} // namespace WzRichText
