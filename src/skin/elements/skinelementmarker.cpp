/*
 * Stores the ids of the two elements a marker shows and of its node, and works out the area it
 * takes up. The clones are searched by id from the skin's root on each call, and an id that
 * matches no element adds nothing to the area.
 */
#include "skin/elements/skinelementmarker.h"

#include "config/hlxconfigskinelement.h"
#include "skin/skin.h"

namespace {

// The first element of the tree with that id, depth first in drawing order.
SkinElementSPtr findById(const SkinElementSPtr &element, const QString &id)
{
    if (!element)
        return {};
    if (element->id() == id)
        return element;
    for (const SkinElementSPtr &child : std::as_const(element->children)) {
        if (SkinElementSPtr found = findById(child, id))
            return found;
    }
    return {};
}

} // namespace

SkinElementMarker::SkinElementMarker(const SkinSPtr &skin)
    : SkinElement(skin)
{
}

SkinElementMarker::~SkinElementMarker() = default;

QRect SkinElementMarker::selectionRect(bool withoutClones) const
{
    // At (100, 100) the handle covers 95 to 119 both ways; with no clones the margin below widens
    // that to 93 to 121.
    const QRect own(int(canvasX() - 5), int(canvasY() - 5), 25, 25);
    return own.united(rectWithChildren(withoutClones)).adjusted(-2, -2, 2, 2);
}

QRect SkinElementMarker::rectWithChildren(bool withoutClones) const
{
    const SkinSPtr s = skin();
    if (!s)
        return {};
    const QPoint origin{int(canvasX()), int(canvasY())};
    // A QRect of zero size is null, and united() then returns the other rectangle, so the first
    // clone found sets the size.
    QRect result(origin, QSize(0, 0));
    if (withoutClones)
        return result;
    for (const QString &cloneId : {m_normalCloneId, m_activeCloneId}) {
        const SkinElementSPtr clone = findById(s->root(), cloneId);
        if (!clone || clone.data() == this)
            continue; // a marker showing itself would never end
        // Passing true keeps a clone that is itself a marker from expanding its own clones, so two
        // markers showing each other cannot recurse without end.
        QRect rect = clone->rectWithChildren(true);
        rect.moveTopLeft(origin);
        result = result.united(rect);
    }
    return result;
}

void SkinElementMarker::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElement::readConfig(node, archive);
    m_normalCloneId = node->normalCloneId();
    m_activeCloneId = node->activeCloneId();
    m_nodeId = node->nodeId();
}

void SkinElementMarker::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElement::writeConfig(node, archive, counter);
    node->setElementType(16);
    node->setNormalCloneId(m_normalCloneId);
    node->setActiveCloneId(m_activeCloneId);
    node->setNodeId(m_nodeId);
}
