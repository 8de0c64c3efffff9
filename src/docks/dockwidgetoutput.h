#pragma once

#include "config/rtvconfigobjectoutput.h"
#include "docks/wzobjectdockwidget.h"
#include "docks/wzoutputfolders.h"

#include <QMap>
#include <QPointer>
#include <QVariantMap>

class QAction;
class QComboBox;
class QFileSystemWatcher;
class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;
class QUrl;
class QVBoxLayout;
class FocusEventFilter;
class RtvConfigObjectOutputItem;
class RtvConfigObjectOutputHtmlCss;
class WzClickLabel;
class WzFileLabelEdit;
class WzOutputDockHost;
class WzOutputPublishRun;
class WzOutputSkinWidget;

// The "Output" dock: lists the project's HTML5 outputs, keeps one of them as its active
// output and shows its folder and skin, generates, opens, packages and publishes it, and
// creates outputs from scratch or from saved output settings templates. Every change of the
// project goes through the controller as an undo command.
//
// The implementation is split by role: the dock and its list here, generating and opening in
// dockwidgetoutputgenerate.cpp, new outputs and templates in dockwidgetoutputtemplates.cpp.
class DockWidgetOutput : public WzObjectDockWidget
{
    Q_OBJECT
public:
    DockWidgetOutput(const WzObjectProjectControllerSPtr &controller, WzOutputDockHost *host,
                     QWidget *parent = nullptr);
    ~DockWidgetOutput() override;

    void updateOutputList();
    void setActiveOutput(RtvConfigObjectOutputItem *output, bool activatePanel);
    QString absoluteOutputPath(const QString &path) const;

    void updateTemplateMenus();

    RtvConfigObjectOutputItem *activeOutput() const { return m_activeOutput; }
    QComboBox *outputsList() const { return m_outputsList; }
    WzFileLabelEdit *folderLabel() const { return m_folderLabel; }
    QLabel *hintLabel() const { return m_hintLabel; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *generateButton() const { return m_generateButton; }
    QPushButton *openButton() const { return m_openButton; }
    QPushButton *eraseButton() const { return m_eraseButton; }
    QAction *webAction() const { return m_webAction; }
    QMenu *templateSubmenu() const { return m_addTemplateMenu; }
    QMenu *replaceTemplateSubmenu() const { return m_replaceTemplateMenu; }
    QMenu *deleteTemplateSubmenu() const { return m_deleteTemplateMenu; }
    QAction *saveTemplateAction() const { return m_saveTemplateAction; }
    QAction *deleteOutputAction() const { return m_deleteOutputAction; }
    // The publish run of the program, shared by every output dock; null when none runs.
    static WzOutputPublishRun *publishRun();

public slots:
    void updateOutput();
    void projectChanged();
    void basePathChanged();
    void setNimbraOnlineStatus();
    void undoRedo();
    void addOutput();
    void addOutputInitValues(RtvConfigObjectOutputItem *newOutput);
    void deleteOutput();
    void saveOutputAsTemplate();
    void overwriteTemplate();
    void deleteTemplate();
    void outputSelected();
    void outputEdited();
    void generateOutput();
    bool generateCurrentOutput(const QString &wzpkgFile, bool openAfter);
    bool generateCurrentOutput(const QString &wzpkgFile) { return generateCurrentOutput(wzpkgFile, true); }
    bool generateCurrentOutput() { return generateCurrentOutput(QString(), true); }
    // "Generate Output" of the skin editor opened from this dock for the output of this player
    // file: that output, chosen in the list, opened only when no page of it is open in the
    // preview server already.
    void generateOutputForSkinEditor(const QString &outputFile);
    // The skin editor opened for an output saved its skin under another name: the outputs
    // chosen for it (player files), while they still name the skin the editor was opened
    // with, name the new one, as one undo step.
    void takeSkinSavedAs(const QStringList &outputFiles, const QString &openedSkin, const QString &skinReference);
    // A skin change the output should show: an output generated before is generated again,
    // without questions, once the events of this change are handled.
    void autoGenerateOutput();
    // The same for every output of the project that uses the skin file, with the progress over
    // the window that changed it (the skin editor), which keeps the front and the focus.
    void autoGenerateOutputsWithSkin(const QString &skinFile, QWidget *window);
    void generateWzpkg();
    void publish();
    void openOutput();
    void outputFolderChanged();
    void eraseOutputFolder();
    void slotFocusIn();
    void showStatusContextMenu(QPoint pos);

private:
    // Opens an address in the system's browser; says so when nothing could open it.
    void openInBrowser(const QUrl &url);
    // The address to open by hand, with a button that copies it.
    void showAddressToOpen(const QUrl &url);
    void buildWidgets();
    void refillFromProject();
    // Shows the output's folder; and where its page goes, when that is elsewhere.
    void showOutputFolder(const WzObjectProject &p, const RtvConfigObjectOutputHtmlCss &output);
    bool exportActiveOutput(const QString &wzpkgFile, bool openAfter, bool askBeforeOverwrite);
    // progressParent: the window the progress shows over; the host's dialog parent when null.
    bool exportOutput(RtvConfigObjectOutputItem *output, const QString &wzpkgFile, bool openAfter,
                      bool askBeforeOverwrite, QWidget *progressParent);
    void autoGenerateNow();
    // Asks whether the export may replace the files in its way (absolute paths).
    bool askToReplace(const WzObjectProject &project, const RtvConfigObjectOutputItem &output,
                      const QStringList &files);
    // What the preview server serves for an output: what the project's export of it wrote.
    WzOutputFolders::WrittenOutput writtenOutput(RtvConfigObjectOutputItem *output) const;
    // Serves what the output's export wrote anew and tells the pages of it that the preview server
    // shows to reload; how many were told.
    int reloadServedPages(RtvConfigObjectOutputItem *output);
    void addTemplateEntries(const QString &name);
    bool writeTemplate(const QString &filePath, bool creating);
    RtvConfigObjectOutputItem *outputAt(int listIndex) const;
    // The list entry of the output with this player file; -1 when there is none.
    int listIndexOf(const QString &outputFile) const;
    // Gives a new output a folder no other output uses and file names of its own.
    void nameNewOutput(RtvConfigObjectOutputHtmlCss *output);
    // Moves an output made from a template into a folder of its own when another output
    // already uses the template's folder.
    void separateFromOtherOutputs(RtvConfigObjectOutputHtmlCss *output);
    QString uniqueFolder(const QString &base, bool avoidExisting) const;
    // Gives an output moved into a folder that another output writes into names of its own there:
    // its player file, page, pictures and tiles, and so the files named after its page.
    void giveOwnNames(RtvConfigObjectOutputHtmlCss &output, const RtvConfigObjectOutputItem *except) const;
    bool folderUsedByOtherOutput(const QString &relativeFolder, const RtvConfigObjectOutputItem *except) const;

    WzOutputDockHost *m_host;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QPointer<RtvConfigObjectOutputItem> m_activeOutput;
    QPointer<RtvConfigObjectOutputItem> m_shownOutput;
    bool m_updating = false;
    QComboBox *m_outputsList = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_templateButton = nullptr;
    QMenu *m_addMenu = nullptr;
    QMenu *m_templateMenu = nullptr;
    QMenu *m_deleteMenu = nullptr;
    QMenu *m_addTemplateMenu = nullptr;
    QMenu *m_replaceTemplateMenu = nullptr;
    QMenu *m_deleteTemplateMenu = nullptr;
    QAction *m_webAction = nullptr;
    QAction *m_saveTemplateAction = nullptr;
    QAction *m_deleteOutputAction = nullptr;
    QFrame *m_separator = nullptr;
    QLabel *m_hintLabel = nullptr;
    QLabel *m_folderCaption = nullptr;
    QLabel *m_skinCaption = nullptr;
    QLabel *m_outputCaption = nullptr;
    WzFileLabelEdit *m_folderLabel = nullptr;
    QPushButton *m_eraseButton = nullptr;
    QPushButton *m_generateButton = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_packageButton = nullptr;
    QPushButton *m_uploadButton = nullptr;
    WzClickLabel *m_cloudStatus = nullptr;
    WzOutputSkinWidget *m_skinChooser = nullptr;
    QMap<QAction *, QString> m_addTemplateActions;
    QMap<QAction *, QString> m_replaceTemplateActions;
    QMap<QAction *, QString> m_deleteTemplateActions;
    QVariantMap m_skinConfiguration;
    QVariantMap m_skinColorsConfiguration;
    QFileSystemWatcher *m_watcher = nullptr;
    FocusEventFilter *m_focusFilter = nullptr;
    QTimer *m_autoGenerateTimer = nullptr;
    // What the automatic generation will write, and the window it shows its progress over.
    QList<QPointer<RtvConfigObjectOutputItem>> m_autoGenerateOutputs;
    QPointer<QWidget> m_autoGenerateWindow;
    // While an automatic generation runs: nobody asked for it, so nobody is asked.
    bool m_generatingAutomatically = false;
};
