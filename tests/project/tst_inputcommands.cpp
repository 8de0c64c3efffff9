/*
 * Drives the edits of a project's input images and grid through WzObjectProjectController and
 * checks the outcome after the edit, after undo and after redo. A table row supplies an edit as a
 * function; checkUndoRedo() runs it and returns the number of undo steps, while names() reduces
 * the grid to a list of texts that is easy to compare. The start is a grid of 4 columns and 2 rows
 * whose images are named 0 to 7, unless setUpController() is given another size. The remaining
 * tests cover merging, grids over the image limit and a command that is still on a stack after its
 * project is gone.
 */
#include "support/commandtestsupport.h"

#include "config/rtvconfigobject.h"

#include <QSignalSpy>

namespace {

// Creates an image for the project without placing it in the grid; inserting it is left to the
// edit under test.
WzObjectImageSPtr named(WzObjectProject &project, const QString &name)
{
    auto image = WzObjectImageSPtr::create(&project);
    image->setFileName(name);
    return image;
}

// Builds the record that slotModifyObjectInput() takes. It always carries a full grid size, also
// for edits that concern something else; the property passed beside it decides what is applied.
// The callers hand the raw pointer on and do not use it afterwards.
WzObjectInput *input(const WzObjectProjectSPtr &project, int columns, int rows, int states = 1)
{
    auto *record = new WzObjectInput(project);
    record->columns = columns;
    record->rows = rows;
    record->states = states;
    return record;
}

// Lists the file names in the order of imageList(), row after row, with "-" for a cell without a
// name. In the 4 x 2 grid, index 5 is therefore row 1, column 1.
QStringList names(const WzObjectProject &project)
{
    QStringList list;
    for (const WzObjectImageSPtr &image : project.imageList())
        list.append(image->fileName().isEmpty() ? QStringLiteral("-") : image->fileName());
    return list;
}

} // namespace

// The input-image and input-settings commands: each applies, undoes and redoes to the same
// project, the grid included, and only edits of the same kind and target merge.
class TestInputCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpProjectTables(&m_warnings); }

    void undoRedo_data();
    void undoRedo();
    void merging_data();
    void merging();
    void columnsRestoreNames();
    void gridBeyondWhatAProjectHolds_data();
    void gridBeyondWhatAProjectHolds();
    void commandOutlivesProject();

private:
    // Receives the warnings raised during the tests. It is not emptied between table rows, so a
    // test that counts has to clear it.
    QStringList m_warnings;
};

// The gaps are indices whose names are blanked before the edit, and the grid holds the names
// expected after it. Gaps matter because a shift stops at the first empty cell it can fill.
void TestInputCommands::undoRedo_data()
{
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<ControllerEdit>("edit");
    QTest::addColumn<QStringList>("grid");

    const QList<int> none;
    // With overflow allowed, x at index 1 pushes 3 out of the first row. It enters the second row
    // at index 4, where 4 and 5 move on by one and the gap at 6 takes up the shift; index 7 stays
    // empty.
    QTest::newRow("insert, named images cascade to the next row")
        << QList<int>{6, 7} << ControllerEdit([](WzObjectProjectController &c) {
               c.slotInsertInputImage(named(*c.project(), QStringLiteral("x")), 1, true);
           })
        << QStringList{QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("2"),
                       QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("-")};
    // The images 0 and 1 move right and the gap at index 2 absorbs the shift, so 3 stays where it
    // is and the second row is untouched.
    QTest::newRow("insert without overflow, row end shifts into a gap")
        << QList<int>{2} << ControllerEdit([](WzObjectProjectController &c) {
               c.slotInsertInputImage(named(*c.project(), QStringLiteral("x")), 0, false);
           })
        << QStringList{QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3"),
                       QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    // Index 5 is already a gap, so the new file fills it and no neighbour moves. The name is
    // listed with the full path that was passed in.
    QTest::newRow("insert file name relative to the project folder")
        << QList<int>{5} << ControllerEdit([](WzObjectProjectController &c) {
               c.insertImageFile(QStringLiteral("/photos/shoe/x.jpg"), WzProgressSPtr(), 5, false);
           })
        << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                       QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("/photos/shoe/x.jpg"),
                       QStringLiteral("6"), QStringLiteral("7")};
    // The row closes up to the left and gets its empty cell at the end, index 3. Images of the
    // next row are not pulled up.
    QTest::newRow("remove") << none << ControllerEdit([](WzObjectProjectController &c) {
        c.slotRemoveInputImage(c.project()->imageAt(1));
    }) << QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("-"),
                      QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    QTest::newRow("swap") << none << ControllerEdit([](WzObjectProjectController &c) {
        c.slotSwapInputImages(QStringLiteral("Swap"), c.project()->imageAt(0), c.project()->imageAt(5));
    }) << QStringList{QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                      QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("7")};
    // The first row closes up to 2, 3 and two gaps. In the second row, 4 and 5 move two places
    // into the gaps at 6 and 7 to make room for 0 and 1.
    QTest::newRow("move two images to the next row")
        << QList<int>{6, 7} << ControllerEdit([](WzObjectProjectController &c) {
               c.slotMoveInputImages(QStringLiteral("Move"), {c.project()->imageAt(0), c.project()->imageAt(1)}, 4);
           })
        << QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("-"), QStringLiteral("-"),
                       QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("5")};
    QTest::newRow("replace file name") << none << ControllerEdit([](WzObjectProjectController &c) {
        c.slotReplaceInputImage(c.project()->imageAt(2), QStringLiteral("other.jpg"));
    }) << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("other.jpg"), QStringLiteral("3"),
                      QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),         QStringLiteral("7")};
    // The six remaining cells take the first six names in list order. Cutting the last column off
    // each row would give 0, 1, 2, 4, 5, 6 instead. Undo has to bring 6 and 7 back.
    QTest::newRow("columns 4 to 3") << none << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyObjectInput(QStringLiteral("Modify Project Columns"), input(c.project(), 3, 2), InputColumns);
    }) << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                      QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    QTest::newRow("dimensions 4x2 to 2x3") << none << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyObjectInput(QStringLiteral("Modify Project Dimensions"), input(c.project(), 2, 3), InputDimensions);
    }) << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                      QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    QTest::newRow("base path only") << none << ControllerEdit([](WzObjectProjectController &c) {
        // The 9 x 9 in the record must be ignored, because InputBasePath selects the path alone;
        // the grid is still 4 columns wide afterwards.
        WzObjectInput *record = input(c.project(), 9, 9);
        record->basePath = QStringLiteral("photos");
        c.slotModifyObjectInput(QStringLiteral("Modify Files Path"), record, InputBasePath);
        QCOMPARE(c.project()->config()->input()->columns(), 4);
        QCOMPARE(c.project()->config()->basePath(), QStringLiteral("photos"));
    }) << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                      QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    // Setting a sequence pattern through this edit does not run it: the images keep the names 0 to
    // 7 instead of becoming a0, a1 and so on.
    QTest::newRow("input type keeps the grid") << none << ControllerEdit([](WzObjectProjectController &c) {
        WzObjectInput *record = input(c.project(), 4, 2);
        record->inputType = 3;
        record->sequencePattern = QStringLiteral("'a'+column");
        c.slotModifyObjectInput(QStringLiteral("Modify Input Type"), record, InputType);
        QCOMPARE(c.project()->config()->input()->inputType(), 3);
    }) << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                      QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    QTest::newRow("language renames the project language entry")
        << none << ControllerEdit([](WzObjectProjectController &c) {
               auto *settings = new WzProjectSettings(c.project());
               settings->language = QStringLiteral("de");
               settings->translationsPath = QStringLiteral("lang");
               c.slotModifyProjectSettings(settings);
               // The language code de must show up as Deutsch under the key Project. The images
               // are not concerned, so the expected grid is the starting one.
               const QVariantMap map = c.project()->config()->projectSettings()->translationsNames();
               QCOMPARE(map.value(QStringLiteral("Project")).toString(), QStringLiteral("Deutsch"));
           })
        << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                       QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
}

void TestInputCommands::undoRedo()
{
    QFETCH(QList<int>, gaps);
    QFETCH(ControllerEdit, edit);
    QFETCH(QStringList, grid);

    WzObjectProjectController controller;
    setUpController(controller);
    // Blanked directly on the images before checkUndoRedo() starts, so the gaps belong to the
    // state that undo must return to.
    for (int gap : gaps)
        controller.project()->imageAt(gap)->setFileName(QString());
    QSignalSpy modified(controller.project().data(), &WzObjectProject::inputModified);
    WzObjectProject &project = *controller.project();
    const int steps = checkUndoRedo(controller, [&](WzObjectProjectController &c) {
        edit(c);
        QCOMPARE(names(project), grid);
    });
    // A failing QCOMPARE inside the lambda leaves only the lambda. Without this check the test
    // would go on and report follow-up failures.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(steps, 1);
    // The names still match the edited grid, so checkUndoRedo() must end with the edit applied and
    // not undone.
    QCOMPARE(names(project), grid);
}

// The properties travel as int and are cast back to InputProperty in merging(). The last column is
// the number of undo steps that two edits in a row leave behind.
void TestInputCommands::merging_data()
{
    QTest::addColumn<int>("firstProperty");
    QTest::addColumn<int>("secondProperty");
    QTest::addColumn<int>("steps");

    QTest::newRow("two column edits merge") << int(InputColumns) << int(InputColumns) << 1;
    QTest::newRow("two row edits merge") << int(InputRows) << int(InputRows) << 1;
    QTest::newRow("dimensions then columns stay two") << int(InputDimensions) << int(InputColumns) << 2;
    // Being of the same kind is not enough here: dimension edits never merge, unlike column or row
    // edits.
    QTest::newRow("two dimension edits stay two") << int(InputDimensions) << int(InputDimensions) << 2;
    QTest::newRow("columns then rows stay two") << int(InputColumns) << int(InputRows) << 2;
}

void TestInputCommands::merging()
{
    QFETCH(int, firstProperty);
    QFETCH(int, secondProperty);
    QFETCH(int, steps);

    WzObjectProjectController controller;
    setUpController(controller);
    const int pushed = checkUndoRedo(controller, [&](WzObjectProjectController &c) {
        c.slotModifyObjectInput(QStringLiteral("first"), input(c.project(), 5, 3), InputProperty(firstProperty));
        c.slotModifyObjectInput(QStringLiteral("second"), input(c.project(), 6, 4), InputProperty(secondProperty));
        // Expected for each row of the table, also for two InputRows edits, so a row edit takes
        // the column count from its record too: 4 becomes 5, then 6.
        QCOMPARE(c.project()->columns(), 6);
    });
    QCOMPARE(pushed, steps);
}

// Going from 12 to 8 columns drops the last four names from the grid, so the command itself must
// keep them for the undo.
void TestInputCommands::columnsRestoreNames()
{
    WzObjectProjectController controller;
    setUpController(controller, 12, 1);
    WzObjectProject &project = *controller.project();
    const QStringList before = names(project);
    controller.slotModifyObjectInput(QStringLiteral("c"), input(controller.project(), 8, 1), InputColumns);
    QCOMPARE(project.imageList().size(), 8);
    controller.undoStack()->undo();
    QCOMPARE(project.columns(), 12);
    QCOMPARE(names(project), before);
}

void TestInputCommands::gridBeyondWhatAProjectHolds_data()
{
    QTest::addColumn<QList<int>>("grid"); // columns, rows, states
    // The largest 32-bit int: a check that multiplied the counts in int could overflow with a
    // second factor above 1.
    QTest::newRow("largest int columns") << QList<int>{2147483647, 1, 1};
    QTest::newRow("10000 x 10000 from the spin boxes") << QList<int>{10000, 10000, 1};
    // 50001 x 2 is 100002, the smallest grid of two rows above the limit of 100000.
    QTest::newRow("one image too many") << QList<int>{50001, 2, 1};
}

// Refused with a warning, before any cell is made: the grid and the history stay as they were.
void TestInputCommands::gridBeyondWhatAProjectHolds()
{
    QFETCH(QList<int>, grid);
    WzObjectProjectController controller;
    setUpController(controller, 12, 1);
    // Earlier rows have left their warnings here, and exactly one is expected from this edit.
    m_warnings.clear();
    controller.slotModifyObjectInput(QStringLiteral("c"), input(controller.project(), grid[0], grid[1], grid[2]),
                                     InputDimensions);
    QCOMPARE(controller.project()->imageList().size(), 12);
    QCOMPARE(controller.project()->config()->input()->columns(), 12);
    QCOMPARE(controller.undoStack()->count(), 0);
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY2(m_warnings.first().contains(QStringLiteral("than the 100000 images a project can hold")),
             qPrintable(m_warnings.first()));
    // The edge itself fits.
    controller.slotModifyObjectInput(QStringLiteral("c"), input(controller.project(), 50000, 2), InputDimensions);
    // 50000 x 2 is exactly 100000, so the limit is inclusive, and the refused edit before it has
    // not blocked the controller.
    QCOMPARE(controller.project()->imageList().size(), 100000);
}

void TestInputCommands::commandOutlivesProject()
{
    // Declared outside the block, so the stack and its command outlive the controller that is
    // destroyed at the closing brace.
    QUndoStack stack;
    {
        WzObjectProjectController controller;
        setUpController(controller);
        // Pushing runs the command's redo() at once, so the image is removed while the project
        // still exists. The stack owns the command from here on.
        stack.push(new RemoveInputImageUndoCommand(controller.project(), controller.project()->imageAt(0)));
    }
    // With the controller gone, both calls must cope without the project the command was made for.
    stack.undo();
    stack.redo();
    // The push sets the index to 1, undo to 0 and redo back to 1, so the command stays on the
    // stack instead of being dropped as obsolete.
    QCOMPARE(stack.index(), 1);
}

QTEST_GUILESS_MAIN(TestInputCommands)
#include "tst_inputcommands.moc"
