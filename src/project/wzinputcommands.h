#pragma once

#include "project/wzprojectcommand.h"

#include <QStringList>
#include <QVariantMap>

// The input settings of a project as the project panel edits them.
struct WzObjectInput
{
    WzObjectInput() = default;
    // The values of the project's input node; the base path stays empty (it is the project's).
    explicit WzObjectInput(const WzObjectProjectSPtr &project);

    int columns = 12;
    int rows = 1;
    int states = 1;
    int animations = 1;
    int inputType = 0;
    QString basePath;
    QString sequencePattern;
    QString modelFilename;
};

// Which input setting an edit changed; also the id under which such edits merge.
enum InputProperty : int {
    InputNone = 0,
    InputDimensions = 1,
    InputColumns = 2,
    InputRows = 3,
    InputStates = 4,
    InputAnimations = 5,
    InputType = 6,
    InputBasePath = 7,
    InputSequencePattern = 8,
    InputModelFile = 9,
};

// Language and translation settings of a project.
struct WzProjectSettings
{
    explicit WzProjectSettings(const WzObjectProjectSPtr &project = WzObjectProjectSPtr());
    void readTranslationSettings(const WzObjectProjectSPtr &project);

    QString language;
    bool translateHotspotMedia = false;
    QString translationsPath;
    QVariantMap translationsNames;
    QVariantMap translationsEnabled;
};

// Commands that change the grid of images. Undo puts back the grid exactly as it was before
// the command, named images in every cell included, whatever the insertion cascade moved.
class WzGridCommand : public WzProjectCommand
{
public:
    using WzProjectCommand::WzProjectCommand;

protected:
    // Keeps the grid before the first change; later redos start from the same grid again.
    void keepGrid(WzObjectProject *project);
    void restoreGrid(WzObjectProject *project) const;

private:
    WzObjectImages m_grid;
    bool m_kept = false;
};

class InsertInputImageUndoCommand : public WzGridCommand
{
public:
    InsertInputImageUndoCommand(const WzObjectProjectSPtr &project, const WzObjectImageSPtr &image, int index,
                                bool columnOverflow, QUndoCommand *parent = nullptr);
    ~InsertInputImageUndoCommand() override;
    void undo() override;
    void redo() override;

private:
    WzObjectImageSPtr m_image;
    QString m_absoluteFileName;
    int m_index;
    bool m_columnOverflow;
    bool m_reinsert = false;
};

class RemoveInputImageUndoCommand : public WzGridCommand
{
public:
    RemoveInputImageUndoCommand(const WzObjectProjectSPtr &project, const WzObjectImageSPtr &image,
                                QUndoCommand *parent = nullptr);
    ~RemoveInputImageUndoCommand() override;
    void undo() override;
    void redo() override;

private:
    WzObjectImageSPtr m_image;
    int m_index;
    QString m_absoluteFileName;
};

class ReplaceInputImageUndoCommand : public WzProjectCommand
{
public:
    ReplaceInputImageUndoCommand(const WzObjectProjectSPtr &project, const WzObjectImageSPtr &image,
                                 const QString &fileName);
    ~ReplaceInputImageUndoCommand() override;
    void undo() override;
    void redo() override;

private:
    // With reload the viewer shows the cell's file anew: after an undo or a redo it may still
    // show the picture the cell had.
    void apply(const QString &fileName, bool reload);

    WzObjectImageSPtr m_image;
    QString m_newFileName;
    QString m_oldFileName;
    // The first redo is the replacement itself, whose picture the caller shows.
    bool m_done = false;
};

class SwapInputImagesUndoCommand : public WzGridCommand
{
public:
    SwapInputImagesUndoCommand(const WzObjectProjectSPtr &project, const WzObjectImageSPtr &image1,
                               const WzObjectImageSPtr &image2, QUndoCommand *parent = nullptr);
    ~SwapInputImagesUndoCommand() override;
    void undo() override;
    void redo() override;

private:
    WzObjectImageSPtr m_image1;
    WzObjectImageSPtr m_image2;
};

class MoveInputImagesUndoCommand : public WzGridCommand
{
public:
    MoveInputImagesUndoCommand(const WzObjectProjectSPtr &project, const WzObjectImages &images, int index,
                               QUndoCommand *parent = nullptr);
    ~MoveInputImagesUndoCommand() override;
    void undo() override;
    void redo() override;

private:
    WzObjectImages m_images;
    int m_index;
};

class ModifyObjectInputUndoCommand : public WzProjectCommand
{
public:
    ModifyObjectInputUndoCommand(const WzObjectProjectSPtr &project, WzObjectInput *editedInput,
                                 InputProperty modifiedProp, QUndoCommand *parent = nullptr);
    ~ModifyObjectInputUndoCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return m_property; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void writeInput(WzObjectProject *project, const WzObjectInput &input) const;
    bool resizesGrid() const { return m_property >= InputDimensions && m_property <= InputAnimations; }

    WzObjectInput *m_newInput;
    InputProperty m_property;
    WzObjectInput *m_oldInput = nullptr;
    QString m_oldBasePath;
    WzObjectImages m_grid;
};

// Names every image of the grid from the project's sequence pattern; undo gives each image
// the name it had before.
class ApplySequencePatternUndoCommand : public WzProjectCommand
{
public:
    explicit ApplySequencePatternUndoCommand(const WzObjectProjectSPtr &project, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    WzObjectImages m_images;
    QStringList m_oldNames;
};

class ModifyProjectSettingsUndoCommand : public WzProjectCommand
{
public:
    ModifyProjectSettingsUndoCommand(const WzObjectProjectSPtr &project, WzProjectSettings *modifiedSettings);
    ~ModifyProjectSettingsUndoCommand() override;
    void undo() override;
    void redo() override;

private:
    void write(WzObjectProject *project, const WzProjectSettings &settings) const;

    WzProjectSettings *m_newSettings;
    WzProjectSettings *m_oldSettings;
};
