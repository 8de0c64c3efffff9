#pragma once

#include "config/rtvconfigobjectoutput.h"
#include "project/wzproject.h"
#include "widgets/skin/wzskineditorwindow.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWeakPointer>

class QHBoxLayout;
class QPushButton;
class QWidget;
class SkinComboBox;
class WzColorButton;

// The skin of the current HTML5 output: a row with the editable list of skin files and an
// "Open Skin" button, and a row with "Edit Skin" and "Edit Skin Configuration". Not a widget:
// the owner lays out the two rows. Every change of the chosen skin or of its per-output
// configuration is announced with outputSkinEdited; the owner then stores the combo text and
// the two maps it handed in.
class WzOutputSkinWidget : public QObject
{
    Q_OBJECT
public:
    WzOutputSkinWidget(const WzProjectSPtr &project, QVariantMap *skinParameters, QVariantMap *skinColors,
                       QPointer<RtvConfigObjectOutputItem> *currentOutput, bool vrSkins);
    ~WzOutputSkinWidget() override;

    QWidget *comboRowWidget() const { return comboRow; }
    QWidget *buttonRowWidget() const { return buttonRow; }
    SkinComboBox *skinComboBox() const { return skinCombo; }
    QPushButton *editSkinPushButton() const { return editSkinButton; }
    QPushButton *openSkinPushButton() const { return openSkinButton; }
    QPushButton *configureSkinPushButton() const { return configureSkinButton; }
    // The list, "Open Skin", "Edit Skin" and "Edit Skin Configuration", in the order they read.
    QList<QWidget *> controls() const;

    QString skinFileText() const;
    // Shows a skin reference (with native separators) without announcing anything.
    void setSkinFileText(const QString &text);
    // The reference stored for a picked skin file: a bare name inside the skin folder,
    // "$d/..." inside the project folder, else the path itself ("/" separators).
    QString skinReference(const QString &absoluteFile) const;
    // The skin file the combo text stands for.
    QString resolvedSkinFile() const;

    // How "Edit Skin" creates the skin editor window; without a factory it does nothing.
    static void setSkinEditorFactory(const WzSkinEditorFactory &factory);

signals:
    void outputSkinEdited();
    // "Generate Output" of an editor opened here, for the output it was opened for (named by
    // its player file).
    void signalGenerateOutput(const QString &outputFile);
    // An editor opened here saved its output's skin under another name: the outputs (player
    // files) the user chose that still name the skin the output named name the new file.
    void signalOutputSkinSavedAs(const QStringList &outputFiles, const QString &openedSkin,
                                 const QString &skinReference);
    void signalAutoGenerateOutput();
    // An editor opened here changed its skin file (saved it, or changed it while it updates
    // live): the outputs that use that file may be generated again, under that editor.
    void signalSkinFileChanged(const QString &skinFile, QWidget *editor);

public slots:
    void updateSkinsList();
    void outputSkinsChanged();
    void openSkinEditor();
    // The project was saved under a new name: its skin editor goes on belonging to it.
    void projectFilenameChanged(const QString &previousFileName);
    void openSkinFile();
    void configureSkin();
    void skinColorReset();
    void skinEditorClosed();
    void skinEditorSkinChanged();
    void skinEditorSavedAs(const QString &previousFile, const QString &file);
    void showSkinInFinder();
    void slotEmitOutputSkinEdited();
    void slotEmitGenerateOutput();
    void slotEmitSignalNewSkinEditor(bool newWindow);
    void slotEmitSignalSupportPackage(QWidget *parent, WzProjectSPtr project);

private:
    // An editor "Edit Skin" opened: for which output (its player file), on which skin file
    // (absolute; empty for a new skin) as the output names it, and the name the user saved that
    // skin under since.
    struct OutputEditor
    {
        QPointer<WzSkinEditorWindow> editor;
        QString outputFile;
        QString openedSkin;
        QString savedSkin;
        // The outputs that take the saved name, chosen at the first Save As when other outputs
        // share the skin; the editor's own output until then.
        QStringList renamedOutputs;
        bool outputsChosen = false;
    };
    OutputEditor *outputEditor(const QObject *editor);
    // The outputs chosen for the editor's skin name it under the name it was just saved as, at
    // once: whatever becomes of the editor, the project names what it plays.
    void takeSavedSkin(OutputEditor &opened, bool outputFollows);
    // The player files of the project's outputs whose skin is that file.
    QStringList outputsNaming(const QString &skinFile) const;
    // Which outputs take the name the editor saved the skin under: asks when the skin is
    // shared by several outputs.
    QStringList chooseRenamedOutputs(const OutputEditor &opened, const QString &savedSkin);
    // The output's name in the editor's title and the questions.
    QString outputName(const QString &outputFile) const;
    // The editor opened for this output of this project that still holds the skin it was
    // opened on, or the name it was saved under; null when there is none.
    WzSkinEditorWindow *editorOfOutput(const QString &projectFile, const QString &outputFile, const QString &skin);

    QList<OutputEditor> skinEditors;
    // Guarded: the owner's layout may delete the rows first.
    QPointer<QWidget> comboRow;
    QPointer<QWidget> buttonRow;
    SkinComboBox *skinCombo = nullptr;
    QPushButton *editSkinButton = nullptr;
    QPushButton *openSkinButton = nullptr;
    QPushButton *configureSkinButton = nullptr;
    QWeakPointer<WzProject> project;
    QPointer<RtvConfigObjectOutputItem> *currentOutput = nullptr;
    bool vrSkins = false;
    QHBoxLayout *comboRowLayout = nullptr;
    QHBoxLayout *buttonRowLayout = nullptr;
    QVariantMap *skinParameters = nullptr;
    QVariantMap *skinColors = nullptr;
    QMap<QString, WzColorButton *> defaultColorButtons;
    QMap<QString, WzColorButton *> modifiedColorButtons;
};
