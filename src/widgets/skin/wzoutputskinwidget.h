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
    void signalGenerateOutput();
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
    void skinEditorAccepted();
    void skinEditorClosed();
    void skinEditorSkinChanged();
    void showSkinInFinder();
    void slotEmitOutputSkinEdited();
    void slotEmitGenerateOutput();
    void slotEmitSignalNewSkinEditor(bool newWindow);
    void slotEmitSignalSupportPackage(QWidget *parent, WzProjectSPtr project);

private:
    // The open editor (of any project) that has this skin file open; null when none has.
    static WzSkinEditorWindow *editorOfFile(const QString &file);

    // Keyed by the file name of the project each was opened for.
    QMap<QString, QPointer<WzSkinEditorWindow>> skinEditors;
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
