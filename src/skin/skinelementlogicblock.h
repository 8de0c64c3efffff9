#pragma once

#include "skin/skinelement.h"

#include <QMap>
#include <QSet>

class HlxConfigSkinElementLogic;
class HlxConfigSkinElementLogicCondition;
class HlxConfigSkinElementLogicExpression;
class SkinElementAction;
class SkinElementLogicBlock;
class SkinElementLogicCondition;
class SkinElementLogicExpression;
class SkinVariable;

using SkinElementLogicConditionSPtr = QSharedPointer<SkinElementLogicCondition>;
using SkinElementLogicExpressionSPtr = QSharedPointer<SkinElementLogicExpression>;

// The property a logic block drives (keywords in skinLogicPropertyKeys).
enum SkinElementLogicProperty : int {
    SkinLogicPosition = 0,
    SkinLogicSize = 1,
    SkinLogicScaling = 2,
    SkinLogicAngle = 3,
    SkinLogicVisible = 4,
    SkinLogicAlpha = 5,
    SkinLogicBackgroundColor = 6,
    SkinLogicBorderColor = 7,
    SkinLogicBorderRadius = 8,
    SkinLogicImageBorderRadius = 9,
    SkinLogicText = 10,
    SkinLogicTextColor = 11,
    SkinLogicClonerRepeat = 12,
    SkinLogicExternalUrl = 13,
    SkinLogicVariable = 14,
    SkinLogicPdfFile = 15,
    SkinLogicTabIndex = 16,
    SkinLogicCssClasses = 17,
};

// One condition on player state of a logic expression or an action filter.
class SkinElementLogicCondition
{
public:
    SkinElementLogicCondition() = default;
    // The owner only says what the condition is made for; it is not kept.
    explicit SkinElementLogicCondition(const SkinElementLogicExpressionSPtr &owner);

    int logicTrigger = 0;    // skinLogicTriggerKeys
    int logicComparison = 0; // skinLogicComparisonKeys
    QString compareValue = QStringLiteral("0");
    int logicOperator = 0;   // 0 and, 1 or
    QString variableName;    // for the variable trigger
    QString placeholderName; // for the placeholder trigger

    void readConfig(HlxConfigSkinElementLogicCondition *node);
    void writeConfig(HlxConfigSkinElementLogicCondition *node) const;
};

// A new value with the conditions under which it applies. It belongs either to a
// logic block or, as a filter, to an action; a filter's new value plays no part.
class SkinElementLogicExpression
{
public:
    SkinElementLogicExpression() = default;
    // A new row of a block: the new value starts as the current value of the property
    // on the block's element (or variable).
    SkinElementLogicExpression(SkinElementLogicBlock *block, int property);
    // A filter expression of an action: empty new value, no block.
    SkinElementLogicExpression(SkinElementAction *owner, const SkinElementSPtr &element);
    // Copies the references and deep-copies the conditions; the new value of the copy
    // starts empty (copies are made of action filters).
    SkinElementLogicExpression(const SkinElementLogicExpression &other);
    SkinElementLogicExpression &operator=(const SkinElementLogicExpression &other);

    QString newValue;
    QList<SkinElementLogicConditionSPtr> conditions;

    SkinElementLogicBlock *block() const { return m_block; }
    SkinElementAction *filterOwner() const { return m_filterOwner; }
    SkinElementSPtr element() const { return m_element.toStrongRef(); }

    void setNewValue(const QString &value) { newValue = value; }
    void addCondition(const SkinElementLogicConditionSPtr &condition) { conditions.append(condition); }
    // Same new value and the same conditions, pair by pair (placeholder names aside).
    bool sameAs(const SkinElementLogicExpression &other) const;
    // A filter expression of its own, same new value and conditions, for a copy of the
    // owning action on a copy of its element.
    SkinElementLogicExpressionSPtr filterCopyFor(SkinElementAction *owner, const SkinElementSPtr &element) const;

    // Conditions of the node, appended; the new value when withNewValue is set
    // (filter expressions of actions carry none).
    void readConfig(HlxConfigSkinElementLogicExpression *node, bool withNewValue);
    void writeConfig(HlxConfigSkinElementLogicExpression *node, bool withNewValue) const;

private:
    friend class SkinElementLogicBlock;
    void copyConditionsFrom(const SkinElementLogicExpression &other);

    SkinElementLogicBlock *m_block = nullptr;
    SkinElementAction *m_filterOwner = nullptr;
    QWeakPointer<SkinElement> m_element;
};

// One property of an element, or the value of a skin variable (property 14), driven
// by a list of expressions, with the transition used when the value changes.
class SkinElementLogicBlock
{
public:
    SkinElementLogicBlock(const SkinElementSPtr &element, int property);
    // The block of a variable: property 14, no element.
    explicit SkinElementLogicBlock(SkinVariable *variable);
    // Copies the settings and references and deep-copies expressions and conditions.
    SkinElementLogicBlock(const SkinElementLogicBlock &other);
    SkinElementLogicBlock &operator=(const SkinElementLogicBlock &other);

    int logicProperty;
    bool transitionEnabled = false;
    int transitionTime = 1000;
    int transitionTimingFunction = 0; // ease
    int transitionDelay = 0;
    bool additiveMode = false;
    QList<SkinElementLogicExpressionSPtr> expressions;

    SkinElementSPtr element() const { return m_element.toStrongRef(); }
    SkinElementSPtr ownerElement() const { return element(); }
    SkinVariable *variable() const { return m_variable; }
    void setVariable(SkinVariable *variable) { m_variable = variable; }

    void addExpression(const SkinElementLogicExpressionSPtr &expression) { expressions.append(expression); }
    // Null for an index outside the list.
    SkinElementLogicExpressionSPtr expression(int index) const;

    // Whether additive mode may be offered for this block.
    bool canBeAdditive() const;
    // The player events whose firing must re-evaluate the block; variableEvents maps
    // the event id of each observed variable to its name.
    QSet<int> collectTriggers(const QMap<int, QString> &variableEvents) const;
    // False only when settings and every expression are the same.
    bool differsFrom(const SkinElementLogicBlock &other) const;
    // A block of its own with copies of the expressions, belonging to the element or
    // variable given (a copy of this block's owner) instead of this block's.
    SkinElementLogicBlockSPtr copyFor(const SkinElementSPtr &element, SkinVariable *variable) const;

    void readConfig(HlxConfigSkinElementLogic *node);
    void writeConfig(HlxConfigSkinElementLogic *node) const;

private:
    void copyFrom(const SkinElementLogicBlock &other);

    QWeakPointer<SkinElement> m_element; // weak: the element holds its blocks
    SkinVariable *m_variable = nullptr;
};
