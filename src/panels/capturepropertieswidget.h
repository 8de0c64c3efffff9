#pragma once

#include "panels/wzobjectwidget.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class WzFileLineEdit;

// How a live capture takes its pictures. Its values live in the settings under "capture/",
// not in the project, which gives only the default rename pattern and the example names.
class CapturePropertiesWidget : public WzObjectWidget
{
    Q_OBJECT
public:
    explicit CapturePropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    // The address behind the example's documentation link; no other link is opened.
    static QString documentationLink();

    QComboBox *triggerMode;
    QDoubleSpinBox *preTriggerDelay;
    QDoubleSpinBox *postTriggerDelay;
    QComboBox *imageSource;
    QLabel *folderLabel;
    WzFileLineEdit *watchedFolder;
    QLabel *modeLabel;
    QComboBox *folderMode;
    QLabel *storageLabel;
    QCheckBox *shootToRam;
    QLabel *downloadLabel;
    QCheckBox *interleaved;
    QLabel *renameLabel;
    QCheckBox *renameFiles;
    QLabel *patternLabel;
    QLineEdit *renamePattern;
    QLabel *exampleLabel;

public slots:
    void slotPropertyEdited();
    void updateSettings();
    void shootToRamClicked(int state);
    void renameImagesClicked(int state);
    void folderModeChanged(int mode);
    void updateSequenceLabel();
    void linkActivated(const QString &link);
    void refreshPattern();

private:
    void readSettings();
    void enablePatternFields();

    bool filling = false;
};
