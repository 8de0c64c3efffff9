#pragma once

#include "support/projecttestsupport.h"

#include "config/rtvconfigobject.h"
#include "project/wzobjectprojectcontroller.h"

#include <QTest>

#include <functional>

// One edit through the controller, as a row of a command table.
using ControllerEdit = std::function<void(WzObjectProjectController &)>;
Q_DECLARE_METATYPE(ControllerEdit)

// Writes every setting the commands write with the value it reads, so that a command writing a
// default back leaves the document as it found it.
inline void writeAllSettings(RtvConfigObject *config)
{
    RtvConfigObjectInput *input = config->input();
    input->setColumns(input->columns());
    input->setRows(input->rows());
    input->setStates(input->states());
    input->setAnimations(input->animations());
    input->setInputType(input->inputType());
    input->setSequencePattern(input->sequencePattern());
    input->setModelFilename(QStringLiteral("model.obj"));
    RtvConfigObjectProjectSettings *settings = config->projectSettings();
    settings->setLanguage(QStringLiteral("en"));
    settings->setTranslateHotspotMedia(settings->translateHotspotMedia());
    settings->setTranslationsPath(settings->translationsPath());
    settings->setTranslationsNames(settings->translationsNames());
    settings->setTranslationsEnabled(settings->translationsEnabled());
    RtvConfigObjectControl *control = config->control();
    control->setStartColumn(0);
    control->setStartRow(0);
    control->setStartState(0);
    control->setControlType(control->controlType());
    control->setWrapHorizontal(control->wrapHorizontal());
    control->setReverseHorizontal(control->reverseHorizontal());
    control->setWrapVertical(control->wrapVertical());
    control->setReverseVertical(control->reverseVertical());
    control->setSwapVerticalHorizontal(control->swapVerticalHorizontal());
    control->setAllowZoom(control->allowZoom());
    control->setZoomDefault(control->zoomDefault());
    control->setZoomMaxUnit(control->zoomMaxUnit());
    control->setZoomMax(2.0);
    control->setZoomMaxPixels(2.0);
    control->setCenterX(0);
    control->setCenterY(0);
    control->setAutoMoveMode(control->autoMoveMode());
    control->setPanMin(control->panMin());
    control->setPanMax(control->panMax());
    control->setTiltMin(control->tiltMin());
    control->setTiltMax(control->tiltMax());
    RtvConfigObjectUserdata *userdata = config->userdata();
    userdata->setTitle(QStringLiteral("Shoe"));
    userdata->setDescription(QStringLiteral("A shoe"));
    userdata->setAuthor(QStringLiteral("Me"));
    userdata->setDateTime(QStringLiteral("today"));
    userdata->setCopyright(QStringLiteral("(c)"));
    userdata->setSource(QStringLiteral("camera"));
    userdata->setInformation(QStringLiteral("info"));
    userdata->setComment(QStringLiteral("none"));
    RtvConfigObjectImageProcessing *processing = config->imageProcessing();
    RtvConfigObjectCrop *crop = processing->crop();
    crop->setEnable(false);
    crop->setXpos(100);
    crop->setYpos(200);
    crop->setWidth(1000);
    crop->setHeight(500);
    crop->setOrientation(0);
    crop->setBgColor(crop->bgColor());
    crop->setBgTransparent(false);
    RtvConfigObjectLevels *levels = processing->levels();
    levels->setEnable(false);
    levels->setBlackPoint(0);
    levels->setGamma(1.0f);
    levels->setWhitePoint(255);
    levels->setNeutralColorRed(1.0f);
    levels->setNeutralColorGreen(1.0f);
    levels->setNeutralColorBlue(1.0f);
    RtvConfigObjectSharpen *sharpen = processing->sharpen();
    sharpen->setEnable(false);
    sharpen->setAmount(sharpen->amount());
    sharpen->setRadius(sharpen->radius());
    sharpen->setThreshold(sharpen->threshold());
    RtvConfigObjectMasks *masks = processing->masks();
    masks->setEnable(false);
    masks->setFeather(0);
    masks->setColor(masks->color());
    masks->setMaskTop(false);
    masks->setMaskBottom(false);
    masks->setMaskLeft(false);
    masks->setMaskRight(false);
    processing->transform()->setEnable(false);
    RtvConfigObjectTransform3D *transform3D = processing->transform()->transform3D();
    for (RtvConfigObject3DVector *vector : {transform3D->translation(), transform3D->rotation()}) {
        vector->setX(0);
        vector->setY(0);
        vector->setZ(0);
    }
    transform3D->setScale(1.0);
}

// A controller whose project is the new-project template with a grid of cols x rows whose
// images are named "0", "1", ... in list order, each 4000 x 3000.
inline void setUpController(WzObjectProjectController &controller, int columns = 4, int rows = 2)
{
    const WzObjectProjectSPtr project = controller.project();
    if (project->load(QStringLiteral(":/resources/new_project.rtvx"), WzProgressSPtr()) != 0)
        qFatal("template does not load");
    project->config()->input()->setColumns(columns);
    project->config()->input()->setRows(rows);
    project->setDimensions(columns, rows, 1, 1);
    writeAllSettings(project->config());
    for (int i = 0; i < columns * rows; ++i) {
        project->imageAt(i)->setFileName(QString::number(i));
        project->imageAt(i)->setSize(QSize(4000, 3000));
    }
}

// Everything an edit can change: the document (elements written into it, the processing time
// stamp left out: undo stamps it anew), the grid with image identities and sizes, the element
// list by identity and the output list.
inline QString projectState(WzObjectProject &project)
{
    project.writeElementsToConfig();
    QDomDocument copy = project.document().cloneNode(true).toDocument();
    const QDomNodeList stamps = copy.elementsByTagName(QStringLiteral("lastmodified"));
    for (int i = stamps.size() - 1; i >= 0; --i)
        stamps.at(i).parentNode().removeChild(stamps.at(i));
    QString state = canonicalXml(copy.documentElement());
    for (const WzObjectImageSPtr &image : project.imageList())
        state += QStringLiteral("|%1:%2:%3x%4")
                     .arg(image->fileName().isEmpty() ? QString() : QString::number(quintptr(image.data()), 16))
                     .arg(image->fileName())
                     .arg(image->size().width())
                     .arg(image->size().height());
    for (const WzObjectElementSPtr &element : project.elements())
        state += QStringLiteral("|e%1").arg(quintptr(element.data()), 0, 16);
    for (const auto *output : project.config()->output()->outputs())
        state += QStringLiteral("|o%1").arg(quintptr(output), 0, 16);
    return state;
}

// The two states around their first difference, for a readable failure.
inline QByteArray stateDifference(const QString &actual, const QString &expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 80);
    return (QStringLiteral("actual ...") + actual.mid(from, 200) + QStringLiteral("\n expected ...")
            + expected.mid(from, 200))
        .toUtf8();
}

#define COMPARE_STATE(actual, expected)                                                                                \
    QVERIFY2((actual) == (expected), stateDifference((actual), (expected)).constData())

// Applies the edit, undoes every step it pushed, redoes them: the project must be as before
// after the undo and as after the edit after the redo. Returns the number of undo steps.
inline int checkUndoRedo(WzObjectProjectController &controller, const ControllerEdit &edit)
{
    WzObjectProject &project = *controller.project();
    QUndoStack *stack = controller.undoStack();
    const int start = stack->index();
    const QString before = projectState(project);
    edit(controller);
    const QString after = projectState(project);
    const int steps = stack->index() - start;
    [&] { QVERIFY2(after != before, "the edit changed nothing"); }();
    stack->setIndex(start);
    [&] { COMPARE_STATE(projectState(project), before); }();
    stack->setIndex(start + steps);
    [&] { COMPARE_STATE(projectState(project), after); }();
    return steps;
}
