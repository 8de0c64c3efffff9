#pragma once

// A shooting sequence on a generated project: a camera played by the test, a turntable script
// written by the test and a capture folder of the test's own.
#include "capture/camera/base/wzcameracontrol.h"
#include "capture/turntable/wzturntablecontrol.h"
#include "capture/turntable/wzturntablesequence.h"
#include "support/capturefiles.h"
#include "support/commandtestsupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QJSEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

// A camera that takes a picture on every trigger and delivers it from the event loop, named as
// the test says.
class ScriptedCamera : public WzCameraControl
{
public:
    int result = 0;
    bool delivers = true;
    QString fileName = QStringLiteral("IMG_%1.JPG");
    int triggers = 0;
    // Sent instead of the picture when set.
    QByteArray payload;

    int trigger() override
    {
        ++triggers;
        if (result != 0 || !delivers)
            return result;
        QTimer::singleShot(0, this, [this, shot = triggers] { deliver(shot); });
        return 0;
    }

    void deliver(int shot)
    {
        emit newImageNotify();
        emit newImage(payload.isEmpty() ? picture(shot) : payload, fileName.arg(shot, 4, 10, QLatin1Char('0')));
    }

    // A small JPEG of its own grey for each shot.
    static QByteArray picture(int shot)
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(shot * 7 % 256, shot * 7 % 256, shot * 7 % 256));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return bytes;
    }
};

// A table script that records the calls of the sequence in the script's array "calls".
inline QString recordingTableScript(bool step, bool moveTo)
{
    QString script = QStringLiteral("var calls = [];\n"
                                    "function exConnect() { host.connected(true); return true; }\n"
                                    "function exIsConnected() { return true; }\n"
                                    "function exStart(c, r) { calls.push('start ' + c + 'x' + r); return true; }\n");
    if (step)
        script += QStringLiteral("function exStep() { calls.push('step'); return true; }\n");
    if (moveTo)
        script += QStringLiteral("function exMoveTo(c, r) { calls.push('to ' + c + ',' + r); return true; }\n");
    return script;
}

struct SequenceRig
{
    explicit SequenceRig(int columns = 4, int rows = 1)
        : controller(std::make_shared<WzObjectProjectController>())
        , camera(new ScriptedCamera)
        , table(std::make_unique<WzTurntableControl>())
    {
        setUpController(*controller, columns, rows);
    }

    ~SequenceRig()
    {
        sequence.reset();
        delete camera;
        // The host hands its script engine to the runtime, which deletes it from the event loop:
        // let it go now, not in the next test (or never, after the last one).
        table.reset();
        QCoreApplication::processEvents();
    }

    bool loadTable(const QString &script)
    {
        QFile file(scriptDir.filePath(QStringLiteral("table.qs")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(script.toUtf8());
        file.close();
        return table->loadScript(file.fileName());
    }

    QStringList tableCalls() const
    {
        return table->engine()->evaluate(QStringLiteral("calls.join('|')")).toString().split(u'|', Qt::SkipEmptyParts);
    }

    // A sequence over the whole project grid with no pauses, writing into the capture folder.
    WzTurntableSequence *makeSequence(bool withTable = true)
    {
        sequence = std::make_unique<WzTurntableSequence>(controller, QList<WzCameraControl *>{camera},
                                                         withTable ? table.get() : nullptr);
        sequence->setCaptureFolder(captureDir.path());
        sequence->setRenamePattern(project()->defaultFileNameExpression());
        sequence->setPreTriggerDelay(0);
        sequence->setPostTriggerDelay(0);
        states = std::make_unique<QSignalSpy>(sequence.get(), &WzTurntableSequence::stateChanged);
        errors = std::make_unique<QSignalSpy>(sequence.get(), &WzTurntableSequence::errorLog);
        messages = std::make_unique<QSignalSpy>(sequence.get(), &WzTurntableSequence::messageLog);
        finished = std::make_unique<QSignalSpy>(sequence.get(), &WzTurntableSequence::finished);
        aborted = std::make_unique<QSignalSpy>(sequence.get(), &WzTurntableSequence::aborted);
        return sequence.get();
    }

    static QStringList texts(const QSignalSpy &spy)
    {
        QStringList list;
        for (const QList<QVariant> &arguments : spy)
            list.append(arguments.at(0).toString());
        return list;
    }
    QStringList errorTexts() const { return texts(*errors); }
    // The log lines of the sequence that are not about its state.
    QStringList messageTexts() const
    {
        QStringList list = texts(*messages);
        list.removeIf([](const QString &line) {
            return line.startsWith(QLatin1String("State: ")) || line.contains(QLatin1String(MarkerPrefix));
        });
        return list;
    }

    // The sequence takes files written into watchDir, copying them to the capture folder, and
    // looks at new files every few milliseconds.
    void watchFolder(int folderMode = WzTurntableSequence::CopyToCaptureFolder)
    {
        sequence->setTriggerMode(WzTurntableSequence::TriggerByHand);
        sequence->setDownloadMode(WzTurntableSequence::DownloadFromFolder);
        sequence->setFolderMode(folderMode);
        sequence->setFileCheckInterval(fileCheckMs);
        sequence->setWatchFolder(watchDir.path());
    }

    static constexpr int fileCheckMs = quickFileCheckMs;

    // Waits until the run has looked at the watched folder once more after this call: a marker
    // written now (no picture under a picture's name) is told of, and removed. While the run
    // watches, that is its next check of the files it waits for; after the run, its next look
    // through the folder. messageTexts() leaves the markers out. False when it was not told.
    bool waitForFileCheck()
    {
        const QString path =
            watchDir.filePath(QStringLiteral("%1%2.JPG").arg(QLatin1String(MarkerPrefix)).arg(++m_markers));
        writeWholeFile(path, "no picture");
        const bool told = QTest::qWaitFor([&] { return texts(*messages).join(u'\n').contains(path); }, 10000);
        QFile::remove(path);
        return told;
    }

    // A run of a stepping table that takes the files of watchDir into its cells (copies them,
    // unless told otherwise): started, and waiting for the first file. Null when it did not get
    // there.
    WzTurntableSequence *startFolderRun(int folderMode = WzTurntableSequence::CopyToCaptureFolder)
    {
        if (!loadTable(recordingTableScript(true, false)))
            return nullptr;
        WzTurntableSequence *run = makeSequence();
        watchFolder(folderMode);
        run->start();
        const bool waiting =
            QTest::qWaitFor([run] { return run->currentState() == WzTurntableSequence::DownloadImage; });
        return waiting ? run : nullptr;
    }

    QStringList capturedFiles() const { return QDir(captureDir.path()).entryList(QDir::Files, QDir::Name); }
    WzObjectProjectSPtr project() const { return controller->project(); }
    int undoSteps() const { return controller->undoStack()->count(); }
    QString cellFile(int index) const { return project()->imageAt(index)->fileName(); }

    std::shared_ptr<WzObjectProjectController> controller;
    ScriptedCamera *camera;
    std::unique_ptr<WzTurntableControl> table;
    QTemporaryDir scriptDir;
    QTemporaryDir captureDir;
    QTemporaryDir watchDir;
    std::unique_ptr<WzTurntableSequence> sequence;
    std::unique_ptr<QSignalSpy> states;
    std::unique_ptr<QSignalSpy> errors;
    std::unique_ptr<QSignalSpy> messages;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<QSignalSpy> aborted;

private:
    static constexpr char MarkerPrefix[] = "rig-marker-";
    int m_markers = 0;
};
