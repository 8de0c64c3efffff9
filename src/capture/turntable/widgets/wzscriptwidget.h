/*
 * Declares the wrappers through which a script handles labels, buttons, check boxes and line
 * edits, and the bases for further kinds. The common base holds the Qt widget, the panel and the
 * script object; a layer above it adds the change handler for widgets that carry a value. Handlers
 * are kept in the wrapper and looked up when a signal arrives, so a script may set or replace them
 * at any time after creating the widget.
 */
#pragma once

#include "capture/turntable/wzscripthandler.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class WzScriptUI;
class WzTurntableControl;

// One widget of a script panel as the script sees it: a wrapper with properties, methods and
// handler properties around a Qt widget, which it creates without parent and deletes.
class WzScriptWidget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)

public:
    // Takes ownership of the widget, which the wrapper's destructor deletes.
    WzScriptWidget(WzScriptUI *panel, QWidget *widget);
    ~WzScriptWidget() override;

    // Null once the Qt widget has been deleted, so callers check it before use.
    QWidget *widget() const { return m_widget; }
    bool isEnabled() const;
    void setEnabled(bool enabled);
    bool isVisible() const;
    void setVisible(bool visible);

    // Undefined until WzScriptUI::add sets it, and it stays so when the host has no engine.
    QJSValue scriptObject() const { return m_scriptObject; }
    void setScriptObject(const QJSValue &object) { m_scriptObject = object; }

protected:
    WzTurntableControl *host() const;
    // Runs a handler of this widget, reporting what it throws.
    void fire(WzScriptHandler &handler);

private:
    // Not owned. The panel deletes its wrappers in its own destructor, so the pointer holds for as
    // long as a wrapper is in that panel's list.
    WzScriptUI *m_panel;
    // A guarded pointer, because laying the widget out gives it a Qt parent that can delete it
    // first.
    QPointer<QWidget> m_widget;
    QJSValue m_scriptObject;
};

// A text that the script can change but the user cannot.
class WzScriptLabel : public WzScriptWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    WzScriptLabel(WzScriptUI *panel, const QString &text);
    // Answered from the wrapper's copy, so it works even after the Qt label is gone.
    QString text() const { return m_text; }
    void setText(const QString &text);

private:
    QLabel *label() const;
    QString m_text;
};

// A push button with handlers for click, press and release. The two spellings of a handler
// property share one member: after setting onclick and then onClick, both read back the same
// handler.
class WzScriptButton : public WzScriptWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool checkable READ isCheckable WRITE setCheckable)
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
    Q_PROPERTY(bool down READ isDown WRITE setDown)
    Q_PROPERTY(QJSValue onclick READ onClick WRITE setOnClick)
    Q_PROPERTY(QJSValue onClick READ onClick WRITE setOnClick)
    Q_PROPERTY(QJSValue onmousedown READ onMouseDown WRITE setOnMouseDown)
    Q_PROPERTY(QJSValue onMouseDown READ onMouseDown WRITE setOnMouseDown)
    Q_PROPERTY(QJSValue onmouseup READ onMouseUp WRITE setOnMouseUp)
    Q_PROPERTY(QJSValue onMouseUp READ onMouseUp WRITE setOnMouseUp)

public:
    WzScriptButton(WzScriptUI *panel, const QString &text);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isCheckable() const;
    void setCheckable(bool checkable);
    bool isChecked() const;
    void setChecked(bool checked);
    bool isDown() const;
    void setDown(bool down);
    QJSValue onClick() const { return m_onClick.function(); }
    void setOnClick(const QJSValue &handler) { m_onClick.setFunction(handler); }
    QJSValue onMouseDown() const { return m_onMouseDown.function(); }
    void setOnMouseDown(const QJSValue &handler) { m_onMouseDown.setFunction(handler); }
    QJSValue onMouseUp() const { return m_onMouseUp.function(); }
    void setOnMouseUp(const QJSValue &handler) { m_onMouseUp.setFunction(handler); }

signals:
    // Emitted for a click on the Qt button and for a script's call of doClick.
    void clicked();

public slots:
    void doClick();

private:
    QPushButton *button() const;
    // Follows setText only; the Qt button is never asked for its text.
    QString m_text;
    WzScriptHandler m_onClick;
    WzScriptHandler m_onMouseDown;
    WzScriptHandler m_onMouseUp;
};

// A widget whose every change runs the handler "onchange" (also spelled "onChange"). Its
// signal "changed" is for the scripts that emit it themselves.
class WzScriptChangingWidget : public WzScriptWidget
{
    Q_OBJECT
    Q_PROPERTY(QJSValue onchange READ onChange WRITE setOnChange)
    Q_PROPERTY(QJSValue onChange READ onChange WRITE setOnChange)

public:
    using WzScriptWidget::WzScriptWidget;

    QJSValue onChange() const { return m_onChange.function(); }
    void setOnChange(const QJSValue &handler) { m_onChange.setFunction(handler); }

signals:
    // The check box and the line edit emit it from doChange; the combo and spin boxes run only the
    // handler.
    void changed();

protected:
    // The widget's change signal that runs the handler.
    template <typename Sender, typename Signal>
    void runHandlerOn(Sender *sender, Signal signal)
    {
        // The signal's arguments are dropped, so a handler reads the new value from the wrapper.
        // Using this as context ends the connection with the wrapper, even if the Qt widget lives
        // on.
        connect(sender, signal, this, [this] { fire(m_onChange); });
    }

private:
    // Read at each change, so connecting before the script has set a handler is fine.
    WzScriptHandler m_onChange;
};

// A check box whose state may be set from any script value, converted to true or false.
class WzScriptCheckBox : public WzScriptChangingWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QJSValue checked READ checked WRITE setChecked)

public:
    WzScriptCheckBox(WzScriptUI *panel, const QString &text);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QJSValue checked() const;
    void setChecked(const QJSValue &checked);

public slots:
    // A slot, so a script can also call it to announce a change; that does not run the onchange
    // handler.
    void doChange() { emit changed(); }

private:
    QCheckBox *checkBox() const;
    QString m_text;
};

// A one-line text field that the user and the script can both change.
class WzScriptLineEdit : public WzScriptChangingWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    WzScriptLineEdit(WzScriptUI *panel, const QString &text);

    // Read from the Qt field, unlike the text of the other wrappers, since the user's typing
    // changes it without passing through setText. Empty once the field is gone.
    QString text() const;
    void setText(const QString &text);

public slots:
    void doChange() { emit changed(); }

private:
    QLineEdit *lineEdit() const;
};

// The text a script gives a panel, in the user's language: scripts are translated in the
// context "TurntableScript".
QString translatedScriptText(const QString &text);
