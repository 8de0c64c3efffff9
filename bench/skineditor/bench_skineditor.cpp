// Times the skin editor window, offscreen and driven as a user drives it, on generated skins
// of 100, 1,000, 5,000 and 50,000 elements: opening the file, selecting everything, a
// Right-arrow move of the selection (one undo step), its undo and redo (each the median of
// five), a Right-arrow move of one element (the median of 25), saving, and the live preview's work (the copy the
// window's thread takes, and the worker's writing of the player files from it); the largest skin only for opening and
// the one-element move. Each step includes the event-loop passes it causes (refreshes and repaints). The skins mix
// element kinds: one element in ten is a container, containers nest three levels deep, every other element has actions
// and every fifth a logic block. Prints the times, the ratios the editor aims at, the peak memory and the load average;
// asserts nothing.
#include "../common/benchsilentprompts.h"
#include "../common/benchskinfile.h"
#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/skin.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/preview/skinpreview.h"
#include "skineditor/preview/updatepreviewworker.h"
#include "skineditor/search/widgets/dlgskinsearch.h"
#include "skineditor/window/dialogskin2.h"
#include "skineditor/window/skineditorfiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWebEnginePage>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// Quick steps are timed this often and the median taken.
constexpr int QuickRepeats = 25;
// The select-all move, its undo and its redo are timed this often and the median taken.
constexpr int SelectionRepeats = 5;
// The one-element move with the window's other views open is timed this often and the median
// taken: each waits for the live preview to show the move, which takes seconds at 5,000 elements.
constexpr int WindowRepeats = 7;

void settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    settle();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The CPU time the window's thread has spent, in milliseconds: the other threads (the live
// preview's worker, the web engine) and the waits for timers do not count.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop until done() holds.
void settleUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QByteArray statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "?";
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed();
    }
    return "?";
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    const QList<QByteArray> fields = file.readLine().split(' ');
    return fields.size() >= 3 ? fields[0] + ' ' + fields[1] + ' ' + fields[2] : QByteArray("?");
}

struct Times
{
    int elements = 0;
    double open = 0, selectAll = 0, moveAll = 0, undo = 0, redo = 0, moveOne = 0, save = 0;
    double previewSnapshot = 0, previewFiles = 0;
    // A one-element move with the live preview and the search window open, as the window's
    // thread's CPU time until every view has caught up with it.
    double moveOneWindow = 0;
    int undoSteps = 0;
};

// The Right-arrow move of the selected element with the live preview and the search window
// (finding the element's ID) open, the median of WindowRepeats: the window's thread's CPU time
// from the key press until the views have caught up with it and the preview has taken its copy
// of the skin. What the preview's worker and web page do with the copy runs on their own
// threads, apart from the page's loading, which is left to finish before the next key press
// with the search window's quiet period, and not timed.
double moveWithViewsOpen(DialogSkin2 &window)
{
    int pageLoads = 0;
    int previewCopies = 0;
    window.action("SkinEditor_LivePreview")->trigger();
    SkinPreview *preview = window.livePreview();
    QObject::connect(preview->page(), &QWebEnginePage::loadFinished, [&pageLoads] { ++pageLoads; });
    QObject::connect(preview, &SkinPreview::signalUpdateFiles, [&previewCopies] { ++previewCopies; });
    window.action("SkinEditor_Find")->trigger();
    const QTimer *searchQuietPeriod = window.searchDialog()->findChild<QTimer *>(QStringLiteral("searchTimer"));
    std::vector<double> moves;
    for (int i = 0; i < WindowRepeats; ++i) {
        settleUntil([&] { return pageLoads >= previewCopies && previewCopies > 0 && !searchQuietPeriod->isActive(); });
        const int copies = previewCopies;
        const double start = threadCpuMs();
        QTest::keyClick(window.canvas(), Qt::Key_Right);
        settleUntil([&] { return previewCopies > copies; });
        settle();
        moves.push_back(threadCpuMs() - start);
    }
    settleUntil([&] { return pageLoads >= previewCopies; });
    preview->close();
    window.searchDialog()->close();
    settle();
    return median(moves);
}

// Sizes above this are timed only for opening and a one-element move: the other steps at
// that size would make a run too long to repeat.
constexpr int FullStepsUpTo = 5000;

Times measure(int count, const QDir &work)
{
    Times t;
    t.elements = count;
    const QString path = work.absoluteFilePath(QStringLiteral("skin%1.wzsk").arg(count));
    BenchSkinFile::writeSkin(count, path);

    BenchSilentPrompts prompts;
    auto *window = new DialogSkin2(nullptr, {}, false, false, {}, &prompts);
    window->show();
    settle();
    t.open = timed([&] { window->files()->loadFile(path); });

    QUndoStack *stack = window->undoStack();
    SkinEditor2 *canvas = window->canvas();
    const bool allSteps = count <= FullStepsUpTo;
    if (allSteps) {
        t.selectAll = timed([&] { window->action("actionSelectAll")->trigger(); });
        std::vector<double> moves, undos, redos;
        for (int i = 0; i < SelectionRepeats; ++i) {
            const int before = stack->count();
            moves.push_back(timed([&] { QTest::keyClick(canvas, Qt::Key_Right); }));
            t.undoSteps = stack->count() - before;
            undos.push_back(timed([&] { window->action("actionUndo")->trigger(); }));
            redos.push_back(timed([&] { window->action("actionRedo")->trigger(); }));
        }
        t.moveAll = median(moves);
        t.undo = median(undos);
        t.redo = median(redos);
    }

    const SkinModel2SPtr model = window->model();
    SkinElementSPtr one = model->root();
    while (!one->children.isEmpty())
        one = one->children.last();
    model->selectOnly(one);
    settle();
    std::vector<double> moves;
    for (int i = 0; i < QuickRepeats; ++i)
        moves.push_back(timed([&] { QTest::keyClick(canvas, Qt::Key_Right); }));
    t.moveOne = median(moves);

    if (allSteps)
        t.moveOneWindow = moveWithViewsOpen(*window);

    if (allSteps) {
        t.save = timed([&] { window->files()->saveFile(); });

        // The live preview's copy as its timer takes it, then the worker's part, here in line.
        QTemporaryDir previewFolder(work.absoluteFilePath(QStringLiteral("preview-XXXXXX")));
        UpdatePreviewWorker worker(previewFolder.path(), {});
        QSharedPointer<Skin> snapshot;
        t.previewSnapshot = timed([&] { snapshot = model->independentCopy(); });
        t.previewFiles = timed([&] { worker.generatePreviewFiles(snapshot); });
    }

    window->close();
    delete window;
    settle();
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The live preview runs the web engine, which draws without a GPU offscreen and, run as
    // root (as on CI), needs its sandbox off; the page shows only the benchmark's own skin.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Settings, recent files and caches of the window go to a home of the benchmark's own.
    QTemporaryDir work(QDir::temp().absoluteFilePath(QStringLiteral("rtv-bench-skineditor-XXXXXX")));
    const QByteArray home = work.path().toUtf8();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CACHE_HOME", home + "/cache");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("rotavista-bench"));
    registerConfigEnumerations();
    fillSkinVocabulary();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    const QByteArray loadBefore = loadAverage();
    std::printf("load average before: %s\n", loadBefore.constData());
    std::printf("%8s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s %6s %10s\n", "elements", "open", "sel.all", "move all",
                "undo", "redo", "move one", "win.move", "save", "prev.copy", "prev.files", "steps", "peak RSS");
    // The sizes may be given as arguments; each ratio is printed when the sizes it needs were run.
    std::vector<int> sizes{100, 1000, 5000, MaxSkinElements};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes.push_back(QByteArray(argv[i]).toInt());
    }
    QHash<int, Times> bySize;
    for (const int count : sizes) {
        const Times t = measure(count, QDir(work.path()));
        bySize.insert(count, t);
        std::printf("%8d %9.1f %9.1f %9.1f %9.1f %9.1f %9.2f %9.2f %9.1f %9.1f %9.1f %6d %10s\n", t.elements, t.open,
                    t.selectAll, t.moveAll, t.undo, t.redo, t.moveOne, t.moveOneWindow, t.save, t.previewSnapshot,
                    t.previewFiles, t.undoSteps, statusField("VmHWM:").constData());
        std::fflush(stdout);
    }
    std::printf("(times in ms; \"move one\" is the median of %d, \"move all\", \"undo\" and \"redo\" of %d;\n"
                " \"win.move\" the one-element move with the live preview and the search window open, the\n"
                " window's thread's CPU time until they have caught up, median of %d;\n"
                " \"steps\" the undo steps of the select-all move; beyond %d elements only opening and\n"
                " the one-element move are timed)\n",
                QuickRepeats, SelectionRepeats, WindowRepeats, FullStepsUpTo);
    const auto ratio = [&bySize](const char *label, int over, int under, double Times::*step, const char *goal) {
        if (bySize.contains(over) && bySize.contains(under))
            std::printf("%-34s %6.2f (goal %s)\n", label, bySize[over].*step / (bySize[under].*step), goal);
    };
    ratio("one-element move 5000 / 100:", 5000, 100, &Times::moveOne, "<= 3");
    ratio("same, views open, 5000 / 100:", 5000, 100, &Times::moveOneWindow, "<= 3");
    ratio("select-all move 5000 / 1000:", 5000, 1000, &Times::moveAll, "<= 6");
    ratio("open 10000 / 5000:", MaxSkinElements, 5000, &Times::open, "near 2");
    ratio("one-element move 10000 / 100:", MaxSkinElements, 100, &Times::moveOne, "none: how it grows");
    if (bySize.contains(5000)) {
        std::printf("%-34s %6.2f (goal <= 1)\n",
                    "select-all move / save at 5000:", bySize[5000].moveAll / bySize[5000].save);
        std::printf("%-34s %6.3f (goal <= 0.1)\n",
                    "preview copy / save at 5000:", bySize[5000].previewSnapshot / bySize[5000].save);
    }
    std::printf("load average after: %s\n", loadAverage().constData());
    return 0;
}
