// Times loading and saving object projects whose size grows tenfold: 360 images (36 columns x
// 10 rows) and 3,600 images (36 columns x 10 rows x 10 states), each with 200 hotspots (point
// and polygon hotspots with a point or polygon on every tenth image) and 20 mask polygons.
// Both sizes should take time in proportion to the number of images.
#include "config/configenumerations.h"
#include "config/rtvconfigobject.h"
#include "config/vocabulary/skinvocabulary.h"
#include "project/wzobjectproject.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Builds everything from the running image index i, which counts columns fastest, then rows, then
// states. Elements are appended to those the project already holds, so it is meant to run once for
// each project.
void fillProject(WzObjectProject &project, int states)
{
    project.setDimensions(36, 10, states, 1);
    // Read after setDimensions has sized the list: 360 images for each state.
    const int count = int(project.imageList().size());
    for (int i = 0; i < count; ++i)
        project.imageAt(i)->setFileName(
            QStringLiteral("shots/s%1/image_%2.jpg").arg(i / 360).arg(i % 360, 3, 10, QLatin1Char('0')));
    // Hotspot h starts at image h % 10 and takes every tenth one, so each image carries 20 of the
    // 200, whatever the number of states. Even h gives points and odd h polygons, so the two kinds
    // never share an image.
    for (int h = 0; h < 200; ++h) {
        if (h % 2 == 0) {
            auto point = QSharedPointer<WzObjectElementPointHotspot>::create();
            point->id = QStringLiteral("Point%1").arg(h);
            point->title = QStringLiteral("Detail %1").arg(h);
            // The index is split back into a position: i = 725 gives column 5, row 0 and state 2.
            for (int i = h % 10; i < count; i += 10)
                point->points.append({i % 36, (i / 36) % 10, i / 360, 100 + h, 200 - h});
            project.elements().append(point);
        } else {
            auto poly = QSharedPointer<WzObjectElementPolyHotspot>::create();
            poly->id = QStringLiteral("Poly%1").arg(h);
            for (int i = h % 10; i < count; i += 10) {
                auto item = std::make_unique<WzHotspotPolyItem>();
                item->column = i % 36;
                item->row = (i / 36) % 10;
                item->state = i / 360;
                item->polygons.append(QPolygon({QPoint(h, 10), QPoint(h + 50, 10), QPoint(h + 50, 90), QPoint(h, 90)}));
                // The hotspot owns its items through unique pointers, so item is empty after this.
                poly->polygons.push_back(std::move(item));
            }
            project.elements().append(poly);
        }
    }
    // Twenty masks at either size: unlike the hotspots' positions, they don't grow with the
    // states.
    for (int m = 0; m < 20; ++m) {
        auto mask = QSharedPointer<WzObjectElementMaskPoly>::create();
        mask->id = QStringLiteral("Mask%1").arg(m);
        mask->column = m;
        mask->reuseRow = true;
        mask->polygon = QPolygon({QPoint(0, 0), QPoint(-20, 300), QPoint(400, 300)});
        project.elements().append(mask);
    }
}

struct Times
{
    // Milliseconds, starting so high that the first run always replaces them.
    double save = 1e30;
    double load = 1e30;
    qint64 bytes = 0;
};

Times measure(const QString &folder, int states, int runs)
{
    Times times;
    // The state count in the name keeps the two sizes in separate files.
    const QString fileName = folder + QStringLiteral("/bench_%1.rtvx").arg(states);
    {
        // This scope destroys the saved project before any load is timed.
        WzObjectProject project;
        project.load(QStringLiteral(":/resources/new_project.rtvx"), WzProgressSPtr());
        fillProject(project, states);
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            if (project.save(fileName, WzProgressSPtr()) != 0)
                qFatal("save failed");
            times.save = std::min(times.save, timer.nsecsElapsed() / 1e6);
        }
    }
    times.bytes = QFileInfo(fileName).size();
    for (int run = 0; run < runs; ++run) {
        // A fresh project for each run, constructed before the timer starts.
        WzObjectProject project;
        QElapsedTimer timer;
        timer.start();
        if (project.load(fileName, WzProgressSPtr()) != 0)
            qFatal("load failed");
        times.load = std::min(times.load, timer.nsecsElapsed() / 1e6);
        // Checked after the time is taken, so it costs the result nothing; 220 is the 200 hotspots
        // and the 20 masks.
        if (project.imageList().size() != 360 * states || project.elements().size() != 220)
            qFatal("the project did not load whole");
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0beta"));
    registerConfigEnumerations();
    fillSkinVocabulary();
    // An argument that isn't a number counts as 0 and is raised to one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const Times small = measure(dir.path(), 1, runs);
    const Times large = measure(dir.path(), 10, runs);
    std::printf("best of %d runs        save ms    load ms    file KiB\n", runs);
    std::printf("360 images       %10.1f %10.1f %10lld\n", small.save, small.load, small.bytes / 1024);
    std::printf("3,600 images     %10.1f %10.1f %10lld\n", large.save, large.load, large.bytes / 1024);
    // With ten times the images, a ratio near 10 means time in proportion.
    std::printf("ratio            %10.2f %10.2f\n", large.save / small.save, large.load / small.load);
    return 0;
}
