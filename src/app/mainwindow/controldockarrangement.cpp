#include "app/mainwindow/controldockarrangement.h"

#include <QDockWidget>
#include <QEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// Distance of the docks from the area's edges and from each other.
constexpr int dockMargin = 16;
// What a window manager may shift a window it places: no move of the user's.
constexpr int placementSlack = 4;

} // namespace

ControlDockArrangement::ControlDockArrangement(QObject *parent)
    : QObject(parent)
{
}

void ControlDockArrangement::add(QDockWidget *dock)
{
    m_docks.removeAll(nullptr);
    m_docks.append(dock);
    dock->installEventFilter(this);
    arrangeLater();
}

bool ControlDockArrangement::eventFilter(QObject *watched, QEvent *event)
{
    // A dock that comes, goes or grows (once its panels are filled) makes room anew.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide)
        arrangeLater();
    return QObject::eventFilter(watched, event);
}

void ControlDockArrangement::arrangeLater()
{
    if (std::exchange(m_pending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        arrange();
    });
}

bool ControlDockArrangement::standsWherePut(const QDockWidget *dock) const
{
    const auto place = m_places.constFind(dock);
    return place == m_places.cend() || (dock->pos() - *place).manhattanLength() <= placementSlack;
}

void ControlDockArrangement::arrange()
{
    if (!m_area)
        return;
    // From the area's top and right down to the screen's bottom: a picture too small for the
    // docks leaves them room over what is below it rather than over each other.
    const QRect picture(m_area->mapToGlobal(QPoint(0, 0)), m_area->size());
    const QRect screen = m_area->screen() ? m_area->screen()->availableGeometry() : picture;
    const QRect area(QPoint(screen.left(), picture.top()), QPoint(picture.right(), screen.bottom()));
    int right = area.right() - dockMargin;
    int top = area.top() + dockMargin;
    int columnWidth = 0;
    for (const QPointer<QDockWidget> &dock : std::as_const(m_docks)) {
        if (!dock || !dock->isVisible() || !dock->isFloating() || !standsWherePut(dock))
            continue;
        const QSize size = dock->frameGeometry().size();
        if (columnWidth > 0 && top + size.height() > area.bottom()) {
            right -= columnWidth + dockMargin;
            top = area.top() + dockMargin;
            columnWidth = 0;
        }
        const QPoint place(std::max(area.left() + dockMargin, right - size.width()), top);
        m_places.insert(dock, place);
        if (dock->pos() != place)
            dock->move(place);
        top += size.height() + dockMargin;
        columnWidth = std::max(columnWidth, size.width());
    }
}
