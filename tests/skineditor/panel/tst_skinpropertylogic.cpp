#include "skin/elements/skinelementtext.h"
#include "skin/skinelementmodifier.h"
#include "skineditor/logic/modifiereditor.h"
#include "skineditor/logic/modifierstable.h"
#include "skinpanelfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the modifier editor that the next click opens, once it runs.
void answerEditor(int target, int source)
{
    QTimer::singleShot(0, [=] {
        auto *editor = qobject_cast<ModifierEditor *>(QApplication::activeModalWidget());
        QVERIFY(editor);
        editor->targetBox()->setCurrentIndex(editor->targetBox()->findData(target));
        editor->sourceBox()->setCurrentIndex(editor->sourceBox()->findData(source));
        editor->accept();
    });
}

// The table's rows are of equal height: the header, the records and the add row.
QPoint buttonOfRow(ModifiersTable *table, int row, int records)
{
    const int rowHeight = (table->height() - 2) / (records + 2);
    constexpr int ButtonInset = 4;
    return {table->width() - ButtonInset, (row + 1) * rowHeight + rowHeight / 2};
}

} // namespace

class tst_SkinPropertyLogic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPanelTests(); }
    void modifiersSection();
};

void tst_SkinPropertyLogic::modifiersSection()
{
    PanelFixture f;
    f.scroll.setWidgetResizable(true);
    f.scroll.setWidget(f.panel);
    f.scroll.resize(500, 800);
    f.scroll.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.scroll));
    const auto text = f.add<SkinElementText>("label");
    f.select({text});
    ModifiersTable *table = f.panel->modifiers();
    QCOMPARE(table->element(), SkinElementSPtr(text));

    // The add row's button opens the editor; OK is one undo step and the table follows.
    answerEditor(5, 1);
    QTest::mouseClick(table, Qt::LeftButton, {}, buttonOfRow(table, 0, 0));
    QCOMPARE(text->modifiers.size(), 1);
    QCOMPARE(f.stack().count(), 1);
    answerEditor(1, 12);
    QTest::mouseClick(table, Qt::LeftButton, {}, buttonOfRow(table, 1, 1));
    QCOMPARE(text->modifiers.size(), 2);
    QCOMPARE(text->modifiers.at(1)->source, 12);

    // The delete button of the first row removes it; undo brings it back.
    QTest::mouseClick(table, Qt::LeftButton, {}, buttonOfRow(table, 0, 2));
    QCOMPARE(text->modifiers.size(), 1);
    QCOMPARE(text->modifiers.first()->type, 1);
    f.stack().undo();
    QCOMPARE(text->modifiers.size(), 2);
    QCOMPARE(text->modifiers.first()->type, 5);

    // Selected rows are what the controller copies.
    QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(table->width() / 2, buttonOfRow(table, 1, 2).y()));
    QCOMPARE(f.panel->selectedModifiers(), QList<SkinElementModifierSPtr>{text->modifiers.at(1)});

    // Two selected elements: the section is hidden and the table shows no element.
    const auto other = f.add<SkinElementText>("other");
    f.select({text, other});
    QVERIFY(!table->element());
}

QTEST_MAIN(tst_SkinPropertyLogic)
#include "tst_skinpropertylogic.moc"
