/*
 * Composes the tool tip once, at construction, and lets the presence of documentation decide both
 * the cursor and the added line about clicking.
 */
#include "widgets/controls/wzinfoicon.h"

#include "image/widgets/wzhidpipixmap.h"
#include "widgets/controls/wzrichtextguard.h"

WzInfoIcon::WzInfoIcon(const QString &toolTip, const QString &documentation, const QString &secondReference,
                       QWidget *parent)
    : QLabel(parent)
    , m_documentation(documentation)
    , m_secondReference(secondReference)
{
    QString tip = toolTip;
    if (!documentation.isEmpty()) {
        setCursor(Qt::PointingHandCursor);
        // Without a hint the added line stands alone, with no blank line above it.
        if (!tip.isEmpty())
            tip += QLatin1Char('\n');
        tip += tr("(Click the info icon to see the documentation.)");
    } else {
        setCursor(Qt::WhatsThisCursor);
    }
    setToolTip(tip);
    setPixmap(hiDpiPixmap(this, QStringLiteral(":/images/about.png"), QSize(18, 18)));
}

void WzInfoIcon::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Takes the text from toolTip(), so a click shows what hovering would, without the delay.
    WzRichTextGuard::showToolTip(mapToGlobal(QPoint(0, 0)), toolTip(), this);
    emit clicked();
}
