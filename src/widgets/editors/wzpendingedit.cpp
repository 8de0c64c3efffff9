#include "widgets/editors/wzpendingedit.h"

#include "widgets/editors/skinpropstextedit.h"
#include "widgets/editors/wztextedit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>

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

// A label's text as a name: no mnemonic, no colon.
QString labelName(const QLabel *label)
{
    return label->text().remove(u'&').trimmed().remove(QRegularExpression(QStringLiteral(":$")));
}

// The layouts that hold the widget, from the outermost (its parent's) to the one that holds it as
// an item of its own, each with the index of the item the widget lies in.
bool holdingLayouts(QLayout *layout, const QWidget *widget, QList<std::pair<QLayout *, int>> &chain)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        chain.append({layout, i});
        if (item->widget() == widget || (item->layout() && holdingLayouts(item->layout(), widget, chain)))
            return true;
        chain.removeLast();
    }
    return false;
}

// A label, or the first label in a box of a label and its buttons.
const QLabel *labelIn(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label;
    return widget ? widget->findChild<QLabel *>() : nullptr;
}

// The label that names the item of the layout: just before it in a row of a box layout ("Width:
// [field]"), the form's label of its row, or the nearest label left of it in a grid ("Size:
// Width: [field]" names it Width).
QString itemLabel(QLayout *layout, int index)
{
    if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        QLayoutItem *before = index > 0 ? box->itemAt(index - 1) : nullptr;
        const auto *label = before ? qobject_cast<const QLabel *>(before->widget()) : nullptr;
        return label && box->direction() == QBoxLayout::LeftToRight ? labelName(label) : QString();
    }
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        int row = 0;
        QFormLayout::ItemRole role = QFormLayout::FieldRole;
        form->getItemPosition(index, &row, &role);
        QLayoutItem *label = role == QFormLayout::FieldRole ? form->itemAt(row, QFormLayout::LabelRole) : nullptr;
        const QLabel *named = label ? labelIn(label->widget()) : nullptr;
        return named ? labelName(named) : QString();
    }
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        for (int left = column - 1; left >= 0; --left) {
            QLayoutItem *before = grid->itemAtPosition(row, left);
            if (const QLabel *label = before ? labelIn(before->widget()) : nullptr)
                return labelName(label);
        }
    }
    return QString();
}

// The label that names the widget in its row, in the innermost layout that has one.
QString rowLabel(const QWidget *widget)
{
    const QWidget *container = widget->parentWidget();
    QList<std::pair<QLayout *, int>> chain;
    if (!container || !container->layout() || !holdingLayouts(container->layout(), widget, chain))
        return QString();
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        if (const QString name = itemLabel(chain.at(i).first, chain.at(i).second); !name.isEmpty())
            return name;
    }
    return QString();
}

// The name the user knows a field by: its accessible name, the label that names it or its box,
// or the label in front of its row.
QString fieldName(QWidget *field)
{
    if (!field)
        return QString();
    if (!field->accessibleName().isEmpty())
        return field->accessibleName();
    const QList<QLabel *> labels = field->window()->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->buddy() && (label->buddy() == field || label->buddy()->isAncestorOf(field)))
            return labelName(label);
    }
    // The field, or the box it sits in with a unit or a button.
    constexpr int boxDepth = 2;
    const QWidget *at = field;
    for (int depth = 0; at && !at->isWindow() && depth <= boxDepth; ++depth, at = at->parentWidget()) {
        if (const QString name = rowLabel(at); !name.isEmpty())
            return name;
    }
    return QString();
}

// The text of a field's value as the user would quote it.
QString quoted(QString text)
{
    if (text.size() > quotedLength)
        text = text.left(quotedLength) + QChar(0x2026);
    return text;
}

// The number typed into a spin box, without the prefix and suffix the box shows around it.
QString typedNumber(const QWidget *field, QString text)
{
    QString prefix, suffix;
    if (const auto *whole = qobject_cast<const QSpinBox *>(field)) {
        prefix = whole->prefix();
        suffix = whole->suffix();
    } else if (const auto *real = qobject_cast<const QDoubleSpinBox *>(field)) {
        prefix = real->prefix();
        suffix = real->suffix();
    }
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    return text;
}

// Why the text is no value of the field named so (empty: unnamed), and what the field takes.
QStringList refusalLines(QWidget *field, const QString &typed, const QString &name)
{
    const QString text = quoted(typedNumber(field, typed));
    QStringList lines;
    if (name.isEmpty())
        lines << (text.trimmed().isEmpty() ? WzPendingEdits::tr("The field is empty.")
                                           : WzPendingEdits::tr("\"%1\" is not a value this field takes.").arg(text));
    else
        lines << (text.trimmed().isEmpty()
                      ? WzPendingEdits::tr("The field \"%1\" is empty.").arg(name)
                      : WzPendingEdits::tr("\"%1\" is not a value the field \"%2\" takes.").arg(text, name));
    if (const QString range = field ? rangeText(field) : QString(); !range.isEmpty())
        lines << range;
    return lines;
}

// What Discard does, for the question.
QString discardLine(const QString &accepted)
{
    return accepted.isEmpty()
               ? WzPendingEdits::tr("Correct the value, or discard it to empty the field again.")
               : WzPendingEdits::tr("Correct the value, or discard it to put back \"%1\".").arg(quoted(accepted));
}

// The control inside a line edit that holds its text. It reports every change of the text, also
// one made while the line's signals are blocked, as a spin box shows its value.
QObject *lineControl(QLineEdit *line)
{
    const QObjectList children = line->children();
    for (QObject *child : children) {
        if (child->inherits("QWidgetLineControl"))
            return child;
    }
    return nullptr;
}

// Puts the text into the field as the program fills it, the field's signals going out.
void putBack(QWidget *field, const QString &text)
{
    QLineEdit *line = fieldLine(field);
    if (!line)
        return;
    line->setText(text);
    line->setModified(false);
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        spin->interpretText();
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
    QStringList lines = refusalLines(field, text, fieldName(field));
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

WzRefusedAnswer askAboutRefusedValue(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Discard, parent);
    box.button(QMessageBox::Ok)->setText(WzPendingEdits::tr("Correct"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Discard) ? WzRefusedAnswer::Discard
                                                                   : WzRefusedAnswer::Correct;
}

// Gives every dialog a watcher of its own when the focus first enters it, and stops what would
// accept a dialog (a click, Space or mnemonic on OK, Apply or Yes, Return for such a default
// button) while one of its fields holds a value it does not take: the dialog would close with the
// value it showed before.
class WzDialogFieldsGate : public QObject
{
public:
    explicit WzDialogFieldsGate(QApplication *application)
        : QObject(application)
    {
        application->installEventFilter(this);
        connect(application, &QApplication::focusChanged, this, [](QWidget *, QWidget *now) { watchDialogOf(now); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::Shortcut:
        case QEvent::Hide:
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        auto *dialog = qobject_cast<QDialog *>(widget->window());
        WzPendingEdits *edits =
            dialog ? dialog->findChild<WzPendingEdits *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (!edits)
            return false;
        if (event->type() == QEvent::Hide) {
            // Closed, by OK or Cancel: what its fields held goes with it (a window minimised is
            // hidden by the system, and stays open).
            if (widget == dialog && edits->m_ofDialog && !event->spontaneous())
                edits->discardAll();
            return false;
        }
        const QPointer<QAbstractButton> button = acceptingButton(dialog, widget, event);
        if (!button || !edits->holdsRefusedValue())
            return false;
        if (button->isDown())
            button->setDown(false);
        if (edits->commit() && button && button->isEnabled())
            button->click();
        return true;
    }

private:
    static void watchDialogOf(QWidget *now)
    {
        auto *dialog = now ? qobject_cast<QDialog *>(now->window()) : nullptr;
        if (!dialog || WzPendingEdits::of(now))
            return;
        auto *edits = new WzPendingEdits(dialog);
        edits->m_ofDialog = true;
        edits->focusChanged(now);
    }

    // Whether pressing the button accepts its dialog or applies its values: a button of the
    // dialog's button box in the role of OK, Yes or Apply (a push button elsewhere is the default
    // only while it has the focus, and does something else).
    static bool accepts(const QAbstractButton *button)
    {
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget());
        if (!box)
            return false;
        const QDialogButtonBox::ButtonRole role = box->buttonRole(const_cast<QAbstractButton *>(button));
        return role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole
               || role == QDialogButtonBox::ApplyRole;
    }

    // The button the event presses when it accepts the dialog; null for any other event.
    static QAbstractButton *acceptingButton(QDialog *dialog, QWidget *widget, QEvent *event)
    {
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const bool presses = button && mouse->button() == Qt::LeftButton && button->isDown()
                                 && button->rect().contains(mouse->position().toPoint());
            return presses && accepts(button) ? button : nullptr;
        }
        if (event->type() == QEvent::Shortcut)
            return accepts(button) ? button : nullptr;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyRelease) {
            const bool presses = button && key->key() == Qt::Key_Space && !key->isAutoRepeat() && button->isDown();
            return presses && accepts(button) ? button : nullptr;
        }
        const bool enter = (key->key() == Qt::Key_Return && key->modifiers() == Qt::NoModifier)
                           || (key->key() == Qt::Key_Enter && (key->modifiers() & ~Qt::KeypadModifier) == 0);
        // A line break in a text of several lines.
        if (!enter || qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget))
            return nullptr;
        if (button)
            return accepts(button) ? button : nullptr;
        // The button the dialog presses for Return.
        const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
        for (QPushButton *push : buttons) {
            if (push->isDefault() && push->isVisible())
                return accepts(push) ? push : nullptr;
        }
        return nullptr;
    }
};

namespace {

void installDialogFieldsGate()
{
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        new WzDialogFieldsGate(application);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installDialogFieldsGate)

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

bool WzPendingEdits::holdsRefusedValue() const
{
    return !m_refused.isEmpty() || (m_field && m_pending && !typedTextRefusal(m_field).isEmpty());
}

bool WzPendingEdits::commit()
{
    showRefused();
    while (!m_refused.isEmpty()) {
        if (!settle(0))
            return false;
    }
    if (!m_pending || !m_field) {
        setPending(false);
        return true;
    }
    // A value shown again after the program filled the field is no edit the line knows of.
    if (!typedTextRefusal(m_field).isEmpty())
        return settleTyped();
    switch (commitPendingEdit(m_field)) {
    case WzTypedText::HandedOver:
        if (QLineEdit *line = fieldLine(m_field))
            m_fieldAccepted = line->text();
        setPending(false);
        return true;
    case WzTypedText::Refused:
        // The owner put its value back and said why.
        setPending(false);
        return false;
    case WzTypedText::NotAcceptable:
        break;
    }
    return settleTyped();
}

void WzPendingEdits::discardAll()
{
    m_refused.clear();
    setPending(false);
}

bool WzPendingEdits::showsSubject(const Refused &refused)
{
    return refused.field && sameSubjects(fieldSubjects(refused.field), refused.subjects);
}

void WzPendingEdits::showRefused()
{
    m_showQueued = false;
    for (Refused &refused : m_refused) {
        QLineEdit *line = refused.field ? fieldLine(refused.field) : nullptr;
        if (!line || line->text() == refused.text || !showsSubject(refused))
            continue;
        // The program filled the field for the same thing: what it showed is the value a discard
        // puts back.
        refused.accepted = line->text();
        const QSignalBlocker quiet(line);
        line->setText(refused.text);
    }
}

void WzPendingEdits::showRefusedLater()
{
    if (m_showQueued)
        return;
    m_showQueued = true;
    QMetaObject::invokeMethod(this, &WzPendingEdits::showRefused, Qt::QueuedConnection);
}

void WzPendingEdits::keepRefused(QWidget *field, const QString &text)
{
    const WzFieldSubjects subjects = fieldSubjects(field);
    m_refused.removeIf(
        [&](const Refused &refused) { return refused.field == field && sameSubjects(refused.subjects, subjects); });
    m_refused.append({++m_lastId, field, text, m_fieldAccepted, fieldName(field), subjects});
    QLineEdit *line = fieldLine(field);
    if (QObject *control = line ? lineControl(line) : nullptr)
        connect(control, SIGNAL(textChanged(QString)), this, SLOT(showRefusedLater()), Qt::UniqueConnection);
    else if (line)
        connect(line, &QLineEdit::textChanged, this, &WzPendingEdits::showRefusedLater, Qt::UniqueConnection);
}

bool WzPendingEdits::settle(qsizetype index)
{
    const Refused refused = m_refused.at(index);
    revealField(refused.field, refused.subjects);
    // A panel that fills its fields once per pass of the event loop shows the value's thing now:
    // what it fills in is the value a discard puts back.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    showRefused();
    const bool shown = showsSubject(refused) && refused.field->isVisible();
    QStringList lines = refusalLines(refused.field, refused.text, refused.name);
    if (!shown)
        lines << tr("The field it was typed into is no longer shown.");
    lines << discardLine(refused.accepted);
    const WzRefusedAnswer answer = ask(lines.join(QLatin1Char('\n')));
    if (answer == WzRefusedAnswer::Correct) {
        if (shown)
            focusField(refused.field);
        return false;
    }
    // Showing the field may have put the cursor in it, and the question taken it out again: every
    // entry of the value goes, and the field is no longer being edited.
    m_refused.removeIf([&refused](const Refused &held) {
        return held.id == refused.id || (held.field == refused.field && sameSubjects(held.subjects, refused.subjects));
    });
    if (refused.field && refused.field == m_field)
        m_pending = false;
    if (showsSubject(refused))
        putBack(refused.field, refused.accepted);
    setPending(m_pending);
    emit discarded(tr("The value \"%1\" was discarded; the field shows \"%2\" again.")
                       .arg(quoted(refused.text), quoted(refused.accepted)));
    return true;
}

bool WzPendingEdits::settleTyped()
{
    const QPointer<QWidget> field = m_field;
    QLineEdit *line = fieldLine(field);
    const QString typed = line ? line->text() : QString();
    const QString accepted = m_fieldAccepted;
    QStringList lines = refusalLines(field, typed, fieldName(field));
    lines << discardLine(accepted);
    const WzRefusedAnswer answer = ask(lines.join(QLatin1Char('\n')));
    if (!field)
        return true;
    // The question took the focus: the field keeps the value as one it did not take.
    const WzFieldSubjects subjects = fieldSubjects(field);
    const auto kept = std::find_if(m_refused.cbegin(), m_refused.cend(), [&](const Refused &refused) {
        return refused.field == field && sameSubjects(refused.subjects, subjects);
    });
    if (answer == WzRefusedAnswer::Correct) {
        // A spin box that lost the focus to the question showed its last value again.
        if (line && line->text() != typed) {
            const QSignalBlocker quiet(line);
            line->setText(typed);
        }
        focusField(field);
        return false;
    }
    if (kept != m_refused.cend())
        m_refused.erase(kept);
    putBack(field, accepted);
    setPending(false);
    emit discarded(
        tr("The value \"%1\" was discarded; the field shows \"%2\" again.").arg(quoted(typed), quoted(accepted)));
    return true;
}

WzRefusedAnswer WzPendingEdits::ask(const QString &text)
{
    const QString title = tr("Invalid Value");
    if (m_asker)
        return m_asker(title, text);
    return askAboutRefusedValue(qobject_cast<QWidget *>(parent()), title, text);
}

void WzPendingEdits::focusField(QWidget *field)
{
    if (!field)
        return;
    field->window()->activateWindow();
    field->setFocus();
    if (field != m_field)
        return;
    // The focus never left for good (a question took it a moment): the field is being corrected.
    takeRefused(field);
    setPending(true);
}

bool WzPendingEdits::takeRefused(QWidget *field)
{
    const WzFieldSubjects subjects = fieldSubjects(field);
    QString typed;
    bool taken = false;
    m_refused.removeIf([&](const Refused &refused) {
        if (refused.field != field || !sameSubjects(refused.subjects, subjects))
            return false;
        m_fieldAccepted = refused.accepted;
        typed = refused.text;
        taken = true;
        return true;
    });
    // A spin box that lost the focus showed its last value again, and the program may have filled
    // the field since, before the value was shown again: the text typed is what is being edited.
    QLineEdit *line = fieldLine(field);
    if (taken && line && line->text() != typed) {
        const QSignalBlocker quiet(line);
        line->setText(typed);
    }
    return taken;
}

bool WzPendingEdits::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return QObject::eventFilter(watched, event);
    // Before the field sees that it loses the focus: a spin box then puts its last value back.
    // The focus may go with no warning first (a popup opens, the window system deactivates the
    // window late).
    const bool losesFocus = event->type() == QEvent::FocusAboutToChange || event->type() == QEvent::FocusOut;
    if (losesFocus && m_pending) {
        QLineEdit *line = fieldLine(m_field);
        if (line && !typedTextRefusal(m_field).isEmpty())
            keepRefused(m_field, line->text());
    }
    // The cursor back in the field it never left for another (a popup closed, the window active
    // again): the value it did not take is being corrected again, not held against what the
    // user types now.
    if (event->type() == QEvent::FocusIn && takeRefused(m_field))
        setPending(true);
    return QObject::eventFilter(watched, event);
}

void WzPendingEdits::focusChanged(QWidget *now)
{
    // Focus that goes to another window leaves the field as it is: leaving it handed the text
    // over, unless the field refused it.
    if (!now || now == m_field || of(now) != this)
        return;
    // A spin box left with a text it does not take showed its last value again: the value typed
    // stays in view, as a line's does, until it is corrected.
    showRefused();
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
    QLineEdit *shown = fieldLine(field);
    m_fieldAccepted = shown ? shown->text() : QString();
    // A field that holds a value it did not take is being corrected: its text is typed text.
    setPending(takeRefused(field));
    field->installEventFilter(this);

    const auto typed = [this] { setPending(true); };
    const auto handedOver = [this] {
        // What the field took is the value a discard puts back from now on.
        if (QLineEdit *line = m_field ? fieldLine(m_field) : nullptr; line && typedTextRefusal(m_field).isEmpty())
            m_fieldAccepted = line->text();
        setPending(false);
        // A spin box that lost the focus with a value it did not take showed its last value as it
        // went: the value stays in view at once, whatever looks at the field next.
        showRefused();
    };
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
