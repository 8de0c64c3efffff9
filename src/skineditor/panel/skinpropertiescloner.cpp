// The Cloner and Node Marker sections.

#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementmarker.h"
#include "skineditor/panel/skinproperties.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/controls/wzwarningicon.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/editors/wzenablespinbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>

namespace {

using namespace SkinPropertyAccessors;
using namespace SkinPropertyLayout;
namespace W = SkinPropertyWidgets;
using Ids = SkinPropertyIds;

constexpr int MaxRepeat = 999;
constexpr int PercentDecimals = 2;
constexpr int LogicClonerRepeat = 12;
// These values are compared with clonerDirection and must match the numbers given to
// clonerDirectionCombo below. 0, horizontal, has no constant and falls to the other side of each
// test.
constexpr int DirectionVertical = 1;
constexpr int DirectionSingleRow = 2;
constexpr int DirectionSingleColumn = 3;
// The unit numbers are both the combo's item data and the values of clonerRepeatUnit, so findData
// can look one up directly. Rows and columns never appear in the list together; the direction
// decides which is offered.
constexpr int UnitPixels = 0;
constexpr int UnitPercent = 1;
constexpr int UnitRows = 2;
constexpr int UnitColumns = 3;
// These numbers serve as item data of the source combo and as keys into skinClonerSourceLabels.
constexpr int SourceTable = 1;
constexpr int SourceTranslations = 2;
constexpr int SourceHotspots = 3;
constexpr int SourceFloorPlans = 4;
// The built-in hotspot skin IDs offered first, by hotspot link type.
constexpr int builtInLinkTypes[] = {1, 3, 2, 4, 5};

// One value for all, or an invalid one when they differ or there is none.
template <typename Kind, typename Value>
QVariant commonValue(const QList<SkinElementSPtr> &elements, Value (*read)(const Kind &))
{
    // Elements that are not of the given kind are skipped rather than counted as different. Values
    // 1 and 1 give 1, while 1 and 2 give an invalid QVariant, which callers test with isValid().
    QVariant common;
    bool any = false;
    for (const SkinElementSPtr &element : elements) {
        const auto *kind = dynamic_cast<const Kind *>(element.data());
        if (!kind)
            continue;
        const QVariant value = QVariant::fromValue(read(*kind));
        // Without the flag the first value would be compared with the still invalid start value,
        // count as different and end the search at once.
        if (any && value != common)
            return {};
        common = value;
        any = true;
    }
    return common;
}

// Clearing and refilling moves the current index and emits currentIndexChanged, so a caller that
// refills a combo already in use has to set the wanted index afterwards.
void setItems(QComboBox *combo, const QList<std::pair<QString, int>> &items)
{
    combo->clear();
    for (const auto &[text, data] : items)
        combo->addItem(text, data);
}

} // namespace

// Builds the widgets once and binds each editor to one property of SkinElementCloner. Whatever
// depends on the selected elements, such as the repeat label, the unit list and the filter
// entries, is only a starting state here and is replaced by refreshClonerSection.
void SkinProperties::createClonerSection()
{
    QGridLayout *g = grid(ClonerSection);
    g->addWidget(new QLabel(tr("Clone Direction:")), 0, 0);
    clonerDirectionCombo = new QComboBox;
    // Filled before bindField, so the index change caused by the first item does not reach the
    // bound field.
    setItems(clonerDirectionCombo,
             {{tr("Horizontal"), 0}, {tr("Vertical"), 1}, {tr("Single Row"), 2}, {tr("Single Column"), 3}});
    g->addWidget(clonerDirectionCombo, 0, 1);
    bindField(clonerDirectionCombo, &QComboBox::currentIndexChanged,
              makeField(PropClonerDirection, member(&SkinElementCloner::clonerDirection),
                        W::comboData(clonerDirectionCombo)));
    clonerInvertCheck = new QCheckBox(tr("Invert"));
    g->addWidget(clonerInvertCheck, 0, 2);
    bindField(clonerInvertCheck, &QCheckBox::stateChanged,
              makeField(PropClonerInvert, member(&SkinElementCloner::clonerInvert), W::checkBox(clonerInvertCheck)));
    clonerInvertOrderCheck = new QCheckBox(tr("Invert clone order"));
    // Stays disabled until slotClonerInvertControls finds Invert checked, because the order option
    // depends on it.
    clonerInvertOrderCheck->setEnabled(false);
    g->addWidget(clonerInvertOrderCheck, 1, 2);
    bindField(clonerInvertOrderCheck, &QCheckBox::stateChanged,
              makeField(PropClonerInvertOrder, member(&SkinElementCloner::clonerInvertOrder),
                        W::checkBox(clonerInvertOrderCheck)));
    clonerCenterCheck = new QCheckBox(tr("Center in Parent"));
    g->addWidget(clonerCenterCheck, 2, 1);
    bindField(clonerCenterCheck, &QCheckBox::stateChanged,
              makeField(PropClonerCenter, member(&SkinElementCloner::clonerCenter), W::checkBox(clonerCenterCheck)));

    auto *repeatBoxWidget = new QWidget;
    auto *repeatBox = new QHBoxLayout(repeatBoxWidget);
    repeatBox->setContentsMargins(0, 0, 0, 0);
    repeatBox->setSpacing(0);
    clonerRepeatLabel = new QLabel(tr("Vertical:"));
    clonerRepeatLogic = createLogicButton(LogicClonerRepeat);
    auto *repeatWarning = new WzWarningIcon;
    // Filed under the same number as the logic button, so the icon can be found from the logic it
    // belongs to.
    logicWarningIcons.insert(LogicClonerRepeat, repeatWarning);
    repeatBox->addWidget(clonerRepeatLabel);
    repeatBox->addWidget(clonerRepeatLogic);
    repeatBox->addStretch();
    repeatBox->addWidget(repeatWarning);
    repeatBox->addSpacing(LogicIconSpacing);
    g->addWidget(repeatBoxWidget, 3, 0);
    clonerRepeatSpin = new WzDoubleSpinBox;
    // The lower limit of 1 keeps zero and negative repeats from being entered. Decimals start at 0
    // and are raised by the refresh when the unit is percent.
    clonerRepeatSpin->setRange(1, MaxRepeat);
    clonerRepeatSpin->setDecimals(0);
    g->addWidget(clonerRepeatSpin, 3, 1);
    bindField(
        clonerRepeatSpin, &QDoubleSpinBox::valueChanged,
        makeField(PropClonerRepeat, member(&SkinElementCloner::clonerRepeat), W::doubleSpinBox(clonerRepeatSpin)));
    clonerRepeatUnitCombo = new QComboBox;
    setItems(clonerRepeatUnitCombo, {{tr("Rows"), UnitRows}, {tr("Percent"), UnitPercent}, {tr("Pixels"), UnitPixels}});
    g->addWidget(clonerRepeatUnitCombo, 3, 2);
    bindField(clonerRepeatUnitCombo, &QComboBox::currentIndexChanged,
              makeField(PropClonerRepeatUnit, member(&SkinElementCloner::clonerRepeatUnit),
                        W::comboData(clonerRepeatUnitCombo)));

    g->addWidget(new QLabel(tr("Source:")), 4, 0);
    auto *sourceBox = new QHBoxLayout;
    clonerSourceCombo = new QComboBox;
    for (int source : {SourceHotspots, SourceTranslations})
        clonerSourceCombo->addItem(skinClonerSourceLabels.value(source), source);
    sourceBox->addWidget(clonerSourceCombo);
    sourceBox->addStretch();
    g->addLayout(sourceBox, 4, 1, 1, SpanToEnd);
    // A separate connection from the field's own, so the filter row follows the chosen source as
    // soon as the index changes.
    connect(clonerSourceCombo, &QComboBox::currentIndexChanged, this, &SkinProperties::slotClonerSourceChanged);
    bindField(clonerSourceCombo, &QComboBox::currentIndexChanged,
              makeField(PropClonerSource, member(&SkinElementCloner::clonerSource), W::comboData(clonerSourceCombo)));

    clonerFilterLabel = new QLabel(tr("Filter:"));
    clonerFilterLabel->setAlignment(Qt::AlignVCenter);
    g->addWidget(clonerFilterLabel, 5, 0);
    auto *filterBox = new QHBoxLayout;
    clonerTagsLabel = new QLabel(tr("Tags:"));
    clonerTagsLabel->setAlignment(Qt::AlignVCenter);
    clonerFilterCombo = new QComboBox;
    clonerFilterCombo->setEditable(true);
    filterBox->addWidget(clonerTagsLabel);
    filterBox->addWidget(clonerFilterCombo);
    filterBox->addStretch();
    g->addLayout(filterBox, 5, 1, 1, SpanToEnd);
    const SkinPropertyField filter = makeField(
        PropClonerFilterHsSkinId, member(&SkinElementCloner::clonerFilterHsSkinId), W::comboText(clonerFilterCombo));
    bindField(clonerFilterCombo, &QComboBox::currentIndexChanged, filter);
    // Typing into an editable combo changes its text but not its index, so the binding above would
    // miss it; this connection reports typed skin IDs as well.
    connect(clonerFilterCombo, &QComboBox::currentTextChanged, this, &SkinProperties::slotPropertyModified);

    clonerSkipEmptyCheck = new QCheckBox(tr("Skip empty entries"));
    clonerSkipEmptyCheck->hide();
    g->addWidget(clonerSkipEmptyCheck, 6, 1, 1, SpanToEnd);
    bindField(
        clonerSkipEmptyCheck, &QCheckBox::stateChanged,
        makeField(PropClonerSkipEmpty, member(&SkinElementCloner::clonerSkipEmpty), W::checkBox(clonerSkipEmptyCheck)));
}

void SkinProperties::slotClonerInvertControls()
{
    // A partially checked box does not count as checked, so the order option is disabled in that
    // state too.
    clonerInvertOrderCheck->setEnabled(clonerInvertCheck->checkState() == Qt::Checked);
}

void SkinProperties::slotClonerSourceChanged()
{
    // With no current item the source is taken as 0. For hotspots (3) the filter label, the "Skin
    // ID:" label and the combo all show; for translations (2) all three are hidden.
    const int source = clonerSourceCombo->currentIndex() < 0 ? 0 : clonerSourceCombo->currentData().toInt();
    clonerSkipEmptyCheck->setVisible(source == SourceTable);
    const bool filtered = source != SourceTranslations && source != SourceFloorPlans;
    clonerFilterLabel->setVisible(filtered);
    clonerTagsLabel->setVisible(filtered);
    clonerTagsLabel->setText(source == 0 || source == SourceTable ? tr("Tags:") : tr("Skin ID:"));
    clonerFilterCombo->setVisible(source == SourceHotspots);
}

// Brings the section in line with the given elements. The order matters: the direction decides the
// unit list, the unit decides the decimals, and only then is the repeat value filled in. A hidden
// section is left as it was.
void SkinProperties::refreshClonerSection(const SkinModel2 &model, const QList<SkinElementSPtr> &elements)
{
    if (header(ClonerSection)->isHidden())
        return;
    const QVariant direction =
        commonValue<SkinElementCloner, int>(elements, [](const SkinElementCloner &c) { return c.clonerDirection; });
    const QVariant unit =
        commonValue<SkinElementCloner, int>(elements, [](const SkinElementCloner &c) { return c.clonerRepeatUnit; });
    if (direction.isValid()) {
        const int d = direction.toInt();
        // The repeat runs across the clone direction. Direction 1 (vertical) therefore gives the
        // label "Horizontal:" and the unit Columns (3), while direction 0 gives "Vertical:" and
        // Rows (2).
        const bool alongColumns = d == DirectionVertical || d == DirectionSingleColumn;
        clonerRepeatLabel->setText(alongColumns ? tr("Horizontal:") : tr("Vertical:"));
        setItems(clonerRepeatUnitCombo,
                 {{alongColumns ? tr("Columns") : tr("Rows"), alongColumns ? UnitColumns : UnitRows},
                  {tr("Percent"), UnitPercent},
                  {tr("Pixels"), UnitPixels}});
        // A single row or column has nothing to repeat across, so the repeat controls are disabled
        // and centering becomes available instead.
        const bool single = d == DirectionSingleRow || d == DirectionSingleColumn;
        for (QWidget *w : std::initializer_list<QWidget *>{clonerRepeatLabel, clonerRepeatLogic, clonerRepeatSpin,
                                                           clonerRepeatUnitCombo})
            w->setEnabled(!single);
        clonerCenterCheck->setEnabled(single);
    } else {
        // The elements disagree on the direction, or none is a cloner, so neither rows nor columns
        // would be right for the repeat.
        for (QWidget *w : std::initializer_list<QWidget *>{clonerRepeatLabel, clonerRepeatLogic, clonerRepeatSpin,
                                                           clonerRepeatUnitCombo})
            w->setEnabled(false);
    }
    // Set explicitly because refilling the list selects its first item. An index of -1 shows no
    // unit; it results from mixed values and also from a unit missing in the list, such as Rows
    // (2) when the direction is vertical and the list holds 3, 1 and 0.
    clonerRepeatUnitCombo->setCurrentIndex(
        unit.isValid() && direction.isValid() ? clonerRepeatUnitCombo->findData(unit.toInt()) : -1);
    // Must come before the value is filled in, since a double spin box rounds to its decimals:
    // 33.25 percent would become 33.
    setSpinBoxDecimals(clonerRepeatSpin, unit.isValid() && unit.toInt() == UnitPercent ? PercentDecimals : 0);
    fillField(*field(clonerRepeatSpin), elements);
    // Both are called directly because a widget that is given the value it already has emits no
    // signal.
    slotClonerInvertControls();
    slotClonerSourceChanged();

    // Built-in hotspot skin IDs, then those of the skin's templates, breadth first.
    QStringList ids{QString()};
    for (int type : builtInLinkTypes)
        ids << WzConfigEnum::HotspotLinkTypePlayer.keywords.value(type);
    // Hotspots nearer the root are listed first: if the root has children A and C, and A has a
    // child B, the order is A, C, B.
    QQueue<SkinElementSPtr> queue;
    queue.enqueue(model.root());
    while (!queue.isEmpty()) {
        const SkinElementSPtr element = queue.dequeue();
        if (element.dynamicCast<SkinElementHotspot>())
            ids << element->id();
        for (const SkinElementSPtr &child : std::as_const(element->children))
            queue.enqueue(child);
    }
    // Keeps the first occurrence, so the leading blank entry and the built-in order survive, and a
    // hotspot with an empty or built-in ID adds nothing.
    ids.removeDuplicates();
    clonerFilterCombo->clear();
    clonerFilterCombo->addItems(ids);
    // Has to follow the refill, because clear() also wipes the text of an editable combo.
    fillField(*field(clonerFilterCombo), elements);
}

void SkinProperties::createMarkerSection()
{
    QGridLayout *g = grid(MarkerSection);
    g->addWidget(new QLabel(tr("Tour Node/Tag:")), 0, 0);
    auto *nodeBox = new QHBoxLayout;
    markerNodeCombo = new QComboBox;
    markerNodeCombo->setEditable(true);
    nodeBox->addWidget(markerNodeCombo);
    nodeBox->addStretch();
    g->addLayout(nodeBox, 0, 1, 1, SpanToEnd);
    // Typing alone does not commit; Enter makes the typed text the current item, and leaving the
    // field (a save takes it as leaving) hands the typed node over.
    bindField(markerNodeCombo, &QComboBox::currentIndexChanged,
              makeField(PropMarkerNodeId, accessor(&SkinElementMarker::nodeId, &SkinElementMarker::setNodeId),
                        W::comboText(markerNodeCombo)));
    connect(markerNodeCombo->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { commitChangedField(markerNodeCombo); });

    // Describes the two clone rows, which differ only in label, property and accessors. The order,
    // normal then active, is also the index into markerCloneCombos and markerCloneWarnings and
    // must match the warning codes in refreshMarkerSection.
    const struct
    {
        const char *label;
        Ids::PropertiesElements id;
        SkinPropertyAccess access;
    } rows[] = {
        {QT_TR_NOOP("Clone as Normal:"), PropMarkerNormalCloneId,
         accessor(&SkinElementMarker::normalCloneId, &SkinElementMarker::setNormalCloneId)},
        {QT_TR_NOOP("Clone as Active:"), PropMarkerActiveCloneId,
         accessor(&SkinElementMarker::activeCloneId, &SkinElementMarker::setActiveCloneId)},
    };
    for (int i = 0; i < 2; ++i) {
        g->addWidget(new QLabel(tr(rows[i].label)), i + 1, 0);
        auto *box = new QHBoxLayout;
        auto *combo = new QComboBox;
        // Needed before lineEdit() is called below, which returns null for a combo that is not
        // editable.
        combo->setEditable(true);
        auto *warning = new WzWarningIcon(tr("The skin does not contain an element with the given ID!"));
        warning->hide();
        box->addWidget(combo);
        box->addWidget(warning);
        box->addStretch();
        g->addLayout(box, i + 1, 1, 1, SpanToEnd);
        QLineEdit *edit = combo->lineEdit();
        // The field works on the text of the line edit instead of the current item, so an ID that
        // is not in the list can still be shown and entered.
        SkinPropertyWidgetAccess text{[edit] { return QVariant(edit->text()); },
                                      [edit](const QVariant &v) {
                                          // An invalid value is shown as empty text. The text is
                                          // set only when it differs, because setText moves the
                                          // cursor and drops the selection and undo history, which
                                          // would disturb someone typing.
                                          const QString t = v.isValid() ? v.toString() : QString();
                                          if (edit->text() != t)
                                              edit->setText(t);
                                      }};
        bindField(combo, &QComboBox::currentIndexChanged, makeField(rows[i].id, rows[i].access, text));
        connect(combo, &QComboBox::editTextChanged, this, &SkinProperties::slotPropertyModified);
        markerCloneCombos[i] = combo;
        markerCloneWarnings[i] = warning;
    }
}

void SkinProperties::refreshMarkerSection(const SkinModel2 &model, const QList<SkinElementSPtr> &elements)
{
    if (header(MarkerSection)->isHidden())
        return;
    // Collecting the IDs walks the whole tree, so it is done only for an active marker and at most
    // once per document revision.
    if (model.activeElement().dynamicCast<SkinElementMarker>() && m_cloneIdRevision != model.documentRevision()) {
        m_cloneIdRevision = model.documentRevision();
        QStringList ids;
        // A std::function, because the lambda has to call itself by name. It looks at children
        // only, so the root's own ID is not offered; markers are left out, but their children are
        // still visited.
        const std::function<void(const SkinElementSPtr &)> collect = [&](const SkinElementSPtr &element) {
            for (const SkinElementSPtr &child : std::as_const(element->children)) {
                if (!child.dynamicCast<SkinElementMarker>() && !child->id().isEmpty())
                    ids << child->id();
                collect(child);
            }
        };
        collect(model.root());
        ids.removeDuplicates();
        std::sort(ids.begin(), ids.end());
        // The list is sorted before this comparison, so moving elements around without changing
        // IDs leaves both combos and their text untouched.
        if (ids != m_cloneIdList) {
            m_cloneIdList = ids;
            for (QComboBox *combo : markerCloneCombos) {
                combo->clear();
                combo->addItems(ids);
            }
        }
    }
    // Runs even when the list was not rebuilt, and after the rebuild when it was, since that
    // replaces the text in both combos.
    for (const SkinPropertyField *f : {field(markerCloneCombos[0]), field(markerCloneCombos[1])})
        fillField(*f, elements);
    const int codes[] = {SkinModel2::InvalidNormalClone, SkinModel2::InvalidActiveClone};
    for (int i = 0; i < 2; ++i) {
        bool warned = false;
        // One affected element is enough: with two markers selected and only one carrying
        // InvalidActiveClone, the second icon shows and the first stays hidden.
        for (const SkinElementSPtr &element : elements)
            warned = warned || model.elementWarnings.value(element).contains(codes[i]);
        markerCloneWarnings[i]->setVisible(warned);
    }
}
