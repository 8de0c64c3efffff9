/*
 * Checks the skin chooser widget, its configuration dialog, the editor windows it opens and the
 * menu of variables offered from skins, working with skin files written to temporary folders. One
 * folder, named in the settings, serves the whole run as the user's skin folder; a second is made
 * afresh with a new project before each test and data row. The chooser gets pointers to the
 * fixture's parameter map, colour map and output, so a test fills these first and compares them
 * afterwards. Modal dialogs block the calling test, so an answer object has to be set up before
 * the call that opens one. Skin editors come from a replaceable factory, which is emptied again
 * after each test.
 */
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/skin.h"
#include "skin/skinvariable.h"
#include "support/filedialogchoice.h"
#include "support/projecttestsupport.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/properties/wzcustomprops.h"
#include "widgets/skin/skincombobox.h"
#include "widgets/skin/wzoutputskinwidget.h"
#include "widgettesthelpers.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <QVBoxLayout>

// A QVariant can carry these enums only once they are declared. The data of the signals recorded
// in variablesFromSkins is compared in that form.
Q_DECLARE_METATYPE(SkinVariableType)
Q_DECLARE_METATYPE(SkinVariablePropertyType)

namespace {

// Filled by position in braces, so the order of the members is part of how the tests read. Members
// left out at the end keep their defaults: name, type, value and true give an exposed variable
// with no property type and no description.
struct VariableSpec
{
    QString name;
    int type = SkinVariableNumber;
    QString initValue = QStringLiteral("0");
    bool expose = false;
    int propertyType = SkinVariablePropertyNone;
    QString description;
};

// Also filled by position. Empty braces give a skin without variables, colours or cloner, which is
// enough where a test needs just a loadable file.
struct SkinSpec
{
    QList<VariableSpec> variables;
    // Exposed colours: title and default; each stands for a rectangle's fill.
    QList<QPair<QString, QColor>> colors;
    // Any value from 0 up makes writeSkin add a cloner with that source. The rows of
    // configureButton_data use 0 for nodes and 1 for a table.
    int clonerSource = -1; // none
    // Read only when clonerSource is 0 or more; without a cloner it has no effect.
    bool clonerExpose = false;
};

// The shared pointer to an element exists only after its constructor has run, so the element is
// told of it in a second step. Creating elements through this helper keeps that step from being
// forgotten.
template <typename Kind>
QSharedPointer<Kind> newElement(const SkinSPtr &skin)
{
    auto element = QSharedPointer<Kind>::create(skin);
    element->setSharedThis(element);
    return element;
}

// Builds the skin in memory from the description and saves it under the given name. A failure ends
// the whole run, because a failed check in a helper would return from the helper alone and let the
// test go on without its file.
void writeSkin(const QString &fileName, const SkinSpec &spec)
{
    const QSharedPointer<Skin> skin = Skin::create();
    for (const VariableSpec &v : spec.variables) {
        auto *variable = new SkinVariable;
        variable->name = v.name;
        variable->type = v.type;
        variable->initValue = v.initValue;
        variable->expose = v.expose;
        variable->propertyType = v.propertyType;
        variable->setDescription(v.description);
        skin->variables.append(variable);
    }
    for (int i = 0; i < spec.colors.size(); ++i) {
        auto element = newElement<SkinElementRectangle>(skin);
        // The ids run box0, box1 and so on. They have to differ within a skin, since the exposed
        // colour below refers to its rectangle by id.
        element->setId(QStringLiteral("box%1").arg(i));
        skin->root()->appendChild(element);
        auto color = QSharedPointer<SkinExternalizedColor>::create();
        color->title = spec.colors.at(i).first;
        // The Frame colour in configurationDialog has alpha 128 and is expected back with it, so
        // the alpha channel has to be part of the exposed colour.
        color->withAlpha = true;
        auto sub = QSharedPointer<SkinExternalizedSubColor>::create();
        sub->color = spec.colors.at(i).second;
        sub->category = 1;
        // The id is what ties the colour to the rectangle, so setId must have run before this
        // line.
        sub->skinElements = {element->id()};
        color->subColors.append(sub);
        skin->externalizedColors.append(color);
    }
    // The cloner sits inside a holder rectangle and not directly under the root, so code that
    // looked at the root's own children alone would miss it.
    if (spec.clonerSource >= 0) {
        auto container = newElement<SkinElementRectangle>(skin);
        container->setId(QStringLiteral("holder"));
        auto cloner = newElement<SkinElementCloner>(skin);
        cloner->setId(QStringLiteral("cloner"));
        cloner->clonerSource = spec.clonerSource;
        cloner->clonerExpose = spec.clonerExpose;
        container->appendChild(cloner);
        skin->root()->appendChild(container);
    }
    // The target folder may not exist yet: openSkinDialog writes to a "skins" folder inside a
    // fresh project folder.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    if (skin->save(fileName, false) != 0)
        qFatal("cannot write the skin %s", qPrintable(fileName));
}

// A skin editor that records what the chooser asked of it.
class FakeEditor : public WzSkinEditorWindow
{
public:
    // Reads nothing and reports success, so an editor can be "opened" without loading a skin. The
    // path is kept for the test to compare.
    bool loadFile(const QString &file, const QString &, bool) override
    {
        loaded = file;
        return true;
    }
    QString fileName() const override { return loaded; }
    void addCustomPropertyVariables() override { ++propertiesAdded; }
    // Public so that a test can change the name the editor reports, as skinEditorWindows does
    // after a pretended save under a new name.
    QString loaded;
    int propertiesAdded = 0;
};

// Answers the next modal dialog once it shows (a file dialog may take a few turns of the event
// loop to appear) while the answer is in scope; a dialog left open by a failed check is closed
// all the same.
class DialogAnswer
{
public:
    // Create this before the call that opens the dialog. That call does not return until the
    // dialog closes, but its event loop keeps timers running, and so the poll gets its turn.
    explicit DialogAnswer(const std::function<void(QDialog *)> &action)
    {
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this, action] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Nothing modal yet, or a dialog that is not on screen: leave the timer running and
            // look again 5 ms later.
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the action runs, because an action may itself process events and the
            // timer would then answer the same dialog twice. It also limits an object to one
            // dialog, so a second dialog needs a second object.
            poll.stop();
            // Stays false if no dialog came up, which is how configurationCancelledOrMissing
            // proves that none was opened.
            opened = true;
            action(dialog);
            // A failed QVERIFY or QCOMPARE inside the action returns from the action alone.
            // Without this the dialog would stay open and the test would hang in it.
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
    }
    bool opened = false;

private:
    // The timer is the sender of the connection and dies with this object, so the lambda cannot
    // run later with a dangling pointer to it.
    QTimer poll;
};

// Clicks the real button, so the dialog accepts along its own path. The dialog must contain a
// button box with an Ok button; neither pointer is checked.
void pressOk(QWidget *dialog)
{
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and has to be
// used at global scope. It lets configureButton_data use a whole SkinSpec as a column.
Q_DECLARE_METATYPE(SkinSpec)

class TestSkinChooser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, and init and cleanup around each test function and each of
    // its data rows. A function ending in _data supplies the rows of the test it is named after.
    void initTestCase();
    void init();
    void cleanup();

    void skinsList();
    void pickedSkinReference_data();
    void pickedSkinReference();
    void openSkinDialog();
    void droppedSkin();
    void configureButton_data();
    void configureButton();
    void numberParameter_data();
    void numberParameter();
    void configurationDialog();
    void configurationCancelledOrMissing();
    void skinEditorWindows();
    void variablesFromSkins();

private:
    WzOutputSkinWidget *newChooser();
    // Makes the first output an HTML5 output with the given skin file.
    void setOutputSkin(const QString &skinFile);

    QStringList warnings;
    // Lives for the whole run because the settings hold its path; cleanup removes the files
    // between tests, not the folder.
    QTemporaryDir userSkins;
    std::unique_ptr<QTemporaryDir> projectDir;
    WzObjectProjectSPtr project;
    // The chooser holds the addresses of this map, the next one and the output pointer. Tests
    // therefore see its changes here without asking the widget.
    QVariantMap parameters;
    QVariantMap colors;
    // Becomes null by itself when the output object is deleted, for example by a reload of the
    // configuration.
    QPointer<RtvConfigObjectOutputItem> output;
};

// Prepares what the tests share. Standard paths are switched to their test locations first, before
// the later steps can ask for one.
void TestSkinChooser::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qRegisterMetaType<SkinVariableType>();
    qRegisterMetaType<SkinVariablePropertyType>();
    setUpProjectTables(&warnings);
    // A skin reference without a folder of its own, such as "round.wzsk", is looked up here.
    QSettings().setValue(QStringLiteral("General/skin/dir"), userSkins.path());
    // The answers need a dialog made of Qt widgets: openSkinDialog casts it to QFileDialog and
    // reads its title and filters, which a platform dialog would not allow.
    QSettings().setValue(QStringLiteral("General/nativedialogs"), false);
}

// Gives each test its own folder and project, and empties what the chooser shares with the
// fixture, so no stored value carries over from one test or data row to the next.
void TestSkinChooser::init()
{
    projectDir = std::make_unique<QTemporaryDir>();
    project = newProject();
    // The project is not saved here. Its file name alone settles which folder "$d" stands for in a
    // skin reference.
    project->setFileName(projectDir->filePath(QStringLiteral("vase.rtvx")));
    parameters.clear();
    colors.clear();
    output.clear();
}

// Runs after failed tests too. It removes the files directly in the skin folder, which is where
// the tests put their user skins, so that skinsList finds exactly the skins it wrote.
void TestSkinChooser::cleanup()
{
    for (const QString &name : QDir(userSkins.path()).entryList(QDir::Files))
        QFile::remove(userSkins.filePath(name));
    // The factory set in skinEditorWindows refers to local variables of that test, so it must be
    // gone before another test could open an editor.
    WzOutputSkinWidget::setSkinEditorFactory({});
}

// The caller owns the widget; the tests keep it in a unique_ptr. It shares the fixture's maps and
// output by address, so it must not outlive the fixture.
WzOutputSkinWidget *TestSkinChooser::newChooser()
{
    return new WzOutputSkinWidget(project, &parameters, &colors, &output, false);
}

void TestSkinChooser::setOutputSkin(const QString &skinFile)
{
    QDomElement outputs = project->config()->output()->node().toElement();
    // Existing outputs go first, so that the new one is at index 0, where the last line of this
    // method picks it up.
    while (outputs.hasChildNodes())
        outputs.removeChild(outputs.firstChild());
    QDomElement html = project->document().createElement(QStringLiteral("htmlcss"));
    QDomElement file = project->document().createElement(QStringLiteral("skinfile"));
    file.appendChild(project->document().createTextNode(skinFile));
    html.appendChild(file);
    outputs.appendChild(html);
    // The elements above exist only in the document until the reload turns them into output
    // objects. The output has to be fetched after it; value(0) would give null if there were none.
    project->config()->reload();
    output = project->config()->output()->outputs().value(0);
}

// Follows the combo box from its list of skins to a choice made with the keyboard. Throughout,
// text set from code must not count as an edit, while a pick by the user must.
void TestSkinChooser::skinsList()
{
    // Written in reverse order, so the expected a before b shows that the list is sorted and not
    // in order of creation.
    writeSkin(projectDir->filePath(QStringLiteral("b.wzsk")), {});
    writeSkin(projectDir->filePath(QStringLiteral("a.wzsk")), {});
    writeSkin(userSkins.filePath(QStringLiteral("plain.wzsk")), {});
    // This file has the wrong suffix, and the folder made next has the right one but is no file.
    // Neither may appear in the list.
    writeFile(userSkins.filePath(QStringLiteral("notes.txt")), "x");
    QDir(projectDir->path()).mkdir(QStringLiteral("folder.wzsk"));

    std::unique_ptr<WzOutputSkinWidget> chooser(newChooser());
    QSignalSpy edited(chooser.get(), &WzOutputSkinWidget::outputSkinEdited);
    chooser->setSkinFileText(QStringLiteral("mine/custom.wzsk"));
    chooser->updateSkinsList();
    QStringList items;
    for (int i = 0; i < chooser->skinComboBox()->count(); ++i)
        items << chooser->skinComboBox()->itemText(i);
    // List entries are expected with the platform's separator, whereas the references passed to
    // setSkinFileText use a forward slash.
    const QString sep = QDir::separator();
    // The skins alone, no blank row.
    QCOMPARE(items, (QStringList{QStringLiteral("$d") + sep + QStringLiteral("a.wzsk"),
                                 QStringLiteral("$d") + sep + QStringLiteral("b.wzsk"), QStringLiteral("plain.wzsk")}));
    // A typed reference that is no item survives as the edit text, with no row current.
    QCOMPARE(chooser->skinFileText(), QDir::toNativeSeparators(QStringLiteral("mine/custom.wzsk")));
    QCOMPARE(chooser->skinComboBox()->currentIndex(), -1);

    chooser->setSkinFileText(QStringLiteral("$d/b.wzsk"));
    chooser->updateSkinsList();
    // The rows are 0 for a.wzsk, 1 for b.wzsk and 2 for plain.wzsk. The text "$d/b.wzsk" therefore
    // has to match row 1 whatever separator the list shows.
    QCOMPARE(chooser->skinComboBox()->currentIndex(), 1);
    // Two texts set and two refills so far, and not one of them may be reported as an edit.
    QCOMPARE(edited.count(), 0);

    // The owner lays out the two rows.
    QWidget dock;
    auto *layout = new QVBoxLayout(&dock);
    layout->addWidget(chooser->comboRowWidget());
    layout->addWidget(chooser->buttonRowWidget());
    dock.show();
    // The keyboard part further down needs the rows to be in a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dock));
    if (qEnvironmentVariableIsSet("RTV_KEEP_GRABS"))
        dock.grab().save(QDir::temp().filePath(QStringLiteral("skinchooser.png")));
    QCOMPARE(chooser->editSkinPushButton()->iconSize(), QSize(32, 32));
    QVERIFY(!chooser->openSkinPushButton()->icon().isNull());
    QVERIFY(!chooser->configureSkinPushButton()->icon().isNull());

    // Emptied, the field names no skin; the first row of the list, picked with the keys, is a
    // change of the output's skin.
    chooser->setSkinFileText(QString());
    chooser->updateSkinsList();
    QCOMPARE(chooser->skinComboBox()->currentIndex(), -1);
    QCOMPARE(chooser->skinFileText(), QString());
    chooser->skinComboBox()->setFocus();
    // From index -1 the Down key goes to row 0. Being a user's action, it is the first change the
    // spy counts.
    QTest::keyClick(chooser->skinComboBox(), Qt::Key_Down);
    QCOMPARE(chooser->skinFileText(), QStringLiteral("$d") + sep + QStringLiteral("a.wzsk"));
    QCOMPARE(edited.count(), 1);
}

// The temporary folders have no fixed names, so a row names the kind of folder and a path within
// it. An empty expectation stands for the full path, which is known only when the test runs.
void TestSkinChooser::pickedSkinReference_data()
{
    QTest::addColumn<QString>("where"); // "skins", "project" or "elsewhere"
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected");

    QTest::newRow("skin folder") << "skins"
                                 << "round.wzsk"
                                 << "round.wzsk";
    QTest::newRow("below the skin folder") << "skins"
                                           << "set/round.wzsk"
                                           << "set/round.wzsk";
    QTest::newRow("project folder") << "project"
                                    << "round.wzsk"
                                    << "$d/round.wzsk";
    QTest::newRow("below the project folder") << "project"
                                              << "skins/round.wzsk"
                                              << "$d/skins/round.wzsk";
    QTest::newRow("elsewhere") << "elsewhere"
                               << "round.wzsk"
                               << "";
}

// Checks both directions, file to reference and reference to file. No skin is written, since only
// paths are compared.
void TestSkinChooser::pickedSkinReference()
{
    QFETCH(QString, where);
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    QTemporaryDir elsewhere;
    const QString folder = where == QStringLiteral("skins")     ? userSkins.path()
                           : where == QStringLiteral("project") ? projectDir->path()
                                                                : elsewhere.path();
    const QString file = folder + QLatin1Char('/') + relative;
    if (expected.isEmpty())
        expected = file;
    std::unique_ptr<WzOutputSkinWidget> chooser(newChooser());
    // The path goes in with native separators and the reference must come out with forward
    // slashes, so a project stays usable on another platform.
    QCOMPARE(chooser->skinReference(QDir::toNativeSeparators(file)), expected);
    // The stored reference leads back to the file.
    chooser->setSkinFileText(expected);
    QCOMPARE(QFileInfo(chooser->resolvedSkinFile()).absoluteFilePath(), QFileInfo(file).absoluteFilePath());
}

// Picks a skin through the file dialog, then cancels a second one. The dialog's title and filters
// are copied out and compared after it has closed, where a failed check ends the test itself.
void TestSkinChooser::openSkinDialog()
{
    const QString file = projectDir->filePath(QStringLiteral("skins/round.wzsk"));
    writeSkin(file, {});
    std::unique_ptr<WzOutputSkinWidget> chooser(newChooser());
    QSignalSpy edited(chooser.get(), &WzOutputSkinWidget::outputSkinEdited);
    QString title;
    QStringList filters;
    DialogAnswer answer1([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        chooseInFileDialog(dialog, file);
        // QFileDialog declares accept as protected and QDialog as public. The call through the
        // base class compiles and, being virtual, still reaches the file dialog's version.
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept checks the file
    });
    chooser->openSkinFile();
    QCOMPARE(title, QStringLiteral("Open Skin"));
    QCOMPARE(filters, QStringList{QStringLiteral("Rotavista Skin (*.wzsk)")});
    QCOMPARE(chooser->skinFileText(), QDir::toNativeSeparators(QStringLiteral("$d/skins/round.wzsk")));
    QCOMPARE(edited.count(), 1);

    DialogAnswer answer2([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    chooser->openSkinFile();
    QCOMPARE(chooser->skinFileText(), QDir::toNativeSeparators(QStringLiteral("$d/skins/round.wzsk")));
    // The count is still 1 from the first dialog: cancelling neither changes the text nor reports
    // an edit.
    QCOMPARE(edited.count(), 1);
}

// Sends drag and drop events straight to the combo box. None of the files exists, so acceptance
// can rest on the name alone.
void TestSkinChooser::droppedSkin()
{
    std::unique_ptr<WzOutputSkinWidget> chooser(newChooser());
    SkinComboBox *combo = chooser->skinComboBox();
    QSignalSpy edited(chooser.get(), &WzOutputSkinWidget::outputSkinEdited);
    const auto dragEnter = [combo](const QString &file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Events start out accepted. Clearing the flag first means that a true result can come
        // only from the combo box.
        event.ignore();
        QCoreApplication::sendEvent(combo, &event);
        return event.isAccepted();
    };
    QVERIFY(dragEnter(userSkins.filePath(QStringLiteral("set/round.wzsk"))));
    // The suffix is matched with its case, so "WZSK" is refused like any foreign file type.
    QVERIFY(!dragEnter(userSkins.filePath(QStringLiteral("round.WZSK"))));
    QVERIFY(!dragEnter(userSkins.filePath(QStringLiteral("round.png"))));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(userSkins.filePath(QStringLiteral("set/round.wzsk")))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(combo, &drop);
    QCOMPARE(chooser->skinFileText(), QStringLiteral("set/round.wzsk"));
    QCOMPARE(edited.count(), 1);
}

void TestSkinChooser::configureButton_data()
{
    QTest::addColumn<SkinSpec>("spec");
    QTest::addColumn<bool>("enabled");

    // Holds a variable that is not exposed and an exposed cloner whose source is 0. Neither
    // counts, so even the two together leave the button disabled.
    QTest::newRow("nothing exposed")
        << SkinSpec{{{QStringLiteral("speed"), SkinVariableNumber, QStringLiteral("1"), false}}, {}, 0, true} << false;
    QTest::newRow("exposed variable")
        << SkinSpec{{{QStringLiteral("speed"), SkinVariableNumber, QStringLiteral("1"), true}}, {}, -1, false} << true;
    QTest::newRow("exposed colour") << SkinSpec{{}, {{QStringLiteral("Accent"), QColor(255, 0, 0)}}, -1, false} << true;
    QTest::newRow("exposed table cloner") << SkinSpec{{}, {}, 1, true} << true;
    QTest::newRow("table cloner not exposed") << SkinSpec{{}, {}, 1, false} << false;
    QTest::newRow("exposed cloner of nodes") << SkinSpec{{}, {}, 0, true} << false;
}

void TestSkinChooser::configureButton()
{
    QFETCH(SkinSpec, spec);
    QFETCH(bool, enabled);
    writeSkin(userSkins.filePath(QStringLiteral("round.wzsk")), spec);
    std::unique_ptr<WzOutputSkinWidget> chooser(newChooser());
    QSignalSpy autoGenerate(chooser.get(), &WzOutputSkinWidget::signalAutoGenerateOutput);
    // Starts from the opposite of the expected state, so the check fails if outputSkinsChanged
    // leaves the button alone.
    chooser->configureSkinPushButton()->setEnabled(!enabled);
    // The output names the skin without its suffix; the skin folder and ".wzsk" are implied.
    setOutputSkin(QStringLiteral("round"));
    chooser->outputSkinsChanged();
    QCOMPARE(chooser->configureSkinPushButton()->isEnabled(), enabled);
    QCOMPARE(autoGenerate.count(), 1);

    // A skin file that is gone, and no HTML5 output at all, leave nothing to configure.
    chooser->configureSkinPushButton()->setEnabled(true);
    setOutputSkin(QStringLiteral("gone.wzsk"));
    chooser->outputSkinsChanged();
    QVERIFY(!chooser->configureSkinPushButton()->isEnabled());
    chooser->configureSkinPushButton()->setEnabled(true);
    // Empties the shared pointer only; the output stays in the project. The chooser sees the
    // change because it holds the address of this pointer.
    output.clear();
    chooser->outputSkinsChanged();
    QVERIFY(!chooser->configureSkinPushButton()->isEnabled());
    // The first call made one request, so the two calls after it together add just one more.
    QCOMPARE(autoGenerate.count(), 2);
}

void TestSkinChooser::numberParameter_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QVariant>("typed"); // invalid: left untouched
    QTest::addColumn<QString>("stored"); // empty: nothing stored

    // The values are compared as numbers: 0.0 equals the skin's "0", so there is nothing to store.
    QTest::newRow("0 edited to 0.0") << "0" << QVariant(0.0) << "";
    QTest::newRow("0 edited to 1.5") << "0" << QVariant(1.5) << "1.5";
    // With the usual six significant digits this would be stored as 1.23457e+07 and lose its last
    // digits.
    QTest::newRow("large number kept as typed") << "0" << QVariant(12345678.9) << "12345678.9";
    // The same short format would turn this into 1e+07.
    QTest::newRow("round large number without exponent") << "0" << QVariant(10000000.0) << "10000000";
    QTest::newRow("negative") << "2" << QVariant(-0.25) << "-0.25";
    QTest::newRow("back to the initial value") << "2.5" << QVariant(2.5) << "";
    // The box shows 0.13 and 99999999.99; untouched, the skin's own values stand.
    QTest::newRow("untouched, more decimals than shown") << "0.125" << QVariant() << "";
    QTest::newRow("untouched, beyond the range") << "1e9" << QVariant() << "";
}

// Writes a skin with one exposed number, confirms the dialog and compares the whole parameter map.
// With "0" in the skin and 1.5 typed, the map must hold speed as "1.5" and nothing else.
void TestSkinChooser::numberParameter()
{
    QFETCH(QString, initial);
    QFETCH(QVariant, typed);
    QFETCH(QString, stored);
    writeSkin(userSkins.filePath(QStringLiteral("round.wzsk")),
              {{{QStringLiteral("speed"), SkinVariableNumber, initial, true}}});
    std::unique_ptr<WzOutputSkinWidget> chooser(newChooser());
    chooser->setSkinFileText(QStringLiteral("round.wzsk"));
    // The skin has no variable of this name. Ok must drop the entry, as the expected map holds
    // speed at most.
    parameters.insert(QStringLiteral("gone"), QStringLiteral("7"));
    DialogAnswer answer3([typed](QWidget *dialog) {
        // The dialog's input fields carry the variable's name as object name, which is how the
        // tests find them.
        auto *spin = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("speed"));
        if (typed.isValid())
            spin->setValue(typed.toDouble());
        pressOk(dialog);
    });
    chooser->configureSkin();
    const QVariantMap expected = stored.isEmpty() ? QVariantMap() : QVariantMap{{QStringLiteral("speed"), stored}};
    QCOMPARE(parameters, expected);
}

// Takes one skin through the whole dialog: what it shows, what resetting and editing do, and what
// ends up in the two maps after Ok.
void TestSkinChooser::configurationDialog()
{
    // The variables cover the different cases: "1" and "true" both mean checked, "hidden" is not
    // exposed, and "spot" is exposed but, being a hotspot, gets no row.
    writeSkin(userSkins.filePath(QStringLiteral("round.wzsk")),
              {{{QStringLiteral("title"), SkinVariableText, QStringLiteral("Vase"), true, SkinVariablePropertyNone,
                 QStringLiteral("Title")},
                {QStringLiteral("onoff"), SkinVariableBoolean, QStringLiteral("1"), true},
                {QStringLiteral("flag"), SkinVariableBoolean, QStringLiteral("true"), true},
                {QStringLiteral("dark"), SkinVariableBoolean, QStringLiteral("false"), true},
                {QStringLiteral("hidden"), SkinVariableText, QStringLiteral("x"), false},
                {QStringLiteral("spot"), SkinVariableHotspot, QStringLiteral(""), true}},
               {{QStringLiteral("Accent"), QColor(255, 0, 0)}, {QStringLiteral("Frame"), QColor(0, 0, 255, 128)}}});
    std::unique_ptr<WzOutputSkinWidget> chooser(newChooser());
    chooser->setSkinFileText(QStringLiteral("round"));
    const QRgb storedFrame = QColor(10, 20, 30, 40).rgba();
    colors.insert(QStringLiteral("Frame"), storedFrame);
    // No colour of the skin has this title, so the entry must be gone after Ok. The same goes for
    // the parameter "hidden" below, whose variable is not exposed.
    colors.insert(QStringLiteral("Old"), 5u);
    // Differs from the skin's "false", so the box must open checked and the value must survive Ok
    // without being touched.
    parameters.insert(QStringLiteral("dark"), QStringLiteral("true"));
    parameters.insert(QStringLiteral("hidden"), QStringLiteral("y"));
    QSignalSpy edited(chooser.get(), &WzOutputSkinWidget::outputSkinEdited);
    QSignalSpy autoGenerate(chooser.get(), &WzOutputSkinWidget::signalAutoGenerateOutput);

    QStringList labels, groups;
    QString title;
    QColor frameShown, frameAfterReset;
    DialogAnswer answer4([&](QWidget *dialog) {
        title = dialog->windowTitle();
        for (QGroupBox *group : dialog->findChildren<QGroupBox *>())
            groups << group->title();
        for (QLabel *label : dialog->findChildren<QLabel *>())
            labels << label->text();
        // Rows: Accent default/modified, Frame default/modified.
        const QList<WzColorButton *> buttons = dialog->findChildren<WzColorButton *>();
        // Later lines use the buttons by index: 0 and 1 for Accent, 2 and 3 for Frame, with the
        // default before the modified colour. The count is checked first so that the indexes are
        // valid.
        QCOMPARE(buttons.size(), 4);
        frameShown = buttons.at(3)->color();
        buttons.at(2)->click(); // the default button resets without a colour picker
        // Frame opened with the stored 10, 20, 30 at alpha 40 and must now be back at the skin's
        // 0, 0, 255 at alpha 128.
        frameAfterReset = buttons.at(3)->color();
        buttons.at(1)->setColor(QColor(1, 2, 3));
        QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("dark"))->isChecked());
        QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("onoff"))->isChecked());
        QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("hidden")));
        dialog->findChild<QCheckBox *>(QStringLiteral("onoff"))->setChecked(false);
        dialog->findChild<QLineEdit *>(QStringLiteral("title"))->setText(QStringLiteral("Bowl"));
        if (qEnvironmentVariableIsSet("RTV_KEEP_GRABS"))
            dialog->grab().save(QDir::temp().filePath(QStringLiteral("skinconfiguration.png")));
        pressOk(dialog);
    });
    chooser->configureSkin();

    QCOMPARE(title, QStringLiteral("Edit Skin Configuration"));
    QCOMPARE(groups, (QStringList{QStringLiteral("Skin Colors"), QStringLiteral("Skin Parameters")}));
    // A variable without a description is labelled with its name in angle brackets. "hidden" and
    // "spot" are absent from the list.
    QCOMPARE(labels, (QStringList{QStringLiteral("Default"), QStringLiteral("Modified"), QStringLiteral("Accent:"),
                                  QStringLiteral("Frame:"), QStringLiteral("Title:"), QStringLiteral("<onoff>:"),
                                  QStringLiteral("<flag>:"), QStringLiteral("<dark>:")}));
    QCOMPARE(frameShown, QColor::fromRgba(storedFrame));
    QCOMPARE(frameAfterReset, QColor(0, 0, 255, 128));
    // Every colour is written; parameters only where they differ from the skin's values.
    QCOMPARE(colors, (QVariantMap{{QStringLiteral("Accent"), QColor(1, 2, 3).rgba()},
                                  {QStringLiteral("Frame"), QColor(0, 0, 255, 128).rgba()}}));
    // title and onoff were edited and dark keeps its stored value. flag still equals the skin's
    // value and so has no entry; onoff is stored as "false" although the skin writes its value as
    // "1".
    QCOMPARE(parameters, (QVariantMap{{QStringLiteral("title"), QStringLiteral("Bowl")},
                                      {QStringLiteral("onoff"), QStringLiteral("false")},
                                      {QStringLiteral("dark"), QStringLiteral("true")}}));
    // One signal of each kind for the whole dialog, however many values changed.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(autoGenerate.count(), 1);
}

// Goes through the three outcomes in turn: cancelled, confirmed without changes, and a skin file
// that does not exist. The edit count at the end belongs to the confirmed dialog.
void TestSkinChooser::configurationCancelledOrMissing()
{
    writeSkin(userSkins.filePath(QStringLiteral("round.wzsk")),
              {{{QStringLiteral("speed"), SkinVariableNumber, QStringLiteral("0"), true}}});
    std::unique_ptr<WzOutputSkinWidget> chooser(newChooser());
    QSignalSpy edited(chooser.get(), &WzOutputSkinWidget::outputSkinEdited);
    parameters.insert(QStringLiteral("speed"), QStringLiteral("3"));
    colors.insert(QStringLiteral("Accent"), 1u);
    chooser->setSkinFileText(QStringLiteral("round.wzsk"));
    DialogAnswer answer5([](QWidget *dialog) {
        // The stored 3 takes precedence over the skin's initial 0.
        QCOMPARE(dialog->findChild<QDoubleSpinBox *>(QStringLiteral("speed"))->value(), 3.0);
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("speed"))->setValue(9);
        qobject_cast<QDialog *>(dialog)->reject();
    });
    chooser->configureSkin();
    // The 9 typed before cancelling is discarded. The Accent colour also stays, though the skin
    // has no such colour, because a cancelled dialog writes nothing.
    QCOMPARE(parameters, (QVariantMap{{QStringLiteral("speed"), QStringLiteral("3")}}));
    QCOMPARE(colors, (QVariantMap{{QStringLiteral("Accent"), 1u}}));
    QCOMPARE(edited.count(), 0);

    // A stored value left untouched stays as it was.
    DialogAnswer answer6([](QWidget *dialog) { pressOk(dialog); });
    chooser->configureSkin();
    QCOMPARE(parameters, (QVariantMap{{QStringLiteral("speed"), QStringLiteral("3")}}));
    // Ok writes the colours anew from the skin. This one exposes none, so the stale Accent entry
    // disappears.
    QVERIFY(colors.isEmpty());

    chooser->setSkinFileText(QStringLiteral("missing.wzsk"));
    // Does nothing but notice a dialog. If one did open, it would be closed and the check on
    // opened would fail, rather than the test hanging.
    DialogAnswer unexpected([](QWidget *) {});
    chooser->configureSkin();
    QVERIFY(!unexpected.opened);
    QCOMPARE(edited.count(), 1);
}

// Follows an editor window from its opening to its end: it is reused while it lives, its signals
// are passed on or held back, and it is replaced once finished. The order matters, as the counts
// build on one another.
void TestSkinChooser::skinEditorWindows()
{
    writeSkin(projectDir->filePath(QStringLiteral("round.wzsk")), {});
    writeSkin(userSkins.filePath(QStringLiteral("plain.wzsk")), {});
    std::unique_ptr<WzOutputSkinWidget> chooser(newChooser());
    chooser->setSkinFileText(QStringLiteral("$d/round.wzsk"));
    // The editors delete themselves when closed, so guarded pointers are kept that turn null
    // instead of dangling.
    QList<QPointer<FakeEditor>> created;
    QList<QPair<bool, bool>> modes;
    WzOutputSkinWidget::setSkinEditorFactory([&](const WzProjectSPtr &owner, bool objectSkins, bool vr) {
        // The lambda returns an editor, so QVERIFY, which returns without a value, cannot be used
        // in it.
        if (owner != project)
            qFatal("editor for another project");
        auto *editor = new FakeEditor;
        editor->setAttribute(Qt::WA_DeleteOnClose);
        created << editor;
        modes << qMakePair(objectSkins, vr);
        return editor;
    });
    QSignalSpy edited(chooser.get(), &WzOutputSkinWidget::outputSkinEdited);
    QSignalSpy generate(chooser.get(), &WzOutputSkinWidget::signalGenerateOutput);
    QSignalSpy skinsChanged(project.data(), &WzProject::outputSkinsChanged);
    QSignalSpy newWindow(project.data(), &WzProject::newSkinEditorWindow);

    chooser->openSkinEditor();
    QCOMPARE(created.size(), 1);
    FakeEditor *editor = created.first();
    QCOMPARE(modes.first(), qMakePair(true, false));
    QCOMPARE(QFileInfo(editor->loaded).absoluteFilePath(),
             QFileInfo(projectDir->filePath(QStringLiteral("round.wzsk"))).absoluteFilePath());
    QCOMPARE(editor->propertiesAdded, 1);
    QCOMPARE(editor->ownerName(), project->fileName());
    QVERIFY(editor->isVisible());

    chooser->openSkinEditor();
    // The second request finds the open editor and creates no other.
    QCOMPARE(created.size(), 1);
    // Saved under a new name, the project still finds its editor.
    QCOMPARE(project->save(projectDir->filePath(QStringLiteral("bowl.rtvx")), {}), 0);
    chooser->openSkinEditor();
    QCOMPARE(created.size(), 1);

    emit editor->signalNewWindow(true);
    QCOMPARE(newWindow.count(), 1);
    // "Generate Output" generates the output the editor was opened for, which keeps its skin.
    QSignalSpy savedAs(chooser.get(), &WzOutputSkinWidget::signalOutputSkinSavedAs);
    emit editor->generateOutput();
    QCOMPARE(generate.count(), 1);
    QCOMPARE(savedAs.count(), 0);
    QCOMPARE(edited.count(), 0);

    // Another skin opened in the editor and saved under a name of its own is no choice of the
    // output's; its own skin saved under another name is, as it is saved.
    const QString round = projectDir->filePath(QStringLiteral("round.wzsk"));
    const QString bowl = projectDir->filePath(QStringLiteral("skins/bowl.wzsk"));
    // The signal carries the old name and then the new one. The old name here is plain.wzsk, not
    // the round.wzsk this editor was opened for, so the chooser must not report it.
    emit editor->skinSavedAs(userSkins.filePath(QStringLiteral("plain.wzsk")),
                             userSkins.filePath(QStringLiteral("copy.wzsk")));
    QCOMPARE(savedAs.count(), 0);
    emit editor->skinSavedAs(round, bowl);
    QCOMPARE(savedAs.count(), 1);
    QCOMPARE(savedAs.first().at(1).toString(), round);
    // The new file lies below the project folder, so it is reported in the "$d" form, while the
    // old one just above is a full path.
    QCOMPARE(savedAs.first().at(2).toString(), QStringLiteral("$d/skins/bowl.wzsk"));
    QCOMPARE(skinsChanged.count(), 1);
    // The fake saves nothing and keeps its old name, so the new one is set by hand before the
    // chooser looks for an editor showing bowl.wzsk.
    editor->loaded = bowl;
    // The output names the new file, as the output dock makes it: "Edit Skin" brings up the editor.
    chooser->setSkinFileText(QStringLiteral("$d/skins/bowl.wzsk"));
    chooser->openSkinEditor();
    QCOMPARE(created.size(), 1);
    editor->accept();
    // Finishing the editor reports nothing further: the new name was already passed on when the
    // skin was saved.
    QCOMPARE(savedAs.count(), 1);
    QCOMPARE(skinsChanged.count(), 1);
    QCOMPARE(edited.count(), 0);
    // Finished, the editor is forgotten: the next "Edit Skin" opens a new one.
    chooser->setSkinFileText(QStringLiteral("$d/round.wzsk"));
    chooser->openSkinEditor();
    QCOMPARE(created.size(), 2);
    QCOMPARE(QFileInfo(created.last()->loaded).fileName(), QStringLiteral("round.wzsk"));
    // Closing also deletes this editor, which nothing else in the test does.
    created.last()->close();
}

// Gives the project several outputs with skins and checks which of their variables each property
// menu offers. Selection goes by the variable's property type, leaves out names already in use and
// lists a repeated name once.
void TestSkinChooser::variablesFromSkins()
{
    writeSkin(userSkins.filePath(QStringLiteral("first.wzsk")),
              {{{QStringLiteral("price"), SkinVariableNumber, QStringLiteral("4.5"), false,
                 SkinVariablePropertyUserData, QStringLiteral("Price")},
                {QStringLiteral("title"), SkinVariableText, QStringLiteral("x"), false,
                 SkinVariablePropertyUserData}, // already a property
                {QStringLiteral("target"), SkinVariableHotspot, QStringLiteral(""), false, SkinVariablePropertyHotspot},
                {QStringLiteral("plain"), SkinVariableText, QStringLiteral(""), false, SkinVariablePropertyNone}}});
    // "price" comes up again with another type and value. "owner" is a hotspot variable with the
    // user data property type, so it belongs in the user data menu and not among the hotspots.
    writeSkin(
        projectDir->filePath(QStringLiteral("second.wzsk")),
        {{{QStringLiteral("price"), SkinVariableText, QStringLiteral("cheap"), false, SkinVariablePropertyUserData},
          {QStringLiteral("owner"), SkinVariableHotspot, QStringLiteral("h1"), false, SkinVariablePropertyUserData,
           QStringLiteral("Owner")}}});
    // "title" is taken here as a hotspot property, yet it must also vanish from the user data
    // menu: the name alone decides.
    project->config()->addCustomProperty(QStringLiteral("title"), SkinVariableText, QString(),
                                         SkinVariablePropertyHotspot, QString());
    QDomElement outputs = project->config()->output()->node().toElement();
    outputs.appendChild(project->document().createElement(QStringLiteral("htmlcss"))); // no skin
    // The order of these outputs decides which skin wins for a name found twice. The third file
    // exists but is not a skin, and it must simply add nothing.
    for (const QString &file : {QStringLiteral("first"), QStringLiteral("$d/second.wzsk"), QStringLiteral("broken")}) {
        QDomElement html = project->document().createElement(QStringLiteral("htmlcss"));
        QDomElement skin = project->document().createElement(QStringLiteral("skinfile"));
        skin.appendChild(project->document().createTextNode(file));
        html.appendChild(skin);
        outputs.appendChild(html);
    }
    writeFile(userSkins.filePath(QStringLiteral("broken.wzsk")), "not a skin");
    project->config()->reload();

    // Refills the menu before reading it, so the result reflects the project as it is now. The
    // skin variables are in the submenu of the second entry; its names and its enabled state come
    // back together.
    const auto offered = [](WzAddCustomPropButton &button) {
        button.populateMenu();
        QMenu *submenu = button.propertyMenu()->actions().at(1)->menu();
        QStringList names;
        for (QAction *action : submenu->actions())
            names << action->text();
        return qMakePair(names, submenu->isEnabled());
    };
    WzAddCustomPropButton userData(project, SkinVariablePropertyUserData);
    // Both skins have "price", but it is listed once, ahead of "owner", which only the second skin
    // has.
    QCOMPARE(offered(userData), qMakePair(QStringList{QStringLiteral("price"), QStringLiteral("owner")}, true));
    WzAddCustomPropButton hotspots(project, SkinVariablePropertyHotspot);
    QCOMPARE(offered(hotspots), qMakePair(QStringList{QStringLiteral("target")}, true));

    QSignalSpy proposed(&userData, &WzAddCustomPropButton::propertyFromSkinVariable);
    QMenu *submenu = userData.propertyMenu()->actions().at(1)->menu();
    submenu->actions().at(0)->trigger();
    submenu->actions().at(1)->trigger();
    QCOMPARE(proposed.count(), 2);
    // The first skin in output order gives the data of a name found twice.
    QCOMPARE(proposed.at(0),
             (QVariantList{QStringLiteral("price"), QVariant::fromValue(SkinVariableNumber), QStringLiteral("Price"),
                           QVariant::fromValue(SkinVariablePropertyUserData), QStringLiteral("4.5")}));
    // "owner" comes from the second skin and keeps its own variable type, although the menu was
    // filled for user data.
    QCOMPARE(proposed.at(1),
             (QVariantList{QStringLiteral("owner"), QVariant::fromValue(SkinVariableHotspot), QStringLiteral("Owner"),
                           QVariant::fromValue(SkinVariablePropertyUserData), QStringLiteral("h1")}));

    // Refilled, the menu follows the project: a name taken since is no longer offered.
    project->config()->addCustomProperty(QStringLiteral("owner"), SkinVariableText, QString(),
                                         SkinVariablePropertyUserData, QString());
    QCOMPARE(offered(userData), qMakePair(QStringList{QStringLiteral("price")}, true));
    WzAddCustomPropButton animations(project, SkinVariablePropertyAnimation);
    // No skin has a variable for animations, so the submenu is empty and also disabled.
    QCOMPARE(offered(animations), qMakePair(QStringList{}, false));
}

// The class is declared in a source file, so the generated meta-object code has to be included
// here, after the declaration.
QTEST_MAIN(TestSkinChooser)
#include "tst_skinchooser.moc"
