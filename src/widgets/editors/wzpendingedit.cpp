#include "widgets/editors/wzpendingedit.h"

#include "widgets/editors/skinpropstextedit.h"
#include "widgets/editors/wztextedit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextDocument>

namespace {

// Refusals the owners of fields told so far; the GUI thread alone edits.
int refusalsTold = 0;

// A refused text is quoted up to this length: a pasted page says nothing more in a message.
constexpr qsizetype quotedLength = 80;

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

// Whether the line takes its text, after the corrections its validator makes (as leaving the
// field would make them).
bool takesText(QLineEdit *line)
{
    if (line->hasAcceptableInput())
        return true;
    const QValidator *validator = line->validator();
    if (!validator || !line->inputMask().isEmpty())
        return false;
    QString text = line->text();
    validator->fixup(text);
    int position = 0;
    if (validator->validate(text, position) != QValidator::Acceptable)
        return false;
    line->setText(text);
    return true;
}

// "It takes a number from 0 to 255.", or nothing when the field says no range.
QString rangeText(QWidget *field)
{
    const QLocale locale;
    const auto range = [](const QString &bottom, const QString &top) {
        return WzPendingEdits::tr("It takes a number from %1 to %2.").arg(bottom, top);
    };
    if (const auto *whole = qobject_cast<const QSpinBox *>(field))
        return range(locale.toString(whole->minimum()), locale.toString(whole->maximum()));
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(field))
        return range(locale.toString(real->minimum(), 'f', real->decimals()),
                     locale.toString(real->maximum(), 'f', real->decimals()));
    const QLineEdit *line = typedLine(field);
    const QValidator *validator = line ? line->validator() : nullptr;
    if (const auto *whole = qobject_cast<const QIntValidator *>(validator))
        return range(locale.toString(whole->bottom()), locale.toString(whole->top()));
    if (const auto *real = qobject_cast<const QDoubleValidator *>(validator))
        return range(locale.toString(real->bottom(), 'f', real->decimals()),
                     locale.toString(real->top(), 'f', real->decimals()));
    return QString();
}

// The line a field types into, a spin box's included.
QLineEdit *fieldLine(QWidget *field)
{
    if (const auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        return spinBoxLine(spin);
    return typedLine(field);
}

// The name the user knows a field by: its accessible name, or the label that names it.
QString fieldName(QWidget *field)
{
    if (!field->accessibleName().isEmpty())
        return field->accessibleName();
    for (const QLabel *label : field->window()->findChildren<QLabel *>()) {
        if (label->buddy() == field)
            return label->text().remove(u'&').trimmed().remove(QRegularExpression(QStringLiteral(":$")));
    }
    return QString();
}

} // namespace

QString typedTextRefusal(QWidget *field)
{
    QString text;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field)) {
        if (spin->hasAcceptableInput())
            return QString();
        text = spin->text();
    } else if (QLineEdit *line = typedLine(field)) {
        if (line->hasAcceptableInput())
            return QString();
        text = line->text();
    } else {
        return QString();
    }
    if (text.size() > quotedLength)
        text = text.left(quotedLength) + QChar(0x2026);
    const QString name = fieldName(field);
    QStringList lines;
    if (name.isEmpty())
        lines << (text.trimmed().isEmpty() ? WzPendingEdits::tr("The field is empty.")
                                           : WzPendingEdits::tr("\"%1\" is not a value this field takes.").arg(text));
    else
        lines << (text.trimmed().isEmpty()
                      ? WzPendingEdits::tr("The field \"%1\" is empty.").arg(name)
                      : WzPendingEdits::tr("\"%1\" is not a value the field \"%2\" takes.").arg(text, name));
    if (const QString range = rangeText(field); !range.isEmpty())
        lines << range;
    lines << WzPendingEdits::tr("Correct the value and try again.");
    return lines.join(QLatin1Char('\n'));
}

void noteRefusedEdit()
{
    ++refusalsTold;
}

WzTypedText commitPendingEdit(QWidget *editor)
{
    const int refusalsBefore = refusalsTold;
    if (auto *text = qobject_cast<WzTextEdit *>(editor)) {
        text->commit();
    } else if (auto *details = qobject_cast<SkinPropsTextEdit *>(editor);
               details && details->document()->isModified()) {
        details->document()->setModified(false);
        emit details->editingFinished();
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor)) {
        // A number deleted before a prefix or suffix leaves the line unmodified, but no number.
        if (!spin->hasAcceptableInput())
            return WzTypedText::NotAcceptable;
        if (QLineEdit *line = spinBoxLine(spin); line && line->isModified()) {
            line->setModified(false);
            spin->interpretText();
            // By name: a table's cell editor reports through a signal of its own of that name.
            QMetaObject::invokeMethod(spin, "editingFinished", Qt::DirectConnection);
        }
    } else if (QLineEdit *line = typedLine(editor); line && line->isModified()) {
        if (!takesText(line))
            return WzTypedText::NotAcceptable;
        line->setModified(false);
        emit line->editingFinished();
    }
    return refusalsTold == refusalsBefore ? WzTypedText::HandedOver : WzTypedText::Refused;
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

bool WzPendingEdits::commit()
{
    dropCorrected();
    if (!m_refused.isEmpty())
        return stopAt(m_refused.first().field);
    if (!m_pending || !m_field) {
        setPending(false);
        return true;
    }
    switch (commitPendingEdit(m_field)) {
    case WzTypedText::HandedOver:
        setPending(false);
        return true;
    case WzTypedText::Refused:
        // The owner put its value back and said why.
        setPending(false);
        return false;
    case WzTypedText::NotAcceptable:
        break;
    }
    return stopAt(m_field);
}

bool WzPendingEdits::stopAt(QWidget *field)
{
    // The field keeps the text, in front, for the user to correct.
    const QPointer<QWidget> shown = field;
    const QPointer<QLineEdit> line = fieldLine(field);
    const QString typed = line ? line->text() : QString();
    report(typedTextRefusal(field));
    // The message took the focus, and a spin box that lost it put its last value back.
    if (line && line->text() != typed) {
        const QSignalBlocker quiet(line.data());
        line->setText(typed);
        if (shown == m_field)
            setPending(true);
    }
    if (shown) {
        shown->window()->activateWindow();
        shown->setFocus();
    }
    return false;
}

bool WzPendingEdits::eventFilter(QObject *watched, QEvent *event)
{
    // Before the field sees that it loses the focus: a spin box then puts its last value back.
    auto *field = qobject_cast<QWidget *>(watched);
    QLineEdit *line = field ? fieldLine(field) : nullptr;
    // Return in a spin box of a dialog: the box would put its last value back, and the dialog's
    // default button would take that for the answer.
    if (event->type() == QEvent::KeyPress && field == m_field && qobject_cast<QAbstractSpinBox *>(field)
        && qobject_cast<QDialog *>(field->window())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !typedTextRefusal(field).isEmpty()) {
            stopAt(field);
            return true;
        }
    }
    if (event->type() == QEvent::FocusAboutToChange && field == m_field && m_pending && line
        && !typedTextRefusal(field).isEmpty()) {
        m_refused.removeIf([field](const Refused &refused) { return refused.field == field; });
        m_refused.append({field, line->text()});
        connect(line, &QLineEdit::textChanged, this, &WzPendingEdits::dropCorrected, Qt::UniqueConnection);
        connect(field, &QObject::destroyed, this, &WzPendingEdits::dropCorrected, Qt::UniqueConnection);
    }
    return QObject::eventFilter(watched, event);
}

void WzPendingEdits::dropCorrected()
{
    m_refused.removeIf([](const Refused &refused) {
        QLineEdit *line = refused.field ? fieldLine(refused.field) : nullptr;
        return !line || line->text() != refused.text || typedTextRefusal(refused.field).isEmpty();
    });
    setPending(m_pending);
}

void WzPendingEdits::report(const QString &text)
{
    const QString title = tr("Invalid Value");
    if (m_reporter)
        m_reporter(title, text);
    else
        QMessageBox::warning(qobject_cast<QWidget *>(parent()), title, text);
}

void WzPendingEdits::focusChanged(QWidget *now)
{
    // Focus that goes to another window leaves the field as it is: leaving it handed the text
    // over, unless the field refused it.
    if (!now || now == m_field || of(now) != this)
        return;
    // A spin box left with a text it does not take showed its last value again: the value typed
    // stays in view, as a line's does, until it is corrected.
    for (const Refused &refused : std::as_const(m_refused)) {
        QLineEdit *line = refused.field == m_field ? fieldLine(refused.field) : nullptr;
        if (line && line->text() != refused.text) {
            const QSignalBlocker quiet(line);
            line->setText(refused.text);
        }
    }
    watch(now);
}

void WzPendingEdits::watch(QWidget *field)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_fieldConnections))
        disconnect(connection);
    m_fieldConnections.clear();
    if (m_field)
        m_field->removeEventFilter(this);
    m_field = field;
    // A field that holds a value it did not take is being corrected: its text is typed text.
    const bool refusedBefore =
        m_refused.removeIf([field](const Refused &refused) { return refused.field == field; }) > 0;
    setPending(refusedBefore);
    field->installEventFilter(this);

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
    m_pending = pending;
    if (m_shownPending == hasPendingEdit())
        return;
    m_shownPending = hasPendingEdit();
    emit pendingChanged(m_shownPending);
}

bool commitPendingEdits(const QWidget *widget)
{
    WzPendingEdits *edits = WzPendingEdits::of(widget);
    return !edits || edits->commit();
}
