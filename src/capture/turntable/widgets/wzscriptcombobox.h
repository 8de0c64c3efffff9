#pragma once

#include "capture/turntable/widgets/wzscriptwidget.h"

#include <QBluetoothDeviceInfo>
#include <QRegularExpression>
#include <QVariant>

class QComboBox;
class WzBleDeviceDiscovery;

// A choice of items, each showing a text and carrying a value. Scripts read and set the value
// with the methods currentValue() and setCurrentValue(), or through the property currentvalue:
// a property and a method of one name cannot both be seen by a script.
class WzScriptComboBox : public WzScriptChangingWidget
{
    Q_OBJECT
    Q_PROPERTY(QVariant currentvalue READ currentValue WRITE setCurrentValue)

public:
    explicit WzScriptComboBox(WzScriptUI *panel);

    // The current item's value; invalid (undefined in the script) without a current item.
    Q_INVOKABLE QVariant currentValue() const;
    // Makes the last item with this value current; nothing when no item has it.
    Q_INVOKABLE void setCurrentValue(const QVariant &value);
    Q_INVOKABLE int currentIndex() const;
    Q_INVOKABLE int count() const;
    Q_INVOKABLE void setCurrentIndex(int value);

public slots:
    virtual void addItem(const QString &text, const QVariant &value);

protected:
    QComboBox *comboBox() const;
    void appendItem(const QString &text, const QVariant &value);
};

// The serial ports of the system; the script cannot add items.
class WzScriptPortComboBox : public WzScriptComboBox
{
    Q_OBJECT

public:
    explicit WzScriptPortComboBox(WzScriptUI *panel);

public slots:
    void addItem(const QString &text, const QVariant &value) override;
    void updatePortList();
};

// The Bluetooth LE devices whose names match a filter, found by a search that starts a second
// after the box is made and again on updatePortList. Each item carries the device's address.
class WzScriptBluetoothComboBox : public WzScriptComboBox
{
    Q_OBJECT

public:
    WzScriptBluetoothComboBox(WzScriptUI *panel, const QString &filter);

public slots:
    void addItem(const QString &text, const QVariant &value) override;
    void updatePortList();
    void scanFinished();
    void deviceDiscovered(const QBluetoothDeviceInfo &info);

private:
    QRegularExpression m_filter;
    QPointer<WzBleDeviceDiscovery> m_discovery;
};
