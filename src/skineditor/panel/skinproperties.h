#pragma once

#include "skin/skinelement.h"
#include "skineditor/controller/skinpropertyids.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/panel/skinpropertyfield.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QHash>
#include <QImage>
#include <QMultiMap>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class ImageLabel;
class KeycodeLineEdit;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class SkinLottiePreview;
class SkinPropertiesHost;
class UrlDropLineEdit;
class WzAnchorWidget;
class WzCollapseHeader;
class WzColorButton;
class WzDoubleSpinBox;
class WzEnableSpinBox;
class WzFileLabelEdit;
class WzInfoIcon;
class WzSkinController;
class WzTextEdit;
class WzWarningIcon;

// The layout of the sections' grids, the same in every section.
namespace SkinPropertyLayout {
// A column span that reaches a grid's last column, however many columns the section has.
constexpr int SpanToEnd = 10;
// The gap between a row's field and its logic button.
constexpr int LogicIconSpacing = 5;
} // namespace SkinPropertyLayout

// The skin editor's property panel: the properties of the selected elements (or of the skin
// when nothing is selected) in a column of collapsible sections. The panel never changes
// the skin itself: each edit of a field goes to the controller as one undo command, and the
// panel fills its fields again from the model whenever the model changes.
//
// Which sections show follows the feature mask of the selection: every element kind has
// a fixed mask, and a section or row shows only when every selected element has its bit.
// Each section is built by one builder into the grid or box the constructor made; a field
// is bound once (bindField) and then filled and committed by the same code for every
// section.
class SkinProperties : public QWidget, public SkinPropertyIds
{
    Q_OBJECT

public:
    // The sections from top to bottom.
    enum Section : int {
        SkinSettingsSection,
        MarginsSection,
        VariablesSection,
        ExternalFilesSection,
        SkinNotesSection,
        PositionSection,
        AppearanceSection,
        RectangleSection,
        ScrollAreaSection,
        TextSection,
        ImageSection,
        SvgImageSection,
        LottieSection,
        PdfSection,
        ExternalImageSection,
        HotspotSection,
        MarkerSection,
        ClonerSection,
        TimerSection,
        VideoSection,
        SeekbarSection,
        CodeCustomPropertiesSection,
        CodeSection,
        AccessibilitySection,
        AdvancedSection,
        SoundSection,
        ActionsSection,
        ModifiersSection,
        NotesSection,
        SectionCount
    };

    // The bits of the feature mask.
    enum FeatureBit : int {
        FeaturePositionX = 0,
        FeaturePositionY = 1,
        FeatureSize = 2,
        FeatureAppearanceFirst = 3,
        FeatureAppearanceLast = 5,
        FeatureMasking = 6,
        FeatureCommon = 7,
        FeatureBackground = 8,
        FeatureBorder = 9,
        FeatureText = 10,
        FeatureImageNormal = 11,
        FeatureImageStates = 12,
        FeatureImageOther1 = 13,
        FeatureImageOther2 = 14,
        FeatureExternal = 15,
        FeatureHotspot = 16,
        FeatureMarker = 17,
        FeatureSound = 18,
        FeatureSvg = 19,
        FeatureScrollArea = 20,
        FeatureBorderRadius = 21,
        FeatureImageSize = 22,
        FeatureCloner = 24,
        FeatureTimer = 25,
        FeatureVideo = 27,
        FeatureSeekbar = 28,
        FeatureCssInner = 29,
        FeaturePdf = 30,
        FeatureLottie = 31,
        FeatureImageRadius = 32,
        FeatureCode = 33,
        FeatureSafeArea = 34,
        FeatureCursor = 35,
    };
    static constexpr quint64 featureBit(int bit) { return quint64(1) << bit; }
    static quint64 featureMask(const SkinElementSPtr &element);

    // The image states of an image row.
    enum ImageState : int { NormalState = 0, OverState = 1, ActiveState = 2 };

    SkinProperties(const QSharedPointer<WzSkinController> &controller, const SkinModel2SPtr &model,
                   QWidget *window, QScrollArea *scrollArea);
    ~SkinProperties() override;

    // The dialogs the panel asks for; the panel's own desktop dialogs unless replaced. The
    // host must outlive the panel or be replaced.
    void setHost(SkinPropertiesHost *host);

    bool inSoloMode() const { return soloMode; }
    WzCollapseHeader *header(Section section) const { return m_sections[section].header; }
    QWidget *content(Section section) const { return m_sections[section].content; }
    QGridLayout *grid(Section section) const { return m_sections[section].grid; }
    QVBoxLayout *box(Section section) const { return m_sections[section].box; }
    QList<WzCollapseHeader *> headers() const { return m_headers; }
    // The sections whose headers show.
    QList<Section> visibleSections() const;

    // The field bound to the widget, or null.
    const SkinPropertyField *field(const QObject *widget) const;
    template <typename Widget>
    Widget *fieldWidget(SkinPropertyIds::PropertiesElements id) const
    {
        return qobject_cast<Widget *>(m_widgetsById.value(id));
    }

    static void fillUnitCombo(QComboBox *combo, bool withAuto);

    QString lastPath;

signals:
    void signalToggleSoloMode(bool v);
    // The logic editor for a logic property of the active element.
    void signalOpenLogicEditor(int logicProperty);

public slots:
    void slotUpdateProperties();
    void slotPropertyModified();
    void setSoloMode(bool v);
    void slotEmitToggleSoloMode(bool v);
    void slotPropertiesHeaderToggled(bool open);
    void slotToggleAllOpen(bool open);
    void slotShowPrevNextPane(bool next);
    void saveOpenStates() const;
    void restoreOpenStates();

    // Commands of the image, Lottie and code rows.
    void changeImage();
    void changeLottie();
    void compToolboxGraphicPicked(const QStringList &filenames);
    void clearImage();
    void convertToButton();
    void addHotspotCustImgElement();
    void getGraphicFromCompToolbox();
    void setImageFromFilename(const QString &fn, bool svg, QWidget *senderButton);
    void setLottieFromFilename(const QString &fn);
    void slotRefreshAssets();

    // Resets of two properties in one undo step.
    void resetBorderWidth();
    void resetBorderColor();
    void resetBorderRadius();
    void resetTextPadding();

    void slotLogic();
    void slotValueEditor();
    void slotEnableZIndex();
    void slotDisableZIndex();
    void slotClearKeyCode();
    void slotClonerInvertControls();
    void slotClonerSourceChanged();
    void slotLottieHoverChanged();
    void slotPdfToolbarChanged();
    void slotSetupCodeWidgets();
    void slotCodeModified();
    void slotCodeFilenameChanged();
    void slotCodeFileChanged(const QString &fileName);
    void slotSaveCode();
    void lottieStatusChanged(bool ready);

public:
    // Widgets the section builders keep; later sections add theirs.
    struct ImageRow
    {
        ImageLabel *preview = nullptr;
        QToolButton *change = nullptr;
        QPushButton *pick = nullptr;
        QPushButton *refresh = nullptr;
        QToolButton *remove = nullptr;
        QLabel *label = nullptr;
        ImageState state = NormalState;
        bool svg = false;
    };
    std::array<ImageRow, 3> imageRows;
    QToolButton *convertImageButton = nullptr;
    QComboBox *imageFormatCombo = nullptr;
    QSpinBox *imageQualitySpin = nullptr;
    QSlider *imageQualitySlider = nullptr;
    QList<QLabel *> imageQualityLabels;

    WzDoubleSpinBox *scaleXSpin = nullptr;
    WzDoubleSpinBox *scaleYSpin = nullptr;
    WzDoubleSpinBox *angleSpin = nullptr;
    WzDoubleSpinBox *alphaSpin = nullptr;
    QComboBox *cursorCombo = nullptr;
    QCheckBox *maskingCheck = nullptr;
    QSpinBox *tabIndexSpin = nullptr;
    QComboBox *ariaRoleCombo = nullptr;
    WzEnableSpinBox *zIndexSpin = nullptr;
    QCheckBox *zIndexDefaultCheck = nullptr;
    QLineEdit *hotspotProxyEdit = nullptr;
    QHash<QPushButton *, QLineEdit *> valueEditorButtons;
    KeycodeLineEdit *keyCodeEdit = nullptr;
    QCheckBox *safeAreaCheck = nullptr;

    QComboBox *clonerDirectionCombo = nullptr;
    QCheckBox *clonerInvertCheck = nullptr;
    QCheckBox *clonerInvertOrderCheck = nullptr;
    QCheckBox *clonerCenterCheck = nullptr;
    QLabel *clonerRepeatLabel = nullptr;
    QPushButton *clonerRepeatLogic = nullptr;
    WzDoubleSpinBox *clonerRepeatSpin = nullptr;
    QComboBox *clonerRepeatUnitCombo = nullptr;
    QComboBox *clonerSourceCombo = nullptr;
    QLabel *clonerFilterLabel = nullptr;
    QLabel *clonerTagsLabel = nullptr;
    QComboBox *clonerFilterCombo = nullptr;
    QCheckBox *clonerSkipEmptyCheck = nullptr;
    QComboBox *markerNodeCombo = nullptr;
    std::array<QComboBox *, 2> markerCloneCombos{};
    std::array<WzWarningIcon *, 2> markerCloneWarnings{};

    WzTextEdit *codeEdit = nullptr;
    QLabel *codeLabel = nullptr;
    QPushButton *codeEditorButton = nullptr;
    QPushButton *codeSaveButton = nullptr;
    QCheckBox *codeFromFileCheck = nullptr;
    WzFileLabelEdit *codeFileLabel = nullptr;

    UrlDropLineEdit *externalUrlEdit = nullptr;
    QCheckBox *externalClipCheck = nullptr;
    QCheckBox *externalScrollbarsCheck = nullptr;

    WzFileLabelEdit *pdfFileLabel = nullptr;
    WzWarningIcon *pdfFileWarning = nullptr;
    QCheckBox *pdfToolbarCheck = nullptr;
    QList<QWidget *> pdfToolbarRows;

    QCheckBox *hotspotDistortCheck = nullptr;
    QPushButton *hotspotCustomImageButton = nullptr;

    ImageLabel *lottieThumbnail = nullptr;
    QToolButton *lottieChangeButton = nullptr;
    QPushButton *lottiePickButton = nullptr;
    QPushButton *lottieRefreshButton = nullptr;
    QComboBox *lottieHoverCombo = nullptr;
    QList<QWidget *> lottieIdleOnlyWidgets;

    WzTextEdit *notesEdit = nullptr;

    // Pending pictures of the image rows, committed through the rows' previews.
    QImage normalImage, overImage, activeImage;
    QByteArray normalImageData, overImageData, activeImageData;
    QString normalImageName, overImageName, activeImageName;
    QPointer<QPushButton> pickRequester;

protected:
    // Binds a widget to a property: filled by every refill, committed by the signal the
    // caller connects to slotPropertyModified.
    void bindField(QWidget *widget, SkinPropertyField field);
    template <typename Widget, typename Signal>
    void bindField(Widget *widget, Signal signal, SkinPropertyField field)
    {
        bindField(static_cast<QWidget *>(widget), std::move(field));
        connect(widget, signal, this, &SkinProperties::slotPropertyModified);
    }
    // Widgets shown only while the selection's mask passes the test.
    void addMaskRow(const QList<QWidget *> &widgets, std::function<bool(quint64)> shown);
    // A label box with the label, the logic button of the property and its warning icon.
    QWidget *logicLabelBox(QWidget *label, int logicProperty, int spacing = -1);
    QPushButton *createLogicButton(int logicProperty);
    // A label of an existing file, kept as an absolute path, with its open button.
    static WzFileLabelEdit *createFileLabel(const QString &caption, const QString &filter);
    // Section rules applied after every fill.
    void addRefresher(std::function<void(const QList<SkinElementSPtr> &)> refresh);

private:
    struct SectionFrame
    {
        WzCollapseHeader *header = nullptr;
        QWidget *content = nullptr;
        QGridLayout *grid = nullptr;
        QVBoxLayout *box = nullptr;
        QString openKey;
    };
    struct MaskRow
    {
        QList<QWidget *> widgets;
        std::function<bool(quint64)> shown;
    };

    void createSections();
    void createAppearanceSection();
    void createAccessibilitySection();
    void createAdvancedSection();
    void createImageSection();
    void createHotspotSection();
    void createLottieSection();
    void createPdfSection();
    void createExternalSection();
    void createClonerSection();
    void createMarkerSection();
    void createCodeSection();
    void createNotesSection();
    ImageRow createImageRow(QGridLayout *grid, int row, const QString &label, ImageState state, bool svg);

    void applySectionVisibility(quint64 mask, int count, bool soundSelected, bool expanded);
    QList<SkinElementSPtr> editedElements(const SkinModel2 &model) const;
    SkinElementSPtr editedElement(const SkinModel2 &model) const;
    void commitField(const SkinPropertyField &field);
    void commitImageState(ImageState state);
    void fillFields(const QList<SkinElementSPtr> &elements);
    void fillField(const SkinPropertyField &field, const QList<SkinElementSPtr> &elements);
    QString codeFileOfLabel() const;
    void updateLogicButtons(const SkinModel2 &model, const QList<SkinElementSPtr> &elements);
    void refreshImageRows(const QList<SkinElementSPtr> &elements);
    void refreshClonerSection(const SkinModel2 &model, const QList<SkinElementSPtr> &elements);
    void refreshMarkerSection(const SkinModel2 &model, const QList<SkinElementSPtr> &elements);
    void refreshCodeSection(const SkinModel2 &model, const QList<SkinElementSPtr> &elements);
    void refreshLottieSection(const QList<SkinElementSPtr> &elements);
    void resetPair(const SkinPropertyField &first, const QVariant &firstValue, const SkinPropertyField &second,
                   const QVariant &secondValue);
    const ImageRow *imageRowOf(const QObject *widget) const;
    // Whether the code file may be read: chosen in this session, in the skin's folder, or
    // allowed by the user when asked.
    bool mayReadCodeFile(const SkinModel2 &model, const QString &fileName);
    bool readCodeFile(const QString &fileName, QString &code) const;
    void rememberLastPath(const QString &fileName);

    QWeakPointer<WzSkinController> m_controller;
    QWeakPointer<SkinModel2> m_model;
    QPointer<QWidget> m_window;
    std::unique_ptr<SkinPropertiesHost> m_ownHost;
    SkinPropertiesHost *m_host = nullptr;

    bool soloMode = false;
    bool updating = false;
    quint64 lastFeatureMask = 0;
    bool m_maskApplied = false;
    std::array<SectionFrame, SectionCount> m_sections;
    QList<WzCollapseHeader *> m_headers;
    QMultiMap<int, WzWarningIcon *> logicWarningIcons;
    QHash<QPushButton *, int> m_logicButtons;
    QHash<const QObject *, SkinPropertyField> m_fields;
    QHash<int, QWidget *> m_widgetsById;
    QList<MaskRow> m_maskRows;
    QList<std::function<void(const QList<SkinElementSPtr> &)>> m_refreshers;

    QFileSystemWatcher codeFileWatcher;
    // Code files the user chose or allowed in this session.
    QSet<QString> m_allowedCodeFiles;
    QSet<QString> m_refusedCodeFiles;
    bool m_reloadCodeFromFile = false;
    QStringList m_cloneIdList;
    SkinLottiePreview *m_lottiePreview = nullptr;
    QByteArray m_lottiePreviewData;
};
