// The sections of one element kind each: Rectangle (background, border and image border of
// every framed kind), Scroll Area, Text, SVG Image, Timer, Video and Seekbar.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinsound.h"
#include "skin/video/wzvideofile.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/logic/expressions/splitvalueswidget.h"
#include "skineditor/logic/placeholdersmenu.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/panel/skinpropertieshost.h"
#include "skineditor/panel/skinpropertywidgets.h"
#include "widgets/controls/wzinfoicon.h"
#include "widgets/controls/wzwarningicon.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/fields/wzanchorwidget.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/fields/wzfilelabeledit.h"
#include "widgets/fields/wzvideoidedit.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

using namespace SkinPropertyAccessors;
using namespace SkinPropertyLayout;
namespace W = SkinPropertyWidgets;
using Ids = SkinPropertyIds;

// Upper bounds of the editors below. They limit what can be typed in the panel; the element
// classes are not asked for them.
constexpr int MaxBorderWidth = 20;
// Serves both radius editors and also the padding editor of the Text section, so a change here
// moves all three limits.
constexpr int MaxRadius = 999;
constexpr int MaxInnerSize = 10000;
constexpr int MaxScrollbarWidth = 50;
// Used for each inner size unit other than 0; unit 0 is shown as a whole number.
constexpr int InnerPercentDecimals = 2;
constexpr int KindsRowSpacer = 5;
constexpr int MaxPlayheadSize = 99;
constexpr int MinFontSize = 5;
constexpr int MaxFontSize = 500;
constexpr int TextFieldMinimumWidth = 100;
constexpr int TextValueColumnStretch = 100;
// In seconds, as the field shows it. The element itself holds milliseconds, so the largest stored
// timeout is 600000.
constexpr double MaxTimeoutSeconds = 600.0;
// Three decimals make the finest step 0.001 s, which is exactly one stored millisecond.
constexpr int TimeoutDecimals = 3;
constexpr int MillisecondsPerSecond = 1000;
// Must equal the position of "Manual" in the list of createTimerSection, where the item data is
// the running count of items.
constexpr int TimerTypeManual = 3;
constexpr int TypeVideo = 18;
// These four are the item data of the source combo and the values stored in videoType. Their order
// matters too: slotVideoTypeChanged tests a range that runs from VideoFromFile to VideoYouTube.
constexpr int VideoFromFile = 0;
constexpr int VideoFromUrl = 1;
constexpr int VideoYouTube = 2;
constexpr int VideoVimeo = 3;
// Numbers handed to logicLabelBox with a caption, one for each property that has such a label box
// in this file.
constexpr int LogicBackgroundColor = 6;
constexpr int LogicBorderColor = 7;
constexpr int LogicBorderRadius = 8;
constexpr int LogicImageBorderRadius = 9;
constexpr int LogicText = 10;
constexpr int LogicTextColor = 11;
// A Markdown or visual text starts with a comment that names its kind.
const char *const markedTextPrefix = "<!-- /";

// Packs widgets to the left at their natural width; the trailing stretch takes the spare room. The
// layout has no parent yet, so the caller must add it to a grid, which then owns it.
QHBoxLayout *kindRowBox(std::initializer_list<QWidget *> widgets)
{
    auto *box = new QHBoxLayout;
    for (QWidget *w : widgets)
        box->addWidget(w);
    box->addStretch();
    return box;
}

// The range is set before the field is bound, so setting it cannot be taken for an edit.
QSpinBox *kindSpin(int minimum, int maximum)
{
    auto *spin = new QSpinBox;
    spin->setRange(minimum, maximum);
    return spin;
}

// An editor of one value or four, per side or per corner; the field binds its single editor.
SplitValuesWidget *kindSplitEditor(int valueKind, bool corners, int maximum)
{
    auto *editor = new SplitValuesWidget(valueKind, corners ? 1 : 0);
    if (valueKind == SplitValuesWidget::WholeNumbers)
        editor->setRange(0, maximum);
    // Colour editors ignore maximum, which is why their caller passes 0.
    return editor;
}

QSpinBox *splitSpin(const SplitValuesWidget *editor)
{
    // Gives null when the single editor is not a spin box, so call it only for editors made with
    // WholeNumbers. The result belongs to the editor: bind the spin box, but lay out the whole
    // SplitValuesWidget.
    return qobject_cast<QSpinBox *>(editor->singleEditor());
}

WzColorButton *kindColorButton(bool alpha)
{
    auto *button = new WzColorButton;
    button->setShowAlpha(alpha);
    return button;
}

// The rich text field of a text element, filled only when its value differs.
SkinPropertyWidgetAccess kindMarkdownText(WzMarkdownHtmlLineEdit *edit)
{
    return {[edit] { return QVariant(edit->text()); },
            [edit](const QVariant &v) {
                const QString text = v.isValid() ? v.toString() : QString();
                // An invalid value has become an empty text by now. An equal text is left alone,
                // so a refresh after the user's own typing does not set the field again.
                if (edit->text() != text)
                    edit->setText(text);
            }};
}

// A field of the single value of a value that may be split in four; bindSplitEditor adds
// the editor of the mode and the four values.
SkinPropertyField splitField(SkinPropertyField single, Ids::PropertiesElements splitId, SkinPropertyAccess split,
                             Ids::PropertiesElements valuesId, SkinPropertyAccess values)
{
    // The last member, the function that reads the editor, stays empty here and is filled in by
    // bindSplitEditor. Because the parts are held by shared pointer, each copy of the field sees
    // it once it is set.
    single.split =
        std::make_shared<SkinSplitParts>(SkinSplitParts{splitId, std::move(split), valuesId, std::move(values), {}});
    return single;
}

} // namespace

// Completes a field made by splitField: it supplies the function that reads the editor, a
// refresher that fills mode and split values, and the commits for both. bindField must have run on
// the editor's single widget first, since the field is looked up by that widget and dereferenced
// without a check.
void SkinProperties::bindSplitEditor(SplitValuesWidget *editor)
{
    QWidget *single = editor->singleEditor();
    const SkinPropertyField &bound = *field(single);
    // The lambdas below get their own copies of the parts and the access, so they do not depend on
    // the reference to the field record, which is used only during this call.
    const std::shared_ptr<SkinSplitParts> parts = bound.split;
    const SkinPropertyAccess access = bound.element;
    // Reads the single value, the mode and the split values in one go, so a commit sees the
    // editor's full state whichever of them was touched.
    parts->edited = [editor] {
        QVariantList values;
        for (int i = 0; i < SplitValuesWidget::ValueCount; ++i)
            values << editor->splitValue(i);
        return SkinSplitValues{editor->singleValue(), editor->isSplit(), values};
    };
    // The single value is filled like every field; the mode follows the reference element,
    // and a side where the elements differ shows blank (holding the reference's value).
    addRefresher([editor, parts, access](const QList<SkinElementSPtr> &elements) {
        // One list of split values for each selected element that has this property. The search
        // for the reference below uses the same test, so the first list always belongs to the
        // reference element.
        QList<QVariantList> stored;
        for (const SkinElementSPtr &element : elements) {
            if (access.appliesTo(*element))
                stored << parts->values.read(*element).toList();
        }
        const auto reference = std::find_if(elements.cbegin(), elements.cend(),
                                            [&access](const SkinElementSPtr &e) { return access.appliesTo(*e); });
        // With no element of a fitting kind the editor keeps its state. The return also protects
        // stored.first() below, which must not be called on an empty list.
        if (reference == elements.cend())
            return;
        editor->setSplitMode(parts->split.read(**reference).toBool());
        for (int i = 0; i < SplitValuesWidget::ValueCount; ++i) {
            const QVariant value = stored.first().value(i);
            editor->setSplitValue(value, i);
            // Example: two elements with widths 1, 2, 3, 4 and 1, 5, 3, 4 differ at index 1 only.
            // That side is first set to 2 and then blanked, while the others show 1, 3 and 4. The
            // clearing has to come after the set, or the value would fill the blank again. A list
            // that is too short yields invalid values here, not a crash.
            if (std::any_of(stored.cbegin(), stored.cend(), [&](const QVariantList &v) { return v.value(i) != value; }))
                editor->clearSplitValue(i);
        }
    });
    // Filling the editor raises the same signals as the user does; the updating flag keeps a
    // refresh from being written back to the elements. The field is looked up at the time of the
    // commit, not captured.
    const auto commit = [this, single] {
        if (!updating)
            commitField(*field(single));
    };
    // The single value has its own signal, connected by bindField. These two add the changes it
    // does not report: the switch between one value and four, and an edit of one of the four.
    connect(editor, &SplitValuesWidget::valueModeChanged, this, commit);
    connect(editor, &SplitValuesWidget::splitValueChanged, this, commit);
}

// Rectangle section

void SkinProperties::createRectangleSection()
{
    using Box = SkinElementAbstractRectangle;
    // Grid columns: group caption, property caption, editor. The rows have fixed numbers, so a new
    // row means renumbering those after it.
    QGridLayout *g = grid(RectangleSection);
    auto *backgroundLabel = new QLabel(tr("Background:"));
    auto *enabledLabel = new QLabel(tr("Enabled:"));
    g->addWidget(backgroundLabel, 0, 0);
    g->addWidget(enabledLabel, 0, 1);
    backgroundCheck = new QCheckBox;
    g->addWidget(backgroundCheck, 0, 2);
    // Two connections on one signal: bindField writes the property, the slot below only updates
    // the look of the colour caption.
    bindField(backgroundCheck, &QCheckBox::stateChanged,
              makeField(PropBackgroundEnabled, member(&Box::backgroundEnabled), W::checkBox(backgroundCheck)));
    connect(backgroundCheck, &QCheckBox::stateChanged, this, &SkinProperties::slotBackgroundEnabled);

    backgroundColorLabel = new QLabel(tr("Color:"));
    QWidget *backgroundColorBox = logicLabelBox(backgroundColorLabel, LogicBackgroundColor, 0);
    g->addWidget(backgroundColorBox, 1, 1, Qt::AlignTop);
    auto *backgroundColor = kindColorButton(true);
    g->addWidget(backgroundColor, 1, 2);
    bindField(backgroundColor, &WzColorButton::signalColorChanged,
              makeField(PropBackgroundColor, member(&Box::backgroundColor), W::color(backgroundColor)));
    // The predicate picks a feature bit out of a mask, which ties the whole row to the kinds that
    // have a background. Every widget of the row must be in the list to follow it.
    addMaskRow({backgroundLabel, enabledLabel, backgroundCheck, backgroundColorBox, backgroundColor},
               [](quint64 mask) { return mask & featureBit(FeatureBackground); });

    // The border rows edit the single value; a double-click on a caption goes back to it.
    auto *borderLabel = new QLabel(tr("Border:"));
    g->addWidget(borderLabel, 2, 0);
    auto *widthLabel = new ResetLabel(tr("Width:"));
    g->addWidget(widthLabel, 2, 1);
    // False asks for one value per side; the radius editors below pass true for one per corner.
    auto *borderWidth = kindSplitEditor(SplitValuesWidget::WholeNumbers, false, MaxBorderWidth);
    borderWidthEditor = borderWidth;
    // Kept beside the editor because slotRectangleBorder needs both: the editor for the mode and
    // the four values, the spin box to tell an empty field from a zero.
    borderWidthSpin = splitSpin(borderWidth);
    g->addLayout(kindRowBox({borderWidth}), 2, 2, 1, 2);
    // A split property is three properties in one field: the single value, the flag that says
    // which form counts, and the list of four. The width is read and written through functions
    // because it has a getter and a setter, where the flag is a plain member.
    bindField(borderWidthSpin, &QSpinBox::valueChanged,
              splitField(makeField(PropBorderWidth,
                                   ofKind<Box>([](const Box &e) { return QVariant(e.borderWidth()); },
                                               [](Box &e, const QVariant &v) { e.setBorderWidth(v.toInt()); }),
                                   W::spinBox(borderWidthSpin)),
                         PropSplitBorderWidth, member(&Box::splitBorderWidth), PropBorderWidthSplitValues,
                         listOf(&Box::borderWidthSplitValues, &Box::setBorderWidthSplitValues)));
    // Has to follow the bindField above, which registers the field this call looks up.
    bindSplitEditor(borderWidth);
    // The colour row depends on the width, so both a changed side and a changed mode have to
    // re-evaluate it.
    connect(borderWidth, &SplitValuesWidget::splitValueChanged, this, &SkinProperties::slotRectangleBorder);
    connect(borderWidth, &SplitValuesWidget::valueModeChanged, this, &SkinProperties::slotRectangleBorder);
    connect(widthLabel, &ResetLabel::doubleClicked, this, &SkinProperties::resetBorderWidth);

    auto *radiusLabel = new ResetLabel(tr("Radius:"));
    QWidget *radiusBox = logicLabelBox(radiusLabel, LogicBorderRadius, 0);
    g->addWidget(radiusBox, 3, 1, Qt::AlignTop);
    auto *radiusEditor = kindSplitEditor(SplitValuesWidget::WholeNumbers, true, MaxRadius);
    QSpinBox *radius = splitSpin(radiusEditor);
    g->addLayout(kindRowBox({radiusEditor}), 3, 2, 1, 2);
    using Rounded = SkinElementRectangle;
    // The radius is read from SkinElementRectangle, not from the abstract base that holds
    // background and border. It therefore has its own feature bit and mask row.
    bindField(radius, &QSpinBox::valueChanged,
              splitField(makeField(PropBorderRadius, member(&Rounded::borderRadius), W::spinBox(radius)),
                         PropSplitBorderRadius, member(&Rounded::splitBorderRadius), PropBorderRadiusSplitValues,
                         listMember(&Rounded::borderRadiusSplitValues)));
    bindSplitEditor(radiusEditor);
    connect(radiusLabel, &ResetLabel::doubleClicked, this, &SkinProperties::resetBorderRadius);
    addMaskRow({radiusBox, radiusEditor}, [](quint64 mask) { return mask & featureBit(FeatureBorderRadius); });

    auto *borderColorLabel = new ResetLabel(tr("Color:"));
    QWidget *borderColorBox = logicLabelBox(borderColorLabel, LogicBorderColor, 0);
    g->addWidget(borderColorBox, 4, 1, Qt::AlignTop);
    auto *borderColorEditor = kindSplitEditor(SplitValuesWidget::Colors, false, 0);
    auto *borderColor = qobject_cast<WzColorButton *>(borderColorEditor->singleEditor());
    // Index -1 stands for the single button, 0 and up for the split ones, so one loop turns on
    // transparency for all of them. Without it the single and split modes could offer different
    // colours.
    for (int i = -1; i < SplitValuesWidget::ValueCount; ++i)
        qobject_cast<WzColorButton *>(i < 0 ? borderColor : borderColorEditor->splitEditor(i))->setShowAlpha(true);
    g->addLayout(kindRowBox({borderColorEditor}), 4, 2, 1, 2);
    bindField(borderColor, &WzColorButton::signalColorChanged,
              splitField(makeField(PropBorderColor, member(&Box::borderColor), W::color(borderColor)),
                         PropSplitBorderColor, member(&Box::splitBorderColor), PropBorderColorSplitValues,
                         listOf(&Box::borderColorSplitValues, &Box::setBorderColorSplitValues)));
    bindSplitEditor(borderColorEditor);
    connect(borderColorLabel, &ResetLabel::doubleClicked, this, &SkinProperties::resetBorderColor);
    // The widgets that slotRectangleBorder greys out when there is no border to colour.
    borderColorRow = {borderColorLabel, borderColorEditor};
    addMaskRow({borderLabel, widthLabel, borderWidth, borderColorBox, borderColorEditor},
               [](quint64 mask) { return mask & featureBit(FeatureBorder); });

    auto *imageBorderLabel = new QLabel(tr("Image Border:"));
    g->addWidget(imageBorderLabel, 5, 0);
    QWidget *imageRadiusBox = logicLabelBox(new QLabel(tr("Radius:")), LogicImageBorderRadius, 0);
    g->addWidget(imageRadiusBox, 5, 1);
    auto *imageRadiusEditor = kindSplitEditor(SplitValuesWidget::WholeNumbers, true, MaxRadius);
    QSpinBox *imageRadius = splitSpin(imageRadiusEditor);
    g->addLayout(kindRowBox({imageRadiusEditor}), 5, 2, 1, 2);
    using Sized = SkinElementResizable;
    // A radius apart from the border radius above: it lives in SkinElementResizable and has its
    // own three property ids, so the two never write to each other.
    bindField(imageRadius, &QSpinBox::valueChanged,
              splitField(makeField(PropImageBorderRadius, member(&Sized::imageBorderRadius), W::spinBox(imageRadius)),
                         PropSplitImageBorderRadius, member(&Sized::splitImageBorderRadius),
                         PropImageBorderRadiusSplitValues, listMember(&Sized::imageBorderRadiusSplitValues)));
    bindSplitEditor(imageRadiusEditor);
    addMaskRow({imageBorderLabel, imageRadiusBox, imageRadiusEditor},
               [](quint64 mask) { return mask & featureBit(FeatureImageRadius); });
    // A widget that is filled with the value it already shows emits no change signal. Both
    // dependent states are therefore worked out again at each refresh and do not rely on the
    // signals alone.
    addRefresher([this](const QList<SkinElementSPtr> &) {
        slotBackgroundEnabled();
        slotRectangleBorder();
    });
}

void SkinProperties::slotBackgroundEnabled()
{
    // A partly checked box, as for elements that differ, counts as not enabled here.
    backgroundColorLabel->setEnabled(backgroundCheck->checkState() == Qt::Checked);
}

// Enables the border colour only when a border can be seen. Split widths 0, 0, 2, 0 enable it
// because of the one side that is not 0; a single width of 0 disables it.
void SkinProperties::slotRectangleBorder()
{
    // An empty field (differing widths) may hide a border, so the colour stays editable.
    const bool border = borderWidthEditor->isSplit()
                            ? borderWidthEditor->hasValueOtherThan(0)
                            : borderWidthSpin->cleanText().isEmpty() || borderWidthSpin->value() != 0;
    for (QWidget *w : std::as_const(borderColorRow))
        w->setEnabled(border);
}

// Scroll Area section

void SkinProperties::createScrollAreaSection()
{
    using Area = SkinElementScrollarea;
    // Fills the grid from local helpers that take pointers to members, so that rows of the same
    // shape share their binding and differ only in caption, property id and member.
    QGridLayout *g = grid(ScrollAreaSection);
    g->addWidget(new QLabel(tr("Inner Size:")), 0, 0, Qt::AlignTop);
    // The editors of one dimension. The number and the CSS text share a grid cell and are shown in
    // turn, depending on the unit. The struct holds bare pointers so the lambdas below can copy
    // it; the widgets belong to the panel once laid out.
    struct InnerRow
    {
        WzDoubleSpinBox *number;
        QLineEdit *css;
        QComboBox *unit;
    };
    // Binds three properties for one dimension: number, CSS text and unit. Called once for the
    // width and once for the height.
    const auto innerRow = [&](int row, const QString &caption, Ids::PropertiesElements numberId, float Area::*number,
                              Ids::PropertiesElements cssId, QString Area::*css, Ids::PropertiesElements unitId,
                              int Area::*unit) {
        g->addWidget(new QLabel(caption), row, 1);
        InnerRow r{new WzDoubleSpinBox, new QLineEdit, new QComboBox};
        r.number->setDecimals(0);
        // The least inner size is 1, so an area cannot be given an empty inner size through the
        // number field.
        r.number->setRange(1, MaxInnerSize);
        fillUnitCombo(r.unit, true);
        auto *box = new QHBoxLayout;
        box->addWidget(r.number);
        box->addWidget(r.css, 2);
        box->addWidget(r.unit);
        g->addLayout(box, row, 2);
        bindField(r.number, &QDoubleSpinBox::valueChanged,
                  makeField(numberId, member(number), W::doubleSpinBox(r.number)));
        // textEdited is emitted for the user's typing but not for setText, so filling the field by
        // code does not look like an edit.
        bindField(r.css, &QLineEdit::textEdited, makeField(cssId, member(css), W::lineEdit(r.css)));
        // The unit goes through the unit switch, which also prefills the CSS text.
        bindField(r.unit, makeField(unitId, member(unit), W::comboData(r.unit)));
        // Connected by hand, since the bindField call above names no signal and would leave a
        // change of unit unnoticed.
        connect(r.unit, &QComboBox::currentIndexChanged, this, &SkinProperties::slotUnitChanged);
        // The decimals go first: a value shown at the decimals of another unit would be rounded.
        addPreparer([r, unit](const QList<SkinElementSPtr> &elements) {
            // Example: with unit 0 a width of 640 shows without decimals; with any other unit a
            // value of 33.33 needs the two decimals, or the spin box would round it to 33. The
            // first scroll area decides for the whole selection.
            if (const auto areas = elementsOfKind<Area>(elements); !areas.isEmpty())
                setSpinBoxDecimals(r.number, (*areas.first()).*unit == 0 ? 0 : InnerPercentDecimals);
        });
        addRefresher([r, unit](const QList<SkinElementSPtr> &elements) {
            const auto areas = elementsOfKind<Area>(elements);
            if (areas.isEmpty())
                return;
            // With differing units the first scroll area decides which field shows.
            const int shown = r.unit->currentIndex() >= 0 ? r.unit->currentData().toInt() : (*areas.first()).*unit;
            // CSS hides the number and shows the text field. Auto keeps the number visible but
            // greyed, so the stored value can still be read.
            r.css->setVisible(shown == SkinInnerUnit::Css);
            r.number->setVisible(shown != SkinInnerUnit::Css);
            r.number->setEnabled(shown != SkinInnerUnit::Auto);
        });
    };
    innerRow(0, tr("Width:"), PropInnerWidth, &Area::innerWidth, PropInnerWidthCss, &Area::innerWidthCss,
             PropInnerWidthUnit, &Area::innerWidthUnit);
    innerRow(1, tr("Height:"), PropInnerHeight, &Area::innerHeight, PropInnerHeightCss, &Area::innerHeightCss,
             PropInnerHeightUnit, &Area::innerHeightUnit);

    g->addWidget(new QLabel(tr("Alignment:")), 2, 1);
    auto *alignment = new WzAnchorWidget;
    g->addLayout(kindRowBox({alignment, new WzInfoIcon(tr("The alignment setting will only affect the final output "
                                                          "or the live preview window.\nIt will not show in the "
                                                          "canvas!"))}),
                 2, 2);
    // The anchor widget reports an id, which is stored as it is in the element's alignment.
    bindField(alignment, &WzAnchorWidget::idChanged,
              makeField(PropScrollAlignment, member(&Area::alignment), W::anchor(alignment)));
    g->addItem(new QSpacerItem(KindsRowSpacer, KindsRowSpacer, QSizePolicy::Minimum, QSizePolicy::Minimum), 3, 0);

    g->addWidget(new QLabel(tr("Scrollbars:")), 4, 0);
    // The position in this list is the stored value: 0 for No, 1 for Yes, 2 for Auto. Reordering
    // the items would change the meaning of saved elements.
    const QStringList modes{tr("No"), tr("Yes"), tr("Auto")};
    // Binds by combo index, not by item data, which is why the items need none.
    const auto modeRow = [&](int row, const QString &caption, Ids::PropertiesElements id, int Area::*field) {
        g->addWidget(new QLabel(caption), row, 1);
        auto *combo = new QComboBox;
        combo->addItems(modes);
        g->addLayout(kindRowBox({combo}), row, 2);
        bindField(combo, &QComboBox::currentIndexChanged, makeField(id, member(field), W::comboIndex(combo)));
    };
    modeRow(4, tr("Horizontal:"), PropHorScrollbar, &Area::horScrollbar);
    modeRow(5, tr("Vertical:"), PropVertScrollbar, &Area::vertScrollbar);
    // The scrollbar colours may be transparent, hence the alpha switch.
    const auto colorRow = [&](int row, const QString &caption, Ids::PropertiesElements id, QColor Area::*field) {
        g->addWidget(new QLabel(caption), row, 1);
        WzColorButton *button = kindColorButton(true);
        g->addWidget(button, row, 2);
        bindField(button, &WzColorButton::signalColorChanged, makeField(id, member(field), W::color(button)));
    };
    colorRow(6, tr("Foreground:"), PropScrollbarForeground, &Area::scrollbarForeground);
    colorRow(7, tr("Background:"), PropScrollbarBackground, &Area::scrollbarBackground);
    colorRow(8, tr("Corner:"), PropScrollbarsCorner, &Area::scrollbarsCorner);
    g->addWidget(new QLabel(tr("Width:")), 9, 1);
    // Zero is a valid width here, unlike the inner sizes above, which start at 1.
    auto *width = kindSpin(0, MaxScrollbarWidth);
    g->addLayout(kindRowBox({width}), 9, 2);
    bindField(width, &QSpinBox::valueChanged,
              makeField(PropScrollbarsWidth, member(&Area::scrollbarsWidth), W::spinBox(width)));
}

// Text section

void SkinProperties::createTextSection()
{
    using Text = SkinElementText;
    QGridLayout *g = grid(TextSection);
    // The large factor lets column 2 take nearly all the spare width, so captions and check boxes
    // stay narrow.
    g->setColumnStretch(2, TextValueColumnStretch);
    g->addWidget(logicLabelBox(new QLabel(tr("Text:")), LogicText, 0), 0, 0, Qt::AlignTop);
    textEdit = new WzMarkdownHtmlLineEdit(QStringLiteral("Text"), true);
    textEdit->setMinimumWidth(TextFieldMinimumWidth);
    // The model is held weakly by the panel, so a strong reference is taken just for this call.
    textEdit->setPlaceholderSource(skinPlaceholderSource(m_model.toStrongRef()));
    g->addWidget(textEdit, 0, 1, 1, 3);
    // Goes through text() and setText() because the element does not offer its text as a plain
    // member. textChanged commits while the user types.
    bindField(textEdit, &WzMarkdownHtmlLineEdit::textChanged,
              makeField(PropText, accessor(&Text::text, &Text::setText), kindMarkdownText(textEdit)));

    placeholderButton = new QToolButton;
    placeholderButton->setIcon(QIcon(QStringLiteral(":/images/placeholder.png")));
    placeholderButton->setToolTip(tr("Insert Placeholder"));
    placeholderButton->setPopupMode(QToolButton::InstantPopup);
    auto *placeholders = new PlaceholdersMenu(m_model.toStrongRef(), placeholderButton);
    placeholderButton->setMenu(placeholders);
    // The placeholders for variables are built each time the menu opens, so the list matches the
    // skin at that moment. Those for cloners are brought up to date by the refresher below.
    connect(placeholders, &QMenu::aboutToShow, placeholders, &PlaceholdersMenu::initVariablesPlaceholders);
    connect(placeholders, &PlaceholdersMenu::insertPlaceholder, this, &SkinProperties::slotInsertPlaceholder);
    addRefresher([this, placeholders](const QList<SkinElementSPtr> &) {
        placeholders->updateClonerPlaceholders(m_model.toStrongRef());
    });
    g->addLayout(kindRowBox({placeholderButton}), 1, 1, 1, 3);

    g->addWidget(logicLabelBox(new QLabel(tr("Color:")), LogicTextColor, 0), 2, 0, Qt::AlignTop);
    auto *color = new WzColorButton;
    g->addWidget(color, 2, 1, 1, 2);
    bindField(color, &WzColorButton::signalColorChanged,
              makeField(PropTextColor, member(&Text::textColor), W::color(color)));

    g->addWidget(new QLabel(tr("Font:")), 3, 0);
    defaultFontCheck = new QCheckBox(tr("Default"));
    g->addWidget(defaultFontCheck, 3, 1, 1, 2);
    // Qt calls slots in the order they were connected, so the font rows follow the check box
    // before its new value is committed.
    connect(defaultFontCheck, &QCheckBox::stateChanged, this, &SkinProperties::slotDefaultFontChanged);
    bindField(defaultFontCheck, &QCheckBox::stateChanged,
              makeField(PropDefaultFont, member(&Text::defaultFont), W::checkBox(defaultFontCheck)));
    auto *sizeLabel = new QLabel(tr("Size:"));
    g->addWidget(sizeLabel, 4, 1);
    // The lower bound is 5, so a smaller stored size cannot be shown by this field as it is.
    auto *size = kindSpin(MinFontSize, MaxFontSize);
    size->setSuffix(QStringLiteral("px"));
    g->addLayout(kindRowBox({size}), 4, 2, 1, 2);
    bindField(size, &QSpinBox::valueChanged, makeField(PropFontSize, member(&Text::fontSize), W::spinBox(size)));
    auto *weightLabel = new QLabel(tr("Weight:"));
    g->addWidget(weightLabel, 5, 1);
    auto *weight = new QComboBox;
    // The item shows the entry's value and carries its key as data. The field stores the key, so
    // the order of the entries does not affect saved elements.
    for (auto it = skinFontWeightKeys.entries().cbegin(); it != skinFontWeightKeys.entries().cend(); ++it)
        weight->addItem(it.value(), it.key());
    g->addLayout(kindRowBox({weight}), 5, 2, 1, 2);
    bindField(weight, &QComboBox::currentIndexChanged,
              makeField(PropFontWeight, member(&Text::fontWeight), W::comboData(weight)));
    // The rows that matter only without the default font. They start disabled and are switched by
    // slotDefaultFontChanged, both on a click and on a refresh.
    fontRows = {sizeLabel, size, weightLabel, weight};
    for (QWidget *w : std::as_const(fontRows))
        w->setEnabled(false);

    g->addWidget(new QLabel(tr("Align:")), 6, 0);
    // The combo index is what gets stored: 0 is Left and 3 is Justify for the horizontal row, 0 is
    // Top and 2 is Bottom for the vertical one. The items also carry the same number as data, so
    // new ones belong at the end.
    const auto alignRow = [&](int row, const QString &caption, const QStringList &items, Ids::PropertiesElements id,
                              int Text::*field) {
        g->addWidget(new QLabel(caption), row, 1);
        auto *combo = new QComboBox;
        for (const QString &item : items)
            combo->addItem(item, combo->count());
        g->addWidget(combo, row, 2, Qt::AlignLeft);
        bindField(combo, &QComboBox::currentIndexChanged, makeField(id, member(field), W::comboIndex(combo)));
    };
    alignRow(6, tr("Horizontal:"), {tr("Left"), tr("Center"), tr("Right"), tr("Justify")}, PropTextAlign,
             &Text::textAlign);
    alignRow(7, tr("Vertical:"), {tr("Top"), tr("Center"), tr("Bottom")}, PropTextAlignVert, &Text::textAlignVert);

    g->addWidget(new QLabel(tr("Formatting:")), 8, 0);
    // Returns the check box so that a caller can keep it. Only the ellipsis box is kept, as the
    // refresher at the end enables and disables it.
    const auto formatRow = [&](int row, const QString &caption, Ids::PropertiesElements id, bool Text::*field) {
        auto *check = new QCheckBox(caption);
        g->addWidget(check, row, 1, 1, 2);
        bindField(check, &QCheckBox::stateChanged, makeField(id, member(field), W::checkBox(check)));
        return check;
    };
    formatRow(8, tr("Word wrap"), PropWordWrap, &Text::wordWrap);
    formatRow(9, tr("Auto size"), PropAutoSize, &Text::autoSize);
    formatRow(10, tr("Scroll bar"), PropScrollbar, &Text::scrollBar);
    elideCheck = formatRow(11, tr("Enable trailing ellipses"), PropElide, &Text::elide);

    auto *paddingLabel = new ResetLabel(tr("Padding:"));
    g->addWidget(paddingLabel, 12, 0);
    // Padding is split per side, not per corner, and borrows MaxRadius as its limit.
    auto *paddingEditor = kindSplitEditor(SplitValuesWidget::WholeNumbers, false, MaxRadius);
    QSpinBox *padding = splitSpin(paddingEditor);
    g->addLayout(kindRowBox({paddingEditor}), 12, 1, 1, 2);
    bindField(padding, &QSpinBox::valueChanged,
              splitField(makeField(PropPadding, member(&Text::padding), W::spinBox(padding)), PropSplitPadding,
                         member(&Text::splitPadding), PropPaddingSplitValues, listMember(&Text::paddingSplitValues)));
    bindSplitEditor(paddingEditor);
    // A double-click on the caption goes back to a single padding, as with the border captions.
    connect(paddingLabel, &ResetLabel::doubleClicked, this, &SkinProperties::resetTextPadding);

    addRefresher([this](const QList<SkinElementSPtr> &elements) {
        const auto texts = elementsOfKind<Text>(elements);
        // Without a text element in the selection there is no reference to read from, so the
        // widgets keep their state.
        if (texts.isEmpty())
            return;
        const SkinElementText &reference = *texts.first();
        // The first text element speaks for the selection. A text that begins with the prefix of a
        // marked kind hides the button; any other text, the empty one included, shows it.
        placeholderButton->setVisible(!reference.text().startsWith(QLatin1String(markedTextPrefix)));
        // The ellipsis option is open only for a text that neither grows with its content nor
        // wraps. Turning either on greys the box but leaves the stored flag as it was.
        elideCheck->setEnabled(!reference.autoSize && !reference.wordWrap);
        // Run by hand because the check box stays silent when its state did not change.
        slotDefaultFontChanged();
    });
}

void SkinProperties::slotDefaultFontChanged()
{
    // Partly checked, for elements that differ, counts as an explicit font. The size and weight
    // can then still be set for a mixed selection.
    const bool explicitFont = defaultFontCheck->checkState() != Qt::Checked;
    for (QWidget *w : std::as_const(fontRows))
        w->setEnabled(explicitFont);
}

// Writes the placeholder at the text cursor and replaces a selection if there is one.
void SkinProperties::slotInsertPlaceholder(const QString &placeholder)
{
    QPlainTextEdit *editor = textEdit->plainTextEdit();
    // Without a plain text editor there is no cursor to insert at, and the placeholder is dropped.
    if (!editor)
        return;
    editor->textCursor().insertText(placeholder);
    // The focus went to the menu; giving it back lets the user go on typing behind the inserted
    // text.
    editor->setFocus(Qt::OtherFocusReason);
}

// Edits the text in the host's dialog and applies the result to all selected elements through the
// controller, not through the bound field.
void SkinProperties::openTextEdit()
{
    // These strong references live until the method returns, so the model and the controller
    // cannot vanish while the dialog is open.
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    // The dialog works on a copy. Cancelling it returns before anything reaches the elements.
    QString text = textEdit->text();
    if (!m_host->editText(tr("Enter Text"), tr("Text"), text, false, model))
        return;
    // The carrier is a fresh text element that only transports the value. The property id passed
    // along tells the controller which property to take from it, so its other values do not
    // matter.
    auto carrier = newCarrierOf<SkinElementText>(model);
    carrier->setText(text);
    controller->slotModifySelectedElements(carrier, PropText);
}

// SVG Image section

void SkinProperties::createSvgSection()
{
    QGridLayout *g = grid(SvgImageSection);
    // One row for each mouse state, kept in svgRows under that state. The grid row numbers are
    // separate arguments and need not match the states.
    svgRows[NormalState] = createImageRow(g, 0, tr("Normal:"), NormalState, true);
    svgRows[OverState] = createImageRow(g, 1, tr("Mouse Over:"), OverState, true);
    svgRows[ActiveState] = createImageRow(g, 2, tr("Mouse Pressed:"), ActiveState, true);
    convertSvgButton = new QToolButton;
    convertSvgButton->setText(tr("Convert to Button"));
    g->addWidget(convertSvgButton, 3, 1);
    connect(convertSvgButton, &QToolButton::clicked, this, &SkinProperties::convertToButton);

    // Rows 0 to 2 belong to the images and row 3 to the button, so the plain fields start at row
    // 4.
    g->addWidget(new QLabel(tr("Download:")), 4, 0);
    auto *firstFrame = new QCheckBox(tr("Export to first frame"));
    g->addLayout(kindRowBox({firstFrame}), 4, 1, 1, SpanToEnd);
    bindField(firstFrame, &QCheckBox::stateChanged,
              makeField(PropSvgFirstFrame, member(&SkinElementSvg::firstFrame), W::checkBox(firstFrame)));
    g->addWidget(new QLabel(tr("Alternative Text:")), 5, 0);
    auto *altText = new QLineEdit;
    g->addWidget(altText, 5, 1, 1, SpanToEnd);
    // Bound to textEdited, so only typing commits the text and a refresh does not.
    bindField(altText, &QLineEdit::textEdited,
              makeField(PropSvgAltText, member(&SkinElementSvg::altText), W::lineEdit(altText)));
}

// Timer section

void SkinProperties::createTimerSection()
{
    using Timer = SkinElementTimer;
    QGridLayout *g = grid(TimerSection);
    g->addWidget(new QLabel(tr("Type:")), 0, 0);
    timerTypeCombo = new QComboBox;
    // The macro marks the strings for translation and tr() translates them when the section is
    // built. Each item's data is the number of items before it, giving 0 to 3, and that number is
    // what the element stores.
    for (const char *type :
         {QT_TR_NOOP("Images Ready"), QT_TR_NOOP("Start"), QT_TR_NOOP("Player Inactive"), QT_TR_NOOP("Manual")})
        timerTypeCombo->addItem(tr(type), timerTypeCombo->count());
    g->addWidget(timerTypeCombo, 0, 1);
    // Connected before the field is bound, so the timeout is enabled or greyed first and the type
    // is committed after that.
    connect(timerTypeCombo, &QComboBox::currentIndexChanged, this, &SkinProperties::slotTimerTypeChanged);
    bindField(timerTypeCombo, &QComboBox::currentIndexChanged,
              makeField(PropTimerType, member(&Timer::timerType), W::comboData(timerTypeCombo)));

    g->addWidget(new QLabel(tr("Timeout:")), 1, 0);
    timerTimeoutSpin = new WzDoubleSpinBox;
    // Zero is allowed and means no delay is entered; values above 600 seconds cannot be typed.
    timerTimeoutSpin->setRange(0, MaxTimeoutSeconds);
    timerTimeoutSpin->setDecimals(TimeoutDecimals);
    g->addLayout(kindRowBox({timerTimeoutSpin, new QLabel(tr("seconds"))}), 1, 1);
    // The file keeps milliseconds; the field shows seconds.
    bindField(
        timerTimeoutSpin, &QDoubleSpinBox::valueChanged,
        makeField(PropTimeout,
                  ofKind<Timer>([](const Timer &e) { return QVariant(double(e.timeout) / MillisecondsPerSecond); },
                                [](Timer &e, const QVariant &v) {
                                    // Rounding matters: 1.005 * 1000 comes out just below 1005 as
                                    // a double, so a plain cast would store 1004. In the other
                                    // direction 2500 ms are shown as 2.5, since the cast to double
                                    // avoids a whole-number division.
                                    e.timeout = int(std::lround(v.toDouble() * MillisecondsPerSecond));
                                }),
                  W::doubleSpinBox(timerTimeoutSpin)));

    g->addWidget(new QLabel(tr("Repeat:")), 2, 0);
    auto *repeat = new QComboBox;
    // The item data, 0 or 1, is what gets stored, so the order of the items could change without
    // touching saved elements.
    repeat->addItem(tr("One Time"), 0);
    repeat->addItem(tr("Toggle"), 1);
    g->addWidget(repeat, 2, 1);
    bindField(repeat, &QComboBox::currentIndexChanged,
              makeField(PropTimerRepeat, member(&Timer::timerRepeat), W::comboData(repeat)));
    addRefresher([this](const QList<SkinElementSPtr> &) { slotTimerTypeChanged(); });
}

void SkinProperties::slotTimerTypeChanged()
{
    // A manual timer has no use for a timeout. With no item chosen the data is invalid and
    // converts to 0, which is not the manual type, so the field stays enabled.
    timerTimeoutSpin->setEnabled(timerTypeCombo->currentData().toInt() != TimerTypeManual);
}

// Video section

void SkinProperties::createVideoSection()
{
    using Video = SkinElementVideo;
    // Lays out the rows for every kind of source at once. The sources use different rows for the
    // same properties, and slotVideoTypeChanged shows those that fit the chosen one.
    QGridLayout *g = grid(VideoSection);
    g->addWidget(new QLabel(tr("Video Source:")), 0, 0);
    videoTypeCombo = new QComboBox;
    // The type travels as item data, so the combo does not depend on the order of the labels.
    for (int type : {VideoFromFile, VideoFromUrl, VideoYouTube, VideoVimeo})
        videoTypeCombo->addItem(skinVideoTypeLabels.value(type), type);
    g->addLayout(kindRowBox({videoTypeCombo}), 0, 1);
    connect(videoTypeCombo, &QComboBox::currentIndexChanged, this, &SkinProperties::slotVideoTypeChanged);
    bindField(videoTypeCombo, &QComboBox::currentIndexChanged,
              makeField(PropVideoType, member(&Video::videoType), W::comboData(videoTypeCombo)));

    // Builds caption, path field, open button and warning icon for one file property, and returns
    // the widgets that are shown or hidden together.
    const auto fileRow = [&](int row, const QString &caption, const QString &title, const QString &filter,
                             Ids::PropertiesElements id, SkinPropertyAccess access, SkinModel2::WarningCode warning) {
        auto *label = new QLabel(caption);
        g->addWidget(label, row, 0);
        WzFileLabelEdit *file = createFileLabel(title, filter);
        // The starting folder is copied when the row is built; a later change of lastPath does not
        // reach it through this line.
        file->baseFolder = lastPath;
        auto *missing = new WzWarningIcon(tr("This file does not exist!"));
        missing->hide();
        g->addLayout(kindRowBox({file, file->openButton, missing}), row, 1, 1, 2);
        bindField(file, &WzFileLabelEdit::editingFinished, makeField(id, std::move(access), W::fileLabel(file)));
        // A dropped file comes with a signal of its own, so it needs this second connection to be
        // noticed as a change.
        connect(file, &WzFileLabelEdit::fileDropped, this, &SkinProperties::slotPropertyModified);
        // Choosing a file may have brought another window to the front, so the editor window is
        // asked back once the path is final.
        connect(file, &WzFileLabelEdit::editingFinished, this, [this] { m_host->raiseWindow(); });
        addRefresher([this, missing, warning](const QList<SkinElementSPtr> &elements) {
            const SkinModel2SPtr model = m_model.toStrongRef();
            bool any = false;
            // One element with the warning is enough to show the icon. The disk is not looked at
            // here: the answer comes from the warnings the model already holds. If the model is
            // gone, no element counts and the icon hides.
            for (const SkinElementSPtr &element : elements)
                any = any || (model && model->elementWarnings.value(element).contains(warning));
            missing->setVisible(any);
        });
        // The warning icon is left out on purpose of this list, as its visibility is set by the
        // refresher above.
        return QList<QWidget *>{label, file, file->openButton};
    };
    const auto urlRow = [&](int row, const QString &caption, Ids::PropertiesElements id, SkinPropertyAccess access) {
        auto *label = new QLabel(caption);
        g->addWidget(label, row, 0);
        auto *edit = new QLineEdit;
        g->addWidget(edit, row, 1, 1, 2);
        bindField(edit, &QLineEdit::textEdited, makeField(id, std::move(access), W::lineEdit(edit)));
        return QList<QWidget *>{label, edit};
    };
    // One access for two rows: the file row and the URL row edit the same stored value under the
    // same property id. Only one of them is visible at a time. The poster works in the same way.
    const SkinPropertyAccess fileOrUrl = accessor(&Video::fileOrUrl, &Video::setFileOrUrl);
    const SkinPropertyAccess poster = accessor(&Video::posterFile, &Video::setPosterFile);
    videoFileRow = fileRow(1, tr("File:"), tr("Video File"), videoFileFilter(), PropVideoFileOrUrl, fileOrUrl,
                           SkinModel2::MissingVideoFile);
    videoUrlRow = urlRow(2, tr("URL:"), PropVideoFileOrUrl, fileOrUrl);

    // Has no text yet; slotVideoTypeChanged names the platform when it shows the row.
    videoIdLabel = new QLabel;
    g->addWidget(videoIdLabel, 3, 0);
    videoIdEdit = new WzVideoIdEdit;
    g->addWidget(videoIdEdit, 3, 1, 1, 3);
    // The ID editor holds the platform, the address and the ID together: the platform is
    // set first, since switching it clears the other two.
    bindField(videoIdEdit, &WzVideoIdEdit::editingFinished,
              makeField(PropVideoId,
                        ofKind<Video>(
                            [](const Video &e) {
                                // The order type, address, ID is a contract between the four
                                // functions of this field. All of them address the parts by index.
                                return QVariant(QVariantList{e.videoType, e.fileOrUrl(), e.videoId});
                            },
                            [](Video &e, const QVariant &v) {
                                const QVariantList parts = v.toList();
                                // Entry 0, the type, is not written: it belongs to the field of
                                // the source combo. Missing entries turn into empty strings.
                                e.setFileOrUrl(parts.value(1).toString());
                                e.videoId = parts.value(2).toString();
                            }),
                        {[this] {
                             // The platform is taken from the source combo, the address and the ID
                             // from the editor.
                             return QVariant(QVariantList{videoTypeCombo->currentData(), videoIdEdit->urlEdit()->text(),
                                                          videoIdEdit->videoId()});
                         },
                         [this](const QVariant &v) {
                             // An invalid value becomes an empty list, so the platform is left
                             // alone and both the ID and the address are emptied.
                             const QVariantList parts = v.toList();
                             if (v.isValid())
                                 videoIdEdit->setVideoSource(parts.value(0).toInt());
                             // Setting the ID empties the address field: the ID goes first.
                             videoIdEdit->setVideoId(parts.value(2).toString());
                             videoIdEdit->setUrl(parts.value(1).toString());
                         }}));
    videoIdRow = {videoIdLabel, videoIdEdit};

    posterFileRow =
        fileRow(4, tr("Poster Frame File:"), tr("Poster Frame File"), tr("Image Files (*.jpg *.jpeg *.png)"),
                PropVideoPosterFile, poster, SkinModel2::MissingPosterFile);
    posterUrlRow = urlRow(5, tr("Poster Frame URL:"), PropVideoPosterFile, poster);

    // Takes a check box made by the caller and hands it back, so the two that depend on the source
    // can be kept in members.
    const auto checkRow = [&](int row, QCheckBox *check, Ids::PropertiesElements id, bool Video::*field) {
        g->addWidget(check, row, 1);
        bindField(check, &QCheckBox::stateChanged, makeField(id, member(field), W::checkBox(check)));
        return check;
    };
    checkRow(6, new QCheckBox(tr("Autoplay")), PropVideoAutoplay, &Video::autoplay);
    // Kept, like the mute box below, because not every source offers it.
    videoControlsCheck = checkRow(7, new QCheckBox(tr("Controls")), PropVideoControls, &Video::videoControls);
    checkRow(8, new QCheckBox(tr("Loop")), PropVideoLoop, &Video::loop);
    videoMuteCheck = checkRow(9, new QCheckBox(tr("Mute")), PropVideoMuted, &Video::muted);
    g->addWidget(new QLabel(tr("Loading:")), 10, 0);
    checkRow(10, new QCheckBox(tr("Unload video on hide")), PropVideoUnloadOnHide, &Video::unloadOnHide);
    addRefresher([this](const QList<SkinElementSPtr> &) { slotVideoTypeChanged(); });
    // Called once right away, so the rows of all sources are not visible together before the first
    // refresh.
    slotVideoTypeChanged();
}

void SkinProperties::slotVideoTypeChanged()
{
    // No chosen item, as when the selected videos differ, must become -1. The invalid data would
    // otherwise convert to 0, which is VideoFromFile, and the file rows would appear.
    const int source = videoTypeCombo->currentIndex() < 0 ? -1 : videoTypeCombo->currentData().toInt();
    const auto show = [](const QList<QWidget *> &row, bool shown) {
        for (QWidget *w : row)
            w->setVisible(shown);
    };
    // Each row is tied to one source, and -1 matches none of them, so a mixed selection shows no
    // source row at all.
    show(videoFileRow, source == VideoFromFile);
    show(posterFileRow, source == VideoFromFile);
    show(videoUrlRow, source == VideoFromUrl);
    show(posterUrlRow, source == VideoFromUrl);
    const bool platform = source == VideoYouTube || source == VideoVimeo;
    show(videoIdRow, platform);
    if (platform) {
        // Both platforms share the row and the editor, so the caption and the editor's platform
        // have to be switched along with the source.
        videoIdLabel->setText(source == VideoYouTube ? tr("YouTube ID:") : tr("Vimeo ID:"));
        videoIdEdit->setVideoSource(source);
    }
    // The range covers 0 to 2, that is file, URL and YouTube, and leaves out Vimeo and -1. It
    // relies on the order of the constants at the top.
    videoControlsCheck->setVisible(source >= VideoFromFile && source <= VideoYouTube);
    videoMuteCheck->setVisible(source == VideoFromFile || source == VideoFromUrl);
}

// Seekbar section

void SkinProperties::createSeekbarSection()
{
    using Bar = SkinElementSeekbar;
    // The progress colours and the playhead bind like the fields above. The media element is
    // different: its list is gathered from the model at each refresh.
    QGridLayout *g = grid(SeekbarSection);
    // Returns the button so that the playhead colour can join the rows that are switched off with
    // the playhead.
    const auto colorRow = [&](int row, int column, WzColorButton *button, Ids::PropertiesElements id,
                              QColor Bar::*field) {
        g->addWidget(button, row, column);
        bindField(button, &WzColorButton::signalColorChanged, makeField(id, member(field), W::color(button)));
        return button;
    };
    g->addWidget(new QLabel(tr("Playback Progress:")), 0, 0);
    colorRow(0, 1, new WzColorButton, PropPlaybackProgressColor, &Bar::playbackProgressColor);
    g->addWidget(new QLabel(tr("Download Progress:")), 1, 0);
    colorRow(1, 1, new WzColorButton, PropDownloadProgressColor, &Bar::downloadProgressColor);

    g->addWidget(new QLabel(tr("Playhead:")), 2, 0);
    g->addWidget(new QLabel(tr("Enabled:")), 2, 1);
    auto *playhead = new QCheckBox;
    g->addWidget(playhead, 2, 2);
    bindField(playhead, &QCheckBox::stateChanged,
              makeField(PropPlayheadEnabled, member(&Bar::playheadEnabled), W::checkBox(playhead)));
    auto *colorLabel = new QLabel(tr("Color:"));
    g->addWidget(colorLabel, 3, 1);
    // The playhead colour is made without transparency, unlike the colours of the rectangle and
    // the scrollbars.
    WzColorButton *color = colorRow(3, 2, kindColorButton(false), PropPlayheadColor, &Bar::playheadColor);
    auto *sizeLabel = new QLabel(tr("Size:"));
    g->addWidget(sizeLabel, 4, 1);
    auto *size = new QSpinBox;
    // Qt shows this text in place of the number when the value equals the minimum. The refresher
    // sets that minimum to the height of the bar, which gives the text its meaning.
    size->setSpecialValueText(tr("inside"));
    g->addLayout(kindRowBox({size}), 4, 2);
    bindField(size, &QSpinBox::valueChanged, makeField(PropPlayheadSize, member(&Bar::playheadSize), W::spinBox(size)));
    // Caption and editor of colour and size, enabled together when the playhead is on.
    playheadRows = {colorLabel, color, sizeLabel, size};
    playheadSizeSpin = size;

    g->addWidget(new QLabel(tr("Media Element:")), 5, 0);
    // A model kept in a member lets the refresher compare the new list with the shown one and
    // replace it only when they differ.
    m_mediaElements = new QStringListModel(this);
    mediaElementCombo = new QComboBox;
    mediaElementCombo->setModel(m_mediaElements);
    auto *info = new WzInfoIcon(tr("Select any audio or video element from the skin or project.\nYouTube or Vimeo "
                                   "videos cannot be controlled with a seekbar."));
    g->addLayout(kindRowBox({mediaElementCombo, info}), 5, 1, 1, 2);
    // The element stores the text of the entry, not its index, so the choice survives when entries
    // are added or removed.
    bindField(mediaElementCombo, &QComboBox::currentIndexChanged,
              makeField(PropMediaElement, member(&Bar::mediaElement), W::comboText(mediaElementCombo)));
    connect(mediaElementCombo, &QComboBox::editTextChanged, this, &SkinProperties::slotPropertyModified);
    // Editable, so a name that is not in the list can be typed and kept. editTextChanged,
    // connected above, reports such typing, which leaves the index unchanged.
    mediaElementCombo->setEditable(true);
    addRefresher([this](const QList<SkinElementSPtr> &elements) {
        const auto bars = elementsOfKind<Bar>(elements);
        if (bars.isEmpty())
            return;
        // The first seek bar decides for the whole selection.
        for (QWidget *w : std::as_const(playheadRows))
            w->setEnabled(bars.first()->playheadEnabled);
        // A playhead no taller than the bar sits inside it: the bar's height is the least
        // size shown ("inside"); the stored size changes only when the user edits it.
        const int barHeight = qBound(0, int(bars.first()->height()), MaxPlayheadSize);
        // Example: for a bar 20 high the range is 20 to 99. A stored size of 10 is then shown as
        // 20, which reads "inside", while the element keeps its 10. A bar 150 high is cut to 99,
        // so 99 is the only value left.
        playheadSizeSpin->setRange(barHeight, MaxPlayheadSize);
        // The media a seek bar can drive: videos of the page (no platform videos), the
        // panorama's video, the background sound and the skin's sounds.
        const SkinModel2SPtr model = m_model.toStrongRef();
        QStringList media;
        if (model) {
            for (const SkinElementSPtr &element : model->elementsOfType(TypeVideo)) {
                const auto video = element.dynamicCast<SkinElementVideo>();
                // A failed cast skips the element, so only real video elements of a file or URL
                // source are offered.
                if (video && video->videoType != VideoYouTube && video->videoType != VideoVimeo)
                    media << video->id();
            }
            QStringList sounds;
            for (const SkinSoundSPtr &sound : std::as_const(model->sounds))
                sounds << sound->id();
            sounds.sort(Qt::CaseSensitive);
            // Put in front after the sorting, so it stays ahead of the skin's own sounds. Removing
            // duplicates keeps the first occurrence: sounds b, a and a end up as _background, a,
            // b.
            sounds.prepend(QStringLiteral("_background"));
            sounds.removeDuplicates();
            // The final order is the videos, then the panorama's video, then the background sound
            // and the sounds. If the model is gone the list stays empty.
            media << QStringLiteral("_videopanorama") << sounds;
        }
        // Replacing the list resets the combo, so an unchanged list is left alone.
        if (media != m_mediaElements->stringList()) {
            // Saved before the reset and put back after it, so a typed name survives even when the
            // new list does not contain it.
            const QString typed = mediaElementCombo->currentText();
            m_mediaElements->setStringList(media);
            mediaElementCombo->setEditText(typed);
        }
    });
}
