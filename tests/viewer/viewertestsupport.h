/*
 * Builds a small project of generated pictures on disk and a shown viewer for it, so that a test
 * can act on either through the real signals. The constructor does the whole set-up in a fixed
 * order: load a template, size the grid, write and assign one PNG per cell, wait for the
 * thumbnails, then create, connect and show the viewer. From then on an edit signalled by the
 * viewer goes to a controller slot, and the project's change signals bring the result back to the
 * viewer. Tests may also call the controller or its undo stack directly and watch the viewer
 * follow.
 */
#pragma once

#include "project/wzobjectprojectcontroller.h"
#include "viewer/rulerwidget.h"
#include "viewer/wzobjectimageviewer.h"
#include "viewer/wzobjectviewer.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>

// A generated project of flat-coloured images and a viewer wired to the project's controller
// the way the main window wires them.
struct ViewerFixture
{
    // Declared first and so destroyed last: the picture files stay on disk while the viewer,
    // project and controller are taken down.
    QTemporaryDir dir;
    std::unique_ptr<WzObjectProjectController> controller;
    WzObjectProjectSPtr project;
    std::unique_ptr<WzObjectViewer> viewer;

    // The colour of the image at a grid position, distinct per cell.
    static QColor cellColour(int column, int row) { return QColor::fromHsv((column * 47 + row * 131) % 360, 200, 220); }

    // The defaults give 4 x 2 x 1 = 8 pictures of 400 x 300. The viewer has been told to show when
    // this returns, but its window may not be exposed yet; a test that needs that waits for it.
    explicit ViewerFixture(int columns = 4, int rows = 2, QSize imageSize = QSize(400, 300), int states = 1)
    {
        controller = std::make_unique<WzObjectProjectController>();
        project = controller->project();
        // A constructor cannot return a failure, so a result other than 0 ends the test program
        // here.
        if (project->load(QStringLiteral(":/resources/new_project.rtvx"), WzProgressSPtr()) != 0)
            qFatal("template does not load");
        project->setDimensions(columns, rows, states, 1);
        for (int state = 0; state < states; ++state) {
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column) {
                    QImage picture(imageSize, QImage::Format_RGB32);
                    // The state plays no part in the colour: cell (1, 1) has hue (47 + 131) % 360
                    // = 178 in each state, so colour alone cannot tell two states apart.
                    picture.fill(cellColour(column, row));
                    // The name runs state, row, column, while image() takes column, row, state:
                    // column 2, row 1, state 0 is image_0_1_2.png.
                    const QString path =
                        dir.filePath(QStringLiteral("image_%1_%2_%3.png").arg(state).arg(row).arg(column));
                    picture.save(path);
                    project->image(column, row, state, 0)->setFileName(path);
                }
            }
        }
        // As a project opens in the window: the thumbnail work reads the pictures' size.
        project->loadThumbnails(WzProgressSPtr());
        project->waitForThumbnails();
        viewer = std::make_unique<WzObjectViewer>(project, nullptr);
        // Connected only now, so the project signals of the set-up above do not reach the viewer
        // by these connections.
        connectToController();
        viewer->resize(1000, 800);
        viewer->show();
    }

    // The viewer goes while the project and controller it is connected to still exist, whatever
    // the order of the members.
    ~ViewerFixture() { viewer.reset(); }

    // Call it once per viewer: a second call would double each connection, and one edit would then
    // run its slot twice.
    void connectToController()
    {
        WzObjectViewer *v = viewer.get();
        WzObjectProjectController *c = controller.get();
        WzObjectProject *p = project.data();
        QObject::connect(v, &WzObjectViewer::signalCreateObjectElement, c,
                         &WzObjectProjectController::slotCreateObjectElement);
        QObject::connect(v, &WzObjectViewer::signalModifyObjectElement, c,
                         &WzObjectProjectController::slotModifyObjectElement);
        QObject::connect(v, &WzObjectViewer::signalDeleteObjectElement, c,
                         &WzObjectProjectController::slotDeleteObjectElement);
        QObject::connect(v, &WzObjectViewer::signalAddGuide, c, &WzObjectProjectController::slotAddGuide);
        QObject::connect(v, &WzObjectViewer::signalModifyGuide, c, &WzObjectProjectController::slotModifyGuide);
        QObject::connect(v, &WzObjectViewer::signalDeleteGuide, c, &WzObjectProjectController::slotDeleteGuide);
        QObject::connect(v, &WzObjectViewer::signalModifyGlobalGuides, c,
                         &WzObjectProjectController::slotModifyGlobalGuides);
        QObject::connect(v, &WzObjectViewer::signalModifyCrop, c, &WzObjectProjectController::slotModifyCrop);
        QObject::connect(v, &WzObjectViewer::signalModifyCropObject, c,
                         &WzObjectProjectController::slotModifyCropObject);
        QObject::connect(v, &WzObjectViewer::signalModifyLevels, c, &WzObjectProjectController::slotModifyLevels);
        QObject::connect(v, &WzObjectViewer::signalModifySharpen, c, &WzObjectProjectController::slotModifySharpen);
        QObject::connect(v, &WzObjectViewer::signalModifyMasks, c, &WzObjectProjectController::slotModifyMasks);
        QObject::connect(v, &WzObjectViewer::signalEnableTransformations, c,
                         &WzObjectProjectController::slotEnableTransformations);
        QObject::connect(v, &WzObjectViewer::signalModifyIndividualTransform, c,
                         &WzObjectProjectController::slotModifyIndividualTransform);
        QObject::connect(v, &WzObjectViewer::signalModifyDewobbleTransform, c,
                         &WzObjectProjectController::slotModifyDewobbleTransform);
        QObject::connect(v, &WzObjectViewer::signalBeginUndoMacro, c, &WzObjectProjectController::slotBeginUndoMacro);
        QObject::connect(v, &WzObjectViewer::signalEndUndoMacro, c, &WzObjectProjectController::slotEndUndoMacro);
        QObject::connect(p, &WzObjectProject::objectProjectChanged, v, &WzObjectViewer::projectChanged);
        QObject::connect(p, &WzObjectProject::currentViewChanged, v, &WzObjectViewer::updateCurrentView);
        QObject::connect(p, &WzObjectProject::inputModified, v, &WzObjectViewer::projectInputModified);
        QObject::connect(p, &WzObjectProject::guidesChanged, v, &WzObjectViewer::updateGuides);
        QObject::connect(p, &WzObjectProject::masksChanged, v, &WzObjectViewer::updateMaskPolys);
        QObject::connect(p, &WzObjectProject::cropChanged, v, &WzObjectViewer::updateCrop);
        QObject::connect(p, &WzObjectProject::imageSizeChanged, v, &WzObjectViewer::updateImageSize);
        QObject::connect(p, &WzObjectProject::transformationsChanged, v, &WzObjectViewer::updateTransformations);
        QObject::connect(p, &WzObjectProject::activeObjectElementChanged, v,
                         &WzObjectViewer::activeObjectElementChanged);
        QObject::connect(p, &WzObjectProject::updateImage, v, qOverload<bool>(&WzObjectViewer::updateViewer));
        // Second connection of inputModified: Qt calls slots in the order they were connected, so
        // projectInputModified runs before this update.
        QObject::connect(p, &WzObjectProject::inputModified, v, qOverload<bool>(&WzObjectViewer::updateViewer));
        // indexChanged also comes when a new command is pushed, not just on undo and redo.
        QObject::connect(c->undoStack(), &QUndoStack::indexChanged, v, &WzObjectViewer::undoRedo);
    }

    // The viewer keeps ownership of what frame() and canvas() return; don't hold the pointers
    // beyond the fixture.
    WzObjectImageViewer *frame() const { return viewer->imageViewer(); }
    WzObjectImageWidget *canvas() const { return viewer->imageViewer()->canvas(); }
    QUndoStack *undoStack() const { return controller->undoStack(); }

    // Runs the viewer's timer until the view shows the image of that cell.
    bool waitForImage(int column, int row, int state = 0)
    {
        const QList<float> wanted{float(column), float(row), float(state), 0};
        // The position alone is not enough; the frame must also have a visible image. Events are
        // processed while waiting, and after 3 seconds the result is false, so callers must check
        // it.
        return QTest::qWaitFor([&] { return viewer->mainImagePosition() == wanted && frame()->visibleImage(); }, 3000);
    }
};
