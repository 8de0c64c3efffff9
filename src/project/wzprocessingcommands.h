/*
 * Defines the undo steps for crop, levels, sharpening, masks, transformations and guides, along
 * with the plain records that carry their values. The first four build on WzRecordCommand, which
 * owns a new and an old record and leaves it to the subclass to write one of them. The others hold
 * their values themselves. QUndoStack runs redo as soon as a command is pushed, so a command is
 * built while the settings still hold the old values and pushed right after.
 */
#pragma once

#include "project/wzprojectcommand.h"

#include <QColor>

// The field order matters: the crop command fills this record by position from the configuration.
struct WzObjectCrop
{
    bool enable = false;
    int xpos = 0;
    int ypos = 0;
    int width = 0;
    int height = 0;
    int orientation = 0; // degrees: 0, 90, 180 or 270
    QColor bgColor;
    bool bgTransparent = false;
};

// Temperature and tint stand here in place of the neutral colour the configuration keeps; the
// levels command converts between them.
struct WzObjectLevels
{
    bool enable = false;
    int blackPoint = 0;
    int whitePoint = 255;
    double gamma = 1.0;
    double temperature = 0.0;
    double tint = 0.0;
};

struct WzObjectSharpen
{
    bool enable = false;
    double amount = 60.0;
    double radius = 1.2;
    double threshold = 0.0;
};

struct WzObjectMasks
{
    bool enable = false;
    int feather = 0;
    QColor color;
    bool maskTop = false;
    bool maskBottom = false;
    bool maskLeft = false;
    bool maskRight = false;
};

struct WzGuide
{
    QString id;
    // Holds a Qt::Orientation as an int; anything but Qt::Horizontal is written as vertical.
    int orientation = Qt::Horizontal;
    double position = 0.0;
    int unit = 0;
    // Only the value 1 is written as mirrored; any other number counts as not mirrored.
    int mirrored = 0;
    bool locked = false;
    // Not written to the configuration by the guide commands, so it does not survive there.
    bool global = false;
};

// The value doubles as the command's undo id, so only edits of the same property are offered for
// merging. CropRectChanging is for the steps of a drag, which merge; CropRectChanged does not.
enum CropProperty : int {
    CropNone,
    CropEnable,
    CropRectChanging,
    CropRectChanged,
    CropX,
    CropY,
    CropWidth,
    CropHeight,
    CropOrientation,
    CropBgColor,
    CropBgTransparent,
    CropReset,
};
enum LevelsProperty : int {
    LevelsNone,
    LevelsEnable,
    LevelsBlackPoint,
    LevelsGamma,
    LevelsWhitePoint,
    LevelsTemperature,
    LevelsTint,
    LevelsNeutralColor,
    LevelsReset,
};
enum SharpenProperty : int { SharpenNone, SharpenEnable, SharpenAmount, SharpenRadius, SharpenThreshold, SharpenReset };
enum MasksProperty : int {
    MasksNone,
    MasksEnable,
    MasksFeather,
    MasksColor,
    MasksTop,
    MasksBottom,
    MasksLeft,
    MasksRight,
};
// Starts at 1 and follows the order of the values in Transform3dUndoCommand, one ahead of their
// index: Scale3D is 7 and sits at index 6. These ids overlap with those of other commands, such as
// CropEnable, so mergeWith must also check the class.
enum Transform3DProperty : int {
    TranslationX = 1,
    TranslationY,
    TranslationZ,
    RotationX,
    RotationY,
    RotationZ,
    Scale3D,
};
// The undo merge id of the offset drags; mergeWith takes only a command of its own class.
inline constexpr int OffsetDragMergeId = 1;

// A command that replaces one settings record of the image processing by another; the record
// read from the configuration at construction is the one undo writes back. Edits of the
// properties the class lets merge fold into the earlier command, which keeps its old record.
template <typename Record, typename Property>
class WzRecordCommand : public WzProjectCommand
{
public:
    // Takes ownership of newValues, which must not be null since redo dereferences it. The old
    // record is left for the subclass constructor to allocate.
    WzRecordCommand(const WzObjectProjectSPtr &project, Record *newValues, Property property, QUndoCommand *parent)
        : WzProjectCommand(project, parent)
        , m_new(newValues)
        , m_property(property)
    {
    }
    ~WzRecordCommand() override
    {
        delete m_new;
        delete m_old;
    }
    // The flag tells apply the direction, which the record alone does not; the crop needs it to
    // know which way to turn.
    void redo() override { apply(*m_new, true); }
    void undo() override { apply(*m_old, false); }
    int id() const override { return m_property; }

protected:
    virtual void apply(const Record &values, bool forward) = 0;
    // Copies the later record's contents rather than its pointer, because QUndoStack deletes the
    // later command, and its records with it, once the merge returns true.
    template <typename Command>
    bool mergeRecord(const Command *self, const QUndoCommand *other, bool mergeable)
    {
        const Command *later = mergeCandidate(self, other);
        if (!later || !mergeable)
            return false;
        *m_new = *later->m_new;
        return true;
    }

    Record *m_new;
    // Has to be set by every subclass constructor, on its early returns too, or undo would
    // dereference null.
    Record *m_old = nullptr;
    Property m_property;
};

class ModifyCropUndoCommand : public WzRecordCommand<WzObjectCrop, CropProperty>
{
public:
    ModifyCropUndoCommand(const WzObjectProjectSPtr &project, WzObjectCrop *modifiedCrop, CropProperty modifiedProp,
                          QUndoCommand *parent = nullptr);
    // For a change of the rectangle alone; the rest is taken from the current crop.
    ModifyCropUndoCommand(const WzObjectProjectSPtr &project, int x, int y, int width, int height,
                          CropProperty modifiedProp, QUndoCommand *parent = nullptr);
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void apply(const WzObjectCrop &values, bool forward) override;

private:
    // The angle is in degrees, and its sign gives the direction.
    void rotateCrop(WzObjectProject *project, int angle);
};

class ModifyLevelsUndoCommand : public WzRecordCommand<WzObjectLevels, LevelsProperty>
{
public:
    ModifyLevelsUndoCommand(const WzObjectProjectSPtr &project, WzObjectLevels *modifiedLevels,
                            LevelsProperty modifiedProp, QUndoCommand *parent = nullptr);
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void apply(const WzObjectLevels &values, bool forward) override;
};

class ModifySharpenUndoCommand : public WzRecordCommand<WzObjectSharpen, SharpenProperty>
{
public:
    ModifySharpenUndoCommand(const WzObjectProjectSPtr &project, WzObjectSharpen *modifiedSharpen,
                             SharpenProperty modifiedProp, QUndoCommand *parent = nullptr);
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void apply(const WzObjectSharpen &values, bool forward) override;
};

class ModifyMasksUndoCommand : public WzRecordCommand<WzObjectMasks, MasksProperty>
{
public:
    ModifyMasksUndoCommand(const WzObjectProjectSPtr &project, WzObjectMasks *modifiedMasks, MasksProperty modifiedProp,
                           QUndoCommand *parent = nullptr);
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void apply(const WzObjectMasks &values, bool forward) override;
};

class EnableTransformUndoCommand : public WzProjectCommand
{
public:
    EnableTransformUndoCommand(const WzObjectProjectSPtr &project, bool enabled, QUndoCommand *parent = nullptr);
    // No old state is stored: undo writes the opposite. The command should therefore be pushed
    // only when the flag really changes, or undo would leave it in a state it never had.
    void undo() override { apply(!m_enabled); }
    void redo() override { apply(m_enabled); }

private:
    void apply(bool enabled);
    bool m_enabled;
};

class IndividualTransformUndoCommand : public WzProjectCommand
{
public:
    IndividualTransformUndoCommand(const WzObjectProjectSPtr &project, int offsetX, int offsetY, int column, int row,
                                   int state, bool mergable, QUndoCommand *parent = nullptr);
    void undo() override { apply(m_oldX, m_oldY); }
    void redo() override { apply(m_newX, m_newY); }
    // All offset drags share this id, so mergeWith has to compare the cell itself.
    int id() const override { return OffsetDragMergeId; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(int x, int y);
    // The old offsets of 0, 0 stand for a cell that had no node before.
    int m_newX, m_newY, m_oldX = 0, m_oldY = 0, m_column, m_row, m_state;
    bool m_mergeable;
};

class DewobbleUndoCommand : public WzProjectCommand
{
public:
    DewobbleUndoCommand(const WzObjectProjectSPtr &project, int anchorImage, int majorOffX, int majorOffY,
                        int minorOffX, int minorOffY, int rowOffX, int rowOffY, int row, int state, bool mergable,
                        QUndoCommand *parent = nullptr);
    void undo() override { apply(m_old); }
    void redo() override { apply(m_new); }
    int id() const override { return OffsetDragMergeId; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    using Values = std::array<int, 7>;
    void apply(const Values &values);
    // In order: anchor image, major x and y, minor x and y, row x and y.
    Values m_new;
    Values m_old{};
    int m_row, m_state;
    bool m_mergeable;
};

class Transform3dUndoCommand : public WzProjectCommand
{
public:
    Transform3dUndoCommand(const WzObjectProjectSPtr &project, double translationX, double translationY,
                           double translationZ, double rotationX, double rotationY, double rotationZ, double scale,
                           Transform3DProperty prop, QUndoCommand *parent = nullptr);
    void undo() override { apply(m_old); }
    void redo() override { apply(m_new); }
    int id() const override { return m_property; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    using Values = std::array<double, 7>;
    void apply(const Values &values);
    Values m_new;
    // Zero except for the scale, which the constructor sets to 1 before it reads the
    // configuration.
    Values m_old{};
    Transform3DProperty m_property;
};

// Adds (or, undone, removes) a guide; also the base of the deletion, which does the opposite.
class AddGuideUndoCommand : public WzProjectCommand
{
public:
    AddGuideUndoCommand(const WzObjectProjectSPtr &project, WzGuide *guide, QUndoCommand *parent = nullptr);
    ~AddGuideUndoCommand() override;
    void undo() override;
    void redo() override;

protected:
    // For subclasses that are handed a guide they do not own.
    AddGuideUndoCommand(const WzObjectProjectSPtr &project, const WzGuide &guide, QUndoCommand *parent);
    void addGuide();
    void removeGuide();
    // Owned, and kept for the command's whole life, since each add rebuilds the node from it.
    WzGuide *m_guide;
};

class DeleteGuideUndoCommand : public AddGuideUndoCommand
{
public:
    DeleteGuideUndoCommand(const WzObjectProjectSPtr &project, WzGuide *guide, QUndoCommand *parent = nullptr);
    // The two directions are swapped against the base: redo removes the guide and undo adds it
    // again from the stored copy.
    void undo() override { addGuide(); }
    void redo() override { removeGuide(); }
};

class ModifyGuideUndoCommand : public WzProjectCommand
{
public:
    ModifyGuideUndoCommand(const WzObjectProjectSPtr &project, WzGuide *guide, QUndoCommand *parent = nullptr);
    void undo() override { apply(m_old); }
    void redo() override { apply(m_new); }

private:
    void apply(const WzGuide &values);
    WzGuide m_new;
    // Read from the configuration at construction; holds only the id and defaults if the guide was
    // not found.
    WzGuide m_old;
};

class ModifyGlobalGuidesUndoCommand : public WzProjectCommand
{
public:
    ModifyGlobalGuidesUndoCommand(const WzObjectProjectSPtr &project, Qt::Orientation orientation,
                                  const QString &guidesString, QUndoCommand *parent = nullptr);
    void undo() override { apply(m_old); }
    void redo() override { apply(m_new); }

private:
    void apply(const QString &value);
    // Must stay declared before m_old, whose initializer reads the settings under this key;
    // members are initialized in the order they are declared.
    QString m_key;
    QString m_new;
    QString m_old;
};
