#pragma once

#include "config/rtvconfigobjectoutput.h"
#include "panels/propspanel.h"

#include <QButtonGroup>
#include <QPointer>
#include <QVariantMap>

class AssetsEditTable;
class HtmlTemplateForm;
class LevelsEditTabel;
class MenuLinksEditTable;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class WzCollapseHeader;
class WzColorButton;
class WzDoubleSpinBox;
class WzFileLabelEdit;

// The settings of the project's active HTML5 output: auto play, hotspots, the HTML page with
// its template parameters, control, images with their multi-resolution levels, and advanced
// settings. Every change is one undo command that swaps a changed copy of the output into the
// project; the panel then shows the copy.
class OutputPropertiesWidget : public PropsPanel
{
    Q_OBJECT
public:
    OutputPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);
    ~OutputPropertiesWidget() override;

    // The output shown; empty before the first activation and once that node is gone.
    RtvConfigObjectOutputItem *currentOutput() const { return m_currentOutput.data(); }
    HtmlTemplateForm *templateForm() const { return m_templateForm; }

    // Auto Play
    WzCollapseHeader *autoPlayHeader;
    QComboBox *autoPlayMode;
    QDoubleSpinBox *autoPlaySpeed;
    QDoubleSpinBox *autoPlayDelay;

    // Hotspots
    WzCollapseHeader *hotspotsHeader;
    QGroupBox *hotspotTextBox;
    QSpinBox *hotspotWidth;
    QSpinBox *hotspotHeight;
    QLabel *hotspotTimesLabel;
    QCheckBox *hotspotAutoSize;
    WzColorButton *hotspotTextColor;
    QCheckBox *hotspotWordWrap;
    QCheckBox *hotspotBackground;
    WzColorButton *hotspotBackgroundColor;
    QCheckBox *hotspotBorder;
    WzColorButton *hotspotBorderColor;
    QSpinBox *hotspotBorderRadius;
    QComboBox *polygonViewMode;
    WzColorButton *polygonBackgroundColor;
    WzColorButton *polygonBorderColor;

    // HTML
    WzCollapseHeader *htmlHeader;
    QSpinBox *windowWidth;
    QSpinBox *windowHeight;
    QCheckBox *keepAspectRatio;
    QGroupBox *htmlFileBox;
    QComboBox *templateBox;
    QPushButton *editTemplateButton;
    QComboBox *formatBox;
    WzFileLabelEdit *htmlOutputFile;

    // Control
    WzCollapseHeader *controlHeader;
    QCheckBox *fullscreenItem;
    QCheckBox *hideAboutBox;
    MenuLinksEditTable *menuLinks;
    QSpinBox *sensitivity;
    QSlider *sensitivitySlider;
    QCheckBox *inertia;
    QCheckBox *mouseLocked;
    QCheckBox *doubleClickFullscreen;
    QCheckBox *wheelLocked;
    QCheckBox *wheelInvert;
    WzDoubleSpinBox *wheelSpeed;
    QCheckBox *keyboardLocked;

    // Image
    WzCollapseHeader *imageHeader;
    QSpinBox *imageWidth;
    QCheckBox *imageWidthAuto;
    QCheckBox *background;
    WzColorButton *backgroundColor;
    QComboBox *imageScaling;
    QRadioButton *formatJpeg;
    QRadioButton *formatPng;
    QSpinBox *quality;
    QSlider *qualitySlider;
    QLabel *imagePathLabel;
    WzFileLabelEdit *imagePath;
    QCheckBox *preload;
    QRadioButton *multiRes;
    QRadioButton *singleRes;
    QLabel *tileSizeLabel;
    QLabel *tileFileNameLabel;
    QLabel *levelsLabel;
    QSpinBox *tileSize;
    QComboBox *tileFileName;
    QRadioButton *levelsAuto;
    QRadioButton *levelsManual;
    LevelsEditTabel *levels;

    // Advanced
    WzCollapseHeader *advancedHeader;
    QCheckBox *svgToPng;
    WzFileLabelEdit *skinImagePath;
    WzFileLabelEdit *outputFile;
    QGroupBox *multiResolutionBox = nullptr;
    QCheckBox *tileOverlap;
    AssetsEditTable *assets;

public slots:
    void activeOutputChanged(QPointer<RtvConfigObjectOutputItem> activeOutput);
    void basePathChanged();
    void updateOutput();
    void outputEdited();
    void multiResToggled();
    void slotImageWidthAutoChanged();
    void autoLevelsToggled();
    void hotspotTextboxAutosizeChanged();
    void htmlWindowSizeChanged();
    void htmlUpdateTemplate();
    void htmlEditTemplate();
    void htmlOutputFormatChanged(int index);
    void htmlOutputFileChanged();
    void slotLevelModifiedOrAdded(RtvConfigObjectOutputItem *outputConfig,
                                  RtvConfigObjectOutputItem *modifiedOutputConfig, QString text);
    void slotMenuLinkModifiedOrAdded(RtvConfigObjectOutputItem *outputConfig,
                                     RtvConfigObjectOutputItem *modifiedOutputConfig, QString text);

private:
    void setCurrentOutput(RtvConfigObjectOutputItem *item);
    // The current output when it is an HTML5 output that still belongs to the project.
    RtvConfigObjectOutputHtmlCss *liveOutput() const;
    WzFileLabelEdit *fileLabel(const QString &caption, bool folder, bool save);
    void addSection(WzCollapseHeader *&header, const QString &title, QWidget *content);

    void buildAutoPlay();
    void buildHotspots();
    void buildHtml();
    void buildControl();
    void buildImage();
    void buildAdvanced();
    void fillTemplateList();

    bool updating = false;
    QPointer<RtvConfigObjectOutputItem> m_currentOutput;
    HtmlTemplateForm *m_templateForm = nullptr;
    // The form's values right after the refill put the stored ones in: a form still giving
    // them was not edited, and the stored values travel on as they are.
    QVariantMap m_shownTemplateValues;
    QButtonGroup m_formatGroup;
    QButtonGroup m_levelsGroup;
    QList<QWidget *> m_tileWidgets;
    QWidget *m_imagePathButton = nullptr;
};
