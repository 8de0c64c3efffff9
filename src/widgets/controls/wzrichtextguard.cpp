#include "widgets/controls/wzrichtextguard.h"

#include "base/wzrichtext.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QToolTip>

namespace {

// What a label shows before it is laid out, sized or painted: a label makes its rich text no
// sooner, and a tool tip's label is polished before it is given its text.
class RichTextGuardFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto *label = qobject_cast<QLabel *>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        }
        return QObject::eventFilter(watched, event);
    }
};

void installRichTextGuard()
{
    WzRichTextGuard::install();
}

} // namespace

void WzRichTextGuard::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    const QString name = QStringLiteral("richTextGuard");
    if (!application || application->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new RichTextGuardFilter(application);
    filter->setObjectName(name);
    application->installEventFilter(filter);
}

void WzRichTextGuard::markOwnRichText(QLabel *label)
{
    label->setTextFormat(Qt::RichText);
}

void WzRichTextGuard::showToolTip(const QPoint &globalPosition, const QString &text, QWidget *widget)
{
    QToolTip::showText(globalPosition, text, widget);
}

Q_COREAPP_STARTUP_FUNCTION(installRichTextGuard)
