/*
 * Wraps a QComboBox for a turntable script and fills it from the script, from the serial ports or
 * from a Bluetooth search. Items reach the script's boxes through addItem, while the port and
 * Bluetooth variants fill themselves from updatePortList. Each change of the current index runs
 * the script's change handler, whether the user, the script or a refill causes it. The box may be
 * deleted before its wrapper, so the methods check the pointer first.
 */
#include "capture/turntable/widgets/wzscriptcombobox.h"

#include "capture/turntable/wzbluetoothbackend.h"
#include "capture/turntable/wzserialportlist.h"
#include "capture/turntable/wzturntablelog.h"

#include <QComboBox>
#include <QDebug>
#include <QTimer>

namespace {

// The first search waits until the panel is up.
constexpr int firstSearchDelayMs = 1000;
// Ten minutes, counted in milliseconds.
constexpr int searchTimeoutMs = 600000;

} // namespace

WzScriptComboBox::WzScriptComboBox(WzScriptUI *panel)
    : WzScriptChangingWidget(panel, new QComboBox)
{
    // Adding the first item to an empty box moves the index from -1 to 0, so that also runs the
    // handler.
    runHandlerOn(comboBox(), &QComboBox::currentIndexChanged);
}

QComboBox *WzScriptComboBox::comboBox() const
{
    return static_cast<QComboBox *>(widget());
}

void WzScriptComboBox::appendItem(const QString &text, const QVariant &value)
{
    if (comboBox())
        comboBox()->addItem(text, value);
}

// Only the text is translated; the value stays as given, so scripts can compare it in any
// language.
void WzScriptComboBox::addItem(const QString &text, const QVariant &value)
{
    appendItem(translatedScriptText(text), value);
}

QVariant WzScriptComboBox::currentValue() const
{
    if (!comboBox() || comboBox()->currentIndex() < 0)
        return QVariant();
    return comboBox()->currentData();
}

void WzScriptComboBox::setCurrentValue(const QVariant &value)
{
    QComboBox *box = comboBox();
    if (!box)
        return;
    // Searching from the end makes the last duplicate win: with the values 5, 7, 5, asking for 5
    // selects index 2.
    for (int i = box->count() - 1; i >= 0; --i) {
        if (box->itemData(i) == value) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

int WzScriptComboBox::currentIndex() const
{
    return comboBox() ? comboBox()->currentIndex() : -1;
}

int WzScriptComboBox::count() const
{
    return comboBox() ? comboBox()->count() : 0;
}

void WzScriptComboBox::setCurrentIndex(int value)
{
    if (comboBox())
        comboBox()->setCurrentIndex(value);
}

WzScriptPortComboBox::WzScriptPortComboBox(WzScriptUI *panel)
    : WzScriptComboBox(panel)
{
    updatePortList();
}

void WzScriptPortComboBox::addItem(const QString &, const QVariant &) {}

void WzScriptPortComboBox::updatePortList()
{
    QComboBox *box = comboBox();
    if (!box)
        return;
    // Read before clear(), which drops the current item. With COM4 remembered and COM3, COM4
    // found, COM3 becomes current when added, then COM4 takes over at index 1.
    const QVariant remembered = currentValue();
    box->clear();
    for (const QString &name : WzSerialPortList::availablePorts()) {
        qCDebug(lcTurntable) << name;
        box->addItem(name, name);
        if (remembered.isValid() && name == remembered.toString())
            box->setCurrentIndex(box->count() - 1);
    }
}

WzScriptBluetoothComboBox::WzScriptBluetoothComboBox(WzScriptUI *panel, const QString &filter)
    : WzScriptComboBox(panel)
    , m_filter(filter.isEmpty() ? QStringLiteral(".*") : filter)
{
    // With this object as context, the timer does nothing if the box is deleted first.
    QTimer::singleShot(firstSearchDelayMs, this, &WzScriptBluetoothComboBox::updatePortList);
}

void WzScriptBluetoothComboBox::addItem(const QString &text, const QVariant &value)
{
    appendItem(text, value);
}

void WzScriptBluetoothComboBox::updatePortList()
{
    // Ends the earlier search object, so its signals cannot arrive beside those of the new one.
    // Items already found stay in the box.
    delete m_discovery.data();
    m_discovery = WzBluetoothBackend::instance()->createDiscovery(this);
    connect(m_discovery, &WzBleDeviceDiscovery::deviceDiscovered, this, &WzScriptBluetoothComboBox::deviceDiscovered);
    connect(m_discovery, &WzBleDeviceDiscovery::finished, this, &WzScriptBluetoothComboBox::scanFinished);
    m_discovery->start(searchTimeoutMs);
}

void WzScriptBluetoothComboBox::scanFinished()
{
    qCDebug(lcTurntable) << "scan finished";
}

void WzScriptBluetoothComboBox::deviceDiscovered(const QBluetoothDeviceInfo &info)
{
    QStringList services;
    for (const QBluetoothUuid &uuid : info.serviceUuids())
        services.append(uuid.toString());
    const QString address = info.address().toString();
    qCDebug(lcTurntable) << "Discovered: " << address << info.name() << info.deviceUuid().toString() << services;
    // Recorded before filtering, so the list also gets devices that this box does not show.
    discoveredBluetoothDevices().append(info);
    QComboBox *box = comboBox();
    // The pattern may match anywhere in the name: "Table" accepts "MyTable 2". The address check
    // keeps a device reported twice from getting two items.
    if (box && m_filter.match(info.name()).hasMatch() && box->findData(address) < 0)
        box->addItem(info.name(), address);
}
