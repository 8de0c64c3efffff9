#pragma once

#include "widgets/wzdialog.h"

class QCheckBox;
class QHBoxLayout;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class WzHtmlEdit;

// Editor of a long text in a "Text/Markdown" tab and a "Visual" tab; the result carries
// the marker of the tab and box it was written in.
class WzMultiLineInputDialog : public WzDialog
{
    Q_OBJECT

public:
    WzMultiLineInputDialog(QWidget *parent, const QString &title, const QString &label, const QString &text,
                           bool readOnly, bool plainTextOnly);

    // Runs the dialog; the text is built the same way whether or not it was accepted.
    QString getText(bool *ok);
    // The edited text in the stored format, as things stand now.
    QString resultText() const;

    QTabWidget *tabWidget() const { return m_tabs; }
    QCheckBox *markdownBox() const { return m_markdownBox; }
    QPlainTextEdit *plainEditor() const { return m_plainEditor; }
    WzHtmlEdit *visualEditor() const { return m_visualEditor; }

    // Adds the "Insert Placeholder" button that drops down menu; the button owns the menu.
    // The caller connects what the menu picks to insertPlaceholder().
    void addPlaceholderButton(QMenu *menu);

public slots:
    void insertPlaceholder(const QString &placeholder);
    void tabChanged(int index);

private:
    QHBoxLayout *m_buttonRow = nullptr;
    QTabWidget *m_tabs = nullptr;
    QCheckBox *m_markdownBox = nullptr;
    QPlainTextEdit *m_plainEditor = nullptr;
    WzHtmlEdit *m_visualEditor = nullptr;
};
