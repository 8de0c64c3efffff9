/*
 * Checks how the conditions of a skin's logic are chosen, shown, edited, copied and moved. Some
 * tests call the rule, text and clipboard functions directly; the others give a LogicEditTable an
 * expression, drive it through cell clicks, slots and menus, and then read back both the cell
 * texts and the conditions of that expression. The table writes into the expression it was given,
 * so the test's own pointer shows the result. The system clipboard is shared state, so each test
 * that uses it sets its content first. Counts of signalEdited tell real changes from mere opening
 * of editors.
 */
#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/skinlogictrigger.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/expressions/logicclipboard.h"
#include "skineditor/logic/expressions/logicconditionrules.h"
#include "skineditor/logic/expressions/logicedittable.h"
#include "support/skineditortesting.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The conditions table with its cell operations open to the test.
class ConditionsTable : public LogicEditTable
{
public:
    using LogicEditTable::cellClicked;
    using LogicEditTable::cellText;
    using LogicEditTable::deleteRow;
    using LogicEditTable::insertRow;
    using LogicEditTable::LogicEditTable;
    using LogicEditTable::moveRow;
    // Sets the selection without mouse events. The order of the list matters, because copying
    // follows it and not the row order.
    void select(const QList<int> &rows) { selectedRows = rows; }
    // Counts conditions, without the add row below them: an empty table has 0 rows and its add row
    // has index 0.
    int rows() const { return rowCount; }
    template <typename Editor>
    Editor *visibleEditor() const
    {
        // The search goes through nested children too, so asking for a QLineEdit can also find the
        // one inside a spin box. isVisibleTo looks at the state relative to the table, so this
        // works even when the table itself was never shown.
        for (Editor *editor : findChildren<Editor *>()) {
            if (editor->isVisibleTo(this))
                return editor;
        }
        return nullptr;
    }
};

// The variable name stays unset, so a test that needs a variable trigger has to choose it
// separately.
SkinElementLogicConditionSPtr condition(int trigger, const QString &value, int comparison = 0)
{
    auto made = SkinElementLogicConditionSPtr::create();
    made->logicTrigger = trigger;
    made->compareValue = value;
    made->logicComparison = comparison;
    return made;
}

// Searches depth first and compares the whole text, mnemonic signs included. An entry is compared
// before its submenu is entered, and the first match wins. The result is null when nothing
// matches, and several callers use it without a check, so a renamed entry crashes the test there.
QAction *menuEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction *found = menuEntry(action->menu(), text))
                return found;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the rows for the test of
// the same name, which then runs once for each row.
class TestLogicConditions : public QObject
{
    Q_OBJECT

private:
    // One well-formed condition. The oversized texts contain it as well, so that they are refused
    // for their size or depth and not for lack of a condition.
    static QString copiedCondition() { return QStringLiteral("<condition><logictrigger>1</logictrigger></condition>"); }

private slots:
    // Runs once before the first test, so the vocabulary and the enumerations are in place for all
    // of them.
    void initTestCase()
    {
        fillSkinVocabulary();
        registerConfigEnumerations();
    }

    // The clipboard holds what any program put there: a text beyond what any copied logic holds
    // is not taken for logic, and is not built into a document to find out.
    void clipboardBeyondBoundsIsNoLogic_data()
    {
        QTest::addColumn<QString>("text");
        const QString one = copiedCondition();
        // The 3000 nested elements are properly closed, so the depth is what sets this text apart,
        // not broken XML.
        QTest::newRow("deep") << QStringLiteral("<conditions>") + one + QStringLiteral("<a>").repeated(3000)
                                     + QStringLiteral("</a>").repeated(3000) + QStringLiteral("</conditions>");
        // One condition has 53 characters and two elements, so 60000 copies give 120000 elements
        // in about 3.2 million characters, fewer characters than the row "large" has.
        QTest::newRow("many elements") << QStringLiteral("<conditions>") + one.repeated(60000)
                                              + QStringLiteral("</conditions>");
        // 5 << 20 is 5242880 characters, placed in an XML comment so that neither the number of
        // elements nor the text of an element is large.
        QTest::newRow("large") << QStringLiteral("<conditions>") + one
                                      + QStringLiteral("<!-- %1 -->").arg(QString(5 << 20, QLatin1Char('x')))
                                      + QStringLiteral("</conditions>");
        // 2 << 20 is 2097152 characters in a single element, well below the total length of the
        // row "large".
        QTest::newRow("one long text") << QStringLiteral("<conditions>") + one + QStringLiteral("<a>")
                                              + QString(2 << 20, QLatin1Char('x'))
                                              + QStringLiteral("</a></conditions>");
    }
    void clipboardBeyondBoundsIsNoLogic()
    {
        QFETCH(QString, text);
        QGuiApplication::clipboard()->setText(text);
        QVERIFY(!logicClipboardHolds(LogicConditionsRoot));
        QVERIFY(logicClipboardDocumentOf(LogicConditionsRoot).isNull());
        // Passes the text itself, so the refusal is also checked without the clipboard in between.
        QVERIFY(logicClipboardDocument(text, LogicConditionsRoot).isNull());
        // A copied condition is still one.
        QGuiApplication::clipboard()->setText(QStringLiteral("<conditions>") + copiedCondition()
                                              + QStringLiteral("</conditions>"));
        // Uses the same condition and root as the refused texts, which shows that the bounds
        // caused the refusal.
        QVERIFY(logicClipboardHolds(LogicConditionsRoot));
        QVERIFY(!logicClipboardDocumentOf(LogicConditionsRoot).isNull());
    }

    void chooseTrigger_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("beforeValue");
        QTest::addColumn<int>("trigger");
        QTest::addColumn<int>("comparison");
        QTest::addColumn<QString>("value");
        QTest::newRow("tags contain") << int(LogicTriggerPlayerWidth) << "0" << int(LogicTriggerTags) << 6 << "";
        QTest::newRow("any other equal") << int(LogicTriggerTags) << "x" << int(LogicTriggerPlayerWidth) << 0 << "0";
        QTest::newRow("viewer mode keeps value")
            << int(LogicTriggerPan) << "0" << int(LogicTriggerViewMode) << 0 << "0";
        QTest::newRow("has zoom true") << int(LogicTriggerPlayerWidth) << "5" << int(LogicTriggerHasZoom) << 0
                                       << "true";
        QTest::newRow("sound permission")
            << int(LogicTriggerPlayerWidth) << "5" << int(LogicTriggerSoundsPermitted) << 0 << "-1";
        QTest::newRow("zoom starts at one") << int(LogicTriggerPlayerWidth) << "5" << int(LogicTriggerZoom) << 0 << "1";
    }
    void chooseTrigger()
    {
        QFETCH(int, before);
        QFETCH(QString, beforeValue);
        QFETCH(int, trigger);
        SkinElementLogicCondition c;
        c.logicTrigger = before;
        c.compareValue = beforeValue;
        // No row expects 3, so a comparison that was left as it was would fail the test.
        c.logicComparison = 3;
        // These triggers need no variable, hence the empty name and the null model. The result
        // true reports a change.
        QVERIFY(chooseLogicTrigger(c, trigger, QString(), nullptr));
        QTEST(c.logicComparison, "comparison");
        QTEST(c.compareValue, "value");
    }

    void chooseVariableTrigger()
    {
        ControllerFixture f;
        addVariable(f.model, QStringLiteral("flag"), SkinVariableBoolean);
        addVariable(f.model, QStringLiteral("label"), SkinVariableText);
        SkinElementLogicCondition c;
        // The model is needed here to look up the type of the variable by its name: a boolean one
        // starts with the value "true", a text one with an empty value.
        QVERIFY(chooseLogicTrigger(c, LogicTriggerVariable, QStringLiteral("flag"), f.model.data()));
        QCOMPARE(c.variableName, QStringLiteral("flag"));
        QCOMPARE(c.compareValue, QStringLiteral("true"));
        // The same variable again is no change; another one starts from its type.
        QVERIFY(!chooseLogicTrigger(c, LogicTriggerVariable, QStringLiteral("flag"), f.model.data()));
        // Moves the comparison away from 0, so that the check below proves the reset and not just
        // an untouched default.
        c.logicComparison = 1;
        QVERIFY(chooseLogicTrigger(c, LogicTriggerVariable, QStringLiteral("label"), f.model.data()));
        QCOMPARE(c.logicComparison, 0);
        QCOMPARE(c.compareValue, QString());
        // The lists are compared with their order, so the sequence in which a text variable offers
        // its comparisons is fixed here as well.
        QCOMPARE(logicComparisonItems(logicConditionRule(c, f.model.data()).comparisons),
                 (QList<int>{0, 1, 6, 7, 9, 8, 10}));
    }

    void valueTexts_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("rotate") << 15 << "0"
                                << "Rotate Mode";
        QTest::newRow("move") << 15 << "7"
                              << "Move Mode";
        QTest::newRow("oculus shown") << 28 << "6"
                                      << "Oculus Browser";
        // A number without a name gives an empty text, not the number itself.
        QTest::newRow("os without name") << 27 << "42"
                                         << "";
        QTest::newRow("permitted") << 49 << "3"
                                   << "Permitted";
        QTest::newRow("not permitted") << 49 << "0"
                                       << "Not Permitted";
        // A trigger without named values hands back the stored text, so placeholders stay
        // readable.
        QTest::newRow("other as stored") << 0 << "$(w)"
                                         << "$(w)";
        QTest::newRow("true") << 59 << "true"
                              << "true";
    }
    void valueTexts()
    {
        QFETCH(int, trigger);
        QFETCH(QString, value);
        QTEST(logicConditionValueText(*condition(trigger, value)), "shown");
    }

    // Numbers keep the decimals of their field and never turn into exponent form.
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // The default format of QString::number has six significant digits and would give "1e+06"
        // here.
        QTest::newRow("million") << 1000000.0 << 0 << "1000000";
        QTest::newRow("seven digits") << 1234567.0 << 2 << "1234567";
        // The decimals are an upper limit, not a fixed width: 12.5 with two decimals does not
        // become "12.50".
        QTest::newRow("half") << 12.5 << 2 << "12.5";
        QTest::newRow("small") << 0.25 << 2 << "0.25";
        QTest::newRow("negative zero") << -0.0 << 2 << "0";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QTEST(logicNumberText(value, decimals), "text");
    }

    void newConditionRows()
    {
        ControllerFixture f;
        ConditionsTable table(f.model);
        auto expression = SkinElementLogicExpressionSPtr::create();
        table.setExpression(expression);
        QSignalSpy edited(&table, &LogicEditTable::signalEdited);
        table.insertRow(0); // the add row of an empty table
        QCOMPARE(table.cellText(0, 0), QStringLiteral("Player Width"));
        QCOMPARE(table.cellText(0, 1), QStringLiteral("="));
        QCOMPARE(table.cellText(0, 2), QStringLiteral("0"));
        // The last column holds the operator that links a condition to the next one, so the last
        // row shows none. It appears in row 0 once row 1 exists.
        QCOMPARE(table.cellText(0, 3), QString());
        table.insertRow(0); // a double-click on a condition adds nothing
        QCOMPARE(table.rows(), 1);
        table.insertRow(1);
        QCOMPARE(table.cellText(0, 3), QStringLiteral("And"));
        // Three calls but two edits: the double-click on an existing row must not emit.
        QCOMPARE(edited.count(), 2);
    }

    // Editors are filled without emitting: opening and leaving one changes nothing.
    void openingEditorsEditsNothing()
    {
        ControllerFixture f;
        ConditionsTable table(f.model);
        table.resize(400, 200);
        auto expression = SkinElementLogicExpressionSPtr::create();
        expression->addCondition(condition(7, QStringLiteral("12.5")));
        expression->addCondition(condition(0, QStringLiteral("$(w)")));
        expression->addCondition(condition(28, QStringLiteral("6")));
        table.setExpression(expression);
        QSignalSpy edited(&table, &LogicEditTable::signalEdited);

        table.cellClicked(0, 2);
        auto *spin = table.visibleEditor<QDoubleSpinBox>();
        QVERIFY(spin);
        QCOMPARE(spin->value(), 12.5);
        // Commits the editor with its value unchanged, which must neither rewrite the stored text
        // nor emit.
        table.slotValueEdited();
        QCOMPARE(expression->conditions.at(0)->compareValue, QStringLiteral("12.5"));

        // A placeholder in a numeric condition stays text.
        spin->hide();
        // The spin box had to be hidden first, because its inner line edit would otherwise match
        // the search for a QLineEdit.
        table.cellClicked(1, 2);
        QVERIFY(table.visibleEditor<QLineEdit>());
        QCOMPARE(table.visibleEditor<QLineEdit>()->text(), QStringLiteral("$(w)"));

        table.cellClicked(2, 2);
        auto *combo = table.visibleEditor<QComboBox>();
        QVERIFY(combo);
        // Index -1 keeps the stored 6 from being shown as some other entry, and from being
        // replaced by it when the editor is left.
        QCOMPARE(combo->currentIndex(), -1); // a stored browser the list does not offer
        table.cellClicked(0, 1);
        QCOMPARE(edited.count(), 0);

        // Entering a million stores it as typed.
        table.cellClicked(0, 2);
        // Setting the value and then calling the slot must add up to a single edit.
        table.visibleEditor<QDoubleSpinBox>()->setValue(360);
        table.slotValueEdited();
        QCOMPARE(expression->conditions.at(0)->compareValue, QStringLiteral("360"));
        QCOMPARE(edited.count(), 1);
    }

    // A right click on the value editor offers the edit entries and the skin's placeholders;
    // the one picked becomes the value, also of a numeric condition.
    void valueEditorMenuInsertsPlaceholders_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("number field") << "12.5";
        QTest::newRow("text field") << "$(w)";
    }
    void valueEditorMenuInsertsPlaceholders()
    {
        QFETCH(QString, value);
        ControllerFixture f;
        addVariable(f.model, QStringLiteral("score"));
        ConditionsTable table(f.model);
        table.resize(400, 200);
        table.show();
        // The editor has the focus, which the menu takes for a while.
        table.activateWindow();
        // A widget has the keyboard focus only in an active window, so the focus check below
        // depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&table));
        auto expression = SkinElementLogicExpressionSPtr::create();
        expression->addCondition(condition(7, value));
        table.setExpression(expression);
        table.cellClicked(0, 2);
        // The spin box is looked for first, since a search for a QLineEdit would also find the one
        // inside it.
        QWidget *editor = table.visibleEditor<QDoubleSpinBox>();
        if (!editor)
            editor = table.visibleEditor<QLineEdit>();
        QVERIFY(editor);
        QVERIFY(editor->hasFocus());

        QStringList entries;
        // The menu blocks in its own event loop until it closes, so the timer has to be set before
        // the right click and fires while the menu is open. A QVERIFY that fails in here leaves
        // just the lambda.
        QTimer::singleShot(0, [&entries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (const QAction *action : menu->actions())
                entries << action->text();
            // Triggering the action from code does not close the menu; without the close that
            // follows, the test would hang in the menu's loop.
            menuEntry(menu, QStringLiteral("Variable - score: $(*score)"))->trigger();
            menu->close();
        });
        const QPoint inside = editor->rect().center();
        // For the spin box this is the line edit inside it, which a real click would hit.
        // sendEvent delivers straight to the given widget, so the position is mapped into that
        // widget too.
        QWidget *clicked = editor->childAt(inside) ? editor->childAt(inside) : editor;
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, clicked->mapFrom(editor, inside),
                                     editor->mapToGlobal(inside));
        QApplication::sendEvent(clicked, &rightClick);
        // The line edit's menu can put a shortcut after the name of an entry, so a part of the
        // joined texts is searched instead of a whole entry.
        QVERIFY(entries.join(u'|').contains(QLatin1String("&Paste")));
        QVERIFY(entries.contains(QStringLiteral("Insert Placeholder")));

        // The text field stores its value on Return. The spin box is no QLineEdit, so this is
        // skipped for it and the placeholder must already be stored.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->isVisible())
            QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(expression->conditions.at(0)->compareValue, QStringLiteral("$(*score)"));
    }

    void triggerMenu()
    {
        ControllerFixture f;
        ConditionsTable empty(f.model);
        QAction *none = menuEntry(empty.triggerMenu(), QStringLiteral("<none defined>"));
        QVERIFY(none && !none->isEnabled());

        SkinVariable *variable = addVariable(f.model, QStringLiteral("count"));
        ConditionsTable table(f.model);
        // The expression gets the plain pointer of the block, so this local keeps the block alive.
        // Its owner is a variable, which decides what the trigger menu enables.
        auto block = SkinElementLogicBlockSPtr::create(variable);
        auto expression = SkinElementLogicExpressionSPtr::create(block.data(), SkinLogicVariable);
        expression->addCondition(condition(0, QStringLiteral("0")));
        table.setExpression(expression);
        // A variable has no pointer and no active state.
        QVERIFY(!qobject_cast<QMenu *>(menuEntry(table.triggerMenu(), QStringLiteral("Mouse Over"))->parent())
                     ->isEnabled());
        QVERIFY(!menuEntry(table.triggerMenu(), QStringLiteral("Active"))->isEnabled());

        // Clicking the trigger cell makes row 0 the one that the picked menu entry changes.
        table.cellClicked(0, 0);
        menuEntry(table.triggerMenu(), QStringLiteral("*count"))->trigger();
        QCOMPARE(expression->conditions.at(0)->logicTrigger, LogicTriggerVariable);
        QCOMPARE(table.cellText(0, 0), QStringLiteral("*count"));
    }

    // Copy and cut keep the order of selection; a paste appends and reads any child.
    void clipboardRoundTrip()
    {
        ControllerFixture f;
        ConditionsTable table(f.model);
        auto expression = SkinElementLogicExpressionSPtr::create();
        for (const char *value : {"1", "2", "3", "4"})
            expression->addCondition(condition(0, QString::fromLatin1(value)));
        expression->conditions.at(2)->logicOperator = 1;
        table.setExpression(expression);
        // Rows 3 and 1 hold "4" and "2". Cutting them leaves 1, 3, and the paste appends them in
        // selection order: 1, 3, 4, 2.
        table.select({3, 1});
        QSignalSpy edited(&table, &LogicEditTable::signalEdited);
        // The argument true makes it a cut. Two rows go, but it counts as one edit.
        table.copyConditions(true);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(expression->conditions.size(), 2);
        QCOMPARE(expression->conditions.at(1)->compareValue, QStringLiteral("3"));

        const QDomDocument copied = logicClipboardDocumentOf(LogicConditionsRoot);
        QVERIFY(!copied.isNull());
        QVERIFY(!QGuiApplication::clipboard()->text().startsWith(QLatin1String("<?xml")));
        // The comparison is written to the copy even when it is 0.
        QVERIFY(
            copied.documentElement().firstChildElement().firstChildElement(QStringLiteral("logiccomparison")).isNull()
            == false);

        table.pasteConditions();
        QCOMPARE(table.rows(), 4);
        QCOMPARE(expression->conditions.at(2)->compareValue, QStringLiteral("4"));
        QCOMPARE(expression->conditions.at(3)->compareValue, QStringLiteral("2"));

        QGuiApplication::clipboard()->setText(QStringLiteral("<conditions><other/></conditions>"));
        // A child with an unknown name still becomes a condition, with trigger 0 and an empty
        // value. This is the fifth row.
        table.pasteConditions();
        QCOMPARE(expression->conditions.last()->logicTrigger, 0);
        QCOMPARE(expression->conditions.last()->compareValue, QString());

        QGuiApplication::clipboard()->setText(QStringLiteral("<logicblock/>"));
        // Here the root itself is not the one for conditions, so nothing is pasted and the count
        // stays at 5.
        table.pasteConditions();
        QCOMPARE(table.rows(), 5);
    }

    void moveRows()
    {
        ControllerFixture f;
        ConditionsTable table(f.model);
        auto expression = SkinElementLogicExpressionSPtr::create();
        for (const char *value : {"a", "b", "c"})
            expression->addCondition(condition(23, QString::fromLatin1(value)));
        table.setExpression(expression);
        // The target counts positions before the row is taken out: a, b, c becomes b, c, a, with
        // the moved row at index 2 and not 3.
        table.moveRow(0, 3); // dropped on the add row: ends last
        QCOMPARE(table.cellText(2, 2), QStringLiteral("a"));
        // Moving up needs no such shift: the row lands exactly at index 0 and the order is a, b, c
        // again.
        table.moveRow(2, 0);
        QCOMPARE(table.cellText(0, 2), QStringLiteral("a"));
        table.deleteRow(0);
        QCOMPARE(table.cellText(0, 2), QStringLiteral("b"));
    }
};

// With Qt Widgets this main creates a QApplication, which the tables, menus and the clipboard
// need. The moc file is included because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestLogicConditions)
#include "tst_logicconditions.moc"
