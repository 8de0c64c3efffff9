#include "capture/turntable/widgets/wzscriptquickwidget.h"

#include "capture/turntable/widgets/wzscriptui.h"

#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickWidget>
#include <QUrl>

namespace {

// Every request of a panel's QML (XMLHttpRequest, remote components) goes nowhere: a panel shows
// a driver's local file and talks to nothing.
class RefusingNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("refused:")));
        return QNetworkAccessManager::createRequest(operation, refused, data);
    }
};

class RefusingNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override { return new RefusingNetworkAccessManager(parent); }
};

QQuickWidget *quickView(WzScriptUI *panel, const QString &path)
{
    static RefusingNetworkAccessManagerFactory refusingFactory;
    auto *view = new QQuickWidget(panel->parentWidget());
    view->engine()->setNetworkAccessManagerFactory(&refusingFactory);
    // file-gate: a turntable script installed with the program or chosen by the user
    view->setSource(QUrl::fromLocalFile(path));
    return view;
}

} // namespace

WzScriptQuickWidget::WzScriptQuickWidget(WzScriptUI *panel, const QString &path)
    : WzScriptWidget(panel, quickView(panel, path))
{
}
