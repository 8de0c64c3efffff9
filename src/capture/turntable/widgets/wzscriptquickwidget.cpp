#include "capture/turntable/widgets/wzscriptquickwidget.h"

#include "capture/turntable/widgets/wzscriptui.h"
#include "capture/turntable/wzturntablecontrol.h"

#include <QQuickWidget>
#include <QUrl>

namespace {

QQuickWidget *quickView(WzScriptUI *panel, const QString &path)
{
    WzTurntableControl *host = panel->host();
    auto *view = host && host->engine() ? new QQuickWidget(host->engine(), panel->parentWidget())
                                        : new QQuickWidget(panel->parentWidget());
    view->setSource(QUrl::fromLocalFile(path));
    return view;
}

} // namespace

WzScriptQuickWidget::WzScriptQuickWidget(WzScriptUI *panel, const QString &path)
    : WzScriptWidget(panel, quickView(panel, path))
{
}
