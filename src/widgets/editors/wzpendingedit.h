#pragma once

#include "widgets/editors/wzfieldplace.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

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

// What the user answered about a value a field did not take.
enum class WzRefusedAnswer {
    // Keep it and correct it: whatever was asked for stops.
    Correct,
    // Put back the field's last accepted value: whatever was asked for goes on.
    Discard,
};

// The text being typed in one window, its floating docks included: the window counts it as an
// unsaved change, and its saves, closes, exports and previews hand it over first (the keys that
// run them leave the focus where it is). A value a field did not take stays the user's until the
// user corrects or discards it: shown in its field (whatever the program puts into the field
// meanwhile, for the thing the field showed it for), counted as an unsaved change, and named.
// Saves and closes stop at it, bring its field into view (its panel, section, dock, the element
// it belongs to) and ask whether to correct or discard it. A window has at most one; every
// dialog gets one of its own, whose OK (or Apply, or Return) stops the same way.
class WzPendingEdits : public QObject
{
    Q_OBJECT
public:
    // How the watcher asks about a value its field did not take (title, text).
    using Asker = std::function<WzRefusedAnswer(const QString &title, const QString &text)>;

    explicit WzPendingEdits(QWidget *window);

    // The watcher of the window the widget belongs to; null when there is none.
    static WzPendingEdits *of(const QWidget *widget);

    // Whether the field being edited holds typed text it has not handed over yet, or a field
    // holds a value it did not take.
    bool hasPendingEdit() const { return m_pending || !m_refused.isEmpty(); }
    // Whether a field holds a value it does not take, the one being edited included.
    bool holdsRefusedValue() const;
    // Hands that text over, as leaving the field would, and asks about each value a field did
    // not take. False when the user keeps one to correct: the field is in front with the cursor
    // in it, and the caller stops.
    bool commit();
    // Forgets the values fields did not take: the document they were typed for is given up
    // (closed without saving, replaced by another).
    void discardAll();
    // A message box over the window unless set.
    void setAsker(Asker asker) { m_asker = std::move(asker); }

signals:
    void pendingChanged(bool pending);
    // A value was discarded at the user's word; the text says which and what the field shows.
    void discarded(const QString &note);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // After the program filled a field that holds a refused value, once it is done filling.
    void showRefusedLater();

private:
    friend class WzDialogFieldsGate;

    // A value a field did not take when the focus left it: the text typed, the text the field
    // showed for its subject before (put back on Discard), and what the places of the field
    // showed then.
    struct Refused
    {
        quint64 id = 0;
        QPointer<QWidget> field;
        QString text;
        QString accepted;
        QString name;
        WzFieldSubjects subjects;
    };

    void focusChanged(QWidget *now);
    void watch(QWidget *field);
    void setPending(bool pending);
    // Whether the field shows the subject the value was typed for.
    static bool showsSubject(const Refused &refused);
    // The refused values whose fields the program filled meanwhile show the typed text again.
    void showRefused();
    void keepRefused(QWidget *field, const QString &text);
    // Brings the value's field into view and asks about it; false when the user corrects it.
    bool settle(qsizetype index);
    // Asks about the text in the field being edited; false when the user corrects it.
    bool settleTyped();
    WzRefusedAnswer ask(const QString &text);
    // Puts the cursor into the field, in front.
    void focusField(QWidget *field);
    // The field takes up again the value it did not take, as text being edited, showing it:
    // false when it holds none.
    bool takeRefused(QWidget *field);

    QPointer<QWidget> m_field;
    // The text the field being edited showed when the focus came.
    QString m_fieldAccepted;
    QList<QMetaObject::Connection> m_fieldConnections;
    bool m_pending = false;
    QList<Refused> m_refused;
    bool m_shownPending = false;
    bool m_showQueued = false;
    quint64 m_lastId = 0;
    // A dialog's own watcher, made for it: its values go when the dialog closes.
    bool m_ofDialog = false;
    Asker m_asker;
};

// The message box that asks about a value a field did not take, with Correct and Discard.
WzRefusedAnswer askAboutRefusedValue(QWidget *parent, const QString &title, const QString &text);

// Commits the text typed in the window of widget, when that window is watched; false when a
// value was not taken (see WzPendingEdits::commit).
bool commitPendingEdits(const QWidget *widget);
