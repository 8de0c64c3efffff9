#pragma once

#include <QStringList>

#include <optional>

// The serial ports the port choosers of turntable scripts offer: the system's, by name.
namespace WzSerialPortList {
QStringList availablePorts();
// Offers these ports in place of the system's (tests offer pseudo-terminals, which the system
// does not list); nothing brings the system's back.
void replaceAvailablePorts(const std::optional<QStringList> &ports);
} // namespace WzSerialPortList
