#pragma once

#include "panels/propspanel.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class WzCollapseHeader;
class WzFileLabelEdit;
class WzProjectTranslationsPanel;
class WzWarningIcon;

// The "Project" tab: the grid's columns, rows and states (applied with "Update"), the kind of
// input with the image sequence pattern, and the project's translation settings.
class ProjectPropertiesWidget : public PropsPanel
{
    Q_OBJECT
public:
    ProjectPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    // The address behind the preview's documentation link; no other link is opened.
    static QString documentationLink();

    QSpinBox *columnsSpin;
    QSpinBox *rowsSpin;
    QSpinBox *statesSpin;
    QLabel *arrangementsLabel;
    QPushButton *updateButton;
    WzWarningIcon *updateWarning;
    QComboBox *typeBox;
    WzFileLabelEdit *inputFolder;
    QLineEdit *patternEdit;
    QLabel *previewLabel;
    QPushButton *testPatternButton;
    QPushButton *loadImagesButton;
    WzFileLabelEdit *modelFile;
    WzProjectTranslationsPanel *translationsPanel;
    WzCollapseHeader *dimensionsHeader;

public slots:
    void updateValues();
    void basePathChanged();
    void slotEnableUpdate();
    void slotResetDimensions();
    void slotPropertyEdited();
    void slotTestPattern();
    void slotLoadSequenceImages();
    void slotLinkActivated(const QString &link);
    void slotProjectPropertiesEdited();
    void slotSizeHintClicked(const QString &link);

private:
    void updateInputWidgets();
    void updateArrangements();
    QString previewTable() const;

    QWidget *dimensionsContent;
    QGridLayout *inputGrid;
    QSpacerItem *typeSpacer;
    QList<QWidget *> sequenceWidgets;
    QList<QWidget *> modelWidgets;
    // What the file fields gave back right after the last refill: a field still giving it was
    // not edited, and its stored value travels on as it is.
    QString shownBasePath;
    QString shownModelFile;
    bool updating = false;
};
