#pragma once

#include <QWidget>

class QTextDocument;
namespace WzRichText {
class Document;
}

// Shows a document's own rich text (its Markdown or HTML, where a field lets it have some) as that
// document: parsed once into a text document that loads nothing the text names (WzRichText) and
// drawn as it is. Its HTML is never handed on as a string, for a label or a tool tip would parse it
// again, with nothing to keep it from reading a file it names.
class WzDocumentLabel : public QWidget
{
    Q_OBJECT
public:
    explicit WzDocumentLabel(QWidget *parent = nullptr);

    void showHtml(const QString &html);
    void showMarkdown(const QString &markdown);
    const QTextDocument &document() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void mouseDoubleClick();

protected:
    void changeEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void shown();

    // Laid out anew for each width asked of it.
    WzRichText::Document *m_document;
};
