/*
 * Places items in rows at their size hints, with one pass that serves both measuring and placing.
 * A height query runs it without moving anything; setting the geometry runs it for real and keeps
 * the resulting size, which the size hints then report. The layout owns its items until they are
 * taken out.
 */
#include "widgets/controls/wzflowlayout.h"

#include <QWidget>

#include <algorithm>

WzFlowLayout::WzFlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

WzFlowLayout::~WzFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WzFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int WzFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *WzFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *WzFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations WzFlowLayout::expandingDirections() const
{
    return {};
}

bool WzFlowLayout::hasHeightForWidth() const
{
    return true;
}

int WzFlowLayout::heightForWidth(int width) const
{
    // The rectangle's height of 0 has no effect, as the pass reads only its position and width.
    return doLayout(QRect(0, 0, width, 0), true).height();
}

void WzFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    m_size = doLayout(rect, false);
}

QSize WzFlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize WzFlowLayout::minimumSize() const
{
    return m_size;
}

int WzFlowLayout::horizontalSpacing() const
{
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int WzFlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

// A layout's parent is either a widget or another layout, which the second cast relies on. Without
// a parent the result is -1, and doLayout then asks the style of each item's widget.
int WzFlowLayout::smartSpacing(QStyle::PixelMetric metric) const
{
    QObject *owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout *>(owner)->spacing();
}

QSize WzFlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect inner = rect.adjusted(left, top, -right, -bottom);
    int x = inner.x();
    int y = inner.y();
    int lineHeight = 0;
    int widest = 0;

    for (QLayoutItem *item : m_items) {
        const QWidget *widget = item->widget();
        int spaceX = horizontalSpacing();
        if (spaceX == -1 && widget)
            spaceX = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        int spaceY = verticalSpacing();
        if (spaceY == -1 && widget)
            spaceY = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + spaceX;
        // The space after an item does not count against the row. With a width of 100, no margins,
        // spacing 10 and items of 40 × 20, the first two end at 40 and 90; the third would end at
        // 140, beyond 99, and goes to x 0, y 30. A lineHeight of 0 marks a row's start, where an
        // item too wide for the row stays instead of leaving an empty row above it.
        if (nextX - spaceX > inner.right() && lineHeight > 0) {
            widest = std::max(widest, x);
            x = inner.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // The last row's height has not yet been added to y, while the left and top margins are
    // already in x and y.
    return QSize(std::max(widest, x) + right - rect.x(), y + lineHeight + bottom - rect.y());
}
