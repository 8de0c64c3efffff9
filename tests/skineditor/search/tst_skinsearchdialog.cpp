// The skin search window: its controls and modes, the rows and their order, the refresh
// cycle (which moves leave out), clicks on rows, and the list of the skin's warnings
// following the skin.

#include "skineditor/search/searchdialogtesting.h"
#include "skineditor/search/widgets/skinsearcheditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// An editor window that counts what the search window asks of it.
class FakeSearchEditor : public QWidget, public SkinSearchEditor
{
public:
    void showActiveElementInTree() override { ++treeReveals; }
    void scrollToActiveElement() override { ++canvasReveals; }
    int treeReveals = 0;
    int canvasReveals = 0;
};

// Finds messages such as "No results" by their centred alignment, which tells them from the labels
// inside rows. It asks isHidden and not isVisible because most tests never show the dialog, and a
// child of an unshown window is not visible even if nothing has hidden it.
QStringList labelTexts(const DlgSkinSearch &dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (!label->isHidden() && label->alignment() == Qt::AlignCenter)
            texts << label->text();
    }
    return texts;
}

// A QLabel is a QFrame too, so the search for frames also returns the labels; the test for the
// HLine shape leaves the dividers.
int lineCount(const DlgSkinSearch &dialog)
{
    int lines = 0;
    for (const QFrame *frame : dialog.findChildren<QFrame *>()) {
        if (frame->frameShape() == QFrame::HLine && !frame->isHidden())
            ++lines;
    }
    return lines;
}

// The rows for "count" searched everywhere, without exact match: elements breadth first, which
// puts inner after marker although its parent list comes earlier, then the variables. The numbers
// are hit kinds in the order found, so a change of order fails as well.
const QStringList everywhereCount{QStringLiteral("title:26,2,8,11,10"), QStringLiteral("btnCount:1,3"),
                                  QStringLiteral("list:17,18,15"),      QStringLiteral("marker:16"),
                                  QStringLiteral("inner:11"),           QStringLiteral("$count:32,33"),
                                  QStringLiteral("$label:34,8,10,9")};

} // namespace

class TestSkinSearchDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        silenceUndoLog();
        // QSignalSpy keeps signal arguments as QVariant, so the pointer type has to be known to
        // the meta-type system before variableRowSelectsTheVariable reads one back.
        qRegisterMetaType<SkinVariable *>();
    }

    void controlsAndModes()
    {
        SearchDialogFixture f;
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Search Skin"));
        const auto *scopes = f.dialog.findChild<QComboBox *>(QStringLiteral("scopeCombo"));
        QList<int> values;
        // The scope is the item's data and not its index: index 2 holds scope 3, and scope 2 comes
        // at index 4.
        for (int i = 0; i < scopes->count(); ++i)
            values << scopes->itemData(i).toInt();
        QCOMPARE(values, QList<int>({0, 1, 3, 4, 2, 5, 6, 7}));
        // Enter in a field presses nothing.
        for (const QPushButton *button : f.dialog.findChildren<QPushButton *>())
            QVERIFY(!button->isDefault() && !button->autoDefault());

        f.dialog.setWarningsMode(true);
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Skin Warnings"));
        QVERIFY(f.dialog.findChild<QWidget *>(QStringLiteral("searchBar"))->isHidden());
        // The search starts while warnings mode is still on, to check that searchFor leaves that
        // mode by itself and brings the search bar back.
        f.search(WzSkinSearch::Everywhere, QStringLiteral("count"), false);
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Search Skin"));
        QVERIFY(!f.dialog.findChild<QWidget *>(QStringLiteral("searchBar"))->isHidden());
        QVERIFY(!f.dialog.warningsMode());
    }

    void rowsAndLines()
    {
        SearchDialogFixture f;
        f.search(WzSkinSearch::Everywhere, QStringLiteral("count"), false);
        QCOMPARE(f.rows(), everywhereCount);
        // Lines stand between rows only: seven rows have six lines.
        QCOMPARE(lineCount(f.dialog), everywhereCount.size() - 1);
        QCOMPARE(labelTexts(f.dialog), QStringList());

        // A second search in the same window, so that rows and lines left over from the first
        // would show up here.
        f.search(WzSkinSearch::Everywhere, QStringLiteral("zebra"), false);
        QCOMPARE(f.rows(), QStringList());
        QCOMPARE(lineCount(f.dialog), 0);
        QCOMPARE(labelTexts(f.dialog), QStringList({QStringLiteral("No results")}));
    }

    void shortTexts_data()
    {
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("labels");
        // The letter occurs in "count", so a search for a part of a field would find rows. No rows
        // and no message mean that the search was not run, while the exact one ran and found
        // nothing.
        QTest::newRow("too short") << false << QStringList();
        QTest::newRow("exact searches one character") << true << QStringList({QStringLiteral("No results")});
    }

    void shortTexts()
    {
        QFETCH(bool, exact);
        SearchDialogFixture f;
        f.search(WzSkinSearch::Everywhere, QStringLiteral("c"), exact);
        QCOMPARE(f.rows(), QStringList());
        QTEST(labelTexts(f.dialog), "labels");
    }

    // The first key refreshes at once; the rest of the typing is served by one refresh at
    // the end of the quiet period.
    void typingRefreshesAfterTheQuietPeriod()
    {
        SearchDialogFixture f;
        auto *edit = f.dialog.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
        for (const QString &typed : {QStringLiteral("c"), QStringLiteral("co"), QStringLiteral("cou"),
                                     QStringLiteral("coun"), QStringLiteral("count")})
            edit->setText(typed);
        // The refresh at the first key saw just "c", which is too short to search, so the list is
        // still empty although the field already holds "count".
        QCOMPARE(f.rows(), QStringList());
        QTRY_COMPARE(f.rows(), everywhereCount);
    }

    // A click changes the selection, which asks for refreshes while the row still handles
    // the click: the row lives until the click has been handled, then the list is rebuilt.
    void clickSelectsAndRefreshesAfterItsEvent()
    {
        // Declared before the fixture, so that the dialog, which is given this window, is
        // destroyed first.
        FakeSearchEditor editor;
        SearchDialogFixture f(&editor);
        f.dialog.show();
        f.search(WzSkinSearch::Everywhere, QStringLiteral("count"), false);
        // Past the quiet period, a refresh would run at once.
        QTRY_VERIFY(!f.dialog.findChild<QTimer *>(QStringLiteral("searchTimer"))->isActive());
        // A QPointer turns null when its widget is deleted, which lets the test watch for the
        // row's end without touching a deleted object.
        QPointer<SearchResultWidget> clicked = f.row(QStringLiteral("btnCount"));
        QLabel *hitLabel = clicked->findChildren<QLabel *>().last();
        // The click lands on a label inside the row, so it has to reach the row through its child.
        QTest::mouseClick(hitLabel, Qt::LeftButton);
        QCOMPARE(f.model->activeElement(), SkinElementSPtr(f.button));
        QCOMPARE(f.model->selection, QList<SkinElementSPtr>({f.button}));
        QCOMPARE(editor.treeReveals, 1);
        QCOMPARE(editor.canvasReveals, 1);
        // No event loop has run since the click, so the row must still be listed. The wait below
        // lets events run, and the rebuild with them.
        QVERIFY(f.dialog.resultWidgets().contains(clicked.data()));
        QTRY_VERIFY(clicked.isNull());
        QCOMPARE(f.rows(), everywhereCount);
    }

    // Places and sizes are not searched: moving or resizing an element with the keys leaves
    // the rows as they are, ticks included, where a refresh for each key would search the
    // whole skin; a new ID is a hit that changes, and the list follows.
    void movesLeaveTheRowsAsTheyAre()
    {
        SearchDialogFixture f;
        // Selected before the search and the wait, so that a refresh asked for by the selection is
        // over before the row's pointer is taken.
        f.model->selectOnly(f.button);
        f.search(WzSkinSearch::Everywhere, QStringLiteral("count"), false);
        const QTimer *quietPeriod = f.dialog.findChild<QTimer *>(QStringLiteral("searchTimer"));
        QTRY_VERIFY(!quietPeriod->isActive());
        f.dialog.setReplaceMode(true);
        SearchResultWidget *row = f.row(QStringLiteral("btnCount"));
        const SearchResult *hit = row->results().first();
        // New rows start with their boxes ticked, so a box that stays unticked shows that the row
        // was not rebuilt.
        row->tickBox(hit)->setChecked(false);

        f.controller->slotMoveSelectedElements(1, 0);
        f.controller->slotResizeSelectedElements(0, 0, 10, 10);
        f.stack.undo();
        QCOMPARE(f.row(QStringLiteral("btnCount")), row);
        QVERIFY(!row->tickBox(hit)->isChecked());
        // Without this check the comparisons above could pass merely because a refresh was still
        // waiting for its timer.
        QVERIFY(!quietPeriod->isActive());
        QCOMPARE(f.rows(), everywhereCount);

        auto renamed = carrier<SkinElementRectangle>(f.model);
        renamed->setId(QStringLiteral("btnTotal"));
        f.controller->slotModifyElement(f.button, renamed, SkinPropertyIds::PropId);
        // The quiet period is over, so the refresh runs at once and needs no wait here. It
        // replaces the rows, so row and hit must not be used from here on. "btnTotal" no longer
        // contains "count", which drops the ID's hit of kind 1 and leaves the URL's, kind 3.
        QVERIFY(!f.row(QStringLiteral("btnCount")));
        QCOMPARE(searchHitsLine(f.row(QStringLiteral("btnTotal"))->results()), QStringLiteral("btnTotal:3"));
    }

    void variableRowSelectsTheVariable()
    {
        SearchDialogFixture f;
        f.dialog.show();
        f.search(WzSkinSearch::Variables, QStringLiteral("count"), true);
        // Created after the search, so that it records the signals of the click alone.
        QSignalSpy selected(f.model.data(), &SkinModel2::variableSelected);
        QTest::mouseClick(f.row(QStringLiteral("$count")), Qt::LeftButton);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().value<SkinVariable *>(), f.count);
    }

    void doubleClickHidesTheWindow()
    {
        SearchDialogFixture f;
        f.dialog.show();
        f.search(WzSkinSearch::Everywhere, QStringLiteral("count"), false);
        // A double click comes after the press of a first click.
        QTest::mouseClick(f.row(QStringLiteral("marker")), Qt::LeftButton);
        // The row is looked up again, because the first click asks for a refresh and that replaces
        // the rows.
        QTest::mouseDClick(f.row(QStringLiteral("marker")), Qt::LeftButton);
        QVERIFY(f.dialog.isHidden());
        QCOMPARE(f.model->activeElement(), SkinElementSPtr(f.marker));
    }

    void tickBoxes()
    {
        SearchDialogFixture f;
        f.search(WzSkinSearch::Everywhere, QStringLiteral("count"), false);
        f.dialog.setReplaceMode(true);
        SearchResultWidget *row = f.row(QStringLiteral("title"));
        const SearchResult *notes = row->results().first();
        for (const SearchResult *hit : row->results()) {
            // Visibility is asked relative to the row, since the dialog is never shown in this
            // test and isVisible would be false for any box.
            QVERIFY(row->tickBox(hit)->isVisibleTo(row));
            QVERIFY(row->tickBox(hit)->isChecked());
        }
        row->tickBox(notes)->setChecked(false);
        // The box writes to the hit it stands for, and its neighbour keeps its own state.
        QVERIFY(!notes->selected);
        QVERIFY(row->results().at(1)->selected);
        row->tickBox(notes)->setChecked(true);
        QVERIFY(notes->selected);
        f.dialog.setReplaceMode(false);
        QVERIFY(!row->tickBox(notes)->isVisibleTo(row));
    }

    void warningsFollowEditAndUndo()
    {
        SearchDialogFixture f;
        auto ghost = addElement<SkinElementRectangle>(f.model, QStringLiteral("ghost"));
        addSearchAction(ghost, SearchTestActionShow, QStringLiteral("missing"));
        // Changes the condition behind the controller's back, so the warnings have to be collected
        // by hand before the window lists them.
        f.label->logicBlock->expressions.first()->conditions.first()->variableName = QStringLiteral("nothere");
        f.model->collectElementWarnings();
        f.model->collectVariableWarnings();
        f.dialog.setWarningsMode(true);
        const QStringList warnings{QStringLiteral("ghost:0"), QStringLiteral("$label:0")};
        QCOMPARE(f.rows(), warnings);
        QCOMPARE(f.row(QStringLiteral("ghost"))->results().first()->text,
                 QStringLiteral("This element contains actions with invalid target elements."));
        QCOMPARE(f.row(QStringLiteral("$label"))->results().first()->text,
                 QStringLiteral("This variable has a logic block with invalid variables."));

        // A copy is corrected, so the skin's own action still aims at "missing" until the
        // controller puts the copy in its place. No call collects the warnings after this: the
        // list has to follow the edit and the undo by itself.
        auto fixed = SkinElementActionSPtr::create(*ghost->actions.first());
        fixed->actionTarget = QStringLiteral("title");
        f.controller->slotModifyAction(ghost, fixed, 0);
        QTRY_COMPARE(f.rows(), QStringList({QStringLiteral("$label:0")}));
        f.stack.undo();
        QTRY_COMPARE(f.rows(), warnings);
    }

    // The fixture's references all lead to something that exists, so the list is empty, and its
    // message differs from that of a search without hits.
    void skinWithoutWarnings()
    {
        SearchDialogFixture f;
        f.dialog.setWarningsMode(true);
        QCOMPARE(f.rows(), QStringList());
        QCOMPARE(labelTexts(f.dialog), QStringList({QStringLiteral("No warnings")}));
    }
};

QTEST_MAIN(TestSkinSearchDialog)
#include "tst_skinsearchdialog.moc"
