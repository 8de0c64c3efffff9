// The questions of a capture on a real X server with a window manager
// (tests/support/on-xvfb.sh --window-manager), at the screen size of a desktop and of a small
// laptop, while the capture log, which stays on top of the window, is open: each comes in front
// of the log, whole on the screen, with the focus. The screens are saved as
// capture-<question>-<width>x<height>.png in RTV_SCREENSHOTS when that names a folder.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/wzappprojecthost.h"
#include "capture/turntable/widgets/dockwidgetcapture.h"
#include "capture/turntable/wzturntablesequence.h"
#include "capturefolderanswers.h"
#include "mainwindowfixture.h"
#include "screentesting.h"
#include "support/capturefiles.h"
#include "support/filedialogchoice.h"

#include <QAbstractButton>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Whether the window manager shows window in front of the log, active and whole on the screen.
bool inFrontOfTheLog(const QWidget *window, const QWidget *log)
{
    const QList<WId> stacking = rootWindowList("_NET_CLIENT_LIST_STACKING");
    const qsizetype place = stacking.indexOf(window->winId());
    return place >= 0 && place > stacking.indexOf(log->winId())
           && rootWindowList("_NET_ACTIVE_WINDOW").value(0) == window->winId()
           && window->screen()->geometry().contains(window->frameGeometry());
}

// Answers the questions and dialogs of a capture one after the other, each once it is in front
// of the log (or after a while without), with a screenshot of it first.
class QuestionSteps : public QObject
{
public:
    struct Step
    {
        QString screenshot;
        std::function<void(QWidget *)> answer;
    };

    QuestionSteps(const QWidget *log, QList<Step> steps)
        : m_log(log)
        , m_steps(std::move(steps))
    {
        connect(&m_poll, &QTimer::timeout, this, &QuestionSteps::poll);
        m_poll.start(10);
    }

    bool done() const { return m_steps.isEmpty(); }
    // Per step: its window was in front of the log, and the screen showed it painted.
    QList<bool> inFront;
    QList<bool> painted;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        const bool asks = qobject_cast<QMessageBox *>(modal) || qobject_cast<QFileDialog *>(modal);
        if (!asks || modal == m_last || !modal->isVisible() || m_steps.isEmpty())
            return;
        m_last = modal;
        const Step step = m_steps.takeFirst();
        inFront << QTest::qWaitFor([this, modal] { return inFrontOfTheLog(modal, m_log); });
        painted << QTest::qWaitFor([modal] { return screenShows(modal); });
        saveScreenshot(step.screenshot);
        step.answer(modal);
    }

    const QWidget *m_log;
    QList<Step> m_steps;
    QTimer m_poll;
    QPointer<QWidget> m_last;
};

// The button of that text, without its mnemonic.
std::function<void(QWidget *)> pressButton(const QString &text)
{
    return [text](QWidget *box) {
        for (QAbstractButton *button : static_cast<QMessageBox *>(box)->buttons()) {
            if (button->text().remove(u'&') == text)
                button->click();
        }
    };
}

std::function<void(QWidget *)> chooseFolder(const QString &folder)
{
    return [folder](QWidget *dialog) {
        chooseInFileDialog(static_cast<QFileDialog *>(dialog), folder);
        static_cast<QDialog *>(dialog)->accept();
    };
}

void rejectDialog(QWidget *dialog)
{
    static_cast<QDialog *>(dialog)->reject();
}

} // namespace

class TestCaptureScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void questionsComeInFrontOfTheLog();

private:
    QPointer<DlgObjectMainWindow> m_window;
    QTemporaryDir m_dir;
};

void TestCaptureScreen::init()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(!rootWindowList("_NET_SUPPORTING_WM_CHECK").isEmpty(), "no window manager runs");
    // Off every window: no button shows itself under the pointer.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    QSettings().clear();
    // The program's own Save As dialog.
    WzProjectHost::install(std::make_unique<WzAppProjectHost>());
}

void TestCaptureScreen::cleanup()
{
    delete m_window.data();
    WzProjectHost::install(nullptr);
}

// A user without a camera captures from a watched folder into a new project, with the log open
// after an error: the question about the unsaved project, Save As, the folder chooser, the
// overwrite warning, the missing watched folder and the stopped capture all come in front of it.
void TestCaptureScreen::questionsComeInFrontOfTheLog()
{
    QSettings settings;
    useWatchedFolderWithoutCamera();
    // Long enough that a message naming a file in it must wrap in the dock.
    const QString watched = m_dir.filePath(QStringLiteral("watched_tethered_session_of_the_blue_mug_from_the_left"));
    const QString images = m_dir.filePath(QStringLiteral("captures"));
    QVERIFY(QDir().mkpath(watched) && QDir().mkpath(images));
    settings.setValue(QStringLiteral("capture/watchedfolder"), watched);

    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->loadDroppedImages(writeImages(m_dir.filePath(QStringLiteral("placeholders")), 12), -1);
    // Opened from the tool bar, as in a fresh home folder: among tabs, with its icon.
    action(*m_window, "Main_Capture")->trigger();
    auto *capture = qobject_cast<DockWidgetCapture *>(m_window->dock(DlgObjectMainWindow::DockCapture));
    QVERIFY(capture && capture->isVisible());
    QTRY_VERIFY(screenShows(m_window));
    saveScreenshot(QStringLiteral("capture-opened"));
    capture->tableConnectButton()->click();
    QTRY_VERIFY(capture->startButton()->isEnabled());
    // An error opens the log, which stays on top of the window.
    m_window->addLogMsg(QStringLiteral("Error triggering camera"), true);
    QWidget *log = m_window->captureLogWindow();
    QVERIFY(log && QTest::qWaitForWindowExposed(log));

    // Save first, then thought better of it.
    {
        QuestionSteps steps(log, {{QStringLiteral("capture-question"), pressButton(QStringLiteral("Save"))},
                                  {QStringLiteral("capture-saveas"), rejectDialog}});
        capture->startButton()->click();
        QVERIFY(steps.done());
        QCOMPARE(steps.inFront, (QList<bool>{true, true}));
        QCOMPARE(steps.painted, steps.inFront);
    }
    QVERIFY(m_window->project()->fileName().isEmpty());

    // A folder for the images instead.
    {
        QuestionSteps steps(log, {{QStringLiteral("capture-question"), pressButton(QStringLiteral("Choose Folder..."))},
                                  {QStringLiteral("capture-folder"), chooseFolder(images)}});
        capture->startButton()->click();
        QVERIFY(steps.done());
        QCOMPARE(steps.inFront, (QList<bool>{true, true}));
        QCOMPARE(steps.painted, steps.inFront);
    }
    QTRY_VERIFY(capture->statusLabel()->text().startsWith(QStringLiteral("Download Image")));
    capture->abortButton()->click();

    // Named by a pattern whose files are there already.
    settings.setValue(QStringLiteral("capture/renamefiles"), true);
    settings.setValue(QStringLiteral("capture/renamepattern"), QStringLiteral("'shot_' + column + '.jpg'"));
    writeWholeFile(QDir(images).filePath(QStringLiteral("shot_0.jpg")), noisyJpeg(1));
    {
        QuestionSteps steps(log, {{QStringLiteral("capture-overwrite"), pressButton(QStringLiteral("No"))}});
        capture->startButton()->click();
        QVERIFY(steps.done());
        QCOMPARE(steps.inFront, QList<bool>{true});
        QCOMPARE(steps.painted, steps.inFront);
    }
    settings.setValue(QStringLiteral("capture/renamefiles"), false);

    // The watched folder moved away after it was chosen.
    const QString away = m_dir.filePath(QStringLiteral("away"));
    QVERIFY(QDir().rename(watched, away));
    {
        QuestionSteps steps(log, {{QStringLiteral("capture-missingfolder"), pressButton(QStringLiteral("OK"))}});
        capture->startButton()->click();
        QVERIFY(steps.done());
        QCOMPARE(steps.inFront, QList<bool>{true});
        QCOMPARE(steps.painted, steps.inFront);
    }
    QVERIFY(QDir().rename(away, watched));
    capture->updateButtons();

    // A shot that never becomes whole stops the run; the message says so in front of the log.
    capture->startButton()->click();
    WzTurntableSequence *sequence = WzTurntableSequence::ofProject(m_window->project());
    QVERIFY(sequence);
    sequence->setFileCheckInterval(quickFileCheckMs);
    sequence->setIncompleteFileTimeout(quickFileCheckMs * 5);
    const QByteArray shot = noisyJpeg(2);
    writeWholeFile(QDir(watched).filePath(QStringLiteral("IMG_0001.JPG")), shot.left(shot.size() / 2));
    QTRY_VERIFY(capture->statusLabel()->text().startsWith(QStringLiteral("Aborted:")));
    // The reason wraps in the dock, whole.
    QLabel *status = capture->statusLabel();
    QTRY_VERIFY2(
        status->height() >= status->heightForWidth(status->width()),
        qPrintable(QStringLiteral("%1 of %2 px").arg(status->height()).arg(status->heightForWidth(status->width()))));
    auto *stopped = capture->findChild<QMessageBox *>(QStringLiteral("captureStoppedMessage"));
    QVERIFY(stopped && QTest::qWaitForWindowExposed(stopped));
    QTRY_VERIFY(inFrontOfTheLog(stopped, log));
    QTRY_VERIFY(screenShows(stopped));
    saveScreenshot(QStringLiteral("capture-stopped"));
    stopped->button(QMessageBox::Ok)->click();
}

RTV_MAINWINDOW_TEST_MAIN(TestCaptureScreen)
#include "tst_capturescreen.moc"
