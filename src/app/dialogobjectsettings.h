/*
 * Declares the preferences dialog with its controls as members, so that the functions that build,
 * load and save the pages can share them. The controls start as null and are set while the
 * constructor runs; loading and saving rely on that. Preview sizes are edited in memory and reach
 * the settings only when the dialog is saved.
 */
#pragma once

#include "skineditor/preview/previewsize.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class WzFileLineEdit;

// The application-wide preferences. Shows the stored settings, writes them back on OK; a new
// language or theme takes effect at the next start.
class DialogObjectSettings : public QDialog
{
    Q_OBJECT
public:
    explicit DialogObjectSettings(QWidget *parent = nullptr);
    ~DialogObjectSettings() override;

    // Reflects edits as they are made, even if the dialog is cancelled later. The pointers belong
    // to the dialog and end with it, or earlier when a size is deleted.
    const QList<PreviewSize *> &previewSizes() const { return m_previewSizes; }

public slots:
    void saveAndClose();
    void resetWarnings();
    void editPreviewSize(int row, int column);
    void addPreviewSize();
    void deletePreviewSizes();
    void previewSizesSelectionChanged();
    void slotCheckUpdatesBeta(bool v);

private:
    // Ties a folder field to its key. The key is written only if the text differs from current.
    struct FolderRow
    {
        WzFileLineEdit *edit;
        QString key;
        QString current; // the consumer's folder as the dialog found it
    };

    QWidget *createGeneralGroup();
    QWidget *createDirectoriesGroup();
    QWidget *createOutputGroup();
    QWidget *createImagesGroup();
    QWidget *createWebServerGroup();
    void fillLanguages();
    void addFolderRow(class QGridLayout *grid, const QString &label, const QString &caption, const QString &key,
                      const QString &current);
    void loadSettings();
    void loadPreviewSizes();
    void fillPreviewSizeRow(int row);
    void storePreviewSizes();

    QComboBox *m_language = nullptr;
    QRadioButton *m_dark = nullptr;
    QRadioButton *m_light = nullptr;
    QRadioButton *m_system = nullptr;
    QCheckBox *m_welcome = nullptr;
    QCheckBox *m_confirmOverwrite = nullptr;
    QCheckBox *m_openAfterCreate = nullptr;
    QCheckBox *m_compressTiff = nullptr;
    QCheckBox *m_checkUpdates = nullptr;
    QCheckBox *m_checkBeta = nullptr;
    QCheckBox *m_captureDebugLog = nullptr;
    QCheckBox *m_autoFolder = nullptr;
    QPushButton *m_resetWarnings = nullptr;
    // Filled while the directories page is built; the edit fields belong to that page.
    QList<FolderRow> m_folders;
    QLineEdit *m_outputFolder = nullptr;
    QLineEdit *m_outputSuffix = nullptr;
    QCheckBox *m_webServerEnabled = nullptr;
    QCheckBox *m_localOnly = nullptr;
    QCheckBox *m_startOnLoad = nullptr;
    QSpinBox *m_port = nullptr;
    QCheckBox *m_ssl = nullptr;
    QSpinBox *m_sslPort = nullptr;
    QComboBox *m_filter = nullptr;
    QCheckBox *m_rememberPanels = nullptr;
    QTableWidget *m_previewTable = nullptr;
    QPushButton *m_addPreview = nullptr;
    QPushButton *m_deletePreview = nullptr;
    // Owned here. The order has to match the rows of m_previewTable, as a row number serves as the
    // index.
    QList<PreviewSize *> m_previewSizes;
};
