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
// document goes through here, into a document of its own kind; labels and tool tips show plain
// text (WzRichTextGuard).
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

    // The HTML or Markdown text as the document: what it says and how, with every picture,
    // style sheet and background it names left out. Parsed here once; whoever shows it shows
    // this document, never its HTML again, which another parser would read otherwise.
    void setInertHtml(const QString &html);
    void setInertMarkdown(const QString &markdown);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace WzRichText
