/*
 * Drives the skin editor's logic tables directly and checks what each edit does to the skin model
 * and the undo stack. An edit travels as a signal from the table to a controller slot, which puts
 * a command on the stack and changes the model; the model's changed signal then refreshes the
 * table where a test has connected it. Small subclasses make the tables' cell and row methods
 * callable, and editors are driven by setting a value and, for text fields, emitting
 * editingFinished by hand. A refused edit opens a modal warning, so the helper that closes it has
 * to be armed before the edit is made.
 */
#include "config/configenumerations.h"
#include "config/rtvconfigobject.h"
#include "config/vocabulary/skinvocabulary.h"
#include "project/wzobjectproject.h"
#include "skin/media/skinexternalfile.h"
#include "skin/media/skinlocalfile.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/tables/custompropertiestable.h"
#include "skineditor/logic/tables/filestables.h"
#include "skineditor/logic/tables/variablestable.h"
#include "support/projecttestsupport.h"
#include "support/skineditortesting.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Call this before the step that warns. The modal box holds up its caller in an event loop of its
// own, and the zero timer fires inside that loop. The string must outlive the timer, as the lambda
// writes through the pointer.
void closeNextWarning(QString *text)
{
    QTimer::singleShot(0, [text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // QVERIFY returns from the lambda only: with no box open the test is marked as failed, but
        // its body runs on.
        QVERIFY(box);
        *text = box->text();
        // Closing the box ends its loop, so the edit that raised the warning returns to the test.
        box->close();
    });
}

// The variables table wired to the controller as the property panel wires it.
class Variables : public VariablesTable
{
public:
    // The connections are direct because both ends live in one thread: when an emit returns, the
    // slot has run, and tests can compare the model on the next line. The table keeps using the
    // fixture's model, so the fixture is declared before the table and destroyed after it.
    explicit Variables(ControllerFixture &f)
        : VariablesTable(f.model, nullptr)
    {
        WzSkinController *c = &f.controller;
        connect(this, &VariablesTable::signalCreateVariable, c, &WzSkinController::slotCreateVariable);
        connect(this, &VariablesTable::signalModifyVariable, c, &WzSkinController::slotModifyVariable);
        connect(this, &VariablesTable::signalRearrangeVariable, c, &WzSkinController::slotRearrangeVariable);
        connect(this, &VariablesTable::signalBeginUndoMacro, c, &WzSkinController::slotBeginUndoMacro);
        connect(this, &VariablesTable::signalEndUndoMacro, c, &WzSkinController::slotEndUndoMacro);
        // The way back from model to table. Without it the table would not follow a change that
        // the controller makes.
        connect(f.model.data(), &SkinModel2::changed, this, &VariablesTable::slotUpdateEditTable);
        resize(600, 200);
    }
    using VariablesTable::cellClicked;
    using VariablesTable::cellText;
    using VariablesTable::insertRow;
    using VariablesTable::insertRowAbove;
    using VariablesTable::moveRow;
    int rows() const { return rowCount; }
};

// Takes the steps of a user: the click opens the name editor on the row, then the text is
// committed. QLineEdit::setText() does not emit editingFinished, hence the explicit emit.
void rename(Variables &table, int row, const QString &name)
{
    table.cellClicked(row, 0);
    table.nameEditor()->setText(name);
    emit table.nameEditor()->editingFinished();
}

class ExternalFiles : public ExternalFilesTable
{
public:
    using ExternalFilesTable::cellClicked;
    using ExternalFilesTable::cellText;
    using ExternalFilesTable::ExternalFilesTable;
    using ExternalFilesTable::insertRow;
};

class PickingLocalFiles : public LocalFilesTable
{
public:
    using LocalFilesTable::cellClicked;
    using LocalFilesTable::insertRow;
    using LocalFilesTable::LocalFilesTable;
    QStringList picked;

protected:
    // Stands in for the file dialog, so picked has to be filled before insertRow() asks for files.
    QStringList chooseFiles() override { return picked; }
};

} // namespace

class TestLogicTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillSkinVocabulary();
        registerConfigEnumerations();
    }

    // The edited variable starts as "count" beside a second one called "other", so "count" in the
    // stored column means that the edit was dropped. Blanks are stripped without a word, while
    // other foreign characters are refused with a warning: " my var " becomes "myvar", but
    // "my-var" does not. Uniqueness is case-sensitive, so "Other" may stand beside "other".
    void variableNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("warned");
        QTest::newRow("blanks removed") << " my var "
                                        << "myvar" << false;
        QTest::newRow("letters digits only") << "my-var"
                                             << "count" << true;
        QTest::newRow("path refused") << "../x"
                                      << "count" << true;
        QTest::newRow("unique") << "other"
                                << "count" << true;
        QTest::newRow("case differs") << "Other"
                                      << "Other" << false;
        QTest::newRow("empty ignored") << "  "
                                       << "count" << false;
    }
    void variableNames()
    {
        QFETCH(QString, typed);
        QFETCH(bool, warned);
        ControllerFixture f;
        addVariable(f.model, QStringLiteral("count"));
        addVariable(f.model, QStringLiteral("other"));
        Variables table(f);
        QString warning;
        if (warned)
            closeNextWarning(&warning);
        const int before = f.stack.count();
        rename(table, 0, typed);
        QTEST(f.model->variables.at(0)->name, "stored");
        QCOMPARE(!warning.isEmpty(), warned);
        // Only a changed name costs an undo step: " my var " gives before + 1, while "  " and the
        // refused names leave the stack as it was.
        QCOMPARE(f.stack.count(), before + (f.model->variables.at(0)->name != QLatin1String("count") ? 1 : 0));
        // A refused name leaves the field: the focus the warning takes reports nothing again.
        if (warned)
            QCOMPARE(table.nameEditor()->text(), f.model->variables.at(0)->name);
    }

    // Each cell edit is one undo step; opening an editor is none.
    void cellEditsAreOneStepEach()
    {
        ControllerFixture f;
        addVariable(f.model, QStringLiteral("count"))->initValue = QStringLiteral("2");
        Variables table(f);
        QCOMPARE(table.cellText(0, 2), QStringLiteral("2"));
        table.numberEditor()->setValue(7); // another value in the editor before it opens
        // Opening the cell loads 2 into an editor that holds 7. That changes the editor's value,
        // yet it must not count as an edit, or the stack would grow by merely clicking through
        // cells.
        table.cellClicked(0, 2);
        table.cellClicked(0, 1);
        QCOMPARE(f.stack.count(), 0);
        QCOMPARE(f.model->variables.at(0)->initValue, QStringLiteral("2"));

        table.cellClicked(0, 2);
        // Number values are stored with two decimals, so 2.5 arrives in the model as "2.50".
        table.numberEditor()->setValue(2.5);
        QCOMPARE(f.stack.count(), 1);
        QCOMPARE(f.model->variables.at(0)->initValue, QStringLiteral("2.50"));
        QCOMPARE(table.cellText(0, 2), QStringLiteral("2.50"));

        table.cellClicked(0, 1);
        // The index is looked up by the type stored as item data, so the test does not depend on
        // the order of the combo box. The new type also replaces the initial value, "2.50" by
        // "false", within the same step; the one undo below therefore has to bring back both.
        table.typeEditor()->setCurrentIndex(table.typeEditor()->findData(int(SkinVariableBoolean)));
        QCOMPARE(f.stack.count(), 2);
        QCOMPARE(f.model->variables.at(0)->initValue, QStringLiteral("false"));
        f.stack.undo();
        QCOMPARE(f.model->variables.at(0)->type, int(SkinVariableNumber));
        QCOMPARE(f.model->variables.at(0)->initValue, QStringLiteral("2.50"));

        // Written straight into the model, past the controller, so only the display is tested:
        // rounding noise disappears, and a large whole number is shown with its digits rather than
        // with an exponent.
        f.model->variables.at(0)->initValue = QStringLiteral("2.000000000001");
        QCOMPARE(table.cellText(0, 2), QStringLiteral("2"));
        f.model->variables.at(0)->initValue = QStringLiteral("12345678901");
        QCOMPARE(table.cellText(0, 2), QStringLiteral("12345678901"));
    }

    // Only the add row adds, and the name editor renames the row it was opened on.
    void addingAndNaming()
    {
        ControllerFixture f;
        addVariable(f.model, QStringLiteral("var1"));
        addVariable(f.model, QStringLiteral("var3"));
        Variables table(f);
        // The add row comes after the last variable, so with two variables it is row 2, and row 0
        // must not add anything.
        table.insertRow(0); // a double-click on a variable
        QCOMPARE(table.rows(), 2);
        table.insertRow(2);
        QCOMPARE(table.rows(), 3);
        // The new name takes the first free number: var1 and var3 exist, so it is var2.
        QCOMPARE(f.model->variables.at(2)->name, QStringLiteral("var2"));
        // The table itself is never shown, which would make isVisible() false for any child;
        // isVisibleTo() asks only about the state up to the table.
        QVERIFY(table.nameEditor()->isVisibleTo(&table));

        table.cellClicked(0, 0);
        table.nameEditor()->setText(QStringLiteral("first"));
        // The late commit must still go to row 0, where the name editor was opened, and not to row
        // 1, which is current by then.
        table.cellClicked(1, 4); // another row's description opens before the name commits
        emit table.nameEditor()->editingFinished();
        QCOMPARE(f.model->variables.at(0)->name, QStringLiteral("first"));
        QCOMPARE(f.model->variables.at(1)->name, QStringLiteral("var3"));
    }

    void insertAboveIsOneStep()
    {
        ControllerFixture f;
        for (const char *name : {"a", "b", "c"})
            addVariable(f.model, QString::fromLatin1(name));
        Variables table(f);
        const int before = f.stack.count();
        // Creating the variable and moving it up to row 1 must end as a single entry. Stack
        // indices start at 0, so the new entry is the one at index before.
        table.insertRowAbove(1);
        QCOMPARE(f.stack.count(), before + 1);
        QCOMPARE(f.stack.text(before), QStringLiteral("Create Variable"));
        QCOMPARE(f.model->variables.at(1)->name, QStringLiteral("var1"));
        QSignalSpy moves(&table, &VariablesTable::signalRearrangeVariable);
        // The target 3 is a gap counted while the row is still in place. Taking row 0 out shifts
        // the rows below up by one, so the signal carries 3 - 1 = 2.
        table.moveRow(0, 3);
        QCOMPARE(moves.at(0).at(1).toInt(), 2);
    }

    // The controller refuses a bad name from any caller, the custom-property path included.
    void controllerRefusesBadNames()
    {
        ControllerFixture f;
        auto *variable = new SkinVariable;
        // A name may hold letters and digits only; this one breaks the rule without passing
        // through the table's own check.
        variable->name = QStringLiteral("x\");alert(1);//");
        f.controller.slotCreateVariable(variable);
        QVERIFY(f.model->variables.isEmpty());
        QCOMPARE(f.stack.count(), 0);

        // Pasted variables meet the same rule.
        QGuiApplication::clipboard()->setText(QStringLiteral(
            "<variables><variable><name>a b</name></variable><variable><name>ok</name></variable></variables>"));
        // Paste drops the offending variable and keeps the others. The blank in "a b" is not
        // stripped here, unlike in the name editor.
        f.controller.slotPaste(false);
        QCOMPARE(f.model->variables.size(), 1);
        QCOMPARE(f.model->variables.first()->name, QStringLiteral("ok"));
    }

    void externalFiles()
    {
        ControllerFixture f;
        ExternalFiles table(&f.model->externalFiles);
        connect(&table, &ExternalFilesTable::signalAddExternalFile, &f.controller,
                &WzSkinController::slotAddExternalFile);
        connect(&table, &ExternalFilesTable::signalModifyExternalFile, &f.controller,
                &WzSkinController::slotModifyExternalFile);
        connect(f.model.data(), &SkinModel2::changed, &table, &ExternalFilesTable::slotUpdateEditTable);
        // With an empty list row 0 is the add row. After this call it holds the new file, so the
        // second call hits an existing row.
        table.insertRow(0);
        table.insertRow(0); // a double-click on the new row adds nothing
        QCOMPARE(f.model->externalFiles.size(), 1);
        QCOMPARE(table.cellText(0, 0), QStringLiteral("CSS"));
        QCOMPARE(table.cellText(0, 1), QString());
        table.insertRow(1);
        table.cellClicked(1, 1);
        table.urlEditor()->setText(QStringLiteral("b.js"));
        emit table.urlEditor()->editingFinished();
        QCOMPARE(f.model->externalFiles.at(1)->url, QStringLiteral("b.js"));

        QString warning;
        // Giving row 0 the address of row 1 is refused, and its address stays empty.
        closeNextWarning(&warning);
        table.cellClicked(0, 1);
        table.urlEditor()->setText(QStringLiteral("b.js"));
        emit table.urlEditor()->editingFinished();
        QVERIFY(warning.contains(QLatin1String("only appear once")));
        QVERIFY(f.model->externalFiles.first()->url.isEmpty());
        table.cellClicked(1, 1);
        emit table.urlEditor()->editingFinished(); // its own value: no warning, no step
        // Three steps: two added files and one address. Neither the refused duplicate nor the
        // unchanged address adds one.
        QCOMPARE(f.stack.count(), 3);
    }

    // Names stay bare and unique; an unreadable file is named, the rest arrive in one step.
    void localFiles()
    {
        QTemporaryDir dir;
        const QString readable = dir.filePath(QStringLiteral("a.css"));
        const QString other = dir.filePath(QStringLiteral("b.js"));
        // This path is never created, so reading it fails. It is picked between the two readable
        // files to show that loading goes on after a failure.
        const QString missing = dir.filePath(QStringLiteral("gone.txt"));
        for (const QString &path : {readable, other}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        ControllerFixture f;
        SkinLocalFileList files;
        // The controller is a member of the fixture, so the shared pointer gets a deleter that
        // does nothing; the default one would delete an object that was not allocated on its own.
        auto controller = QSharedPointer<WzSkinController>(&f.controller, [](WzSkinController *) {});
        PickingLocalFiles table(controller, &files);
        connect(&table, &LocalFilesTable::signalAddLocalFile, &f.controller, &WzSkinController::slotAddLocalFile);
        connect(&table, &LocalFilesTable::signalModifyLocalFile, &f.controller, &WzSkinController::slotModifyLocalFile);
        table.resize(300, 200);
        table.picked = {readable, missing, other};
        QString warning;
        closeNextWarning(&warning);
        table.insertRow(0);
        QCOMPARE(files.size(), 2);
        QCOMPARE(f.stack.count(), 1);
        QCOMPARE(f.stack.text(0), QStringLiteral("Add Local Files"));
        QVERIFY(warning.contains(QDir::toNativeSeparators(missing)));

        // One name with a path, one already used by the second file and one with a colon. After
        // each refusal both the list and the editor must be back at "a.css".
        for (const QString &bad : {QStringLiteral("../a.css"), QStringLiteral("b.js"), QStringLiteral("c:evil")}) {
            closeNextWarning(&warning);
            table.cellClicked(0, 0);
            table.nameEditor()->setText(bad);
            emit table.nameEditor()->editingFinished();
            QCOMPARE(files.first()->fileName, QStringLiteral("a.css"));
            QCOMPARE(table.nameEditor()->text(), QStringLiteral("a.css"));
        }
        // The controller holds the same line for any other caller.
        auto sneaky = QSharedPointer<SkinLocalFile>::create();
        // The backslash form of a path, passed to the slot without the table in between; the list
        // must stay at two files.
        sneaky->fileName = QStringLiteral("..\\..\\x.js");
        f.controller.slotAddLocalFile(sneaky, &files);
        QCOMPARE(files.size(), 2);
    }

    void customProperties()
    {
        const WzObjectProjectSPtr project = newProject();
        RtvConfigObject *config = project->config();
        // Three properties lead to one row: the second "score" repeats a name, and "bad name" has
        // a blank and cannot be a variable name.
        config->addCustomProperty(QStringLiteral("score"), SkinVariableNumber, QStringLiteral("first"),
                                  SkinVariablePropertyUserData, QStringLiteral("1"));
        config->addCustomProperty(QStringLiteral("score"), SkinVariableText, QStringLiteral("second"),
                                  SkinVariablePropertyUserData, QString());
        config->addCustomProperty(QStringLiteral("bad name"), SkinVariableText, QString(), SkinVariablePropertyUserData,
                                  QString());

        ControllerFixture f;
        CustomPropertiesTable table(f.model, project);
        QSignalSpy visibility(&table, &CustomPropertiesTable::signalChangeVisibility);
        table.slotUpdateEditTable();
        QCOMPARE(table.visibleRowCount(), 1);
        QCOMPARE(visibility.count(), 1);
        // A skin variable of the same name takes the place of the property, so its row goes away;
        // renaming the variable to "points" below brings it back. The visibility signal is
        // expected once for each of these three changes between empty and filled.
        addVariable(f.model, QStringLiteral("score"));
        table.slotUpdateEditTable();
        QCOMPARE(table.visibleRowCount(), 0);
        QCOMPARE(visibility.count(), 2);
        f.model->variables.first()->name = QStringLiteral("points");
        table.slotUpdateEditTable();
        QCOMPARE(table.visibleRowCount(), 1);
        QCOMPARE(visibility.count(), 3);
    }
};

// QTEST_MAIN creates the QApplication that widgets and clipboard need. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLogicTables)
#include "tst_logictables.moc"
