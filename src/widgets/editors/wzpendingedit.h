#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QWidget;

// Hands what a text editor holds to its owner as the loss of focus would. Text fields report
// their edit only when the focus leaves them; a save, close or undo that runs while the cursor
// is still in one must not miss what was typed. Other widgets are left alone.
void commitPendingEdit(QWidget *editor);

// The text being typed in one window, its floating docks included: the window counts it as an
// unsaved change, and its saves, closes, exports and previews hand it over first (the keys that
// run them leave the focus where it is). A window has at most one; a dialog inside the window
// that has none of its own is not watched.
class WzPendingEdits : public QObject
{
    Q_OBJECT
public:
    explicit WzPendingEdits(QWidget *window);

    // The watcher of the window the widget belongs to; null when there is none.
    static WzPendingEdits *of(const QWidget *widget);

    // Whether the field being edited holds typed text it has not handed over yet.
    bool hasPendingEdit() const { return m_pending; }
    // Hands that text over, as leaving the field would.
    void commit();

signals:
    void pendingChanged(bool pending);

private:
    void focusChanged(QWidget *now);
    void watch(QWidget *field);
    void setPending(bool pending);

    QPointer<QWidget> m_field;
    QList<QMetaObject::Connection> m_fieldConnections;
    bool m_pending = false;
};

// Commits the text typed in the window of widget, when that window is watched.
void commitPendingEdits(const QWidget *widget);
