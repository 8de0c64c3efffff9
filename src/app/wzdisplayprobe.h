#pragma once

#include <QStringList>

// Why none of the platforms Qt will try can open windows, asked before the application exists
// (Qt aborts the program when it cannot): one clause for each, such as "the X11 display :1
// (DISPLAY) cannot be reached"; empty when one can. A platform that needs no display server
// (offscreen, a frame buffer, VNC) always can; X11 can when its display (named by -display or
// DISPLAY) answers; Wayland when its display (named by WAYLAND_DISPLAY) answers and Qt's
// Wayland platform plugin is installed. Without a chosen platform Qt tries Wayland where one is
// named, then X11. arguments is the whole command line; of it, -platform, -display and
// -platformpluginpath count.
QStringList displayObstacles(const QStringList &arguments);

inline bool displayAvailable(const QStringList &arguments)
{
    return displayObstacles(arguments).isEmpty();
}
