/*
 * Builds a toolbar over a rich-text edit and keeps the two in step in both directions. Toolbar
 * choices go to slots that work on a copy of the edit's cursor and pass character formats through
 * mergeFormat(). Cursor moves and format changes come back through the two change slots, which set
 * the buttons and the style box. This makes no loop, because the toolbar is heard through
 * activated and triggered, which setCurrentIndex() and setChecked() do not send.
 */
#include "widgets/text/wzhtmledit.h"

#include "widgets/editors/wzinerttextedit.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

WzHtmlEdit::WzHtmlEdit(QWidget *parent, bool readOnly)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_toolBar = new QToolBar(this);
    m_styleBox = new QComboBox(m_toolBar);
    m_styleBox->addItems({tr("Standard"), tr("Heading 1"), tr("Heading 2"), tr("Heading 3"), tr("Heading 4"),
                          tr("Unordered List"), tr("Ordered List")});
    m_toolBar->addWidget(m_styleBox);
    m_toolBar->addWidget(new QLabel(QStringLiteral(" "), m_toolBar));
    m_bold = m_toolBar->addAction(QIcon(QStringLiteral(":/images/formatting_bold.png")), tr("Bold"));
    m_italic = m_toolBar->addAction(QIcon(QStringLiteral(":/images/formatting_italic.png")), tr("Italic"));
    m_link = m_toolBar->addAction(QIcon(QStringLiteral(":/images/formatting_link.png")), tr("Hyperlink"));
    // A click flips a checkable action before triggered is sent, so the slots read the wanted
    // state from isChecked().
    for (QAction *action : {m_bold, m_italic, m_link})
        action->setCheckable(true);
    layout->addWidget(m_toolBar);

    // A received text is edited here too: it loads nothing it names.
    m_textEdit = new WzInertTextEdit(this);
    m_textEdit->setReadOnly(readOnly);
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif, QFont::PreferDefault);
    m_textEdit->setFont(font);
    m_bold->setChecked(font.weight() > 500);
    m_italic->setChecked(font.style() != QFont::StyleNormal);
    layout->addWidget(m_textEdit);

    connect(m_styleBox, &QComboBox::activated, this, &WzHtmlEdit::textStyle);
    connect(m_bold, &QAction::triggered, this, &WzHtmlEdit::textBold);
    connect(m_italic, &QAction::triggered, this, &WzHtmlEdit::textItalic);
    connect(m_link, &QAction::triggered, this, &WzHtmlEdit::hyperlink);
    connect(m_textEdit, &QTextEdit::currentCharFormatChanged, this, &WzHtmlEdit::currentCharFormatChanged);
    connect(m_textEdit, &QTextEdit::cursorPositionChanged, this, &WzHtmlEdit::cursorPositionChanged);
}

void WzHtmlEdit::mergeFormat(QTextCursor &cursor, const QTextCharFormat &format)
{
    // The given cursor is a copy, often with a word selected in it alone. The edit's own cursor
    // needs the format too, so that text typed next follows it.
    cursor.mergeCharFormat(format);
    m_textEdit->mergeCurrentCharFormat(format);
}

void WzHtmlEdit::textBold()
{
    QTextCharFormat format;
    format.setFontWeight(m_bold->isChecked() ? QFont::Bold : QFont::Normal);
    QTextCursor cursor = m_textEdit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    mergeFormat(cursor, format);
}

void WzHtmlEdit::textItalic()
{
    QTextCharFormat format;
    format.setFontItalic(m_italic->isChecked());
    QTextCursor cursor = m_textEdit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    mergeFormat(cursor, format);
}

void WzHtmlEdit::textStyle(int styleIndex)
{
    QTextCursor cursor = m_textEdit->textCursor();
    // Makes one undo step of all the changes below; endEditBlock() has to be reached on every
    // path, so do not return early.
    cursor.beginEditBlock();
    QTextBlockFormat block = cursor.blockFormat();
    if (styleIndex == 5 || styleIndex == 6) {
        block.setMarker(QTextBlockFormat::MarkerType::NoMarker);
        cursor.setBlockFormat(block);
        QTextListFormat list;
        if (cursor.currentList()) {
            list = cursor.currentList()->format();
        } else {
            // Moves the indent from the paragraph to the list, one step deeper, so that it is not
            // counted twice: block indent 2 becomes list indent 3 and block indent 0.
            list.setIndent(block.indent() + 1);
            block.setIndent(0);
            cursor.setBlockFormat(block);
        }
        list.setStyle(styleIndex == 5 ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
        cursor.createList(list);
    } else if (styleIndex >= 0 && styleIndex <= 4) {
        block.setObjectIndex(-1);
        block.setHeadingLevel(styleIndex);
        cursor.setBlockFormat(block);
        if (QTextList *list = cursor.currentList())
            list->remove(cursor.block());
        QTextCharFormat format;
        format.setFontWeight(styleIndex > 0 ? QFont::Bold : QFont::Normal);
        // The size step shrinks as the level grows: Heading 1 gives 3, Heading 3 gives 1, and
        // Heading 4 gives 0, which leaves it set apart by bold alone.
        format.setProperty(QTextFormat::FontSizeAdjustment, styleIndex > 0 ? 4 - styleIndex : 0);
        cursor.select(QTextCursor::LineUnderCursor);
        mergeFormat(cursor, format);
    }
    cursor.endEditBlock();
}

void WzHtmlEdit::hyperlink()
{
    QTextCursor cursor = m_textEdit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    const QString current = cursor.charFormat().anchorHref();
    bool ok = false;
    const QString url = QInputDialog::getText(this, tr("Enter Link URL"), tr("URL (clear to remove link):"),
                                              QLineEdit::Normal, current, &ok);
    if (!ok) {
        m_link->setChecked(false);
        return;
    }
    QTextCharFormat format;
    if (!url.isEmpty()) {
        // Shown as a link is: the document's own text is never read back from its HTML.
        format.setAnchor(true);
        format.setAnchorHref(url);
        format.setForeground(palette().brush(QPalette::Link));
        format.setFontUnderline(true);
        mergeFormat(cursor, format);
    } else {
        const bool hadSelection = cursor.hasSelection();
        format.setAnchor(false);
        format.setAnchorHref(QString());
        // With neither a selection nor a word at the cursor, two characters go in just to have
        // something to select; they are removed below and not put back.
        if (!hadSelection) {
            cursor.insertText(QStringLiteral("__"));
            cursor.movePosition(QTextCursor::Left);
            cursor.select(QTextCursor::WordUnderCursor);
        }
        const QString text = cursor.selectedText();
        cursor.removeSelectedText();
        mergeFormat(cursor, format);
        // A merge cannot clear the link's color and underline, since the new format does not name
        // them, so the text is inserted again with this format alone. Other character formatting,
        // such as bold, goes with them.
        if (hadSelection)
            cursor.insertText(text, format);
    }
    const int position = cursor.position();
    QTextCursor restored(m_textEdit->document());
    // The count includes the final paragraph separator, so the last valid position is one less:
    // "abc" counts 4 and ends at 3.
    restored.setPosition(qMin(position, m_textEdit->document()->characterCount() - 1));
    m_textEdit->setTextCursor(restored);
    m_link->setChecked(format.isAnchor());
}

void WzHtmlEdit::currentCharFormatChanged(const QTextCharFormat &format)
{
    // The weight for normal text is 400 and for bold 700, so anything above 500 shows as bold.
    m_bold->setChecked(format.fontWeight() > 500);
    m_italic->setChecked(format.fontItalic());
    m_link->setChecked(format.isAnchor());
}

void WzHtmlEdit::cursorPositionChanged()
{
    const QTextCursor cursor = m_textEdit->textCursor();
    if (QTextList *list = cursor.currentList()) {
        const QTextListFormat::Style style = list->format().style();
        // A list style without an entry of its own leaves the box blank (-1).
        m_styleBox->setCurrentIndex(style == QTextListFormat::ListDecimal ? 6
                                    : style == QTextListFormat::ListDisc  ? 5
                                                                          : -1);
    } else {
        // Standard and the four headings stand at the index of their level: 0 shows Standard, 3
        // shows Heading 3.
        m_styleBox->setCurrentIndex(cursor.blockFormat().headingLevel());
    }
}
