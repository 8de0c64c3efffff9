/*
 * Shows one logic expression: its condition table, its buttons and, outside action filters, the
 * editors for the value the expression sets. The constructor picks the editors by property in
 * buildValueRow, loads them from the stored text in fillEditors and only then lets edits through.
 * After that an edit runs through newValueEdited, which turns the editors back into text with
 * editorsText, stores it and emits signalEdited. fillEditors and editorsText are counterparts and
 * must agree on the text format for every property. Deleting changes the owning list directly,
 * while moving is only signalled.
 */
#include "skineditor/logic/expressions/expressionblock.h"

#include "skin/elements/skinelementabstractrectangle.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/expressions/logicconditionrules.h"
#include "skineditor/logic/expressions/logicdialogparts.h"
#include "skineditor/logic/expressions/logicedittable.h"
#include "skineditor/logic/expressions/logicpropertyforms.h"
#include "skineditor/logic/expressions/splitvalueswidget.h"
#include "skineditor/logic/placeholdersmenu.h"
#include "skineditor/model/skinmodel2.h"
#include "widgets/editors/defaultvaluespinbox.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int exprBlockBlockButtonPanelWidth = 130;
constexpr int exprBlockBlockButtonSpacing = 10;
constexpr int exprBlockBlockSpacerSize = 20;
constexpr int exprBlockCssFieldWidth = 120;
constexpr double exprBlockCoordinateMaximum = 10000;
constexpr double exprBlockCoordinateMinimum = -10001; // one below the smallest value: the empty field
// One below zero, the smallest real size, so that here too the minimum can stand for the empty
// field.
constexpr double exprBlockSizeAbsoluteMinimum = -1;
// A size difference may be negative, which the absolute minimum would not allow.
constexpr double exprBlockSizeAdditiveMinimum = -10000;
constexpr double exprBlockAngleLimit = 360;
constexpr int exprBlockAngleDecimals = 1;
constexpr int exprBlockAlphaDecimals = 3;
constexpr int exprBlockPercentDecimals = 2;
constexpr int exprBlockScaleDecimals = 2;
constexpr double exprBlockPercentFactor = 100;
constexpr double exprBlockClonerRepeatMaximum = 999;
constexpr int exprBlockRadiusMaximum = 999;
constexpr double exprBlockTabIndexMaximum = 99;
constexpr double exprBlockNumberVariableLimit = 99999999.99;
constexpr int exprBlockUnitPercent = 1;
constexpr int exprBlockStretchFactor = 2;
const QChar exprBlockSplitSeparator = QLatin1Char('|');

QDoubleSpinBox *exprBlockExpressionNumberField(double minimum, double maximum, int decimals)
{
    auto *spin = new QDoubleSpinBox;
    spin->setRange(minimum, maximum);
    spin->setDecimals(decimals);
    return spin;
}

// Index 0 is true and index 1 is false. The item texts are translated, so fillEditors and
// editorsText go by the index and the order must not change.
QComboBox *exprBlockExpressionTrueFalseBox()
{
    auto *box = new QComboBox;
    box->addItem(ExpressionBlock::tr("true"));
    box->addItem(ExpressionBlock::tr("false"));
    return box;
}

// The minimum of a coordinate field means "no value". With a minimum of -10001, the value -10001
// is empty and -10000 is a number; with -1, the value 0 is a number. The answer depends on the
// current minimum, so it has to be asked before the range is changed.
bool exprBlockIsEmptyNumber(const QDoubleSpinBox *spin)
{
    return spin->value() < spin->minimum() + 1;
}

void exprBlockSetNumberText(QDoubleSpinBox *spin, const QString &text)
{
    // Text that is no number, the empty text included, leaves the field at the value it had.
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        spin->setValue(number);
}
} // namespace

DeltaLabel::DeltaLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
    , m_baseText(text)
{
}

// Builds the text from the kept base text each time, so that switching on twice does not put two
// deltas in front.
void DeltaLabel::setDelta(bool on)
{
    setText(on ? QStringLiteral("\u0394") + m_baseText : m_baseText);
}

ExpressionBlock::ExpressionBlock(const QSharedPointer<SkinModel2> &model,
                                 const SkinElementLogicExpressionSPtr &expression, int logicProperty, QWidget *parent,
                                 QList<SkinElementLogicExpressionSPtr> *filter)
    : QWidget(parent)
    , m_model(model)
    , m_expression(expression)
    , m_property(logicProperty)
    , m_filter(filter)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Only filter expressions after the first are joined by "or". The index is looked up here, so
    // the expression has to be in the filter before its block is made.
    if (isFilter() && m_filter && m_filter->indexOf(expression) > 0) {
        m_orLabel = new QLabel(tr("or"));
        grid->addWidget(m_orLabel, row++, 0);
    }
    m_conditions = new LogicEditTable(model, this);
    connect(m_conditions, &LogicEditTable::signalEdited, this, &ExpressionBlock::emitEdited);
    m_conditions->setExpression(expression);
    // The row is not advanced yet, because the button panel goes into the same row in column 1.
    grid->addWidget(m_conditions, row, 0);
    grid->setColumnStretch(0, exprBlockStretchFactor);

    auto *panel = new QWidget;
    panel->setFixedWidth(exprBlockBlockButtonPanelWidth);
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    // A filter gets no move buttons. The pointers then stay null, which is what updateButtons
    // tests.
    if (!isFilter()) {
        m_moveUp = logicIconButton(this, QStringLiteral(":/images/actions/up.png"), tr("Move Expression up"));
        m_moveDown = logicIconButton(this, QStringLiteral(":/images/actions/down.png"), tr("Move Expression down"));
        connect(m_moveUp, &QPushButton::clicked, this, &ExpressionBlock::moveUpClicked);
        connect(m_moveDown, &QPushButton::clicked, this, &ExpressionBlock::moveDownClicked);
        buttons->addWidget(m_moveUp, 0, Qt::AlignTop);
        buttons->addWidget(m_moveDown, 0, Qt::AlignTop);
    }
    buttons->addSpacing(exprBlockBlockButtonSpacing);
    m_remove = logicIconButton(this, QStringLiteral(":/images/actions/remove.png"), tr("Remove Expression"));
    // The lambda fixes force to false; connected directly, the button's checked flag would be
    // passed as force.
    connect(m_remove, &QPushButton::clicked, this, [this] { deleteClicked(false); });
    buttons->addWidget(m_remove, 0, Qt::AlignTop);
    grid->addWidget(panel, row++, 1, Qt::AlignRight | Qt::AlignVCenter);

    auto *valueRow = new QHBoxLayout;
    valueRow->addStretch();
    // A filter expression sets no value, so its row stays empty and m_first and m_second remain
    // null. Code that uses them has to allow for that.
    if (!isFilter())
        buildValueRow(valueRow);
    grid->addLayout(valueRow, row++, 0, 1, 2);
    grid->addItem(new QSpacerItem(exprBlockBlockSpacerSize, exprBlockBlockSpacerSize), row++, 0);
    // After the last increment this is the row below the used ones; it takes up spare height so
    // that the rows above keep together at the top.
    grid->setRowStretch(row, exprBlockStretchFactor);

    // Filling the editors can emit their change signals. m_initialising is still set at this
    // point, so newValueEdited ignores them and opening a block does not rewrite the stored text.
    fillEditors();
    if (const SkinElementLogicBlock *block = expression->block())
        setLogicMode(block->additiveMode, false);
    m_initialising = false;
}

SkinElementSPtr ExpressionBlock::element() const
{
    // An expression inside a logic block belongs to the element of that block. One without a
    // block, as the filter editor creates them, answers with its own element.
    const SkinElementLogicBlock *block = m_expression->block();
    return block ? block->element() : m_expression->element();
}

SkinVariable *ExpressionBlock::variable() const
{
    const SkinElementLogicBlock *block = m_expression->block();
    return block ? block->variable() : nullptr;
}

// Returns the live list that holds the expression, not a copy, because deleteClicked removes from
// it. The result is null for an expression that is outside a filter and has no block.
QList<SkinElementLogicExpressionSPtr> *ExpressionBlock::ownerList() const
{
    if (isFilter())
        return m_filter;
    SkinElementLogicBlock *block = m_expression->block();
    return block ? &block->expressions : nullptr;
}

QList<ExpressionBlock::Coordinate> ExpressionBlock::coordinates() const
{
    const SkinElementSPtr owner = element();
    // Two entries come back even without an element, so callers can read index 0 and 1 without
    // asking for the size.
    if (!owner)
        return {Coordinate(), Coordinate()};
    if (m_property == SkinLogicPosition) {
        return {{owner->useXPosCss(), owner->xPosCss(), owner->xUnit() == exprBlockUnitPercent, owner->x()},
                {owner->useYPosCss(), owner->yPosCss(), owner->yUnit() == exprBlockUnitPercent, owner->y()}};
    }
    const auto *resizable = dynamic_cast<const SkinElementResizable *>(owner.data());
    // An element that is not resizable has neither CSS nor percent sizes, so its plain width and
    // height are used.
    if (!resizable)
        return {{false, {}, false, owner->width()}, {false, {}, false, owner->height()}};
    const bool widthPercent = resizable->widthUnit == exprBlockUnitPercent;
    const bool heightPercent = resizable->heightUnit == exprBlockUnitPercent;
    // The current size is given in the unit the field shows, percent or not, so that setLogicMode
    // adds and subtracts like values.
    return {{resizable->useWidthCss, resizable->widthCss, widthPercent,
             widthPercent ? resizable->widthPercent() : resizable->width()},
            {resizable->useHeightCss, resizable->heightCss, heightPercent,
             heightPercent ? resizable->heightPercent() : resizable->height()}};
}

QWidget *ExpressionBlock::coordinateEditor(const Coordinate &coordinate, double minimum)
{
    if (coordinate.css) {
        auto *edit = new QLineEdit;
        edit->setMinimumWidth(exprBlockCssFieldWidth);
        return edit;
    }
    auto *spin = new DefaultValueSpinBox;
    spin->setDecimals(coordinate.percent ? exprBlockPercentDecimals : 0);
    spin->setRange(minimum, exprBlockCoordinateMaximum);
    // A spin box would otherwise start at 0, which is a valid coordinate; the minimum makes it
    // start out empty.
    spin->setValue(minimum);
    return spin;
}

// Sets the caller's label pointer, which setLogicMode later uses to show the delta. The editor may
// be null, as for a variable type without a field; then the label stands alone and nothing is
// connected.
void ExpressionBlock::addValueField(QHBoxLayout *row, DeltaLabel *&label, const QString &text, QWidget *editor)
{
    label = new DeltaLabel(text);
    row->addWidget(label);
    if (editor) {
        row->addWidget(editor);
        connectEditor(editor);
    }
}

void ExpressionBlock::buildValueRow(QHBoxLayout *row)
{
    const SkinElementSPtr owner = element();
    // Makes the widget for values that can differ by side or corner. Its mode button is hidden
    // because the choice between one value and several is made by the element and not in this
    // block. Only whole numbers need a range.
    const auto splitWidget = [](int kind, int corners) {
        auto *widget = new SplitValuesWidget(kind, corners);
        widget->modeButtonHidden = true;
        widget->modeButton()->hide();
        if (kind == SplitValuesWidget::WholeNumbers)
            widget->setRange(0, exprBlockRadiusMaximum);
        return widget;
    };
    switch (m_property) {
    case SkinLogicPosition:
    case SkinLogicSize: {
        const QList<Coordinate> parts = coordinates();
        // The minimum doubles as the empty value, so it has to match the property: positions can
        // be negative and need the far lower one.
        const double minimum = m_property == SkinLogicSize ? exprBlockSizeAbsoluteMinimum : exprBlockCoordinateMinimum;
        m_first = coordinateEditor(parts.at(0), minimum);
        m_second = coordinateEditor(parts.at(1), minimum);
        const bool size = m_property == SkinLogicSize;
        addValueField(row, m_firstLabel, size ? tr("Width:") : tr("X:"), m_first);
        addValueField(row, m_secondLabel, size ? tr("Height:") : tr("Y:"), m_second);
        break;
    }
    case SkinLogicScaling:
        // Scaling is shown in whole percent but stored as a factor: 150 in the field is "1.50" in
        // the text. Both fields start at the minimum and so are empty.
        for (QWidget **field : {&m_first, &m_second}) {
            auto *spin = new DefaultValueSpinBox;
            spin->setDecimals(0);
            spin->setRange(exprBlockCoordinateMinimum, exprBlockCoordinateMaximum);
            spin->setValue(exprBlockCoordinateMinimum);
            *field = spin;
        }
        addValueField(row, m_firstLabel, tr("X:"), m_first);
        addValueField(row, m_secondLabel, tr("Y:"), m_second);
        break;
    case SkinLogicAngle:
        m_first = exprBlockExpressionNumberField(-exprBlockAngleLimit, exprBlockAngleLimit, exprBlockAngleDecimals);
        addValueField(row, m_firstLabel, tr("Angle:"), m_first);
        break;
    case SkinLogicVisible:
        m_first = exprBlockExpressionTrueFalseBox();
        addValueField(row, m_firstLabel, tr("Visible:"), m_first);
        break;
    case SkinLogicAlpha:
        m_first = exprBlockExpressionNumberField(0, 1, exprBlockAlphaDecimals);
        addValueField(row, m_firstLabel, tr("Alpha:"), m_first);
        break;
    case SkinLogicBackgroundColor:
    case SkinLogicTextColor:
        m_first = new WzColorButton;
        addValueField(row, m_firstLabel, m_property == SkinLogicTextColor ? tr("Text Color:") : tr("Background Color:"),
                      m_first);
        break;
    case SkinLogicBorderColor:
        m_first = splitWidget(SplitValuesWidget::Colors, 0);
        addValueField(row, m_firstLabel, tr("Border Color:"), m_first);
        break;
    case SkinLogicBorderRadius:
    case SkinLogicImageBorderRadius:
        m_first = splitWidget(SplitValuesWidget::WholeNumbers, 1);
        addValueField(row, m_firstLabel,
                      m_property == SkinLogicBorderRadius ? tr("Border Radius:") : tr("Image Border Radius:"), m_first);
        break;
    case SkinLogicText: {
        auto *text = new WzMarkdownHtmlLineEdit(QStringLiteral("Text"), false);
        text->setPlaceholderSource(skinPlaceholderSource(m_model.toStrongRef()));
        m_first = text;
        addValueField(row, m_firstLabel, tr("Text:"), m_first);
        break;
    }
    case SkinLogicClonerRepeat: {
        // A percent repeat may have decimals, a plain count may not. The cast gives null for a
        // missing element or another type, which then counts as not percent.
        const auto *cloner = dynamic_cast<const SkinElementCloner *>(owner.data());
        const bool percent = cloner && cloner->clonerRepeatUnit == exprBlockUnitPercent;
        m_first =
            exprBlockExpressionNumberField(1, exprBlockClonerRepeatMaximum, percent ? exprBlockPercentDecimals : 0);
        addValueField(row, m_firstLabel, tr("Cloner Repeat:"), m_first);
        break;
    }
    case SkinLogicExternalUrl:
    case SkinLogicPdfFile:
    case SkinLogicCssClasses: {
        const QString label = m_property == SkinLogicExternalUrl ? tr("External URL:")
                              : m_property == SkinLogicPdfFile   ? tr("PDF File:")
                                                                 : tr("CSS Classes:");
        m_first = new QLineEdit;
        addValueField(row, m_firstLabel, label, m_first);
        break;
    }
    case SkinLogicTabIndex:
        m_first = exprBlockExpressionNumberField(-1, exprBlockTabIndexMaximum, 0);
        addValueField(row, m_firstLabel, tr("Tab Index:"), m_first);
        break;
    case SkinLogicVariable: {
        SkinVariable *owned = variable();
        // Without a variable there is neither a label nor a field, and m_first stays null.
        if (!owned)
            break;
        // A type outside these three leaves m_first null. Only the label is shown then, and
        // editorsText hands back the stored value unchanged.
        if (owned->type == SkinVariableText)
            m_first = new QLineEdit;
        else if (owned->type == SkinVariableNumber)
            m_first = exprBlockExpressionNumberField(-exprBlockNumberVariableLimit, exprBlockNumberVariableLimit,
                                                     exprBlockPercentDecimals);
        else if (owned->type == SkinVariableBoolean)
            m_first = exprBlockExpressionTrueFalseBox();
        addValueField(row, m_firstLabel, tr("Variable - %1:").arg(owned->name), m_first);
        break;
    }
    default:
        break;
    }
}

// Spin boxes, combo boxes, color buttons and split values report each change, whereas the text
// fields report when editing is finished, so typing does not store every keystroke. An editor type
// not listed here would be shown but its edits would never be stored.
void ExpressionBlock::connectEditor(QWidget *editor)
{
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor))
        connect(spin, &QDoubleSpinBox::valueChanged, this, &ExpressionBlock::newValueEdited);
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        connect(line, &QLineEdit::editingFinished, this, &ExpressionBlock::newValueEdited);
    else if (auto *box = qobject_cast<QComboBox *>(editor))
        connect(box, &QComboBox::currentIndexChanged, this, &ExpressionBlock::newValueEdited);
    else if (auto *button = qobject_cast<WzColorButton *>(editor))
        connect(button, &WzColorButton::signalColorChanged, this, &ExpressionBlock::newValueEdited);
    else if (auto *split = qobject_cast<SplitValuesWidget *>(editor)) {
        connect(split, &SplitValuesWidget::singleValueChanged, this, &ExpressionBlock::newValueEdited);
        connect(split, &SplitValuesWidget::splitValueChanged, this, &ExpressionBlock::newValueEdited);
    } else if (auto *text = qobject_cast<WzMarkdownHtmlLineEdit *>(editor))
        connect(text, &WzMarkdownHtmlLineEdit::editingFinished, this, &ExpressionBlock::newValueEdited);
}

void ExpressionBlock::fillEditors()
{
    const QString value = m_expression->newValue;
    const SkinElementSPtr owner = element();
    switch (m_property) {
    case SkinLogicPosition:
    case SkinLogicSize:
    case SkinLogicScaling: {
        const QStringList parts = logicValueParts(value, 2);
        // Without usable parts the fields keep their starting state, which for spin boxes is
        // empty.
        if (parts.isEmpty())
            break;
        // The stored scaling factor becomes percent: "1.50/-" puts 1.50 * 100 = 150 into the first
        // field and leaves the second empty.
        const double factor = m_property == SkinLogicScaling ? exprBlockPercentFactor : 1;
        const QList<QWidget *> fields = {m_first, m_second};
        for (int index = 0; index < 2; ++index) {
            if (auto *line = qobject_cast<QLineEdit *>(fields.at(index))) {
                line->setText(cssFromLogicPart(parts.at(index)));
            } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(fields.at(index))) {
                bool ok = false;
                const double number = parts.at(index).toDouble(&ok);
                // A dash stands for "no value" and is shown as the minimum, the counterpart of
                // what editorsText writes for an empty field.
                if (parts.at(index) == QLatin1String("-"))
                    spin->setValue(spin->minimum());
                else if (ok)
                    spin->setValue(number * factor);
            }
        }
        break;
    }
    case SkinLogicBackgroundColor:
    case SkinLogicTextColor:
        // Text that gives no valid color leaves the button as it is.
        if (const QColor color = logicColorFromText(value); color.isValid())
            qobject_cast<WzColorButton *>(m_first)->setColor(color);
        break;
    case SkinLogicBorderColor:
    case SkinLogicBorderRadius:
    case SkinLogicImageBorderRadius: {
        auto *split = qobject_cast<SplitValuesWidget *>(m_first);
        const auto *box = dynamic_cast<const SkinElementAbstractRectangle *>(owner.data());
        const auto *rectangle = dynamic_cast<const SkinElementRectangle *>(owner.data());
        const auto *resizable = dynamic_cast<const SkinElementResizable *>(owner.data());
        // The element's own setting decides the form, so the fields follow it.
        const bool elementSplit = m_property == SkinLogicBorderColor ? box && box->splitBorderColor
                                  : m_property == SkinLogicBorderRadius
                                      ? rectangle && rectangle->splitBorderRadius
                                      : resizable && resizable->splitImageBorderRadius;
        // A value with any other number of parts puts its first part into every split field, so
        // "5" shows 5 everywhere. Splitting an empty text still gives one empty part, so first()
        // has something to return.
        QStringList parts = value.split(exprBlockSplitSeparator);
        if (parts.size() != SplitValuesWidget::ValueCount)
            parts = QStringList(SplitValuesWidget::ValueCount, parts.first());
        const bool colors = m_property == SkinLogicBorderColor;
        const auto partValue = [colors](const QString &part) {
            return colors ? QVariant(logicColorFromText(part)) : QVariant(part.toInt());
        };
        // Both forms are filled whichever is shown: the single value takes the first part, the
        // split fields take one part each.
        split->setSplitMode(elementSplit);
        split->setSingleValue(partValue(value.split(exprBlockSplitSeparator).first()));
        for (int index = 0; index < SplitValuesWidget::ValueCount; ++index)
            split->setSplitValue(partValue(parts.at(index)), index);
        break;
    }
    default:
        // The casts find the kind of editor at hand. For a filter m_first is null, each cast gives
        // null and nothing happens. In a true/false box everything except "false" shows as true.
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(m_first))
            exprBlockSetNumberText(spin, value);
        else if (auto *box = qobject_cast<QComboBox *>(m_first))
            box->setCurrentIndex(value == QLatin1String("false") ? 1 : 0);
        else if (auto *line = qobject_cast<QLineEdit *>(m_first))
            line->setText(value);
        else if (auto *text = qobject_cast<WzMarkdownHtmlLineEdit *>(m_first))
            text->setText(value);
        break;
    }
}

// Writes the editors back in the format fillEditors reads. Where the fields cannot speak for the
// value, the stored text is returned, which newValueEdited takes as no change.
QString ExpressionBlock::editorsText() const
{
    const SkinElementSPtr owner = element();
    const auto numberText = [](const QDoubleSpinBox *spin) { return logicNumberText(spin->value(), spin->decimals()); };
    switch (m_property) {
    case SkinLogicPosition:
    case SkinLogicSize: {
        if (!owner)
            return {};
        QStringList parts;
        // Joins both parts with a slash and writes an empty spin box as a dash: 120 with an empty
        // second field becomes "120/-". A CSS field contributes its own text form instead.
        for (QWidget *field : {m_first, m_second}) {
            if (auto *line = qobject_cast<QLineEdit *>(field))
                parts << logicCssPart(line->text());
            else if (auto *spin = qobject_cast<QDoubleSpinBox *>(field))
                parts << (exprBlockIsEmptyNumber(spin) ? QStringLiteral("-") : numberText(spin));
        }
        return parts.join(QLatin1Char('/'));
    }
    case SkinLogicScaling: {
        QStringList parts;
        for (QWidget *field : {m_first, m_second}) {
            const auto *spin = qobject_cast<QDoubleSpinBox *>(field);
            // Turns percent back into a factor with two decimals, so 150 becomes "1.50" and 75
            // becomes "0.75".
            parts << (exprBlockIsEmptyNumber(spin)
                          ? QStringLiteral("-")
                          : QString::number(spin->value() / exprBlockPercentFactor, 'f', exprBlockScaleDecimals));
        }
        return parts.join(QLatin1Char('/'));
    }
    case SkinLogicBackgroundColor:
    case SkinLogicTextColor:
        return logicColorText(qobject_cast<WzColorButton *>(m_first)->color());
    case SkinLogicBorderColor:
    case SkinLogicBorderRadius:
    case SkinLogicImageBorderRadius: {
        // When the property does not apply to the element, the stored text is kept rather than
        // replaced by what the fields show.
        if (!logicPropertyAppliesTo(m_property, owner.data()))
            return m_expression->newValue;
        const auto *split = qobject_cast<SplitValuesWidget *>(m_first);
        const bool colors = m_property == SkinLogicBorderColor;
        const auto partText = [colors](const QVariant &part) {
            return colors ? logicColorText(part.value<QColor>()) : QString::number(part.toInt());
        };
        // A single value is written alone, split values are joined by the separator, so the text
        // itself tells which form was in use.
        if (!split->isSplit())
            return partText(split->singleValue());
        QStringList parts;
        for (int index = 0; index < SplitValuesWidget::ValueCount; ++index)
            parts << partText(split->splitValue(index));
        return parts.join(exprBlockSplitSeparator);
    }
    default:
        break;
    }
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(m_first))
        return numberText(spin);
    if (auto *box = qobject_cast<QComboBox *>(m_first))
        return box->currentIndex() == 0 ? QStringLiteral("true") : QStringLiteral("false");
    if (auto *line = qobject_cast<QLineEdit *>(m_first))
        return line->text();
    if (auto *text = qobject_cast<WzMarkdownHtmlLineEdit *>(m_first))
        return text->text();
    return m_expression->newValue; // a hotspot variable has no field
}

void ExpressionBlock::newValueEdited()
{
    if (m_initialising || isFilter())
        return;
    const QString text = editorsText();
    // A text field also reports the end of editing when it just loses the focus. Comparing first
    // keeps that from counting as an edit.
    if (text == m_expression->newValue)
        return;
    // Stored before the signal goes out, so that a receiver reading the expression already finds
    // the new value.
    m_expression->setNewValue(text);
    emit signalEdited();
}

// Passes an edit in the condition table on as an edit of the block, so its owner has one signal to
// watch for conditions and value alike.
void ExpressionBlock::emitEdited()
{
    emit signalEdited();
}

void ExpressionBlock::shiftNumberField(QWidget *editor, double offset)
{
    auto *spin = qobject_cast<QDoubleSpinBox *>(editor);
    if (!spin)
        return;
    const double base = exprBlockIsEmptyNumber(spin) ? 0 : spin->value();
    // The spin box keeps the sum within its range: an angle of 350 shifted by 45 stops at 360.
    spin->setValue(base + offset);
}

// Switches between absolute values and differences from the element's current ones. With
// convertValues the number in the field is recalculated: for an element at x 100, 130 becomes a
// difference of 30, and switching back gives 130 again. Once the constructor is done, a changed
// field runs newValueEdited, so converting also stores the new text and emits signalEdited.
void ExpressionBlock::setLogicMode(bool additiveMode, bool convertValues)
{
    // Being in the requested mode already ends the call, or a second one would subtract the
    // element's value twice.
    if (additiveMode == m_additiveDisplay)
        return;
    m_additiveDisplay = additiveMode;
    if (m_firstLabel)
        m_firstLabel->setDelta(additiveMode);
    if (m_secondLabel)
        m_secondLabel->setDelta(additiveMode);
    const double sign = additiveMode ? -1 : 1;
    const SkinElementSPtr owner = element();
    switch (m_property) {
    case SkinLogicPosition:
    case SkinLogicSize: {
        const QList<Coordinate> parts = coordinates();
        const QList<QWidget *> fields = {m_first, m_second};
        const bool resizable = dynamic_cast<const SkinElementResizable *>(owner.data());
        for (int index = 0; index < 2; ++index) {
            // CSS fields are line edits and fail this cast: their text cannot be calculated with
            // and stays as it is in both modes.
            auto *spin = qobject_cast<DefaultValueSpinBox *>(fields.at(index));
            if (!spin)
                continue;
            // Asked before setMinimum below, since a field counts as empty only in relation to its
            // minimum: -1 is empty above a minimum of -1 but a number above -10000.
            const bool wasEmpty = exprBlockIsEmptyNumber(spin);
            const double before = wasEmpty ? 0 : spin->value();
            if (m_property == SkinLogicSize && resizable)
                spin->setMinimum(additiveMode ? exprBlockSizeAdditiveMinimum : exprBlockSizeAbsoluteMinimum);
            spin->setEmptyAllowed(!additiveMode);
            if (convertValues)
                spin->setValue(before + sign * parts.at(index).current);
            else if (!wasEmpty)
                spin->setValue(before);
        }
        break;
    }
    case SkinLogicAngle:
        // For an element turned by 30, an angle of 90 becomes a difference of 60 and later 90
        // again.
        if (convertValues && owner)
            shiftNumberField(m_first, sign * owner->angle);
        break;
    default:
        break;
    }
}

// Removes the expression from its list and the block from the dialog. The force flag skips the
// check for the last expression; the filter editor uses it when pasted expressions are about to
// follow.
void ExpressionBlock::deleteClicked(bool force)
{
    QList<SkinElementLogicExpressionSPtr> *list = ownerList();
    if (!list)
        return;
    if (list->size() == 1 && !force) {
        QMessageBox::warning(this, tr("Warning"),
                             isFilter() ? tr("You cannot delete the last expression in an action filter!")
                                        : tr("You cannot delete the last expression in a logic block!"),
                             QMessageBox::Ok);
        return;
    }
    list->removeAll(m_expression);
    // The call can come from the block's own remove button, so the block must live on until
    // control is back in the event loop. The signal follows the removal, so receivers already see
    // the shorter list.
    deleteLater();
    emit signalDeleted(this);
}

void ExpressionBlock::updateButtons()
{
    const QList<SkinElementLogicExpressionSPtr> *list = ownerList();
    if (!list || !m_moveUp)
        return;
    const qsizetype index = list->indexOf(m_expression);
    // The first expression cannot go up and the last cannot go down: of three, index 0 shows only
    // down and index 2 only up. An expression that is not in the list has index -1 and shows
    // neither. The constructor does not call this, so the owner has to after building or
    // reordering blocks.
    m_moveUp->setVisible(index > 0);
    m_moveDown->setVisible(index >= 0 && index + 1 < list->size());
}

// Has to run on the remaining blocks after a deletion, since a block that moves up to index 0 must
// lose its "or". A block that was first when built has no label, and this does not create one.
void ExpressionBlock::showOrLabel()
{
    if (!m_orLabel)
        return;
    const QList<SkinElementLogicExpressionSPtr> *list = ownerList();
    m_orLabel->setVisible(list && list->indexOf(m_expression) > 0);
}

// The block only asks to be moved. Neither the list nor the layout changes here, so whoever
// handles the signal has to reorder both.
void ExpressionBlock::moveUpClicked()
{
    emit signalMoveUp(this);
}

void ExpressionBlock::moveDownClicked()
{
    emit signalMoveDown(this);
}

QSize ExpressionBlock::firstValueSizeHint() const
{
    if (!m_first)
        return {0, 0};
    // A CSS field reports its fixed column width and no height. The property is tested too,
    // because CSS classes, URLs and text variables also use line edits and should report their own
    // size.
    if (qobject_cast<QLineEdit *>(m_first) && (m_property == SkinLogicPosition || m_property == SkinLogicSize))
        return {exprBlockCssFieldWidth, 0};
    return m_first->sizeHint();
}

QSize ExpressionBlock::secondValueSizeHint() const
{
    if (!m_second)
        return {0, 0};
    // No test of the property is needed here: among the properties with a second field, only
    // position and size can have a line edit, and there it holds CSS.
    if (qobject_cast<QLineEdit *>(m_second))
        return {exprBlockCssFieldWidth, 0};
    return m_second->sizeHint();
}
