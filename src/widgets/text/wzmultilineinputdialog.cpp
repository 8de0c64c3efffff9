/*
 * Edits one text in two tabs that hand it to each other as Markdown. The constructor picks the tab
 * from the text's marker, tabChanged() refills the tab being entered from the one being left, and
 * resultText() reads the current tab alone, since the other may hold an older state. In
 * plain-text-only mode the tabs, the box and the visual editor are never created, so code that
 * uses them has to check for null first.
 */
#include "widgets/text/wzmultilineinputdialog.h"

#include "widgets/text/wzhtmledit.h"
#include "widgets/text/wzmarkedtext.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

WzMultiLineInputDialog::WzMultiLineInputDialog(QWidget *parent, const QString &title, const QString &label,
                                               const QString &text, bool readOnly, bool plainTextOnly)
    : WzDialog(parent)
{
    setWindowTitle(title);
    loadSettings(QStringLiteral("textfieldeditor"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));

    QWidget *page = nullptr;
    if (!plainTextOnly) {
        m_tabs = new QTabWidget(this);
        page = new QWidget(m_tabs);
    }
    m_plainEditor = new QPlainTextEdit(page ? page : this);
    m_plainEditor->setReadOnly(readOnly);
    if (plainTextOnly) {
        layout->addWidget(m_plainEditor);
        m_plainEditor->setPlainText(text);
    } else {
        auto *pageLayout = new QVBoxLayout(page);
        m_markdownBox = new QCheckBox(tr("Markdown"), page);
        pageLayout->addWidget(m_markdownBox);
        pageLayout->addWidget(m_plainEditor);
        m_tabs->addTab(page, QIcon(QStringLiteral(":/images/editor_text.png")), tr("Text/Markdown"));
        m_visualEditor = new WzHtmlEdit(this, readOnly);
        m_tabs->addTab(m_visualEditor, QIcon(QStringLiteral(":/images/editor_html.png")), tr("Visual"));
        connect(m_tabs, &QTabWidget::currentChanged, this, &WzMultiLineInputDialog::tabChanged);
        layout->addWidget(m_tabs);
        if (text.startsWith(QLatin1String("<!-- /mv"))) {
            // The signal is already connected, so this switch runs tabChanged(1), which fills the
            // visual editor from the still empty plain one. The real text has to be loaded after
            // it, or it would be wiped.
            m_tabs->setCurrentIndex(1);
            m_markdownBox->setChecked(true);
            m_visualEditor->textEdit()->clear();
            // rich-text: the visual editor opens the text as the document it edits, in a text edit that loads
            // nothing (WzInertTextEdit)
            m_visualEditor->textEdit()->setMarkdown(removeTextMarker(text));
        } else if (text.startsWith(QLatin1String("<!-- /md"))) {
            m_tabs->setCurrentIndex(0);
            m_markdownBox->setChecked(true);
            m_plainEditor->setPlainText(removeTextMarker(text));
        } else {
            // A text with any other marker lands here too, marker visible; with the box unticked,
            // resultText() adds none in front of it.
            m_plainEditor->setPlainText(text);
        }
    }

    m_buttonRow = new QHBoxLayout;
    auto *buttons =
        new QDialogButtonBox(readOnly ? QDialogButtonBox::Ok : QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_buttonRow->addWidget(buttons);
    layout->addLayout(m_buttonRow);
}

void WzMultiLineInputDialog::addPlaceholderButton(QMenu *menu)
{
    auto *button = new QToolButton(this);
    button->setIcon(QIcon(QStringLiteral(":/images/placeholder.png")));
    button->setToolTip(tr("Insert Placeholder"));
    button->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership, so the button is made the menu's parent. The flags are
    // passed along because setParent() without them resets them, and the menu would no longer be a
    // popup window.
    menu->setParent(button, menu->windowFlags());
    button->setMenu(menu);
    m_buttonRow->insertWidget(0, button);
}

void WzMultiLineInputDialog::tabChanged(int index)
{
    if (!m_visualEditor)
        return;
    if (index == 1) {
        m_visualEditor->textEdit()->clear();
        // rich-text: the visual editor takes the Markdown typed beside it as the document it edits, in a text
        // edit that loads nothing (WzInertTextEdit)
        m_visualEditor->textEdit()->setMarkdown(m_plainEditor->toPlainText());
    } else if (index == 0) {
        // The Markdown is generated from the document, so even a look at the Visual tab and back
        // can change how the typed source is written.
        m_plainEditor->setPlainText(m_visualEditor->textEdit()->toMarkdown(QTextDocument::MarkdownDialectGitHub));
    }
}

QString WzMultiLineInputDialog::resultText() const
{
    // The Visual tab decides before the box does: its text gets the visual marker whether or not
    // the box is ticked. On the other tab, "Hi" gets the Markdown marker if the box is ticked and
    // stays "Hi" if not.
    if (m_tabs && m_tabs->currentIndex() == 1)
        return QString::fromUtf16(visualMarkdownMarker)
               + m_visualEditor->textEdit()->toMarkdown(QTextDocument::MarkdownDialectGitHub);
    if (m_markdownBox && m_markdownBox->isChecked())
        return QString::fromUtf16(markdownMarker) + m_plainEditor->toPlainText();
    return m_plainEditor->toPlainText();
}

QString WzMultiLineInputDialog::getText(bool *ok)
{
    const bool accepted = exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return resultText();
}

void WzMultiLineInputDialog::insertPlaceholder(const QString &placeholder)
{
    // The text replaces a selection if there is one. Focus then returns to the editor, as the menu
    // button may have taken it.
    if (m_tabs && m_tabs->currentIndex() != 0) {
        m_visualEditor->textEdit()->textCursor().insertText(placeholder);
        m_visualEditor->textEdit()->setFocus(Qt::OtherFocusReason);
    } else {
        m_plainEditor->textCursor().insertText(placeholder);
        m_plainEditor->setFocus(Qt::OtherFocusReason);
    }
}
