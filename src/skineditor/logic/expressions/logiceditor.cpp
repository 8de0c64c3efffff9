/*
 * Edits the logic block of one element property, or of a skin variable, on a block object of its
 * own and reports the result by signals. The constructor works in a fixed order: expression blocks
 * first, then the default value row, which takes field widths from them, then the transition
 * controls. Mode and transition changes are written straight into m_block, so Copy and OK read the
 * block and not the widgets. Paste adds to the expressions already there. OK emits the create or
 * modify signal, Delete emits the remove signal, and Cancel emits neither.
 */
#include "skineditor/logic/expressions/logiceditor.h"

#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinelementlogicexpression.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementabstractrectangle.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/expressions/expressionblock.h"
#include "skineditor/logic/expressions/logicclipboard.h"
#include "skineditor/logic/expressions/logicdialogparts.h"
#include "skineditor/logic/expressions/logichelplink.h"
#include "skineditor/logic/expressions/logicpropertyforms.h"
#include "skineditor/logic/expressions/splitvalueswidget.h"
#include "widgets/controls/wzdocumentlabel.h"
#include "widgets/controls/wzinfoicon.h"
#include "widgets/fields/wzcolorbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int blockEditorLogicEditorMinimumWidth = 720;
constexpr int blockEditorLogicEditorScrollHeight = 260;
constexpr int blockEditorLogicEditorStretch = 10;
constexpr int blockEditorLogicEditorGroupStretch = 2;
constexpr int blockEditorDefaultLabelSpacing = 10;
constexpr int blockEditorTransitionSpacing = 15;
constexpr int blockEditorTransitionSmallSpacing = 5;
constexpr double blockEditorTransitionMaximumSeconds = 10;
constexpr int blockEditorTransitionDecimals = 3;
constexpr double blockEditorMillisecondsPerSecond = 1000;
constexpr int blockEditorDefaultTextHeight = 50;
constexpr int blockEditorTimingFunctionCount = 6;
constexpr int blockEditorRadiusLimit = 999;
constexpr int blockEditorUnitIsPercent = 1;
constexpr int blockEditorAdditiveIndex = 1;
// A text that starts with this marker is shown as Markdown in the default value row, without the
// part up to and including the first end marker.
const QString blockEditorMarkdownMarker = QStringLiteral("<!-- /");
const QString blockEditorMarkdownMarkerEnd = QStringLiteral("-->");

QString blockEditorCoordinateText(bool css, const QString &cssText, bool percent, double value)
{
    if (css)
        return cssText;
    return QString::number(value, 'f', percent ? 2 : 0);
}

QLineEdit *blockEditorReadOnlyLine(const QString &text)
{
    auto *line = new QLineEdit(text);
    line->setReadOnly(true);
    return line;
}
} // namespace

// Either element or variable supplies the block, and element wins if both are given. logicProperty
// selects the block of the element and the field of the default value row. isNew decides which
// signal OK emits and keeps Delete disabled.
LogicEditor::LogicEditor(const QSharedPointer<SkinModel2> &model, const SkinElementSPtr &element,
                         SkinVariable *variable, int logicProperty, bool isNew, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_element(element)
    , m_variable(variable)
    , m_property(logicProperty)
    , m_isNew(isNew)
{
    setWindowTitle(tr("Logic Block Settings"));
    setMinimumWidth(blockEditorLogicEditorMinimumWidth);
    auto *main = new QVBoxLayout(this);

    auto *group = new QGroupBox(tr("Logic Block"));
    auto *groupLayout = new QVBoxLayout(group);
    auto *header = new QHBoxLayout;
    auto *info = new WzInfoIcon(tr("See the documentation on logic blocks."), QStringLiteral("skin-logic"));
    connect(info, &WzInfoIcon::clicked, this, [info] { openLogicDocumentation(info->documentation()); });
    header->addWidget(info);
    header->addStretch();
    QPushButton *add = logicIconButton(this, QStringLiteral(":/images/actions/add.png"), tr("Add Expression"));
    connect(add, &QPushButton::clicked, this, &LogicEditor::addClicked);
    header->addWidget(add);
    groupLayout->addLayout(header);

    // The call sets m_expressionLayout through its reference parameter, so it has to come before
    // the first expression block is added.
    groupLayout->addWidget(logicExpressionArea(blockEditorLogicEditorScrollHeight, m_expressionLayout));
    m_expressionLayout->setSpacing(0);

    // Stays null when the owner has no block for this property yet, or when there is no owner. The
    // pointer is used again below for the transition values and the Delete button.
    const SkinElementLogicBlockSPtr existing = element    ? element->logicBlock(logicProperty)
                                               : variable ? variable->logicBlock
                                                          : SkinElementLogicBlockSPtr();
    if (existing) {
        // The dialog edits a new block object, so mode and transition values set here do not reach
        // the owner's block by themselves. The receivers of the signals get this object.
        m_block = SkinElementLogicBlockSPtr::create(*existing);
        for (const SkinElementLogicExpressionSPtr &expression : std::as_const(m_block->expressions))
            addExpressionBlock(expression);
        updateExpressionButtons();
    } else {
        m_block = variable ? SkinElementLogicBlockSPtr::create(variable)
                           : SkinElementLogicBlockSPtr::create(element, logicProperty);
        // A new block starts with one expression, so the list is not empty and the default value
        // row built below has a block to take its width from.
        addClicked();
    }

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    groupLayout->addWidget(line);
    auto *defaultRow = new QHBoxLayout;
    buildDefaultValueRow(defaultRow, groupLayout->contentsMargins().right());
    groupLayout->addLayout(defaultRow);
    main->addWidget(group, blockEditorLogicEditorGroupStretch);

    // Passes the owner's block and not m_block: without one, the controls start from the defaults
    // of a fresh block.
    buildTransitionGroup(main, existing.data());

    const LogicDialogButtons buttons = logicDialogButtons();
    QDialogButtonBox *box = buttons.box;
    m_deleteButton = buttons.deleteButton;
    m_copyButton = buttons.copyButton;
    m_pasteButton = buttons.pasteButton;
    // Delete needs a block that the owner already has, so it is off for a new one even though
    // m_block exists by now.
    m_deleteButton->setEnabled(!isNew && existing);
    connect(box, &QDialogButtonBox::accepted, this, &LogicEditor::accept);
    connect(box, &QDialogButtonBox::rejected, this, &LogicEditor::reject);
    // This signal also arrives for OK and Cancel, next to accepted and rejected; buttonClicked
    // therefore acts only on its own three buttons.
    connect(box, &QDialogButtonBox::clicked, this, &LogicEditor::buttonClicked);
    main->addWidget(box);
}

// Creates the widget for an expression that is already in m_block, or is added to it by the
// caller; this method does not change the block. The expression's signals are tied to the dialog
// here, so a block made elsewhere would not report its edits, moves or deletion.
ExpressionBlock *LogicEditor::addExpressionBlock(const SkinElementLogicExpressionSPtr &expression)
{
    auto *block = new ExpressionBlock(m_model.toStrongRef(), expression, m_property, this);
    connect(block, &ExpressionBlock::signalEdited, this, &LogicEditor::slotEdited);
    connect(block, &ExpressionBlock::signalDeleted, this, &LogicEditor::slotDeleted);
    connect(block, &ExpressionBlock::signalMoveUp, this, &LogicEditor::slotMoveUp);
    connect(block, &ExpressionBlock::signalMoveDown, this, &LogicEditor::slotMoveDown);
    // Inserts before the closing stretch: with two blocks present the layout counts three items,
    // and the new block goes to index 2.
    m_expressionLayout->insertWidget(m_expressionLayout->count() - 1, block);
    m_expressionBlocks.append(block);
    return block;
}

// The expression is added to m_block as well as to the layout, because OK and moving work on the
// block's list while the user sees the widgets. Nothing happens once the model is gone, since
// m_model is a weak reference and a block widget is built from the model.
void LogicEditor::addClicked()
{
    if (!m_model.toStrongRef())
        return;
    auto expression = SkinElementLogicExpressionSPtr::create(m_block.data(), m_property);
    m_block->addExpression(expression);
    addExpressionBlock(expression);
    updateExpressionButtons();
}

void LogicEditor::updateExpressionButtons()
{
    for (ExpressionBlock *block : std::as_const(m_expressionBlocks))
        block->updateButtons();
}

// Adds a caption and a field to the default value row and, for some properties, gives the field
// the width of the matching value field in the last expression block. second selects that block's
// second value, as for Y or Height; false selects the first.
void LogicEditor::addDefaultField(QHBoxLayout *row, const QString &caption, QWidget *field, bool second)
{
    if (!caption.isEmpty())
        row->addWidget(new QLabel(caption));
    row->addWidget(field);
    // This range test depends on the order of the property constants. A property that falls
    // between the two limits leaves its field at its natural width, so a constant inserted there
    // changes the layout.
    const int propertyWidthKinds = m_property <= SkinLogicAlpha || m_property >= SkinLogicClonerRepeat;
    if (!propertyWidthKinds || m_expressionBlocks.isEmpty())
        return;
    const ExpressionBlock *last = m_expressionBlocks.last();
    // A hint without a positive width leaves the field's own width alone.
    const QSize hint = second ? last->secondValueSizeHint() : last->firstValueSizeHint();
    if (hint.width() > 0)
        field->setFixedWidth(hint.width());
}

// Shows the value the property has without logic, in fields that cannot be edited. It needs
// m_block and the expression blocks to exist, for the mode choice and for the field widths.
void LogicEditor::buildDefaultValueRow(QHBoxLayout *row, int rightMargin)
{
    // The mode box exists only for a block that can be additive. The end of this method and the
    // paste code test the pointer to know whether the mode may change.
    if (m_block->canBeAdditive()) {
        row->addWidget(new QLabel(tr("Mode:")));
        m_modeBox = new QComboBox;
        m_modeBox->addItem(QIcon(QStringLiteral(":/images/logic_mode_selective.png")), tr("Absolute"));
        m_modeBox->addItem(QIcon(QStringLiteral(":/images/logic_mode_additive.png")), tr("Additive"));
        row->addWidget(m_modeBox);
    }
    row->addStretch(blockEditorLogicEditorStretch);
    m_defaultLabel = new QLabel(tr("Default Value:"));
    row->addWidget(m_defaultLabel);
    row->addSpacing(blockEditorDefaultLabelSpacing);

    const SkinElement *owner = m_element.data();
    // Guards the switch: a variable property needs a variable, and the others must apply to the
    // element. The cases dereference the owner and its casts without further checks, so they rely
    // on this result and on logicPropertyAppliesTo matching the types they cast to.
    const bool applies =
        m_property == SkinLogicVariable ? m_variable != nullptr : logicPropertyAppliesTo(m_property, owner);
    const auto *resizable = dynamic_cast<const SkinElementResizable *>(owner);
    const auto *box = dynamic_cast<const SkinElementAbstractRectangle *>(owner);
    const auto *rectangle = dynamic_cast<const SkinElementRectangle *>(owner);
    const auto colorButton = [](const QColor &color) {
        auto *button = new WzColorButton;
        button->setColor(color);
        button->setDialogEnabled(false);
        return button;
    };
    // Shows one radius or separate corner values. Both are handed over, and split decides which of
    // them the widget presents, so the stored corner values are there even in single mode.
    const auto radiusWidget = [](int radius, const QList<int> &corners, bool split) {
        auto *widget = new SplitValuesWidget(SplitValuesWidget::WholeNumbers, 1);
        widget->setRange(0, blockEditorRadiusLimit);
        widget->setSingleValue(radius);
        widget->setSplitValues(corners);
        widget->setSplitMode(split);
        widget->setEditable(false);
        return widget;
    };
    // When the property does not apply, -1 leads to the default case, and the row keeps just its
    // label and spacing.
    switch (applies ? m_property : -1) {
    case SkinLogicPosition:
        addDefaultField(
            row, tr("X:"),
            blockEditorReadOnlyLine(blockEditorCoordinateText(owner->useXPosCss(), owner->xPosCss(),
                                                              owner->xUnit() == blockEditorUnitIsPercent, owner->x())),
            false);
        addDefaultField(
            row, tr("Y:"),
            blockEditorReadOnlyLine(blockEditorCoordinateText(owner->useYPosCss(), owner->yPosCss(),
                                                              owner->yUnit() == blockEditorUnitIsPercent, owner->y())),
            true);
        break;
    case SkinLogicSize:
        // The number follows the unit: a percentage comes from widthPercent() with two decimals,
        // any other unit from width() without decimals. A CSS width replaces both.
        addDefaultField(
            row, tr("Width:"),
            blockEditorReadOnlyLine(blockEditorCoordinateText(
                resizable->useWidthCss, resizable->widthCss, resizable->widthUnit == blockEditorUnitIsPercent,
                resizable->widthUnit == blockEditorUnitIsPercent ? resizable->widthPercent() : resizable->width())),
            false);
        addDefaultField(
            row, tr("Height:"),
            blockEditorReadOnlyLine(blockEditorCoordinateText(
                resizable->useHeightCss, resizable->heightCss, resizable->heightUnit == blockEditorUnitIsPercent,
                resizable->heightUnit == blockEditorUnitIsPercent ? resizable->heightPercent() : resizable->height())),
            true);
        break;
    case SkinLogicScaling:
        // The scale is stored as a factor and shown as a percentage with up to six significant
        // digits and no trailing zeros: 0.5 reads 50% and 1.255 reads 125.5%.
        addDefaultField(
            row, tr("X:"),
            blockEditorReadOnlyLine(QStringLiteral("%1%").arg(QString::number(owner->scaleX * 100, 'g', 6))), false);
        addDefaultField(
            row, tr("Y:"),
            blockEditorReadOnlyLine(QStringLiteral("%1%").arg(QString::number(owner->scaleY * 100, 'g', 6))), true);
        break;
    case SkinLogicAngle:
        addDefaultField(row, tr("Angle:"), blockEditorReadOnlyLine(QString::number(owner->angle, 'f', 1)), false);
        break;
    case SkinLogicVisible:
        addDefaultField(row, tr("Visible:"), blockEditorReadOnlyLine(owner->visible ? tr("true") : tr("false")), false);
        break;
    case SkinLogicAlpha:
        addDefaultField(row, tr("Alpha:"), blockEditorReadOnlyLine(QString::number(owner->alpha, 'f', 3)), false);
        break;
    case SkinLogicBackgroundColor:
        addDefaultField(row, tr("Background Color:"), colorButton(box->backgroundColor), false);
        break;
    case SkinLogicTextColor:
        addDefaultField(row, tr("Text Color:"), colorButton(dynamic_cast<const SkinElementText *>(owner)->textColor),
                        false);
        break;
    // Uses the same split widget as the radius cases, with colors in place of numbers: one border
    // color, or the separate ones when the element splits them.
    case SkinLogicBorderColor: {
        auto *widget = new SplitValuesWidget(SplitValuesWidget::Colors, 0);
        widget->setSingleValue(box->borderColor);
        widget->setSplitColors(box->borderColorSplitValues());
        widget->setSplitMode(box->splitBorderColor);
        widget->setEditable(false);
        addDefaultField(row, tr("Border Color:"), widget, false);
        break;
    }
    case SkinLogicBorderRadius:
        addDefaultField(
            row, tr("Border Radius:"),
            radiusWidget(rectangle->borderRadius, rectangle->borderRadiusSplitValues, rectangle->splitBorderRadius),
            false);
        break;
    case SkinLogicImageBorderRadius:
        addDefaultField(row, tr("Image Border Radius:"),
                        radiusWidget(resizable->imageBorderRadius, resizable->imageBorderRadiusSplitValues,
                                     resizable->splitImageBorderRadius),
                        false);
        break;
    case SkinLogicText: {
        const QString text = dynamic_cast<const SkinElementText *>(owner)->text();
        QWidget *field = nullptr;
        // Cuts the leading marker off: if the end marker begins at index 7, the shown text starts
        // at index 10, after its three characters. The tool tip carries the Markdown source, since
        // the label has a fixed height and may not show all of it.
        if (text.startsWith(blockEditorMarkdownMarker)) {
            const QString shown =
                text.mid(text.indexOf(blockEditorMarkdownMarkerEnd) + blockEditorMarkdownMarkerEnd.size());
            // As Markdown shows it, with nothing in it that would be loaded.
            auto *label = new WzDocumentLabel;
            label->showMarkdown(shown);
            label->setToolTip(shown);
            field = label;
        } else {
            auto *plain = new QPlainTextEdit(text);
            plain->setReadOnly(true);
            field = plain;
        }
        // Both kinds of field get the same height, so a long text cannot stretch the row.
        field->setFixedHeight(blockEditorDefaultTextHeight);
        addDefaultField(row, tr("Text:"), field, false);
        break;
    }
    case SkinLogicClonerRepeat: {
        const auto *cloner = dynamic_cast<const SkinElementCloner *>(owner);
        addDefaultField(row, tr("Cloner Repeat:"),
                        blockEditorReadOnlyLine(QString::number(
                            cloner->clonerRepeat, 'f', cloner->clonerRepeatUnit == blockEditorUnitIsPercent ? 2 : 0)),
                        false);
        break;
    }
    case SkinLogicExternalUrl:
        addDefaultField(row, tr("External URL:"),
                        blockEditorReadOnlyLine(dynamic_cast<const SkinElementExternal *>(owner)->url()), false);
        break;
    // The variable is not null here, because applies has tested it for this property. The row
    // shows its initial value.
    case SkinLogicVariable:
        addDefaultField(row, tr("Variable - %1:").arg(m_variable->name), blockEditorReadOnlyLine(m_variable->initValue),
                        false);
        break;
    case SkinLogicPdfFile:
        addDefaultField(row, tr("PDF File:"),
                        blockEditorReadOnlyLine(dynamic_cast<const SkinElementPdf *>(owner)->pdfFile), false);
        break;
    case SkinLogicTabIndex:
        addDefaultField(row, tr("Tab Index:"), blockEditorReadOnlyLine(QString::number(owner->tabIndex)), false);
        break;
    case SkinLogicCssClasses:
        addDefaultField(row, tr("CSS Classes:"), blockEditorReadOnlyLine(owner->cssClasses), false);
        break;
    default:
        break;
    }
    row->addSpacing(rightMargin);

    if (m_modeBox) {
        // The index is set before the connection so that the slot runs once, by the direct call.
        // That call is needed because choosing index 0, which is already current, emits no signal,
        // yet the label and the expression blocks still have to take on the mode.
        m_modeBox->setCurrentIndex(m_block->additiveMode ? blockEditorAdditiveIndex : 0);
        connect(m_modeBox, &QComboBox::currentIndexChanged, this, &LogicEditor::slotToggleLogicMode);
        slotToggleLogicMode();
    }
}

// existing may be null; it only supplies the first values. From then on the controls write into
// m_block, which must already exist.
void LogicEditor::buildTransitionGroup(QVBoxLayout *layout, const SkinElementLogicBlock *existing)
{
    m_transitionGroup = new QGroupBox(tr("Transition"));
    auto *row = new QHBoxLayout(m_transitionGroup);
    m_transitionEnabled = new QCheckBox(tr("Enabled"));
    // Three decimals make the step one millisecond, the unit in which the block stores its times.
    // The range ends at 10 seconds.
    const auto secondsBox = [] {
        auto *spin = new QDoubleSpinBox;
        spin->setRange(0, blockEditorTransitionMaximumSeconds);
        spin->setDecimals(blockEditorTransitionDecimals);
        spin->setSuffix(tr("sec"));
        return spin;
    };
    m_duration = secondsBox();
    m_delay = secondsBox();
    m_easing = new QComboBox;
    // The function number is stored as item data, so reading and selecting go by that number and
    // do not depend on the item's position or label.
    for (int function = 0; function < blockEditorTimingFunctionCount; ++function)
        m_easing->addItem(skinTimingFunctionLabels.value(function), function);
    row->addWidget(m_transitionEnabled);
    row->addSpacing(blockEditorTransitionSpacing);
    row->addWidget(new QLabel(tr("Duration:")));
    row->addWidget(m_duration);
    row->addSpacing(blockEditorTransitionSmallSpacing);
    row->addWidget(new QLabel(tr("Easing Function:")));
    row->addWidget(m_easing);
    row->addSpacing(blockEditorTransitionSmallSpacing);
    row->addWidget(new QLabel(tr("Delay:")));
    row->addWidget(m_delay);
    row->addStretch();
    layout->addWidget(m_transitionGroup);

    // This temporary block has no element and is only read for its transition defaults.
    const SkinElementLogicBlock defaults(SkinElementSPtr(), m_property);
    const SkinElementLogicBlock &shown = existing ? *existing : defaults;
    // The controls are filled before they are connected. Otherwise the first change would write
    // the other controls, still unset, into m_block.
    setTransitionControls(shown.transitionEnabled, shown.transitionTime, shown.transitionTimingFunction,
                          shown.transitionDelay);
    connect(m_transitionEnabled, &QCheckBox::toggled, this, &LogicEditor::slotTransitionChanged);
    connect(m_duration, &QDoubleSpinBox::valueChanged, this, &LogicEditor::slotTransitionChanged);
    connect(m_easing, &QComboBox::currentIndexChanged, this, &LogicEditor::slotTransitionChanged);
    connect(m_delay, &QDoubleSpinBox::valueChanged, this, &LogicEditor::slotTransitionChanged);
    // Writes the controls into the block: OK then emits even when nothing was changed.
    slotTransitionChanged();
    // A block without an element, as for a variable, hides the group. A property that allows no
    // transition still shows it, but disabled, and the paste code reads that enabled state to
    // decide whether to ask about transitions.
    m_transitionGroup->setVisible(!m_element.isNull());
    m_transitionGroup->setEnabled(logicPropertyAllowsTransition(m_property));
}

// Takes times in milliseconds and shows seconds, so 1500 becomes 1.5. The fields limit the value
// to their range: 12000 is shown as 10 and is written back as 10000. Once the signals are
// connected, each control that changes also updates m_block.
void LogicEditor::setTransitionControls(bool enabled, int time, int timingFunction, int delay)
{
    m_transitionEnabled->setChecked(enabled);
    m_duration->setValue(time / blockEditorMillisecondsPerSecond);
    // A timing function that is not in the list gives -1, which becomes the first entry.
    m_easing->setCurrentIndex(qMax(0, m_easing->findData(timingFunction)));
    m_delay->setValue(delay / blockEditorMillisecondsPerSecond);
}

// Writes all four controls at once, whichever of them changed. While setTransitionControls runs,
// m_block may briefly hold a mix of old and new values; it matches the controls again after the
// last change.
void LogicEditor::slotTransitionChanged()
{
    m_block->transitionEnabled = m_transitionEnabled->isChecked();
    m_block->transitionTime = int(m_duration->value() * blockEditorMillisecondsPerSecond);
    m_block->transitionTimingFunction = m_easing->currentData().toInt();
    m_block->transitionDelay = int(m_delay->value() * blockEditorMillisecondsPerSecond);
    m_modified = true;
    // Duration, easing and delay can be edited only while the transition is enabled; their values
    // are stored in the block either way.
    const bool on = m_transitionEnabled->isChecked();
    m_duration->setEnabled(on);
    m_easing->setEnabled(on);
    m_delay->setEnabled(on);
}

// Applies the chosen mode to the label, m_block and the expression blocks together. It reads
// m_modeBox without a test, so it may run only when the block can be additive.
void LogicEditor::slotToggleLogicMode()
{
    const bool additive = m_modeBox->currentIndex() == blockEditorAdditiveIndex;
    m_defaultLabel->setText(additive ? tr("Start Value") : tr("Default Value"));
    m_block->additiveMode = additive;
    for (ExpressionBlock *block : std::as_const(m_expressionBlocks))
        block->setLogicMode(additive, true);
}

void LogicEditor::slotEdited()
{
    m_modified = true;
}

// Takes the widget out of the layout and the list, so later refreshes, mode changes and pastes no
// longer reach it. The expression list of m_block is not touched here.
void LogicEditor::slotDeleted(ExpressionBlock *block)
{
    m_expressionLayout->removeWidget(block);
    m_expressionBlocks.removeOne(block);
    m_modified = true;
    updateExpressionButtons();
}

// Moves an expression by one place in the layout and in m_block together; step is -1 for up and 1
// for down. A move past either end changes nothing: with three expressions, index 2 plus 1 gives
// 3, which is not below the size.
void LogicEditor::moveBlock(ExpressionBlock *block, int step)
{
    const int position = m_expressionLayout->indexOf(block);
    const qsizetype index = m_block->expressions.indexOf(block->expression());
    const qsizetype target = index + step;
    if (position < 0 || index < 0 || target < 0 || target >= m_block->expressions.size())
        return;
    // The block is removed first, so the new index counts in the shortened layout. Moving B down
    // in A, B, C leaves A, C and the stretch; inserting at 1 + 1 gives A, C, B and keeps the
    // stretch last.
    m_expressionLayout->removeWidget(block);
    m_expressionLayout->insertWidget(position + step, block);
    m_block->expressions.move(index, target);
    updateExpressionButtons();
    m_modified = true;
}

void LogicEditor::slotMoveUp(ExpressionBlock *block)
{
    moveBlock(block, -1);
}

void LogicEditor::slotMoveDown(ExpressionBlock *block)
{
    moveBlock(block, 1);
}

// Checks the expressions of m_block before anything is emitted. One expression without conditions
// keeps the dialog open with a warning, and the receivers hear nothing until it has a condition or
// is gone.
void LogicEditor::accept()
{
    for (const SkinElementLogicExpressionSPtr &expression : std::as_const(m_block->expressions)) {
        if (expression->conditions.isEmpty()) {
            QMessageBox::warning(this, tr("Warning"),
                                 tr("This logic block contains expressions without conditions.\nPlease make sure "
                                    "that all expressions have at least one condition!"),
                                 QMessageBox::Ok);
            return;
        }
    }
    // The block goes out as a shared pointer before the dialog closes. Whether it is reported as
    // new depends on the flag given to the constructor and not on the block itself.
    if (m_modified)
        m_isNew ? emit signalCreateLogicBlock(m_block) : emit signalModifyLogicBlock(m_block);
    QDialog::accept();
}

void LogicEditor::buttonClicked(QAbstractButton *button)
{
    if (button == m_deleteButton) {
        // Deleting ends in reject, so edits made in the dialog are not reported as a creation or
        // modification as well.
        emit signalRemoveLogicBlock(m_block);
        reject();
    } else if (button == m_copyButton) {
        slotCopyLogicBlock();
    } else if (button == m_pasteButton) {
        slotPasteLogicBlock();
    }
}

// Copies the block as it stands in the dialog, including mode and transition changes not yet
// confirmed with OK.
void LogicEditor::slotCopyLogicBlock()
{
    setLogicClipboardText(logicBlockText(*m_block));
}

// Compares with m_block, which holds what the controls show because slotTransitionChanged keeps
// the two in step. One differing value out of the four is enough.
bool LogicEditor::transitionDiffers(const HlxConfigSkinElementLogic &pasted) const
{
    return pasted.transitionEnabled() != m_block->transitionEnabled
           || pasted.transitionTime() != m_block->transitionTime
           || pasted.transitionTimingFunction() != m_block->transitionTimingFunction
           || pasted.transitionDelay() != m_block->transitionDelay;
}

// Appends the clipboard's expressions to this block. The steps are ordered: transition settings,
// removal of an unfilled last expression, the mode, then the new expressions.
void LogicEditor::slotPasteLogicBlock()
{
    const QDomDocument document = logicClipboardDocumentOf(LogicBlockRoot);
    // Without a model no expression widget can be built, and a null document means there is no
    // logic block to read; either way the block stays as it is.
    if (!m_model.toStrongRef() || document.isNull()) {
        updateExpressionButtons();
        return;
    }
    HlxConfigSkinElementLogic pasted(document.documentElement());
    // The user is asked only when the property allows transitions and the settings differ. In the
    // other cases the current settings stay without a question.
    if (m_transitionGroup->isEnabled() && transitionDiffers(pasted)) {
        QMessageBox question(QMessageBox::Question, tr("Transition Settings"),
                             tr("The transition settings of the current logic block are different from those in "
                                "the clipboard.\nDo you want to keep the current transition settings, or copy the "
                                "settings from the clipboard?"),
                             QMessageBox::NoButton, this);
        question.addButton(tr("Keep"), QMessageBox::YesRole);
        QPushButton *copy = question.addButton(tr("Copy"), QMessageBox::NoRole);
        question.exec();
        // Only an explicit Copy takes over the clipboard's settings; Keep, or closing the box,
        // leaves the current ones. Setting the controls also updates m_block through their
        // signals.
        if (question.clickedButton() == copy)
            setTransitionControls(pasted.transitionEnabled(), pasted.transitionTime(),
                                  pasted.transitionTimingFunction(), pasted.transitionDelay());
    }
    const QList<HlxConfigSkinElementLogicExpression *> expressions = pasted.expressions();
    // An expression still without conditions is discarded before pasting, as OK would refuse it: a
    // new dialog with its one unfilled expression and two pasted ones ends with two. It has to
    // happen before the loop, which changes what last() returns. An empty clipboard block leaves
    // it in place.
    if (!expressions.isEmpty() && !m_expressionBlocks.isEmpty()
        && m_expressionBlocks.last()->expression()->conditions.isEmpty())
        m_expressionBlocks.last()->deleteClicked(true);

    // The pasted mode counts only where this block can be additive; the expressions already
    // here are converted to it, and the pasted ones arrive in it.
    if (m_modeBox)
        m_modeBox->setCurrentIndex(pasted.additiveMode() ? blockEditorAdditiveIndex : 0);

    // Conditions carry over between properties, but a new value is taken only from a block of the
    // same property. Otherwise a value meant for a color, say, could end up in a position; the
    // expression then keeps the value it was created with.
    const bool sameProperty = pasted.logicProperty() == m_property;
    for (HlxConfigSkinElementLogicExpression *node : expressions) {
        // Built for this block and this property, not for the ones named in the clipboard, so the
        // pasted expressions belong to the block being edited.
        auto expression = SkinElementLogicExpressionSPtr::create(m_block.data(), m_property);
        expression->conditions = logicConditionsOf(node);
        if (sameProperty)
            expression->setNewValue(node->newValue());
        m_block->addExpression(expression);
        addExpressionBlock(expression);
    }
    m_modified = true;
    updateExpressionButtons();
}
