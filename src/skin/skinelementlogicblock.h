#pragma once

#include "skin/skinelement.h"

class HlxConfigSkinElementLogic;
class HlxConfigSkinElementLogicCondition;
class HlxConfigSkinElementLogicExpression;
class SkinElementLogicBlock;
class SkinElementLogicCondition;
class SkinElementLogicExpression;

using SkinElementLogicConditionSPtr = QSharedPointer<SkinElementLogicCondition>;
using SkinElementLogicExpressionSPtr = QSharedPointer<SkinElementLogicExpression>;

// The property a logic block drives (keywords in skinLogicPropertyKeys).
enum SkinElementLogicProperty : int {
    SkinLogicPosition = 0,
    SkinLogicSize = 1,
    SkinLogicVariable = 14,
};

// So far the element reader and writer need only the file form of the logic classes:
// they are read and written with every key, and the upgrade of old skins rewrites the
// new values of position and size blocks.

// One condition on player state of a logic expression or an action filter.
class SkinElementLogicCondition
{
public:
    int logicTrigger = 0;
    int logicComparison = 0;
    QString compareValue = QStringLiteral("0");
    int logicOperator = 0;
    QString variableName;
    QString placeholderName;

    void readConfig(HlxConfigSkinElementLogicCondition *node);
    void writeConfig(HlxConfigSkinElementLogicCondition *node) const;
};

// A new value with the conditions under which it applies.
class SkinElementLogicExpression
{
public:
    QString newValue;
    QList<SkinElementLogicConditionSPtr> conditions;

    void setNewValue(const QString &value) { newValue = value; }
    void addCondition(const SkinElementLogicConditionSPtr &condition) { conditions.append(condition); }
    // Conditions of the node, appended; the new value when withNewValue is set
    // (filter expressions of actions carry none).
    void readConfig(HlxConfigSkinElementLogicExpression *node, bool withNewValue);
    void writeConfig(HlxConfigSkinElementLogicExpression *node, bool withNewValue) const;
};

class SkinElementLogicBlock
{
public:
    SkinElementLogicBlock(const SkinElementSPtr &element, int property);

    int logicProperty;
    bool transitionEnabled = false;
    int transitionTime = 1000;
    int transitionTimingFunction = 0;
    int transitionDelay = 0;
    bool additiveMode = false;
    QList<SkinElementLogicExpressionSPtr> expressions;

    SkinElementSPtr element() const { return m_element.toStrongRef(); }
    void addExpression(const SkinElementLogicExpressionSPtr &expression) { expressions.append(expression); }

    void readConfig(HlxConfigSkinElementLogic *node);
    void writeConfig(HlxConfigSkinElementLogic *node) const;

private:
    QWeakPointer<SkinElement> m_element;  // weak: the element holds its blocks
};
