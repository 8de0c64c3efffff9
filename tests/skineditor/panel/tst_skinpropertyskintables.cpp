// The skin-wide tables of the property panel (variables, project properties, external files)
// and the Code Element section's file tables: each edit reaches the skin as one undo step.

#include "config/rtvconfigobject.h"
#include "project/wzobjectproject.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementtext.h"
#include "skin/media/skinexternalfile.h"
#include "skin/media/skinlocalfile.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/tables/custompropertiestable.h"
#include "skineditor/logic/tables/filestables.h"
#include "skineditor/logic/tables/variablestable.h"
#include "skinpanelfixture.h"
#include "support/projecttestsupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Must equal the height the tables give both their header and their rows, since each click
// position is worked out from it and not asked from the table.
constexpr int TableRowHeight = 24;
// Inside the first column, right of the rows' drag handles.
constexpr int FirstColumnX = 30;

// The panel on screen with the skin's table sections open.
void showSkinTables(PanelFixture &f)
{
    for (auto section : {SkinProperties::VariablesSection, SkinProperties::ExternalFilesSection})
        f.panel->header(section)->setOpen(true, true);
    showPanel(f);
}

// Vertical middle of a record's row, counted from 0. The added 1 skips the header line: row 0
// gives 1 * 24 + 12 = 36, row 1 gives 60.
int rowCenter(int row)
{
    return (row + 1) * TableRowHeight + TableRowHeight / 2;
}

// A click on the add button of the row below the last record.
void clickAddRow(QWidget *table, int records)
{
    // The add row follows the records, so the record count is also its row index: an empty table
    // is clicked at y = 36. The x lies 4 pixels inside the right edge, whatever the table's width.
    QTest::mouseClick(table, Qt::LeftButton, {}, {table->width() - 4, rowCenter(records)});
}

void clickFirstCell(QWidget *table, int row)
{
    QTest::mouseClick(table, Qt::LeftButton, {}, {FirstColumnX, rowCenter(row)});
}

// Has to be called before the action that raises the warning. The modal box blocks that action in
// its own event loop, and the zero timer fires there, reads the message and closes the box. The
// string must outlive the timer.
void closeNextWarning(QString *text)
{
    QTimer::singleShot(0, [text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Inside the lambda a failure is recorded and leaves only the lambda; the test function
        // goes on.
        QVERIFY(box);
        *text = box->text();
        box->close();
    });
}

// Stands in for typing and pressing Enter: setText() alone does not emit editingFinished, so the
// signal is sent by hand. Focus does not move.
void typeInto(QLineEdit *editor, const QString &text)
{
    editor->setText(text);
    emit editor->editingFinished();
}

} // namespace

// Each test builds its own PanelFixture, so its undo stack starts at 0 and the step counts do not
// depend on the order of the tests.
class tst_SkinPropertySkinTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPanelTests(); }
    void variablesSection();
    void variableChosenElsewhere();
    void projectProperties();
    void externalFilesOfSkinAndCode();
    void localFilesOfCode();
};

// Follows one variable through add, rename, refused rename and undo, comparing the undo count
// after each edit to show that it made exactly one step or none.
void tst_SkinPropertySkinTables::variablesSection()
{
    PanelFixture f;
    showSkinTables(f);
    QVERIFY(f.panel->header(SkinProperties::VariablesSection)->isVisible());
    VariablesTable *table = f.panel->variablesTable;
    table->setFocus();
    clickAddRow(table, 0);
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.model->variables.size(), 1);
    typeInto(table->nameEditor(), QStringLiteral("score"));
    QCOMPARE(f.stack().count(), 2);
    // A changed variable is a new object in the skin's list.
    SkinVariable *variable = f.model->variables.first();
    QCOMPARE(variable->name, QStringLiteral("score"));

    // A name the player cannot use is refused, without a step.
    clickFirstCell(table, 0);
    // Compared by pointer: the selection has to hold the object now in the skin's list, not the
    // one the rename replaced.
    QCOMPARE(f.panel->selectedVariables(), QList<SkinVariable *>{variable});
    QString warning;
    // Armed before the name is entered, because typeInto() returns only after the warning has been
    // closed.
    closeNextWarning(&warning);
    typeInto(table->nameEditor(), QStringLiteral("my-score"));
    QVERIFY(warning.contains(QLatin1String("letters, digits and _")));
    QCOMPARE(variable->name, QStringLiteral("score"));
    QCOMPARE(f.stack().count(), 2);

    // The first undo takes back the rename, the second the added row. The selection must then be
    // empty too, or it would point at a variable no longer in the skin.
    f.stack().undo();
    f.stack().undo();
    QVERIFY(f.model->variables.isEmpty());
    QCOMPARE(f.panel->selectedVariables(), QList<SkinVariable *>());
}

void tst_SkinPropertySkinTables::variableChosenElsewhere()
{
    PanelFixture f;
    for (const char *name : {"a", "b"}) {
        auto *variable = new SkinVariable;
        variable->name = QString::fromLatin1(name);
        f.controller->slotCreateVariable(variable);
    }
    // Gives the skin an active element, so that the checks below can show that choosing a variable
    // clears the element selection.
    f.select({f.add<SkinElementText>(QStringLiteral("text"))});
    // Closed on purpose: the section found open afterwards can only have been opened by the
    // selection.
    f.panel->header(SkinProperties::VariablesSection)->setOpen(false, true);
    SkinVariable *b = f.model->variables.at(1);
    f.model->selectVariable(b);
    QVERIFY(f.model->selection.isEmpty());
    QVERIFY(!f.model->activeElement());
    QVERIFY(f.panel->header(SkinProperties::VariablesSection)->isOpen());
    QCOMPARE(f.panel->selectedVariables(), QList<SkinVariable *>{b});

    // "Find Usage" of the table goes to the editor window's search.
    emit f.panel->variablesTable->signalFindVariable(b, true);
    QCOMPARE(f.host.searches, QStringList{QStringLiteral("b|rename")});
}

// Moves two project properties into the skin one by one. The table lists just those without a
// matching variable, so its row count goes 2, 1, 0 and back to 1 after a rename.
void tst_SkinPropertySkinTables::projectProperties()
{
    const WzObjectProjectSPtr project = newProject();
    // Type, description and start value are all set here, so that each can be compared with the
    // variable made from the property.
    project->config()->addCustomProperty(QStringLiteral("score"), SkinVariableNumber, QStringLiteral("Points"),
                                         SkinVariablePropertyUserData, QStringLiteral("3"));
    project->config()->addCustomProperty(QStringLiteral("title"), SkinVariableText, QString(),
                                         SkinVariablePropertyUserData, QString());

    PanelFixture f(project);
    showSkinTables(f);
    CustomPropertiesTable *table = f.panel->customPropertiesTable;
    // Retried while events run, as the table may become visible only after showSkinTables() has
    // returned.
    QTRY_VERIFY(table->isVisible());
    QVERIFY(f.panel->addCustPropButton->isVisible());
    QCOMPARE(table->visibleRowCount(), 2);

    // Nothing is selected yet: the click must give a message through the host and leave the undo
    // stack at 0.
    f.panel->addCustPropButton->click();
    QCOMPARE(f.host.messages.size(), 1);
    QVERIFY(f.host.messages.first().startsWith(QLatin1String("You first have to select the variables")));
    QCOMPARE(f.stack().count(), 0);

    clickFirstCell(table, 0);
    f.panel->addCustPropButton->click();
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.stack().text(0), QStringLiteral("Add Custom Property Variable"));
    const SkinVariable *score = f.model->variable(QStringLiteral("score"));
    QVERIFY(score);
    QCOMPARE(score->type, int(SkinVariableNumber));
    QCOMPARE(score->description(), QStringLiteral("Points"));
    QCOMPARE(score->initValue, QStringLiteral("3"));
    QCOMPARE(score->propertyType, int(SkinVariablePropertyUserData));
    // The row of "score" is gone, so "title" moves up to row 0, which is why the next click goes
    // to row 0 again.
    QCOMPARE(table->visibleRowCount(), 1);

    // Once every property is a variable, the block goes.
    clickFirstCell(table, 0);
    f.panel->addCustPropButton->click();
    QCOMPARE(table->visibleRowCount(), 0);
    QVERIFY(!table->isVisible());
    QVERIFY(!f.panel->addCustPropButton->isVisible());

    // A renamed variable no longer stands for its property, which is offered again.
    SkinVariable *title = f.model->variable(QStringLiteral("title"));
    auto *renamed = new SkinVariable;
    renamed->name = QStringLiteral("heading");
    // Type and property type are carried over so that the name is what differs; "title" had
    // neither a description nor a start value to copy.
    renamed->type = title->type;
    renamed->propertyType = title->propertyType;
    f.controller->slotModifyVariable(title, renamed);
    QCOMPARE(f.model->variables.last()->name, QStringLiteral("heading"));
    QCOMPARE(table->visibleRowCount(), 1);
    QTRY_VERIFY(table->isVisible());
}

// The skin and a code element keep separate file lists, edited through two tables of the same
// class. An edit in one must leave the other list as it was.
void tst_SkinPropertySkinTables::externalFilesOfSkinAndCode()
{
    PanelFixture f;
    showSkinTables(f);
    ExternalFilesTable *skinTable = f.panel->externalFilesTable;
    skinTable->setFocus();
    clickAddRow(skinTable, 0);
    QCOMPARE(f.model->externalFiles.size(), 1);
    QCOMPARE(f.stack().count(), 1);

    auto code = f.add<SkinElementCode>(QStringLiteral("code"));
    f.select({code});
    f.panel->header(SkinProperties::CodeSection)->setOpen(true, true);
    ExternalFilesTable *codeTable = f.panel->codeExternalFilesTable;
    QVERIFY(codeTable->isVisible());
    codeTable->setFocus();
    clickAddRow(codeTable, 0);
    QCOMPARE(code->externalFiles.size(), 1);
    QCOMPARE(f.model->externalFiles.size(), 1);
    // Was 1 before the element was added and selected, so those two calls made no step; only the
    // new row did.
    QCOMPARE(f.stack().count(), 2);
    // Aims at the second column, which holds the URL: the first column's width plus the same 30
    // pixel inset.
    QTest::mouseClick(codeTable, Qt::LeftButton, {}, {codeTable->columnWidth(0) + FirstColumnX, rowCenter(0)});
    typeInto(codeTable->urlEditor(), QStringLiteral("lib.js"));
    QCOMPARE(code->externalFiles.first()->url, QStringLiteral("lib.js"));
    QCOMPARE(f.stack().count(), 3);

    // Another element's section shows that element's list.
    const int oneFileHeight = codeTable->height();
    auto other = f.add<SkinElementCode>(QStringLiteral("other"));
    f.select({other});
    // The new element has no files, so the table shrinks by the row that the first element's file
    // took.
    QVERIFY(codeTable->height() < oneFileHeight);
    // Undone while the other element is selected: the last step, the URL edit, must still reach
    // the element it was made on. The file entry stays, with its URL empty again.
    f.stack().undo();
    f.select({code});
    QCOMPARE(code->externalFiles.first()->url, QString());
}

void tst_SkinPropertySkinTables::localFilesOfCode()
{
    PanelFixture f;
    showPanel(f);
    auto code = f.add<SkinElementCode>(QStringLiteral("code"));
    for (const char *name : {"a.css", "b.js"}) {
        auto local = QSharedPointer<SkinLocalFile>::create();
        local->fileName = QString::fromLatin1(name);
        // Appended straight to the element, past the undo stack, so the rename below is the first
        // step counted.
        code->localFiles << local;
    }
    f.select({code});
    f.panel->header(SkinProperties::CodeSection)->setOpen(true, true);
    LocalFilesTable *table = f.panel->codeLocalFilesTable;
    table->setFocus();
    clickFirstCell(table, 1);
    typeInto(table->nameEditor(), QStringLiteral("c.js"));
    QCOMPARE(code->localFiles.at(1)->fileName, QStringLiteral("c.js"));
    QCOMPARE(f.stack().count(), 1);

    // A name that leaves the player's folder is refused, once: the editor keeps the focus
    // until the warning takes it.
    clickFirstCell(table, 0);
    QString warning;
    // Closes a single box. A second warning for the same name would find no timer waiting to close
    // it.
    closeNextWarning(&warning);
    typeInto(table->nameEditor(), QStringLiteral("../a.css"));
    QVERIFY(!warning.isEmpty());
    QCOMPARE(code->localFiles.at(0)->fileName, QStringLiteral("a.css"));
    // Still the one step of the accepted rename to "c.js"; the refused name added none.
    QCOMPARE(f.stack().count(), 1);
}

// Supplies the main function with the QApplication that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_SkinPropertySkinTables)
#include "tst_skinpropertyskintables.moc"
