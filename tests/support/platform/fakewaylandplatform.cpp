// Declares itself Qt's Wayland platform and is never loaded: start-up reads only what the
// plugins in a platforms folder declare.
#include <QObject>

class FakeWaylandPlatform : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE
                          "fakewaylandplatform.json")
};

#include "fakewaylandplatform.moc"
