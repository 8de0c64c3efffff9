// The skin editor's files: the unsaved-changes question, new, open, load, save and save as,
// the window title, the recent files and when the owner hears of changes.

#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "config/vocabulary/skinvocabulary.h"
#include "scriptedprompts.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skineditor/window/skineditorfiles.h"
#include "skineditor/window/skinrecentfiles.h"
#include "support/filesizelimit.h"
#include "support/pngbytes.h"
#include "support/skineditortesting.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cstring>
#include <memory>
#include <optional>

// Drives SkinEditorFiles through new, open, save and save as, with a scripted user in place of the
// dialogs. A test builds an Editor, queues names and answers in its prompts, pushes a command on
// the undo stack where the skin has to count as modified, and runs the operation. Then it compares
// file names, the disk, the recent list and the recorded messages. The settings are emptied before
// each run, but the temporary folder is shared by all tests of the class, so files of earlier
// tests may still lie there.
Q_DECLARE_METATYPE(SkinEditorPrompts::SaveAnswer)

namespace {

// One editor's files over a fresh model, with a scripted user.
struct Editor
{
    explicit Editor(bool vrSkin = false)
        : model(SkinModel2::create())
        , files(model, &undoStack, &prompts, vrSkin)
    {
    }
    // An edit the undo stack knows of (the stack is what counts, not the skin).
    void edit() { undoStack.push(new QUndoCommand(QStringLiteral("Edit"))); }

    // The order of these members matters: files is built from the other three, so it has to be
    // declared last, and it is then also destroyed first, while the model, stack and prompts it
    // was given still exist.
    SkinModel2SPtr model;
    QUndoStack undoStack;
    ScriptedPrompts prompts;
    SkinEditorFiles files;
};

// A missing or unreadable file gives an empty array, the same as an empty file. Tests that care
// whether a file exists ask QFile or QFileInfo besides.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of a skin file by name, with its data.
QMap<QString, QByteArray> archiveEntries(const QString &path)
{
    ZipReader archive(path);
    archive.open();
    archive.readAll();
    // The map sorts by name, so two archives compare equal whatever the order of their entries. A
    // name that occurs twice would keep the later data.
    QMap<QString, QByteArray> entries;
    for (const ZipReader::Entry &entry : archive.entries())
        entries.insert(entry.name, entry.data);
    return entries;
}

} // namespace

class TestSkinEditorFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillSkinVocabulary(); }

    // Qt Test calls this before every test function and every data row, unlike initTestCase(),
    // which runs once. Emptying the settings lets tests compare the whole recent list, as
    // failedOpenKeepsThePreviousFile does, without entries from earlier tests.
    void init()
    {
        QSettings().clear();
        QVERIFY(m_dir.isValid());
    }

    void saveAsNamesAndTitle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        // Only a name without a suffix is completed: "look" becomes "look.wzsk", while "look.xml"
        // is taken as typed although it is not the editor's own suffix.
        QTest::newRow("no suffix") << "look"
                                   << "look.wzsk";
        QTest::newRow("skin suffix") << "look.wzsk"
                                     << "look.wzsk";
        QTest::newRow("other suffix") << "look.xml"
                                      << "look.xml";
    }
    void saveAsNamesAndTitle()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        Editor editor;
        // Qt's window title replaces "[*]" with the modified mark or drops it, so title() itself
        // need not tell whether the skin has changes.
        QCOMPARE(editor.files.title(), QStringLiteral("Skin Editor[*]"));
        editor.edit();
        editor.prompts.saveNames << m_dir.filePath(typed);

        // saveAsFile() returns 0 once the file is written; a cancelled dialog and a failed write
        // both give 1. saveFile() reports the other way round, with true for success.
        QCOMPARE(editor.files.saveAsFile(), 0);
        const QString path = m_dir.filePath(saved);
        QVERIFY(QFile::exists(path));
        QCOMPARE(editor.files.fileName(), path);
        // The name is held in two places, by the files object and by the model, and both must move
        // together.
        QCOMPARE(editor.model->fileName(), path);
        QCOMPARE(editor.files.title(), saved + QStringLiteral("[*] - Skin Editor"));
        QVERIFY(editor.undoStack.isClean());
        QVERIFY(!editor.files.hasUnsavedChanges());
        QCOMPARE(editor.files.recentFiles().value(0), path);
    }

    void cancelledSaveAsChangesNothing()
    {
        Editor editor;
        editor.edit();
        // No name is queued, so the scripted dialog counts as cancelled.
        QCOMPARE(editor.files.saveAsFile(), 1);
        // A skin without a name cannot be saved in place: Save has to ask for one too, and is
        // cancelled the same way.
        QVERIFY(!editor.files.saveFile());
        QVERIFY(editor.files.fileName().isEmpty());
        QVERIFY(editor.files.hasUnsavedChanges());
        // A new skin's dialog starts in the skins folder.
        QCOMPARE(editor.prompts.askedFolders.value(0), skinDir(false).absolutePath());
    }

    void unsavedChangesQuestion_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QList<SkinEditorPrompts::SaveAnswer>>("answers");
        // goOn is the result of maybeSaveSkin(), that is, whether the caller may replace the skin;
        // written tells whether the file on disk must have changed.
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<bool>("written");
        using A = SkinEditorPrompts::SaveAnswer;
        QTest::newRow("clean: no question") << false << QList<A>{} << true << false;
        QTest::newRow("cancel") << true << QList<A>{A::Cancel} << false << false;
        QTest::newRow("discard") << true << QList<A>{A::Discard} << true << false;
        QTest::newRow("save") << true << QList<A>{A::Save} << true << true;
    }
    void unsavedChangesQuestion()
    {
        QFETCH(bool, modified);
        QFETCH(QList<SkinEditorPrompts::SaveAnswer>, answers);
        QFETCH(bool, goOn);
        QFETCH(bool, written);
        Editor editor;
        const QString path = m_dir.filePath(QStringLiteral("question.wzsk"));
        editor.prompts.saveNames << path;
        // This first save names the skin and makes it clean, so that the Save answer further down
        // can write to the same path without a second name.
        QCOMPARE(editor.files.saveAsFile(), 0);
        const QByteArray before = contents(path);
        // The element is added past the undo stack in all rows. A save therefore produces a file
        // that differs from the earlier one, while the "clean" row still counts as unmodified and
        // must not ask.
        addElement<SkinElementText>(editor.model, QStringLiteral("caption"));
        if (modified)
            editor.edit();
        editor.prompts.saveAnswers = answers;

        QCOMPARE(editor.files.maybeSaveSkin(), goOn);
        // An answer left over would mean that the question was not put.
        QVERIFY(editor.prompts.saveAnswers.isEmpty());
        QCOMPARE(contents(path) != before, written);
        // Discard lets the caller go on but does not make the skin clean: modified && !written is
        // true && !false, as for Cancel. Only the Save row gets from modified to clean.
        QCOMPARE(editor.files.hasUnsavedChanges(), modified && !written);
    }

    void warningsComeFirst_data()
    {
        QTest::addColumn<bool>("review");
        QTest::newRow("review them") << true;
        QTest::newRow("go on") << false;
    }
    void warningsComeFirst()
    {
        QFETCH(bool, review);
        Editor editor;
        const auto text = addElement<SkinElementText>(editor.model, QStringLiteral("caption"));
        editor.model->addElementWarning(text, SkinModel2::IdNotUnique);
        QVERIFY(editor.files.maybeSaveSkin()); // clean: warnings or not, no question
        editor.edit();
        // The warnings question is answered first. Choosing to review stops the operation and
        // emits reviewWarningsRequested once; choosing to go on leads to the save question, which
        // is why only that row queues a save answer.
        editor.prompts.reviewAnswers << review;
        if (!review)
            editor.prompts.saveAnswers << SkinEditorPrompts::SaveAnswer::Discard;
        QSignalSpy reviewSpy(&editor.files, &SkinEditorFiles::reviewWarningsRequested);

        QCOMPARE(editor.files.maybeSaveSkin(), !review);
        QCOMPARE(reviewSpy.size(), review ? 1 : 0);
        QVERIFY(editor.prompts.saveAnswers.isEmpty());
    }

    // An unreadable file leaves the document, its name and the recent list as they were, so
    // that a later save writes the good file, never the unreadable one.
    void failedOpenKeepsThePreviousFile()
    {
        Editor editor;
        const QString good = m_dir.filePath(QStringLiteral("good.wzsk"));
        const QString broken = m_dir.filePath(QStringLiteral("broken.wzsk"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a skin");
        file.close();
        editor.prompts.saveNames << good;
        // Gives the editor a good file and a recent list with one entry, so that there is a state
        // the failed open could damage.
        QCOMPARE(editor.files.saveAsFile(), 0);

        editor.prompts.openNames << broken;
        editor.files.openFile();
        QCOMPARE(editor.files.fileName(), good);
        QCOMPARE(editor.model->fileName(), good);
        QCOMPARE(editor.files.recentFiles(), QStringList{good});
        QVERIFY(!editor.prompts.messages.isEmpty());
        // A recorded message is a tuple of kind, title and text, in that order; other tests read
        // the title with get<1> and the text with get<2>.
        QCOMPARE(std::get<0>(editor.prompts.messages.last()), Skin::MessageKind::Critical);

        editor.edit();
        QVERIFY(editor.files.saveFile());
        QCOMPARE(contents(broken), QByteArray("not a skin"));
    }

    void failedSaveKeepsTheName_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("fileLimit"); // the bytes the disk takes of a file; 0 for all
        QTest::addColumn<int>("reason");    // the system's error the message names
        QTest::newRow("folder missing") << "missing/folder/new.wzsk" << 0 << ENOENT;
        // Even an empty zip archive takes 22 bytes, so a skin file cannot fit into 16. The write
        // runs into the limit and the system reports EFBIG.
        QTest::newRow("disk full") << "new.wzsk" << 16 << EFBIG;
    }
    // A save that cannot write keeps the skin tied to its old file, says why and offers Save As.
    void failedSaveKeepsTheName()
    {
        QFETCH(QString, target);
        QFETCH(int, fileLimit);
        QFETCH(int, reason);
        Editor editor;
        const QString good = m_dir.filePath(QStringLiteral("kept.wzsk"));
        const QString path = m_dir.filePath(target);
        // Names are used up in order: the first save as takes the good path, the second one the
        // path that must fail.
        editor.prompts.saveNames << good << path;
        QCOMPARE(editor.files.saveAsFile(), 0);
        editor.edit();

        {
            // The optional ties the limit to this block. It has to be lifted before the checks,
            // because it would also hit other files the process writes, and it stays unset for the
            // row where the folder is missing.
            std::optional<FileSizeLimit> limit;
            if (fileLimit > 0)
                QVERIFY(limit.emplace(fileLimit).active());
            QCOMPARE(editor.files.saveAsFile(), 1);
        }
        QCOMPARE(editor.files.fileName(), good);
        QCOMPARE(editor.model->fileName(), good);
        QVERIFY(editor.files.hasUnsavedChanges());
        // Covers the half-written file as well: after a write that broke off, nothing may remain
        // under the new name.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(editor.prompts.messages.size(), 1);
        QCOMPARE(std::get<1>(editor.prompts.messages.first()), QStringLiteral("Error"));
        QCOMPARE(std::get<2>(editor.prompts.messages.first()),
                 QStringLiteral("The skin could not be saved as '%1'.\n%2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(reason))));
        // The failed target must not enter the list; only the first, successful save did.
        QCOMPARE(editor.files.recentFiles(), QStringList{good});
    }

    void skinNoFileHoldsAsksForNoName_data()
    {
        QTest::addColumn<bool>("savedBefore");
        QTest::newRow("saved before") << true;
        QTest::newRow("never saved") << false;
    }
    // A skin beyond what a file may hold: Save says why, once, and asks for no name, which could
    // not change it.
    void skinNoFileHoldsAsksForNoName()
    {
        QFETCH(bool, savedBefore);
        constexpr int ScrollAreas = 2300;
        Editor editor;
        const QString kept = m_dir.filePath(QStringLiteral("kept.wzsk"));
        if (savedBefore) {
            editor.prompts.saveNames << kept;
            QCOMPARE(editor.files.saveAsFile(), 0);
        }
        // The elements go straight into the model, so the edit() after the loop is what marks the
        // skin as modified.
        for (int i = 0; i < ScrollAreas; ++i)
            addElement<SkinElementScrollarea>(editor.model, QStringLiteral("area%1").arg(i));
        editor.edit();
        // In the row that was never saved the file may be missing. contents() then gives an empty
        // array before and after, and the comparison still holds.
        const QByteArray before = contents(kept);
        // The save as in the "saved before" row has recorded a folder already; cleared here, the
        // list shows only what the Save below asks.
        editor.prompts.askedFolders.clear();
        // Queued as bait: if Save did open the name dialog, it would get this name and could write
        // other.wzsk, which the checks below would notice.
        editor.prompts.saveNames << m_dir.filePath(QStringLiteral("other.wzsk"));

        QVERIFY(!editor.files.saveFile());
        QVERIFY(editor.prompts.askedFolders.isEmpty());
        QCOMPARE(editor.prompts.messages.size(), 1);
        QVERIFY2(std::get<2>(editor.prompts.messages.first())
                     .startsWith(QLatin1String("The skin was not saved: it could not be opened again.")),
                 qPrintable(std::get<2>(editor.prompts.messages.first())));
        QCOMPARE(contents(kept), before);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("other.wzsk"))));
        QVERIFY(editor.files.hasUnsavedChanges());
    }

    void openReplacesTheDocument()
    {
        Editor source;
        addElement<SkinElementText>(source.model, QStringLiteral("caption"));
        const QString path = m_dir.filePath(QStringLiteral("open.wzsk"));
        source.prompts.saveNames << path;
        QCOMPARE(source.files.saveAsFile(), 0);

        Editor editor;
        // Makes the document modified, so that opening has to ask first and uses up the Discard
        // answer.
        editor.edit();
        editor.prompts.saveAnswers << SkinEditorPrompts::SaveAnswer::Discard;
        editor.prompts.openNames << path;
        editor.files.openFile();
        QCOMPARE(editor.files.fileName(), path);
        QVERIFY(editor.model->elementIdExists(QStringLiteral("caption")));
        // Opening empties the undo history altogether; a command left from the previous document
        // would act on elements that are gone.
        QCOMPARE(editor.undoStack.count(), 0);
        QVERIFY(!editor.files.hasUnsavedChanges());
        QCOMPARE(editor.files.title(), QStringLiteral("open.wzsk[*] - Skin Editor"));

        // The document is clean now, so newFile() is expected to ask nothing and gets no answer to
        // work with.
        editor.prompts.saveAnswers.clear();
        editor.files.newFile();
        QVERIFY(editor.files.fileName().isEmpty());
        QVERIFY(!editor.model->elementIdExists(QStringLiteral("caption")));
        QVERIFY(!editor.files.hasUnsavedChanges());
    }

    void newSkinCanvas_data()
    {
        QTest::addColumn<bool>("vrSkin");
        QTest::addColumn<QSize>("size");
        QTest::newRow("object movie") << false << QSize(640, 480);
        QTest::newRow("VR") << true << QSize(800, 600);
    }
    void newSkinCanvas()
    {
        QFETCH(bool, vrSkin);
        QFETCH(QSize, size);
        Editor editor(vrSkin);
        // A size unlike both expected ones makes sure that newFile() sets the canvas itself and
        // that no default of the fresh model passes the test by chance.
        editor.model->setSize(100, 100);
        editor.files.newFile();
        QCOMPARE(QSize(editor.model->width, editor.model->height), size);
    }

    // Elements dropped by the load make the skin unsaved, and the first save asks for a name.
    void droppedElementsForceSaveAs()
    {
        Editor editor;
        const QString path = m_dir.filePath(QStringLiteral("dropped.wzsk"));
        editor.prompts.saveNames << path;
        QCOMPARE(editor.files.saveAsFile(), 0);
        // Sets by hand the flag a load would leave. The undo stack stays clean, so
        // hasUnsavedChanges() has to look at both.
        editor.model->droppedElements = true;
        QVERIFY(editor.files.hasUnsavedChanges());

        const QString copy = m_dir.filePath(QStringLiteral("copy.wzsk"));
        editor.prompts.saveNames << copy;
        // The skin has a name, so Save would normally write there. With dropped elements it must
        // take the queued name instead, as writing over the original would lose for good what the
        // load left out.
        QVERIFY(editor.files.saveFile());
        QCOMPARE(editor.files.fileName(), copy);
        QVERIFY(!editor.files.hasUnsavedChanges());
    }

    void ownerHearsOfChanges_data()
    {
        QTest::addColumn<bool>("onSaveOnly");
        QTest::addColumn<int>("afterEdit");
        QTest::addColumn<int>("afterSave");
        // Both rows tell the owner exactly once over an edit and a save: live at the edit and not
        // again at the save, on save only the other way round.
        QTest::newRow("live") << false << 1 << 0;
        QTest::newRow("on save only") << true << 0 << 1;
    }
    void ownerHearsOfChanges()
    {
        QFETCH(bool, onSaveOnly);
        QFETCH(int, afterEdit);
        QFETCH(int, afterSave);
        Editor editor;
        editor.files.setLiveUpdateOnSave(onSaveOnly);
        QSignalSpy owner(&editor.files, &SkinEditorFiles::signalSkinChanged);
        editor.edit();
        QCOMPARE(owner.size(), afterEdit);
        // Drops the signals of the edit, so that the next count holds those of the save alone.
        owner.clear();
        editor.prompts.saveNames << m_dir.filePath(QStringLiteral("owner.wzsk"));
        QCOMPARE(editor.files.saveAsFile(), 0);
        QCOMPARE(owner.size(), afterSave);
    }

    void recentFiles()
    {
        QStringList paths;
        // Two files more than the list takes, so the two oldest must fall out. The files are
        // really created because reading the list back leaves out paths that no longer exist.
        for (int i = 0; i < SkinRecentFiles::MaxEntries + 2; ++i) {
            paths << m_dir.filePath(QStringLiteral("recent%1.wzsk").arg(i));
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        SkinRecentFiles recent;
        for (const QString &path : paths)
            recent.add(path);
        // A path in Qt's resources is no file the user could find again; it must not be listed,
        // and the last real file stays first.
        recent.add(QStringLiteral(":/skins/builtin.wzsk"));
        QCOMPARE(recent.files().size(), SkinRecentFiles::MaxEntries);
        QCOMPARE(recent.files().first(), paths.last());
        // With N entries allowed the list holds paths 2 to N + 1, so path 5 is still in it. Adding
        // it again moves it to the front instead of listing it twice, and the size stays N.
        recent.add(paths.at(5));
        QCOMPARE(recent.files().first(), paths.at(5));
        QCOMPARE(recent.files().at(1), paths.last());
        QCOMPARE(recent.files().size(), SkinRecentFiles::MaxEntries);

        QVERIFY(QFile::remove(paths.last()));
        const QStringList read = SkinRecentFiles::read().files();
        QVERIFY(!read.contains(paths.last()));
        // One less than the maximum: the missing file leaves a gap, and the entries pushed out
        // earlier do not come back to fill it.
        QCOMPARE(read.size(), SkinRecentFiles::MaxEntries - 1);

        recent.clear();
        // Reading anew shows that clear() also emptied the stored list and not just the object in
        // memory.
        QVERIFY(SkinRecentFiles::read().files().isEmpty());
    }

    // A skin opened and saved under another name keeps every value and every file: texts of
    // spaces alone, and a button's WebP looks, one of them bytes that no reader decodes.
    void saveAsKeepsEveryByte()
    {
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QByteArray webp;
        QBuffer buffer(&webp);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "WEBP"));
        // A WebP whose claims no reader takes: named at load as unreadable, drawn as missing, and its
        // bytes kept.
        const QByteArray undecodable("RIFF\x10\0\0\0WEBPVP8 ", 16);
        // The blank values have one, two or three spaces, so that trimming as well as collapsing
        // them would show. The button refers to a PNG and two WebP files by the names they get in
        // the archive below.
        const QByteArray xml = R"(<skin><version>5</version><elements>
 <element><type>text</type><id>blank</id><text> </text>
  <action><type>settext</type><actiontarget>blank</actiontarget><actionvalue> </actionvalue></action>
  <logicblock><logicproperty>alpha</logicproperty><expression><newvalue>  </newvalue>
   <condition><logictrigger>variable</logictrigger><variablename>v</variablename><comparevalue>   </comparevalue></condition>
  </expression></logicblock>
 </element>
 <element><type>button</type><id>b</id><image>images/b.png</image>
  <imageover>images/b__o.webp</imageover><imageactive>images/b__a.webp</imageactive></element>
</elements></skin>)";
        // The first file is zipped directly, without the editor, so that its bytes are known and
        // do not depend on the code under test.
        ZipWriter received;
        received.addFile(xml, QStringLiteral("skin.xml"));
        received.addFile(pngBytes(picture), QStringLiteral("images/b.png"));
        received.addFile(webp, QStringLiteral("images/b__o.webp"));
        received.addFile(undecodable, QStringLiteral("images/b__a.webp"));
        const QString first = m_dir.filePath(QStringLiteral("received.wzsk"));
        QCOMPARE(received.save(first), 0);

        // Saved once by the editor, then opened and saved under another name.
        QStringList saved;
        // The first pass turns received.wzsk into first.wzsk, the second opens first.wzsk and
        // saves second.wzsk. The checks inside run after each open, so the second pass also proves
        // what the editor itself wrote.
        for (const QString &name : {QStringLiteral("first.wzsk"), QStringLiteral("second.wzsk")}) {
            Editor editor;
            editor.prompts.openNames << (saved.isEmpty() ? first : saved.last());
            editor.files.openFile();
            const SkinElementSPtr blank = editor.model->root()->findElementsById(QStringLiteral("blank"), false);
            QVERIFY(blank);
            QCOMPARE(static_cast<SkinElementText &>(*blank).text(), QStringLiteral(" "));
            QCOMPARE(blank->actions.value(0)->actionValue, QStringLiteral(" "));
            const SkinElementLogicExpressionSPtr expression = blank->logicBlocks.value(0)->expressions.value(0);
            QCOMPARE(expression->newValue, QStringLiteral("  "));
            QCOMPARE(expression->conditions.value(0)->compareValue, QStringLiteral("   "));
            const auto *button = dynamic_cast<SkinElementButton *>(
                editor.model->root()->findElementsById(QStringLiteral("b"), false).data());
            QVERIFY(button);
            QVERIFY(!button->images.at(1)->image().isNull()); // WebP is read and shown
            // The look has nothing to draw, yet its bytes must survive the save; the search for
            // undecodable at the end checks that.
            QVERIFY(button->images.at(2)->image().isNull());
            editor.prompts.saveNames << m_dir.filePath(name);
            QCOMPARE(editor.files.saveAsFile(), 0);
            saved << m_dir.filePath(name);
        }
        const QMap<QString, QByteArray> once = archiveEntries(saved.first());
        // Compared with the editor's first output, not with the received file, whose XML is laid
        // out by hand. Saving again must change no entry.
        QCOMPARE(archiveEntries(saved.last()), once);
        // The pictures are looked for by their bytes, not by name, so the test does not depend on
        // what the editor calls them in the archive.
        const QList<QByteArray> files = once.values();
        QVERIFY(files.contains(webp));
        QVERIFY(files.contains(undecodable));
        QVERIFY(once.value(QStringLiteral("skin.xml")).contains("<text> </text>"));
    }

private:
    // Lives as long as the test object and is deleted with its content after the last test.
    QTemporaryDir m_dir;
};

// Starts a QCoreApplication only, which is enough for QImage and the scripted prompts. A test that
// needs a widget or a QPixmap cannot run here.
QTEST_GUILESS_MAIN(TestSkinEditorFiles)
#include "tst_skineditorfiles.moc"
