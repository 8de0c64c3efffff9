// The Position section: ID, position, anchor and size of the selected elements, with the
// units, the CSS texts, the aspect lock and unique IDs.

#include "image/widgets/wzhidpipixmap.h"
#include "image/wzbuiltinpicture.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/panel/skinpropertieshost.h"
#include "skineditor/panel/skinpropertywidgets.h"
#include "widgets/controls/wzclicklabel.h"
#include "widgets/controls/wzwarningicon.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/editors/wzpendingedit.h"
#include "widgets/fields/wzanchorwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <optional>
#include <tuple>

namespace {

using namespace SkinPropertyAccessors;
namespace W = SkinPropertyWidgets;

// Positions may run from -10000 to 10000 and sizes from 1 to 10000. The range is set once when a
// box is made, so the same bounds hold for pixels and percent.
constexpr int PositionLimit = 10000;
constexpr int MinimumSize = 1;
// Used for every unit but pixels, and also when the selected elements have different units, so
// that a percentage among them is not cut to a whole number.
constexpr int PositionPercentDecimals = 2;
constexpr int IdRowSpan = 4;
constexpr int PositionColumnStretch = 2;
constexpr int CssFieldStretch = 2;
constexpr int GapSize = 5;
constexpr int SizeGap = 8;
constexpr int LabelBoxSpacing = 0;
constexpr int IconSize = 16;
constexpr int LogicPosition = 0;
constexpr int LogicSize = 1;
// These values are the item data of the unit boxes. For positions and sizes, CSS is not stored as
// a unit but as a separate flag beside it; the inner size of a scroll area does store it as the
// unit.
constexpr int PositionUnitPixels = 0;
constexpr int PositionUnitPercent = 1;
constexpr int PositionUnitCss = 4;
// An "auto" inner size becomes "100%" only from its default value.
constexpr float InnerAutoFullSize = 100;

// Indexed by the horizontal anchor part: 0 is left, 1 is centre, 2 is right. The order must stay
// in step with what horizontalAnchor() returns.
const char *const positionIconsX[] = {":/images/posX_fromLeft.png", ":/images/posX_fromCenter.png",
                                      ":/images/posX_fromRight.png"};
// Indexed by the vertical anchor part in the same way, with 0 for top, 1 for centre and 2 for
// bottom.
const char *const positionIconsY[] = {":/images/posY_fromTop.png", ":/images/posY_fromCenter.png",
                                      ":/images/posY_fromBottom.png"};
const char *const aspectLockedIcon = ":/images/link.png";
const char *const aspectFreeIcon = ":/images/link_disabled.png";

// The value all elements agree on, or nothing.
template <typename Value>
std::optional<Value> positionCommonValue(const QList<SkinElementSPtr> &elements,
                                         const std::function<std::optional<Value>(const SkinElement &)> &read)
{
    // Elements whose reader returns nothing are skipped and do not count as disagreeing. Units 0,
    // none, 0 give 0; units 0, 1 give nothing. An empty list, or one where no element has the
    // value, also gives nothing, so a caller cannot tell "mixed" from "absent".
    std::optional<Value> common;
    bool first = true;
    for (const SkinElementSPtr &element : elements) {
        const std::optional<Value> value = read(*element);
        if (!value)
            continue;
        if (first)
            common = value;
        else if (common != value)
            return std::nullopt;
        first = false;
    }
    return common;
}

// A unit as the unit boxes show it: CSS when the value is given as CSS text.
int shownUnit(int unit, bool useCss)
{
    // The stored unit stays untouched beneath the flag: an element with unit 1 and CSS on shows 4,
    // and shows 1 again once CSS is switched off.
    return useCss ? PositionUnitCss : unit;
}

// Null for an element that has no size, so callers must test the result before reading a width or
// height.
const SkinElementResizable *sized(const SkinElement &element)
{
    return dynamic_cast<const SkinElementResizable *>(&element);
}

// The shortest decimal text that reads back as the value (12.5, 100).
QString shortestNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QPixmap positionIcon(const QWidget *widget, const char *path)
{
    return hiDpiPixmap(widget, QLatin1String(path), QSize(IconSize, IconSize), Qt::IgnoreAspectRatio);
}

QPushButton *plainButton(const QString &text)
{
    // Inside a dialog a push button is an auto-default one, and Enter typed in a text field could
    // then press it. Both settings are turned off to prevent that.
    auto *button = new QPushButton(text);
    button->setDefault(false);
    button->setAutoDefault(false);
    return button;
}

// Puts the widgets side by side in one grid cell. The layout makes the returned box their parent,
// so they live as long as it does, and the caller has to place the box itself.
QWidget *positionRowBox(const QList<QWidget *> &widgets, const QList<int> &stretches, bool trailingStretch)
{
    auto *boxWidget = new QWidget;
    auto *box = new QHBoxLayout(boxWidget);
    box->setContentsMargins(0, 0, 0, 0);
    // The stretch list may be shorter than the widget list; a missing entry counts as 0. With {0,
    // 2} for four widgets, only the second one grows.
    for (qsizetype i = 0; i < widgets.size(); ++i)
        box->addWidget(widgets.at(i), stretches.value(i, 0));
    // The spacer takes up the slack when the stretching CSS field is hidden, which keeps the
    // number box and its unit box together on the left.
    if (trailingStretch)
        box->addStretch(0);
    return boxWidget;
}

} // namespace

// Builds the grid from top to bottom: row 0 the ID, 1 and 2 the position, 4 the anchor, 6 and 7
// the size, 8 the reset buttons, with fixed gaps in 3 and 5. Values are bound with bindField,
// which ties a widget signal to a property ID and its accessor. The unit boxes are not bound this
// way, since one choice there can change several properties; they go to slotUnitChanged.
void SkinProperties::createPositionSection()
{
    QGridLayout *g = grid(PositionSection);
    g->setColumnStretch(2, PositionColumnStretch);
    PositionFields &p = position;

    g->addWidget(new QLabel(tr("ID:")), 0, 0);
    p.id = new QLineEdit;
    p.idWarning =
        new WzWarningIcon(tr("This ID is not unique!"), tr("(Click the warning icon to generate a unique ID.)"));
    // Stays hidden until refreshPositionSection finds the edited element among those with an ID
    // that is not unique.
    p.idWarning->hide();
    g->addWidget(positionRowBox({p.id, p.idWarning}, {}, false), 0, 1, 1, IdRowSpan);
    auto idField = makeField(PropId, accessor(&SkinElement::id, &SkinElement::setId), W::lineEdit(p.id));
    // Checks the typed text before it is committed; on a refusal acceptTypedId also restores the
    // old ID.
    idField.commitsFor = [this](const SkinElement &edited) { return acceptTypedId(edited); };
    // textChanged fires for setText too, not only for typing, which is why acceptTypedId blocks
    // the signals of this field while it puts the old ID back.
    bindField(p.id, &QLineEdit::textChanged, std::move(idField));
    connect(p.idWarning, &WzWarningIcon::fixMe, this, &SkinProperties::generateUniqueId);

    const auto numberField = [](double minimum) {
        auto *box = new WzDoubleSpinBox;
        box->setDecimals(0);
        box->setRange(minimum, PositionLimit);
        return box;
    };
    const auto unitCombo = [this] {
        auto *combo = new QComboBox;
        // The box is filled before the signal is connected, as adding the first item changes the
        // current index and would otherwise call slotUnitChanged.
        fillUnitCombo(combo, false);
        connect(combo, &QComboBox::currentIndexChanged, this, &SkinProperties::slotUnitChanged);
        return combo;
    };

    auto *positionLabel = new ResetLabel(tr("Position:"));
    positionLabel->setToolTip(tr("Double-click to set position to 0/0."));
    QWidget *positionBox = logicLabelBox(positionLabel, LogicPosition, LabelBoxSpacing);
    g->addWidget(positionBox, 1, 0);
    auto *xLabel = new QLabel(tr("X:"));
    auto *yLabel = new QLabel(tr("Y:"));
    p.xIcon = new WzClickLabel;
    p.yIcon = new WzClickLabel;
    // The left and top icons are only a starting point; refreshPositionSection replaces them to
    // match the anchor of the selection.
    for (auto [icon, path, tip] :
         {std::tuple{p.xIcon, positionIconsX[0], tr("Double-click to set X position to 0.")},
          std::tuple{p.yIcon, positionIconsY[0], tr("Double-click to set Y position to 0.")}}) {
        icon->setPixmap(positionIcon(this, path));
        icon->setCursor(Qt::PointingHandCursor);
        icon->setToolTip(tip);
    }
    // The empty widget with stretch 1 between label and icon pushes the icon to the right edge of
    // the column.
    g->addWidget(positionRowBox({xLabel, new QWidget, p.xIcon}, {0, 1}, false), 1, 1);
    g->addWidget(positionRowBox({yLabel, new QWidget, p.yIcon}, {0, 1}, false), 2, 1);
    p.x = numberField(-PositionLimit);
    p.x->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    p.y = numberField(-PositionLimit);
    p.xCss = new QLineEdit;
    p.yCss = new QLineEdit;
    p.xUnit = unitCombo();
    p.yUnit = unitCombo();
    // The number box and the CSS field share one cell and setVisibilityPositionDimensionFields
    // shows one of them at a time, so only the CSS field is given room to grow.
    g->addWidget(positionRowBox({p.x, p.xCss, p.xUnit}, {0, CssFieldStretch}, true), 1, 2);
    g->addWidget(positionRowBox({p.y, p.yCss, p.yUnit}, {0, CssFieldStretch}, true), 2, 2);
    // The carried value travels as the typed x or y, in the element's own unit.
    bindField(p.x, &QDoubleSpinBox::valueChanged,
              makeField(PropX,
                        ofKind<SkinElement>([](const SkinElement &e) { return QVariant(e.x()); },
                                            [](SkinElement &e, const QVariant &v) { e.setEditX(v.toFloat()); }),
                        W::doubleSpinBox(p.x)));
    bindField(p.y, &QDoubleSpinBox::valueChanged,
              makeField(PropY,
                        ofKind<SkinElement>([](const SkinElement &e) { return QVariant(e.y()); },
                                            [](SkinElement &e, const QVariant &v) { e.setEditY(v.toFloat()); }),
                        W::doubleSpinBox(p.y)));
    // The CSS fields listen to textEdited, which fires for typing only, so filling them from an
    // element does not come back as an edit.
    bindField(p.xCss, &QLineEdit::textEdited,
              makeField(PropXPosCss, accessor(&SkinElement::xPosCss, &SkinElement::setXPosCss), W::lineEdit(p.xCss)));
    bindField(p.yCss, &QLineEdit::textEdited,
              makeField(PropYPosCss, accessor(&SkinElement::yPosCss, &SkinElement::setYPosCss), W::lineEdit(p.yCss)));
    connect(positionLabel, &ResetLabel::doubleClicked, this, [this] {
        const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
        // A box with no text does not count as being at 0, even if its value() reads 0. The
        // double-click then still sets the position.
        const auto atZero = [](const QDoubleSpinBox *box) { return !box->cleanText().isEmpty() && box->value() == 0; };
        // Already at 0/0: no empty step.
        if (!controller || (atZero(position.x) && atZero(position.y)))
            return;
        // The macro joins both changes, so a single undo brings back x and y together.
        controller->slotBeginUndoMacro(tr("Modify Element"));
        setSpinBoxValue(position.x, 0);
        setSpinBoxValue(position.y, 0);
        controller->slotEndUndoMacro();
    });
    // Only one value changes here, so no macro is needed around it.
    connect(p.xIcon, &WzClickLabel::mouseDoubleClick, this, [this] { setSpinBoxValue(position.x, 0); });
    connect(p.yIcon, &WzClickLabel::mouseDoubleClick, this, [this] { setSpinBoxValue(position.y, 0); });

    auto *gap = new QWidget;
    gap->setFixedSize(GapSize, GapSize);
    g->addWidget(gap, 3, 0);
    auto *anchorLabel = new QLabel(tr("Anchor:"));
    g->addWidget(anchorLabel, 4, 1);
    p.anchor = new WzAnchorWidget;
    g->addWidget(p.anchor, 4, 2);
    bindField(p.anchor, &WzAnchorWidget::idChanged,
              makeField(PropAnchor,
                        ofKind<SkinElement>([](const SkinElement &e) { return QVariant(e.anchor()); },
                                            [](SkinElement &e, const QVariant &v) { e.setAnchor(v.toInt()); }),
                        W::anchor(p.anchor)));

    // The gap above the size rows goes with them.
    auto *sizeGap = new QWidget;
    sizeGap->setFixedSize(SizeGap, SizeGap);
    g->addWidget(sizeGap, 5, 0);
    QWidget *sizeBox = logicLabelBox(new QLabel(tr("Size:")), LogicSize, LabelBoxSpacing);
    g->addWidget(sizeBox, 6, 0);
    auto *widthLabel = new QLabel(tr("Width:"));
    auto *heightLabel = new QLabel(tr("Height:"));
    g->addWidget(widthLabel, 6, 1);
    g->addWidget(heightLabel, 7, 1);
    p.width = numberField(MinimumSize);
    p.height = numberField(MinimumSize);
    p.widthCss = new QLineEdit;
    p.heightCss = new QLineEdit;
    p.widthUnit = unitCombo();
    p.heightUnit = unitCombo();
    // Starts with the icon for the free state; slotLockAspectRatio swaps it on each click.
    p.aspectLock = plainButton(QString());
    p.aspectLock->setIcon(WzBuiltIn::icon(QLatin1String(aspectFreeIcon)));
    p.aspectLock->setToolTip(tr("Lock Aspect Ratio"));
    p.aspectLock->setCursor(Qt::PointingHandCursor);
    p.aspectLock->setFlat(true);
    connect(p.aspectLock, &QPushButton::clicked, this, &SkinProperties::slotLockAspectRatio);
    g->addWidget(positionRowBox({p.width, p.widthCss, p.widthUnit, p.aspectLock}, {0, CssFieldStretch}, true), 6, 2);
    g->addWidget(positionRowBox({p.height, p.heightCss, p.heightUnit}, {0, CssFieldStretch}, true), 7, 2);
    // A typed size is taken as it is (also 5 or less) and carries the ratio the lock keeps.
    const auto sizeAccess = [this](bool horizontal) {
        // The stored size is read rather than width() or height(), because the box shows the
        // number in the element's own unit: a width of 50 percent shows 50, not the pixels it
        // comes to.
        return ofKind<SkinElementResizable>(
            [horizontal](const SkinElementResizable &e) {
                return QVariant(double(horizontal ? e.storedWidth() : e.storedHeight()));
            },
            [this, horizontal](SkinElementResizable &e, const QVariant &v) {
                if (horizontal)
                    e.setWidth(v.toFloat(), true);
                else
                    e.setHeight(v.toFloat(), true);
                // The carrier is a separate element, so the ratio has to be put on it along with
                // the new width or height.
                setAspectRatioForModElement(&e);
            });
    };
    bindField(p.width, &QDoubleSpinBox::valueChanged,
              makeField(PropWidth, sizeAccess(true), W::doubleSpinBox(p.width)));
    bindField(p.height, &QDoubleSpinBox::valueChanged,
              makeField(PropHeight, sizeAccess(false), W::doubleSpinBox(p.height)));
    bindField(p.widthCss, &QLineEdit::textEdited,
              makeField(PropWidthCss, member(&SkinElementResizable::widthCss), W::lineEdit(p.widthCss)));
    bindField(p.heightCss, &QLineEdit::textEdited,
              makeField(PropHeightCss, member(&SkinElementResizable::heightCss), W::lineEdit(p.heightCss)));

    p.resetSize = plainButton(tr("Reset Size"));
    p.resetHalfSize = plainButton(tr("Reset Size / 2"));
    p.resetHalfSize->setToolTip(tr("This will give you the best quality images for HiDPI displays."));
    // Both buttons call the same slot, which tells them apart by the sender.
    connect(p.resetSize, &QPushButton::pressed, this, &SkinProperties::resetImageSize);
    connect(p.resetHalfSize, &QPushButton::pressed, this, &SkinProperties::resetImageSize);
    g->addWidget(positionRowBox({p.resetSize, p.resetHalfSize}, {}, true), 8, 2, 1, 2);

    // The number and CSS fields of the size are left out of this list, because the mask alone
    // cannot decide which of the two to show. setVisibilityPositionDimensionFields settles that
    // for them.
    addMaskRow({sizeGap, sizeBox, widthLabel, heightLabel, p.widthUnit, p.heightUnit, p.aspectLock},
               [](quint64 mask) { return (mask & featureBit(FeatureSize)) != 0; });
    addMaskRow({p.resetSize, p.resetHalfSize}, [](quint64 mask) { return (mask & featureBit(FeatureImageSize)) != 0; });
    // The widgets that refreshPositionSection disables as a group when a container is placed by
    // the safe area. A new position or size control that should be disabled with them has to be
    // added here.
    p.placement = {positionBox, xLabel,   yLabel,      p.xIcon,      p.yIcon,     p.x,        p.y,
                   p.xUnit,     p.yUnit,  anchorLabel, p.anchor,     sizeBox,     widthLabel, heightLabel,
                   p.width,     p.height, p.widthUnit, p.heightUnit, p.aspectLock};
}

// Filling

void SkinProperties::preparePositionFields(const QList<SkinElementSPtr> &elements)
{
    // The units go first: a value shown at the decimals of another unit would be rounded.
    const auto unitOf = [](auto read) {
        // Wraps the plain int reader so that it returns an optional, the form positionCommonValue
        // asks for. Every element has a position unit, so this one has a value each time.
        return [read](const SkinElement &e) -> std::optional<int> { return read(e); };
    };
    const auto sizeUnitOf = [](auto read) {
        // An element without a size gives nothing and is passed over. A selection of a sized and
        // an unsized element thus shows the unit of the sized one.
        return [read](const SkinElement &e) -> std::optional<int> {
            const SkinElementResizable *r = sized(e);
            return r ? std::optional<int>(read(*r)) : std::nullopt;
        };
    };
    // One row for each unit box, with the number box whose decimals depend on it and the reader of
    // the unit to show.
    const struct
    {
        QComboBox *combo;
        WzDoubleSpinBox *number;
        std::function<std::optional<int>(const SkinElement &)> unit;
    } rows[] = {
        {position.xUnit, position.x, unitOf([](const SkinElement &e) { return shownUnit(e.xUnit(), e.useXPosCss()); })},
        {position.yUnit, position.y, unitOf([](const SkinElement &e) { return shownUnit(e.yUnit(), e.useYPosCss()); })},
        {position.widthUnit, position.width,
         sizeUnitOf([](const SkinElementResizable &e) { return shownUnit(e.widthUnit, e.useWidthCss); })},
        {position.heightUnit, position.height,
         sizeUnitOf([](const SkinElementResizable &e) { return shownUnit(e.heightUnit, e.useHeightCss); })},
    };
    for (const auto &row : rows) {
        const std::optional<int> unit = positionCommonValue<int>(elements, row.unit);
        // Index -1 leaves the box blank, which is how differing units are shown. Setting the index
        // can fire the signal that leads to slotUnitChanged, and that slot ignores it only while
        // `updating` is set.
        row.combo->setCurrentIndex(unit ? row.combo->findData(*unit) : -1);
        // An empty optional is not equal to 0, so mixed units get two decimals like percent and
        // CSS. Units 0 and 0 give none; units 0 and 1 give two.
        setSpinBoxDecimals(row.number, unit == PositionUnitPixels ? 0 : PositionPercentDecimals);
    }
}

void SkinProperties::refreshPositionSection(const SkinModel2 &model, const QList<SkinElementSPtr> &elements)
{
    if (elements.isEmpty())
        return;
    // Where a setting is not compared across the selection, such as the CSS flags for the icons
    // and the anchor, the first element stands for the rest.
    const SkinElementSPtr reference = elements.first();
    PositionFields &p = position;

    const bool sameId = positionCommonValue<QString>(elements, [](const SkinElement &e) { return e.id(); }).has_value();
    // With differing IDs the field is disabled, as one typed text would give all the elements the
    // same ID.
    p.id->setEnabled(sameId);
    const SkinElementSPtr active = editedElement(model);
    p.idWarning->setVisible(sameId && active && model.elementWarnings.value(active).contains(SkinModel2::IdNotUnique));

    // The two anchor parts are compared separately. For one element anchored top left and one top
    // right, the X icon goes blank while the Y icon still shows the top.
    const std::optional<int> column =
        positionCommonValue<int>(elements, [](const SkinElement &e) { return e.horizontalAnchor(); });
    const std::optional<int> row =
        positionCommonValue<int>(elements, [](const SkinElement &e) { return e.verticalAnchor(); });
    // A position given as CSS text is measured from the left or top, never the centre.
    const auto iconIndex = [](int part, bool css) { return part == 1 && css ? 0 : part; };
    p.xIcon->setPixmap(column ? positionIcon(this, positionIconsX[iconIndex(*column, reference->useXPosCss())])
                              : QPixmap());
    p.yIcon->setPixmap(row ? positionIcon(this, positionIconsY[iconIndex(*row, reference->useYPosCss())]) : QPixmap());
    // Each direction is set on its own, so a CSS text for x takes away only the horizontal centre.
    p.anchor->setCentreOffered(!reference->useXPosCss(), !reference->useYPosCss());

    // A container laid out in the safe area has no place of its own to edit.
    const auto safeArea = [](const SkinElement &e) -> std::optional<bool> {
        // Elements that are no containers give nothing and so do not count against the others.
        const auto *container = dynamic_cast<const SkinElementContainer *>(&e);
        return container ? std::optional<bool>(container->useSafeArea) : std::nullopt;
    };
    // The first element must itself be a container. If it is, and each container selected uses the
    // safe area, the fields are disabled even when plain elements are selected too; if a plain
    // element comes first, they stay enabled.
    const bool placedBySafeArea = dynamic_cast<const SkinElementContainer *>(reference.data())
                                  && positionCommonValue<bool>(elements, safeArea) == true;
    for (QWidget *w : std::as_const(p.placement))
        w->setEnabled(!placedBySafeArea);

    setVisibilityPositionDimensionFields();
}

// Picks the number box or the CSS field for each of the four values, going by the edited element
// only. It relies on lastFeatureMask, which must already belong to the current selection.
void SkinProperties::setVisibilityPositionDimensionFields()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const SkinElementSPtr active = model ? editedElement(*model) : SkinElementSPtr();
    if (!active)
        return;
    const auto showOne = [](QWidget *number, QWidget *css, bool useCss) {
        number->setVisible(!useCss);
        css->setVisible(useCss);
    };
    showOne(position.x, position.xCss, active->useXPosCss());
    showOne(position.y, position.yCss, active->useYPosCss());
    // The size fields stay hidden while the selection has no size.
    const SkinElementResizable *r = sized(*active);
    // Both are needed: the edited element must have a size, and the feature mask of the selection
    // must include it.
    const bool sizeShown = r && (lastFeatureMask & featureBit(FeatureSize));
    showOne(position.width, position.widthCss, sizeShown && r->useWidthCss);
    showOne(position.height, position.heightCss, sizeShown && r->useHeightCss);
    // Without a size, showOne was called with false, which hides the CSS fields but shows the
    // number boxes. These two calls hide them as well.
    if (!sizeShown) {
        position.width->hide();
        position.height->hide();
    }
}

// Committing

bool SkinProperties::isValidElementId(const QString &id)
{
    // The rule itself lives in the model class; this method adds the message for the user, in a
    // box without a parent window.
    if (SkinModel2::isValidElementId(id))
        return true;
    QMessageBox::warning(nullptr, tr("Warning"),
                         tr("The Element ID cannot contain line breaks, and can only be 50 characters long."));
    return false;
}

// Checks the text in the field, not the ID of `edited`, which is still the old one and serves to
// restore the field. Returning false tells the caller not to commit.
bool SkinProperties::acceptTypedId(const SkinElement &edited)
{
    if (SkinModel2::isValidElementId(position.id->text()))
        return true;
    m_host->warning(tr("Warning"),
                    tr("The Element ID cannot contain line breaks, and can only be 50 characters long."));
    // Put back without a second commit.
    const QSignalBlocker blocker(position.id);
    position.id->setText(edited.id());
    noteRefusedEdit();
    return false;
}

// Copies the ratio of the edited element onto a carrier. If that element has no size, or there is
// none, the carrier keeps the ratio it was created with.
void SkinProperties::setAspectRatioForModElement(SkinElementResizable *modifiedElement) const
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const SkinElementSPtr active = model ? editedElement(*model) : SkinElementSPtr();
    if (const SkinElementResizable *r = active ? sized(*active) : nullptr)
        modifiedElement->aspectRatio = r->aspectRatio;
}

namespace {

// What a unit box of a position or size switches: the use-CSS flag, the CSS text and the
// unit of one value, and the value that prefills an empty CSS text.
struct PositionUnitSwitch
{
    // The IDs name the properties to the controller, and the accessors read and write the same
    // three values, so each ID must match its accessor.
    SkinPropertyIds::PropertiesElements useCssId, cssId, unitId;
    SkinPropertyAccess useCss, css, unit;
    std::function<double(const SkinElement &)> pixels;
    std::function<double(const SkinElement &)> percent;
};

PositionUnitSwitch positionSwitch(bool horizontal)
{
    using Ids = SkinPropertyIds;
    using E = SkinElement;
    // x() and y() return the number in whatever unit is set, so the same function can serve for
    // both pixels and percent.
    const auto value = [horizontal](const E &e) { return horizontal ? e.x() : e.y(); };
    return {horizontal ? Ids::PropUseXPosCss : Ids::PropUseYPosCss, horizontal ? Ids::PropXPosCss : Ids::PropYPosCss,
            horizontal ? Ids::PropXUnit : Ids::PropYUnit,
            ofKind<E>([horizontal](const E &e) { return QVariant(horizontal ? e.useXPosCss() : e.useYPosCss()); },
                      [horizontal](E &e, const QVariant &v) {
                          horizontal ? e.setUseXPosCss(v.toBool()) : e.setUseYPosCss(v.toBool());
                      }),
            ofKind<E>([horizontal](const E &e) { return QVariant(horizontal ? e.xPosCss() : e.yPosCss()); },
                      [horizontal](E &e, const QVariant &v) {
                          horizontal ? e.setXPosCss(v.toString()) : e.setYPosCss(v.toString());
                      }),
            ofKind<E>(
                [horizontal](const E &e) { return QVariant(horizontal ? e.xUnit() : e.yUnit()); },
                [horizontal](E &e, const QVariant &v) { horizontal ? e.setXUnit(v.toInt()) : e.setYUnit(v.toInt()); }),
            // A position in percent is its stored value, like one in pixels.
            value, value};
}

// Unlike a position, a size has two readers: width() or height() gives the pixels, and the stored
// value gives the percentage.
PositionUnitSwitch sizeSwitch(bool horizontal)
{
    using Ids = SkinPropertyIds;
    using R = SkinElementResizable;
    return {horizontal ? Ids::PropUseWidthCss : Ids::PropUseHeightCss,
            horizontal ? Ids::PropWidthCss : Ids::PropHeightCss,
            horizontal ? Ids::PropWUnit : Ids::PropHUnit,
            member(horizontal ? &R::useWidthCss : &R::useHeightCss),
            member(horizontal ? &R::widthCss : &R::heightCss),
            member(horizontal ? &R::widthUnit : &R::heightUnit),
            [horizontal](const SkinElement &e) { return double(horizontal ? e.width() : e.height()); },
            [horizontal](const SkinElement &e) {
                // The cast is unchecked. It holds because slotUnitChanged builds this switch only
                // after sized() has found that the edited element has a size, and reads from that
                // element alone.
                const auto &r = static_cast<const R &>(e);
                return double(horizontal ? r.storedWidth() : r.storedHeight());
            }};
}

// A carrier of one changed value, as the controller takes it.
std::pair<SkinElementSPtr, SkinPropertyIds::PropertiesElements> unitEdit(const SkinModel2SPtr &model,
                                                                         const SkinPropertyAccess &access,
                                                                         const QVariant &value,
                                                                         SkinPropertyIds::PropertiesElements id)
{
    // The carrier is a fresh element in which only this value is set on purpose; the ID returned
    // with it says which property to take from it.
    const SkinElementSPtr carrier = access.newCarrier(model);
    access.write(*carrier, value);
    return {carrier, id};
}

// The CSS text a scroll area's inner size starts with when switched to CSS from
// `oldUnit`, or nothing when that unit gives no such text.
std::optional<QString> innerCssPrefill(int oldUnit, float value)
{
    // Percent 50 gives "50%". Pixels lose their fraction, so 320.7 gives "320px". Auto gives
    // "100%" for the value 100 and nothing for others, in which case the CSS text is left as it
    // is.
    switch (oldUnit) {
    case SkinInnerUnit::Auto:
        if (value == InnerAutoFullSize)
            return QStringLiteral("100%");
        return std::nullopt;
    case PositionUnitPercent:
        return shortestNumber(value) + QLatin1Char('%');
    case PositionUnitPixels:
        return QString::number(int(value)) + QLatin1String("px");
    default:
        return std::nullopt;
    }
}

} // namespace

// Serves all the unit boxes and finds out which one changed through sender(), so it works only
// when called by a signal. It compares the choice with the edited element, collects the needed
// edits and hands them to commitUnitEdits.
void SkinProperties::slotUnitChanged()
{
    if (updating)
        return;
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    const SkinElementSPtr active = model ? editedElement(*model) : SkinElementSPtr();
    auto *combo = qobject_cast<QComboBox *>(sender());
    if (!active || !controller || !combo)
        return;
    // The inner size boxes are looked up by property ID and take their own path, because CSS is a
    // stored unit there and not a flag. A box that was not registered gives null and matches
    // nothing.
    const bool innerWidth = combo == m_widgetsById.value(PropInnerWidthUnit);
    if (innerWidth || combo == m_widgetsById.value(PropInnerHeightUnit)) {
        commitInnerUnit(innerWidth, combo->currentData().toInt());
        return;
    }
    // Stays empty for an unknown box, or for a size box when the edited element has no size;
    // nothing is changed then.
    std::optional<PositionUnitSwitch> target;
    if (combo == position.xUnit || combo == position.yUnit)
        target = positionSwitch(combo == position.xUnit);
    else if ((combo == position.widthUnit || combo == position.heightUnit) && sized(*active))
        target = sizeSwitch(combo == position.widthUnit);
    if (!target)
        return;

    // The edits, gathered first so that a choice that changes nothing leaves no empty step.
    UnitEdits edits;
    const auto edit = [&](const SkinPropertyAccess &access, const QVariant &value, PropertiesElements id) {
        edits.append(unitEdit(model, access, value, id));
    };
    const int newUnit = combo->currentData().toInt();
    // `unit` is the stored unit and `oldUnit` the one shown. They differ when CSS is on: a stored
    // 1 is shown as 4.
    const int unit = target->unit.read(*active).toInt();
    const int oldUnit = shownUnit(unit, target->useCss.read(*active).toBool());
    // The flag changes only on entering or leaving CSS; going from pixels to percent leaves it
    // alone.
    if (newUnit == PositionUnitCss || oldUnit == PositionUnitCss)
        edit(target->useCss, newUnit == PositionUnitCss, target->useCssId);
    if (newUnit == PositionUnitCss) {
        // A CSS text from earlier is kept and comes back into use. Only an empty one is prefilled
        // from the current value: a position of 12 pixels gives "12px", one of 12.5 percent gives
        // "12.5%".
        if (target->css.read(*active).toString().isEmpty()) {
            const QString text = oldUnit == PositionUnitPixels
                                     ? shortestNumber(target->pixels(*active)) + QLatin1String("px")
                                     : shortestNumber(skinRoundHundredths(target->percent(*active))) + QLatin1Char('%');
            edit(target->css, text, target->cssId);
        }
    } else if (newUnit != unit) {
        // Compared with the stored unit, not the shown one. Going from CSS over a stored 1 to
        // percent sends only the flag, while going to pixels sends the flag and unit 0.
        edit(target->unit, newUnit, target->unitId);
    }
    commitUnitEdits(edits);
}

// The unit is sent also when it stays, as the combo box shows what was chosen; with a
// prefilled CSS text both go as one step.
void SkinProperties::commitInnerUnit(bool horizontal, int newUnit)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    const SkinElementSPtr active = model ? editedElement(*model) : SkinElementSPtr();
    const auto *area = dynamic_cast<const SkinElementScrollarea *>(active.data());
    if (!area || !controller)
        return;
    using Area = SkinElementScrollarea;
    const auto unit = unitEdit(model, member(horizontal ? &Area::innerWidthUnit : &Area::innerHeightUnit), newUnit,
                               horizontal ? PropInnerWidthUnit : PropInnerHeightUnit);
    const QString &css = horizontal ? area->innerWidthCss : area->innerHeightCss;
    // The old unit and value are read before anything is committed, as the prefill depends on what
    // was set until now.
    const int oldUnit = horizontal ? area->innerWidthUnit : area->innerHeightUnit;
    const std::optional<QString> prefill =
        newUnit == PositionUnitCss && css.isEmpty()
            ? innerCssPrefill(oldUnit, horizontal ? area->innerWidth : area->innerHeight)
            : std::nullopt;
    if (!prefill) {
        // A single edit goes straight to the controller without a macro; commitUnitEdits is used
        // only when a CSS text has to go with it.
        controller->slotModifySelectedElements(unit.first, unit.second);
        return;
    }
    commitUnitEdits({unit, unitEdit(model, member(horizontal ? &Area::innerWidthCss : &Area::innerHeightCss), *prefill,
                                    horizontal ? PropInnerWidthCss : PropInnerHeightCss)});
}

void SkinProperties::commitUnitEdits(const UnitEdits &edits)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    const SkinElementSPtr active = model ? editedElement(*model) : SkinElementSPtr();
    // An empty list returns before the macro is opened, so that no undo step without content
    // appears.
    if (edits.isEmpty() || !controller || !active)
        return;
    // The step names the element only when exactly one is selected. Begin and end must stay
    // paired, with no return between them.
    controller->slotBeginUndoMacro(model->selection.size() == 1 ? tr("Modify Element \"%1\"").arg(active->id())
                                                                : tr("Modify Elements"));
    for (const auto &[carrier, property] : std::as_const(edits))
        controller->slotModifySelectedElements(carrier, property);
    controller->slotEndUndoMacro();
}

void SkinProperties::slotLockAspectRatio()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // The lock belongs to the model, not to an element, and is set directly here rather than
    // through the controller.
    model->keepAspectRatio = !model->keepAspectRatio;
    position.aspectLock->setIcon(
        WzBuiltIn::icon(QLatin1String(model->keepAspectRatio ? aspectLockedIcon : aspectFreeIcon)));
    const SkinElementSPtr active = editedElement(*model);
    // The ratio is recorded only when the lock is turned on, and a height of 0 is skipped to avoid
    // dividing by it. A size of 400 by 200 gives 2, which setAspectRatioForModElement later copies
    // onto the carriers of typed sizes.
    if (auto *r = dynamic_cast<SkinElementResizable *>(active.data()); r && model->keepAspectRatio && r->height() != 0)
        r->aspectRatio = r->width() / r->height();
}

void SkinProperties::generateUniqueId()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    // The new IDs are built from the text now in the field, read once before the renames can
    // change it.
    const QString base = position.id->text();
    // A copy of the list, so that the loop is not disturbed if the selection changes while the
    // elements are being modified.
    const QList<SkinElementSPtr> elements = model->selection;
    if (elements.isEmpty())
        return;
    controller->slotBeginUndoMacro(elements.size() < 2 ? tr("Make element ID unique") : tr("Make element IDs unique"));
    // Each rename is applied at once, so the next search sees the IDs given so far.
    for (const SkinElementSPtr &element : elements) {
        const SkinElementSPtr carrier = newCarrierOf<SkinElement>(model);
        carrier->setId(model->uniqueId(base, QLatin1Char('_')));
        // Goes to this one element instead of the whole selection, since each has to get an ID of
        // its own.
        controller->slotModifyElement(element, carrier, PropId);
    }
    controller->slotEndUndoMacro();
}

void SkinProperties::resetImageSize()
{
    // The argument is false for the full size button and true for the other, which asks for half
    // the size. A direct call without a sender would also count as half.
    if (const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef())
        controller->slotResetImageSize(sender() != position.resetSize);
}
