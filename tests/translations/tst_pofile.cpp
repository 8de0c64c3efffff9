#include "translations/pofile.h"

#include <QTest>

class TestPoFile : public QObject
{
    Q_OBJECT
private slots:
    void parsePoText();
};

void TestPoFile::parsePoText()
{
    const TranslationMap map = ::parsePoText(QStringLiteral("msgid \"a\"\nmsgstr \"b\"\n"));
    QCOMPARE(map.value(QStringLiteral("a")), QStringLiteral("b"));
}

QTEST_GUILESS_MAIN(TestPoFile)
#include "tst_pofile.moc"
