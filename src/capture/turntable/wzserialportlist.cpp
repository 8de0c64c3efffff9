/*
 * Asks the system for its port names afresh on each call, unless a replacement list is set.
 */
#include "capture/turntable/wzserialportlist.h"

#include <QSerialPortInfo>

namespace {

std::optional<QStringList> &replacement()
{
    static std::optional<QStringList> ports;
    return ports;
}

} // namespace

namespace WzSerialPortList {

QStringList availablePorts()
{
    // Tests presence, not content: a set but empty list offers no ports.
    if (replacement())
        return *replacement();
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    return names;
}

void replaceAvailablePorts(const std::optional<QStringList> &ports)
{
    replacement() = ports;
}

} // namespace WzSerialPortList
