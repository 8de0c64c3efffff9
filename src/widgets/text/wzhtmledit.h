#pragma once

#include <QTextCharFormat>
#include <QWidget>

class QAction;
class QComboBox;
class QTextEdit;
class QToolBar;

// Visual rich-text editor: a text edit with paragraph styles, bold, italic and links.
// Its owner moves text in and out as Markdown through the text edit itself.
class WzHtmlEdit : public QWidget
{
    Q_OBJECT

public:
    WzHtmlEdit(QWidget *parent, bool readOnly);

    QTextEdit *textEdit() const { return m_textEdit; }
    QComboBox *styleBox() const { return m_styleBox; }
    QAction *boldAction() const { return m_bold; }
    QAction *linkAction() const { return m_link; }

public slots:
    void textStyle(int styleIndex);
    void textBold();
    void textItalic();
    void hyperlink();
    void currentCharFormatChanged(const QTextCharFormat &format);
    void cursorPositionChanged();

private:
    void mergeFormat(QTextCursor &cursor, const QTextCharFormat &format);

    QTextEdit *m_textEdit = nullptr;
    QToolBar *m_toolBar = nullptr;
    QComboBox *m_styleBox = nullptr;
    QAction *m_bold = nullptr;
    QAction *m_italic = nullptr;
    QAction *m_link = nullptr;
};
