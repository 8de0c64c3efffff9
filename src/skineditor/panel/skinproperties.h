#pragma once

#include "skin/skinelement.h"
#include "skin/skinpropertyids.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/panel/skinpropertyfield.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QHash>
#include <QImage>
#include <QMultiMap>
#include <QPointer>
#include <QSet>
#include <QStringListModel>
#include <QTemporaryFile>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// Entries of a scroll area's inner width and height unit boxes that hold no number.
namespace SkinInnerUnit {
inline constexpr int Css = 4;
inline constexpr int Auto = 5;
} // namespace SkinInnerUnit

class ImageLabel;
class KeycodeLineEdit;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QJsonObject;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class SkinElementResizable;
class SkinLottiePreview;
class SkinPropertiesHost;
class UrlDropLineEdit;
class WzAnchorWidget;
class WzClickLabel;
class WzCollapseHeader;
class WzColorButton;
class WzDoubleSpinBox;
class WzEnableSpinBox;
class WzFileLabelEdit;
class WzInfoIcon;
class WzSkinController;
class WzTextEdit;
class WzMarkdownHtmlLineEdit;
class WzVideoIdEdit;
class PlaceholdersMenu;
class SkinSoundPlayer;
class ActionsTable;
class CustomPropertiesTable;
class EditTable;
class ExternalFilesTable;
class LocalFilesTable;
class SkinVariable;
class SplitValuesWidget;
class VariablesTable;
class ModifiersTable;
class WzWarningIcon;
struct WzFieldSubject;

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
        NodeImageSection,
        SvgImageSection,
        LottieSection,
        PdfSection,
        ExternalImageSection,
        HotspotSection,
        MarkerSection,
        ClonerSection,
        TimerSection,
        MapSection,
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

    SkinProperties(const QSharedPointer<WzSkinController> &controller, const SkinModel2SPtr &model, QWidget *window,
                   QScrollArea *scrollArea);
    ~SkinProperties() override;

    // The dialogs the panel asks for; the panel's own desktop dialogs unless replaced. The
    // host must outlive the panel or be replaced.
    void setHost(SkinPropertiesHost *host);
    // The player of the sound preview; the panel's own plays through Qt Multimedia.
    void setSoundPlayer(SkinSoundPlayer *player);

    bool inSoloMode() const { return soloMode; }
    // The modifiers selected in the Modifiers section, for the controller's copy and cut.
    QList<SkinElementModifierSPtr> selectedModifiers() const;
    ModifiersTable *modifiers() const { return modifiersTable; }
    // The actions selected in the Actions section, for the controller's copy and cut.
    QList<SkinElementActionSPtr> selectedActions() const;
    ActionsTable *actions() const { return actionsTable; }
    // The variables selected in the Variables section, for the controller's copy and cut.
    QList<SkinVariable *> selectedVariables() const;
    WzCollapseHeader *header(Section section) const { return m_sections[section].header; }
    QWidget *content(Section section) const { return m_sections[section].content; }
    QGridLayout *grid(Section section) const { return m_sections[section].grid; }
    QVBoxLayout *box(Section section) const { return m_sections[section].box; }
    QList<WzCollapseHeader *> headers() const { return m_headers; }
    // The sections whose headers show.
    QList<Section> visibleSections() const;
    // The logic button of a logic property (the first, where several sections have one).
    QPushButton *logicButton(int logicProperty) const { return m_logicButtons.key(logicProperty); }

    // The field bound to the widget, or null.
    const SkinPropertyField *field(const QObject *widget) const;
    template <typename Widget>
    Widget *fieldWidget(SkinPropertyIds::PropertiesElements id) const
    {
        return qobject_cast<Widget *>(m_widgetsById.value(id));
    }

    static void fillUnitCombo(QComboBox *combo, bool withAuto);
    // Whether the text may be an element ID; when not, says why in a warning box.
    static bool isValidElementId(const QString &id);
    // Gives the edit of a size the active element's aspect ratio, which the lock keeps.
    void setAspectRatioForModElement(SkinElementResizable *modifiedElement) const;

    QString lastPath;

signals:
    void signalToggleSoloMode(bool v);

public slots:
    // Commits what the field with the focus holds, which text fields report only on leaving.
    void commitFocusedEditor();
    void slotUpdateProperties();
    void slotPropertyModified();
    void setSoloMode(bool v);
    void slotEmitToggleSoloMode(bool v);
    void slotPropertiesHeaderToggled(bool open);
    void slotToggleAllOpen(bool open);
    void slotShowPrevNextPane(bool next);
    void slotShowPrevNextPane() { slotShowPrevNextPane(false); }
    // Only the Actions (or Modifiers) section open; again, the sections open before.
    void slotShowActions() { showOnlyPane(true); }
    void slotShowModifiers() { showOnlyPane(false); }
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

    // Position and size.
    void slotUnitChanged();
    void setVisibilityPositionDimensionFields();
    void slotLockAspectRatio();
    void generateUniqueId();
    void resetImageSize();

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

    // Enabling and showing rows by other fields of their section.
    void slotBackgroundEnabled();
    void slotRectangleBorder();
    void slotDefaultFontChanged();
    void slotInsertPlaceholder(const QString &placeholder);
    void slotTimerTypeChanged();
    void slotVideoTypeChanged();
    // The text dialog the canvas opens for a text element.
    void openTextEdit();
    // Links of graphics to their source files.
    void slotRemoveAssetsLinks(QWidget *sender);
    void showContextMenuRefreshButtons(const QPoint &pos);
    // Code files of a skin just loaded or made: read again and watched.
    void slotSkinChanged();
    // Custom properties a code element declares.
    void slotParseCodeProperties(const QString &code);
    void slotSetCodePropFields(const QVariantMap &props);
    void slotCodePropModified();
    // The sound preview.
    void slotPlayStopSkinSound();
    void slotSoundStateChanged();
    // The Variables section: a variable chosen elsewhere (a search result), and the project's
    // custom properties taken over as variables.
    void slotSelectVariable(SkinVariable *variable);
    void slotShowHideCustomProperties();
    void slotAddCustPropVariables();

public:
    // Widgets the section builders keep; later sections add theirs.
    struct PositionFields
    {
        QLineEdit *id = nullptr;
        WzWarningIcon *idWarning = nullptr;
        WzDoubleSpinBox *x = nullptr;
        WzDoubleSpinBox *y = nullptr;
        WzDoubleSpinBox *width = nullptr;
        WzDoubleSpinBox *height = nullptr;
        QLineEdit *xCss = nullptr;
        QLineEdit *yCss = nullptr;
        QLineEdit *widthCss = nullptr;
        QLineEdit *heightCss = nullptr;
        QComboBox *xUnit = nullptr;
        QComboBox *yUnit = nullptr;
        QComboBox *widthUnit = nullptr;
        QComboBox *heightUnit = nullptr;
        WzAnchorWidget *anchor = nullptr;
        WzClickLabel *xIcon = nullptr;
        WzClickLabel *yIcon = nullptr;
        QPushButton *aspectLock = nullptr;
        QPushButton *resetSize = nullptr;
        QPushButton *resetHalfSize = nullptr;
        // Disabled while a container takes its place from the safe area.
        QList<QWidget *> placement;
    };
    PositionFields position;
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
    std::array<ImageRow, 3> svgRows;
    QToolButton *convertSvgButton = nullptr;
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
    ExternalFilesTable *codeExternalFilesTable = nullptr;
    LocalFilesTable *codeLocalFilesTable = nullptr;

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
    // Shown with the reason when the animation is beyond what is previewed.
    WzWarningIcon *lottieWarning = nullptr;
    QToolButton *lottieChangeButton = nullptr;
    QPushButton *lottiePickButton = nullptr;
    QPushButton *lottieRefreshButton = nullptr;
    QComboBox *lottieHoverCombo = nullptr;
    QList<QWidget *> lottieIdleOnlyWidgets;

    QCheckBox *backgroundCheck = nullptr;
    QLabel *backgroundColorLabel = nullptr;
    SplitValuesWidget *borderWidthEditor = nullptr;
    // The single value of the border width editor.
    QSpinBox *borderWidthSpin = nullptr;
    QList<QWidget *> borderColorRow;

    WzMarkdownHtmlLineEdit *textEdit = nullptr;
    QToolButton *placeholderButton = nullptr;
    QCheckBox *defaultFontCheck = nullptr;
    QList<QWidget *> fontRows;
    QCheckBox *elideCheck = nullptr;

    QComboBox *timerTypeCombo = nullptr;
    WzDoubleSpinBox *timerTimeoutSpin = nullptr;

    QComboBox *videoTypeCombo = nullptr;
    WzVideoIdEdit *videoIdEdit = nullptr;
    QLabel *videoIdLabel = nullptr;
    QList<QWidget *> videoFileRow, videoUrlRow, videoIdRow, posterFileRow, posterUrlRow;
    QCheckBox *videoControlsCheck = nullptr;
    QCheckBox *videoMuteCheck = nullptr;

    QList<QWidget *> playheadRows;
    QSpinBox *playheadSizeSpin = nullptr;
    QComboBox *mediaElementCombo = nullptr;

    QSpinBox *canvasWidthSpin = nullptr;
    QSpinBox *canvasHeightSpin = nullptr;
    QSpinBox *gridSpin = nullptr;
    QLineEdit *stylesheetEdit = nullptr;
    QPushButton *stylesheetEditButton = nullptr;
    std::array<QSpinBox *, 4> marginSpins{}; // top, left, right, bottom
    WzTextEdit *skinNotesEdit = nullptr;
    VariablesTable *variablesTable = nullptr;
    ExternalFilesTable *externalFilesTable = nullptr;
    // The "Project Properties" block: only with an editor window, shown while it has rows.
    CustomPropertiesTable *customPropertiesTable = nullptr;
    QPushButton *addCustPropButton = nullptr;
    QList<QWidget *> customPropertiesBlock;

    QLineEdit *soundIdEdit = nullptr;
    QPushButton *soundPlayButton = nullptr;

    QGridLayout *codePropGrid = nullptr;
    QMap<QString, QWidget *> codePropEditors;
    QVariantMap codePropTypes;
    QVariantMap codePropDefaults;
    QLabel *codePropMessage = nullptr;

    WzTextEdit *notesEdit = nullptr;
    ModifiersTable *modifiersTable = nullptr;
    ActionsTable *actionsTable = nullptr;

    // Pending pictures of the image rows, committed through the rows' previews.
    QImage normalImage, overImage, activeImage;
    QByteArray normalImageData, overImageData, activeImageData;
    QString normalImageName, overImageName, activeImageName;
    QPointer<QPushButton> pickRequester;

    // The widgets bound to a property of the elements, of the skin or of a sound: every field the
    // panel fills from the model and commits.
    QList<QWidget *> boundFields() const;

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
    // Skin settings and sound fields: filled and committed by the same paths.
    template <typename Widget, typename Signal>
    void bindCanvasField(Widget *widget, Signal signal, SkinCanvasField field)
    {
        m_canvasFields.insert(widget, std::move(field));
        connect(widget, signal, this, &SkinProperties::slotPropertyModified);
    }
    template <typename Widget, typename Signal>
    void bindSoundField(Widget *widget, Signal signal, SkinSoundField field)
    {
        m_soundFields.insert(widget, std::move(field));
        connect(widget, signal, this, &SkinProperties::slotPropertyModified);
    }
    // Widgets shown only while the selection's mask passes the test.
    void addMaskRow(const QList<QWidget *> &widgets, std::function<bool(quint64)> shown);
    // A label box with the label, the logic button of the property and its warning icon.
    QWidget *logicLabelBox(QWidget *label, int logicProperty, int spacing = -1);
    QPushButton *createLogicButton(int logicProperty);
    // A label of an existing file, kept as an absolute path, with its open button.
    WzFileLabelEdit *createFileLabel(const QString &caption, const QString &filter);
    // Section rules applied after every fill.
    void addRefresher(std::function<void(const QList<SkinElementSPtr> &)> refresh);
    // Field settings that a value depends on (decimals), applied before every fill.
    void addPreparer(std::function<void(const QList<SkinElementSPtr> &)> prepare);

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
    void createPositionSection();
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
    void createCodeSection(QScrollArea *scrollArea);
    // The Code Element section's file tables show the lists of this code element (none: empty).
    void pointCodeFileTables(const SkinElementSPtr &element);
    void createSkinSections(QScrollArea *scrollArea);
    void createVariablesSection(const SkinModel2SPtr &model, QScrollArea *scrollArea);
    void createCustomPropertiesBlock(const SkinModel2SPtr &model);
    void connectExternalFilesTable(ExternalFilesTable *table);
    void refreshSkinTables(const SkinModel2 &model);
    void createSoundSection();
    void createRectangleSection();
    void createScrollAreaSection();
    void createTextSection();
    void createSvgSection();
    void createTimerSection();
    void createVideoSection();
    void createSeekbarSection();
    void createCodePropertiesSection();
    // The mode and the four values of a split field bound to the editor's single editor.
    void bindSplitEditor(SplitValuesWidget *editor);
    QWidget *createCodePropEditor(const QString &kind, const QJsonObject &entry, QVariant &defaultValue);
    void clearCodePropSection();
    // The stored maps brought in line with the declaration, as one change of the selection.
    void syncCodeProperties(QVariantMap values, QVariantMap types, QVariantMap defaults, const QStringList &declared);
    QVariant codePropValue(const QString &id) const;
    void createNotesSection();
    void createActionsSection();
    void createModifiersSection();
    void connectEditTable(EditTable *table, WzSkinController *controller);
    ImageRow createImageRow(QGridLayout *grid, int row, const QString &label, ImageState state, bool svg);

    void showOnlyPane(bool actions);
    // What the panel's fields show (the edited elements, the selected sound or the skin), and
    // showing that again.
    WzFieldSubject shownSubject() const;
    void showSubject(const WzFieldSubject &subject);
    // Units and decimals of the position fields, set before their values.
    void preparePositionFields(const QList<SkinElementSPtr> &elements);
    using UnitEdits = QList<std::pair<SkinElementSPtr, PropertiesElements>>;
    void commitInnerUnit(bool horizontal, int newUnit);
    void commitUnitEdits(const UnitEdits &edits);
    void refreshPositionSection(const SkinModel2 &model, const QList<SkinElementSPtr> &elements);
    // The ID rule of the ID field; a refused ID is put back to the element's own.
    bool acceptTypedId(const SkinElement &edited);
    void applySectionVisibility(quint64 mask, int count, bool soundSelected, bool expanded);
    QList<SkinElementSPtr> editedElements(const SkinModel2 &model) const;
    SkinElementSPtr editedElement(const SkinModel2 &model) const;
    void commitField(const SkinPropertyField &field);
    // Commits the field bound to the widget when it shows another value than the element has.
    void commitChangedField(QWidget *widget);
    void commitCanvasField(const SkinCanvasField &field);
    void commitSoundField(const SkinSoundField &field, const SkinSoundSPtr &sound);
    void fillSkinWideFields(const SkinModel2 &model);
    void commitImageState(const ImageRow &row);
    // The rows of the Image and SVG Image sections whose graphic a refresh button names.
    QList<const ImageRow *> refreshedRows(const QObject *sender) const;
    void fillFields(const QList<SkinElementSPtr> &elements);
    void fillField(const SkinPropertyField &field, const QList<SkinElementSPtr> &elements);
    QString codeFileOfLabel() const;
    void updateLogicButtons(const SkinModel2 &model, const QList<SkinElementSPtr> &elements);
    void refreshImageRows(const QList<SkinElementSPtr> &elements);
    void updateRefreshButtons(quint64 mask);
    void refreshClonerSection(const SkinModel2 &model, const QList<SkinElementSPtr> &elements);
    void refreshMarkerSection(const SkinModel2 &model, const QList<SkinElementSPtr> &elements);
    void refreshCodeSection(const SkinModel2 &model, const QList<SkinElementSPtr> &elements);
    void refreshLottieSection(const QList<SkinElementSPtr> &elements);
    void resetPair(const SkinPropertyField &first, const QVariant &firstValue, const SkinPropertyField &second,
                   const QVariant &secondValue);
    const ImageRow *imageRowOf(const QObject *widget) const;
    // Whether the code file may be read: beneath the skin's folder, chosen, or allowed by the
    // user when asked.
    bool mayReadCodeFile(const SkinModel2 &model, const QString &fileName);
    // Reads the code file through the skin's gate.
    bool readCodeFile(const SkinModel2 &model, const QString &fileName, QString &code) const;
    QList<SkinElementSPtr> assetTargets(const SkinModel2 &model) const;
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
    // 1-based positions among the shown sections of those open before a pane switch.
    QList<int> m_savedOpenPanes;
    QMultiMap<int, WzWarningIcon *> logicWarningIcons;
    QHash<QPushButton *, int> m_logicButtons;
    QHash<const QObject *, SkinPropertyField> m_fields;
    QHash<int, QWidget *> m_widgetsById;
    QHash<const QObject *, SkinCanvasField> m_canvasFields;
    QHash<const QObject *, SkinSoundField> m_soundFields;
    QList<MaskRow> m_maskRows;
    QList<std::function<void(const QList<SkinElementSPtr> &)>> m_refreshers;
    QList<std::function<void(const QList<SkinElementSPtr> &)>> m_preparers;

    QFileSystemWatcher codeFileWatcher;
    // Code files the user would not have read in this session.
    QSet<QString> m_refusedCodeFiles;
    bool m_reloadCodeFromFile = false;
    // The code element whose file lists the Code Element section's tables show, kept alive
    // while they point into it.
    SkinElementSPtr m_codeFilesElement;
    // The variable count the project properties were last compared with.
    std::optional<QStringList> m_lastVariableNames;
    QStringList m_cloneIdList;
    // The document revision the list was collected at: it changes only with the document.
    quint64 m_cloneIdRevision = 0;
    SkinLottiePreview *m_lottiePreview = nullptr;
    QByteArray m_lottiePreviewData;
    QStringListModel *m_mediaElements = nullptr;
    SkinSoundPlayer *m_soundPlayer = nullptr;
    // The sound being previewed, written privately for the player; gone once it stops.
    std::unique_ptr<QTemporaryFile> m_soundFile;
    // The values the custom-property editors were last filled with, kept for editors the
    // user does not touch, so that a commit does not narrow them to an editor's range.
    QVariantMap m_codePropShown;
    const QObject *m_codePropEdited = nullptr;
    // The code the custom-property editors were built from.
    std::optional<QString> m_parsedCode;
};
