/*
 * Drives a ShortcutsSettingsWidget against a real WzGlobalShortcuts registry and checks that three
 * things agree after an action: the text of the table cell, the registry's current key, and its
 * map of stored changes. Most tests act on the page through its table, its key editor or its
 * import and export calls, then read the registry back. Settings and registry start afresh for
 * each test and each data row, so no key assigned in one reaches the next. A ModalAnswerer answers
 * message boxes and keeps their texts; it must exist before the call that may open one.
 */
#include "app/shortcutssettingswidget.h"
#include "app/wzglobalshortcuts.h"
#include "support/addressspacelimit.h"
#include "support/filesizelimit.h"
#include "support/modalanswerer.h"

#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The ID is kept as IdRole data on the item in column 1, so the lookup does not depend on
// displayed names. It gives -1 for an ID the table does not show, for example one of the category
// that is not selected.
int rowOf(QTableWidget *table, const QString &id)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 1)->data(ShortcutsSettingsWidget::IdRole).toString() == id)
            return row;
    }
    return -1;
}

// Matches the displayed category name; without a match the selection stays as it is. A new
// selection refills the shortcut table, so a row number found earlier no longer holds.
void selectCategory(ShortcutsSettingsWidget &page, const QString &category)
{
    QTableWidget *categories = page.categoryTable();
    for (int row = 0; row < categories->rowCount(); ++row) {
        if (categories->item(row, 0)->text() == category)
            categories->setCurrentCell(row, 0);
    }
}

// Types sequence into the shortcut cell of id, as a double click and the key editor do.
void edit(ShortcutsSettingsWidget &page, const QString &id, const QKeySequence &sequence)
{
    QTableWidget *table = page.shortcutTable();
    const int row = rowOf(table, id);
    // A failed QVERIFY leaves only this helper: the failure is recorded, but by default the
    // calling test runs on.
    QVERIFY(row >= 0);
    table->setCurrentCell(row, 1);
    page.editShortcut(row, 1);
    QVERIFY(page.editor());
    page.editor()->setKeySequence(sequence);
    // setKeySequence() changes the sequence without ending the edit, so the signal that makes the
    // page take the value is emitted by hand. No key events are involved, which is why the page
    // need not be shown.
    emit page.editor()->editingFinished();
    QVERIFY(!table->cellWidget(row, 1)); // the editor is gone in every case
}

// The ID must belong to the selected category, since the item found is used unchecked.
QString cellText(ShortcutsSettingsWidget &page, const QString &id)
{
    return page.shortcutTable()->item(rowOf(page.shortcutTable(), id), 1)->text();
}

} // namespace

class TestShortcutsPage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Cleared before the registry is created, so it cannot start from changes that an earlier
        // test wrote, as exportAndImport() does.
        QSettings().clear();
        m_registry = std::make_unique<WzGlobalShortcuts>();
        m_registry->registerDefaults();
    }
    // Runs after the test function has returned, when its local page is already gone, so a page
    // never outlives the registry it points to.
    void cleanup() { m_registry.reset(); }

    void listsCategoriesAndShortcuts();
    void assigning_data();
    void assigning();
    void typedKeys_data();
    void typedKeys();
    void nothingToScrollSideways();
    void removingWithBackspace();
    void restoringDefaults();
    void exportAndImport();
    void loadedFileIsReadWithinItsBytes();
    void exportThatCannotBeWrittenIsTold_data();
    void exportThatCannotBeWrittenIsTold();

private:
    std::unique_ptr<WzGlobalShortcuts> m_registry;
};

void TestShortcutsPage::listsCategoriesAndShortcuts()
{
    ShortcutsSettingsWidget page(nullptr, m_registry.get());
    QCOMPARE(page.categoryTable()->rowCount(), 2);
    // The exact number of shortcuts registered for the main window; like the 84 for the skin
    // editor below, it has to follow when a default shortcut is added or removed.
    QCOMPARE(page.shortcutTable()->rowCount(), 46);
    QCOMPARE(page.shortcutTable()->item(0, 0)->text(), QStringLiteral("New Project"));
    // The cell shows the platform's own spelling of the key, so the expected text goes through the
    // same conversion instead of being written out.
    QCOMPARE(cellText(page, QStringLiteral("Main_NewProject")),
             QKeySequence(QStringLiteral("Ctrl+N")).toString(QKeySequence::NativeText));
    selectCategory(page, QStringLiteral("Skin Editor"));
    QCOMPARE(page.shortcutTable()->rowCount(), 84);
    // Only the shortcut column opens an editor.
    page.editShortcut(0, 0);
    QVERIFY(!page.shortcutTable()->cellWidget(0, 0));
}

void TestShortcutsPage::assigning_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QKeySequence>("sequence");
    // Empty where the assignment must succeed; assigning() derives every other expectation from
    // that.
    QTest::addColumn<QString>("warning");

    QTest::newRow("taken in the main window")
        << "Main Menu"
        << "Main_SaveProject" << QKeySequence(QStringLiteral("Ctrl+O"))
        << "This shortcut is already taken by another action (Main Menu/Open Project).";
    // The same key as in the row above, but the message must name the owner within the skin
    // editor: conflicts are looked for inside one area only.
    QTest::newRow("taken in the skin editor, not by the main window")
        << "Skin Editor"
        << "SkinEditor_Find" << QKeySequence(QStringLiteral("Ctrl+O"))
        << "This shortcut is already taken by another action (Skin Editor/Open File).";
    QTest::newRow("free") << "Main Menu"
                          << "Main_Settings" << QKeySequence(QStringLiteral("Ctrl+,")) << QString();
    QTest::newRow("used only by the other area")
        << "Main Menu"
        << "Main_Settings" << QKeySequence(QStringLiteral("Ctrl+Shift+N")) << QString();
}

void TestShortcutsPage::assigning()
{
    QFETCH(QString, category);
    QFETCH(QString, id);
    QFETCH(QKeySequence, sequence);
    QFETCH(QString, warning);

    ShortcutsSettingsWidget page(nullptr, m_registry.get());
    selectCategory(page, category);
    // Read before the edit, because a refused key must leave exactly this one in place.
    const QKeySequence before = m_registry->shortcut(id);
    ModalAnswerer answerer;
    edit(page, id, sequence);
    // Compares the whole list, so a message told twice fails as much as one not told. For
    // Main_SaveProject with Ctrl+O there is one text, registry and cell keep Ctrl+S, and nothing
    // is stored.
    QCOMPARE(answerer.texts, warning.isEmpty() ? QStringList() : QStringList{warning});
    const QKeySequence expected = warning.isEmpty() ? sequence : before;
    QCOMPARE(m_registry->shortcut(id), expected);
    QCOMPARE(cellText(page, id), expected.toString(QKeySequence::NativeText));
    QCOMPARE(m_registry->storedShortcuts().contains(id), warning.isEmpty());
}

void TestShortcutsPage::typedKeys_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<QKeyCombination>>("keys");
    // What the registry holds afterwards: the keys typed, or the default where they are refused.
    QTest::addColumn<QKeySequence>("result");
    QTest::addColumn<QStringList>("warnings");

    const QKeyCombination ctrlJ(Qt::ControlModifier, Qt::Key_J);
    const QKeyCombination ctrlO(Qt::ControlModifier, Qt::Key_O);
    // Return confirms the keys typed: it is not one of them.
    QTest::newRow("Return confirms") << "Main_Settings" << QList<QKeyCombination>{ctrlJ, Qt::Key_Return}
                                     << QKeySequence(QStringLiteral("Ctrl+J")) << QStringList();
    // The keypad's key has a code and a modifier of its own, so it could be mistaken for a
    // shortcut even where Return is not.
    QTest::newRow("Enter of the keypad confirms")
        << "Main_Settings" << QList<QKeyCombination>{ctrlJ, QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)}
        << QKeySequence(QStringLiteral("Ctrl+J")) << QStringList();
    QTest::newRow("two keys, then Return")
        << "Main_Settings"
        << QList<QKeyCombination>{ctrlJ, QKeyCombination(Qt::ControlModifier, Qt::Key_K), Qt::Key_Return}
        << QKeySequence(QStringLiteral("Ctrl+J, Ctrl+K")) << QStringList();
    // A taken key is told once, and the shortcut stays as it was.
    QTest::newRow("taken") << "Main_SaveProject" << QList<QKeyCombination>{ctrlO, Qt::Key_Return}
                           << QKeySequence(QStringLiteral("Ctrl+S"))
                           << QStringList{QStringLiteral(
                                  "This shortcut is already taken by another action (Main Menu/Open Project).")};
}

// As a user assigns a shortcut: a double click on its cell, the keys typed into the editor, Return.
void TestShortcutsPage::typedKeys()
{
    QFETCH(QString, id);
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QKeySequence, result);
    QFETCH(QStringList, warnings);

    ShortcutsSettingsWidget page(nullptr, m_registry.get());
    page.resize(520, 425);
    page.show();
    // Keyboard focus needs an active window; an exposed one would not do here.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QTableWidget *table = page.shortcutTable();
    const int row = rowOf(table, id);
    QVERIFY(row >= 0);
    // The rows do not all fit the height, and only a visible cell can be clicked. The rectangle is
    // taken after scrolling, in the coordinates of the viewport, which is also where the clicks
    // go.
    table->scrollToItem(table->item(row, 1));
    const QPoint cell = table->visualItemRect(table->item(row, 1)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    QVERIFY(page.editor());
    // Focus may arrive with a later event, hence the retrying check.
    QTRY_VERIFY(page.editor()->hasFocus());
    ModalAnswerer answerer;
    // The editor is asked for anew with each key, and Return closes it, so Return must be the last
    // key of a row.
    for (const QKeyCombination key : keys)
        QTest::keyClick(page.editor(), key.key(), key.keyboardModifiers());
    // Return ended the edit at once, its message answered before the key came back.
    QVERIFY(!table->cellWidget(row, 1));
    QCOMPARE(answerer.texts, warnings);
    QCOMPARE(m_registry->shortcut(id), result);
    QCOMPARE(cellText(page, id), result.toString(QKeySequence::NativeText));
}

// At the size the preferences open, the tables' columns fit: nothing scrolls sideways.
void TestShortcutsPage::nothingToScrollSideways()
{
    ShortcutsSettingsWidget page(nullptr, m_registry.get());
    page.resize(520, 425);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    for (const QString &category : {QStringLiteral("Main Menu"), QStringLiteral("Skin Editor")}) {
        selectCategory(page, category);
        // A maximum of 0 means that the columns fit. The layout may settle only after some events,
        // so the check retries.
        for (QTableWidget *table : {page.categoryTable(), page.shortcutTable()})
            QTRY_COMPARE(table->horizontalScrollBar()->maximum(), 0);
    }
}

void TestShortcutsPage::removingWithBackspace()
{
    ShortcutsSettingsWidget page(nullptr, m_registry.get());
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        // The second key must again start from the default, or the cell would already be empty and
        // the check would prove nothing. The registry is changed directly here, so the page is
        // then told to refill its table.
        m_registry->resetAllShortcuts();
        page.updateShortcutsTable();
        edit(page, QStringLiteral("Main_NewProject"), QKeySequence(key));
        QCOMPARE(cellText(page, QStringLiteral("Main_NewProject")), QString());
        QVERIFY(m_registry->shortcut(QStringLiteral("Main_NewProject")).isEmpty());
        // A removed shortcut is a change too: its ID stays in the map with no key, which sets it
        // apart from an action still on its default.
        QVERIFY(m_registry->storedShortcuts().contains(QStringLiteral("Main_NewProject")));
    }
}

void TestShortcutsPage::restoringDefaults()
{
    ShortcutsSettingsWidget page(nullptr, m_registry.get());
    // The default is refused while another action of the area holds that key now.
    m_registry->setShortcut(QStringLiteral("Main_NewProject"), QKeySequence(QStringLiteral("Ctrl+Shift+F5")));
    // New Project has just moved off Ctrl+N, and Settings takes it. Resetting New Project
    // therefore finds its default in the hands of Settings.
    m_registry->setShortcut(QStringLiteral("Main_Settings"), QKeySequence(QStringLiteral("Ctrl+N")));
    {
        ModalAnswerer answerer;
        page.resetShortcut(QStringLiteral("Main_NewProject"));
        QCOMPARE(answerer.texts, QStringList{QStringLiteral(
                                     "The default shortcut is already taken by another action (Main Menu/Settings).")});
    }
    QCOMPARE(m_registry->shortcut(QStringLiteral("Main_NewProject")), QKeySequence(QStringLiteral("Ctrl+Shift+F5")));

    // "Restore Defaults" restores everything at once, without a test.
    ModalAnswerer answerer;
    page.resetShortcuts();
    QCOMPARE(answerer.texts, QStringList());
    QCOMPARE(cellText(page, QStringLiteral("Main_NewProject")),
             QKeySequence(QStringLiteral("Ctrl+N")).toString(QKeySequence::NativeText));
    // Only deviations from the defaults are stored, so a full reset leaves the map empty.
    QVERIFY(m_registry->storedShortcuts().isEmpty());
    page.resetShortcut(QStringLiteral("Main_Settings")); // own default is no conflict
    QVERIFY(m_registry->shortcut(QStringLiteral("Main_Settings")).isEmpty());
}

void TestShortcutsPage::exportAndImport()
{
    QTemporaryDir dir;
    ShortcutsSettingsWidget page(nullptr, m_registry.get());
    page.exportShortcuts(dir.filePath(QStringLiteral("empty.ini")));
    QCOMPARE(QSettings(dir.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat).value("shortcuts").toMap(),
             QVariantMap());

    m_registry->setShortcut(QStringLiteral("Main_Settings"), QKeySequence(QStringLiteral("Ctrl+,")));
    // An empty sequence, to check that a removal travels through the file just as an assigned key
    // does.
    m_registry->setShortcut(QStringLiteral("Main_NewProject"), QKeySequence());
    page.exportShortcuts(dir.filePath(QStringLiteral("mine.ini")));
    // The export also wrote the registry's map to the settings.
    QCOMPARE(QSettings().value("General/shortcuts").toMap().size(), 2);

    // Takes both exported changes back, so that only the import can bring them in again.
    m_registry->resetAllShortcuts();
    m_registry->setShortcut(QStringLiteral("Main_Help"), QKeySequence(Qt::Key_F1));
    page.importShortcuts(dir.filePath(QStringLiteral("mine.ini")));
    QCOMPARE(m_registry->shortcut(QStringLiteral("Main_Settings")), QKeySequence(QStringLiteral("Ctrl+,")));
    QVERIFY(m_registry->shortcut(QStringLiteral("Main_NewProject")).isEmpty());
    QCOMPARE(cellText(page, QStringLiteral("Main_Settings")),
             QKeySequence(QStringLiteral("Ctrl+,")).toString(QKeySequence::NativeText));
    // Not in the file: keeps its key for this run, but its stored change is gone.
    QCOMPARE(m_registry->shortcut(QStringLiteral("Main_Help")), QKeySequence(Qt::Key_F1));
    // The IDs come in sorted order, not in the order they were set.
    QCOMPARE(m_registry->storedShortcuts().keys(),
             QStringList({QStringLiteral("Main_NewProject"), QStringLiteral("Main_Settings")}));

    // A file without shortcuts drops every stored change.
    page.importShortcuts(dir.filePath(QStringLiteral("missing.ini")));
    QVERIFY(m_registry->storedShortcuts().isEmpty());
}

// A shortcuts file whose streamed value nests lists 40,000 deep, which Qt's reader would follow
// by calling itself, loads as a file without shortcuts; one far larger than a file of shortcuts is
// refused by name.
void TestShortcutsPage::loadedFileIsReadWithinItsBytes()
{
    QTemporaryDir dir;
    const QString claiming = dir.filePath(QStringLiteral("claiming.ini"));
    QFile file(claiming);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Qt 4's list of values (9) of one value, again and again, and at the bottom the number 7.
    file.write("[General]\nshortcuts=@Variant(" + QByteArray("\\0\\0\\0\\t\\0\\0\\0\\x1").repeated(40000)
               + "\\0\\0\\0\\x2\\0\\0\\0\\a)\n");
    file.close();
    // Each level takes 17 characters in the file, so 40,000 levels make about 680,000 bytes, below
    // the 1,048,576 checked here. The nesting, not the size, is what this file tests.
    QVERIFY(file.size() < (1 << 20));
    ShortcutsSettingsWidget page(nullptr, m_registry.get());
    // Gives the import a stored change to drop; without it the map would be empty from the start.
    m_registry->setShortcut(QStringLiteral("Main_Help"), QKeySequence(Qt::Key_F2));
    {
        // Caps the address space at 512 MiB during the import alone, so that reading the file
        // cannot take memory without bound unnoticed.
        AddressSpaceLimit limit(qint64(512) << 20);
        page.importShortcuts(claiming);
    }
    QVERIFY(m_registry->storedShortcuts().isEmpty());

    const QString large = dir.filePath(QStringLiteral("large.ini"));
    QFile big(large);
    // resize() gives the file its 2 MiB without writing any content: its size alone must be enough
    // for the refusal.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64(2) << 20));
    big.close();
    ModalAnswerer answerer;
    page.importShortcuts(large);
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.first().contains(QStringLiteral("large.ini")), qPrintable(answerer.texts.first()));
}

void TestShortcutsPage::exportThatCannotBeWrittenIsTold_data()
{
    QTest::addColumn<QString>("where"); // "folder is a file" or "full disk"
    QTest::newRow("folder is a file") << "folder is a file";
    QTest::newRow("full disk") << "full disk";
}

// An export the disk or the folder does not take: the user is told why, and a file that was
// there keeps every byte it had.
void TestShortcutsPage::exportThatCannotBeWrittenIsTold()
{
    QFETCH(QString, where);
    QTemporaryDir dir;
    ShortcutsSettingsWidget page(nullptr, m_registry.get());
    m_registry->setShortcut(QStringLiteral("Main_Settings"), QKeySequence(QStringLiteral("Ctrl+,")));
    QString file = dir.filePath(QStringLiteral("mine.ini"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("[General]\nkept=1\n");
    old.close();
    // mine.ini is a file, so no path below it can be created. The QFile named old still refers to
    // mine.ini itself for the checks at the end.
    if (where == QLatin1String("folder is a file"))
        file = dir.filePath(QStringLiteral("mine.ini/shortcuts.ini"));
    // Declared outside the block because the answerer, which holds the texts, ends with it.
    QStringList told;
    {
        // Optional, so that only the full disk row sets a limit. It ends with the block, before
        // the checks that follow.
        std::optional<FileSizeLimit> fullDisk;
        if (where == QLatin1String("full disk"))
            fullDisk.emplace(16);
        ModalAnswerer answerer;
        page.exportShortcuts(file);
        told = answerer.texts;
    }
    QCOMPARE(told.size(), 1);
    // Only the beginning is fixed; the reason after the line break depends on the failure and the
    // system.
    QVERIFY2(told.first().startsWith(
                 QStringLiteral("The shortcuts could not be saved as '%1'.\n").arg(QDir::toNativeSeparators(file))),
             qPrintable(told.first()));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("[General]\nkept=1\n"));
    // Hidden files are listed too, so a temporary file left beside the target by the failed export
    // would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mine.ini")});
}

QTEST_MAIN(TestShortcutsPage)
#include "tst_shortcutspage.moc"
