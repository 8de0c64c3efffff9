// The project panel's translations section on a saved project: the table of the translations
// folder, kept up to date by the folder watcher and written into the project settings, its title
// and "Use in Output" edits and the project language as undo steps, and the template button.
#include "panels/projectpropertieswidget.h"
#include "panels/wzprojecttranslationspanel.h"
#include "project/wzprojecttranslations.h"
#include "support/modalanswerer.h"
#include "support/paneltestsupport.h"
#include "translations/widgets/translationstable.h"
#include "translations/widgets/wzlanguageselector.h"
#include "widgets/controls/wzcollapseheader.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// This and the handle width have to agree with the table's own layout: the tests work out from
// them where to click, how high the table is and where the editor lies.
constexpr int rowHeight = 24;
constexpr int handleWidth = 1;
// A file copied in by another program arrives through the watcher: wait as long as a loaded
// machine may take, the test still ends at the first sign of it.
constexpr int watcherWaitMs = 30000;

// A translation of "Front" into the language, as given (escaped for a PO string).
QByteArray translationOfFront(const QByteArray &language, const QByteArray &translated)
{
    // The entry "Back" is here as a check: its script would turn up in the note below the table if
    // messages outside the template were looked at.
    return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: " + language
           + "\\n\"\n\nmsgid \"Front\"\nmsgstr \"" + translated
           + "\"\n\nmsgid \"Back\"\nmsgstr \"<script>x()</script>\"\n";
}

// The template the translations above translate: "Front" alone ("Back" goes into no output).
const QByteArray frontTemplate = "msgid \"Front\"\nmsgstr \"\"\n";

// The argument is a whole quoted header line, such as "Language: it\n" with its quotes, and not a
// bare code. An empty one leaves the language to the file name, as with pt_BR.po, which is listed
// as pt-BR.
QByteArray poFile(const QByteArray &languageHeader)
{
    return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n" + languageHeader
           + "\nmsgid \"Welcome\"\nmsgstr \"Willkommen\"\n";
}

// A window's project saved into a folder, with the project panel showing it.
struct Fixture
{
    // The order of the members matters. They are initialised from top to bottom, the widget from
    // the controller and the two pointers from the widget, and destroyed the other way round, so
    // the widget goes before the controller and the folder is removed last.
    QTemporaryDir dir;
    std::shared_ptr<WzObjectProjectController> controller = makeController();
    ProjectPropertiesWidget widget{controller};
    // Panel and table are borrowed from the widget: nothing here deletes them, and they are valid
    // as long as the widget lives.
    WzProjectTranslationsPanel *panel = widget.translationsPanel;
    TranslationsTable *table = panel->translationsTable;

    Fixture(const QMap<QString, QByteArray> &files = {})
    {
        // The files are written before the project is saved beside them, so the table finds them
        // when it lists the folder for the first time. The keys of the map are file names.
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFile(folder(it.key()), it.value());
        // A result of 0 means saved. The check macros of Qt Test would merely return from this
        // constructor and let the test go on with an unsaved project, so a failure ends the
        // program.
        if (project()->save(dir.filePath(QStringLiteral("shoe.rtvx")), WzProgressSPtr()) != 0)
            qFatal("the fixture project does not save");
        // The window has to be shown, since several tests ask whether the note or the title editor
        // is visible, which is false for a child of a hidden window.
        widget.resize(600, 500);
        widget.show();
        // The user opens the section.
        for (WzCollapseHeader *header : widget.findChildren<WzCollapseHeader *>())
            if (header->title() == QStringLiteral("Translations"))
                header->setOpen(true, true);
        // The project has a folder only since it was saved above, after the widget was made, so
        // the widget is told to read its values again.
        widget.updateValues();
    }
    WzObjectProjectSPtr project() const { return controller->project(); }
    RtvConfigObjectProjectSettings *settings() const { return project()->config()->projectSettings(); }
    // Without a name this is the path of the translations folder itself, with a slash at its end.
    // It lies beside the project file and need not exist.
    QString folder(const QString &name = {}) const { return dir.filePath(QStringLiteral("translations/") + name); }
    QUndoStack *undo() const { return controller->undoStack(); }

    // The texts from top to bottom. The first is the project's own row, so files begin at index 1.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int row = 0; row < table->rows(); ++row)
            texts << table->cellText(row, c);
        return texts;
    }
    // Horizontally the handle and the columns to the left are skipped, vertically the header row.
    // For row 1 the centre is at (1 + 1) * 24 + 12 = 60. The column widths are asked for at each
    // call, so the point is right after a resize too.
    QPoint cellCentre(int row, int c) const
    {
        int x = handleWidth;
        for (int i = 0; i < c; ++i)
            x += table->columnWidth(i);
        return {x + table->columnWidth(c) / 2, (row + 1) * rowHeight + rowHeight / 2};
    }
    // The click is sent to the table at a position, as a user's would be, so it also tests how the
    // table finds the cell under the mouse.
    void click(int row, int c) const { QTest::mouseClick(table, Qt::LeftButton, {}, cellCentre(row, c)); }
};

// A short way to write the expected settings. The map sorts by key, so the order in which a test
// lists the entries does not matter.
QVariantMap map(std::initializer_list<std::pair<const char *, QVariant>> entries)
{
    QVariantMap result;
    for (const auto &[key, value] : entries)
        result.insert(QString::fromLatin1(key), value);
    return result;
}

} // namespace

// Each test, and each row of a data-driven one, builds its own Fixture and with it a fresh folder,
// project and undo stack. Steps can therefore be counted from 0.
class TestTranslationsTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpProjectTables(&m_warnings); }
    // Qt Test calls this before every test function and every data row. Settings that one test
    // leaves behind would otherwise be there for the next.
    void init() { QSettings().clear(); }

    void emptyFolderListsTheProjectAlone();
    void listsTheFolderAndStoresIt();
    void cellsStandWhole_data();
    void cellsStandWhole();
    void watcherFollowsTheFolder();
    void useInOutputIsOneUndoStep();
    void titleEdits_data();
    void titleEdits();
    void editorStaysOverItsCell();
    void projectLanguageIsOneUndoStep();
    void aForeignFolderNeverReachesTheProject();
    void templateButtonCreatesAndWatchesTheFolder();
    void namesWhatThePageLeavesOut_data();
    void namesWhatThePageLeavesOut();
    void noteFollowsUseInOutputAndTheFolder();
    void filesOfOneLanguageSayWhichIsUsed();

private:
    QStringList m_warnings;
};

// A folder with no translation in it still gives one row, the project itself with its language.
// The file notes.txt is there to be passed over.
void TestTranslationsTable::emptyFolderListsTheProjectAlone()
{
    Fixture f({{QStringLiteral("notes.txt"), "not a translation"}});
    QCOMPARE(f.table->rows(), 1);
    QCOMPARE(f.column(0), QStringList{QStringLiteral("Project")});
    QCOMPARE(f.column(1), QStringList{QStringLiteral("en")});
    QCOMPARE(f.column(2), QStringList{QStringLiteral("English")});
    QVERIFY(!f.table->isCellCheckable(0, TranslationsTable::UseInOutputColumn));
    // The header and one row of 24 pixels, and 2 more: 50 pixels in all.
    QCOMPARE(f.table->height(), 2 * rowHeight + 2);

    // The project's own row is always used in outputs: its cell does nothing.
    const int steps = f.undo()->count();
    f.click(0, TranslationsTable::UseInOutputColumn);
    QCOMPARE(f.undo()->count(), steps);
    QCOMPARE(f.settings()->translationsEnabled(), map({{"Project", QStringLiteral("true")}}));
}

// Each column takes what its cells need where the table has room for all: no file, language or
// title is cut short, whatever the weights would give.
void TestTranslationsTable::cellsStandWhole_data()
{
    // The widths are those given to the whole project panel; the table gets its own from the
    // layout.
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 600;
    // As narrow as the properties dock opens: the table stays as wide as its cells, and the
    // dock scrolls.
    QTest::newRow("a dock's width") << 260;
}

void TestTranslationsTable::cellsStandWhole()
{
    QFETCH(int, width);
    // The long file name and the languages with a region make the cells differ much in need, so
    // sharing the width by fixed weights would cut some of them.
    Fixture f({{QStringLiteral("portuguese_brazil.po"), poFile("\"Language: pt-BR\\n\"")},
               {QStringLiteral("de.po"), poFile("\"Language: de-CH\\n\"")},
               {QStringLiteral("fr.po"), poFile("\"Language: fr\\n\"")}});
    f.widget.resize(width, 500);
    QStringList cut;
    for (int row = 0; row < f.table->rows(); ++row) {
        // The first three columns hold the file, the language and the title. The one after them,
        // "Use in Output", is left out, as it shows a check state.
        for (int column = 0; column < 3; ++column) {
            // The text comes back from elidedText unchanged if it fits into the given width, so
            // any difference means that the table would draw it cut.
            const QString text = f.table->cellText(row, column);
            // As the table draws it: cut short with an ellipsis where it has no room.
            if (f.table->fontMetrics().elidedText(text, Qt::ElideRight, f.table->columnTextWidth(column)) != text)
                cut << QStringLiteral("%1 in %2 px").arg(text).arg(f.table->columnTextWidth(column));
        }
    }
    // The cells are collected first and checked once, so a failure names all the cut ones with the
    // room they had and not just the first.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

void TestTranslationsTable::listsTheFolderAndStoresIt()
{
    // The rows follow the file names without regard to case: de.po, Fr.po, pt_BR.po. By character
    // code the capital would put Fr.po first. The file pt_BR.po has no language in its header and
    // is listed by its name.
    Fixture f({{QStringLiteral("pt_BR.po"), poFile("")},
               {QStringLiteral("de.po"), poFile("\"Language: de-CH\\n\"")},
               {QStringLiteral("Fr.po"), poFile("\"Language: fr\\n\"")}});
    // Titles and flags the user gave before are kept; new files get their language's name.
    QCOMPARE(f.column(0), (QStringList{QStringLiteral("Project"), QStringLiteral("de.po"), QStringLiteral("Fr.po"),
                                       QStringLiteral("pt_BR.po")}));
    QCOMPARE(f.column(1), (QStringList{QStringLiteral("en"), QStringLiteral("de-CH"), QStringLiteral("fr"),
                                       QStringLiteral("pt-BR")}));
    QCOMPARE(f.column(2), (QStringList{QStringLiteral("English"), languageDisplayName(QStringLiteral("de-CH")),
                                       QStringLiteral("français"), languageDisplayName(QStringLiteral("pt-BR"))}));
    const QVariantMap available = map({{"Project", QStringLiteral("en")},
                                       {"de.po", QStringLiteral("de-CH")},
                                       {"Fr.po", QStringLiteral("fr")},
                                       {"pt_BR.po", QStringLiteral("pt-BR")}});
    // Showing the panel is enough to write the list into the project settings; nothing has been
    // clicked or edited up to here.
    QCOMPARE(f.settings()->translationsAvailable(), available);
    QCOMPARE(f.settings()->translationsEnabled(), map({{"Project", QStringLiteral("true")},
                                                       {"de.po", QStringLiteral("true")},
                                                       {"Fr.po", QStringLiteral("true")},
                                                       {"pt_BR.po", QStringLiteral("true")}}));

    // The maps are replaced directly in the settings, behind the table's back, and mention a file
    // that the folder does not hold. The table takes them up at the next listing.
    f.settings()->setTranslationsNames(
        map({{"de.po", QStringLiteral("Schweizerdeutsch")}, {"gone.po", QStringLiteral("Old")}}));
    // The files de.po and pt_BR.po have no flag now, which counts as enabled: below, row 3 is
    // checked and row 2, Fr.po, is not.
    f.settings()->setTranslationsEnabled(
        map({{"Fr.po", QStringLiteral("false")}, {"gone.po", QStringLiteral("false")}}));
    // Called directly, so the listing happens now and the test need not wait for the watcher.
    f.table->translationsFolderChanged();
    QCOMPARE(f.column(2).at(1), QStringLiteral("Schweizerdeutsch"));
    QCOMPARE(f.table->cellCheckState(2, TranslationsTable::UseInOutputColumn), 0);
    QCOMPARE(f.table->cellCheckState(3, TranslationsTable::UseInOutputColumn), 1);
    // The given title stays, missing ones are filled in from the language, and the title of
    // gone.po is dropped.
    QCOMPARE(f.settings()->translationsNames(), map({{"Project", QStringLiteral("English")},
                                                     {"de.po", QStringLiteral("Schweizerdeutsch")},
                                                     {"Fr.po", QStringLiteral("français")},
                                                     {"pt_BR.po", languageDisplayName(QStringLiteral("pt-BR"))}}));
    // A file that left the folder keeps its flag for when it comes back.
    QCOMPARE(f.settings()->translationsEnabled().value(QStringLiteral("gone.po")).toString(), QStringLiteral("false"));
}

void TestTranslationsTable::watcherFollowsTheFolder()
{
    // The folder does not exist yet: its creation is noticed too.
    Fixture f;
    QCOMPARE(f.table->rows(), 1);
    // This creates the folder along with its first file, so what the table has to notice is the
    // folder itself.
    writeFile(f.folder(QStringLiteral("it.po")), poFile("\"Language: it\\n\""));
    // The notice arrives through the event loop, which this macro keeps running while it compares
    // again and again. A plain QCOMPARE would look before the table had a chance to change.
    QTRY_COMPARE_WITH_TIMEOUT(f.column(0), (QStringList{QStringLiteral("Project"), QStringLiteral("it.po")}),
                              watcherWaitMs);
    QCOMPARE(f.column(2).at(1), QStringLiteral("italiano"));
    QCOMPARE(f.settings()->translationsAvailable(),
             map({{"Project", QStringLiteral("en")}, {"it.po", QStringLiteral("it")}}));

    // A file that is created first and written afterwards shows its final language.
    QFile late(f.folder(QStringLiteral("late.po")));
    // Opening for writing already creates the file, still empty. Waiting for the third row makes
    // sure that the table has listed it in this state before the header is written.
    QVERIFY(late.open(QIODevice::WriteOnly));
    QTRY_COMPARE_WITH_TIMEOUT(f.table->rows(), 3, watcherWaitMs);
    late.write(poFile("\"Language: es\\n\""));
    late.close();
    // The number of rows stays 3 when the content arrives, so the test waits for the stored
    // language instead. It becomes es only if the table reads the file once more.
    QTRY_COMPARE_WITH_TIMEOUT(f.settings()->translationsAvailable().value(QStringLiteral("late.po")).toString(),
                              QStringLiteral("es"), watcherWaitMs);
    QCOMPARE(f.column(1).at(2), QStringLiteral("es"));

    // When a file goes, its language and title leave the settings, but its flag stays. Should it
    // come back, the user's choice still holds.
    QVERIFY(QFile::remove(f.folder(QStringLiteral("it.po"))));
    QTRY_COMPARE_WITH_TIMEOUT(f.column(0), (QStringList{QStringLiteral("Project"), QStringLiteral("late.po")}),
                              watcherWaitMs);
    QVERIFY(!f.settings()->translationsAvailable().contains(QStringLiteral("it.po")));
    QVERIFY(!f.settings()->translationsNames().contains(QStringLiteral("it.po")));
    QVERIFY(f.settings()->translationsEnabled().contains(QStringLiteral("it.po")));
    // Listing the folder is no edit of the user's.
    QCOMPARE(f.undo()->count(), 0);
}

void TestTranslationsTable::useInOutputIsOneUndoStep()
{
    Fixture f({{QStringLiteral("de.po"), poFile("\"Language: de\\n\"")}});
    // Row 1 is de.po, checked from the start because new files are enabled. The click changes the
    // setting and the cell together as a single step.
    f.click(1, TranslationsTable::UseInOutputColumn);
    QCOMPARE(f.undo()->count(), 1);
    QCOMPARE(f.undo()->text(0), QStringLiteral("Modify Translations Settings"));
    QCOMPARE(f.settings()->translationsEnabled().value(QStringLiteral("de.po")).toString(), QStringLiteral("false"));
    QCOMPARE(f.table->cellCheckState(1, TranslationsTable::UseInOutputColumn), 0);
    // Undo has to reach the table as well as the settings: the cell is checked again without the
    // folder being listed anew.
    f.undo()->undo();
    QCOMPARE(f.table->cellCheckState(1, TranslationsTable::UseInOutputColumn), 1);
    QCOMPARE(f.settings()->translationsEnabled().value(QStringLiteral("de.po")).toString(), QStringLiteral("true"));
    f.undo()->redo();
    QCOMPARE(f.table->cellCheckState(1, TranslationsTable::UseInOutputColumn), 0);
}

void TestTranslationsTable::titleEdits_data()
{
    // The column "before" is the title the row gets from its language, "Deutsch" for the file and
    // "English" for the project; "steps" is the number of undo steps the edit may leave.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("steps");
    QTest::newRow("file, Return") << 1 << "Hochdeutsch" << true << "Deutsch" << 1;
    QTest::newRow("file, focus leaves") << 1 << "Hochdeutsch" << false << "Deutsch" << 1;
    QTest::newRow("project row") << 0 << "Original" << true << "English" << 1;
    // Typing the same title again and pressing Return closes the editor but leaves no step, or the
    // user would have to undo something that changed nothing.
    QTest::newRow("unchanged") << 1 << "Deutsch" << true << "Deutsch" << 0;
}

void TestTranslationsTable::titleEdits()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(bool, byReturn);
    QFETCH(QString, before);
    QFETCH(int, steps);
    Fixture f({{QStringLiteral("de.po"), poFile("\"Language: de\\n\"")}});
    // Focus moves between widgets only in an active window, and one of the rows ends its edit by
    // moving the focus away.
    QVERIFY(QTest::qWaitForWindowActive(&f.widget));
    // The table has one editor, which stays hidden until a title is clicked and is filled with the
    // title of that row.
    QLineEdit *editor = f.table->titleEditor();
    QVERIFY(editor->isHidden());
    f.click(row, TranslationsTable::TitleColumn);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), before);
    // The old title is selected so that the typed text replaces it and is not added to it.
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    if (byReturn)
        QTest::keyClick(editor, Qt::Key_Return);
    else
        f.panel->generateButton->setFocus();
    // The editor may close a moment after the key or the change of focus, so this waits for it.
    // The undo steps are counted afterwards, when the edit is over.
    QTRY_VERIFY(editor->isHidden());
    QCOMPARE(f.undo()->count(), steps);
    QCOMPARE(f.column(2).at(row), typed);
    if (steps == 0)
        return;
    // Titles are stored under the key of the row: "Project" for row 0 and the file name de.po for
    // row 1.
    const QString key = f.table->rowKeys().at(row);
    QCOMPARE(f.settings()->translationsNames().value(key).toString(), typed);
    f.undo()->undo();
    QCOMPARE(f.column(2).at(row), before);
    QCOMPARE(f.settings()->translationsNames().value(key).toString(), before);
}

void TestTranslationsTable::editorStaysOverItsCell()
{
    Fixture f({{QStringLiteral("de.po"), poFile("\"Language: de\\n\"")}});
    f.click(1, TranslationsTable::TitleColumn);
    QLineEdit *editor = f.table->titleEditor();
    // One width below and one above the fixture's 600 pixels, so the open editor has to follow its
    // column as it shrinks and as it grows.
    for (const int width : {420, 700}) {
        f.table->resize(width, f.table->height());
        // From the centre back to the upper left corner. The same halves that cellCentre added are
        // taken off again, so rounding cancels out, even for a column of odd width.
        const QRect cell(f.cellCentre(1, TranslationsTable::TitleColumn)
                             - QPoint(f.table->columnWidth(TranslationsTable::TitleColumn) / 2, rowHeight / 2),
                         QSize(f.table->columnWidth(TranslationsTable::TitleColumn), rowHeight));
        QCOMPARE(editor->geometry(), cell);
    }
}

void TestTranslationsTable::projectLanguageIsOneUndoStep()
{
    Fixture f;
    WzLanguageSelector *selector = f.panel->languageSelector;
    // The entry is looked up by its language code and not by the text shown for it.
    selector->mainCombo()->setCurrentIndex(selector->mainCombo()->findData(QStringLiteral("fr")));
    QCOMPARE(f.undo()->count(), 1);
    QCOMPARE(f.undo()->text(0), QStringLiteral("Modify Translations Settings"));
    QCOMPARE(f.settings()->language(), QStringLiteral("fr"));
    QCOMPARE(f.column(1), QStringList{QStringLiteral("fr")});
    // The project's title was still the name of its language, so it changes along with it from
    // "English" to "français". Both changes belong to the one step counted above.
    QCOMPARE(f.column(2), QStringList{QStringLiteral("français")});
    QCOMPARE(f.settings()->translationsNames().value(QStringLiteral("Project")).toString(), QStringLiteral("français"));

    // The second box holds the variants of the language chosen in the first, so fr-CA can be
    // picked only after French. This makes a step of its own.
    selector->subCombo()->setCurrentIndex(selector->subCombo()->findData(QStringLiteral("fr-CA")));
    QCOMPARE(f.undo()->count(), 2);
    QCOMPARE(f.column(1), QStringList{QStringLiteral("fr-CA")});
    // One undo for the variant and one for the language. Row, title and both boxes have to be back
    // at English afterwards, not just the setting.
    f.undo()->undo();
    f.undo()->undo();
    QCOMPARE(f.column(1), QStringList{QStringLiteral("en")});
    QCOMPARE(f.column(2), QStringList{QStringLiteral("English")});
    QCOMPARE(selector->languageCode(), QStringLiteral("en"));
    QCOMPARE(selector->mainCombo()->currentText(), QStringLiteral("English"));
}

void TestTranslationsTable::aForeignFolderNeverReachesTheProject()
{
    Fixture f({{QStringLiteral("de.po"), poFile("\"Language: de\\n\"")}});
    QTemporaryDir other;
    // The language xx occurs nowhere in the project, so a row or a stored entry from this folder
    // would show at once.
    writeFile(other.filePath(QStringLiteral("xx.po")), poFile("\"Language: xx\\n\""));
    // The table is pointed at a folder that is not the project's. Neither its rows nor the
    // settings may take anything from there.
    f.table->setFolder(other.path());
    QCOMPARE(f.column(0), (QStringList{QStringLiteral("Project"), QStringLiteral("de.po")}));
    QCOMPARE(f.settings()->translationsAvailable(),
             map({{"Project", QStringLiteral("en")}, {"de.po", QStringLiteral("de")}}));
    // A file appearing in the other folder changes nothing either.
    writeFile(other.filePath(QStringLiteral("yy.po")), poFile("\"Language: yy\\n\""));
    // Stands in for the watcher's notice about the new file, so the test checks the outcome
    // without having to wait for something that must not happen.
    f.table->translationsFolderChanged();
    QCOMPARE(f.settings()->translationsAvailable(),
             map({{"Project", QStringLiteral("en")}, {"de.po", QStringLiteral("de")}}));
}

void TestTranslationsTable::templateButtonCreatesAndWatchesTheFolder()
{
    Fixture f;
    QVERIFY(!QFileInfo::exists(f.folder()));
    // It has to exist before the click: the button opens a modal dialog, and click does not return
    // until that is answered. It also counts the dialogs, of which exactly one is expected.
    ModalAnswerer answerer;
    f.panel->generateButton->click();
    QCOMPARE(answerer.dialogs, 1);
    // The template is named after the project file, shoe.rtvx giving shoe.pot, and the folder,
    // missing before, has been created for it.
    QVERIFY(QFileInfo::exists(f.folder(QStringLiteral("shoe.pot"))));
    // The template is no translation; a translation made from it is listed at once.
    QCOMPARE(f.table->rows(), 1);
    // The folder did not exist when the panel was opened, so this file is seen only if the watcher
    // took the folder up after the button created it.
    writeFile(f.folder(QStringLiteral("nl.po")), poFile("\"Language: nl\\n\""));
    QTRY_COMPARE_WITH_TIMEOUT(f.column(1), (QStringList{QStringLiteral("en"), QStringLiteral("nl")}), watcherWaitMs);
}

// What the page leaves out of a translated text is said below the table, as under the fields of
// the texts it translates.
void TestTranslationsTable::namesWhatThePageLeavesOut_data()
{
    QTest::addColumn<QByteArray>("translated"); // the German "Front", as the PO string holds it
    QTest::addColumn<QString>("note");          // empty: nothing said, the note hidden
    // The beginning of the expected lines: the file, the message concerned, and then what is left
    // out.
    const QString said = QStringLiteral("de.po, 'Front': The published page leaves out: ");
    QTest::newRow("a script") << QByteArray("<script>window.__hostile=7</script>Vorne")
                              << said + QStringLiteral("the element <script>");
    QTest::newRow("a picture from elsewhere") << QByteArray("<img src=\\\"http://127.0.0.1:9/hostile.png\\\">")
                                              << said + QStringLiteral("the picture http://127.0.0.1:9/hostile.png");
    // The source x is a relative path, so the picture stays and the attribute alone is named,
    // unlike the row above, where the picture lies on a server. The backslash before each quote
    // belongs to the PO syntax and is gone once the file is read.
    QTest::newRow("a handler on a picture of the output")
        << QByteArray("<img src=x onerror=\\\"window.__hostile=7\\\">")
        << said + QStringLiteral("the attribute onerror");
    // Bold text and a picture with a relative path and an alternative text are kept by the page,
    // so there is nothing to say.
    QTest::newRow("formatting and a picture of the output")
        << QByteArray("<b>Vorne</b> <img src=\\\"images/front.png\\\" alt=\\\"Vorne\\\">") << QString();
}

void TestTranslationsTable::namesWhatThePageLeavesOut()
{
    QFETCH(QByteArray, translated);
    QFETCH(QString, note);
    // The French file is plain text, so it must add no line of its own to the note.
    Fixture f({{QStringLiteral("fixture.pot"), frontTemplate},
               {QStringLiteral("de.po"), translationOfFront("de", translated)},
               {QStringLiteral("fr.po"), translationOfFront("fr", "Avant")}});
    QLabel *shown = f.panel->leftOutNote;
    QCOMPARE(shown->text(), note);
    QCOMPARE(shown->isVisible(), !note.isEmpty());
    // The note quotes tags from the files. With the format detected from the text, the label could
    // take such a quote for markup and draw it instead of showing it.
    QCOMPARE(shown->textFormat(), Qt::PlainText);
}

// The note names the files outputs use, as the folder holds them now.
void TestTranslationsTable::noteFollowsUseInOutputAndTheFolder()
{
    Fixture f({{QStringLiteral("fixture.pot"), frontTemplate},
               {QStringLiteral("de.po"), translationOfFront("de", "<script>x()</script>Vorne")}});
    QLabel *shown = f.panel->leftOutNote;
    const QString german = QStringLiteral("de.po, 'Front': The published page leaves out: the element <script>");
    QCOMPARE(shown->text(), german);

    // Row 1 is de.po. Once no output uses the file, nothing of it is left out of a page, and the
    // note has nothing to say.
    f.click(1, TranslationsTable::UseInOutputColumn);
    QVERIFY(shown->isHidden());
    f.undo()->undo();
    QCOMPARE(shown->text(), german);
    QVERIFY(shown->isVisible());

    // A new file is added to the note through the watcher. Its line comes after that of de.po, and
    // it names the attribute while the bold text itself is kept.
    writeFile(f.folder(QStringLiteral("it.po")), translationOfFront("it", "<b onclick=\\\"x()\\\">Davanti</b>"));
    QTRY_COMPARE_WITH_TIMEOUT(
        shown->text(),
        german + QStringLiteral("\nit.po, 'Front': The published page leaves out: the attribute onclick"),
        watcherWaitMs);
    // The file is overwritten with harmless text under the same name, so the rows stay as they
    // are. The note has to be made again from the new content, and the line for it.po remains.
    writeFile(f.folder(QStringLiteral("de.po")), translationOfFront("de", "Vorne"));
    QTRY_COMPARE_WITH_TIMEOUT(shown->text(),
                              QStringLiteral("it.po, 'Front': The published page leaves out: the attribute onclick"),
                              watcherWaitMs);
}

// Two files of one language: the table shows the one outputs leave out, and says which is used,
// following "Use in Output".
void TestTranslationsTable::filesOfOneLanguageSayWhichIsUsed()
{
    // Two German files whose order by name is A.po, b.po when case is ignored, and a French one
    // that must not be drawn into the matter.
    Fixture f({{QStringLiteral("fixture.pot"), frontTemplate},
               {QStringLiteral("b.po"), translationOfFront("de", "Vorderseite")},
               {QStringLiteral("A.po"), translationOfFront("de", "Vorne")},
               {QStringLiteral("fr.po"), translationOfFront("fr", "Avant")}});
    QLabel *shown = f.panel->leftOutNote;
    QCOMPARE(f.column(TranslationsTable::FileColumn), QStringList({QStringLiteral("Project"), QStringLiteral("A.po"),
                                                                   QStringLiteral("b.po"), QStringLiteral("fr.po")}));
    // The mark stands at A.po, because b.po is the last by name and so the one outputs use.
    QCOMPARE(f.column(TranslationsTable::LanguageColumn),
             QStringList(
                 {QStringLiteral("en"), QStringLiteral("de (not used)"), QStringLiteral("de"), QStringLiteral("fr")}));
    // The sentence is the one the processor gives as a warning, but with bare file names where
    // that has full paths.
    QCOMPARE(shown->text(), QStringLiteral("The translation files 'A.po' and 'b.po' are of the same language 'de': "
                                           "outputs use 'b.po' (the last by name) and leave out 'A.po'."));
    QVERIFY(shown->isVisible());
    // Stored as the language of each file all the same.
    QCOMPARE(f.settings()->translationsAvailable().value(QStringLiteral("A.po")).toString(), QStringLiteral("de"));

    // Row 2 is b.po. With it switched off A.po is the only German file in use, so the mark goes,
    // the note is hidden, and b.po itself shows its plain language.
    f.click(2, TranslationsTable::UseInOutputColumn);
    QCOMPARE(f.column(TranslationsTable::LanguageColumn),
             QStringList({QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("de"), QStringLiteral("fr")}));
    QVERIFY(shown->isHidden());
}

// Unlike the processor's test this one shows windows and sends mouse and key events, so it needs
// the main with a full application object.
QTEST_MAIN(TestTranslationsTable)
#include "tst_translationstable.moc"
