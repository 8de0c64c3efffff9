/*
 * Stores a skin variable in its configuration node, reads it back and copies it. The type and
 * property type pass through key tables, so the node holds text keys while the object holds
 * numbers. The logic block is held by a shared pointer and may outlive the variable, which is why
 * the destructor cuts the block's link back to it.
 */
#include "skin/skinvariable.h"

#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinvariable.h"

std::unique_ptr<SkinVariable> SkinVariable::copy() const
{
    auto result = std::make_unique<SkinVariable>();
    result->name = name;
    result->type = type;
    result->initValue = initValue;
    result->runtimeFlag = runtimeFlag;
    result->propertyType = propertyType;
    result->expose = expose;
    result->logicBlock = logicBlock;
    result->m_description = m_description;
    return result;
}

// A shared block may point at another variable by now; its link is then left alone.
SkinVariable::~SkinVariable()
{
    // An editor may still hold the block; it must not reach a variable that is gone.
    if (logicBlock && logicBlock->variable() == this)
        logicBlock->setVariable(nullptr);
}

void SkinVariable::readConfig(HlxConfigSkinVariable *node)
{
    name = node->name();
    type = skinVariableTypeKeys.id(node->stringValue("type", QStringLiteral("number")));
    initValue = node->initValue();
    m_description = node->description();
    propertyType = skinVariablePropertyTypeKeys.id(node->stringValue("propertytype", QStringLiteral("none")));
    expose = node->expose();
    if (HlxConfigSkinElementLogic *blockNode = node->logicBlock()) {
        // An existing block is reused, so whoever shares it sees the values read here.
        if (!logicBlock)
            logicBlock = SkinElementLogicBlockSPtr::create(this);
        logicBlock->readConfig(blockNode);
        // Whatever the node says, this block drives the variable.
        logicBlock->logicProperty = SkinLogicVariable;
    }
}

void SkinVariable::writeConfig(HlxConfigSkinVariable *node) const
{
    node->setName(name);
    node->setStringValue("type", skinVariableTypeKeys.key(type));
    node->setInitValue(initValue);
    node->setDescription(m_description);
    node->setStringValue("propertytype", skinVariablePropertyTypeKeys.key(propertyType));
    node->setExpose(expose);
    if (logicBlock) {
        HlxConfigSkinElementLogic *blockNode = node->logicBlock();
        if (!blockNode)
            blockNode = node->addLogicBlock();
        logicBlock->writeConfig(blockNode);
    } else {
        // A node written earlier may still hold a block, which the next read would bring back.
        node->removeLogicBlock();
    }
}

// The ranges are spelled out because QChar::isLetter() would also accept letters such as "é".
// "speed_2" passes, "speed-2" fails at the "-".
bool isValidSkinVariableName(const QString &name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            return false;
    }
    return true;
}
