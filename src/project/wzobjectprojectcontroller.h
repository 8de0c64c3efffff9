#pragma once

#include "config/vocabulary/skinvocabulary.h"
#include "project/wzcustompropertycommands.h"
#include "project/wzelementcommands.h"
#include "project/wzinputcommands.h"
#include "project/wzprocessingcommands.h"

#include <QDomNode>
#include <QObject>
#include <QPointer>
#include <QUndoStack>

#include <functional>

class QWidget;
class RtvConfigObjectOutputItem;

// The only writer of project edits. It owns the window's project and its undo stack; every
// slot builds one command, gives it its text and pushes it, so the slot returns with the
// project changed and its change signals sent. It also saves the project and keeps the list of
// recent files.
class WzObjectProjectController : public QObject
{
    Q_OBJECT

public:
    explicit WzObjectProjectController(QObject *parent = nullptr);
    ~WzObjectProjectController() override;

    WzObjectProjectSPtr project() const { return m_project; }
    QUndoStack *undoStack() const { return m_undoStack; }
    bool isUndoStackClean() const;
    // No command pushed yet and nothing in the project: the window can be reused.
    bool isUntouched() const;

    // Adds an image file to the grid as one undoable step.
    void insertImageFile(const QString &fileName, const WzProgressSPtr &progress, int index, bool columnOverflow);
    bool saveProject();
    bool saveProjectAs();
    // Save As with the dialog at start (a file or a folder); the project's own name when empty.
    bool saveProjectAs(const QString &start);
    void addToRecentFiles(const QString &fileName);
    // Takes a file off the recent list, as it is listed.
    void removeFromRecentFiles(const QString &fileName);
    // Hands over what a field of the window still holds before a save; its false (a value the
    // field does not take, which the user was told of) stops the save.
    void setPendingEditsCommit(std::function<bool()> commit) { m_commitPendingEdits = std::move(commit); }

signals:
    void signalOpenProperties();
    void signalRecentFilesChanged();
    // The project was written to its file, perhaps under a new name.
    void signalProjectSaved();

public slots:
    void clearUndoStack();
    void slotBeginUndoMacro(const QString &text);
    void slotEndUndoMacro();
    void slotAddUndoDummy(const QString &text);

    void slotModifyProjectSettings(WzProjectSettings *modifiedSettings);
    void slotModifyObjectInput(const QString &text, WzObjectInput *editedInput, InputProperty modifiedProp);
    // Names the grid's images from the sequence pattern as one undoable step.
    void slotApplySequencePattern(const QString &text);
    void slotReplaceInputImage(const WzObjectImageSPtr &img, const QString &filename);
    void slotInsertInputImage(const WzObjectImageSPtr &img, int index, bool columnOverflow);
    void slotRemoveInputImage(const WzObjectImageSPtr &img);
    void slotSwapInputImages(const QString &text, const WzObjectImageSPtr &img1, const WzObjectImageSPtr &img2);
    void slotMoveInputImages(const QString &text, const WzObjectImages &images, int index);
    void slotCreateObjectElement(const QString &text, const WzObjectElementSPtr &objectEl, bool openProperties = true);
    void slotModifyObjectElement(const QString &text, const WzObjectElementSPtr &objectElOld,
                                 const WzObjectElementSPtr &objectElNew, ObjectElementProperty objectElProp);
    void slotDeleteObjectElement(const QString &text, const WzObjectElementSPtr &objectEl);
    void slotModifyUserdata(WzUserdata *editedUserdata, const QString &text);
    void slotModifyViewingParameters(WzViewingParameters *editedViewingParameters, ViewingParametersProperty vpProp,
                                     const QString &text);
    void slotModifyCropObject(const QString &text, WzObjectCrop *modifiedCrop, CropProperty modifiedProp);
    void slotModifyCrop(const QString &text, int x, int y, int width, int height, CropProperty modifiedProp);
    void slotModifyLevels(const QString &text, WzObjectLevels *modifiedLevels, LevelsProperty modifiedProp);
    void slotModifySharpen(const QString &text, WzObjectSharpen *modifiedSharpen, SharpenProperty modifiedProp);
    void slotModifyMasks(const QString &text, WzObjectMasks *modifiedMasks, MasksProperty modifiedProp);
    void slotEnableTransformations(const QString &text, bool enabled);
    void slotModifyIndividualTransform(const QString &text, int offsetX, int offsetY, int column, int row, int state,
                                       bool mergable);
    void slotModifyDewobbleTransform(const QString &text, int anchorImage, int majorOffX, int majorOffY, int minorOffX,
                                     int minorOffY, int rowOffX, int rowOffY, int row, int state, bool mergable);
    void slotModify3dTransform(const QString &text, double translationX, double translationY, double translationZ,
                               double rotationX, double rotationY, double rotationZ, double scale,
                               Transform3DProperty prop);
    void slotAddGuide(const QString &text, WzGuide *guide);
    void slotModifyGuide(const QString &text, WzGuide *modifiedGuide);
    void slotDeleteGuide(const QString &text, WzGuide *guide);
    void slotModifyGlobalGuides(const QString &text, Qt::Orientation orientation, const QString &guidesString);
    void slotCreateOutput(RtvConfigObjectOutputItem *outputConfig, const QDomNode &node, const QString &text);
    void slotDeleteOutput(RtvConfigObjectOutputItem *outputConfig, const QString &text);
    void slotModifyOutput(RtvConfigObjectOutputItem *outputConfig, RtvConfigObjectOutputItem *modifiedOutputConfig,
                          ObjectOutputProperty editedProperty, const QString &text);
    void slotCustomPropertiesAddProp(const QString &varName, SkinVariableType varType, const QString &description,
                                     SkinVariablePropertyType propType, const QString &defaultValue);
    void slotCustomPropertiesModifyProp(const QString &varName, const QString &newDescription,
                                        const QString &newDefaultValue, bool description);
    void slotCustomPropertiesDeleteProp(const QString &varName);
    void slotCustomPropertiesModifyUserdataCustomProp(const QString &varName, const QString &value);
    void slotSetNimbraId(const QString &newNimbraId, const QString &newAccountId);

private:
    void push(QUndoCommand *command, const QString &text);
    QWidget *dialogParent() const;
    void fitEmptyCrop();

    WzObjectProjectSPtr m_project;
    QPointer<QUndoStack> m_undoStack;
    QPointer<QObject> m_mainWindow;
    std::function<bool()> m_commitPendingEdits;
    int m_macroDepth = 0;
};
