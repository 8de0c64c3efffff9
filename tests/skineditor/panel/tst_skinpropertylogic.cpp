#include "skin/elements/skinelementtext.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinelementmodifier.h"
#include "skineditor/logic/actioneditor.h"
#include "skineditor/logic/actionstable.h"
#include "skineditor/logic/expressions/logiceditor.h"
#include "skineditor/logic/modifiereditor.h"
#include "skineditor/logic/modifierstable.h"
#include "skineditor/logic/placeholdersmenu.h"
#include "skinpanelfixture.h"
#include "widgets/text/wzmultilineinputdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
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
int rowHeightOf(const QWidget *table, int records)
{
    return (table->height() - 2) / (records + 2);
}

QPoint buttonOfRow(const QWidget *table, int row, int records)
{
    const int rowHeight = rowHeightOf(table, records);
    constexpr int ButtonInset = 4;
    return {table->width() - ButtonInset, (row + 1) * rowHeight + rowHeight / 2};
}

QPoint middleOfRow(const QWidget *table, int row, int records)
{
    const int rowHeight = rowHeightOf(table, records);
    return {table->width() / 2, (row + 1) * rowHeight + rowHeight / 2};
}

QPoint handleOfRow(const QWidget *table, int row, int records)
{
    const int rowHeight = rowHeightOf(table, records);
    return {2, (row + 1) * rowHeight + rowHeight / 2};
}

ActionEditor *activeActionEditor()
{
    return qobject_cast<ActionEditor *>(QApplication::activeModalWidget());
}

void choose(QComboBox *box, int data)
{
    box->setCurrentIndex(box->findData(data));
}

// Answers the action editor that the next click opens: source, "Action:" entry and target.
void answerActionEditor(int source, int entry, const QString &target)
{
    QTimer::singleShot(0, [=] {
        ActionEditor *editor = activeActionEditor();
        QVERIFY(editor);
        choose(editor->findChild<QComboBox *>(QStringLiteral("cbSource")), source);
        choose(editor->findChild<QComboBox *>(QStringLiteral("cbAction")), entry);
        editor->findChild<QComboBox *>(QStringLiteral("cbTarget"))->setEditText(target);
        editor->accept();
    });
}

// Presses a logic button and answers the "Logic Block Settings" dialog it opens; false when
// the press opened none.
bool pressLogicButton(QPushButton *button, const std::function<void(LogicEditor &)> &answer)
{
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto *editor = qobject_cast<LogicEditor *>(QApplication::activeModalWidget())) {
            opened = true;
            answer(*editor);
        }
    });
    emit button->pressed();
    QCoreApplication::processEvents(); // runs the answer now when no dialog ran it
    return opened;
}

void rejectEditor(LogicEditor &editor)
{
    editor.reject();
}

// A condition in the dialog's first expression, as its conditions table adds one.
void addTrueCondition(LogicEditor &editor)
{
    auto condition = SkinElementLogicConditionSPtr::create();
    condition->logicTrigger = 3;
    condition->compareValue = QStringLiteral("true");
    editor.editedBlock()->expressions.first()->addCondition(condition);
    editor.slotEdited();
}

} // namespace

class tst_SkinPropertyLogic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPanelTests(); }
    void modifiersSection();
    void actionsSection();
    void placeholderInActionValue();
    void logicButtons();
    void logicEditorCommits();
};

void tst_SkinPropertyLogic::modifiersSection()
{
    PanelFixture f;
    showPanel(f);
    const auto text = f.add<SkinElementText>(QStringLiteral("label"));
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

    // A double click edits a row, a drag of its handle moves it, each one undo step. The
    // desktop gives the window back its focus once the editor closes; offscreen the test does.
    f.scroll.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.scroll));
    const int steps = f.stack().index();
    answerEditor(2, 12);
    QTest::mouseDClick(table, Qt::LeftButton, {}, middleOfRow(table, 0, 2));
    QCOMPARE(text->modifiers.first()->type, 2);
    QTest::mousePress(table, Qt::LeftButton, {}, handleOfRow(table, 0, 2));
    QTest::mouseRelease(table, Qt::LeftButton, {}, handleOfRow(table, 1, 2));
    QCOMPARE(text->modifiers.last()->type, 2);
    QCOMPARE(f.stack().index(), steps + 2);

    // Selected rows are what the controller copies.
    QTest::mouseClick(table, Qt::LeftButton, {}, middleOfRow(table, 1, 2));
    QCOMPARE(f.panel->selectedModifiers(), QList<SkinElementModifierSPtr>{text->modifiers.at(1)});

    // Two selected elements: the section is hidden and the table shows no element.
    const auto other = f.add<SkinElementText>(QStringLiteral("other"));
    f.select({text, other});
    QVERIFY(!table->element());
}

void tst_SkinPropertyLogic::actionsSection()
{
    PanelFixture f;
    showPanel(f);
    const auto text = f.add<SkinElementText>(QStringLiteral("label"));
    const auto other = f.add<SkinElementText>(QStringLiteral("other"));
    f.select({text});
    ActionsTable *table = f.panel->actions();
    QCOMPARE(table->element(), SkinElementSPtr(text));
    constexpr int MouseClick = 3, ShowElement = 35, TriggerClick = 44, GoToUrl = 7;
    const auto types = [&text] {
        QList<int> list;
        for (const SkinElementActionSPtr &action : text->actions)
            list << action->type;
        return list;
    };

    // Add two actions through the add row, each one undo step.
    answerActionEditor(MouseClick, ShowElement, QStringLiteral("other"));
    QTest::mouseClick(table, Qt::LeftButton, {}, buttonOfRow(table, 0, 0));
    answerActionEditor(MouseClick, GoToUrl, {});
    QTest::mouseClick(table, Qt::LeftButton, {}, buttonOfRow(table, 1, 1));
    QCOMPARE(types(), (QList<int>{ShowElement, GoToUrl}));
    QCOMPARE(f.stack().count(), 2);
    QCOMPARE(text->actions.first()->actionTarget, QStringLiteral("other"));

    // A double click edits the row's action; the table activated its window again.
    QVERIFY(QTest::qWaitForWindowActive(&f.scroll));
    answerActionEditor(MouseClick, TriggerClick, QStringLiteral("other"));
    QTest::mouseDClick(table, Qt::LeftButton, {}, middleOfRow(table, 0, 2));
    QCOMPARE(types(), (QList<int>{TriggerClick, GoToUrl}));
    QCOMPARE(f.stack().count(), 3);

    // Dragging the first row's handle below the second reorders them.
    QTest::mousePress(table, Qt::LeftButton, {}, handleOfRow(table, 0, 2));
    QTest::mouseRelease(table, Qt::LeftButton, {}, handleOfRow(table, 1, 2));
    QCOMPARE(types(), (QList<int>{GoToUrl, TriggerClick}));
    QCOMPARE(f.stack().count(), 4);

    // The delete button removes a row; undo brings it back.
    QTest::mouseClick(table, Qt::LeftButton, {}, buttonOfRow(table, 0, 2));
    QCOMPARE(types(), QList<int>{TriggerClick});
    f.stack().undo();
    QCOMPARE(types(), (QList<int>{GoToUrl, TriggerClick}));

    // Selected rows are what the controller copies.
    QTest::mouseClick(table, Qt::LeftButton, {}, middleOfRow(table, 1, 2));
    QCOMPARE(f.panel->selectedActions(), QList<SkinElementActionSPtr>{text->actions.at(1)});

    f.select({text, other});
    QVERIFY(!table->element());
}

void tst_SkinPropertyLogic::placeholderInActionValue()
{
    PanelFixture f;
    showPanel(f);
    const auto text = f.add<SkinElementText>(QStringLiteral("label"));
    f.select({text});
    ActionsTable *table = f.panel->actions();
    constexpr int MouseClick = 3, SetValue = 45;

    // The editor's value button opens the text dialog; its placeholder menu inserts at the
    // cursor, and the text travels back into the action.
    QTimer::singleShot(0, [&] {
        ActionEditor *editor = activeActionEditor();
        QVERIFY(editor);
        choose(editor->findChild<QComboBox *>(QStringLiteral("cbSource")), MouseClick);
        choose(editor->findChild<QComboBox *>(QStringLiteral("cbAction")), SetValue);
        editor->findChild<QComboBox *>(QStringLiteral("cbTarget"))->setEditText(QStringLiteral("_self"));
        editor->findChild<QLineEdit *>(QStringLiteral("leValue1"))->setText(QStringLiteral("ab"));
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<WzMultiLineInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTextCursor cursor = dialog->plainEditor()->textCursor();
            cursor.setPosition(1);
            dialog->plainEditor()->setTextCursor(cursor);
            auto *menu = qobject_cast<PlaceholdersMenu *>(dialog->findChild<QToolButton *>()->menu());
            QVERIFY(menu);
            emit menu->insertPlaceholder(QStringLiteral("$(col)"));
            dialog->accept();
        });
        editor->findChild<QPushButton *>(QStringLiteral("btnEditValue1"))->click();
        editor->accept();
    });
    QTest::mouseClick(table, Qt::LeftButton, {}, buttonOfRow(table, 0, 0));
    QCOMPARE(text->actions.size(), 1);
    QCOMPARE(text->actions.first()->actionValue, QStringLiteral("a$(col)b"));
}

void tst_SkinPropertyLogic::logicButtons()
{
    PanelFixture f;
    const auto iconOf = [](const char *path) {
        return QIcon(QPixmap::fromImage(QImage(QLatin1String(path)))).pixmap(16).toImage();
    };
    const auto blockOf = [](const SkinElementSPtr &element, int property, bool additive) {
        auto block = SkinElementLogicBlockSPtr::create(element, property);
        block->additiveMode = additive;
        element->logicBlocks << block;
        return block;
    };
    constexpr int Position = 0;
    constexpr int Alpha = 5;
    auto a = f.add<SkinElementText>(QStringLiteral("a"));
    auto b = f.add<SkinElementText>(QStringLiteral("b"));
    auto c = f.add<SkinElementText>(QStringLiteral("c"));
    f.select({a});
    QPushButton *alpha = f.panel->logicButton(Alpha);
    QCOMPARE(alpha->icon().pixmap(16).toImage(), iconOf(":/images/logic.png"));
    int property = -1;
    bool isNew = false;
    const auto note = [&](LogicEditor &editor) {
        property = editor.editedBlock()->logicProperty;
        isNew = !editor.deleteButton()->isEnabled();
        editor.reject();
    };
    QVERIFY(pressLogicButton(alpha, note));
    QCOMPARE(property, Alpha);
    QVERIFY(isNew);
    QVERIFY(f.host.questions.isEmpty());
    QCOMPARE(f.host.raised, 1);

    // Only the active one of three has a block: a question first; No opens nothing.
    blockOf(a, Position, true);
    f.select({a, b, c});
    QPushButton *position = f.panel->logicButton(Position);
    QCOMPARE(position->icon().pixmap(16).toImage(), iconOf(":/images/logic_active_additive.png"));
    f.host.answer = false;
    QVERIFY(!pressLogicButton(position, rejectEditor));
    QCOMPARE(f.host.questions.size(), 1);
    QVERIFY(f.host.questions.first().startsWith(QStringLiteral("You have selected a number of skin elements")));
    f.host.answer = true;
    QVERIFY(pressLogicButton(position, note));
    QCOMPARE(property, Position);
    QVERIFY(!isNew);

    // Equal blocks agree; another element's block alone shows the plain active icon.
    blockOf(b, Position, true);
    blockOf(c, Position, true);
    QVERIFY(pressLogicButton(position, rejectEditor));
    QCOMPARE(f.host.questions.size(), 2);
    blockOf(b, Alpha, false);
    f.select({a, b});
    QCOMPARE(alpha->icon().pixmap(16).toImage(), iconOf(":/images/logic_active.png"));
}

void tst_SkinPropertyLogic::logicEditorCommits()
{
    PanelFixture f;
    constexpr int Alpha = 5;
    auto a = f.add<SkinElementText>(QStringLiteral("a"));
    auto b = f.add<SkinElementText>(QStringLiteral("b"));
    auto c = f.add<SkinElementText>(QStringLiteral("c"));
    f.select({a});
    QUndoStack &stack = f.stack();
    const int start = stack.count();

    // A new block for the one selected element: OK is one step.
    QVERIFY(pressLogicButton(f.panel->logicButton(Alpha), [](LogicEditor &editor) {
        addTrueCondition(editor);
        editor.accept();
    }));
    QCOMPARE(stack.count(), start + 1);
    QVERIFY(a->logicBlock(Alpha));
    QVERIFY(!b->logicBlock(Alpha));
    QCOMPARE(f.panel->logicButton(Alpha)->icon().pixmap(16).toImage(),
             QIcon(QPixmap::fromImage(QImage(QStringLiteral(":/images/logic_active.png")))).pixmap(16).toImage());

    // Shared with the others after the question: OK without edits is one step for all three.
    f.select({a, b, c});
    f.host.answer = true;
    QVERIFY(pressLogicButton(f.panel->logicButton(Alpha), [](LogicEditor &editor) { editor.accept(); }));
    QCOMPARE(f.host.questions.size(), 1);
    QCOMPARE(stack.count(), start + 2);
    for (const auto &element : {b, c}) {
        QVERIFY(element->logicBlock(Alpha));
        QVERIFY(!element->logicBlock(Alpha)->differsFrom(*a->logicBlock(Alpha)));
    }
    stack.undo();
    QVERIFY(!b->logicBlock(Alpha) && !c->logicBlock(Alpha));
    QVERIFY(a->logicBlock(Alpha));
    stack.redo();

    // Cancel changes nothing; Delete removes the block of every selected element in one step.
    QVERIFY(pressLogicButton(f.panel->logicButton(Alpha), [](LogicEditor &editor) {
        addTrueCondition(editor);
        editor.reject();
    }));
    QCOMPARE(stack.count(), start + 2);
    QVERIFY(pressLogicButton(f.panel->logicButton(Alpha), [](LogicEditor &editor) { editor.deleteButton()->click(); }));
    QCOMPARE(stack.count(), start + 3);
    QVERIFY(!a->logicBlock(Alpha) && !b->logicBlock(Alpha) && !c->logicBlock(Alpha));
}

QTEST_MAIN(tst_SkinPropertyLogic)
#include "tst_skinpropertylogic.moc"
