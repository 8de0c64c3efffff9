/*
 * Drives the modifiers table through a real controller and undo stack. An edit leaves the table as
 * a signal, the controller changes the model, and the model's changed signal refreshes the table,
 * so the cell texts read afterwards show the whole circle. Dialogs opened on the way are answered
 * by a timer that has to be armed before the call that opens them. Completion lists and context
 * menu entries are checked on the table directly, without an edit.
 */
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinsound.h"
#include "skin/skinelementmodifier.h"
#include "skineditor/logic/modifiereditor.h"
#include "skineditor/logic/modifierstable.h"
#include "support/skineditortesting.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QtTest>

namespace {

// A table wired to a controller the way the property panel wires it.
class Harness : public ModifiersTable
{
public:
    // The fixture must outlive the table, which works on its model and sends its edits to its
    // controller.
    Harness(ControllerFixture &f)
        : ModifiersTable(f.model, nullptr)
    {
        WzSkinController *c = &f.controller;
        connect(this, &ModifiersTable::signalCreateModifier, c, &WzSkinController::slotCreateModifier);
        connect(this, &ModifiersTable::signalModifyModifier, c, &WzSkinController::slotModifyModifier);
        connect(this, &ModifiersTable::signalRearrangeModifier, c, &WzSkinController::slotRearrangeModifier);
        connect(this, &ModifiersTable::signalDeleteModifier, c, &WzSkinController::slotDeleteModifier);
        // The macro signals come from the EditTable base. They let an edit made of several
        // controller calls end up as one undo step.
        connect(this, &EditTable::signalBeginUndoMacro, c, &WzSkinController::slotBeginUndoMacro);
        connect(this, &EditTable::signalEndUndoMacro, c, &WzSkinController::slotEndUndoMacro);
        // Closes the circle: without this connection the table would go on showing its old rows
        // after an edit.
        connect(f.model.data(), &SkinModel2::changed, this, &ModifiersTable::slotUpdateEditTable);
    }
    using ModifiersTable::cellText;
    using ModifiersTable::deleteRow;
    using ModifiersTable::insertRow;
    using ModifiersTable::insertRowAbove;
    using ModifiersTable::moveRow;
    // Counts modifiers only. With one modifier this is 1, and index 1 is the add row below it.
    int rows() const { return rowCount; }
};

// Answers the editor that the next insertRow opens, once it is shown.
void answerEditor(int target, int source, bool ok = true)
{
    // A zero timer fires only once an event loop runs, here the loop of the modal dialog that
    // insertRow() opens. So this is called first and insertRow() second; the other way round,
    // insertRow() would wait with nobody to answer.
    QTimer::singleShot(0, [=] {
        auto *editor = qobject_cast<ModifierEditor *>(QApplication::activeModalWidget());
        QVERIFY(editor);
        // The arguments are stored numbers, not positions in the box, so findData() turns them
        // into an index.
        editor->targetBox()->setCurrentIndex(editor->targetBox()->findData(target));
        editor->sourceBox()->setCurrentIndex(editor->sourceBox()->findData(source));
        ok ? editor->accept() : editor->reject();
    });
}

// Builds a modifier for the element but doesn't add it; the caller appends it to the element's
// list. Factor and offset keep their defaults.
SkinElementModifierSPtr modifier(const SkinElementSPtr &element, int type, int source)
{
    auto m = SkinElementModifierSPtr::create(element);
    m->type = type;
    m->source = source;
    return m;
}

} // namespace

class tst_ModifiersTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillSkinVocabulary();
        silenceUndoLog();
    }

    void editsAreUndoSteps();
    void noneDropsOrDeletes();
    void completionLists();
    void contextMenuEntries_data();
    void contextMenuEntries();
};

void tst_ModifiersTable::editsAreUndoSteps()
{
    ControllerFixture f;
    const SkinElementSPtr text = addElement<SkinElementText>(f.model, QStringLiteral("label"));
    // Appended straight to the list, past the controller, so the starting row leaves nothing on
    // the undo stack.
    text->modifiers << modifier(text, 1, 1);
    Harness table(f);
    table.setElement(text);
    QCOMPARE(table.rows(), 1);
    QCOMPARE(table.cellText(0, 0), QStringLiteral("Rotate"));
    // Column 0 shows the target, column 1 the source and column 2 the factor with two decimals;
    // the default factor 1 reads "1.00".
    QCOMPARE(table.cellText(0, 2), QStringLiteral("1.00"));

    // Add below, then insert above the first row: the new one lands first, in one step.
    QVERIFY(f.roundTrip([&] {
        // Index 1 is the add row while there is one modifier, so this call creates a second one,
        // Move X, below Rotate.
        answerEditor(5, 4);
        table.insertRow(1);
    }));
    const int before = f.stack.count();
    QVERIFY(f.roundTrip([&] {
        answerEditor(6, 12);
        table.insertRowAbove(0);
    }));
    // The rows are now Move Y, Rotate, Move X, and the stack grew by a single step.
    QCOMPARE(f.stack.count(), before + 1);
    QCOMPARE(table.rows(), 3);
    QCOMPARE(table.cellText(0, 0), QStringLiteral("Move Y"));
    QCOMPARE(table.cellText(0, 1), QStringLiteral("Roll"));

    // Row 2 holds Move X, so insertRow() edits it instead of adding: it turns into Scale. Moving
    // it to the top and deleting row 0 then removes that same modifier and leaves two.
    QVERIFY(f.roundTrip([&] {
        answerEditor(2, 8);
        table.insertRow(2);
    }));
    QCOMPARE(table.cellText(2, 0), QStringLiteral("Scale"));
    QVERIFY(f.roundTrip([&] { table.moveRow(2, 0); }));
    QCOMPARE(table.cellText(0, 0), QStringLiteral("Scale"));
    QVERIFY(f.roundTrip([&] { table.deleteRow(0); }));
    QCOMPARE(table.rows(), 2);

    // Cancel changes nothing.
    const int count = f.stack.count();
    answerEditor(3, 3, false);
    table.insertRow(0);
    QCOMPARE(f.stack.count(), count);
    answerEditor(3, 3, false); // and leaves no empty undo step when inserting above
    table.insertRowAbove(0);
    QCOMPARE(f.stack.count(), count);
}

void tst_ModifiersTable::noneDropsOrDeletes()
{
    ControllerFixture f;
    const SkinElementSPtr text = addElement<SkinElementText>(f.model, QStringLiteral("label"));
    text->modifiers << modifier(text, 1, 1);
    Harness table(f);
    table.setElement(text);

    // Target 0 stands for none. Row 1 is the add row, so there is nothing to delete either, and
    // the stack stays empty.
    answerEditor(0, 4); // a new modifier without a target is not created
    table.insertRow(1);
    QCOMPARE(f.stack.count(), 0);
    // Row 0 exists, so source 0 deletes it, and that deletion is the one undo step counted below.
    answerEditor(1, 0); // an existing one set to no source goes away
    table.insertRow(0);
    QCOMPARE(table.rows(), 0);
    QCOMPARE(f.stack.count(), 1);
}

void tst_ModifiersTable::completionLists()
{
    ControllerFixture f;
    const SkinElementSPtr cloner = addElement<SkinElementCloner>(f.model, QStringLiteral("zcloner"));
    const SkinElementSPtr label = addElement<SkinElementText>(f.model, QStringLiteral("Alabel"), cloner);
    auto youtube = addElement<SkinElementVideo>(f.model, QStringLiteral("clip"));
    // Video type 2 puts "clip" among the online videos and keeps it out of mediaIds; "film" keeps
    // the default type and is listed there.
    youtube->videoType = 2;
    addElement<SkinElementVideo>(f.model, QStringLiteral("film"));
    auto sound = SkinSoundSPtr::create(f.model);
    sound->setId(QStringLiteral("_main"));
    f.model->sounds << sound;
    addVariable(f.model, QStringLiteral("score"));
    f.model->setActiveElement(label);

    Harness table(f);
    table.updateCompletionLists();
    QCOMPARE(table.elementIds.mid(0, 2), (QStringList{QStringLiteral("_self"), QStringLiteral("_parent")}));
    // "Alabel" was added after "zcloner" and sits inside it, yet it follows the two fixed names
    // directly, so the list is not in order of creation.
    QVERIFY(table.elementIds.indexOf(QStringLiteral("Alabel")) == 2);
    QCOMPARE(table.soundIds,
             (QStringList{QStringLiteral("_main"), QStringLiteral("_background"), QStringLiteral("_videopanorama")}));
    // Media are the sound ids followed by the playable videos, so a sound added to the model
    // appears in both lists.
    QCOMPARE(table.mediaIds, (QStringList{QStringLiteral("_main"), QStringLiteral("_background"),
                                          QStringLiteral("_videopanorama"), QStringLiteral("film")}));
    QCOMPARE(table.onlineVideoIds, QStringList{QStringLiteral("clip")});
    QCOMPARE(table.valueElementIds.mid(0, 2), (QStringList{QStringLiteral("_self"), QStringLiteral("_parent")}));
    QCOMPARE(table.variableNames, QStringList{QStringLiteral("score")});
}

void tst_ModifiersTable::contextMenuEntries_data()
{
    // The table of this test holds one modifier: row 0 is real, row 1 is the add row and row 2
    // lies below both. Copy and cut need a real row; paste depends on the clipboard's root element
    // as well as on the row.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("copyCut");
    QTest::addColumn<bool>("paste");
    QTest::newRow("real row, empty clipboard") << 0 << "" << true << false;
    QTest::newRow("add row, modifiers") << 1 << "<modifiers/>" << false << true;
    QTest::newRow("add row, actions") << 1 << "<actions/>" << false << false;
    QTest::newRow("add row, action filter") << 1 << "<logicblock/>" << false << false;
    QTest::newRow("not xml") << 0 << "modifiers" << true << false;
    // The clipboard holds what any program put there: what no skin holds is no paste, and is not
    // built into a document to find out.
    QTest::newRow("modifiers nested deeper than a skin")
        << 1
        << QStringLiteral("<modifiers>") + QStringLiteral("<a>").repeated(3000) + QStringLiteral("</a>").repeated(3000)
               + QStringLiteral("</modifiers>")
        << false << false;
    QTest::newRow("below the add row") << 2 << "<modifiers/>" << false << false;
}

void tst_ModifiersTable::contextMenuEntries()
{
    QFETCH(int, row);
    QFETCH(QString, clipboard);
    QFETCH(bool, copyCut);
    QFETCH(bool, paste);

    ControllerFixture f;
    const SkinElementSPtr text = addElement<SkinElementText>(f.model, QStringLiteral("label"));
    text->modifiers << modifier(text, 1, 1);
    Harness table(f);
    table.setElement(text);
    // The clipboard text is passed in as an argument, so the outcome doesn't depend on what the
    // system clipboard holds.
    const EditTableMenuEntries entries = table.menuEntries(row, clipboard);
    QCOMPARE(entries.copyCut, copyCut);
    QCOMPARE(entries.insertAboveAndDeleteAll, copyCut);
    QCOMPARE(entries.paste, paste);
}

QTEST_MAIN(tst_ModifiersTable)
#include "tst_modifierstable.moc"
