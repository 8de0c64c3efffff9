#pragma once

#include "project/wzproject.h"
#include "widgets/wzdialog.h"

#include <QString>

#include <functional>

// What the output skin chooser needs of a skin editor window: the editor itself lives with
// the skin editor and derives from this class; the application hands the chooser a factory
// that creates it (see WzOutputSkinWidget::setSkinEditorFactory).
class WzSkinEditorWindow : public WzDialog
{
    Q_OBJECT
public:
    explicit WzSkinEditorWindow(QWidget *parent = nullptr)
        : WzDialog(parent)
    {
    }

    // Loads a skin file into the editor; an empty display name keeps the file's own name.
    // False, with the user told why, when the file cannot be read.
    virtual bool loadFile(const QString &fileName, const QString &displayName, bool showMessages) = 0;
    // The skin file the editor has open; empty for a new skin.
    virtual QString fileName() const = 0;
    // Adds the project's custom properties to the skin as variables and tells the user so.
    virtual void addCustomPropertyVariables() = 0;

    // The skin file the editor works on, set when it was accepted, generates its output or
    // tells of a change of its skin.
    QString currentSkinFile() const { return m_currentSkinFile; }
    void setCurrentSkinFile(const QString &fileName) { m_currentSkinFile = fileName; }
    // The output whose skin the editor edits, as the window names it (its folder); empty for
    // an editor of no output. The editor names it in its title.
    QString outputName() const { return m_outputName; }
    void setOutputName(const QString &name)
    {
        m_outputName = name;
        emit outputNameChanged();
    }
    // The file name of the project the editor was opened for.
    QString ownerName() const { return m_ownerName; }
    void setOwnerName(const QString &name) { m_ownerName = name; }

    // The open editor window (of any project) that holds this skin file, other than except;
    // null when none does. Two editors on one file would lose, or save over, each other's work.
    static WzSkinEditorWindow *holding(const QString &file, const WzSkinEditorWindow *except = nullptr);

signals:
    void signalNewWindow(bool newWindow);
    void generateOutput();
    void signalSkinChanged();
    // The skin was written under another name (previousFile empty for a skin never saved).
    void skinSavedAs(const QString &previousFile, const QString &file);
    void outputNameChanged();

private:
    QString m_currentSkinFile;
    QString m_outputName;
    QString m_ownerName;
};

// Creates a skin editor window for a project: (project, object skins, VR skins).
using WzSkinEditorFactory = std::function<WzSkinEditorWindow *(const WzProjectSPtr &, bool, bool)>;
