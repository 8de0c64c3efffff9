/*
 * Manages the single logic block wrapper a variable exposes. Wrappers that are replaced or removed
 * stay alive as QObject children of the variable, while m_logicBlock points only at the current
 * one or is null.
 */
#include "config/hlxconfigskinvariable.h"

#include "config/hlxconfigskinelementlogic.h"

namespace {
const QString logicBlockTag = QStringLiteral("logicblock");
}

HlxConfigSkinVariable::HlxConfigSkinVariable(const QDomNode &node)
    : WzConfigNode(node)
{
    // Looks at direct children only; with two "logicblock" elements the second is wrapped.
    const QDomElement last = node.lastChildElement(logicBlockTag);
    if (!last.isNull())
        m_logicBlock = new HlxConfigSkinElementLogic(last);
}

HlxConfigSkinVariable::~HlxConfigSkinVariable()
{
    // The wrapper made in the constructor has no parent and must be deleted here. One made by
    // addLogicBlock() is a child, and deleting it first detaches it from the variable, so it is
    // not deleted twice.
    delete m_logicBlock;
}

HlxConfigSkinElementLogic *HlxConfigSkinVariable::addLogicBlock()
{
    QDomNode variableNode = node();
    const QDomElement element = variableNode.ownerDocument().createElement(logicBlockTag);
    // Must come before the assignment below, which would otherwise lose the only pointer to an
    // unparented wrapper.
    releaseLogicBlock();
    m_logicBlock = new HlxConfigSkinElementLogic(element);
    m_logicBlock->setParent(this);
    // QDom handles share their data, so the wrapper made above sees this same element. Appending
    // makes it the last block, the one the constructor would pick.
    variableNode.appendChild(element);
    return m_logicBlock;
}

void HlxConfigSkinVariable::removeLogicBlock()
{
    if (!m_logicBlock)
        return;
    // Needs the wrapper's node, so it runs before the release clears the pointer.
    node().removeChild(m_logicBlock->node());
    releaseLogicBlock();
}

void HlxConfigSkinVariable::releaseLogicBlock()
{
    // Only the wrapper from the constructor can still lack a parent here.
    if (m_logicBlock && !m_logicBlock->parent())
        m_logicBlock->setParent(this);
    m_logicBlock = nullptr;
}
