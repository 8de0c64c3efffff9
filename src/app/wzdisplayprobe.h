#pragma once

#include <QStringList>

struct xcb_connection_t;

// Why none of the platforms Qt will try can open windows, asked before the application exists
// (Qt aborts the program when it cannot): one clause for each, such as "the X11 display :1
// (DISPLAY) cannot be reached"; empty when one can. A platform that needs no display server
// (offscreen, a frame buffer, VNC) always can; X11 can when its display (named by -display or
// DISPLAY) answers; Wayland when its display (named by WAYLAND_DISPLAY) answers and Qt's
// Wayland platform plugin is installed. Without a chosen platform Qt tries Wayland where one is
// named, then X11. arguments is the whole command line; of it, -platform, -display and
// -platformpluginpath count.
//
// The connection the check made to the X11 display it found stays open for the probe's life:
// an X server whose last client leaves resets itself and drops the connections that arrive
// meanwhile, Qt's own among them. Keep the probe until the application has its connection.
class WzDisplayProbe
{
public:
    explicit WzDisplayProbe(const QStringList &arguments);
    ~WzDisplayProbe();
    WzDisplayProbe(const WzDisplayProbe &) = delete;
    WzDisplayProbe &operator=(const WzDisplayProbe &) = delete;

    const QStringList &obstacles() const { return m_obstacles; }
    bool available() const { return m_obstacles.isEmpty(); }

private:
    QString x11Obstacle(const QStringList &arguments);

    QStringList m_obstacles;
    xcb_connection_t *m_x11Connection = nullptr;
};
