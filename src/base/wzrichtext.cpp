#include "base/wzrichtext.h"

#include "base/wzfilegate.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

#include <vector>

namespace {

// What stands in for a picture nobody may load: not null, for Qt loads a null picture's file
// by its name itself.
QImage placeholderPicture()
{
    QImage picture(1, 1, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

// Whether a picture's name is one of the program's built-in pictures, which no document can
// change.
bool isBuiltIn(const QString &name)
{
    return name.startsWith(QLatin1String(":/")) || name.startsWith(QLatin1String("qrc:"));
}

void dropBackground(QTextFormat &format)
{
    format.clearProperty(QTextFormat::BackgroundImageUrl);
}

// Takes every picture but the program's own, and every background picture, out of the document.
void dropPictures(QTextDocument &document)
{
    // What to change, found first: a change moves what follows it. Then done from the end.
    struct Change
    {
        int position;
        int length;
        bool remove;
        QTextCharFormat format;
    };
    std::vector<Change> changes;
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        if (blockFormat.hasProperty(QTextFormat::BackgroundImageUrl)) {
            dropBackground(blockFormat);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(blockFormat);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat charFormat = fragment.charFormat();
            if (charFormat.isImageFormat() && !isBuiltIn(charFormat.toImageFormat().name())) {
                changes.push_back({fragment.position(), fragment.length(), true, {}});
            } else if (charFormat.hasProperty(QTextFormat::BackgroundImageUrl)) {
                dropBackground(charFormat);
                changes.push_back({fragment.position(), fragment.length(), false, charFormat});
            }
        }
    }
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        cursor.setPosition(change->position);
        cursor.setPosition(change->position + change->length, QTextCursor::KeepAnchor);
        if (change->remove)
            cursor.removeSelectedText();
        else
            cursor.setCharFormat(change->format);
    }
    // Frames and tables are the document's own objects, whatever frame holds them.
    for (QTextFrame *frame : document.findChildren<QTextFrame *>()) {
        QTextFrameFormat frameFormat = frame->frameFormat();
        dropBackground(frameFormat);
        frame->setFrameFormat(frameFormat);
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    QTextTableCell cell = table->cellAt(row, column);
                    QTextCharFormat cellFormat = cell.format();
                    dropBackground(cellFormat);
                    cell.setFormat(cellFormat);
                }
            }
        }
    }
    QTextFrameFormat rootFormat = document.rootFrame()->frameFormat();
    dropBackground(rootFormat);
    document.rootFrame()->setFrameFormat(rootFormat);
}

} // namespace

QVariant WzRichText::resource(const QUrl &name)
{
    QString builtIn;
    if (name.scheme() == QLatin1String("qrc"))
        builtIn = QLatin1Char(':') + name.path();
    else if (name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/")))
        builtIn = name.path();
    // Read through the gate, which lets every document have the program's own files only.
    if (!builtIn.isEmpty()) {
        // Bounded: a picture built into the program.
        const QImage picture = QImage::fromData(WzFileGate().openFile(builtIn).read());
        if (!picture.isNull())
            return picture;
    }
    return placeholderPicture();
}

QVariant WzRichText::Document::loadResource(int, const QUrl &name)
{
    return WzRichText::resource(name);
}

void WzRichText::Document::setInertHtml(const QString &html)
{
    setHtml(html);
    dropPictures(*this);
}

void WzRichText::Document::setInertMarkdown(const QString &markdown)
{
    setMarkdown(markdown);
    dropPictures(*this);
}
