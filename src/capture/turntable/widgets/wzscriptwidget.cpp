/*
 * Carries script calls to Qt widgets and Qt signals back to script handlers. A wrapper's
 * constructor creates the Qt widget and connects its signals to fire(), which invokes the handler
 * with the panel's host. Setters pass values on only while the widget exists, since a Qt parent
 * may delete it before the wrapper goes.
 */
#include "capture/turntable/widgets/wzscriptwidget.h"

#include "capture/turntable/widgets/wzscriptui.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString translatedScriptText(const QString &text)
{
    // Translation sources are UTF-8 in Qt 6: a script's "Geschwindigkeit ändern" stays intact
    // when no translation is installed.
    return QCoreApplication::translate("TurntableScript", text.toUtf8().constData());
}

WzScriptWidget::WzScriptWidget(WzScriptUI *panel, QWidget *widget)
    : m_panel(panel)
    , m_widget(widget)
{
}

WzScriptWidget::~WzScriptWidget()
{
    // Null if a Qt parent has already deleted the widget, which makes this a no-op rather than a
    // second delete.
    delete m_widget.data();
}

bool WzScriptWidget::isEnabled() const
{
    // Qt reports the effective state, so this is also false while a parent widget is disabled.
    return m_widget && m_widget->isEnabled();
}

void WzScriptWidget::setEnabled(bool enabled)
{
    if (m_widget)
        m_widget->setEnabled(enabled);
}

bool WzScriptWidget::isVisible() const
{
    // False until the widget is really on show, even if nobody has hidden it.
    return m_widget && m_widget->isVisible();
}

void WzScriptWidget::setVisible(bool visible)
{
    // A widget hidden here before the layout stays hidden when its parent is shown.
    if (m_widget)
        m_widget->setVisible(visible);
}

WzTurntableControl *WzScriptWidget::host() const
{
    return m_panel->host();
}

void WzScriptWidget::fire(WzScriptHandler &handler)
{
    handler.invoke(host(), WzScriptHandler::Report::AsCall);
}

WzScriptLabel::WzScriptLabel(WzScriptUI *panel, const QString &text)
    : WzScriptWidget(panel, new QLabel)
    , m_text(text)
{
    label()->setText(text);
}

QLabel *WzScriptLabel::label() const
{
    return static_cast<QLabel *>(widget());
}

void WzScriptLabel::setText(const QString &text)
{
    m_text = text;
    if (label())
        label()->setText(text);
}

WzScriptButton::WzScriptButton(WzScriptUI *panel, const QString &text)
    : WzScriptWidget(panel, new QPushButton(text))
    , m_text(text)
{
    QPushButton *b = button();
    // Slots run in the order connected, so the clicked signal goes out before the onclick handler
    // runs. For a mouse click the handlers run as onmousedown, onmouseup, onclick.
    connect(b, &QPushButton::clicked, this, &WzScriptButton::doClick);
    connect(b, &QPushButton::clicked, this, [this] { fire(m_onClick); });
    connect(b, &QPushButton::pressed, this, [this] { fire(m_onMouseDown); });
    connect(b, &QPushButton::released, this, [this] { fire(m_onMouseUp); });
}

QPushButton *WzScriptButton::button() const
{
    return static_cast<QPushButton *>(widget());
}

void WzScriptButton::setText(const QString &text)
{
    m_text = text;
    if (button())
        button()->setText(text);
}

bool WzScriptButton::isCheckable() const
{
    return button() && button()->isCheckable();
}

void WzScriptButton::setCheckable(bool checkable)
{
    if (button())
        button()->setCheckable(checkable);
}

bool WzScriptButton::isChecked() const
{
    return button() && button()->isChecked();
}

void WzScriptButton::setChecked(bool checked)
{
    // Qt ignores this unless the button has been made checkable.
    if (button())
        button()->setChecked(checked);
}

bool WzScriptButton::isDown() const
{
    return button() && button()->isDown();
}

void WzScriptButton::setDown(bool down)
{
    // Changes only the look: Qt sends no pressed or released signal, so neither mouse handler
    // runs.
    if (button())
        button()->setDown(down);
}

void WzScriptButton::doClick()
{
    // Called by a script, this emits the wrapper's signal only; the onclick handler hangs on the
    // Qt button's own signal.
    emit clicked();
}

WzScriptCheckBox::WzScriptCheckBox(WzScriptUI *panel, const QString &text)
    : WzScriptChangingWidget(panel, new QCheckBox(text))
    , m_text(text)
{
    // Connected ahead of the handler, so the changed signal is emitted before onchange runs.
    connect(checkBox(), &QCheckBox::stateChanged, this, &WzScriptCheckBox::doChange);
    runHandlerOn(checkBox(), &QCheckBox::stateChanged);
}

QCheckBox *WzScriptCheckBox::checkBox() const
{
    return static_cast<QCheckBox *>(widget());
}

void WzScriptCheckBox::setText(const QString &text)
{
    m_text = text;
    if (checkBox())
        checkBox()->setText(text);
}

QJSValue WzScriptCheckBox::checked() const
{
    return checkBox() && checkBox()->isChecked();
}

void WzScriptCheckBox::setChecked(const QJSValue &checked)
{
    // Script rules for truth apply: 0 and "" uncheck the box, but the text "false" checks it
    // because it is not empty.
    if (checkBox())
        checkBox()->setChecked(checked.toBool());
}

// The initial text is set before the signals are connected, so it does not count as a change.
WzScriptLineEdit::WzScriptLineEdit(WzScriptUI *panel, const QString &text)
    : WzScriptChangingWidget(panel, new QLineEdit(text))
{
    connect(lineEdit(), &QLineEdit::textChanged, this, &WzScriptLineEdit::doChange);
    runHandlerOn(lineEdit(), &QLineEdit::textChanged);
}

QLineEdit *WzScriptLineEdit::lineEdit() const
{
    return static_cast<QLineEdit *>(widget());
}

QString WzScriptLineEdit::text() const
{
    return lineEdit() ? lineEdit()->text() : QString();
}

void WzScriptLineEdit::setText(const QString &text)
{
    // textChanged also reports changes made here, so a handler that sets a different text in its
    // own field runs again. Setting the same text sends nothing.
    if (lineEdit())
        lineEdit()->setText(text);
}
