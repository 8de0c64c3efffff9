#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// How handing over typed text ended.
enum class WzTypedText {
    // Handed over, or nothing to hand over.
    HandedOver,
    // The field does not take its text as a value (out of its range, empty where a number
    // belongs): nothing was handed over and the field keeps the text.
    NotAcceptable,
    // The field's owner refused the value and told the user why.
    Refused,
};

// Hands what a text editor holds to its owner as the loss of focus would. Text fields report
// their edit only when the focus leaves them; a save, close or undo that runs while the cursor
// is still in one must not miss what was typed. A text the field would not take is never
// handed over. Other widgets are left alone.
WzTypedText commitPendingEdit(QWidget *editor);

// The owner of a field calls this when it refuses a typed value after telling the user why:
// the save or close that handed the value over stops.
void noteRefusedEdit();

// Why the text in the field is no value it takes, for the user; empty when it takes it.
QString typedTextRefusal(QWidget *field);

// The text being typed in one window, its floating docks included: the window counts it as an
// unsaved change, and its saves, closes, exports and previews hand it over first (the keys that
// run them leave the focus where it is). A value a field did not take when the focus left it
// stays pending too, shown in its field, until the user corrects it or the field shows a value
// again: saves and closes stop at it and say which field holds what. A window has at most one;
// a dialog inside the window that has none of its own is not watched.
class WzPendingEdits : public QObject
{
    Q_OBJECT
public:
    // How the watcher tells the user of a value the field does not take (title, text).
    using Reporter = std::function<void(const QString &title, const QString &text)>;

    explicit WzPendingEdits(QWidget *window);

    // The watcher of the window the widget belongs to; null when there is none.
    static WzPendingEdits *of(const QWidget *widget);

    // Whether the field being edited holds typed text it has not handed over yet, or a field
    // left holds a value it did not take.
    bool hasPendingEdit() const { return m_pending || !m_refused.isEmpty(); }
    // Hands that text over, as leaving the field would. False when the value was not taken:
    // the user has been told, the field keeps the text and the focus, and the caller stops.
    bool commit();
    // A message box over the window unless set.
    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }

signals:
    void pendingChanged(bool pending);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A field the focus left holding a text it does not take, and that text.
    struct Refused
    {
        QPointer<QWidget> field;
        QString text;
    };

    void focusChanged(QWidget *now);
    void watch(QWidget *field);
    void setPending(bool pending);
    // Forgets the refused values that their fields no longer show.
    void dropCorrected();
    void report(const QString &text);
    // Tells of the field's value and puts the cursor in it; false.
    bool stopAt(QWidget *field);

    QPointer<QWidget> m_field;
    QList<QMetaObject::Connection> m_fieldConnections;
    bool m_pending = false;
    QList<Refused> m_refused;
    bool m_shownPending = false;
    Reporter m_reporter;
};

// Commits the text typed in the window of widget, when that window is watched; false when a
// value was not taken (see WzPendingEdits::commit).
bool commitPendingEdits(const QWidget *widget);
