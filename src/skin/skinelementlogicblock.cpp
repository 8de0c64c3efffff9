/*
 * Holds the conditional values of an element property or a skin variable. A block names the
 * property and its transition, its expressions each pair a new value with conditions, and an
 * action uses the same expression class as a filter without a value. Copying is deep: expressions
 * and conditions are made anew, and a copied block's expressions point back at the copy. New
 * expressions start from the property's present value, so the block's links and mode must be set
 * before they are created. collectTriggers turns the conditions into the player events after which
 * they must be evaluated again.
 */
#include "skin/skinelementlogicblock.h"

#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinelementlogiccondition.h"
#include "config/hlxconfigskinelementlogicexpression.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skin.h"
#include "skin/skinlogictrigger.h"
#include "skin/skinvariable.h"

#include <iterator>

namespace {

// Event ids in the numbering that triggerEvents returns, named because the code below also adds
// them outside that table.
constexpr int EventConfigLoaded = 11;
constexpr int EventChangeNode = 10;
constexpr int EventActiveHotspotChanged = 33;

// Six significant digits without trailing zeros: 100.0 gives "100" and 0.5 gives "0.5", while
// 1234567 becomes "1.23457e+06".
QString general(double value)
{
    return QString::number(value, 'g', 6);
}

// Keeps trailing zeros: 12.5 gives "12.50".
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// Red, green, blue and alpha from 0 to 255, so opaque red is "255/0/0/255".
QString colorText(const QColor &color)
{
    return QStringLiteral("%1/%2/%3/%4").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// The values 4, 4, 0, 0 give "4|4|0|0"; an empty list gives an empty string.
QString joinedInts(const QList<int> &values)
{
    QStringList parts;
    for (int value : values)
        parts << QString::number(value);
    return parts.join(QLatin1Char('|'));
}

// One coordinate of a position or size: its CSS text (with "/" made "|", since "/"
// separates the parts), else the value in general format for pixels and with two
// decimals for every other unit.
QString coordinate(bool useCss, const QString &css, bool pixels, double pixelValue, double storedValue)
{
    // replace() changes the string it is called on, hence the temporary copy. A text "calc(100% /
    // 2)" comes out as "calc(100% | 2)", which leaves a single "/" between the two coordinates.
    if (useCss)
        return QString(css).replace(QLatin1Char('/'), QLatin1Char('|'));
    return pixels ? general(pixelValue) : twoDecimals(storedValue);
}

// The text a new expression starts with, taken from the present state of the variable or element.
// The result is empty for a null block, for an element that is gone and for a property that the
// element's kind does not have.
QString initialValue(const SkinElementLogicBlock *block, int property)
{
    if (!block)
        return {};
    if (property == SkinLogicVariable)
        return block->variable() ? block->variable()->initValue : QString();
    const SkinElementSPtr element = block->element();
    if (!element)
        return {};
    // Each cast gives null when the element is of another kind; the cases below test the pointer
    // before they use it.
    const auto *resizable = dynamic_cast<const SkinElementResizable *>(element.data());
    const auto *box = dynamic_cast<const SkinElementAbstractRectangle *>(element.data());
    const auto *rectangle = dynamic_cast<const SkinElementRectangle *>(element.data());
    switch (property) {
    case SkinLogicPosition:
        if (block->additiveMode)
            return QStringLiteral("0/0");
        // x() and y() are already in the element's own unit, so the same number serves both forms.
        // With x 10 in pixels and y 12.5 in another unit the result is "10/12.50".
        return coordinate(element->useXPosCss(), element->xPosCss(), element->xUnit() == 0, element->x(), element->x())
               + QLatin1Char('/')
               + coordinate(element->useYPosCss(), element->yPosCss(), element->yUnit() == 0, element->y(),
                            element->y());
    case SkinLogicSize:
        if (block->additiveMode)
            return QStringLiteral("0/0");
        if (!resizable) // the size of the other kinds is not theirs to change
            return general(element->width()) + QLatin1Char('/') + general(element->height());
        // Unlike a position, a size has two sources: width() and height() for pixels, the stored
        // number for another unit.
        return coordinate(resizable->useWidthCss, resizable->widthCss, resizable->widthUnit == 0, resizable->width(),
                          resizable->storedWidth())
               + QLatin1Char('/')
               + coordinate(resizable->useHeightCss, resizable->heightCss, resizable->heightUnit == 0,
                            resizable->height(), resizable->storedHeight());
    case SkinLogicScaling:
        return general(element->scaleX) + QLatin1Char('/') + general(element->scaleY);
    case SkinLogicAngle:
        return block->additiveMode ? QStringLiteral("0/0") : general(element->angle);
    case SkinLogicVisible:
        return element->visible ? QStringLiteral("true") : QStringLiteral("false");
    case SkinLogicAlpha:
        return general(element->alpha);
    case SkinLogicBackgroundColor:
        return box ? colorText(box->backgroundColor) : QString();
    case SkinLogicBorderColor:
        if (!box)
            return {};
        // "/" separates the channels within a colour, so the colours of the sides are joined with
        // "|".
        if (box->splitBorderColor) {
            QStringList parts;
            for (const QColor &color : box->borderColorSplitValues())
                parts << colorText(color);
            return parts.join(QLatin1Char('|'));
        }
        return colorText(box->borderColor);
    case SkinLogicBorderRadius:
        if (!rectangle)
            return {};
        // Split radii give one number per list entry, joined with "|"; otherwise a single number
        // stands for the whole box.
        return rectangle->splitBorderRadius ? joinedInts(rectangle->borderRadiusSplitValues)
                                            : QString::number(rectangle->borderRadius);
    case SkinLogicImageBorderRadius:
        if (!resizable)
            return {};
        return resizable->splitImageBorderRadius ? joinedInts(resizable->imageBorderRadiusSplitValues)
                                                 : QString::number(resizable->imageBorderRadius);
    case SkinLogicText:
        if (const auto *text = dynamic_cast<const SkinElementText *>(element.data()))
            return text->text();
        return {};
    case SkinLogicTextColor:
        if (const auto *text = dynamic_cast<const SkinElementText *>(element.data()))
            return colorText(text->textColor);
        return {};
    case SkinLogicClonerRepeat:
        if (const auto *cloner = dynamic_cast<const SkinElementCloner *>(element.data()))
            return general(cloner->clonerRepeat);
        return {};
    case SkinLogicExternalUrl:
        if (const auto *external = dynamic_cast<const SkinElementExternal *>(element.data()))
            return external->url();
        return {};
    case SkinLogicPdfFile:
        if (const auto *pdf = dynamic_cast<const SkinElementPdf *>(element.data()))
            return pdf->pdfFile;
        return {};
    case SkinLogicTabIndex:
        return QString::number(element->tabIndex);
    default:
        return {};
    }
}

// The player events (skinPlayerEventNames) after which a condition on a trigger must
// be evaluated again; the variable trigger is handled by the caller.
QList<int> triggerEvents(int trigger)
{
    switch (trigger) {
    case LogicTriggerPlayerWidth:
    case LogicTriggerPlayerHeight:
    case LogicTriggerAspectRatio:
        return {0};
    case LogicTriggerFullscreen:
        return {7, 8};
    case LogicTriggerMouseOver:
        return {18};
    case LogicTriggerMouseDown:
        return {19};
    case LogicTriggerParentMouseOver:
        return {20};
    case LogicTriggerParentMouseDown:
        return {21};
    case LogicTriggerPan:
    case LogicTriggerTilt:
    case LogicTriggerFov:
    case LogicTriggerColumn:
    case LogicTriggerRow:
    case LogicTriggerZoom:
        return {12};
    case LogicTriggerActive:
        return {22};
    case LogicTriggerLoading:
        return {1, 11};
    case LogicTriggerLoadingTiles:
        return {2, 3};
    case LogicTriggerVisited:
        return {10, 31};
    case LogicTriggerTags:
    case LogicTriggerNodeId:
    case LogicTriggerNodeOnFloorPlan:
        return {10};
    case LogicTriggerViewMode:
        return {10, 14};
    case LogicTriggerViewState:
    case LogicTriggerState:
        return {11, 15};
    case LogicTriggerPolyMode:
        return {11, 16};
    case LogicTriggerAutoRotating:
        return {11, 17};
    case LogicTriggerProjection:
        return {13};
    case LogicTriggerGyroAvailable:
        return {11, 26};
    case LogicTriggerGyro:
        return {11, 27};
    case LogicTriggerPlaceholder:
        return {11, 10, 33};
    case LogicTriggerClonerCount:
    case LogicTriggerClonerTag:
    case LogicTriggerClonerTitle:
    case LogicTriggerClonerIndex:
    case LogicTriggerClonerDescription:
        return {28};
    case LogicTriggerVrAvailable:
    case LogicTriggerVrActive:
        return {30};
    case LogicTriggerHasTouch:
        return {11, 32};
    case LogicTriggerHotspotXPos:
    case LogicTriggerHotspotYPos:
    case LogicTriggerHotspotMargin:
        return {34};
    case LogicTriggerLanguage:
        return {11, 35};
    case LogicTriggerSoundsPermitted:
        return {11, 36};
    case LogicTriggerPointHotspotsCount:
        return {11, 10};
    // A trigger id outside the known range gives an empty list, so such a condition adds no event.
    default:
        // Facts of the player and the page that only change when it loads.
        return trigger >= 0 && trigger <= LogicTriggerLast ? QList<int>{EventConfigLoaded} : QList<int>{};
    }
}

} // namespace

// The argument is not stored: a condition has no link back to its expression and can be copied
// without any adjustment.
SkinElementLogicCondition::SkinElementLogicCondition(const SkinElementLogicExpressionSPtr &) {}

void SkinElementLogicCondition::readConfig(HlxConfigSkinElementLogicCondition *node)
{
    // Overwrites the fields, whereas the expression that owns the condition appends to its list
    // when it reads.
    logicTrigger = node->logicTrigger();
    logicComparison = node->logicComparison();
    compareValue = node->compareValue();
    logicOperator = node->logicOperator();
    variableName = node->variableName();
    placeholderName = node->placeholderName();
}

void SkinElementLogicCondition::writeConfig(HlxConfigSkinElementLogicCondition *node) const
{
    node->setLogicTrigger(logicTrigger);
    node->setLogicComparison(logicComparison);
    node->setCompareValue(compareValue);
    node->setLogicOperator(logicOperator);
    node->setVariableName(variableName);
    node->setPlaceholderName(placeholderName);
}

// Reads the block at once, so its property owner and additive mode must already be set. The value
// is a snapshot and does not follow later changes of the element or variable.
SkinElementLogicExpression::SkinElementLogicExpression(SkinElementLogicBlock *block, int property)
    : newValue(initialValue(block, property))
    , m_block(block)
{
}

// An expression that filters an action: it belongs to no block, so there is no property to take a
// starting value from.
SkinElementLogicExpression::SkinElementLogicExpression(SkinElementAction *owner, const SkinElementSPtr &element)
    : m_filterOwner(owner)
    , m_element(element)
{
}

// Keeps the links of the source but gets conditions of its own. The new value is not taken over;
// copyFrom and filterCopyFor, which need it, set it themselves.
SkinElementLogicExpression::SkinElementLogicExpression(const SkinElementLogicExpression &other)
    : m_block(other.m_block)
    , m_filterOwner(other.m_filterOwner)
    , m_element(other.m_element)
{
    copyConditionsFrom(other);
}

SkinElementLogicExpression &SkinElementLogicExpression::operator=(const SkinElementLogicExpression &other)
{
    // Without this test an expression assigned to itself would clear its conditions before copying
    // them.
    if (this == &other)
        return *this;
    // Leaves the same state as the copy constructor: links and conditions from the source, no new
    // value.
    newValue.clear();
    m_block = other.m_block;
    m_filterOwner = other.m_filterOwner;
    m_element = other.m_element;
    conditions.clear();
    copyConditionsFrom(other);
    return *this;
}

// Appends new condition objects, so editing a copy leaves the source alone. It does not clear
// first: the callers start with an empty list or, like the assignment, empty it themselves.
void SkinElementLogicExpression::copyConditionsFrom(const SkinElementLogicExpression &other)
{
    for (const SkinElementLogicConditionSPtr &condition : other.conditions)
        conditions.append(SkinElementLogicConditionSPtr::create(*condition));
}

// Compares by content, not by object, and in order: the same two conditions swapped count as a
// difference unless they are alike.
bool SkinElementLogicExpression::sameAs(const SkinElementLogicExpression &other) const
{
    // The sizes are compared first, which keeps the index below within range for both lists.
    if (newValue != other.newValue || conditions.size() != other.conditions.size())
        return false;
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        const SkinElementLogicCondition &a = *conditions.at(i);
        const SkinElementLogicCondition &b = *other.conditions.at(i);
        if (a.logicTrigger != b.logicTrigger || a.logicComparison != b.logicComparison
            || a.compareValue != b.compareValue || a.logicOperator != b.logicOperator
            || a.variableName != b.variableName)
            return false;
    }
    return true;
}

SkinElementLogicExpressionSPtr SkinElementLogicExpression::filterCopyFor(SkinElementAction *owner,
                                                                         const SkinElementSPtr &element) const
{
    // Built with the filter constructor rather than the copy constructor, so the links name the
    // new owner and element instead of those of the source.
    auto copy = SkinElementLogicExpressionSPtr::create(owner, element);
    copy->newValue = newValue;
    copy->copyConditionsFrom(*this);
    return copy;
}

// Blocks pass true and action filters pass false. The conditions are appended, so reading twice
// into one expression would list them twice.
void SkinElementLogicExpression::readConfig(HlxConfigSkinElementLogicExpression *node, bool withNewValue)
{
    if (withNewValue)
        newValue = node->newValue();
    for (HlxConfigSkinElementLogicCondition *conditionNode : node->conditions()) {
        auto condition = SkinElementLogicConditionSPtr::create();
        condition->readConfig(conditionNode);
        conditions.append(condition);
    }
}

void SkinElementLogicExpression::writeConfig(HlxConfigSkinElementLogicExpression *node, bool withNewValue) const
{
    if (withNewValue)
        node->setNewValue(newValue);
    // Writes the conditions in list order, the order in which readConfig appends them again.
    for (const SkinElementLogicConditionSPtr &condition : conditions)
        condition->writeConfig(node->addCondition());
}

// A block for an element's property. It refers to the element through a link that can run empty,
// so the methods below check the owner before they use it.
SkinElementLogicBlock::SkinElementLogicBlock(const SkinElementSPtr &element, int property)
    : logicProperty(property)
    , m_element(element)
{
}

// A block that sets a skin variable. The property is fixed to SkinLogicVariable, which makes
// initialValue start from the variable's initial value instead of looking for an element.
SkinElementLogicBlock::SkinElementLogicBlock(SkinVariable *variable)
    : logicProperty(SkinLogicVariable)
    , m_variable(variable)
{
}

// The copy refers to the same element and variable as the source; copyFor replaces both links
// afterwards.
SkinElementLogicBlock::SkinElementLogicBlock(const SkinElementLogicBlock &other)
    : logicProperty(other.logicProperty)
{
    copyFrom(other);
}

SkinElementLogicBlock &SkinElementLogicBlock::operator=(const SkinElementLogicBlock &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

// Shared by the copy constructor and the assignment. It replaces everything the block holds, the
// links to element and variable included.
void SkinElementLogicBlock::copyFrom(const SkinElementLogicBlock &other)
{
    logicProperty = other.logicProperty;
    transitionEnabled = other.transitionEnabled;
    transitionTime = other.transitionTime;
    transitionTimingFunction = other.transitionTimingFunction;
    transitionDelay = other.transitionDelay;
    additiveMode = other.additiveMode;
    m_element = other.m_element;
    m_variable = other.m_variable;
    // The source may be this block's own list (a block assigned to itself is caught
    // above), so the new list is built aside first.
    QList<SkinElementLogicExpressionSPtr> copies;
    for (const SkinElementLogicExpressionSPtr &source : other.expressions) {
        auto copy = SkinElementLogicExpressionSPtr::create();
        // The copy must point at this block, not at the source block, which may be gone sooner.
        copy->m_block = this;
        // Set by hand because copyConditionsFrom carries over conditions only.
        copy->newValue = source->newValue;
        copy->copyConditionsFrom(*source);
        copies.append(copy);
    }
    // The former expressions leave the list here; whoever still holds one by shared pointer has an
    // object that no longer belongs to the block's list.
    expressions = copies;
}

SkinElementLogicExpressionSPtr SkinElementLogicBlock::expression(int index) const
{
    // value() gives a null pointer for an index out of range, so callers can ask without checking
    // the size.
    return expressions.value(index);
}

// Whether the property can take a value relative to its present one. A position or size qualifies
// only while neither of its two parts is given as CSS text.
bool SkinElementLogicBlock::canBeAdditive() const
{
    switch (logicProperty) {
    case SkinLogicPosition: {
        const SkinElementSPtr owner = element();
        // False as well once the element is gone.
        return owner && !owner->useXPosCss() && !owner->useYPosCss();
    }
    case SkinLogicSize: {
        const SkinElementSPtr owner = element();
        // The cast of a null owner gives null, so a missing element and one of a kind that cannot
        // be resized both end as false.
        const auto *resizable = dynamic_cast<const SkinElementResizable *>(owner.data());
        return resizable && !resizable->useWidthCss && !resizable->useHeightCss;
    }
    case SkinLogicAngle:
        return true;
    case SkinLogicVariable:
        // Refuses a block without a variable, and a boolean variable, which has no amount to add
        // to.
        return m_variable && m_variable->type != SkinVariableBoolean;
    default:
        return false;
    }
}

// The events after which any condition of the block has to be evaluated again. The map leads from
// event id to variable name. Being a set, the result holds a shared event once: conditions on
// fullscreen and on the active state give 7, 8 and 22, and a second fullscreen condition adds
// nothing.
QSet<int> SkinElementLogicBlock::collectTriggers(const QMap<int, QString> &variableEvents) const
{
    QSet<int> events;
    for (const SkinElementLogicExpressionSPtr &expression : expressions) {
        for (const SkinElementLogicConditionSPtr &condition : expression->conditions) {
            if (condition->logicTrigger != LogicTriggerVariable) {
                for (int event : triggerEvents(condition->logicTrigger))
                    events.insert(event);
                continue;
            }
            // A condition on a variable is also evaluated after loading and after each node
            // change, whatever event the variable itself has.
            events.insert(EventConfigLoaded);
            events.insert(EventChangeNode);
            int variableEvent = 0;
            // Searches by value, since the map is keyed by event. With 40 for "a", 41 for "b" and
            // 42 for "a", a condition on "a" adds 40.
            for (auto it = variableEvents.cbegin(); it != variableEvents.cend(); ++it) {
                if (it.value() == condition->variableName) {
                    variableEvent = it.key();
                    break; // the map is ordered: the smallest id
                }
            }
            events.insert(variableEvent);
            // A hotspot property changes with the active hotspot.
            if (const SkinElementSPtr owner = element()) {
                // Only a skin can tell what kind of variable the name stands for. A block without
                // an element, or one whose skin is gone, skips this step and keeps the events
                // found so far.
                if (const SkinSPtr skin = owner->skin()) {
                    const SkinVariable *variable = skin->variable(condition->variableName);
                    // The name is free text, so the lookup may find no variable.
                    if (variable && variable->propertyType == SkinVariablePropertyHotspot)
                        events.insert(EventActiveHotspotChanged);
                }
            }
        }
    }
    return events;
}

// Compares settings and expressions but not the element or variable, so blocks of two elements
// with the same content do not differ.
bool SkinElementLogicBlock::differsFrom(const SkinElementLogicBlock &other) const
{
    if (logicProperty != other.logicProperty || transitionEnabled != other.transitionEnabled
        || transitionTime != other.transitionTime || transitionTimingFunction != other.transitionTimingFunction
        || transitionDelay != other.transitionDelay || additiveMode != other.additiveMode
        || expressions.size() != other.expressions.size())
        return true;
    // Expressions are compared pairwise by position; the equal sizes tested above keep the index
    // valid.
    for (qsizetype i = 0; i < expressions.size(); ++i) {
        if (!expressions.at(i)->sameAs(*other.expressions.at(i)))
            return true;
    }
    return false;
}

SkinElementLogicBlockSPtr SkinElementLogicBlock::copyFor(const SkinElementSPtr &element, SkinVariable *variable) const
{
    // The copy constructor already makes new expressions that point at the copy, so only the
    // block's own two links are left to change. Both are replaced, and a null argument clears that
    // link.
    auto copy = SkinElementLogicBlockSPtr::create(*this);
    copy->m_element = element;
    copy->m_variable = variable;
    return copy;
}

// Replaces the settings but appends the expressions, so it expects a block that has none yet.
void SkinElementLogicBlock::readConfig(HlxConfigSkinElementLogic *node)
{
    logicProperty = node->logicProperty();
    transitionEnabled = node->transitionEnabled();
    transitionTime = node->transitionTime();
    transitionTimingFunction = node->transitionTimingFunction();
    transitionDelay = node->transitionDelay();
    additiveMode = node->additiveMode();
    for (HlxConfigSkinElementLogicExpression *expressionNode : node->expressions()) {
        // The constructor works out a starting value from the property and additive mode, which is
        // why these are read first. readConfig then puts the node's value in its place.
        auto expression = SkinElementLogicExpressionSPtr::create(this, logicProperty);
        expression->readConfig(expressionNode, true);
        expressions.append(expression);
    }
}

void SkinElementLogicBlock::writeConfig(HlxConfigSkinElementLogic *node) const
{
    // The property and the timing function are written as key words from the vocabulary tables,
    // the other settings through typed setters.
    node->setStringValue("logicproperty", skinLogicPropertyKeys.key(logicProperty));
    node->setTransitionEnabled(transitionEnabled);
    node->setTransitionTime(transitionTime);
    node->setStringValue("transitiontimingfunction", skinTimingFunctionKeys.key(transitionTimingFunction));
    node->setTransitionDelay(transitionDelay);
    node->setAdditiveMode(additiveMode);
    // True because the expressions of a block carry a new value, unlike those of an action's
    // filter.
    for (const SkinElementLogicExpressionSPtr &expression : expressions)
        expression->writeConfig(node->addExpression(), true);
}
