#include "widgets/editors/wzpendingedit.h"

#include "widgets/editors/skinpropstextedit.h"
#include "widgets/editors/wztextedit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTextDocument>

namespace {

// The line a spin box types into.
QLineEdit *spinBoxLine(const QAbstractSpinBox *spin)
{
    return spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

// The line that takes the typing of a focused field: its own, or its combo box's.
QLineEdit *typedLine(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line;
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return combo->lineEdit();
    return nullptr;
}

} // namespace

void commitPendingEdit(QWidget *editor)
{
    if (auto *text = qobject_cast<WzTextEdit *>(editor)) {
        text->commit();
    } else if (auto *details = qobject_cast<SkinPropsTextEdit *>(editor);
               details && details->document()->isModified()) {
        details->document()->setModified(false);
        emit details->editingFinished();
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor)) {
        if (QLineEdit *line = spinBoxLine(spin); line && line->isModified()) {
            line->setModified(false);
            spin->interpretText();
            emit spin->editingFinished();
        }
    } else if (QLineEdit *line = typedLine(editor); line && line->isModified()) {
        line->setModified(false);
        emit line->editingFinished();
    }
}

WzPendingEdits::WzPendingEdits(QWidget *window)
    : QObject(window)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
}

WzPendingEdits *WzPendingEdits::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *edits = w->findChild<WzPendingEdits *>(QString(), Qt::FindDirectChildrenOnly))
            return edits;
        // A question or a name asked for in a dialog is no part of the window's document.
        if (w->isWindow() && qobject_cast<const QDialog *>(w))
            return nullptr;
    }
    return nullptr;
}

void WzPendingEdits::commit()
{
    if (m_pending && m_field)
        commitPendingEdit(m_field);
    setPending(false);
}

void WzPendingEdits::focusChanged(QWidget *now)
{
    // Focus that goes to another window leaves the field as it is: leaving it handed the text
    // over, unless the field refused it.
    if (!now || now == m_field || of(now) != this)
        return;
    watch(now);
}

void WzPendingEdits::watch(QWidget *field)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_fieldConnections))
        disconnect(connection);
    m_fieldConnections.clear();
    m_field = field;
    setPending(false);

    const auto typed = [this] { setPending(true); };
    const auto handedOver = [this] { setPending(false); };
    const auto watchDocument = [&](auto *text, auto finished) {
        // Text the program puts in leaves the document unmodified.
        m_fieldConnections << connect(text, &QTextEdit::textChanged, this, [this, text] {
            setPending(text->document()->isModified());
        }) << connect(text, finished, this, handedOver);
    };
    if (auto *text = qobject_cast<WzTextEdit *>(field)) {
        watchDocument(text, &WzTextEdit::editingFinished);
    } else if (auto *details = qobject_cast<SkinPropsTextEdit *>(field)) {
        watchDocument(details, &SkinPropsTextEdit::editingFinished);
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(field)) {
        if (QLineEdit *line = spinBoxLine(spin))
            m_fieldConnections << connect(line, &QLineEdit::textEdited, this, typed);
        m_fieldConnections << connect(spin, &QAbstractSpinBox::editingFinished, this, handedOver);
    } else if (QLineEdit *line = typedLine(field)) {
        m_fieldConnections << connect(line, &QLineEdit::textEdited, this, typed)
                           << connect(line, &QLineEdit::editingFinished, this, handedOver);
    } else {
        return;
    }
    m_fieldConnections << connect(field, &QObject::destroyed, this, handedOver);
}

void WzPendingEdits::setPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    emit pendingChanged(pending);
}

void commitPendingEdits(const QWidget *widget)
{
    if (WzPendingEdits *edits = WzPendingEdits::of(widget))
        edits->commit();
}
