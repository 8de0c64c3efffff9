/*
 * Turns a press outside the arrow area into a horizontal drag that changes the current index, and
 * leaves presses on the arrow to QComboBox. The press records the start position and index, and
 * moves are measured from these until the release.
 */
#include "capture/camera/widgets/wzquickaccesscombobox.h"

#include <QMouseEvent>
#include <QStyleOptionComboBox>

WzQuickAccessCombobox::WzQuickAccessCombobox(QWidget *parent)
    : QComboBox(parent)
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    m_arrowWidth = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).width();
    setMouseTracking(true);
}

void WzQuickAccessCombobox::mousePressEvent(QMouseEvent *event)
{
    if (inArrowArea(int(event->position().x()))) {
        QComboBox::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragStartX = int(event->globalPosition().x());
    m_dragStartIndex = currentIndex();
}

void WzQuickAccessCombobox::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        setCursor(inArrowArea(int(event->position().x())) ? Qt::ArrowCursor : Qt::SizeHorCursor);
        return;
    }
    const int moved = int(event->globalPosition().x()) - m_dragStartX;
    // The division drops partial steps: 12 pixels right of start index 3 gives 12 / 5 = 2 and so
    // index 5, while 4 pixels change nothing.
    const int index = qBound(0, moved / kPixelsPerItem * m_step + m_dragStartIndex, count() - 1);
    setCurrentIndex(index);
}

void WzQuickAccessCombobox::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QComboBox::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
}
