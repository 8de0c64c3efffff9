/*
 * Fills a panel with a label, a nested layout of two labels and a stretch, clears it, and looks at
 * what is left. The labels must end up hidden but still owned by the panel, whichever mode is
 * used. The mode decides whether the nested layout is deleted or handed back empty.
 */
#include "image/widgets/wzlayoututils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class TestLayoutUtils : public QObject
{
    Q_OBJECT
private slots:
    void clearLayout_data();
    void clearLayout();
};

void TestLayoutUtils::clearLayout_data()
{
    QTest::addColumn<bool>("deleteItems");
    QTest::newRow("delete items") << true;
    QTest::newRow("keep items") << false;
}

void TestLayoutUtils::clearLayout()
{
    QFETCH(bool, deleteItems);

    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    auto *top = new QLabel(QStringLiteral("top"));
    layout->addWidget(top);
    auto *nested = new QHBoxLayout;
    auto *left = new QLabel(QStringLiteral("left"));
    auto *right = new QLabel(QStringLiteral("right"));
    nested->addWidget(left);
    nested->addWidget(right);
    layout->addLayout(nested);
    // A stretch is an item with neither widget nor layout, and it has to go too for the count to
    // reach 0.
    layout->addStretch();
    panel.show();
    QVERIFY(left->isVisible());
    // QPointer turns null when its object is deleted, so it can be examined after either mode.
    const QPointer<QHBoxLayout> nestedGuard(nested);

    ::clearLayout(layout, deleteItems);

    QCOMPARE(layout->count(), 0);
    for (QLabel *label : {top, left, right}) {
        QVERIFY(!label->isVisible());
        QCOMPARE(label->parentWidget(), &panel); // closed, not deleted
    }
    QCOMPARE(nestedGuard.isNull(), deleteItems);
    if (!deleteItems) {
        QCOMPARE(nestedGuard->count(), 0);
        delete nestedGuard.data(); // a kept nested layout belongs to the caller
    }
}

QTEST_MAIN(TestLayoutUtils)
#include "tst_layoututils.moc"
