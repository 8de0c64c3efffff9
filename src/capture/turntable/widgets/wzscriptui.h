#pragma once

#include <QByteArray>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class WzScriptWidget;
class WzTurntableControl;

// A panel that a turntable script fills with widgets ("setup" or "control"): labels, buttons,
// check boxes, fields, choices and QML views in rows, each row ended by addNewLine. The panel
// owns the wrappers it makes; its widgets appear once the host lays the panel out.
class WzScriptUI : public QObject
{
    Q_OBJECT

public:
    WzScriptUI(WzTurntableControl *host, QWidget *parentWidget);
    ~WzScriptUI() override;

    WzTurntableControl *host() const { return m_host; }
    QWidget *parentWidget() const { return m_parentWidget; }
    // The wrappers in the order added; null marks the end of a row.
    const QList<WzScriptWidget *> &widgets() const { return m_widgets; }

    Q_INVOKABLE QJSValue addLabel(const QString &text);
    Q_INVOKABLE QJSValue addButton(const QString &text);
    Q_INVOKABLE QJSValue addCheckBox(const QString &text);
    Q_INVOKABLE QJSValue addCheckbox(const QString &text) { return addCheckBox(text); }
    Q_INVOKABLE QJSValue addLineEdit(const QString &text);
    Q_INVOKABLE QJSValue addLineedit(const QString &text) { return addLineEdit(text); }
    Q_INVOKABLE QJSValue addComboBox();
    Q_INVOKABLE QJSValue addCombobox() { return addComboBox(); }
    Q_INVOKABLE QJSValue addPortComboBox();
    Q_INVOKABLE QJSValue addPortCombobox() { return addPortComboBox(); }
    Q_INVOKABLE QJSValue addBluetoothComboBox(const QString &filter = QString());
    Q_INVOKABLE QJSValue addBluetoothCombobox(const QString &filter = QString())
    {
        return addBluetoothComboBox(filter);
    }
    Q_INVOKABLE QJSValue addSpinBox(int vMin, int vMax);
    Q_INVOKABLE QJSValue addSpinbox(int vMin, int vMax) { return addSpinBox(vMin, vMax); }
    Q_INVOKABLE QJSValue addDoubleSpinBox(double vMin, double vMax, int precision = 1);
    Q_INVOKABLE QJSValue addDoubleSpinbox(double vMin, double vMax, int precision = 1)
    {
        return addDoubleSpinBox(vMin, vMax, precision);
    }
    Q_INVOKABLE QJSValue addQuick(const QString &url);
    Q_INVOKABLE void addNewLine();
    Q_INVOKABLE void setEnabled(bool v);

    // Lays the widgets out in the grid: a row per line, the first widget of a row in grid
    // column 1, each aligned left; the column after the widest row takes the spare width.
    void addToLayout(QGridLayout *layout) const;

private:
    QJSValue add(WzScriptWidget *wrapper);

    QPointer<QWidget> m_parentWidget;
    QList<WzScriptWidget *> m_widgets;
    WzTurntableControl *m_host;
};
