// The shooting sequence against a camera and a table played by the test: the moves and states
// through a grid, pausing, single steps and abort, images at the wrong moment, and filing images
// safely (camera names reduced to base names, nothing outside the capture folder, no cell
// pointed at a file that was not written, no image of a run overwritten by another), and files
// from a watched folder taken only once their writer is done with them.
#include "sequencerig.h"

#include "base/wzchosenfiles.h"
#include "capture/turntable/wznewfile.h"
#include "image/wztilecache.h"
#include "support/filesizelimit.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using States = WzTurntableSequence::States;

namespace {

QList<int> stateList(const QSignalSpy &spy)
{
    QList<int> list;
    for (const QList<QVariant> &arguments : spy)
        list.append(arguments.at(0).value<States>());
    return list;
}

} // namespace

class TestTurntableSequence : public QObject
{
    Q_OBJECT

private slots:
    void movesThroughTheGrid_data();
    void movesThroughTheGrid();
    void pauseSingleStepResumeAndAbort();
    void imagesOutsideTheDownloadState();
    void safeFiling_data();
    void safeFiling();
    void failingDiskPointsNoCellAtAMissingFile_data();
    void failingDiskPointsNoCellAtAMissingFile();
    void cameraThatGoesAwayAbortsTheSequence();
    void noDownloadAdvancesAtOnce();
    void shootsIntoTheChosenRow();
    void reshootsOneCell();
    void watchedFolderTakesOnlyFinishedFiles();
    void nameClashes_data();
    void nameClashes();
    void onlyImageFilesAreShots();
    void aFileThatIsNoShotIsToldOnce();
    void aShotTooLargeToReadStopsTheRunAtOnce();
    void aNameInALegacyCodePageIsTold();
    void anUnreadableFileIsTold();
    void fileAppendedAfterItWasClosed_data();
    void fileAppendedAfterItWasClosed();
    void everyFileFillsTheNextCell();
    void logNamesTheCellTheNextImageFills();
    void watchedFolderThatGoesAndComesBack_data();
    void watchedFolderThatGoesAndComesBack();
    void fullDiskIsToldWithItsReason_data();
    void fullDiskIsToldWithItsReason();
    void watchedFolderThatIsTheCaptureFolder();
    void newFilesNeverReplaceAnother_data();
    void newFilesNeverReplaceAnother();
};

void TestTurntableSequence::movesThroughTheGrid_data()
{
    QTest::addColumn<bool>("step");
    QTest::addColumn<bool>("moveTo");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("files");
    QTest::addColumn<QStringList>("errors");
    // The table advances its own position when it steps; a table that only moves gets the cell.
    QTest::newRow("step") << true << false
                          << QStringList{QStringLiteral("start 4x1"), QStringLiteral("step"), QStringLiteral("step"),
                                         QStringLiteral("step"), QStringLiteral("step")}
                          << 4 << QStringList{};
    QTest::newRow("move to") << false << true << QStringList{QStringLiteral("start 4x1"), QStringLiteral("to 0,0"),
                                                             QStringLiteral("to 1,0"),    QStringLiteral("to 2,0"),
                                                             QStringLiteral("to 3,0"),    QStringLiteral("to 0,0")}
                             << 4 << QStringList{};
    QTest::newRow("neither") << false << false << QStringList{QStringLiteral("start 4x1")} << 1
                             << QStringList{QStringLiteral("Could not move table")};
}

void TestTurntableSequence::movesThroughTheGrid()
{
    QFETCH(bool, step);
    QFETCH(bool, moveTo);
    QFETCH(QStringList, calls);
    QFETCH(int, files);
    QFETCH(QStringList, errors);
    SequenceRig rig(4, 1);
    QVERIFY(rig.loadTable(recordingTableScript(step, moveTo)));
    WzTurntableSequence *sequence = rig.makeSequence();
    QSignalSpy cells(sequence, &WzTurntableSequence::currentImageChanged);
    sequence->start();
    QTRY_VERIFY(!rig.finished->isEmpty() || !rig.aborted->isEmpty());
    QCOMPARE(rig.tableCalls(), calls);
    QCOMPARE(rig.camera->triggers, files);
    QCOMPARE(rig.capturedFiles().size(), files);
    QCOMPARE(rig.undoSteps(), files);
    for (int i = 0; i < files; ++i)
        QCOMPARE(
            rig.cellFile(i),
            QDir(rig.captureDir.path()).filePath(QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'))));
    QCOMPARE(rig.errorTexts(), errors);
    QCOMPARE(cells.size(), files);
    QCOMPARE(cells.first(), (QList<QVariant>{1, 0, 0}));
    const QList<int> expectedStart{WzTurntableSequence::Start, WzTurntableSequence::CapturingImage,
                                   WzTurntableSequence::DownloadImage, WzTurntableSequence::CapturePause,
                                   WzTurntableSequence::Moving};
    QCOMPARE(stateList(*rig.states).mid(0, 5), expectedStart);
    QCOMPARE(sequence->currentState(), errors.isEmpty() ? WzTurntableSequence::Finished : WzTurntableSequence::Aborted);
    // Each image is one undo step of its own.
    rig.controller->undoStack()->undo();
    QCOMPARE(rig.cellFile(files - 1), QString::number(files - 1));
}

void TestTurntableSequence::pauseSingleStepResumeAndAbort()
{
    SequenceRig rig(4, 1);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    sequence->start();
    sequence->pause();
    // The step under way ends; the next state is held back.
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::Paused);
    // Paused with no step waiting: nothing moves until it is told to.
    QVERIFY(!sequence->hasStepWaiting());
    QCOMPARE(rig.camera->triggers, 0);

    // One image at the current cell, one move, then paused again.
    sequence->singleStep();
    QTRY_COMPARE(rig.tableCalls().size(), 2);
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::Paused);
    QVERIFY(!sequence->hasStepWaiting());
    QCOMPARE(rig.camera->triggers, 1);
    QCOMPARE(rig.capturedFiles().size(), 1);
    QVERIFY(sequence->isPaused());

    // Aborted as the third image is filed: nothing more is taken.
    connect(sequence, &WzTurntableSequence::currentImageChanged, sequence, [sequence](int column) {
        if (column == 3)
            sequence->abort();
    });
    sequence->resume();
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::Aborted);
    // The steps that were waiting when it stopped have run, and found it over.
    QTRY_VERIFY(!sequence->hasStepWaiting());
    QCOMPARE(rig.camera->triggers, 3);
    QCOMPARE(rig.capturedFiles().size(), 3);
    QVERIFY(rig.finished->isEmpty());
    QCOMPARE(rig.aborted->size(), 1);
    // A second abort says so again but changes no state.
    const qsizetype changes = rig.states->size();
    sequence->abort();
    QCOMPARE(rig.aborted->size(), 2);
    QCOMPARE(rig.states->size(), changes);
    // Nothing resumes an aborted sequence.
    sequence->resume();
    sequence->singleStep();
    QVERIFY(!sequence->hasStepWaiting());
    QCOMPARE(sequence->currentState(), WzTurntableSequence::Aborted);
    QCOMPARE(rig.undoSteps(), rig.capturedFiles().size());
}

void TestTurntableSequence::imagesOutsideTheDownloadState()
{
    SequenceRig rig(3, 1);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    sequence->setPreTriggerDelay(60000);
    sequence->start();
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::MovePause);
    QCOMPARE(rig.capturedFiles(), QStringList{QStringLiteral("IMG_0001.JPG")});
    QVERIFY(rig.cellFile(0).endsWith(QStringLiteral("IMG_0001.JPG")));
    const QString nextCell = rig.cellFile(1);
    // A stray image while the table waits is not filed.
    rig.camera->deliver(99);
    QCOMPARE(rig.capturedFiles(), QStringList{QStringLiteral("IMG_0001.JPG")});
    QCOMPARE(rig.cellFile(1), nextCell);
    QCOMPARE(sequence->downloadPosition().column, 1);

    // Interleaved: the announcement ends the wait, the data that follows is filed all the same.
    sequence->abort();
    auto *interleaved = rig.makeSequence();
    interleaved->setInterleaved(true);
    QSignalSpy debug(interleaved, &WzTurntableSequence::debugLog);
    interleaved->start();
    QTRY_VERIFY(!rig.finished->isEmpty());
    QCOMPARE(debug.first().first().toString(), QStringLiteral("Interleaved download (1/1)"));
    QCOMPARE(rig.undoSteps(), 4);
    QVERIFY(interleaved->downloadPosition().isPastEnd());
}

void TestTurntableSequence::safeFiling_data()
{
    QTest::addColumn<QString>("cameraName");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("errors");
    QTest::addColumn<bool>("finishes");
    // Cells relative to the capture folder; "-" is a cell that keeps its old file.
    QTest::newRow("camera name climbing out")
        << "../../x%1.jpg"
        << "" << QStringList{QStringLiteral("x0001.jpg"), QStringLiteral("x0002.jpg")} << 0 << true;
    QTest::newRow("camera name with folders")
        << "C:\\DCIM\\..\\y%1.jpg"
        << "" << QStringList{QStringLiteral("y0001.jpg"), QStringLiteral("y0002.jpg")} << 0 << true;
    QTest::newRow("camera name with control characters")
        << "bad\u0001\nname%1.jpg"
        << "" << QStringList{QStringLiteral("badname0001.jpg"), QStringLiteral("badname0002.jpg")} << 0 << true;
    QTest::newRow("camera name is only dots")
        << ".."
        << "" << QStringList{QStringLiteral("image_000.jpg"), QStringLiteral("image_001.jpg")} << 0 << true;
    // An image that cannot be filed stops the run.
    QTest::newRow("pattern climbing out")
        << "IMG_%1.JPG"
        << "'../out' + column + '.jpg'" << QStringList{QStringLiteral("-"), QStringLiteral("-")} << 1 << false;
    QTest::newRow("pattern giving one name twice")
        << "IMG_%1.JPG"
        << "'same.jpg'" << QStringList{QStringLiteral("same.jpg"), QStringLiteral("same_2.jpg")} << 1 << true;
    QTest::newRow("pattern with a sub-folder")
        << "IMG_%1.JPG"
        << "'sub/' + column + '.jpg'" << QStringList{QStringLiteral("sub/0.jpg"), QStringLiteral("sub/1.jpg")} << 0
        << true;
}

void TestTurntableSequence::safeFiling()
{
    QFETCH(QString, cameraName);
    QFETCH(QString, pattern);
    QFETCH(QStringList, cells);
    QFETCH(int, errors);
    QFETCH(bool, finishes);
    SequenceRig rig(2, 1);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    rig.camera->fileName = cameraName;
    WzTurntableSequence *sequence = rig.makeSequence();
    // Deep enough that climbing out would still land in the test's own folder.
    const QString folder = rig.captureDir.filePath(QStringLiteral("a/b"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
    sequence->setCaptureFolder(folder);
    if (!pattern.isEmpty()) {
        sequence->setRenamePattern(pattern);
        sequence->setRenameFiles(true);
    }
    sequence->start();
    if (finishes)
        QTRY_VERIFY(!rig.finished->isEmpty());
    else
        QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::Aborted);
    QStringList expectedFiles;
    for (int i = 0; i < cells.size(); ++i) {
        if (cells.at(i) == QLatin1String("-")) {
            QCOMPARE(rig.cellFile(i), QString::number(i));
        } else {
            QCOMPARE(rig.cellFile(i), folder + u'/' + cells.at(i));
            QVERIFY(QFileInfo(rig.cellFile(i)).size() > 0);
            // Published like a photograph the user added, wherever the capture folder lies.
            QVERIFY(!rig.project()->choices().holding(rig.cellFile(i), WzChosenFiles::Use::Read).isEmpty());
            expectedFiles.append(QStringLiteral("a/b/") + cells.at(i));
        }
    }
    QCOMPARE(rig.errors->size(), errors);
    QCOMPARE(rig.undoSteps(), expectedFiles.size());
    // Nothing but the cells' files anywhere under the test's folder.
    QStringList found;
    QDirIterator it(rig.captureDir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(rig.captureDir.path()).relativeFilePath(it.next()));
    found.sort();
    expectedFiles.sort();
    QCOMPARE(found, expectedFiles);
}

void TestTurntableSequence::failingDiskPointsNoCellAtAMissingFile_data()
{
    QTest::addColumn<int>("payload");
    QTest::addColumn<QString>("replaced"); // a pattern's file the user agreed to replace
    // Written at once, or kept back until the file is closed.
    QTest::newRow("new file, large") << 64 * 1024 << "";
    QTest::newRow("new file, small") << 8 * 1024 << "";
    QTest::newRow("replacing a file, large") << 64 * 1024 << "shot0.jpg";
    QTest::newRow("replacing a file, small") << 8 * 1024 << "shot0.jpg";
}

void TestTurntableSequence::failingDiskPointsNoCellAtAMissingFile()
{
    QFETCH(int, payload);
    QFETCH(QString, replaced);
    SequenceRig rig(2, 1);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    rig.camera->payload = QByteArray(payload, 'x');
    WzTurntableSequence *sequence = rig.makeSequence();
    const QString earlier = rig.captureDir.filePath(replaced.isEmpty() ? QStringLiteral("IMG_0001.JPG") : replaced);
    if (!replaced.isEmpty()) {
        writeWholeFile(earlier, "earlier image");
        sequence->setRenameFiles(true);
        sequence->setRenamePattern(QStringLiteral("'shot' + column + '.jpg'"));
        sequence->setReplaceExisting(true);
    }
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        sequence->start();
        QTRY_VERIFY(!rig.aborted->isEmpty());
    }
    // No partial file, no cell renamed, no undo step, and the run stops, saying why.
    QCOMPARE(sequence->currentState(), WzTurntableSequence::Aborted);
    QCOMPARE(rig.capturedFiles(), replaced.isEmpty() ? QStringList() : QStringList{replaced});
    if (!replaced.isEmpty())
        QCOMPARE(fileBytes(earlier), QByteArray("earlier image"));
    QCOMPARE(rig.cellFile(0), QStringLiteral("0"));
    QCOMPARE(rig.undoSteps(), 0);
    const QString error = QStringLiteral("Error writing '%1'").arg(earlier);
    QCOMPARE(rig.errorTexts(), QStringList{error});
    QCOMPARE(sequence->abortReason(), error);
    QCOMPARE(rig.camera->triggers, 1);
}

void TestTurntableSequence::cameraThatGoesAwayAbortsTheSequence()
{
    SequenceRig rig(3, 1);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    sequence->start();
    sequence->pause();
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::Paused);
    delete rig.camera;
    rig.camera = nullptr;
    QCOMPARE(sequence->cameras(), QList<WzCameraControl *>{nullptr});
    sequence->resume();
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::Aborted);
    QCOMPARE(rig.errorTexts(), QStringList{QStringLiteral("No camera")});
    QCOMPARE(rig.aborted->size(), 1);
}

void TestTurntableSequence::noDownloadAdvancesAtOnce()
{
    SequenceRig rig(3, 1);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    rig.camera->delivers = false;
    WzTurntableSequence *sequence = rig.makeSequence();
    sequence->setDownloadMode(WzTurntableSequence::NoDownload);
    sequence->start();
    QTRY_VERIFY(!rig.finished->isEmpty());
    QCOMPARE(rig.camera->triggers, 3);
    QVERIFY(sequence->downloadPosition().isPastEnd());
    QCOMPARE(rig.undoSteps(), 0);
}

void TestTurntableSequence::shootsIntoTheChosenRow()
{
    SequenceRig rig(3, 5);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    sequence->setGridSize(3, 1, 1);
    sequence->setStartPosition(0, 2, 0);
    sequence->start();
    QTRY_VERIFY(!rig.finished->isEmpty());
    QCOMPARE(rig.tableCalls().first(), QStringLiteral("start 3x1"));
    for (int column = 0; column < 3; ++column) {
        QVERIFY(
            rig.cellFile(6 + column).endsWith(QStringLiteral("IMG_%1.JPG").arg(column + 1, 4, 10, QLatin1Char('0'))));
    }
    QCOMPARE(rig.undoSteps(), 3);
}

void TestTurntableSequence::reshootsOneCell()
{
    SequenceRig rig(4, 1);
    QVERIFY(rig.loadTable(recordingTableScript(true, true)));
    WzTurntableSequence *sequence = rig.makeSequence();
    sequence->reshoot(2, 0, 0);
    // One image at that cell; then the sequence rests, paused, with Finished held back.
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::Paused);
    QCOMPARE(rig.tableCalls(), QStringList{QStringLiteral("to 2,0")});
    QCOMPARE(rig.camera->triggers, 1);
    QVERIFY(rig.cellFile(2).endsWith(QStringLiteral("IMG_0001.JPG")));
    QCOMPARE(rig.undoSteps(), 1);
    QVERIFY(sequence->downloadPosition().isPastEnd());
    sequence->resume();
    QTRY_COMPARE(rig.finished->size(), 1);

    // Without a table there is nothing to turn and nothing aborts.
    WzTurntableSequence *tableless = rig.makeSequence(false);
    tableless->reshoot(1, 0, 0);
    QCOMPARE(rig.errorTexts(), QStringList{QStringLiteral("No turn table")});
    QVERIFY(rig.aborted->isEmpty());
}

void TestTurntableSequence::watchedFolderTakesOnlyFinishedFiles()
{
    SequenceRig rig(3, 1);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    QSignalSpy debug(sequence, &WzTurntableSequence::debugLog);
    rig.watchFolder();
    const QDir watched(rig.watchDir.path());
    QStringList shots;
    sequence->start();
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::DownloadImage);
    // Seen by the sequence while its writer still has it open.
    const auto seenOpen = [&debug](const QString &path) {
        return SequenceRig::texts(debug).contains(QStringLiteral("Waiting for '%1': it is open for writing").arg(path));
    };

    // Written in place, slowly: a cell gets it only once it is closed.
    {
        const QByteArray bytes = ScriptedCamera::picture(1);
        QFile file(watched.filePath(QStringLiteral("IMG_0001.JPG")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes.left(bytes.size() / 2)), bytes.size() / 2);
        QVERIFY(file.flush());
        QTRY_VERIFY(seenOpen(file.fileName()));
        QCOMPARE(rig.cellFile(0), QStringLiteral("0"));
        QCOMPARE(rig.capturedFiles(), QStringList());
        file.write(bytes.mid(bytes.size() / 2));
        file.close();
        shots.append(file.fileName());
    }
    QTRY_COMPARE(rig.cellFile(0), rig.captureDir.filePath(QStringLiteral("IMG_0001.JPG")));

    // One that its writer deletes before it is done, one written under a temporary name and
    // renamed into place, and a quick one.
    {
        QFile vanishing(watched.filePath(QStringLiteral("IMG_0099.JPG")));
        QVERIFY(vanishing.open(QIODevice::WriteOnly));
        vanishing.write(ScriptedCamera::picture(99));
        QVERIFY(vanishing.flush());
        QTRY_VERIFY(seenOpen(vanishing.fileName()));
        QVERIFY(vanishing.remove());
        QTRY_VERIFY(rig.messageTexts().contains(
            QStringLiteral("Ignored '%1': it went away before it was complete").arg(vanishing.fileName())));
    }
    {
        const QByteArray bytes = ScriptedCamera::picture(2);
        QFile part(watched.filePath(QStringLiteral("IMG_0002.JPG.part")));
        QVERIFY(part.open(QIODevice::WriteOnly));
        QCOMPARE(part.write(bytes.left(bytes.size() / 2)), bytes.size() / 2);
        QVERIFY(part.flush());
        QTRY_VERIFY(rig.messageTexts().contains(
            QStringLiteral("Ignored '%1': a hidden or temporary file").arg(part.fileName())));
        QCOMPARE(part.write(bytes.mid(bytes.size() / 2)), bytes.size() - bytes.size() / 2);
    }
    QCOMPARE(rig.cellFile(1), QStringLiteral("1"));
    QVERIFY(QFile::rename(watched.filePath(QStringLiteral("IMG_0002.JPG.part")),
                          watched.filePath(QStringLiteral("IMG_0002.JPG"))));
    shots.append(watched.filePath(QStringLiteral("IMG_0002.JPG")));
    QTRY_COMPARE(rig.cellFile(1), rig.captureDir.filePath(QStringLiteral("IMG_0002.JPG")));
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0003.JPG")), ScriptedCamera::picture(3));
    shots.append(watched.filePath(QStringLiteral("IMG_0003.JPG")));
    QTRY_VERIFY(!rig.finished->isEmpty());

    // Every cell holds the whole image it was given; the watched folder holds only what the
    // test wrote there.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rig.cellFile(i), rig.captureDir.filePath(QStringLiteral("IMG_000%1.JPG").arg(i + 1)));
        QCOMPARE(fileBytes(rig.cellFile(i)), ScriptedCamera::picture(i + 1));
        QCOMPARE(fileBytes(shots.at(i)), ScriptedCamera::picture(i + 1));
    }
    QCOMPARE(
        watched.entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG"), QStringLiteral("IMG_0003.JPG")}));
    QCOMPARE(rig.capturedFiles(), (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG"),
                                               QStringLiteral("IMG_0003.JPG")}));
    QCOMPARE(rig.errorTexts(), QStringList());
    QCOMPARE(rig.undoSteps(), 3);
}

void TestTurntableSequence::nameClashes_data()
{
    QTest::addColumn<bool>("byPattern");
    QTest::addColumn<bool>("replaceAgreed");
    QTest::addColumn<bool>("shownByProject");
    QTest::addColumn<QString>("filedAs");
    QTest::addColumn<QString>("error");
    // The file of the clash is "shot0.jpg" (the pattern's name for the first cell, or the
    // name of the file that arrives); it holds an earlier image.
    QTest::newRow("pattern, file appeared after the question")
        << true << false << false << ""
        << "The file '%1/shot0.jpg' exists already and is not overwritten";
    QTest::newRow("pattern, replacing agreed") << true << true << false << "shot0.jpg"
                                               << "";
    QTest::newRow("pattern, replacing agreed, shown by another cell")
        << true << true << true << "shot0_2.jpg"
        << "The file '%1/shot0.jpg' exists already; the image was written as '%1/shot0_2.jpg'";
    QTest::newRow("own name, an earlier run's file")
        << false << false << true << "shot0_2.jpg"
        << "The file '%1/shot0.jpg' exists already; the image was written as '%1/shot0_2.jpg'";
    QTest::newRow("own name, a file no image shows")
        << false << false << false << "shot0_2.jpg"
        << "The file '%1/shot0.jpg' exists already; the image was written as '%1/shot0_2.jpg'";
}

void TestTurntableSequence::nameClashes()
{
    QFETCH(bool, byPattern);
    QFETCH(bool, replaceAgreed);
    QFETCH(bool, shownByProject);
    QFETCH(QString, filedAs);
    QFETCH(QString, error);
    SequenceRig rig(2, 1);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    const QString earlier = rig.captureDir.filePath(QStringLiteral("shot0.jpg"));
    writeWholeFile(earlier, "earlier image");
    if (shownByProject)
        rig.project()->imageAt(1)->setFileName(earlier);
    WzTurntableSequence *sequence = rig.makeSequence();
    rig.watchFolder();
    sequence->setRenameFiles(byPattern);
    sequence->setRenamePattern(QStringLiteral("'shot' + column + '.jpg'"));
    sequence->setReplaceExisting(replaceAgreed);
    sequence->start();
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::DownloadImage);
    const QString arriving = rig.watchDir.filePath(QLatin1String(byPattern ? "IMG_0001.JPG" : "shot0.jpg"));
    writeWholeFile(arriving, ScriptedCamera::picture(1));
    const QString folder = rig.captureDir.path();
    if (filedAs.isEmpty()) {
        // The run stops, says why, and leaves both files and the cell as they were.
        QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::Aborted);
        QCOMPARE(sequence->abortReason(), error.arg(folder));
        QCOMPARE(rig.cellFile(0), QStringLiteral("0"));
        QCOMPARE(fileBytes(earlier), QByteArray("earlier image"));
    } else {
        QTRY_COMPARE(rig.cellFile(0), QDir(folder).filePath(filedAs));
        QCOMPARE(fileBytes(rig.cellFile(0)), ScriptedCamera::picture(1));
        QCOMPARE(rig.errorTexts(), error.isEmpty() ? QStringList() : QStringList{error.arg(folder)});
        if (filedAs != QLatin1String("shot0.jpg"))
            QCOMPARE(fileBytes(earlier), QByteArray("earlier image"));
        QCOMPARE(sequence->currentState() == WzTurntableSequence::Aborted, false);
    }
    QCOMPARE(fileBytes(arriving), ScriptedCamera::picture(1));
    sequence->abort();
}

// A sidecar and the raw file of a RAW+JPEG pair arrive beside the JPEG, and a FIFO under an
// image's name, which would hold whoever opens it: they are named in the log and left alone, and
// the JPEG alone takes the cell.
void TestTurntableSequence::onlyImageFilesAreShots()
{
    SequenceRig rig(2, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    const QDir watched(rig.watchDir.path());
    const QString fifo = watched.filePath(QStringLiteral("DSC_06.JPG"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTRY_VERIFY(rig.messageTexts().contains(QStringLiteral("Ignored '%1': not a plain file").arg(fifo)));
    writeWholeFile(watched.filePath(QStringLiteral("DSC_07.xmp")), "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    writeWholeFile(watched.filePath(QStringLiteral("DSC_07.NEF")),
                   QByteArray("MM\0*\0\0\0\x08", 8) + QByteArray(4000, '\x5a'));
    writeWholeFile(watched.filePath(QStringLiteral("DSC_07.JPG")), noisyJpeg(7));
    QTRY_COMPARE(rig.cellFile(0), rig.captureDir.filePath(QStringLiteral("DSC_07.JPG")));
    writeWholeFile(watched.filePath(QStringLiteral("DSC_08.JPG")), noisyJpeg(8));
    QTRY_VERIFY(!rig.finished->isEmpty());
    QCOMPARE(fileBytes(rig.cellFile(0)), noisyJpeg(7));
    QCOMPARE(rig.cellFile(1), rig.captureDir.filePath(QStringLiteral("DSC_08.JPG")));
    QCOMPARE(rig.capturedFiles(), (QStringList{QStringLiteral("DSC_07.JPG"), QStringLiteral("DSC_08.JPG")}));
    const QStringList log = rig.messageTexts();
    for (const QString &skipped : {QStringLiteral("DSC_07.NEF"), QStringLiteral("DSC_07.xmp")})
        QVERIFY2(log.contains(QStringLiteral("Skipped '%1': not an image file").arg(watched.filePath(skipped))),
                 qPrintable(log.join(u'\n')));
    QCOMPARE(rig.errorTexts(), QStringList());
}

// A transfer program writes its temporary file in pieces, a tool rewrites a sidecar, and a file
// keeps growing after the run has finished: the log tells of each file once, not of each change.
void TestTurntableSequence::aFileThatIsNoShotIsToldOnce()
{
    SequenceRig rig(1, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    const QDir watched(rig.watchDir.path());
    const auto pieces = [&rig](const QString &path, const QByteArray &bytes, bool inPlace) {
        for (int piece = 0; piece < 3; ++piece) {
            QFile file(path);
            QVERIFY(file.open(inPlace ? QIODevice::ReadWrite : QIODevice::Append));
            const qsizetype from = piece * bytes.size() / 3;
            QVERIFY(file.write(bytes.mid(from, (piece + 1) * bytes.size() / 3 - from)) > 0);
            file.close();
            QVERIFY(rig.waitForFileCheck());
        }
    };
    const QString part = watched.filePath(QStringLiteral("IMG_0001.JPG.part"));
    const QString sidecar = watched.filePath(QStringLiteral("IMG_0001.xmp"));
    pieces(part, noisyJpeg(1), false);
    pieces(sidecar, QByteArray(300, 'x'), true);
    QVERIFY(QFile::rename(part, watched.filePath(QStringLiteral("IMG_0001.JPG"))));
    QTRY_VERIFY(!rig.finished->isEmpty());
    const QString late = watched.filePath(QStringLiteral("IMG_0002.JPG"));
    pieces(late, noisyJpeg(2), false);
    const QStringList log = rig.messageTexts();
    QCOMPARE(log.count(QStringLiteral("Ignored '%1': a hidden or temporary file").arg(part)), 1);
    QCOMPARE(log.count(QStringLiteral("Skipped '%1': not an image file").arg(sidecar)), 1);
    QCOMPARE(log.count(QStringLiteral("Not filed: '%1': the run has finished").arg(late)), 1);
    QCOMPARE(fileBytes(rig.cellFile(0)), noisyJpeg(1));
}

// A whole PNG with more pixels than the readers may hold never becomes readable: the run stops at
// once and says so, rather than waiting for the rest of a file that is there.
void TestTurntableSequence::aShotTooLargeToReadStopsTheRunAtOnce()
{
    WzTileCache &cache = WzTileCache::instance();
    const int hint = cache.memoryHint();
    const auto restore = qScopeGuard([&] { cache.setMemoryHint(hint); });
    cache.setMemoryHint(2);
    SequenceRig rig(2, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    sequence->setIncompleteFileTimeout(60000);
    const QString path = rig.watchDir.filePath(QStringLiteral("HUGE.png"));
    QImage huge(1000, 1000, QImage::Format_RGB32);
    huge.fill(Qt::gray);
    QVERIFY(huge.save(path, "PNG"));
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::Aborted);
    QVERIFY2(
        sequence->abortReason().startsWith(QStringLiteral("A shot is too large to be read: The image is too large")),
        qPrintable(sequence->abortReason()));
    QVERIFY(sequence->abortReason().contains(path));
    QCOMPARE(rig.cellFile(0), QStringLiteral("0"));
    QCOMPARE(rig.capturedFiles(), QStringList());
}

// A share mounted with a legacy code page lists "Über.jpg" in Latin-1: the log says why that file
// is not taken, once.
void TestTurntableSequence::aNameInALegacyCodePageIsTold()
{
    SequenceRig rig(1, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    const QByteArray latin1 = QFile::encodeName(rig.watchDir.path())
                              + QByteArray("/\xdc"
                                           "ber.jpg");
    const int descriptor = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(descriptor >= 0);
    const QByteArray bytes = noisyJpeg(1);
    QCOMPARE(::write(descriptor, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(descriptor);
    const QString told =
        QStringLiteral("Ignored '%1': its name is not valid UTF-8: rename it").arg(QFile::decodeName(latin1));
    QTRY_VERIFY2(rig.messageTexts().contains(told), qPrintable(rig.messageTexts().join(u'\n')));
    // Looked at again and again, it is not told again.
    for (int check = 0; check < 5; ++check)
        QVERIFY(rig.waitForFileCheck());
    QCOMPARE(rig.messageTexts().count(told), 1);
    QCOMPARE(rig.errorTexts(), QStringList());
}

// A shot the user may not read (written by another user, without rights for others) is named
// with why, once, instead of passed over.
void TestTurntableSequence::anUnreadableFileIsTold()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    SequenceRig rig(1, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    const QString path = rig.watchDir.filePath(QStringLiteral("IMG_0001.JPG"));
    writeWholeFile(path, noisyJpeg(1));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    const QString told = QStringLiteral("Ignored '%1': it cannot be read: Permission denied").arg(path);
    QTRY_VERIFY2(rig.messageTexts().contains(told), qPrintable(rig.messageTexts().join(u'\n')));
    // Looked at again and again, it is not told again.
    for (int check = 0; check < 5; ++check)
        QVERIFY(rig.waitForFileCheck());
    QCOMPARE(rig.messageTexts().count(told), 1);
    // Made readable: it is a shot.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QTRY_VERIFY(!rig.finished->isEmpty());
    QCOMPARE(fileBytes(rig.cellFile(0)), noisyJpeg(1));
}

void TestTurntableSequence::fileAppendedAfterItWasClosed_data()
{
    QTest::addColumn<bool>("appended");
    QTest::newRow("the rest comes later") << true;
    QTest::newRow("the rest never comes") << false;
}

// A writer that closes the file and appends the rest later (a network share, a server that
// writes as another user): the cell gets the whole image once it is there, and a file that stays
// cut short stops the run after the time-out, naming it.
void TestTurntableSequence::fileAppendedAfterItWasClosed()
{
    QFETCH(bool, appended);
    SequenceRig rig(1, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    sequence->setIncompleteFileTimeout(appended ? 60000 : 10 * SequenceRig::fileCheckMs);
    QSignalSpy debug(sequence, &WzTurntableSequence::debugLog);
    const QString path = rig.watchDir.filePath(QStringLiteral("IMG_0001.JPG"));
    const QByteArray bytes = noisyJpeg(1);
    const qsizetype first = bytes.size() * 5 / 8;
    writeWholeFile(path, bytes.left(first));
    const QString problem = QStringLiteral("The file is incomplete: it ends before its image data does (%1)").arg(path);
    const QString waiting = QStringLiteral("Waiting for the rest of a shot: %1").arg(problem);
    QTRY_VERIFY(SequenceRig::texts(debug).contains(waiting));
    QCOMPARE(rig.cellFile(0), QStringLiteral("0"));
    QCOMPARE(rig.capturedFiles(), QStringList());
    if (appended) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(bytes.mid(first)), bytes.size() - first);
        file.close();
        QTRY_VERIFY(!rig.finished->isEmpty());
        QCOMPARE(fileBytes(rig.cellFile(0)), bytes);
        QCOMPARE(rig.errorTexts(), QStringList());
    } else {
        QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::Aborted);
        // The file named once.
        const QString reason = QStringLiteral("A shot did not become a whole image: %1").arg(problem);
        QCOMPARE(sequence->abortReason(), reason);
        QCOMPARE(rig.errorTexts(), QStringList{reason});
        QCOMPARE(rig.cellFile(0), QStringLiteral("0"));
        QCOMPARE(rig.capturedFiles(), QStringList());
    }
}

// Two files a moment apart fill two cells though the table turned once; the run ends when the
// last cell is filled, and a file after that is named in the log but not filed.
void TestTurntableSequence::everyFileFillsTheNextCell()
{
    SequenceRig rig(3, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    const QDir watched(rig.watchDir.path());
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0001.JPG")), noisyJpeg(1));
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0002.JPG")), noisyJpeg(2));
    QTRY_COMPARE(rig.cellFile(1), rig.captureDir.filePath(QStringLiteral("IMG_0002.JPG")));
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::DownloadImage);
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0003.JPG")), noisyJpeg(3));
    QTRY_COMPARE(rig.finished->size(), 1);
    QCOMPARE(sequence->currentState(), WzTurntableSequence::Finished);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(fileBytes(rig.cellFile(i)), noisyJpeg(i + 1));
        QVERIFY(!rig.project()->choices().holding(rig.cellFile(i), WzChosenFiles::Use::Read).isEmpty());
    }

    // The run has ended and takes no more files: a late one is named, not filed.
    QVERIFY(!sequence->takesFiles());
    const QString late = watched.filePath(QStringLiteral("IMG_0004.JPG"));
    writeWholeFile(late, noisyJpeg(4));
    QTRY_VERIFY(rig.messageTexts().contains(QStringLiteral("Not filed: '%1': the run has finished").arg(late)));
    QCOMPARE(rig.capturedFiles(), (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG"),
                                               QStringLiteral("IMG_0003.JPG")}));
    QCOMPARE(rig.undoSteps(), 3);
    QCOMPARE(rig.finished->size(), 1);
    QCOMPARE(rig.errorTexts(), QStringList());
    // The log names every file and where it went.
    QVERIFY(rig.messageTexts().contains(QStringLiteral("Filed (1/1) '%1' as '%2'")
                                            .arg(watched.filePath(QStringLiteral("IMG_0001.JPG")),
                                                 rig.captureDir.filePath(QStringLiteral("IMG_0001.JPG")))));
}

namespace {

// The cells that lines of the log name, as "(column/row)".
QStringList namedCells(const QString &line)
{
    static const QRegularExpression cell(QStringLiteral("\\((\\d+/\\d+)\\)"));
    QStringList cells;
    for (auto match = cell.globalMatch(line); match.hasNext();)
        cells << match.next().captured(1);
    return cells;
}

} // namespace

// Shooting into the second row, with two files that arrive together: every line of the log
// names the cell as the project counts it, and a state line names the cell the next image
// fills, never one that is filled already.
void TestTurntableSequence::logNamesTheCellTheNextImageFills()
{
    SequenceRig rig(3, 2);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    rig.watchFolder();
    sequence->setGridSize(3, 1, 1);
    sequence->setStartPosition(0, 1, 0);
    sequence->start();
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::DownloadImage);
    const QDir watched(rig.watchDir.path());
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0001.JPG")), noisyJpeg(1));
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0002.JPG")), noisyJpeg(2));
    QTRY_COMPARE(rig.cellFile(4), rig.captureDir.filePath(QStringLiteral("IMG_0002.JPG")));
    writeWholeFile(watched.filePath(QStringLiteral("IMG_0003.JPG")), noisyJpeg(3));
    QTRY_VERIFY(!rig.finished->isEmpty());

    QStringList filed;
    QStringList problems;
    for (const QString &line : SequenceRig::texts(*rig.messages)) {
        const QStringList cells = namedCells(line);
        for (const QString &cell : cells) {
            if (!cell.endsWith(QLatin1String("/2"))
                || (line.startsWith(QLatin1String("State: ")) && filed.contains(cell)))
                problems << line;
        }
        if (line.startsWith(QLatin1String("Filed ")))
            filed << cells;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    QCOMPARE(filed, (QStringList{QStringLiteral("1/2"), QStringLiteral("2/2"), QStringLiteral("3/2")}));
}

void TestTurntableSequence::watchedFolderThatGoesAndComesBack_data()
{
    QTest::addColumn<bool>("standIn");
    // A share that reconnects shows an empty folder in its place for a while.
    QTest::newRow("another folder in its place") << true;
    QTest::newRow("nothing in its place") << false;
}

// The watched folder goes away during a run and comes back with the shots filed before: none of
// them is filed again, the next shot fills the next cell, and the log says when it went and when
// it was back.
void TestTurntableSequence::watchedFolderThatGoesAndComesBack()
{
    QFETCH(bool, standIn);
    SequenceRig rig(4, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    const QString folder = rig.watchDir.path();
    const QDir watched(folder);
    for (int shot = 61; shot <= 62; ++shot) {
        const QString name = QStringLiteral("DSC_00%1.JPG").arg(shot);
        writeWholeFile(watched.filePath(name), noisyJpeg(shot));
        QTRY_COMPARE(rig.cellFile(shot - 61), rig.captureDir.filePath(name));
    }
    const auto told = [&rig, &folder](const char *what) {
        return rig.messageTexts().count(QStringLiteral("The watched folder '%1' %2").arg(folder, QLatin1String(what)));
    };
    const QString away = rig.scriptDir.filePath(QStringLiteral("away"));
    QVERIFY(QDir().rename(folder, away));
    if (standIn) {
        // Said to be another folder, and the run's own when it is back.
        QVERIFY(QDir().mkdir(folder));
        QTRY_COMPARE(told("was replaced by another folder: new files in it are shots"), 1);
        QVERIFY(QDir().rmdir(folder));
    }
    QTRY_COMPARE(told("went away: waiting for it"), 1);
    QVERIFY(QDir().rename(away, folder));
    QTRY_COMPARE(told("is there: new files in it are shots"), 1);

    writeWholeFile(watched.filePath(QStringLiteral("DSC_0063.JPG")), noisyJpeg(63));
    QTRY_COMPARE(rig.cellFile(2), rig.captureDir.filePath(QStringLiteral("DSC_0063.JPG")));
    QCOMPARE(rig.capturedFiles(), (QStringList{QStringLiteral("DSC_0061.JPG"), QStringLiteral("DSC_0062.JPG"),
                                               QStringLiteral("DSC_0063.JPG")}));
    QCOMPARE(rig.undoSteps(), 3);
    QCOMPARE(rig.errorTexts(), QStringList());
    QCOMPARE(sequence->currentState() == WzTurntableSequence::Finished, false);
    sequence->abort();
}

void TestTurntableSequence::fullDiskIsToldWithItsReason_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("shot of tens of kilobytes") << QSize(240, 160);
    // Fewer bytes than the file device keeps back before it writes: they reach the disk at the
    // end of the copy.
    QTest::newRow("shot of a few kilobytes") << QSize(110, 75);
}

// A copy that the disk refuses stops the run with the system's reason, and leaves no file.
void TestTurntableSequence::fullDiskIsToldWithItsReason()
{
    QFETCH(QSize, size);
    SequenceRig rig(2, 1);
    WzTurntableSequence *sequence = rig.startFolderRun();
    QVERIFY(sequence);
    const QString shot = rig.watchDir.filePath(QStringLiteral("IMG_0001.JPG"));
    const QByteArray bytes = noisyJpeg(1, size);
    writeWholeFile(shot, bytes);
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::Aborted);
    }
    QCOMPARE(sequence->abortReason(),
             QStringLiteral("Error copying file '%1' into '%2': File too large").arg(shot, rig.captureDir.path()));
    QCOMPARE(rig.capturedFiles(), QStringList());
    QCOMPARE(rig.cellFile(0), QStringLiteral("0"));
}

// Copying a file into the folder it is in would only give it a second name: the files of a
// watched folder that is the capture folder are used where they are.
void TestTurntableSequence::watchedFolderThatIsTheCaptureFolder()
{
    SequenceRig rig(2, 1);
    QVERIFY(rig.loadTable(recordingTableScript(true, false)));
    WzTurntableSequence *sequence = rig.makeSequence();
    sequence->setCaptureFolder(rig.watchDir.path());
    rig.watchFolder(WzTurntableSequence::CopyToCaptureFolder);
    sequence->start();
    QTRY_COMPARE(sequence->currentState(), WzTurntableSequence::DownloadImage);
    const QDir watched(rig.watchDir.path());
    writeWholeFile(watched.filePath(QStringLiteral("TETHER_01.jpg")), noisyJpeg(1));
    QTRY_COMPARE(rig.cellFile(0), watched.filePath(QStringLiteral("TETHER_01.jpg")));
    writeWholeFile(watched.filePath(QStringLiteral("TETHER_02.jpg")), noisyJpeg(2));
    QTRY_VERIFY(!rig.finished->isEmpty());
    QCOMPARE(rig.cellFile(1), watched.filePath(QStringLiteral("TETHER_02.jpg")));
    QCOMPARE(watched.entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("TETHER_01.jpg"), QStringLiteral("TETHER_02.jpg")}));
    QCOMPARE(rig.errorTexts(), QStringList());
    QVERIFY(rig.messageTexts().contains(
        QStringLiteral("The watched folder is the capture folder: its images are used where they are")));
}

void TestTurntableSequence::newFilesNeverReplaceAnother_data()
{
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("byRename");
    QTest::newRow("written under a free name") << false << false;
    QTest::newRow("written under a taken name") << true << false;
    QTest::newRow("renamed to a free name") << false << true;
    QTest::newRow("renamed to a taken name") << true << true;
}

// A file that takes its name in the capture folder only when no other file has it, even one that
// came in after the name was chosen; nothing is left behind when it cannot.
void TestTurntableSequence::newFilesNeverReplaceAnother()
{
    QFETCH(bool, taken);
    QFETCH(bool, byRename);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("IMG_0001.JPG"));
    if (taken)
        writeWholeFile(target, "another program's file");
    bool done = false;
    if (byRename) {
        const QString source = dir.filePath(QStringLiteral("incoming.jpg"));
        writeWholeFile(source, "the shot");
        done = renameWithoutReplacing(source, target);
        QCOMPARE(QFileInfo::exists(source), taken);
    } else {
        done = writeNewFile(target, [](QFileDevice &out) { return out.write("the shot") == 8; });
    }
    QCOMPARE(done, !taken);
    QCOMPARE(fileBytes(target), taken ? QByteArray("another program's file") : QByteArray("the shot"));
    // Readable by others as any file the user makes, and no temporary file left.
    QVERIFY(QFileInfo(target).permissions().testFlag(QFileDevice::ReadOther));
    QStringList expected{QStringLiteral("IMG_0001.JPG")};
    if (byRename && taken)
        expected.append(QStringLiteral("incoming.jpg"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

QTEST_MAIN(TestTurntableSequence)
#include "tst_turntablesequence.moc"
