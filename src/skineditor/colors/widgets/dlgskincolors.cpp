/*
 * Lets the user recolour the selected skin elements, or the whole skin when nothing is selected.
 * The constructor collects the colours in a WzSkinEditorColors, makes swatches by original colour
 * and kind, and lays them out in one row per original colour. Clicks choose swatches; the sliders
 * then only store deltas and previews on them, and applySliders turns these into new colours,
 * which has to happen before the selection changes or the colours are applied. Apply hands the
 * result to the elements through the collection. Exposing a colour acts on the collection at once,
 * so reject() has it restored.
 */
#include "skineditor/colors/widgets/dlgskincolors.h"

#include "skineditor/colors/widgets/wzskincolorrow.h"
#include "skineditor/colors/widgets/wzskincolorwidget.h"
#include "skineditor/colors/wzskineditorcolors.h"
#include "skineditor/controller/wzskincontroller.h"
#include "widgets/controls/wzinfoicon.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int hueRange = 180;
constexpr int shadeRange = 100;
constexpr int headerColumnWidth = 66;
constexpr int headerEndSpacing = 30;
constexpr int rowsStretch = 10;
constexpr int sliderStretch = 10;
constexpr int minimumDialogWidth = 800;
constexpr int minimumDialogHeight = 600;

// The labels of the colour property kinds, by kind number.
constexpr std::array<const char *, LastSkinColorKind + 1> skinColorKindLabels{
    nullptr,
    QT_TRANSLATE_NOOP("DlgSkinColors", "Rectangle Element Background"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Rectangle Element Background Logic Block"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Rectangle Element Border"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Rectangle Element Border Logic Block"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Text Element Background"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Text Element Background Logic Block"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Text Element Border"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Text Element Border Logic Block"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Text Element Text"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Text Element Text Logic Block"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Scroll Area Element Background"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Scroll Area Element Background Logic Block"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Scroll Area Element Border"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Scroll Area Element Scrollbars Background"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Scroll Area Element Scrollbars Foreground"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Scroll Area Element Scrollbars Corner"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Scroll Area Element Border Logic Block"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "External Image Element Background"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "External Image Element Background Logic Block"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "External Image Element Border"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "External Image Element Border Logic Block"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Map Element Border"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Map Element Border Logic Block"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Map Element Radar"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Seekbar Element Background"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Seekbar Element Border"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Seekbar Element Playback"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Seekbar Element Download"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Seekbar Element Playhead"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Svg Element Fill"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Svg Element Stroke"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Svg Element StopColor"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Svg Element FloodColor"),
    QT_TRANSLATE_NOOP("DlgSkinColors", "Svg Element LightingColor"),
};

// Zero sits in the middle and stands for no change, which applySliders relies on when it resets
// the sliders. The slider has no parent until a layout takes it in.
QSlider *makeTransformSlider(int range)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(-range, range);
    slider->setValue(0);
    return slider;
}

} // namespace

// The range check keeps unknown kinds away from the table and gives them an empty label. The table
// holds untranslated text marked for translation, so tr() is applied here at each call. A new kind
// needs its label at the index equal to its number, or later labels shift.
QString DlgSkinColors::colorKindLabel(int kind)
{
    if (kind < FirstSkinColorKind || kind > LastSkinColorKind)
        return {};
    return tr(skinColorKindLabels[kind]);
}

DlgSkinColors::DlgSkinColors(const QSharedPointer<WzSkinController> &controller, const SkinModel2SPtr &model,
                             QWidget *parent)
    : WzDialog(parent)
    , controller(controller)
    , model(model)
{
    QStringList scopeIds;
    // Remembered because it decides the scope here and the wording of the warning below.
    const bool withSelection = !model->selection.isEmpty();
    if (withSelection) {
        scopeElements = model->selection;
        for (const SkinElementSPtr &element : std::as_const(scopeElements))
            scopeIds.append(element->id());
        // Selected elements that share an id contribute it once.
        scopeIds.removeDuplicates();
    } else {
        scopeElements = WzSkinColors::elementsBreadthFirst(*model);
        // Without a selection, one "*" takes the place of the list of ids.
        scopeIds = {QStringLiteral("*")};
    }
    colorCollection = std::make_unique<WzSkinEditorColors>(controller, model, scopeElements);
    colorCollection->scopeIds = scopeIds;

    if (colorCollection->colorsByName.isEmpty()) {
        // The dialog is not yet on screen, so the message belongs to its parent. A constructor
        // cannot call the dialog off; it records the fact in nothingToShow and still builds the
        // layout, so the widget members are set in either case.
        QMessageBox::warning(parentWidget(), tr("Warning"),
                             withSelection
                                 ? tr("Your current selection of skin elements has no colorizable properties!")
                                 : tr("Your current skin has no elements with colorizable properties!"),
                             QMessageBox::Ok);
        nothingToShow = true;
    }
    // The swatches must exist before buildLayout, which looks them up by colour to fill the rows.
    for (WzSkinColor *color : colorCollection->colors())
        addColorSwatch(color);
    buildLayout();
    setMinimumSize(minimumDialogWidth, minimumDialogHeight);
    setWindowTitle(tr("Change Colors"));
}

// Defined here, where WzSkinEditorColors is a complete type, as deleting the collection requires.
DlgSkinColors::~DlgSkinColors() = default;

void DlgSkinColors::setExternalizedColors(SkinExposedColorList *colors)
{
    colorCollection->setExternalizedColors(colors);
}

// Keeps one swatch per pair of original colour and kind, made for the first such colour. Two
// rectangles with the same red background share a swatch, while a border in that red gets a second
// one in the same row.
void DlgSkinColors::addColorSwatch(WzSkinColor *color)
{
    const QString key = skinColorKey(color->originalColor);
    // Entries with equal keys lie next to each other, so the walk can stop at the first different
    // key.
    for (auto it = swatchesByColor.constFind(key); it != swatchesByColor.cend() && it.key() == key; ++it) {
        if ((*it)->skinColor->kind == color->kind)
            return;
    }
    auto *swatch = new WzSkinColorWidget(this, color, true);
    connect(swatch, &WzSkinColorWidget::externalizeColor, this, &DlgSkinColors::externalizeColor);
    connect(swatch, &WzSkinColorWidget::renameExternalizedColor, this, &DlgSkinColors::renameExternalizedColor);
    swatchesByColor.insert(key, swatch);
}

void DlgSkinColors::buildLayout()
{
    mainLayout = new QVBoxLayout(this);

    colorsGroup = new QGroupBox(tr("Skin Colors"));
    auto *colorsLayout = new QVBoxLayout(colorsGroup);
    auto *header = new QGridLayout;
    header->setColumnMinimumWidth(0, headerColumnWidth);
    header->setColumnStretch(0, 0);
    auto *headerLine = new QHBoxLayout;
    headerLine->addWidget(new QLabel(tr("Original Color:")), 1);
    auto *newColorHeader = new QHBoxLayout;
    newColorHeader->addWidget(new QLabel(tr("New Color:")));
    newColorHeader->addWidget(new WzInfoIcon(tr("To edit a color, double-click it.")));
    newColorHeader->addStretch();
    headerLine->addLayout(newColorHeader, 1);
    headerLine->addSpacing(headerEndSpacing);
    header->addLayout(headerLine, 0, 1);
    colorsLayout->addLayout(header);

    scrollArea = new ScrollAreaColors;
    auto *list = new QWidget;
    rowsLayout = new QVBoxLayout(list);
    // The lookup works only if colorsByName uses the same keys as skinColorKey gives in
    // addColorSwatch. uniqueKeys() prevents a second row for a colour that several properties
    // share.
    for (const QString &key : colorCollection->colorsByName.uniqueKeys()) {
        auto *row = new WzSkinColorRow(swatchesByColor.values(key), list);
        connect(row, &WzSkinColorRow::colorClicked, this, &DlgSkinColors::selectionChanged);
        connect(row, &WzSkinColorRow::colorChanged, this, &DlgSkinColors::colorSet);
        rowsLayout->addWidget(row);
        rows.append(row);
    }
    // The stretch after the last row takes up spare height, so a short list stays at the top.
    rowsLayout->addStretch(rowsStretch);
    scrollArea->setWidget(list);
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(scrollArea, &ScrollAreaColors::deselectColors, this, &DlgSkinColors::deselectColors);
    colorsLayout->addWidget(scrollArea);
    mainLayout->addWidget(colorsGroup);

    transformGroup = new QGroupBox(tr("Transform Colors"));
    // The sliders act on selected swatches, and at the start there are none; selectionChanged
    // enables the group.
    transformGroup->setEnabled(false);
    auto *transformLayout = new QGridLayout(transformGroup);
    hueSlider = makeTransformSlider(hueRange);
    saturationSlider = makeTransformSlider(shadeRange);
    lightnessSlider = makeTransformSlider(shadeRange);
    transformLayout->addWidget(new QLabel(tr("Hue:")), 0, 0);
    transformLayout->addWidget(hueSlider, 0, 1);
    transformLayout->addWidget(new QLabel(tr("Saturation:")), 1, 0);
    transformLayout->addWidget(saturationSlider, 1, 1);
    transformLayout->addWidget(new QLabel(tr("Lightness:")), 2, 0);
    transformLayout->addWidget(lightnessSlider, 2, 1);
    transformLayout->setColumnStretch(1, sliderStretch);
    // One slot serves the three sliders and finds out from sender() which one moved.
    for (QSlider *slider : {hueSlider, saturationSlider, lightnessSlider})
        connect(slider, &QSlider::valueChanged, this, &DlgSkinColors::sliderValueChanged);
    mainLayout->addWidget(transformGroup);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"));
    auto *apply = new QPushButton(tr("Apply"));
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    // Cancel goes through reject(), the same virtual method QDialog uses for Escape, so both ways
    // out restore the exposed colours.
    connect(cancel, &QPushButton::clicked, this, &DlgSkinColors::rejectColors);
    connect(apply, &QPushButton::clicked, this, &DlgSkinColors::applyColors);
    mainLayout->addLayout(buttons);
}

// Keeps the swatch's flag and the list in step. The list holds a swatch at most once, so repeated
// calls with the same value change nothing.
void DlgSkinColors::setSwatchSelected(WzSkinColorWidget *swatch, bool selected)
{
    swatch->selected = selected;
    swatch->update();
    if (!selected)
        selectedSwatches.removeAll(swatch);
    else if (!selectedSwatches.contains(swatch))
        selectedSwatches.append(swatch);
}

// A plain click selects one swatch, and Ctrl toggles one. A plain click on a swatch that is
// already selected leaves the others selected too, so a group survives the click.
void DlgSkinColors::selectionChanged(WzSkinColorWidget *skinColor, bool ctrl)
{
    // The deltas belong to the old selection and must become its new colours before the selection
    // changes. This also puts the sliders back to zero for the next one.
    applySliders();
    if (ctrl) {
        skinColor->selected = !skinColor->selected;
    } else if (!skinColor->selected) {
        for (WzSkinColorWidget *other : std::as_const(swatchesByColor)) {
            other->selected = false;
            other->update();
        }
        selectedSwatches.clear();
        skinColor->selected = true;
    }
    skinColor->update();
    const QString key = skinColorKey(skinColor->skinColor->originalColor);
    // The ColorMaster swatch stands for its whole original colour: the other swatches with that
    // key take over its state, whether it was just selected or deselected.
    if (skinColor->skinColor->kind == ColorMaster) {
        for (auto it = swatchesByColor.constFind(key); it != swatchesByColor.cend() && it.key() == key; ++it) {
            if (*it != skinColor)
                setSwatchSelected(*it, skinColor->selected);
        }
    } else if (ctrl) {
        // Toggling a single kind with Ctrl means the colour is no longer chosen as a whole, so its
        // master is dropped. If the master and three kinds are selected, a Ctrl click on one kind
        // leaves the other two.
        for (auto it = swatchesByColor.constFind(key); it != swatchesByColor.cend() && it.key() == key; ++it) {
            if ((*it)->skinColor->kind == ColorMaster)
                setSwatchSelected(*it, false);
        }
    }
    // So far only the flag of the clicked swatch was changed; this brings the list into line, and
    // the group below is enabled by that list.
    setSwatchSelected(skinColor, skinColor->selected);
    transformGroup->setEnabled(!selectedSwatches.isEmpty());
}

void DlgSkinColors::deselectColors()
{
    for (WzSkinColorWidget *swatch : std::as_const(selectedSwatches)) {
        swatch->selected = false;
        swatch->update();
    }
    // Has to run before the list is cleared, because applySliders finds its swatches through it.
    applySliders();
    selectedSwatches.clear();
    transformGroup->setEnabled(false);
}

// Gives the chosen colour to the whole selection, not just to the swatch that was edited.
void DlgSkinColors::colorSet(QColor color)
{
    for (WzSkinColorWidget *swatch : std::as_const(selectedSwatches)) {
        swatch->previewColor = QColor();
        // With the deltas at zero, a later applySliders skips these swatches and does not replace
        // the chosen colour with a preview.
        swatch->hueDelta = swatch->saturationDelta = swatch->lightnessDelta = 0;
        swatch->skinColor->newColor = color;
        swatch->setToolTip(color.name(QColor::HexRgb));
        swatch->update();
    }
}

void DlgSkinColors::sliderValueChanged()
{
    auto *slider = qobject_cast<QSlider *>(sender());
    // A pointer to member lets one loop below write whichever of the three deltas belongs to the
    // slider.
    int WzSkinColorWidget::*delta = nullptr;
    if (slider == hueSlider)
        delta = &WzSkinColorWidget::hueDelta;
    else if (slider == saturationSlider)
        delta = &WzSkinColorWidget::saturationDelta;
    else if (slider == lightnessSlider)
        delta = &WzSkinColorWidget::lightnessDelta;
    // If the sender is none of the three sliders, there is no delta to set.
    if (!delta)
        return;
    for (WzSkinColorWidget *swatch : std::as_const(selectedSwatches)) {
        // The slider's position is stored as it is, not added up: moving from 10 to 25 gives a
        // delta of 25, not 35.
        swatch->*delta = slider->value();
        swatch->updateTransformPreview();
        swatch->update();
    }
}

// Turns the pending deltas into new colours and returns swatches and sliders to neutral. With
// nothing pending it leaves the new colours alone, so it can be called at any time.
void DlgSkinColors::applySliders()
{
    for (WzSkinColorWidget *swatch : std::as_const(selectedSwatches)) {
        // A swatch without deltas may have an invalid previewColor, since that is what a reset
        // leaves; storing it would wipe the new colour.
        if (swatch->hueDelta != 0 || swatch->saturationDelta != 0 || swatch->lightnessDelta != 0) {
            swatch->updateTransformPreview();
            swatch->skinColor->newColor = swatch->previewColor;
        }
    }
    for (WzSkinColorWidget *swatch : std::as_const(selectedSwatches)) {
        swatch->previewColor = QColor();
        swatch->hueDelta = swatch->saturationDelta = swatch->lightnessDelta = 0;
    }
    // A slider that moves here emits valueChanged, and sliderValueChanged then writes 0 to the
    // selected swatches. The deltas must therefore already be stored as colours by this point.
    hueSlider->setValue(0);
    saturationSlider->setValue(0);
    lightnessSlider->setValue(0);
}

void DlgSkinColors::applyColors()
{
    // Without this, slider changes still shown as a preview would be missing from what
    // colorizeElements works with.
    applySliders();
    colorCollection->colorizeElements();
    accept();
}

void DlgSkinColors::rejectColors()
{
    reject();
}

void DlgSkinColors::reject()
{
    // Exposed colours change while the dialog is open, unlike the new colours, which wait for
    // Apply; they have to be put back before it closes.
    colorCollection->restoreExternalizedColors();
    WzDialog::reject();
}

void DlgSkinColors::externalizeColor(WzSkinColor *extCol, QString title, bool withAlpha)
{
    // With exactly one swatch selected, the colour that came with the signal is used. Otherwise
    // the request goes to the selected swatches, so with none selected nothing is exposed.
    if (selectedSwatches.size() == 1) {
        colorCollection->externalizeColor(extCol, title, withAlpha);
    } else {
        for (WzSkinColorWidget *swatch : std::as_const(selectedSwatches)) {
            WzSkinColor *color = swatch->skinColor;
            if (color->exposed && extCol->exposedHere)
                colorCollection->unexternalizeColor(color, color->exposedTitle);
            if (!(extCol->exposed && extCol->exposedHere))
                colorCollection->externalizeColor(color, title, withAlpha);
        }
    }
    // The selection may spread over several rows, so they are all repainted and not just the one
    // that was clicked.
    for (WzSkinColorRow *row : std::as_const(rows))
        row->update();
}

// The collection decides whether the new title can be used. When it refuses, an empty title gets
// its own message, and any other refusal is reported as a title already taken.
void DlgSkinColors::renameExternalizedColor(QString oldTitle, QString newTitle)
{
    if (colorCollection->renameExternalizedColor(oldTitle, newTitle))
        return;
    QMessageBox::warning(this, tr("Warning"),
                         newTitle.isEmpty() ? tr("The title for the exposed color must not be empty!")
                                            : tr("An exposed color with this title already exists!"),
                         QMessageBox::Ok);
}
