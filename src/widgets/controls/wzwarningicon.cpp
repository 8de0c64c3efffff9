/*
 * One flag, renewed with every new warning text, decides the tool tip, the cursor and whether a
 * click asks for a fix.
 */
#include "widgets/controls/wzwarningicon.h"

#include "image/widgets/wzhidpipixmap.h"

WzWarningIcon::WzWarningIcon(const QString &message, const QString &details, QWidget *parent)
    : QLabel(parent)
{
    setWarning(message, details);
    setPixmap(hiDpiPixmap(this, QStringLiteral(":/images/warning.png"), QSize(18, 18)));
}

void WzWarningIcon::setWarning(const QString &message, const QString &details)
{
    fixable = !details.isEmpty();
    if (fixable) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside the message is
        // kept as text.
        setToolTip(QStringLiteral("%1\n%2").arg(message, details));
        setCursor(Qt::PointingHandCursor);
    } else {
        setToolTip(message);
        setCursor(Qt::ArrowCursor);
    }
}

void WzWarningIcon::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (fixable)
        emit fixMe();
    emit clicked();
}
