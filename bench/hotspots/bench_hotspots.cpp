// Times a hotspot title typed in the main window, offscreen and driven as a user drives it, in
// projects of 24 photographs with 500, 2,500 and 8,000 point hotspots (each on three of them): clicking into the title
// field of one hotspot and typing a word (each key with the event-loop passes it causes), and
// Ctrl+S, which takes the title in and saves the project (the median of 5 each). A typed title
// changes one hotspot, so both should stay near the same time whatever the number of hotspots;
// saving writes every hotspot, so Ctrl+S may grow with them in proportion, not faster. Prints
// the times and the ratios of the largest to the smallest project; asserts nothing.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "app/rotavistaapplication.h"
#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "docks/dockwidgetproperties.h"
#include "panels/hotspotpropertieswidget.h"
#include "panels/wzcommonhspropswidget.h"
#include "project/wzobjectproject.h"
#include "project/wzprojecthost.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Columns = 24;
constexpr int Repeats = 5;

// Every message to the standard error, every question unanswered.
class SilentHost : public WzProjectHost
{
public:
    void warning(const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "warning: %s: %s\n", qPrintable(title), qPrintable(text));
    }
    std::optional<bool> question(QWidget *, const QString &, const QString &) override { return std::nullopt; }
};

void settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A project of a row of small photographs and that many point hotspots, each on every eighth one.
QString writeProject(const QDir &folder, int hotspots)
{
    WzObjectProject project;
    project.load(QStringLiteral(":/resources/new_project.rtvx"), WzProgressSPtr());
    project.setDimensions(Columns, 1, 1, 1);
    for (int column = 0; column < Columns; ++column) {
        const QString name = QStringLiteral("photos/R0_C%1.jpg").arg(column + 1, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(folder.filePath(name))) {
            QImage photo(64, 48, QImage::Format_RGB32);
            photo.fill(QColor(column * 10, 90, 140));
            folder.mkpath(QStringLiteral("photos"));
            photo.save(folder.filePath(name));
        }
        project.imageAt(column)->setFileName(folder.filePath(name));
    }
    for (int h = 0; h < hotspots; ++h) {
        auto point = QSharedPointer<WzObjectElementPointHotspot>::create();
        point->id = QStringLiteral("Point%1").arg(h);
        point->title = QStringLiteral("Detail %1").arg(h);
        for (int column = h % 8; column < Columns; column += 8)
            point->points.append({column, 0, 0, 10 + h % 40, 10 + h % 30});
        project.elements().append(point);
    }
    const QString file = folder.filePath(QStringLiteral("hotspots_%1.rtvx").arg(hotspots));
    if (project.save(file, WzProgressSPtr()) != 0)
        qFatal("the project could not be written");
    return file;
}

struct Times
{
    double typing = 0;
    double handOver = 0;
    double save = 0;
};

Times measure(const QDir &folder, int hotspots)
{
    const QString file = writeProject(folder, hotspots);
    auto *window = new DlgObjectMainWindow;
    window->show();
    if (!QTest::qWaitForWindowExposed(window) || window->openProjectFile(file, false) != 0)
        qFatal("the project did not open");
    window->project()->waitForThumbnailJobs();
    const WzObjectProjectSPtr project = window->project();
    project->setActiveObjectElement(project->elements().at(hotspots / 2));
    auto *properties = qobject_cast<DockWidgetProperties *>(window->dock(DlgObjectMainWindow::DockProperties));
    properties->setActivePanel(PanelHotspot);
    settle();
    auto *panel = qobject_cast<HotspotPropertiesWidget *>(properties->panel(PanelHotspot));
    QLineEdit *title = panel->commonFields()->titleEdit->lineEdit();
    std::vector<double> typing;
    std::vector<double> handOver;
    std::vector<double> saving;
    const auto timed = [](std::vector<double> &times, const std::function<void()> &step) {
        QElapsedTimer timer;
        timer.start();
        step();
        settle();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    };
    for (int run = 0; run < Repeats; ++run) {
        timed(typing, [title] {
            QTest::mouseClick(title, Qt::LeftButton);
            QTest::keyClick(title, Qt::Key_End);
            QTest::keyClicks(title, QStringLiteral(" new"));
        });
        // Tab leaves the field, which hands the title over: one undo step.
        timed(handOver, [title] { QTest::keyClick(title, Qt::Key_Tab); });
        timed(saving, [window] { QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier); });
        if (window->isWindowModified())
            qFatal("Ctrl+S left the project modified");
    }
    delete window;
    return {median(typing), median(handOver), median(saving)};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, (home.path() + QLatin1Char('/') + QLatin1String(variable)).toUtf8());
    RotavistaApplication app(argc, argv);
    fillSkinVocabulary();
    registerConfigEnumerations();
    WzProjectHost::install(std::make_unique<SilentHost>());
    QSettings().setValue(QStringLiteral("General/welcomescreen"), false);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, atoi(argv[i])));
    if (sizes.empty())
        sizes = {500, 2500, 8000};
    QTemporaryDir work;
    const QDir folder(work.path());
    std::printf("median of %d        typing ms      Tab ms    Ctrl+S ms\n", Repeats);
    std::vector<Times> all;
    for (const int size : sizes) {
        all.push_back(measure(folder, size));
        std::printf("%6d hotspots %12.1f %11.1f %12.1f\n", size, all.back().typing, all.back().handOver,
                    all.back().save);
        std::fflush(stdout);
    }
    if (all.size() > 1) {
        const double growth = double(sizes.back()) / sizes.front();
        std::printf("ratio (hotspots x%.0f) %7.2f %11.2f %12.2f\n", growth, all.back().typing / all.front().typing,
                    all.back().handOver / all.front().handOver, all.back().save / all.front().save);
    }
    return 0;
}
