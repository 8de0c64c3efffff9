#include "widgets/controls/wzrichtextguard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QToolTip>

namespace {

// Every label whose code chose no format takes its text as written, from its first polish on: it
// makes its rich text no sooner than it is sized or painted, and a tool tip's label is polished
// before it is given its text.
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
