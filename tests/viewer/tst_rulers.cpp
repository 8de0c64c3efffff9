#include <QTest>
class TestRulers : public QObject { Q_OBJECT private slots: void dummy() {} };
QTEST_MAIN(TestRulers)
#include "tst_rulers.moc"
