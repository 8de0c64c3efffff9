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

    // The link of the document under a point of the label; empty where there is none.
    QString linkAt(const QPoint &point) const;

signals:
    void mouseDoubleClick();
    // A link of the document was clicked: its address as the document gives it, for the owner to
    // judge (openExternalLink opens web and mail addresses only).
    void linkActivated(const QString &link);

protected:
    void changeEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void shown();

    // Laid out anew for each width asked of it.
    WzRichText::Document *m_document;
    // The link a press of the left button began on: a click is a press and a release on it.
    QString m_pressedLink;
};
