/*
 * Draws a clickable title bar that shows or hides the content widget given to it. A press changes
 * the open and solo states, applies them to the content and emits signals; release or leaving
 * restores the frame. Solo mode and opening all sections are only announced here, and their effect
 * on other sections is left to whoever receives the signals.
 */
#include "widgets/controls/wzcollapseheader.h"

#include "image/widgets/wzhidpipixmap.h"
#include "widgets/controls/wzdarktheme.h"
#include "widgets/controls/wzrichtextguard.h"
#include "widgets/editors/wzfieldplace.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QToolTip>
#include <QTransform>

namespace {
constexpr int IconSize = 12;
}

WzCollapseHeader::WzCollapseHeader(const QString &title, QWidget *content, QWidget *parent)
    : QFrame(parent)
    , content(content)
    , m_title(title)
    , rightToLeft(QApplication::layoutDirection() == Qt::RightToLeft)
{
    const bool darkTheme = darkThemeEnabled();
    soloImage =
        QPixmap(darkTheme ? QStringLiteral(":/images/solomode_bright.png") : QStringLiteral(":/images/solomode.png"));
    closedTriangle = hiDpiPixmap(this, QStringLiteral(":/images/triangle.png"), QSize(IconSize, IconSize));
    // A quarter turn of the closed image. The pixel ratio is copied over so that both are drawn at
    // the same size.
    openTriangle = closedTriangle.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    openTriangle.setDevicePixelRatio(closedTriangle.devicePixelRatio());
    if (rightToLeft) {
        // Turned once more, so the closed triangle is a half turn from the loaded image and points
        // the other way.
        closedTriangle = openTriangle.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
        closedTriangle.setDevicePixelRatio(openTriangle.devicePixelRatio());
    }
    setFixedHeight(25);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, move events come only while a button is held, and the tooltip would not
    // show on hovering.
    setMouseTracking(true);
    setAutoFillBackground(true);
    if (darkTheme)
        setBackgroundRole(QPalette::Base);
    // A value waiting in a closed section opens it, as a click on the header does.
    if (content)
        setFieldPlace(content, {{}, [this](QWidget *, const WzFieldSubject &) {
                                    // isVisible is also false while an ancestor is hidden, so an
                                    // open section then still goes through the steps below and
                                    // emits toggled.
                                    if (open && this->content && this->content->isVisible())
                                        return;
                                    open = true;
                                    showContent();
                                    updateFrameStyle();
                                    update();
                                    emit toggled(true);
                                }});
}

void WzCollapseHeader::updateFrameStyle()
{
    // The flat frame marks a section that is both solo and closed; any other state is raised.
    setFrameStyle(soloMode && !open ? QFrame::Panel | QFrame::Plain : QFrame::Panel | QFrame::Raised);
}

void WzCollapseHeader::showContent()
{
    if (content)
        content->setVisible(open);
}

void WzCollapseHeader::setOpen(bool value, bool force)
{
    open = value;
    // Closing hides the content at once, but opening shows it only with force; otherwise just the
    // header changes. toggled is not emitted.
    if (!open || force)
        showContent();
    updateFrameStyle();
    update();
}

void WzCollapseHeader::setSoloMode(bool v)
{
    // Emits nothing, unlike a press, so a receiver of toggleSoloMode can call this without setting
    // off another signal.
    soloMode = v;
    updateFrameStyle();
    update();
}

void WzCollapseHeader::setVisible(bool visible)
{
    QFrame::setVisible(visible);
    // Showing the header must not reveal the content of a closed section.
    if (content)
        content->setVisible(visible && open);
}

bool WzCollapseHeader::overSoloButton(const QPoint &pos) const
{
    // Must match where paintEvent draws the icon. At height 25 top is 6, so y from 7 to 17 counts;
    // at width 200 x runs from 181 to 191.
    const int top = (height() - IconSize) / 2;
    if (pos.y() <= top || pos.y() >= top + IconSize)
        return false;
    if (rightToLeft)
        return pos.x() >= 9 && pos.x() <= 19;
    return pos.x() > width() - 20 && pos.x() < width() - 8;
}

void WzCollapseHeader::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int h = height();
    const int w = width();
    const int iconTop = (h - IconSize) / 2;
    // 5 pixels from the leading edge: on the right that is w - 17, the icon being 12 wide.
    painter.drawPixmap(rightToLeft ? w - 17 : 5, iconTop, open ? openTriangle : closedTriangle);
    painter.setPen(palette().color(QPalette::ButtonText));
    // Leaves 25 pixels on either side for the triangle and the solo icon.
    const QRect titleRect(25, (h - 15) / 2, w - 50, 15);
    if (rightToLeft) {
        painter.setLayoutDirection(Qt::RightToLeft);
        painter.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter, m_title);
    } else {
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    }
    if (hover)
        painter.drawPixmap(QRect(rightToLeft ? 8 : w - 20, iconTop, IconSize, IconSize), soloImage);
}

void WzCollapseHeader::mousePressEvent(QMouseEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Control comes before the other cases and leaves this header's own state alone; the signal
    // carries the state wanted for all sections.
    if (modifiers & Qt::ControlModifier) {
        emit toggleAllOpen(!open);
        return;
    }
    if (overSoloButton(event->position().toPoint())) {
        soloMode = !soloMode;
        emit toggleSoloMode(soloMode);
        // The solo button leaves the section open, even when it switches solo off.
        open = true;
    } else if (modifiers & Qt::AltModifier) {
        soloMode = !soloMode;
        emit toggleSoloMode(soloMode);
        // Alt on an open section turns solo on and keeps it open; a second Alt press turns solo
        // off and closes it.
        open = soloMode ? true : !open;
    } else {
        open = !open;
    }
    showContent();
    // Stays sunken until the release or until the pointer leaves.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Sent last, when the content already has its new visibility.
    emit toggled(open);
}

void WzCollapseHeader::mouseReleaseEvent(QMouseEvent *)
{
    updateFrameStyle();
    update();
}

void WzCollapseHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (overSoloButton(event->position().toPoint()))
        WzRichTextGuard::showToolTip(event->globalPosition().toPoint(), tr("Toggle Solo Mode"), this);
    else
        QToolTip::hideText();
}

void WzCollapseHeader::enterEvent(QEnterEvent *)
{
    hover = true;
    update();
}

void WzCollapseHeader::leaveEvent(QEvent *)
{
    // Restores the resting frame, so the sunken look does not outlast the pointer.
    updateFrameStyle();
    hover = false;
    update();
}
