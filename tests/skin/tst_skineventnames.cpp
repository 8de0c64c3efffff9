/*
 * Pins the event name table by a few fixed positions and by rules over its entries, then stores
 * code in a hash by one key and reads it back by another.
 */
#include "skin/skineventnames.h"

#include <QHash>
#include <QSet>
#include <QTest>

class tst_SkinEventNames : public QObject
{
    Q_OBJECT

private slots:
    void table();
    void codeIsFoundUnderTheSameKey();
};

void tst_SkinEventNames::table()
{
    QCOMPARE(skinEventNames.front(), QLatin1String("activate"));
    QCOMPARE(skinEventNames[21], QLatin1String("_init"));
    QCOMPARE(skinEventNames[47], QLatin1String("varchanged_"));
    QCOMPARE(skinEventNames.back(), QLatin1String("exitvr"));
    // A set keeps a repeated name once, so its size falls short of the table's by one for each
    // repeat.
    QSet<QString> texts;
    for (const QLatin1String name : skinEventNames) {
        QVERIFY(!name.isEmpty());
        QCOMPARE(QString(name), QString(name).toLower());
        texts.insert(name);
    }
    // Only "tilesready" and "tilesrequested" come twice.
    QCOMPARE(texts.size(), qsizetype(skinEventNames.size()) - 2);
}

// What an element writer adds under a key, the generator finds under the same key.
void tst_SkinEventNames::codeIsFoundUnderTheSameKey()
{
    QHash<QString, QString> code;
    // The index operator first makes an empty entry, so code can be appended to a key not used
    // before.
    code[skinVariableChangedEvent(QStringLiteral("v"))] += QStringLiteral("a();");
    code[SkinEvent::TilesReady] += QStringLiteral("b();");
    QCOMPARE(code.value(QStringLiteral("varchanged_v")), QStringLiteral("a();"));
    QCOMPARE(code.value(SkinEvent::HandlerTilesReady), QStringLiteral("b();"));
    QCOMPARE(code.value(SkinEvent::TilesReady), QStringLiteral("b();"));
}

QTEST_GUILESS_MAIN(tst_SkinEventNames)
#include "tst_skineventnames.moc"
