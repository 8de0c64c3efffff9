#include "widgets/wzscreenfit.h"

#include <QApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace {

// The frame assumed for a window while none of the program's windows has a frame to compare
// with: a title bar and thin borders, rather more than window managers draw.
const QMargins AssumedFrame(8, 32, 8, 8);
// Wider sides are no frame but a window caught while the window system places it.
constexpr int MaxFrameSide = 64;

// The window's frame as the window system reports it; null while it knows none.
QMargins frameMarginsOf(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    for (const int side : {frame.left(), frame.top(), frame.right(), frame.bottom()}) {
        if (side < 0 || side > MaxFrameSide)
            return {};
    }
    return frame;
}

// The window's frame, or before the window system has framed it (before its first show) the
// frame of its parent's window or of another shown window that is not maximised: window
// managers give the windows of one program alike frames.
QMargins expectedFrameMargins(const QWidget *window)
{
    if (const QMargins own = frameMarginsOf(window); !own.isNull())
        return own;
    QList<const QWidget *> others;
    if (const QWidget *parent = window->parentWidget())
        others << parent->window();
    for (const QWidget *widget : QApplication::topLevelWidgets())
        others << widget;
    for (const QWidget *other : std::as_const(others)) {
        // A maximised window's frame has no borders.
        if (other == window || !other->isVisible() || other->isMaximized() || other->isFullScreen()
            || other->windowType() == Qt::Popup || other->windowType() == Qt::ToolTip)
            continue;
        if (const QMargins margins = frameMarginsOf(other); !margins.isNull())
            return margins;
    }
    return AssumedFrame;
}

} // namespace

QRect fittedGeometry(QRect rect, const QRect &available)
{
    rect.setSize(rect.size().boundedTo(available.size()));
    rect.moveLeft(qBound(available.left(), rect.left(), available.right() - rect.width() + 1));
    rect.moveTop(qBound(available.top(), rect.top(), available.bottom() - rect.height() + 1));
    return rect;
}

void fitToAvailableScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen || window->isMaximized() || window->isFullScreen())
        return;
    const QMargins frame = expectedFrameMargins(window);
    const QRect outer = window->geometry().marginsAdded(frame);
    const QRect fitted = fittedGeometry(outer, screen->availableGeometry());
    // A window that cannot be made smaller than the area keeps its top-left corner in it.
    if (fitted != outer)
        window->setGeometry(fitted.marginsRemoved(frame));
}

QSize roomOnScreen(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return {};
    return screen->availableGeometry().marginsRemoved(expectedFrameMargins(window)).size();
}
