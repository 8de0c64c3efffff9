#pragma once

#include "project/wzprojectcommand.h"

#include <QDomNode>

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
    ViewNone, ViewDefaultView, ViewStartColumn, ViewStartRow, ViewStartState, ViewAllowZoom, ViewZoomDefault,
    ViewZoomMaxUnit, ViewZoomMax, ViewCenterX, ViewCenterY, ViewAutoMoveMode, ViewPanMin, ViewPanMax, ViewTiltMin,
    ViewTiltMax, ViewControlType, ViewWrapHorizontal, ViewReverseHorizontal, ViewWrapVertical, ViewReverseVertical,
    ViewSwapVerticalHorizontal,
};

// The code of an element edit, chosen by the sender; 1, 2 and 24 to 27 merge.
using ObjectElementProperty = int;
// The code of an output setting an output panel changed; 8 is the skin.
using ObjectOutputProperty = int;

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

// The output commands own the item (or the modified copy) only while it is out of the project.
class CreateOutputUndoCommand : public WzProjectCommand
{
public:
    CreateOutputUndoCommand(const WzObjectProjectSPtr &project, RtvConfigObjectOutputItem *output,
                            const QDomNode &node, QUndoCommand *parent = nullptr);
    ~CreateOutputUndoCommand() override;
    void undo() override;
    void redo() override;

private:
    RtvConfigObjectOutputItem *m_output;
    QDomNode m_node;
    bool m_owned = false;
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
};

class ModifyUserdataUndoCommand : public WzProjectCommand
{
public:
    ModifyUserdataUndoCommand(const WzObjectProjectSPtr &project, WzUserdata *userdata,
                              QUndoCommand *parent = nullptr);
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
