#pragma once

#include "project/wzprojectcommand.h"

#include <QDomNode>

#include <array>

class RtvConfigObjectOutputItem;

struct WzUserdata
{
    QString title;
    QString description;
    QString author;
    QString dateTime;
    QString copyright;
    QString source;
    QString information;
    QString comment;
};

struct WzViewingParameters
{
    int startColumn = 0;
    int startRow = 0;
    int startState = 0;
    int controlType = 0;
    bool wrapHorizontal = true;
    bool reverseHorizontal = false;
    bool wrapVertical = false;
    bool reverseVertical = false;
    bool swapVerticalHorizontal = false;
    bool allowZoom = true;
    bool autoMoveMode = true;
    int zoomMaxUnit = 1;
    double zoomDefault = 1.0;
    double zoomMax = 2.0; // in the unit of zoomMaxUnit
    double centerX = 0.0;
    double centerY = 0.0;
    double panMin = 0.0;
    double panMax = 360.0;
    double tiltMin = 0.0;
    double tiltMax = 90.0;
};

enum ViewingParametersProperty : int {
    ViewNone,
    ViewDefaultView,
    ViewStartColumn,
    ViewStartRow,
    ViewStartState,
    ViewAllowZoom,
    ViewZoomDefault,
    ViewZoomMaxUnit,
    ViewZoomMax,
    ViewCenterX,
    ViewCenterY,
    ViewAutoMoveMode,
    ViewPanMin,
    ViewPanMax,
    ViewTiltMin,
    ViewTiltMax,
    ViewControlType,
    ViewWrapHorizontal,
    ViewReverseHorizontal,
    ViewWrapVertical,
    ViewReverseVertical,
    ViewSwapVerticalHorizontal,
};

// What an edit of a hotspot or mask element changed, chosen by the sender (the hotspot and mask
// panels, the canvas). It is also the command's id: see mergingElementEdits.
enum ObjectElementProperty : int {
    ElementNone = 0,
    ElementHotspotId = 3,
    ElementHotspotSkinId = 4,
    ElementHotspotTitle = 5,
    ElementHotspotDescription = 6,
    ElementHotspotLinkType = 7,
    ElementHotspotLinkTarget = 8,
    ElementHotspotTarget = 9,
    ElementHotspotReuseColumns = 10,
    ElementHotspotReuseRows = 11,
    ElementHotspotReuseStates = 12,
    ElementPointHotspotImage = 13,
    ElementPointHotspotWidth = 14,
    ElementPointHotspotHeight = 15,
    ElementHotspotPolygonChanged = 16, // a vertex dragged on the canvas
    ElementHotspotPolygonCreated = 17, // a polygon finished on the canvas
    ElementHotspotPolygonDeleted = 18, // a vertex or a whole polygon deleted on the canvas
    ElementPointHotspotPlacement = 19, // placed, moved, resized or removed on the canvas
    ElementHotspotDefaultColor = 20,
    ElementHotspotBackgroundColor = 21,
    ElementHotspotBorderColor = 22,
    ElementHotspotCustomPropertyValues = 23,
    ElementMaskReuseColumns = 28,
    ElementMaskReuseRows = 29,
    ElementMaskReuseStates = 30,
    ElementMaskPolygonChanged = 32, // a mask polygon edited on the canvas
};

// Element edits of which consecutive commands on one element make one undo step, so that
// typing a hotspot's description is undone at once.
inline constexpr std::array mergingElementEdits{ElementHotspotDescription};

// What an edit of an HTML5 output changed, chosen by the sender (the output panel, the output
// dock). It is also the command's id: see mergingOutputEdits.
enum ObjectOutputProperty : int {
    OutputNone = 0,
    OutputFilename = 1, // the player file, also the output folder from the dock
    OutputQuality = 2,
    OutputTileWidth = 3,
    OutputTileWidthAuto = 4,
    OutputImageFormat = 5,
    OutputImagePath = 6,
    OutputPreload = 7,
    OutputSkinFile = 8,          // the output's skin: the project also says outputSkinChanged
    OutputSkinConfiguration = 9, // the skin's configuration and exposed colours
    OutputLevels = 12,           // any change of the resolution levels
    OutputLevelTileEnabled = 13,
    OutputLevelTileSize = 14,
    OutputLevelTileFilename = 15,
    OutputMenuLinks = 19, // any change of the context menu links
    OutputAutoPlay = 21,
    OutputAutoPlaySpeed = 22,
    OutputAutoPlayDelay = 23,
    OutputTextEnabled = 24,
    OutputTextWidth = 25,
    OutputTextHeight = 26,
    OutputTextAuto = 27,
    OutputTextColor = 28,
    OutputTextWrap = 29,
    OutputTextBackground = 30,
    OutputTextBackgroundColor = 31,
    OutputTextBorder = 32,
    OutputTextBorderColor = 33,
    OutputTextBorderRadius = 34,
    OutputPolygonViewMode = 35,
    OutputPolygonBackgroundColor = 36,
    OutputPolygonBorderColor = 37,
    OutputSensitivity = 38,
    OutputInertia = 39,
    OutputLocked = 40,
    OutputDoubleClick = 41,
    OutputWheelLocked = 42,
    OutputWheelInvert = 43,
    OutputWheelSpeed = 44,
    OutputKeyboardLocked = 45,
    OutputHideAboutBox = 46,
    OutputFullscreenItem = 47,
    OutputHtmlEnabled = 48,
    OutputWindowWidth = 49,
    OutputWindowHeight = 50,
    OutputTemplate = 51,
    OutputTemplateValues = 52,
    OutputHtmlFilename = 53,
    OutputSvgToPng = 54,
    OutputSkinImagePath = 55,
    OutputAssets = 56,
    OutputTileOverlap = 57,
    OutputKeepAspectRatio = 73,
    OutputBackground = 74,
    OutputBackgroundColor = 75,
    OutputImageScaling = 76,
};

// Output edits of which consecutive commands on one output make one undo step: the number
// fields, whose every step would otherwise be an undo step of its own.
inline constexpr std::array mergingOutputEdits{
    OutputQuality,       OutputTileWidth,  OutputLevelTileSize, OutputAutoPlaySpeed,
    OutputAutoPlayDelay, OutputTextWidth,  OutputTextHeight,    OutputTextBorderRadius,
    OutputSensitivity,   OutputWheelSpeed, OutputWindowWidth,   OutputWindowHeight,
};

class CreateObjectElementUndoCommand : public WzProjectCommand
{
public:
    CreateObjectElementUndoCommand(const WzObjectProjectSPtr &project, const WzObjectElementSPtr &element,
                                   QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    WzObjectElementSPtr m_element;
};

class DeleteObjectElementUndoCommand : public WzProjectCommand
{
public:
    DeleteObjectElementUndoCommand(const WzObjectProjectSPtr &project, const WzObjectElementSPtr &element,
                                   QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    WzObjectElementSPtr m_element;
    int m_index = -1;
};

class ModifyObjectElementUndoCommand : public WzProjectCommand
{
public:
    ModifyObjectElementUndoCommand(const WzObjectProjectSPtr &project, const WzObjectElementSPtr &objectElOld,
                                   const WzObjectElementSPtr &objectElNew, ObjectElementProperty property,
                                   QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int id() const override { return m_property; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void emitChanged(WzObjectProject *project, const WzObjectElementSPtr &copy, bool masksFirst) const;

    WzObjectElementSPtr m_target;
    WzObjectElementSPtr m_old;
    WzObjectElementSPtr m_new;
    ObjectElementProperty m_property;
    bool m_reapply = false;
};

// The skin file that an output out of the project names beside the project, kept while an
// output command holds it: a Save As into another folder renames the skins of the outputs in
// the project only, so the output comes back naming the same file from the project's new folder.
class ParkedOutputSkin
{
public:
    void park(const WzObjectProject &project, RtvConfigObjectOutputItem *output);
    void restore(const WzObjectProject &project, RtvConfigObjectOutputItem *output) const;

private:
    QString m_file; // empty when the output names no skin beside the project
};

// The output commands own the item (or the modified copy) only while it is out of the project.
class CreateOutputUndoCommand : public WzProjectCommand
{
public:
    CreateOutputUndoCommand(const WzObjectProjectSPtr &project, RtvConfigObjectOutputItem *output, const QDomNode &node,
                            QUndoCommand *parent = nullptr);
    ~CreateOutputUndoCommand() override;
    void undo() override;
    void redo() override;

private:
    RtvConfigObjectOutputItem *m_output;
    QDomNode m_node;
    bool m_owned = false;
    ParkedOutputSkin m_parkedSkin;
};

class RemoveOutputUndoCommand : public WzProjectCommand
{
public:
    RemoveOutputUndoCommand(const WzObjectProjectSPtr &project, RtvConfigObjectOutputItem *output,
                            QUndoCommand *parent = nullptr);
    ~RemoveOutputUndoCommand() override;
    void undo() override;
    void redo() override;

private:
    RtvConfigObjectOutputItem *m_output;
    QDomNode m_node;
    int m_index = -1;
    QDomNode m_nextSibling;
    bool m_owned = false;
    ParkedOutputSkin m_parkedSkin;
};

class ModifyOutputUndoCommand : public WzProjectCommand
{
public:
    ModifyOutputUndoCommand(const WzObjectProjectSPtr &project, RtvConfigObjectOutputItem *output,
                            RtvConfigObjectOutputItem *modifiedOutput, ObjectOutputProperty property,
                            QUndoCommand *parent = nullptr);
    ~ModifyOutputUndoCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return m_property; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void replace(RtvConfigObjectOutputItem *from, RtvConfigObjectOutputItem *to);

    RtvConfigObjectOutputItem *m_output;
    RtvConfigObjectOutputItem *m_modified;
    int m_index;
    ObjectOutputProperty m_property;
    bool m_outputOwned = false;
    bool m_modifiedOwned = false;
    // Of the one of the two that is out of the project.
    ParkedOutputSkin m_parkedSkin;
};

class ModifyUserdataUndoCommand : public WzProjectCommand
{
public:
    ModifyUserdataUndoCommand(const WzObjectProjectSPtr &project, WzUserdata *userdata, QUndoCommand *parent = nullptr);
    ~ModifyUserdataUndoCommand() override;
    void undo() override { apply(*m_old); }
    void redo() override { apply(*m_new); }

private:
    void apply(const WzUserdata &values);
    WzUserdata *m_new;
    WzUserdata *m_old;
};

class ModifyViewingParametersUndoCommand : public WzProjectCommand
{
public:
    ModifyViewingParametersUndoCommand(const WzObjectProjectSPtr &project, WzViewingParameters *parameters,
                                       ViewingParametersProperty property, QUndoCommand *parent = nullptr);
    ~ModifyViewingParametersUndoCommand() override;
    void undo() override { apply(*m_old); }
    void redo() override { apply(*m_new); }
    int id() const override { return m_property; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(const WzViewingParameters &values);
    WzViewingParameters *m_new;
    WzViewingParameters *m_old;
    ViewingParametersProperty m_property;
};
