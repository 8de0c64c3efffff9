/*
 * Works the action editor dialog through its own child widgets and checks what it commits. Most
 * tests build an ActionSkin, open an ActionEditor on row 0 of its ActionsTable, change widgets
 * found by object name, call accept() and look at the action that signalCommitAction delivers. Row
 * 0 of an element without actions opens a new action; to open a stored one, a test has to append
 * it to the owner's actions before it constructs the editor. Two ideas recur: OK without a change
 * has to give back the stored fields exactly, and an action that the page for its type cannot
 * reproduce has to open in expert mode, as raw text.
 */
#include "config/rtvconfigobject.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementtext.h"
#include "skin/media/skinsound.h"
#include "skin/skinelementaction.h"
#include "skineditor/logic/actioneditor.h"
#include "skineditor/logic/actionstable.h"
#include "skineditor/logic/skinactioncatalogue.h"
#include "support/modalanswerer.h"
#include "support/projecttestsupport.h"
#include "support/skineditortesting.h"
#include "translations/widgets/wzlanguageselector.h"
#include "widgets/controls/wzwarningicon.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

namespace {

// Serves both as the source field of a stored action and as the item data looked up in "cbSource",
// so the two have to use the same number.
constexpr int MouseClick = 3;
// Given to a cloner's clonerSource. An element inside such a cloner is offered "$(ctag)" as a
// language.
constexpr int ClonerOfTranslations = 2;

// A skin with an element whose actions are edited, targets of several kinds, variables
// and a sound.
struct ActionSkin
{
    // The ids set here are the texts that the tests use as targets, so renaming one breaks the
    // data rows further down. The owner and the panel are kept as members because tests append
    // actions to the one and compare the highlighted element with the other.
    ActionSkin()
    {
        owner = addElement<SkinElementText>(f.model, QStringLiteral("button"));
        panel = addElement<SkinElementContainer>(f.model, QStringLiteral("panel"));
        addElement<SkinElementText>(f.model, QStringLiteral("label"), panel);
        addElement<SkinElementPdf>(f.model, QStringLiteral("doc"));
        // "row" sits in a cloner and so is not accepted as a target by its plain id, unlike
        // "label", which sits in an ordinary container.
        auto cloner = addElement<SkinElementCloner>(f.model, QStringLiteral("list"));
        addElement<SkinElementText>(f.model, QStringLiteral("row"), cloner);
        // One variable of each type, because the operand that the "set variable" page shows and
        // stores depends on the type: "5.00" for score, "true" for flag, "hello" for name.
        addVariable(f.model, QStringLiteral("score"), SkinVariableNumber);
        addVariable(f.model, QStringLiteral("flag"), SkinVariableBoolean);
        addVariable(f.model, QStringLiteral("name"), SkinVariableText);
        auto sound = SkinSoundSPtr::create(f.model);
        sound->setId(QStringLiteral("click"));
        f.model->sounds << sound;
        f.model->setActiveElement(owner);
        // Comes last, when the owner exists: the row numbers given to the editor count the actions
        // of the element set here.
        table.setElement(owner);
    }

    // Members are initialised in the order of their declaration, so f has to stay above table,
    // whose initialiser reads f.model.
    ControllerFixture f;
    SkinElementSPtr owner;
    SkinElementSPtr panel;
    ActionsTable table{f.model, nullptr};
};

// Opens the editor on the row, lets edit change it, presses OK and returns the action
// committed, or null.
template <typename Edit>
SkinElementActionSPtr commit(ActionsTable &table, int row, Edit edit)
{
    // The dialog is not shown; accept() is called directly. The result stays null if accept()
    // refuses and emits nothing. A refusal that opens a message box would wait here for an answer,
    // so edit has to leave a source chosen unless the stored action already has one.
    ActionEditor editor(row, &table, nullptr);
    SkinElementActionSPtr committed;
    QObject::connect(&editor, &ActionEditor::signalCommitAction,
                     [&committed](const SkinElementActionSPtr &action) { committed = action; });
    edit(editor);
    editor.accept();
    return committed;
}

// Shows what opening and OK alone make of a row, which is how a silent change to a stored action
// comes to light.
SkinElementActionSPtr commitUnchanged(ActionsTable &table, int row)
{
    return commit(table, row, [](ActionEditor &) {});
}

// Looks a widget up by object name and class, so both have to match the dialog. A miss ends the
// whole test program through qFatal, which is why callers use the pointer without a null check.
template <typename W>
W *child(const ActionEditor &editor, const char *name)
{
    W *widget = editor.findChild<W *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Selects by item data, so neither the order nor the wording of the entries matters. A failed
// check records the failure and returns from this helper before the index is set; the calling test
// itself runs on.
void choose(QComboBox *box, const QVariant &data)
{
    const int index = box->findData(data);
    QVERIFY2(index >= 0, qPrintable(data.toString()));
    box->setCurrentIndex(index);
}

// Chooses a type the way a user does: its "Action:" entry, then the type in the list.
void chooseType(ActionEditor &editor, int type)
{
    // The optional is empty when no entry of the action box leads to the type.
    const std::optional<int> item = SkinActionCatalogue::actionBoxItemForType(type);
    QVERIFY(item);
    choose(child<QComboBox>(editor, "cbAction"), *item);
    // The order counts: the entry in "cbAction" decides what "cbType" lists. For an entry that is
    // no category the item data is already the type, so there is nothing more to choose.
    if (SkinActionCatalogue::actionBoxEntry(*item)->isCategory())
        choose(child<QComboBox>(editor, "cbType"), type);
}

// Every stored field of an action, to compare what an unchanged OK gives back.
QStringList fields(const SkinElementActionSPtr &action)
{
    // Turning the numbers into text lets one QCOMPARE check everything and report the index that
    // differs. Filter expressions are compared by count, not by content. The order is relied on:
    // booleanVariablePage takes the first five entries as type, source, value, second value and
    // target.
    return {QString::number(action->type),
            QString::number(action->source),
            action->actionValue,
            action->actionValue2,
            action->actionTarget,
            QString::number(action->actionTransitionTime),
            QString::number(action->actionTransitionTimingFunction),
            QString::number(action->actionTransitionDelay),
            action->actionVariableName,
            QString::number(action->filterExpressions.size())};
}

// Builds the action without adding it to the owner; the caller appends it. A time of -1 means that
// no transition time is set. Fields without a parameter here, such as the delay, keep what
// create() gave them.
SkinElementActionSPtr stored(const SkinElementSPtr &owner, int type, const QString &value, const QString &value2,
                             const QString &target, int time = -1)
{
    auto action = SkinElementActionSPtr::create(owner);
    action->type = type;
    action->source = MouseClick;
    action->actionValue = value;
    action->actionValue2 = value2;
    action->actionTarget = target;
    action->actionTransitionTime = time;
    return action;
}

// Closes the message box that the next accept shows.
void answerMessageBox(bool *shown)
{
    // Has to be called before accept(), which does not return while its message box is open. The
    // zero timer then fires inside the event loop of the box and closes it from there. The bool
    // behind shown must live until that happens.
    QTimer::singleShot(0, [shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        *shown = box != nullptr;
        if (box)
            box->accept();
    });
}

} // namespace

// Each test builds its own skin or project, so no action, filter or highlight carries over to the
// next. Qt Test pairs a slot ending in _data with the test of the same name and runs that test
// once for each row.
class tst_ActionEditor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, ahead of the first test, so the tables are in place before any skin
    // is built.
    void initTestCase() { setUpProjectTables(&m_projectWarnings); }

    void everyOfferedTypeRoundTrips();
    void anEmptiedSpeedStopsOk_data();
    void anEmptiedSpeedStopsOk();
    void storedActionsRoundTrip_data();
    void storedActionsRoundTrip();
    void storedSourcesKept_data();
    void storedSourcesKept();
    void newActionDefaults();
    void sourceIsRequired();
    void expertModeConvertsBothWays();
    void typeChangeLeavesExpertModeWhereThePageHasNone();
    void categoryChangeResetsValues();
    void scaleLinksXAndY();
    void booleanVariablePage();
    void targetWarningAndFix();
    void mediaTargetLists();
    void cancelledFilterEditKeepsAcceptedFilter();
    void highlightClearedAndNoElement();
    void expertEditButtonsFollowTheirFields();
    void setLanguageOffersTheProjectTranslations_data();
    void setLanguageOffersTheProjectTranslations();

private:
    // A member rather than a local of initTestCase, so the address handed to setUpProjectTables
    // stays valid while the tests run.
    QStringList m_projectWarnings;
};

// Makes two passes for each type: the first commits a new action with the defaults of its page,
// the second reopens that action and presses OK. Opening in expert mode would mean that a page
// cannot read back what it wrote itself.
void tst_ActionEditor::everyOfferedTypeRoundTrips()
{
    for (const ActionBoxEntry &entry : SkinActionCatalogue::actionBoxEntries()) {
        const QList<int> types = entry.isCategory() ? entry.types : QList<int>{entry.itemData};
        for (int type : types) {
            // Neither is an action to store: the separator just divides the list, and 0 is the
            // entry that a new action starts with.
            if (type == ActionTypeSeparator || type == 0)
                continue;
            // A fresh skin for each type keeps the owner's list empty, so row 0 is a new action in
            // the first pass and the committed one in the second.
            ActionSkin s;
            const SkinElementActionSPtr created = commit(s.table, 0, [type](ActionEditor &editor) {
                choose(child<QComboBox>(editor, "cbSource"), MouseClick);
                chooseType(editor, type);
                auto *target = child<QComboBox>(editor, "cbTarget");
                // isHidden() is asked because the dialog is not shown: isVisible() would be false
                // for every child, while isHidden() tells whether the page itself hid the box.
                // With an empty list nothing can be preselected, so an existing id is typed in.
                if (!target->isHidden() && target->count() == 0)
                    target->setEditText(QStringLiteral("panel"));
            });
            QVERIFY(created);
            QCOMPARE(created->type, type);
            s.owner->actions << created;
            // Starts at the value that fails, so the check below also catches a callback that did
            // not run.
            bool expert = true;
            const SkinElementActionSPtr again =
                commit(s.table, 0, [&expert](ActionEditor &editor) { expert = editor.isExpertMode(); });
            QVERIFY2(!expert, qPrintable(QStringLiteral("type %1 reopened in expert mode").arg(type)));
            QCOMPARE(fields(again), fields(created));
        }
    }
}

// The expert column is the expected mode on opening. False means that the page can show the stored
// texts and give them back character for character; true means that it would alter or drop
// something, so the raw fields are shown instead. In both cases OK has to return the action
// unchanged.
void tst_ActionEditor::storedActionsRoundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("value2");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("time");
    QTest::addColumn<bool>("expert");

    QTest::newRow("angle") << 22 << "45.0000"
                           << ""
                           << "panel" << -1 << false;
    // The text has to come back as it was stored: 45 stays "45" and is not rewritten as "45.0000",
    // although the page can show it.
    QTest::newRow("angle, whole number") << 22 << "45"
                                         << ""
                                         << "panel" << -1 << false;
    // The stored time of 500 has to survive an OK without changes, whereas choosing type 31 anew
    // in categoryChangeResetsValues gives -1.
    QTest::newRow("alpha, one decimal") << 31 << "0.5"
                                        << ""
                                        << "panel" << 500 << false;
    // A box with fewer decimals would round 45.25 and OK would then store another angle, so the
    // text is kept raw. The row above with 45.0000 loses nothing and opens on the page.
    QTest::newRow("angle finer than the box") << 22 << "45.2500"
                                              << ""
                                              << "panel" << -1 << true;
    QTest::newRow("angle as placeholder") << 22 << "$(*score)"
                                          << ""
                                          << "panel" << -1 << true;
    QTest::newRow("change position, time not set") << 17 << "10/20"
                                                   << ""
                                                   << "panel" << -1 << false;
    QTest::newRow("change position 1.5 s") << 17 << "-5/7"
                                           << ""
                                           << "label" << 1500 << false;
    QTest::newRow("relative with limits") << 19 << "10/20/0/0"
                                          << ""
                                          << "panel" << -1 << false;
    // The page takes two parts or four, as the rows around this one show. Three leave it open what
    // is meant, so the text is not split.
    QTest::newRow("relative, three parts") << 19 << "10/20/30"
                                           << ""
                                           << "panel" << -1 << true;
    QTest::newRow("set view") << 11 << "2/3/150"
                              << ""
                              << "" << -1 << false;
    // Differs from the row above in its first part alone: 2 fits the box, 150 does not and would
    // be cut to the limit of the box.
    QTest::newRow("set view outside the column range") << 11 << "150/3/150"
                                                       << ""
                                                       << "" << -1 << true;
    QTest::newRow("move to default view with timing") << 10 << "1.0000"
                                                      << "2"
                                                      << "" << -1 << true;
    QTest::newRow("set zoom") << 95 << "2.50"
                              << ""
                              << "" << -1 << false;
    QTest::newRow("set zoom not a number") << 95 << "abc"
                                           << ""
                                           << "" << -1 << true;
    QTest::newRow("scale 0.5/2") << 28 << "0.5000/2.0000"
                                 << ""
                                 << "panel" << 500 << false;
    QTest::newRow("scale, one part") << 28 << "0.5"
                                     << ""
                                     << "panel" << -1 << true;
    // The frame is stored twice, as second value and as target, so both columns have to come back
    // alike.
    QTest::newRow("go to url") << 7 << "https://example.com"
                               << "_blank"
                               << "_blank" << -1 << false;
    QTest::newRow("go to url, own frame") << 7 << "page.html"
                                          << "side"
                                          << "side" << -1 << false;
    QTest::newRow("change margin") << 94 << "left"
                                   << "12px"
                                   << "" << 500 << false;
    QTest::newRow("change margin, unknown edge") << 94 << "middle"
                                                 << "12px"
                                                 << "" << -1 << true;
    // A whole length such as 12px fits the page; 2.5% does not and is kept as text.
    QTest::newRow("change margin, decimal length") << 94 << "top"
                                                   << "2.5%"
                                                   << "" << -1 << true;
    QTest::newRow("viewstate") << 59 << "2"
                               << "0.5000"
                               << "0.5000" << -1 << false;
    QTest::newRow("polygon colour") << 67 << "poly"
                                    << "#400000ff/#ff0000ff"
                                    << "#400000ff/#ff0000ff" << -1 << false;
    // Means the same kind of colours as the row above but in another notation, and with an empty
    // target. Writing it back from the page would change the text, so it opens raw.
    QTest::newRow("polygon colour, short form") << 67 << "poly"
                                                << "#00f/#f00"
                                                << "" << -1 << true;
    QTest::newRow("show element $parent") << 35 << ""
                                          << ""
                                          << "$parent" << -1 << false;
    QTest::newRow("show element with a value") << 35 << "x"
                                               << ""
                                               << "panel" << -1 << true;
    QTest::newRow("set value, pdf start page") << 45 << "7"
                                               << "1"
                                               << "doc" << -1 << false;
    // The second value is again 1, as in the row above, but "doc" is a PDF and "label" a text.
    // Whether the page can show the action thus depends on the kind of target as well as on the
    // type.
    QTest::newRow("set value, parameter the text lacks") << 45 << "hi"
                                                         << "1"
                                                         << "label" << -1 << true;
    QTest::newRow("set value, empty parameter") << 45 << "hi"
                                                << ""
                                                << "label" << -1 << true;
    QTest::newRow("play media") << 46 << "3"
                                << ""
                                << "click" << -1 << false;
    QTest::newRow("volume 25 %") << 54 << "0.2500"
                                 << ""
                                 << "_main" << -1 << false;
    // For type 62 the value is the number of the operation, the second value its operand and the
    // target the name of the variable. Operation 10 in the next row is Not, which takes no
    // operand, hence the empty text there.
    QTest::newRow("set variable, boolean") << 62 << "0"
                                           << "true"
                                           << "flag" << -1 << false;
    QTest::newRow("set variable, not") << 62 << "10"
                                       << ""
                                       << "flag" << -1 << false;
    QTest::newRow("set variable, number") << 62 << "1"
                                          << "5.00"
                                          << "score" << -1 << false;
    QTest::newRow("set variable, text") << 62 << "0"
                                        << "hello"
                                        << "name" << -1 << false;
    // Without the variable its type is unknown, and with it the kind of operand to show, so the
    // action stays raw.
    QTest::newRow("set variable, variable gone") << 62 << "1"
                                                 << "5"
                                                 << "gone" << -1 << true;
    // Here -0.01 marks a part that is not given. In the middle it has to stay, or the 5 would move
    // up from third to second place. At the end, as in the next row, the text is not in the form
    // the page writes, and it opens raw.
    QTest::newRow("auto rotate, only return given") << 25 << "30/-0.01/5"
                                                    << ""
                                                    << "" << -1 << false;
    QTest::newRow("auto rotate, trailing defaults") << 25 << "30/-0.01/-0.01"
                                                    << ""
                                                    << "" << -1 << true;
    // This type and the one below have no entry to choose in the dialog. They still have to open,
    // in expert mode, and pass through OK untouched.
    QTest::newRow("play/restart animation (not offered)") << 65 << "x"
                                                          << "y"
                                                          << "anim" << 300 << true;
    QTest::newRow("type without a name") << 1005 << "1"
                                         << ""
                                         << "" << -1 << true;
}

void tst_ActionEditor::storedActionsRoundTrip()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, value2);
    QFETCH(QString, target);
    QFETCH(int, time);
    QFETCH(bool, expert);

    ActionSkin s;
    const SkinElementActionSPtr action = stored(s.owner, type, value, value2, target, time);
    s.owner->actions << action;
    // Starts as the opposite of what is expected, so the comparison fails if the callback does not
    // run.
    bool opened = !expert;
    const SkinElementActionSPtr again =
        commit(s.table, 0, [&opened](ActionEditor &editor) { opened = editor.isExpertMode(); });
    QCOMPARE(opened, expert);
    QVERIFY(again);
    QCOMPARE(fields(again), fields(action));
}

// These are sources that the boxes cannot fully show: a watched variable that was deleted, one
// left empty, and a source missing from the list. Opening the dialog must not replace them with
// whatever entry happens to be current.
void tst_ActionEditor::storedSourcesKept_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("variable");
    QTest::newRow("watched variable") << int(SkinActionSource::VariableChanged) << "score";
    QTest::newRow("watched variable deleted") << int(SkinActionSource::VariableChanged) << "gone";
    QTest::newRow("no watched variable") << int(SkinActionSource::VariableChanged) << "";
    QTest::newRow("source the box does not offer") << int(SkinActionSource::BeforeNodeChange) << "";
}

void tst_ActionEditor::storedSourcesKept()
{
    QFETCH(int, source);
    QFETCH(QString, variable);
    ActionSkin s;
    // Type 35 with empty values opens on its normal page, so what is tested here is the source and
    // not the value.
    const SkinElementActionSPtr action =
        stored(s.owner, 35, QStringLiteral(""), QStringLiteral(""), QStringLiteral("panel"));
    action->source = source;
    action->actionVariableName = variable;
    s.owner->actions << action;
    QCOMPARE(fields(commitUnchanged(s.table, 0)), fields(action));
}

// Crosses both ways of pressing OK with both answers, because Return leaves the focus in the
// emptied field while a click on the button may take it away first.
void tst_ActionEditor::anEmptiedSpeedStopsOk_data()
{
    QTest::addColumn<bool>("click"); // OK clicked, else Return in the field
    QTest::addColumn<bool>("discard");
    QTest::newRow("OK clicked, Correct") << true << false;
    QTest::newRow("Return, Correct") << false << false;
    QTest::newRow("OK clicked, Discard") << true << true;
    QTest::newRow("Return, Discard") << false << true;
}

// Pan Left's Speed emptied, then OK or Return: nothing is committed of the speed shown before
// without the user's word. Correct keeps the dialog and the cursor in the field; Discard commits
// the speed the field had.
void tst_ActionEditor::anEmptiedSpeedStopsOk()
{
    QFETCH(bool, click);
    QFETCH(bool, discard);
    ActionSkin s;
    ActionEditor editor(0, &s.table, nullptr);
    // A list rather than a single pointer, so that a second commit from one press would show up in
    // the count.
    QList<SkinElementActionSPtr> commits;
    connect(&editor, &ActionEditor::signalCommitAction,
            [&commits](const SkinElementActionSPtr &action) { commits << action; });
    choose(child<QComboBox>(editor, "cbSource"), MouseClick);
    chooseType(editor, int(SkinActionType::PanLeft));
    auto *speed = child<QDoubleSpinBox>(editor, "dsbValue1");
    speed->setValue(7);
    // Focus, mouse and key events need a shown and active window, so this test cannot use the
    // commit() helper.
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QLineEdit *line = speed->findChild<QLineEdit *>();
    QTest::mouseClick(line, Qt::LeftButton);
    QTRY_VERIFY(speed->hasFocus());
    // Emptying the text does not reset the number behind it: the box last held 7, and 7 is what
    // Discard commits below.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Backspace);
    QPushButton *ok = editor.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    {
        // Has to exist before OK is pressed, since the press does not return until the message box
        // is closed. QMessageBox::Ok is the button that stands for Correct.
        ModalAnswerer answerer(discard ? QMessageBox::Discard : QMessageBox::Ok);
        if (click)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().startsWith(QStringLiteral("The field \"Speed\" is empty.")),
                 qPrintable(answerer.texts.first()));
    }
    if (discard) {
        QCOMPARE(commits.size(), 1);
        QCOMPARE(commits.first()->actionValue.toDouble(), 7.0);
        QVERIFY(!editor.isVisible());
        return;
    }
    QCOMPARE(commits.size(), 0);
    QVERIFY(editor.isVisible());
    // The field has to stay empty rather than get its old text back. Typing 3 then gives 3; with
    // the 7 restored, the digits would run together.
    QCOMPARE(speed->text(), QString());
    QTRY_VERIFY(speed->hasFocus());
    QTest::keyClicks(line, QStringLiteral("3"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(commits.size(), 1);
    QCOMPARE(commits.first()->actionValue.toDouble(), 3.0);
}

// The owner has no actions, so row 0 is a new one. Source and action both start at 0, meaning
// nothing chosen, and the boxes that depend on them are hidden until a choice needs them.
void tst_ActionEditor::newActionDefaults()
{
    ActionSkin s;
    ActionEditor editor(0, &s.table, nullptr);
    QCOMPARE(child<QComboBox>(editor, "cbSource")->currentData().toInt(), 0);
    QCOMPARE(child<QComboBox>(editor, "cbAction")->currentData().toInt(), 0);
    QVERIFY(child<QComboBox>(editor, "cbType")->isHidden());
    QVERIFY(child<QCheckBox>(editor, "chbExpertMode")->isHidden());
    QVERIFY(child<QComboBox>(editor, "cbSourceVariable")->isHidden());
    QVERIFY(editor.localFilter().isEmpty());

    // Only "Variable Changed" asks for the watched variable, and only it stores one.
    auto *source = child<QComboBox>(editor, "cbSource");
    choose(source, int(SkinActionSource::VariableChanged));
    QVERIFY(!child<QComboBox>(editor, "cbSourceVariable")->isHidden());
    choose(source, MouseClick);
    QVERIFY(child<QComboBox>(editor, "cbSourceVariable")->isHidden());
}

void tst_ActionEditor::sourceIsRequired()
{
    ActionSkin s;
    ActionEditor editor(0, &s.table, nullptr);
    int commits = 0;
    connect(&editor, &ActionEditor::signalCommitAction, [&commits] { ++commits; });
    chooseType(editor, 35);
    bool warned = false;
    // The answer is queued first; after accept() has opened its box it would be too late.
    answerMessageBox(&warned);
    editor.accept();
    QVERIFY(warned);
    QCOMPARE(commits, 0);
    // Rejected is also the result a QDialog starts with, so this shows that accept() returned
    // without finishing the dialog.
    QCOMPARE(editor.result(), int(QDialog::Rejected));
    // The entries stay: choosing a source and OK stores them.
    QCOMPARE(child<QComboBox>(editor, "cbAction")->currentData().toInt(), 35);
    choose(child<QComboBox>(editor, "cbSource"), MouseClick);
    editor.accept();
    QCOMPARE(commits, 1);
}

// Switching expert mode on joins the boxes of the page into one text; switching it off splits the
// text into the boxes again. With "4/5/200" typed in, the three boxes read 4, 5 and 200.
void tst_ActionEditor::expertModeConvertsBothWays()
{
    ActionSkin s;
    s.owner->actions << stored(s.owner, 11, QStringLiteral("2/3/150"), QStringLiteral(""), QStringLiteral(""));
    ActionEditor editor(0, &s.table, nullptr);
    auto *expert = child<QCheckBox>(editor, "chbExpertMode");
    auto *text = child<QLineEdit>(editor, "leExpertValue1");
    QVERIFY(!editor.isExpertMode());
    expert->setChecked(true);
    QCOMPARE(text->text(), QStringLiteral("2/3/150"));
    QVERIFY(child<QDoubleSpinBox>(editor, "dsbValue1")->isHidden());
    text->setText(QStringLiteral("4/5/200"));
    expert->setChecked(false);
    QCOMPARE(child<QDoubleSpinBox>(editor, "dsbValue1")->value(), 4.0);
    QCOMPARE(child<QDoubleSpinBox>(editor, "dsbValue2")->value(), 5.0);
    QCOMPARE(child<QDoubleSpinBox>(editor, "dsbValue3")->value(), 200.0);

    // Scale read back unlinked: X and Y each in percent.
    ActionSkin t;
    t.owner->actions << stored(t.owner, 28, QStringLiteral("1.0000/1.0000"), QStringLiteral(""),
                               QStringLiteral("panel"));
    ActionEditor scale(0, &t.table, nullptr);
    // While linked, Y follows X, and two different factors could not be shown. The link is
    // released before the text is changed.
    child<QCheckBox>(scale, "chbValue4")->setChecked(false);
    child<QCheckBox>(scale, "chbExpertMode")->setChecked(true);
    // The text holds factors and the boxes hold percent: 0.5 becomes 50 in X, and 2 becomes 200 in
    // Y.
    child<QLineEdit>(scale, "leExpertValue1")->setText(QStringLiteral("0.5/2"));
    child<QCheckBox>(scale, "chbExpertMode")->setChecked(false);
    QCOMPARE(child<QDoubleSpinBox>(scale, "dsbValue1")->value(), 50.0);
    QCOMPARE(child<QDoubleSpinBox>(scale, "dsbValue1b")->value(), 200.0);
}

void tst_ActionEditor::typeChangeLeavesExpertModeWhereThePageHasNone()
{
    ActionSkin s;
    const SkinElementActionSPtr action = commit(s.table, 0, [](ActionEditor &editor) {
        choose(child<QComboBox>(editor, "cbSource"), MouseClick);
        // Types 12 and 95 belong to the same category, so the later change goes through "cbType"
        // alone and "cbAction" stays as it is.
        chooseType(editor, 12);
        child<QCheckBox>(editor, "chbExpertMode")->setChecked(true);
        child<QLineEdit>(editor, "leExpertValue1")->setText(QStringLiteral("$(*score)"));
        // Set Zoom offers no expert mode: the shown box is what OK stores.
        choose(child<QComboBox>(editor, "cbType"), 95);
        QVERIFY(!editor.isExpertMode());
        child<QDoubleSpinBox>(editor, "dsbValue1")->setValue(3);
    });
    QCOMPARE(action->type, 95);
    // Set Zoom writes two decimals. The placeholder typed for the earlier type must leave no trace
    // in the committed value.
    QCOMPARE(action->actionValue, QStringLiteral("3.00"));
}

// The stored placeholder forces expert mode at first. Moving to a type under another entry has to
// drop both the mode and the text, so the box shows the default 1.0 of the new type. No source is
// chosen because the stored action brings one.
void tst_ActionEditor::categoryChangeResetsValues()
{
    ActionSkin s;
    s.owner->actions << stored(s.owner, 22, QStringLiteral("$(*score)"), QStringLiteral(""), QStringLiteral("panel"));
    const SkinElementActionSPtr action = commit(s.table, 0, [](ActionEditor &editor) {
        QVERIFY(editor.isExpertMode());
        chooseType(editor, 31); // Alpha
        QVERIFY(!editor.isExpertMode());
        QCOMPARE(child<QDoubleSpinBox>(editor, "dsbValue1")->value(), 1.0);
    });
    QCOMPARE(action->type, 31);
    QCOMPARE(action->actionValue, QStringLiteral("1.0000"));
    QCOMPARE(action->actionTransitionTime, -1); // Set Element Alpha has no transition
}

// Nothing is committed here, so no source is needed. While linked, either box leads: X at 150
// takes Y along, then Y at 80 takes X along.
void tst_ActionEditor::scaleLinksXAndY()
{
    ActionSkin s;
    ActionEditor editor(0, &s.table, nullptr);
    chooseType(editor, 29);
    auto *x = child<QDoubleSpinBox>(editor, "dsbValue1");
    auto *y = child<QDoubleSpinBox>(editor, "dsbValue1b");
    auto *link = child<QCheckBox>(editor, "chbValue4");
    QCOMPARE(x->value(), 100.0);
    QVERIFY(link->isChecked());
    x->setValue(150);
    QCOMPARE(y->value(), 150.0);
    y->setValue(80);
    QCOMPARE(x->value(), 80.0);
    link->setChecked(false);
    x->setValue(120);
    QCOMPARE(y->value(), 80.0);
    // Linking again lets X lead: 120 and 80 become 120 and 120, not 80 and 80.
    link->setChecked(true);
    QCOMPARE(y->value(), 120.0);
}

void tst_ActionEditor::booleanVariablePage()
{
    ActionSkin s;
    const SkinElementActionSPtr action = commit(s.table, 0, [](ActionEditor &editor) {
        choose(child<QComboBox>(editor, "cbSource"), MouseClick);
        chooseType(editor, 62);
        auto *names = child<QComboBox>(editor, "cbVariableName");
        names->setCurrentIndex(names->findText(QStringLiteral("flag")));
        auto *operation = child<QComboBox>(editor, "cbValue1");
        auto *operand = child<QComboBox>(editor, "cbValue2");
        // And needs an operand, offered as a list of two. Changing to Not hides that list, and the
        // operand chosen for And must not be stored with it.
        choose(operation, int(SkinVariableOperation::And));
        QVERIFY(!operand->isHidden());
        QCOMPARE(operand->count(), 2);
        choose(operation, int(SkinVariableOperation::Not));
        QVERIFY(operand->isHidden());
    });
    // The name of the variable lands in the target field. The separate actionVariableName is for
    // the variable watched by a source, which this action does not have.
    QCOMPARE(fields(action).mid(0, 5), (QStringList{QStringLiteral("62"), QStringLiteral("3"), QStringLiteral("10"),
                                                    QStringLiteral(""), QStringLiteral("flag")}));
}

void tst_ActionEditor::targetWarningAndFix()
{
    ActionSkin s;
    ActionEditor editor(0, &s.table, nullptr);
    chooseType(editor, 35);
    auto *target = child<QComboBox>(editor, "cbTarget");
    auto *icon = child<WzWarningIcon>(editor, "targetWarningIcon");
    // Each edit of the text is judged at once, without OK. A target that resolves clears the
    // warning and also highlights the element in the model.
    target->setEditText(QStringLiteral("nothing"));
    QVERIFY(!icon->isHidden());
    target->setEditText(QStringLiteral("panel"));
    QVERIFY(icon->isHidden());
    QCOMPARE(s.f.model->highlightedElement(), s.panel);
    // An element inside a cloner needs a regular expression; the fix gives it one.
    target->setEditText(QStringLiteral("row"));
    QVERIFY(!icon->isHidden());
    // Emits the signal of the icon directly, in place of a user asking for the fix. The leading #
    // marks the target as a regular expression.
    emit icon->fixMe();
    QCOMPARE(target->currentText(), QStringLiteral("#row"));
    QVERIFY(icon->isHidden());
}

void tst_ActionEditor::mediaTargetLists()
{
    ActionSkin s;
    ActionEditor editor(0, &s.table, nullptr);
    auto *target = child<QComboBox>(editor, "cbTarget");
    // Fetched once and used across several types: the widgets stay the same objects while their
    // contents change with the type.
    auto *type = child<QComboBox>(editor, "cbType");
    chooseType(editor, 46);
    QCOMPARE(target->findText(QStringLiteral("_main")), -1);
    target->setCurrentIndex(target->findText(QStringLiteral("click")));
    choose(type, 48); // Pause Media offers "_main" and keeps the sound
    QVERIFY(target->findText(QStringLiteral("_main")) >= 0);
    QCOMPARE(target->currentText(), QStringLiteral("click"));
    target->setCurrentIndex(target->findText(QStringLiteral("_main")));
    // A change of type keeps the target as long as the new list offers it. Type 46 lacks "_main",
    // so the text is emptied instead of leaving a target that does not fit.
    choose(type, 46);
    QCOMPARE(target->currentText(), QString());

    chooseType(editor, 56); // Mute offers "_all" after "_videopanorama"
    // Checks the position, not just the presence, so a change in the order of the special targets
    // is noticed.
    QCOMPARE(target->itemText(3), QStringLiteral("_all"));
}

void tst_ActionEditor::cancelledFilterEditKeepsAcceptedFilter()
{
    ActionSkin s;
    const SkinElementActionSPtr action =
        stored(s.owner, 35, QStringLiteral(""), QStringLiteral(""), QStringLiteral("panel"));
    action->filterExpressions << SkinElementLogicExpressionSPtr::create(action.data(), s.owner);
    s.owner->actions << action;
    ActionEditor editor(0, &s.table, nullptr);
    QCOMPARE(editor.localFilter().size(), 1);
    // Compares pointers: the dialog works on an expression of its own, so edits to the filter do
    // not reach the stored action before OK.
    QVERIFY(editor.localFilter().first() != action->filterExpressions.first()); // a copy

    // localFilter() hands out the working list itself. Clearing and accepting makes the empty list
    // the accepted state; the expression added afterwards is then undone by the reset. The reset
    // goes back to the last accepted filter, not to the one expression of the stored action.
    editor.localFilter().clear();
    editor.actionFilterAccepted();
    editor.localFilter() << SkinElementLogicExpressionSPtr::create();
    editor.resetLocalActionFilter();
    QVERIFY(editor.localFilter().isEmpty());
    QCOMPARE(action->filterExpressions.size(), 1);

    editor.accept();
}

void tst_ActionEditor::highlightClearedAndNoElement()
{
    ActionSkin s;
    {
        ActionEditor editor(0, &s.table, nullptr);
        chooseType(editor, 35);
        child<QComboBox>(editor, "cbTarget")->setEditText(QStringLiteral("panel"));
        QCOMPARE(s.f.model->highlightedElement(), s.panel);
    }
    QVERIFY(!s.f.model->highlightedElement());

    // No element listed and no active element: the dialog still works.
    s.f.model->setActiveElement({});
    // Both have to be cleared, since the table and the model each hold an element. "_self" then
    // has no element to stand for, and the "set variable" page is opened without one too; OK must
    // still commit an action.
    s.table.setElement({});
    const SkinElementActionSPtr action = commit(s.table, 0, [](ActionEditor &editor) {
        choose(child<QComboBox>(editor, "cbSource"), MouseClick);
        chooseType(editor, 45);
        child<QComboBox>(editor, "cbTarget")->setEditText(QStringLiteral("_self"));
        chooseType(editor, 62);
    });
    QVERIFY(action);
}

// The project built in the test has the languages en and de-AT. "de" counts as offered because it
// is the main language of de-AT, "$(ctag)" because the owner sits in a cloner of translations;
// "it" is neither and opens raw.
void tst_ActionEditor::setLanguageOffersTheProjectTranslations_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expert");
    QTest::newRow("project language") << "de" << false;
    QTest::newRow("regional project language") << "de-AT" << false;
    QTest::newRow("from the cloner") << "$(ctag)" << false;
    QTest::newRow("not a project language") << "it" << true;
}

// The project's translations and, inside a cloner of translations, the cloner's language;
// a stored language the project lacks stays as text.
void tst_ActionEditor::setLanguageOffersTheProjectTranslations()
{
    QFETCH(QString, stored);
    QFETCH(bool, expert);
    const WzObjectProjectSPtr project = newProject();
    project->config()->projectSettings()->setTranslationsAvailable(
        {{QStringLiteral("Project"), QStringLiteral("en")}, {QStringLiteral("de.po"), QStringLiteral("de-AT")}});
    const SkinModel2SPtr model = SkinModel2::create(project);
    const auto cloner = addElement<SkinElementCloner>(model, QStringLiteral("list"));
    cloner->clonerSource = ClonerOfTranslations;
    const auto owner = addElement<SkinElementText>(model, QStringLiteral("row"), cloner);
    ActionsTable table(model, nullptr);
    table.setElement(owner);
    const int setLanguage = static_cast<int>(SkinActionType::SetLanguage);

    {
        ActionEditor editor(0, &table, nullptr);
        // Leaves the page and comes back, so the list is filled more than once. The exact
        // comparison below would show entries that were added twice.
        chooseType(editor, setLanguage);
        chooseType(editor, static_cast<int>(SkinActionType::SetViewerMode));
        chooseType(editor, setLanguage);
        auto *languages = child<WzLanguageSelector>(editor, "languageValue1");
        QStringList mains;
        for (int i = 0; i < languages->mainCombo()->count(); ++i)
            mains << languages->mainCombo()->itemData(i).toString();
        QCOMPARE(mains,
                 (QStringList{QStringLiteral("$(ctag)"), QString(), QStringLiteral("en"), QStringLiteral("de")}));
        // The default is the language en of the project, not the cloner entry, although that one
        // stands first in the list.
        QCOMPARE(languages->languageCode(), QStringLiteral("en"));
    }

    // The :: is needed because the fetched column named stored hides the helper function of that
    // name.
    owner->actions << ::stored(owner, setLanguage, stored, QString(), QString());
    bool opened = !expert;
    const SkinElementActionSPtr again =
        commit(table, 0, [&opened](ActionEditor &editor) { opened = editor.isExpertMode(); });
    QCOMPARE(opened, expert);
    QVERIFY(again);
    QCOMPARE(again->actionValue, stored);
}

// This dialog is shown, because isVisible() is true just for widgets whose parents are on screen
// too.
void tst_ActionEditor::expertEditButtonsFollowTheirFields()
{
    ActionSkin s;
    ActionEditor editor(0, &s.table, nullptr);
    editor.show();
    chooseType(editor, 22);
    child<QCheckBox>(editor, "chbExpertMode")->click();
    auto *field = child<QLineEdit>(editor, "leExpertValue1");
    auto *button = child<QPushButton>(editor, "btnEditExpertValue1");
    QVERIFY(field->isVisible() && button->isVisible());
    // Nothing here touches the button; it has to follow when its field is hidden and shown.
    field->hide();
    QVERIFY(!button->isVisible());
    field->show();
    QVERIFY(button->isVisible());
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ActionEditor)
#include "tst_actioneditor.moc"
