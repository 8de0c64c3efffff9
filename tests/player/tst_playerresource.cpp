// The web player the exporter and the preview read from the resources: the script joined from
// its parts, under the one path both use.
#include <QFile>
#include <QTest>

class tst_PlayerResource : public QObject
{
    Q_OBJECT

private slots:
    void resourceIsTheBuiltScript()
    {
        QFile resource(QStringLiteral(":/resources/rotavista_player_gc.js"));
        QVERIFY2(resource.open(QIODevice::ReadOnly), "the player resource is missing");
        QFile built(QStringLiteral(RTV_PLAYER_SCRIPT));
        QVERIFY2(built.open(QIODevice::ReadOnly), RTV_PLAYER_SCRIPT);
        const QByteArray text = resource.readAll();
        QCOMPARE(text, built.readAll());
        // the exporter fills in the version and the page creates the player by this name
        QVERIFY(text.contains("Rotavista-version-###"));
        QVERIFY(text.contains("var rotavistaPlayer = "));
    }
};

QTEST_GUILESS_MAIN(tst_PlayerResource)
#include "tst_playerresource.moc"
