/*
 * Drives an ActionsTable through its row, drop and hover methods and checks what becomes of the
 * element's action list and the undo stack. Tests put actions straight into the owner's list and
 * then call slotUpdateEditTable, so that the table reads them. Edits leave the table as signals,
 * the controller carries them out as undo steps, and the model's changed signal brings the result
 * back into the table. Where an edit opens the modal action editor, the answer has to be queued
 * before that call, because the call does not return until the editor is closed.
 */
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinelementaction.h"
#include "skineditor/logic/actioneditor.h"
#include "skineditor/logic/actionstable.h"
#include "support/skineditortesting.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMimeData>
#include <QTimer>
#include <QtTest>

namespace {

// Source numbers as an action stores them; cells() also uses them as keys into
// skinActionSourceLabels.
constexpr int MouseClick = 3;
constexpr int VariableChanged = 19;

// A table wired to a controller the way the property panel wires it.
class Harness : public ActionsTable
{
public:
    explicit Harness(ControllerFixture &f)
        : ActionsTable(f.model, nullptr)
    {
        WzSkinController *c = &f.controller;
        connect(this, &ActionsTable::signalCreateAction, c, &WzSkinController::slotCreateAction);
        connect(this, &ActionsTable::signalModifyAction, c, &WzSkinController::slotModifyAction);
        connect(this, &ActionsTable::signalRearrangeAction, c, &WzSkinController::slotRearrangeAction);
        connect(this, &ActionsTable::signalDeleteAction, c, &WzSkinController::slotDeleteAction);
        // Begin and end belong together: an insert above a row creates an action and then moves
        // it, and the macro joins both into the one undo step that editsAreUndoSteps() counts.
        connect(this, &EditTable::signalBeginUndoMacro, c, &WzSkinController::slotBeginUndoMacro);
        connect(this, &EditTable::signalEndUndoMacro, c, &WzSkinController::slotEndUndoMacro);
        connect(this, &EditTable::signalCutCopy, c, &WzSkinController::slotCutCopy);
        // The signal brings no argument for slotPaste, so a lambda supplies it. With c as context
        // object the connection ends with the controller, and the captured pointer is not used
        // after that.
        connect(this, &EditTable::signalPaste, c, [c] { c->slotPaste(false); });
        // Closes the loop from the model back to the table. The tests refresh by hand only after
        // filling the list directly; after an edit they rely on this connection for the new rows.
        connect(f.model.data(), &SkinModel2::changed, this, &ActionsTable::slotUpdateEditTable);
    }
    using ActionsTable::cellHovered;
    using ActionsTable::cellText;
    using ActionsTable::deleteRow;
    using ActionsTable::dropEvent;
    using ActionsTable::insertRow;
    using ActionsTable::insertRowAbove;
    using ActionsTable::moveRow;
    using ActionsTable::rowHeight;
    using ActionsTable::selectedRows;
    // Counts the rows the table holds, not the actions of the element, so a table that missed a
    // refresh is noticed.
    int rows() const { return rowCount; }
};

// Builds an action for owner but does not add it to the owner's list. Callers append it
// themselves, which goes past the controller: no undo step is made, and the table has to be
// refreshed by hand.
SkinElementActionSPtr action(const SkinElementSPtr &owner, int type, const QString &value = {},
                             const QString &value2 = {}, const QString &target = {}, int source = MouseClick)
{
    auto a = SkinElementActionSPtr::create(owner);
    a->type = type;
    a->source = source;
    a->actionValue = value;
    a->actionValue2 = value2;
    a->actionTarget = target;
    return a;
}

// Answers the editor that the next insertRow opens: source and type, or Cancel.
void answerEditor(int source, int type, bool ok = true)
{
    // The timer fires as soon as an event loop runs, which is the editor's own modal loop, so the
    // editor is the active modal widget by then. The captures are copies because answerEditor has
    // already returned at that point.
    QTimer::singleShot(0, [=] {
        auto *editor = qobject_cast<ActionEditor *>(QApplication::activeModalWidget());
        // On failure this returns from the lambda only: the test is marked as failed, but its own
        // function carries on.
        QVERIFY(editor);
        auto *sources = editor->findChild<QComboBox *>(QStringLiteral("cbSource"));
        // Items are found by the number they carry as data, so neither the order nor the wording
        // of the list matters. A number that is not in the list gives -1 and leaves nothing
        // selected.
        sources->setCurrentIndex(sources->findData(source));
        auto *actions = editor->findChild<QComboBox *>(QStringLiteral("cbAction"));
        actions->setCurrentIndex(actions->findData(type));
        // Both boxes are changed before a Cancel too, so a cancelled editor has real changes to
        // throw away.
        ok ? editor->accept() : editor->reject();
    });
}

// A text element that owns the actions, a container with one child, and a variable score and a
// Boolean variable flag: enough for targets that are elements, variables or neither.
struct Fixture
{
    Fixture()
    {
        owner = addElement<SkinElementText>(f.model, QStringLiteral("button"));
        panel = addElement<SkinElementContainer>(f.model, QStringLiteral("panel"));
        addElement<SkinElementText>(f.model, QStringLiteral("label"), panel);
        addVariable(f.model, QStringLiteral("score"));
        addVariable(f.model, QStringLiteral("flag"), SkinVariableBoolean);
        // The table was built before this constructor body ran, when owner was still null, so it
        // gets its element only now.
        table.setElement(owner);
    }
    // Has to stay above table: members are built in this order and destroyed in reverse, so table
    // finds a finished f and is gone before f is.
    ControllerFixture f;
    SkinElementSPtr owner;
    SkinElementSPtr panel;
    Harness table{f};
};

} // namespace

class tst_ActionsTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // cells_data() reads the label lists while it builds its rows. Qt Test runs initTestCase
        // before the data functions, so the lists are filled in time.
        fillSkinVocabulary();
        silenceUndoLog();
    }

    void cells_data();
    void cells();
    void warnings_data();
    void warnings();
    void editsAreUndoSteps();
    void noneDeletesAndCancelKeeps();
    void storedNumbersOpenInTheirFields_data();
    void storedNumbersOpenInTheirFields();
    void drops_data();
    void drops();
    void hoverHighlightsTheTarget();
    void copyAndPasteThroughTheController();
};

// Every row holds a stored action and the texts expected in its four cells: source, type, values
// and target. The two values share the third cell, joined by " / " when both are there.
void tst_ActionsTable::cells_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("value2");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("texts");

    // A target keyword appears as it is stored and is not replaced by the id of the element it
    // leads to.
    QTest::newRow("show element $parent") << MouseClick << 35 << ""
                                          << ""
                                          << "$parent"
                                          << QStringList{QStringLiteral("Mouse Click"), QStringLiteral("Show Element"),
                                                         QStringLiteral(""), QStringLiteral("$parent")};
    // The first value is an operation number and is shown by its label, the second as it is: 1 and
    // 5 give the label of operation 1, then " / 5".
    QTest::newRow("set variable, operation label")
        << MouseClick << 62 << "1"
        << "5"
        << "score"
        << QStringList{QStringLiteral("Mouse Click"), QStringLiteral("Set Variable Value"),
                       skinVariableOperationLabels.value(1) + QStringLiteral(" / 5"), QStringLiteral("score")};
    QTest::newRow("set variable, true") << MouseClick << 62 << "0"
                                        << "true"
                                        << "flag"
                                        << QStringList{QStringLiteral("Mouse Click"),
                                                       QStringLiteral("Set Variable Value"),
                                                       skinVariableOperationLabels.value(0) + QStringLiteral(" / true"),
                                                       QStringLiteral("flag")};
    QTest::newRow("move to default view, timing label")
        << MouseClick << 10 << "1.0000"
        << "1"
        << ""
        << QStringList{QStringLiteral("Mouse Click"), QStringLiteral("Move to Default View"),
                       QStringLiteral("1.0000 / ") + skinAnimationTimingLabels.value(1), QStringLiteral("")};
    // A timing number without a label is shown as the number itself: 7 stays 7, while the 1 of the
    // row before turns into its label.
    QTest::newRow("move to default view, larger number")
        << MouseClick << 10 << "1.0000"
        << "7"
        << ""
        << QStringList{QStringLiteral("Mouse Click"), QStringLiteral("Move to Default View"),
                       QStringLiteral("1.0000 / 7"), QStringLiteral("")};
    // The same text is stored as second value and as target. It shows in the values cell only,
    // which proves that the target cell is left empty for this type.
    QTest::newRow("go to url: target not shown")
        << MouseClick << 7 << "a.html"
        << "_blank"
        << "_blank"
        << QStringList{QStringLiteral("Mouse Click"), QStringLiteral("Go to URL"), QStringLiteral("a.html / _blank"),
                       QStringLiteral("")};
    // The source cell names the watched variable after a slash. The v comes from cells(), which
    // sets it on every action.
    QTest::newRow("variable changed") << VariableChanged << 35 << ""
                                      << ""
                                      << "panel"
                                      << QStringList{QStringLiteral("Variable Changed / v"),
                                                     QStringLiteral("Show Element"), QStringLiteral(""),
                                                     QStringLiteral("panel")};
}

void tst_ActionsTable::cells()
{
    QFETCH(int, source);
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, value2);
    QFETCH(QString, target);
    QFETCH(QStringList, texts);

    Fixture x;
    const SkinElementActionSPtr a = action(x.owner, type, value, value2, target, source);
    // Set whatever the source is, so the mouse click rows also show that the name stays out of the
    // cell when the source does not watch a variable.
    a->actionVariableName = QStringLiteral("v");
    x.owner->actions << a;
    x.table.slotUpdateEditTable();
    QStringList shown;
    for (int column = 0; column < 4; ++column)
        shown << x.table.cellText(0, column);
    // The vocabulary's own labels decide the words; compare with them where they are used.
    texts[0] = texts[0]
                   .replace(QStringLiteral("Mouse Click"), skinActionSourceLabels.value(MouseClick))
                   .replace(QStringLiteral("Variable Changed"), skinActionSourceLabels.value(VariableChanged));
    // The type words in the data rows are only there for the reader, since they are overwritten
    // here. The source text keeps its tail: "Variable Changed / v" becomes the vocabulary's label
    // followed by " / v".
    texts[1] = skinActionTypeLabels.value(type);
    QCOMPARE(shown, texts);
}

// The source warning is expected in column 0 and the target warning in column 3, and an empty text
// means no warning. A filterVariable that is not empty makes warnings() add a filter with a
// condition on that variable.
void tst_ActionsTable::warnings_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("filterVariable");
    QTest::addColumn<QString>("sourceWarning");
    QTest::addColumn<QString>("targetWarning");

    const QString badVariable = QStringLiteral("This action uses an invalid variable.");
    const QString badFilter = QStringLiteral("This action has an action filter with an invalid variable.");
    const QString badTarget = QStringLiteral("The target element of this action is invalid.");
    QTest::newRow("fine") << MouseClick << 35 << "panel"
                          << ""
                          << ""
                          << "";
    QTest::newRow("regular expression matching") << MouseClick << 35 << "#^pan"
                                                 << ""
                                                 << ""
                                                 << "";
    // A pattern is valid as long as it matches some element. "^pan" finds panel, but no id in the
    // fixture begins with "zz", so this one is reported like an unknown id.
    QTest::newRow("regular expression matching none") << MouseClick << 35 << "#^zz"
                                                      << ""
                                                      << "" << badTarget;
    QTest::newRow("unknown element") << MouseClick << 35 << "nothing"
                                     << ""
                                     << "" << badTarget;
    // The target of type 62 is a variable, so the name is compared with score and flag, and the
    // message speaks of a variable instead of an element.
    QTest::newRow("unknown variable target") << MouseClick << 62 << "gone"
                                             << ""
                                             << "" << badVariable;
    // The same unknown name that fails for type 35 passes here.
    QTest::newRow("media target never checked") << MouseClick << 46 << "nothing"
                                                << ""
                                                << ""
                                                << "";
    // The target cell of type 7 is empty, so a leftover target brings no warning either.
    QTest::newRow("no shown target") << MouseClick << 7 << "nothing"
                                     << ""
                                     << ""
                                     << "";
    // The filter uses score, which exists, so the warning can only come from the watched variable,
    // which warnings() names "deleted".
    QTest::newRow("watched variable deleted") << VariableChanged << 35 << "panel"
                                              << "score" << badVariable << "";
    // The reverse case: with a mouse click the watched name "deleted" is not looked at, and the
    // warning comes from the filter's variable.
    QTest::newRow("filter variable deleted") << MouseClick << 35 << "panel"
                                             << "gone" << badFilter << "";
}

void tst_ActionsTable::warnings()
{
    QFETCH(int, source);
    QFETCH(int, type);
    QFETCH(QString, target);
    QFETCH(QString, filterVariable);
    QFETCH(QString, sourceWarning);
    QFETCH(QString, targetWarning);

    Fixture x;
    const SkinElementActionSPtr a = action(x.owner, type, {}, {}, target, source);
    a->actionVariableName = QStringLiteral("deleted");
    if (!filterVariable.isEmpty()) {
        // Filters are nested: the action holds expressions, and an expression holds conditions
        // that name the variable. One of each is enough to reach the check.
        auto expression = SkinElementLogicExpressionSPtr::create(a.data(), x.owner);
        auto condition = SkinElementLogicConditionSPtr::create();
        condition->logicTrigger = 18;
        condition->variableName = filterVariable;
        expression->conditions << condition;
        a->filterExpressions << expression;
    }
    x.owner->actions << a;
    x.table.slotUpdateEditTable();
    QCOMPARE(x.table.cellWarning(0, 0), sourceWarning);
    QCOMPARE(x.table.cellWarning(0, 3), targetWarning);
    QCOMPARE(x.table.cellWarning(0, 1), QString());
}

void tst_ActionsTable::editsAreUndoSteps()
{
    Fixture x;
    x.owner->actions << action(x.owner, 35, {}, {}, QStringLiteral("panel"));
    x.table.slotUpdateEditTable();
    // Looks the action up by its row on each call instead of keeping a pointer, because an edit
    // may put another object into the list.
    const auto type = [&x](int row) { return x.owner->actions.at(row)->type; };

    // There is one action, so row 1 is the place after the last row, and insertRow creates a new
    // action there. On a row that has an action the same call edits it, as further down.
    QVERIFY(x.f.roundTrip([&] {
        answerEditor(MouseClick, 44);
        x.table.insertRow(1);
    }));
    QCOMPARE(x.table.rows(), 2);
    QCOMPARE(type(1), 44);

    // Insert above the first row: created and moved in one undo step.
    const int steps = x.f.stack.count();
    QVERIFY(x.f.roundTrip([&] {
        answerEditor(MouseClick, 7);
        x.table.insertRowAbove(0);
    }));
    // Compared with the count taken just before, because the first insert has already left its
    // mark on the stack.
    QCOMPARE(x.f.stack.count(), steps + 1);
    QCOMPARE((QList<int>{type(0), type(1), type(2)}), (QList<int>{7, 35, 44}));

    // A double click on a row edits that action in place.
    QVERIFY(x.f.roundTrip([&] {
        answerEditor(MouseClick, 45);
        x.table.insertRow(1);
    }));
    QCOMPARE((QList<int>{type(0), type(1), type(2)}), (QList<int>{7, 45, 44}));

    // The last row goes to the front: 7, 45, 44 becomes 44, 7, 45. The delete that follows takes
    // the 44 away again and leaves two rows.
    QVERIFY(x.f.roundTrip([&] { x.table.moveRow(2, 0); }));
    QCOMPARE(type(0), 44);
    QVERIFY(x.f.roundTrip([&] { x.table.deleteRow(0); }));
    QCOMPARE(x.table.rows(), 2);
}

void tst_ActionsTable::storedNumbersOpenInTheirFields_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("shown");
    QTest::newRow("angle 45") << 22 << "45" << 45.0;
    QTest::newRow("alpha 0.5") << 31 << "0.5" << 0.5;
    QTest::newRow("angle in four decimals") << 22 << "-12.5000" << -12.5;
}

// A double click on a row opens the stored numbers in their fields, whatever their form, and
// OK without a change keeps them as they were written.
void tst_ActionsTable::storedNumbersOpenInTheirFields()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(double, shown);
    Fixture x;
    x.owner->actions << action(x.owner, type, value, {}, QStringLiteral("panel"));
    x.table.slotUpdateEditTable();
    x.table.resize(400, 200);
    // The click is sent to a real, laid out widget, so the table has to be on screen before it.
    x.table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&x.table));
    x.table.setFocus();
    // Both start values would fail the checks below: if the editor never opened, expert would
    // still be true and opened would be 0, which no data row expects.
    bool expert = true;
    double opened = 0;
    // Queued before the double click, which blocks until accept(). The locals can be captured by
    // reference because they are still alive when the click returns.
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<ActionEditor *>(QApplication::activeModalWidget());
        QVERIFY(editor);
        expert = editor->isExpertMode();
        opened = editor->findChild<QDoubleSpinBox *>(QStringLiteral("dsbValue1"))->value();
        editor->accept();
    });
    // The header takes up the first row height, so one and a half heights down is the middle of
    // row 0. With a height of 20 that is y = 30.
    QTest::mouseDClick(&x.table, Qt::LeftButton, {}, QPoint(200, x.table.rowHeight * 3 / 2));
    QVERIFY(!expert);
    QCOMPARE(opened, shown);
    // Compares the text and not the number: 45 must not come back as 45.0000, which is how the
    // widgets would write it.
    QCOMPARE(x.owner->actions.first()->actionValue, value);
}

void tst_ActionsTable::noneDeletesAndCancelKeeps()
{
    Fixture x;
    x.owner->actions << action(x.owner, 35, {}, {}, QStringLiteral("panel"));
    x.table.slotUpdateEditTable();

    answerEditor(MouseClick, 35, false);
    x.table.insertRowAbove(0);
    // The cancelled insert must not leave an empty macro behind, so the stack is still at 0 and
    // not at 1.
    QCOMPARE(x.f.stack.count(), 0);
    QCOMPARE(x.table.rows(), 1);

    answerEditor(MouseClick, 0); // type None removes the action
    x.table.insertRow(0);
    QCOMPARE(x.table.rows(), 0);
    QCOMPARE(x.f.stack.count(), 1);
}

// Whether a drop is accepted depends on the action type and the kind of data together. An element
// fits types 35 and 45 but not 46; a sound fits 46 and 56 but neither 53 nor 35.
void tst_ActionsTable::drops_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("element on show element") << 35 << "helixar/skinelement" << 0 << true;
    QTest::newRow("element on set value") << 45 << "helixar/skinelement" << 0 << true;
    QTest::newRow("element on play media") << 46 << "helixar/skinelement" << 0 << false;
    QTest::newRow("sound on play media") << 46 << "helixar/skinsound" << 0 << true;
    QTest::newRow("sound on mute") << 56 << "helixar/skinsound" << 0 << true;
    QTest::newRow("sound on media speed") << 53 << "helixar/skinsound" << 0 << false;
    QTest::newRow("sound on show element") << 35 << "helixar/skinsound" << 0 << false;
    // The table holds a single action, so row 1 has none to receive the target, although the same
    // type and data are accepted on row 0.
    QTest::newRow("below the last row") << 35 << "helixar/skinelement" << 1 << false;
    QTest::newRow("other data") << 35 << "text/plain" << 0 << false;
}

void tst_ActionsTable::drops()
{
    QFETCH(int, type);
    QFETCH(QString, mime);
    QFETCH(int, row);
    QFETCH(bool, accepted);

    Fixture x;
    // The target "old" tells a refused drop from an accepted one. The pointer a is kept to look at
    // the original object after the drop.
    const SkinElementActionSPtr a = action(x.owner, type, QStringLiteral("1"), {}, QStringLiteral("old"));
    x.owner->actions << a;
    x.table.slotUpdateEditTable();
    x.table.resize(400, 200);
    QMimeData data;
    data.setData(mime, "panel");
    // The drop event is sent below without a drag before it, so dropEvent has to refuse by itself
    // what acceptsDrop refuses. Both are held to the same expectation.
    QCOMPARE(x.table.acceptsDrop(row, &data), accepted);

    // A drop on the row's middle.
    const QPointF point(50, x.table.rowHeight * (row + 1) + x.table.rowHeight / 2);
    QDropEvent drop(point, Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Runs for the refused rows too, where the drop has to leave both the action and the stack as
    // they were.
    QVERIFY(x.f.roundTrip([&] { x.table.dropEvent(&drop); }));
    QCOMPARE(x.f.stack.count(), accepted ? 1 : 0);
    QCOMPARE(x.owner->actions.first()->actionTarget, accepted ? QStringLiteral("panel") : QStringLiteral("old"));
    QCOMPARE(a->actionTarget, QStringLiteral("old")); // the stored object is replaced, not changed
}

void tst_ActionsTable::hoverHighlightsTheTarget()
{
    Fixture x;
    x.owner->actions << action(x.owner, 35, {}, {}, QStringLiteral("_self"))
                     << action(x.owner, 35, {}, {}, QStringLiteral("panel"))
                     << action(x.owner, 35, {}, {}, QStringLiteral("#panel"));
    x.table.slotUpdateEditTable();
    // Column 3 is the target cell. The keyword _self leads to the element that owns the action, a
    // plain id to the element with that id.
    x.table.cellHovered(0, 3);
    QCOMPARE(x.f.model->highlightedElement(), x.owner);
    x.table.cellHovered(1, 3);
    QCOMPARE(x.f.model->highlightedElement(), x.panel);
    // Panel is still highlighted from the step before, so this shows that moving to another column
    // of the same row takes the highlight away.
    x.table.cellHovered(1, 0);
    QVERIFY(!x.f.model->highlightedElement());
    // A regular expression can match several elements, so none is highlighted, even though this
    // one would find panel.
    x.table.cellHovered(2, 3);
    QVERIFY(!x.f.model->highlightedElement());
}

void tst_ActionsTable::copyAndPasteThroughTheController()
{
    ControllerFixture f(true);
    const SkinElementSPtr owner = addElement<SkinElementText>(f.model, QStringLiteral("button"));
    const SkinElementSPtr other = addElement<SkinElementText>(f.model, QStringLiteral("other"));
    owner->actions << action(owner, 35, {}, {}, QStringLiteral("other"))
                   << action(owner, 44, {}, {}, QStringLiteral("other"));
    Harness table(f);
    table.setElement(owner);
    table.selectedRows = {1};
    // signalCutCopy carries no actions, only a flag, so the selection is placed in the fixture's
    // window before the signal is sent.
    f.window.actions = table.selectedActions();
    QCOMPARE(f.window.actions, QList<SkinElementActionSPtr>{owner->actions.at(1)});
    emit table.signalCutCopy(false);

    // Pasted into another selected element as one undo step.
    f.model->selectOnly(other);
    // Harness connects no selection signal to the table, so the table is moved to the other
    // element by hand.
    table.setElement(other);
    QVERIFY(f.roundTrip([&] { emit table.signalPaste(); }));
    // Only the selected second action arrives, the one of type 44; the action of type 35 before it
    // was not copied.
    QCOMPARE(other->actions.size(), 1);
    QCOMPARE(other->actions.first()->type, 44);
    QCOMPARE(table.rows(), 1);
}

// The table and the modal editor are widgets, so this test needs the full QApplication that this
// macro creates.
QTEST_MAIN(tst_ActionsTable)
#include "tst_actionstable.moc"
