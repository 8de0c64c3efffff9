#include "widgets/wzrichtextguard.h"

#include "base/wzrichtext.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QToolTip>

namespace {

// Each text of the box whose format Qt would guess (Qt::AutoText) becomes plain text.
void showTextsPlain(QMessageBox &box)
{
    for (QLabel *label : box.findChildren<QLabel *>()) {
        if (label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    }
}

// The tool tip a help event asks for: the widget's, or that of the item of a view under it.
QString toolTipAt(QObject *watched, const QHelpEvent &help, QWidget **shownFor)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return {};
    *shownFor = widget;
    if (auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget()); view && view->viewport() == widget) {
        const QModelIndex index = view->indexAt(help.pos());
        *shownFor = view;
        return index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
    }
    return widget->toolTip();
}

class RichTextGuardFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Before a box is laid out, and whenever it shows again.
        if ((type == QEvent::Polish || type == QEvent::Show) && watched->isWidgetType()) {
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                showTextsPlain(*box);
        } else if (type == QEvent::ToolTip) {
            const auto &help = static_cast<const QHelpEvent &>(*event);
            QWidget *shownFor = nullptr;
            const QString tip = toolTipAt(watched, help, &shownFor);
            // What Qt would take for rich text is shown here, with nothing left in it to load.
            if (!tip.isEmpty() && Qt::mightBeRichText(tip)) {
                QToolTip::showText(help.globalPos(), WzRichText::inertHtml(tip, Qt::RichText), shownFor);
                return true;
            }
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

Q_COREAPP_STARTUP_FUNCTION(installRichTextGuard)
