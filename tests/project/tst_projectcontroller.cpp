/*
 * Drives WzObjectProjectController the way the user interface would and checks the project, the
 * undo stack, the signals and the stored settings. One DialogHost is installed for the whole run;
 * it reads its answer and writes the suggested name through pointers to members of the test class,
 * so a test sets m_answer before it saves. Edits go through checkUndoRedo, which does, undoes and
 * redoes them, so a signal sent once by an edit is counted three times at the end. The recent
 * files live in QSettings and would carry over between tests, so init clears them each time.
 */
#include "base/wzsystemutils.h"
#include "support/commandtestsupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Answers the save dialog with a name given by the test and records what it was asked.
class DialogHost : public RecordingHost
{
public:
    // Keeps the pointers and not the texts, so a test can change the answer after the host is
    // installed. Both strings have to outlive every call of saveFileName.
    DialogHost(QStringList *warnings, QString *answer, QString *suggestion)
        : RecordingHost(warnings)
        , m_answer(answer)
        , m_suggestion(suggestion)
    {
    }
    // Records the third argument, which holds the start folder together with a proposed file name.
    // An empty answer acts as a cancelled dialog.
    QString saveFileName(QWidget *, const QString &, const QString &folder, const QString &) override
    {
        *m_suggestion = folder;
        return *m_answer;
    }

private:
    QString *m_answer;
    QString *m_suggestion;
};

// The same key that the controller reads and writes; the tests go to the settings directly, so
// both have to agree on it.
const QString recentKey = QStringLiteral("General/recentfiles");

QStringList storedRecentFiles()
{
    return QSettings().value(recentKey).toStringList();
}

// Joins name, description and default value, such as "a:d:1", in the order of the configuration.
// One comparison then covers order and content.
QStringList propertyNames(const WzObjectProject &project)
{
    QStringList names;
    for (const WzConfigCustomProperty *property : project.config()->customProperties())
        names.append(property->variableName() + u':' + property->description() + u':' + property->defaultValue());
    return names;
}

} // namespace

// Custom property and cloud id commands, recent files and saving through the controller.
class TestProjectController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void customProperties_data();
    void customProperties();
    void deletionMacro_data();
    void deletionMacro();
    void restoredDefinitionComesLast();
    void cloudIdChangesConfigurationOnly();
    void recentFiles_data();
    void recentFiles();
    void saveAs_data();
    void saveAs();
    void saveCancelled();
    void untouched();

private:
    // Not cleared by init, so a test that expects a warning empties the list itself.
    QStringList m_warnings;
    QString m_answer;
    QString m_suggestion;
};

void TestProjectController::initTestCase()
{
    setUpProjectTables(&m_warnings);
    // The host is handed over for good, and from here on the test reaches it only through the
    // three members.
    WzProjectHost::install(std::make_unique<DialogHost>(&m_warnings, &m_answer, &m_suggestion));
}

// Qt Test calls this before every test function and again before every row of a table. The empty
// answer means that a dialog nobody prepared for is cancelled.
void TestProjectController::init()
{
    QSettings().remove(recentKey);
    m_answer.clear();
    m_suggestion.clear();
}

void TestProjectController::customProperties_data()
{
    // Each row carries its own edit as a function. The lambdas are wrapped in ControllerEdit
    // because a row value must have exactly the type of its column.
    QTest::addColumn<ControllerEdit>("edit");
    // Signals for doing the edit once, without undo and redo.
    QTest::addColumn<int>("userdataSignals");
    QTest::addColumn<int>("hotspotSignals");

    QTest::newRow("add a hotspot property") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotCustomPropertiesAddProp(QStringLiteral("color"), SkinVariableText, QStringLiteral("Colour"),
                                      SkinVariablePropertyHotspot, QStringLiteral("red"));
    }) << 0 << 1;
    // Neither of the two watched signals belongs to this kind of property, so the row expects
    // none.
    QTest::newRow("add an animation property: no signal") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotCustomPropertiesAddProp(QStringLiteral("speed"), SkinVariableNumber, QString(),
                                      SkinVariablePropertyAnimation, QStringLiteral("1"));
    }) << 0 << 0;
    QTest::newRow("modify description") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotCustomPropertiesModifyProp(QStringLiteral("size"), QStringLiteral("Size"), QStringLiteral("10"), true);
        // index() is the place of the next command to redo, so the one before it is the command
        // just pushed.
        QCOMPARE(c.undoStack()->text(c.undoStack()->index() - 1), QStringLiteral("Modify Custom Property Description"));
    }) << 1 << 0;
    // The definition and its value go together, yet only one signal is sent, not one for each.
    QTest::newRow("delete a user-data property with its value") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotCustomPropertiesDeleteProp(QStringLiteral("size"));
    }) << 1 << 0;
    QTest::newRow("set a new user-data value") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotCustomPropertiesModifyUserdataCustomProp(QStringLiteral("label"), QStringLiteral("x"));
        // There is no value for "label" yet, so one is added beside the existing "size".
        QCOMPARE(c.project()->config()->userdata()->customProps()->values().size(), 2);
    }) << 1 << 0;
    // The two calls are not merged into one signal: two for the edit, and so six after undo and
    // redo.
    QTest::newRow("change an existing value twice") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotCustomPropertiesModifyUserdataCustomProp(QStringLiteral("size"), QStringLiteral("12"));
        c.slotCustomPropertiesModifyUserdataCustomProp(QStringLiteral("size"), QStringLiteral("14"));
    }) << 2 << 0;
}

void TestProjectController::customProperties()
{
    QFETCH(ControllerEdit, edit);
    QFETCH(int, userdataSignals);
    QFETCH(int, hotspotSignals);

    WzObjectProjectController controller;
    setUpController(controller);
    WzObjectProject &project = *controller.project();
    // Goes straight to the configuration and not through the controller, so the starting state
    // leaves nothing on the undo stack.
    project.config()->addCustomProperty(QStringLiteral("size"), SkinVariableNumber, QStringLiteral("old"),
                                        SkinVariablePropertyUserData, QStringLiteral("5"));
    WzConfigCustomPropValue *value = project.config()->userdata()->customProps()->addValue();
    value->setVariableName(QStringLiteral("size"));
    value->setPropValue(QStringLiteral("8"));
    // The spies are made after the preparation above, so they count only what the edit, the undo
    // and the redo send.
    QSignalSpy userdata(&project, &WzObjectProject::userdataUpdated);
    QSignalSpy hotspot(&project, &WzObjectProject::activeObjectElementEdited);
    checkUndoRedo(controller, [&](WzObjectProjectController &c) {
        edit(c);
        QCOMPARE(userdata.size(), userdataSignals);
        QCOMPARE(hotspot.size(), hotspotSignals);
    });
    // Undo and redo send the same signals again.
    QCOMPARE(userdata.size(), 3 * userdataSignals);
    QCOMPARE(hotspot.size(), 3 * hotspotSignals);
}

void TestProjectController::deletionMacro_data()
{
    // Stored as int, a type Qt Test knows already, and cast back to the enumeration in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withValue");
    QTest::addColumn<int>("children");

    // A value of the same name exists here too, but it is removed only along with a user-data
    // property; the single child is the deletion of the definition.
    QTest::newRow("hotspot kind: one command") << int(SkinVariablePropertyHotspot) << true << 1;
    QTest::newRow("user data with a value: two") << int(SkinVariablePropertyUserData) << true << 2;
    QTest::newRow("user data without a value: one") << int(SkinVariablePropertyUserData) << false << 1;
}

void TestProjectController::deletionMacro()
{
    QFETCH(int, kind);
    QFETCH(bool, withValue);
    QFETCH(int, children);

    WzObjectProjectController controller;
    setUpController(controller);
    WzObjectProject &project = *controller.project();
    project.config()->addCustomProperty(QStringLiteral("p"), SkinVariableText, QString(),
                                        SkinVariablePropertyType(kind), QString());
    if (withValue) {
        WzConfigCustomPropValue *value = project.config()->userdata()->customProps()->addValue();
        value->setVariableName(QStringLiteral("p"));
        value->setPropValue(QStringLiteral("v"));
    }
    // An unknown name must not even leave an empty macro on the stack, which would show up as an
    // undo step without effect.
    controller.slotCustomPropertiesDeleteProp(QStringLiteral("missing"));
    QCOMPARE(controller.undoStack()->count(), 0);
    controller.slotCustomPropertiesDeleteProp(QStringLiteral("p"));
    QCOMPARE(controller.undoStack()->count(), 1);
    // The deletion is always one macro, even with a single command in it, so one undo brings back
    // the definition together with its value.
    QCOMPARE(controller.undoStack()->command(0)->childCount(), children);
    QCOMPARE(controller.undoStack()->text(0), QStringLiteral("Delete Custom Property"));
}

void TestProjectController::restoredDefinitionComesLast()
{
    WzObjectProjectController controller;
    setUpController(controller);
    WzObjectProject &project = *controller.project();
    for (const char *name : {"a", "b", "c"})
        project.config()->addCustomProperty(QString::fromLatin1(name), SkinVariableBoolean, QStringLiteral("d"),
                                            SkinVariablePropertyNone, QStringLiteral("1"));
    // The first of the three is deleted on purpose: with the last one, appending and putting back
    // in place would give the same order.
    controller.slotCustomPropertiesDeleteProp(QStringLiteral("a"));
    controller.undoStack()->undo();
    // The undo appends the definition: a, b, c becomes b, c and then b, c, a.
    QCOMPARE(propertyNames(project),
             QStringList({QStringLiteral("b:d:1"), QStringLiteral("c:d:1"), QStringLiteral("a:d:1")}));
    // Looked up again after the undo, to check the two types that propertyNames leaves out.
    const WzConfigCustomProperty *restored = project.config()->customProperty(QStringLiteral("a"));
    QCOMPARE(int(restored->type()), int(SkinVariableBoolean));
    QCOMPARE(int(restored->propertyType()), int(SkinVariablePropertyNone));
}

void TestProjectController::cloudIdChangesConfigurationOnly()
{
    WzObjectProjectController controller;
    setUpController(controller);
    WzObjectProject &project = *controller.project();
    // Set before the spy exists, so this change is not counted below.
    project.setNimbraId(QStringLiteral("p1"), QStringLiteral("a1"));
    QSignalSpy changed(&project, &WzProject::nimbraIdChanged);
    // The result is the number of undo steps that the edit took.
    const int steps = checkUndoRedo(controller, [](WzObjectProjectController &c) {
        c.slotSetNimbraId(QString(), QString());
        QCOMPARE(c.project()->nimbraId(), QString());
    });
    QCOMPARE(steps, 1);
    QCOMPARE(controller.undoStack()->text(0), QStringLiteral("Update Nimbra Project ID"));
    QCOMPARE(changed.size(), 3);
    // The signals come in the order edit, undo, redo, so index 1 is the undo, which must bring
    // back both ids.
    QCOMPARE(changed.at(1), QVariantList({QStringLiteral("p1"), QStringLiteral("a1")}));
}

void TestProjectController::recentFiles_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("signalled");

    QStringList ten;
    // The list holds ten names at most. With /p/0 to /p/9 stored, the new name goes to the front
    // and mid(0, 9) keeps /p/0 to /p/8, so /p/9 drops out.
    for (int i = 0; i < 10; ++i)
        ten.append(QStringLiteral("/p/%1.rtvx").arg(i));
    QTest::newRow("full list drops the oldest")
        << ten << QStringLiteral("/p/new.rtvx") << (QStringList{QStringLiteral("/p/new.rtvx")} + ten.mid(0, 9)) << true;
    // A name already listed is moved and not doubled; the others keep their order.
    QTest::newRow("third moves to the front")
        << QStringList{QStringLiteral("/p/a"), QStringLiteral("/p/b"), QStringLiteral("/p/c"), QStringLiteral("/p/d")}
        << QStringLiteral("/p/c")
        << QStringList{QStringLiteral("/p/c"), QStringLiteral("/p/a"), QStringLiteral("/p/b"), QStringLiteral("/p/d")}
        << true;
    // Names are compared with their letter case, so /p/b does not replace /p/B.
    QTest::newRow("letter case makes a new entry")
        << QStringList{QStringLiteral("/p/a"), QStringLiteral("/p/B")} << QStringLiteral("/p/b")
        << QStringList{QStringLiteral("/p/b"), QStringLiteral("/p/a"), QStringLiteral("/p/B")} << true;
    // A path starting with ":/" is a Qt resource inside the program. The list stays as it was, and
    // no signal is sent.
    QTest::newRow("the built-in template is not listed")
        << QStringList{QStringLiteral("/p/a")} << QStringLiteral(":/resources/new_project.rtvx")
        << QStringList{QStringLiteral("/p/a")} << false;
}

void TestProjectController::recentFiles()
{
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(QStringList, after);
    QFETCH(bool, signalled);

    // Stored before the controller is made, so it finds the list from its very start.
    QSettings().setValue(recentKey, before);
    WzObjectProjectController controller;
    QSignalSpy changed(&controller, &WzObjectProjectController::signalRecentFilesChanged);
    controller.addToRecentFiles(name);
    QCOMPARE(storedRecentFiles(), after);
    QCOMPARE(changed.size(), signalled ? 1 : 0);
}

void TestProjectController::saveAs_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<bool>("lastFolder");

    QTest::newRow("no suffix gets .rtvx") << QStringLiteral("shoe") << QStringLiteral("shoe.rtvx") << true << false;
    QTest::newRow("another suffix is kept") << QStringLiteral("shoe.xml") << QStringLiteral("shoe.xml") << true << true;
    // The folder "missing" does not exist and saving does not create it, so the write fails.
    QTest::newRow("unwritable folder") << QStringLiteral("missing/shoe") << QString() << false << false;
}

void TestProjectController::saveAs()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(bool, succeeds);
    QFETCH(bool, lastFolder);

    QTemporaryDir dir;
    WzObjectProjectController controller;
    setUpController(controller);
    // Without file names on the images, the folder where the dialog starts depends on the
    // lastFolder case below alone.
    for (const WzObjectImageSPtr &image : controller.project()->imageList())
        image->setFileName(QString());
    if (lastFolder) {
        controller.project()->config()->setBasePath(QStringLiteral("./"));
        // The folder "shots" is never made; the suggestion is only a text and does not need it.
        controller.project()->setLastImageFolder(dir.filePath(QStringLiteral("shots")));
    }
    // Makes the stack unclean first, otherwise the clean state after the save would prove nothing.
    controller.slotAddUndoDummy(QStringLiteral("edit"));
    QVERIFY(!controller.isUndoStackClean());
    m_answer = dir.filePath(chosen);
    // Where the dialog starts, taken before the save: saving may make the documents folder.
    const QString folder =
        lastFolder ? dir.filePath(QStringLiteral("shots")) : userFolder(QStandardPaths::DocumentsLocation);
    QCOMPARE(controller.saveProjectAs(), succeeds);
    // A project without a file of its own is offered as new_project.rtvx. This is checked for the
    // failing row as well, since the dialog comes before the write.
    QCOMPARE(m_suggestion, folder + QStringLiteral("/new_project.rtvx"));
    QCOMPARE(controller.isUndoStackClean(), succeeds);
    if (!succeeds) {
        // A failed save is not a recent file.
        QCOMPARE(storedRecentFiles(), QStringList());
        // The failure has to reach the host as a warning; the list is then emptied for the rows
        // and tests that follow.
        QVERIFY(!m_warnings.isEmpty());
        m_warnings.clear();
        return;
    }
    QVERIFY(QFileInfo::exists(dir.filePath(written)));
    QCOMPARE(storedRecentFiles(), QStringList({dir.filePath(written)}));
    // A later save keeps the name and asks nothing.
    m_answer.clear();
    controller.slotAddUndoDummy(QStringLiteral("edit"));
    // The answer is empty now, so a dialog would count as cancelled and the call would return
    // false. Success shows that the known name was used.
    QVERIFY(controller.saveProject());
    QVERIFY(controller.isUndoStackClean());
}

void TestProjectController::saveCancelled()
{
    WzObjectProjectController controller;
    setUpController(controller);
    controller.slotAddUndoDummy(QStringLiteral("edit"));
    // The project has no file name yet, so a plain save asks for one too. The empty answer cancels
    // it, and the edit has to stay marked as unsaved.
    QVERIFY(!controller.saveProject());
    QVERIFY(!controller.isUndoStackClean());
    QCOMPARE(storedRecentFiles(), QStringList());
}

void TestProjectController::untouched()
{
    WzObjectProjectController controller;
    QVERIFY(controller.isUntouched());
    controller.slotAddUndoDummy(QStringLiteral("edit"));
    controller.undoStack()->undo();
    // After the undo the stack is back at its start, but the undone command is still on it. That
    // is enough for the project to count as touched.
    QVERIFY(!controller.isUntouched());
}

// No GUI application is needed, because the installed host answers in place of a real dialog.
QTEST_GUILESS_MAIN(TestProjectController)
#include "tst_projectcontroller.moc"
