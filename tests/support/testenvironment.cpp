// Linked into every test executable: runs as soon as the application object exists,
// before any test touches settings or standard folders.
#include <QCoreApplication>
#include <QStandardPaths>

static void isolateTestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("RotavistaTests"));
    QCoreApplication::setApplicationName(QStringLiteral("rotavista-tests"));
}
Q_COREAPP_STARTUP_FUNCTION(isolateTestEnvironment)
