/*
 * Keeps one text value and shows it in one of two views: an editor for plain text, or a rendered
 * label for marked text. setText() chooses the view, and m_value holds the full text, marker
 * included, whichever is shown. Typing reaches m_value through the two emit slots, while the edit
 * button goes through the modal dialog and back into setText(). Each of these paths also refreshes
 * the note below the field. In a single-line field typed text counts only once editing is
 * finished; until then text() returns the earlier value.
 */
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include "base/wzpagemarkup.h"
#include "image/wzbuiltinpicture.h"
#include "project/wzproject.h"
#include "widgets/controls/wzdocumentlabel.h"
#include "widgets/text/wzmarkedtext.h"
#include "widgets/text/wzmultilineinputdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int collapsedHeight = 55;
constexpr int expandedHeight = 140;

QPushButton *iconButton(const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(WzBuiltIn::icon(icon), QString(), parent);
    button->setDefault(false);
    // In a dialog, push buttons are auto-default, and Enter pressed in the field could click this
    // one.
    button->setAutoDefault(false);
    return button;
}
} // namespace

WzMarkdownHtmlLineEdit::WzMarkdownHtmlLineEdit(const QString &name, bool multiLine, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_multiLine(multiLine)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QHBoxLayout;
    column->addLayout(layout);
    m_leftOutNote = new QLabel(this);
    m_leftOutNote->setTextFormat(Qt::PlainText);
    m_leftOutNote->setWordWrap(true);
    m_leftOutNote->hide();
    column->addWidget(m_leftOutNote);
    if (multiLine) {
        m_plainEdit = new QPlainTextEdit(this);
        m_plainEdit->setFixedHeight(collapsedHeight);
        connect(m_plainEdit, &QPlainTextEdit::textChanged, this, &WzMarkdownHtmlLineEdit::slotEmitTextChanged);
    } else {
        m_lineEdit = new QLineEdit(this);
        connect(m_lineEdit, &QLineEdit::editingFinished, this, &WzMarkdownHtmlLineEdit::slotEmitEditingFinished);
    }
    layout->addWidget(textEditor(), 2);

    // The text as Markdown shows it, with nothing in it that would be loaded.
    m_label = new WzDocumentLabel;
    connect(m_label, &WzDocumentLabel::mouseDoubleClick, this, &WzMarkdownHtmlLineEdit::slotValueEditor);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setMaximumHeight(multiLine ? collapsedHeight : m_lineEdit->sizeHint().height());
    m_scrollArea->setWidget(m_label);
    m_scrollArea->adjustSize();
    m_scrollArea->setContentsMargins(0, 0, 0, 0);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    m_scrollArea->setBackgroundRole(QPalette::NoRole);
    m_scrollArea->setAutoFillBackground(false);
    layout->addWidget(m_scrollArea, 2, Qt::AlignTop);
    m_scrollArea->hide();

    m_editButton = iconButton(QStringLiteral(":/images/actions/edit.png"), this);
    connect(m_editButton, &QPushButton::clicked, this, &WzMarkdownHtmlLineEdit::slotValueEditor);
    if (multiLine) {
        auto *buttons = new QVBoxLayout;
        buttons->addWidget(m_editButton);
        m_expandButton = iconButton(QStringLiteral(":/images/actions/expand.png"), this);
        connect(m_expandButton, &QPushButton::clicked, this, &WzMarkdownHtmlLineEdit::slotExpandTextEdit);
        buttons->addWidget(m_expandButton);
        buttons->addStretch();
        layout->addLayout(buttons);
    } else {
        layout->addWidget(m_editButton);
    }
}

QWidget *WzMarkdownHtmlLineEdit::textEditor() const
{
    // Just one of the two editors is created, as m_multiLine says; the other pointer stays null.
    return m_multiLine ? static_cast<QWidget *>(m_plainEdit) : static_cast<QWidget *>(m_lineEdit);
}

void WzMarkdownHtmlLineEdit::setText(const QString &value)
{
    // setPlainText() sends textChanged; without this flag slotEmitTextChanged() would report a
    // value set by the program as if it had been typed.
    m_updating = true;
    m_value = value;
    if (hasTextMarker(value)) {
        m_shownText = removeTextMarker(value);
        m_label->showMarkdown(m_shownText);
        m_label->setToolTip(m_label->document().toPlainText());
        m_scrollArea->show();
        textEditor()->hide();
    } else {
        m_shownText.clear();
        if (m_multiLine)
            m_plainEdit->setPlainText(value);
        else
            m_lineEdit->setText(value);
        textEditor()->show();
        m_scrollArea->hide();
    }
    m_updating = false;
    showLeftOut();
}

// Judges m_value, so callers store the new value first.
void WzMarkdownHtmlLineEdit::showLeftOut()
{
    // The text as the export publishes it: Markdown made HTML, and what the page keeps of it.
    const QStringList parts = WzPageMarkup::dropped(processTextMarkup(m_value, nullptr));
    m_leftOutNote->setText(
        parts.isEmpty() ? QString() : tr("The published page leaves out: %1").arg(parts.join(QStringLiteral(", "))));
    m_leftOutNote->setVisible(!parts.isEmpty());
}

void WzMarkdownHtmlLineEdit::slotEmitEditingFinished()
{
    // Going through setText() means that a marker typed by hand is recognized here, and the field
    // turns to its rendered view.
    setText(m_multiLine ? m_plainEdit->toPlainText() : m_lineEdit->text());
    emit editingFinished();
}

void WzMarkdownHtmlLineEdit::slotEmitTextChanged()
{
    if (m_updating)
        return;
    // Stored without setText(), which would refill the editor and throw the cursor back to the
    // start at each keystroke. A typed marker therefore does not change the view here.
    m_value = m_plainEdit->toPlainText();
    showLeftOut();
    emit textChanged();
}

void WzMarkdownHtmlLineEdit::slotExpandTextEdit()
{
    if (!m_plainEdit)
        return;
    // The current height is the only record of the state: 55 grows to 140, and anything else
    // returns to 55.
    const int height = m_plainEdit->height() == collapsedHeight ? expandedHeight : collapsedHeight;
    m_plainEdit->setFixedHeight(height);
    m_label->setFixedHeight(height);
}

void WzMarkdownHtmlLineEdit::slotValueEditor()
{
    WzMultiLineInputDialog dialog(this, tr("Enter Text"), QStringLiteral("%1:").arg(m_name), m_value, false, false);
    // Has to come before getText(), which runs the dialog.
    if (m_placeholderSource)
        m_placeholderSource(&dialog);
    bool ok = false;
    const QString result = dialog.getText(&ok);
    // getText() returns the edited text even after a cancel, so ok alone decides whether it is
    // taken.
    if (!ok)
        return;
    setText(result);
    // setText() sends neither signal itself, so both go out here, for owners that listen to just
    // one.
    emit textChanged();
    emit editingFinished();
}
