/*
 * Exercises the keyboard shortcut registry: the table of defaults it registers, the search for
 * conflicting keys, and the way user changes travel to QSettings and back. The tests build their
 * own WzGlobalShortcuts on the stack and call registerDefaults() to fill it. Where stored values
 * matter at start-up, loadSettings() comes first. The registry writes its changes when it is
 * destroyed, so tests of saving put it in an inner block and look at the settings after that
 * block. One test hands the registry's keys to a real skin editor window and checks the resulting
 * actions.
 */
#include "app/wzglobalshortcuts.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skineditor/window/dialogskin2.h"

#include <QAction>

#include <QApplication>
#include <QSet>
#include <QSettings>
#include <QTest>

// Qt Test runs the private slots as tests; a slot ending in _data fills the table of rows for the
// slot of the same name, which then runs once per row.
class TestGlobalShortcuts : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The registries here write to the same
    // QSettings store, so a key saved by one test would otherwise turn up as a user change in the
    // next.
    void init() { QSettings().clear(); }

    void everyIdIsRegisteredOnce();
    void defaults_data();
    void defaults();
    void noTwoDefaultsOfOneAreaShareAKey();
    void skinEditorWindowKeysAreDistinct();
    void conflicts_data();
    void conflicts();
    void userChangesAreStoredAndRestored();
    void storedEmptySequenceRemovesTheShortcut();
    void unknownStoredIdsSurvive();
    void reloadSettingsAppliesStoredValuesOnly();
    void registeringAgainKeepsOneEntryPerId();
};

// Pins the full set of ids and their order. The ids are also the keys under which user changes are
// stored, so renaming one would detach the key a user had saved for it. Adding, removing or moving
// a registered action means editing the lists here as well.
void TestGlobalShortcuts::everyIdIsRegisteredOnce()
{
    // Names without their prefix. Some, such as CloseWindow, ZoomIn and Help, stand in both lists,
    // so only the prefix added further down makes the ids distinct.
    static const char *const mainIds[] = {"NewProject",      "OpenProject",
                                          "SaveProject",     "SaveProjectAs",
                                          "CloseWindow",     "ZoomIn",
                                          "ZoomOut",         "ZoomFit",
                                          "Zoom100",         "PrevColumn",
                                          "NextColumn",      "PrevRow",
                                          "NextRow",         "PrevState",
                                          "NextState",       "ShowRuler",
                                          "SaveDefault",     "ResetDefault",
                                          "SaveTemplate",    "SaveDroplet",
                                          "Settings",        "Help",
                                          "ExitApplication", "Deselect",
                                          "GoDefaultView",   "SetDefaultView",
                                          "SkinEditor",      "Capture",
                                          "WebServer",       "CloudBrowser",
                                          "CloudDashboard",  "CloudLogin",
                                          "CloudLogout",     "HidePanels",
                                          "CaptureLog",      "Properties",
                                          "LightTable",      "HotspotsList",
                                          "Input",           "Output",
                                          "History",         "Overview",
                                          "ViewerSettings",  "WindowStateStandard",
                                          "WindowStateSave", "WindowStateDelete"};
    static const char *const skinIds[] = {"NewFile",
                                          "OpenFile",
                                          "SaveFile",
                                          "SaveAsFile",
                                          "CloseWindow",
                                          "NewWindow",
                                          "Find",
                                          "FindWarnings",
                                          "FindElementUsage",
                                          "RenameElement",
                                          "HideCanvas",
                                          "LockCanvas",
                                          "RevealCanvas",
                                          "RevealTree",
                                          "ExpandElement",
                                          "AlignTop",
                                          "AlignVertCenter",
                                          "AlignBottom",
                                          "AlignLeft",
                                          "AlignHorCenter",
                                          "AlignRight",
                                          "DistributeTop",
                                          "DistributeVertCenter",
                                          "DistributeBottom",
                                          "DistributeLeft",
                                          "DistributeHorCenter",
                                          "DistributeRight",
                                          "CenterHorizontal",
                                          "CenterVertical",
                                          "MatchWidth",
                                          "MatchHeight",
                                          "MatchBoth",
                                          "ComponentSkin",
                                          "ComponentSelection",
                                          "ZoomIn",
                                          "ZoomOut",
                                          "ZoomFit",
                                          "Zoom100",
                                          "OffCanvas",
                                          "SnapGrid",
                                          "SnapGuides",
                                          "ToggleToolbar",
                                          "DetachTree",
                                          "DetachProperties",
                                          "ToggleProperties",
                                          "ToggleTree",
                                          "CompactTree",
                                          "PropertiesSolo",
                                          "ShowActions",
                                          "ShowModifiers",
                                          "StateNormal",
                                          "StateHover",
                                          "StateActive",
                                          "LiveUpdateOnSave",
                                          "RaiseMainWindow",
                                          "BgWhite",
                                          "BgBlack",
                                          "BgGray",
                                          "BgCustom",
                                          "LivePreview",
                                          "Help",
                                          "SupportPackage",
                                          "ColorTool",
                                          "Translations",
                                          "Components",
                                          "GenerateOutput",
                                          "ElementSelect",
                                          "ElementContainer",
                                          "ElementRectangle",
                                          "ElementText",
                                          "ElementImage",
                                          "ElementButton",
                                          "ElementSvg",
                                          "ElementLottie",
                                          "ElementPdf",
                                          "ElementExternal",
                                          "ElementScrollArea",
                                          "ElementCloner",
                                          "ElementTimer",
                                          "ElementHotspot",
                                          "ElementVideo",
                                          "ElementSeekbar",
                                          "ElementCode",
                                          "Sound"};

    WzGlobalShortcuts registry;
    registry.registerDefaults();
    // 46 main ids and 84 skin editor ids make 130 entries. The cast is there because QCOMPARE
    // wants both sides to have the same type.
    QCOMPARE(registry.entries().size(), qsizetype(std::size(mainIds) + std::size(skinIds)));
    QCOMPARE(registry.categories(), QStringList({QStringLiteral("Main Menu"), QStringLiteral("Skin Editor")}));

    // The expected list is built main ids first, then skin editor ids, so the comparison also
    // demands that the registry enters the two groups in that order.
    QStringList expected;
    for (const char *id : mainIds)
        expected << QStringLiteral("Main_") + QLatin1String(id);
    for (const char *id : skinIds)
        expected << QStringLiteral("SkinEditor_") + QLatin1String(id);
    // Collected as a list and not as a set: an id registered twice or out of place makes the lists
    // differ.
    QStringList registered;
    for (const WzShortcutEntry *entry : registry.entries())
        registered << entry->id;
    QCOMPARE(registered, expected); // registration order too

    // Category and area are separate properties of an entry. The category groups entries under a
    // title, while the area decides which keys compete with each other, as the conflict tests
    // show.
    for (const WzShortcutEntry *entry : registry.entriesOfCategory(QStringLiteral("Main Menu")))
        QCOMPARE(entry->area, QStringLiteral("Main/Viewer"));
    for (const WzShortcutEntry *entry : registry.entriesOfCategory(QStringLiteral("Skin Editor")))
        QCOMPARE(entry->area, QStringLiteral("SkinEditor"));
}

// An empty description marks an id that must not be registered; the test reads it that way, so a
// row for a real entry needs its text.
void TestGlobalShortcuts::defaults_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QKeySequence>("sequence");
    QTest::addColumn<QString>("description");

    QTest::newRow("key text") << "Main_NewProject" << QKeySequence(QStringLiteral("Ctrl+N")) << "New Project";
    // In "Ctrl++" the first plus is the separator and the second is the key itself.
    QTest::newRow("plus key") << "Main_ZoomIn" << QKeySequence(QStringLiteral("Ctrl++")) << "Zoom In";
    // Built from the standard key, as the platform defines it, and not from a spelled-out key, so
    // the row holds wherever the platform binds that key differently.
    QTest::newRow("standard key") << "Main_PrevColumn" << QKeySequence(QKeySequence::MoveToPreviousChar)
                                  << "Previous Column";
    // The previous row is expected on the key that moves to the next line, the opposite of what
    // the names suggest. Swapping it to match PrevRow would fail this row.
    QTest::newRow("standard key, reversed rows")
        << "Main_PrevRow" << QKeySequence(QKeySequence::MoveToNextLine) << "Previous Row";
    // A registered entry without a default key. Its sequence is empty like that of an unknown id,
    // but its description tells the two apart.
    QTest::newRow("none") << "Main_Settings" << QKeySequence() << "Settings";
    QTest::newRow("skin editor") << "SkinEditor_FindWarnings" << QKeySequence(QStringLiteral("Ctrl+Alt+F"))
                                 << "Find Warnings";
    QTest::newRow("ruler") << "Main_ShowRuler" << QKeySequence(QStringLiteral("Ctrl+R")) << "Show Ruler";
    QTest::newRow("default view") << "Main_SetDefaultView" << QKeySequence(QStringLiteral("Ctrl+U"))
                                  << "Set Default View";
    // The same Ctrl+R as Main_ShowRuler above. Both may keep it because they belong to different
    // areas.
    QTest::newRow("rectangle") << "SkinEditor_ElementRectangle" << QKeySequence(QStringLiteral("Ctrl+R"))
                               << "Element Rectangle";
    QTest::newRow("scroll area") << "SkinEditor_ElementScrollArea" << QKeySequence(QStringLiteral("Ctrl+Alt+R"))
                                 << "Element Scroll Area";
    // An unknown id gives an empty sequence from shortcut() and a null pointer from entry().
    QTest::newRow("unregistered") << "Main_Nothing" << QKeySequence() << QString();
}

void TestGlobalShortcuts::defaults()
{
    QFETCH(QString, id);
    QFETCH(QKeySequence, sequence);
    QFETCH(QString, description);

    WzGlobalShortcuts registry;
    registry.registerDefaults();
    QCOMPARE(registry.shortcut(id), sequence);
    const WzShortcutEntry *entry = registry.entry(id);
    // The entry must exist exactly when the row has a description; this one line covers both the
    // registered and the unregistered rows.
    QCOMPARE(entry != nullptr, !description.isEmpty());
    if (entry) {
        QCOMPARE(entry->description, description);
        // Nothing has been changed by a user here, so the current key compared above and the
        // default must be the same sequence.
        QCOMPARE(entry->defaultSequence, sequence);
    }
}

// Two actions of one area with one default key: only one of them could ever be triggered.
void TestGlobalShortcuts::noTwoDefaultsOfOneAreaShareAKey()
{
    WzGlobalShortcuts registry;
    registry.registerDefaults();
    QSet<QString> seen;
    for (const WzShortcutEntry *entry : registry.entries()) {
        // Many actions may have no key at once; without this skip the second such entry of an area
        // would count as a duplicate.
        if (entry->defaultSequence.isEmpty())
            continue;
        // The area is part of the text, so "Main/Viewer|Ctrl+R" and "SkinEditor|Ctrl+R" do not
        // clash. The portable form keeps the text the same on each platform and in each language.
        const QString key =
            entry->area + QLatin1Char('|') + entry->defaultSequence.toString(QKeySequence::PortableText);
        QVERIFY2(!seen.contains(key), qPrintable(entry->id + QStringLiteral(" shares ") + key));
        seen.insert(key);
        // Asks the registry's own search the same question. The entry is passed along so that it
        // is not reported as conflicting with itself.
        QVERIFY(!registry.sequenceConflict(entry->currentSequence, entry));
    }
}

// The skin editor window with the table's defaults: every command has a text, the table's key
// where it has one, and no two of the window's commands (its own keys included) share a key.
void TestGlobalShortcuts::skinEditorWindowKeysAreDistinct()
{
    fillSkinVocabulary();
    WzGlobalShortcuts registry;
    registry.registerDefaults();
    // The window gets its keys through this lookup by id. The lambda holds the registry by
    // reference, so the registry has to be declared before the window and thus outlive it.
    DialogSkin2 window(nullptr, {}, false, false, [&](const QString &id) { return registry.shortcut(id); });
    QHash<QKeySequence, QString> owners;
    // Only actions owned by the window itself are looked at; actions that belong to its child
    // widgets are left out.
    for (QAction *action : window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        QVERIFY2(!action->text().isEmpty(), qPrintable(action->objectName()));
        // An action whose object name is not a registered id is one of the window's own and has no
        // table key to match. SkinEditor_Help is exempt from this comparison, but its key still
        // takes part in the check for duplicates below.
        if (registry.entry(action->objectName()) && action->objectName() != QLatin1String("SkinEditor_Help"))
            QCOMPARE(action->shortcut(), registry.shortcut(action->objectName()));
        if (action->shortcut().isEmpty())
            continue;
        QVERIFY2(!owners.contains(action->shortcut()),
                 qPrintable(action->objectName() + QStringLiteral(" and ") + owners.value(action->shortcut())));
        owners.insert(action->shortcut(), action->objectName());
    }
    // Proves that the loop saw actual keys: with no actions found, or none given a key, the checks
    // above would pass without testing anything, while this lookup would return an empty string
    // and fail.
    QCOMPARE(owners.value(QKeySequence(QStringLiteral("Ctrl+R"))), QStringLiteral("SkinEditor_ElementRectangle"));
}

// The first column names the entry being edited, the second the key tried for it, and the third
// the entry expected to hold that key already; an empty third column means no conflict.
void TestGlobalShortcuts::conflicts_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QKeySequence>("sequence");
    QTest::addColumn<QString>("conflicting");

    QTest::newRow("same area") << "Main_SaveProject" << QKeySequence(QStringLiteral("Ctrl+O")) << "Main_OpenProject";
    // Main_OpenProject has Ctrl+O too, as the row above shows, but the area of the edited entry
    // decides which holder is reported.
    QTest::newRow("skin editor, not the main window")
        << "SkinEditor_Find" << QKeySequence(QStringLiteral("Ctrl+O")) << "SkinEditor_OpenFile";
    QTest::newRow("other area only") << "Main_SaveProject" << QKeySequence(QStringLiteral("Ctrl+Shift+N")) << QString();
    // Giving an entry the key it already has must not be reported as a conflict.
    QTest::newRow("own key") << "Main_NewProject" << QKeySequence(QStringLiteral("Ctrl+N")) << QString();
    // Main_Settings shares the area and has no key either, so a plain comparison of sequences
    // would find it here. An empty sequence has to count as no key at all.
    QTest::newRow("empty") << "Main_NewProject" << QKeySequence() << QString();
    QTest::newRow("free key") << "Main_Settings" << QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F9")) << QString();
}

void TestGlobalShortcuts::conflicts()
{
    QFETCH(QString, edited);
    QFETCH(QKeySequence, sequence);
    QFETCH(QString, conflicting);

    WzGlobalShortcuts registry;
    registry.registerDefaults();
    // A null result means the key is free; the next line turns it into an empty string so that one
    // comparison serves both outcomes.
    const WzShortcutEntry *other = registry.sequenceConflict(sequence, registry.entry(edited));
    QCOMPARE(other ? other->id : QString(), conflicting);
}

void TestGlobalShortcuts::userChangesAreStoredAndRestored()
{
    {
        WzGlobalShortcuts registry;
        // Loading goes before registering, as in the later runs below, so that the entries can
        // take their stored keys while they are being registered.
        registry.loadSettings();
        registry.registerDefaults();
        registry.setShortcut(QStringLiteral("Main_Settings"), QKeySequence(QStringLiteral("Ctrl+,")));
        // Set and then reset: the change must leave no trace, so only Main_Settings is among the
        // stored shortcuts afterwards.
        registry.setShortcut(QStringLiteral("Main_NewProject"), QKeySequence(QStringLiteral("Ctrl+Shift+F2")));
        registry.resetShortcut(QStringLiteral("Main_NewProject"));
        registry.resetShortcut(QStringLiteral("Main_Help")); // nothing stored for it: nothing changes
        QCOMPARE(registry.storedShortcuts().keys(), QStringList({QStringLiteral("Main_Settings")}));
        // Nothing reaches the settings before the registry goes away.
        QVERIFY(!QSettings().contains("General/shortcuts"));
    }
    // The registry went out of scope just above, and its destruction is what wrote the value.
    QVERIFY(QSettings().contains("General/shortcuts"));

    WzGlobalShortcuts registry;
    registry.loadSettings();
    registry.registerDefaults();
    QCOMPARE(registry.shortcut(QStringLiteral("Main_Settings")), QKeySequence(QStringLiteral("Ctrl+,")));
    // A user's key replaces the current sequence only. The default stays empty, which is what a
    // reset has to return to.
    QCOMPARE(registry.entry(QStringLiteral("Main_Settings"))->defaultSequence, QKeySequence());
    QCOMPARE(registry.shortcut(QStringLiteral("Main_NewProject")), QKeySequence(QStringLiteral("Ctrl+N")));

    // The conflict test sees current keys, not defaults.
    QCOMPARE(
        registry.sequenceConflict(QKeySequence(QStringLiteral("Ctrl+,")), registry.entry(QStringLiteral("Main_Help")))
            ->id,
        QStringLiteral("Main_Settings"));

    // Clears the deviations and puts the current keys back at once, without a reload:
    // Main_Settings goes from Ctrl+, to its empty default.
    registry.resetAllShortcuts();
    QVERIFY(registry.storedShortcuts().isEmpty());
    QCOMPARE(registry.shortcut(QStringLiteral("Main_Settings")), QKeySequence());
}

// An empty sequence set by the user is a choice of its own and differs from having nothing stored,
// which would bring Ctrl+N back.
void TestGlobalShortcuts::storedEmptySequenceRemovesTheShortcut()
{
    {
        WzGlobalShortcuts registry;
        registry.registerDefaults();
        registry.setShortcut(QStringLiteral("Main_NewProject"), QKeySequence());
    }
    // The first pass reads what the block above saved. The second reads the settings after the
    // first pass's registry has been loaded and destroyed, so it fails if that round trip loses
    // the empty value.
    for (int run = 0; run < 2; ++run) {
        WzGlobalShortcuts registry;
        registry.loadSettings();
        registry.registerDefaults();
        QVERIFY(registry.shortcut(QStringLiteral("Main_NewProject")).isEmpty());
        QCOMPARE(registry.entry(QStringLiteral("Main_NewProject"))->defaultSequence,
                 QKeySequence(QStringLiteral("Ctrl+N")));
    }
}

void TestGlobalShortcuts::unknownStoredIdsSurvive()
{
    // Three kinds of stored value: a key for an id that is no longer registered, a key kept as
    // plain text, and a point, which cannot become a key sequence.
    QSettings().setValue(
        "General/shortcuts",
        QVariantMap{{QStringLiteral("Retired_Action"), QVariant::fromValue(QKeySequence(QStringLiteral("Ctrl+J")))},
                    {QStringLiteral("Main_Help"), QStringLiteral("F1")},
                    {QStringLiteral("Main_Settings"), QVariant::fromValue(QPoint(1, 2))}});
    {
        WzGlobalShortcuts registry;
        registry.loadSettings();
        registry.registerDefaults();
        QCOMPARE(registry.shortcut(QStringLiteral("Main_Help")), QKeySequence(Qt::Key_F1)); // converted from text
        QVERIFY(registry.shortcut(QStringLiteral("Main_Settings")).isEmpty());              // not convertible: empty
    }
    // Read after the registry is gone, so the map is what remains once it has had its chance to
    // write. The unregistered id must still be there with its key.
    const QVariantMap stored = QSettings().value("General/shortcuts").toMap();
    QCOMPARE(WzGlobalShortcuts::toSequence(stored.value(QStringLiteral("Retired_Action"))),
             QKeySequence(QStringLiteral("Ctrl+J")));
}

void TestGlobalShortcuts::reloadSettingsAppliesStoredValuesOnly()
{
    WzGlobalShortcuts registry;
    registry.registerDefaults();
    registry.setShortcut(QStringLiteral("Main_Help"), QKeySequence(Qt::Key_F1));
    // Replaces the stored map behind the registry's back, as another writer of the settings would.
    // It holds Main_Settings only, so the F1 just given to Main_Help exists in this registry
    // alone.
    QSettings().setValue(
        "General/shortcuts",
        QVariantMap{{QStringLiteral("Main_Settings"), QVariant::fromValue(QKeySequence(QStringLiteral("Ctrl+,")))}});
    registry.reloadSettings();
    QCOMPARE(registry.shortcut(QStringLiteral("Main_Settings")), QKeySequence(QStringLiteral("Ctrl+,")));
    // Changed earlier in this run and absent from the settings: keeps its key for now, and its
    // deviation is gone, so the next run gives it its default.
    QCOMPARE(registry.shortcut(QStringLiteral("Main_Help")), QKeySequence(Qt::Key_F1));
    // Once reloaded, the stored shortcuts follow the settings. The current key and the recorded
    // deviation of Main_Help therefore part ways until the next start.
    QVERIFY(!registry.storedShortcuts().contains(QStringLiteral("Main_Help")));
}

void TestGlobalShortcuts::registeringAgainKeepsOneEntryPerId()
{
    WzGlobalShortcuts registry;
    registry.registerDefaults();
    const qsizetype count = registry.entries().size();
    // A user change made between the two registrations: the second must neither add entries nor
    // put Main_Help back to its default.
    registry.setShortcut(QStringLiteral("Main_Help"), QKeySequence(Qt::Key_F1));
    registry.registerDefaults();
    QCOMPARE(registry.entries().size(), count);
    QCOMPARE(registry.shortcut(QStringLiteral("Main_Help")), QKeySequence(Qt::Key_F1));
}

// Supplies a main() with an application object, which the skin editor window needs before any
// widget can be created.
QTEST_MAIN(TestGlobalShortcuts)
#include "tst_globalshortcuts.moc"
