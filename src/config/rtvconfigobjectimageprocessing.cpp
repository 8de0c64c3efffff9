/*
 * Builds and manages the wrappers for the image processing part of a project's DOM tree. The top
 * object creates one wrapper for each single child, such as crop or masks, and those with children
 * of their own build them in their constructors. Repeated elements are kept in lists that the
 * parent object owns, and are added, looked up and removed through it. Lookups compare the stored
 * row, column and state, or the id, because the lists have no index of their own.
 */
#include "config/rtvconfigobjectimageprocessing.h"

#include "config/wzconfigchildren.h"

using namespace WzConfigChildren;

RtvConfigObjectMasks::RtvConfigObjectMasks(const QDomNode &node)
    : WzConfigNode(node)
    , m_maskPolys(wrapAll<RtvConfigObjectMaskPoly>(node, QStringLiteral("maskpoly")))
{
}

RtvConfigObjectMasks::~RtvConfigObjectMasks()
{
    qDeleteAll(m_maskPolys);
}

RtvConfigObjectMaskPoly *RtvConfigObjectMasks::addMaskPoly()
{
    return append(this, m_maskPolys, QStringLiteral("maskpoly"));
}

void RtvConfigObjectMasks::removeAllMaskPolys()
{
    // The callback is empty because mask polygons have no numbered names to refresh after a
    // removal.
    removeAll(this, m_maskPolys, [] {});
}

RtvConfigObjectTransform3D::RtvConfigObjectTransform3D(const QDomNode &node)
    : WzConfigNode(node)
{
    // Virtual dispatch inside a constructor does not reach derived classes; the qualified name
    // makes it plain that this class's version runs.
    RtvConfigObjectTransform3D::createChildNodes();
}

void RtvConfigObjectTransform3D::deleteChildNodes()
{
    destroy(m_translation, m_rotation);
}

void RtvConfigObjectTransform3D::createChildNodes()
{
    m_translation = wrapSingle<RtvConfigObject3DVector>(this, "translation");
    m_rotation = wrapSingle<RtvConfigObject3DVector>(this, "rotation");
}

RtvConfigObjectTransform::RtvConfigObjectTransform(const QDomNode &node)
    : WzConfigNode(node)
{
    for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("individualtransform")) {
            m_individualTransforms.append(new RtvConfigObjectTransformIndividual(child));
        } else if (tag == QLatin1String("dewobbletransform")) {
            m_dewobbles.append(new RtvConfigObjectTransformDewobble(child));
        } else if (tag == QLatin1String("transform3d")) {
            // Every one is completed as it is met, but the last one is the one in use.
            delete m_transform3D;
            m_transform3D = new RtvConfigObjectTransform3D(child);
        }
    }
    // Without a "transform3d" child a new element is wrapped first and attached afterwards.
    // Whatever the wrapper's constructor adds below the element comes along, since both sides
    // share the same node. From here on transform3D() is not null.
    if (!m_transform3D) {
        const QDomElement element = node.ownerDocument().createElement(QStringLiteral("transform3d"));
        m_transform3D = new RtvConfigObjectTransform3D(element);
        m_transform3D->setParent(this);
        this->node().appendChild(element);
    }
}

RtvConfigObjectTransform::~RtvConfigObjectTransform()
{
    qDeleteAll(m_individualTransforms);
    qDeleteAll(m_dewobbles);
    delete m_transform3D;
}

RtvConfigObjectTransformIndividual *RtvConfigObjectTransform::addIndividualTransform(int row, int column, int state)
{
    // The callback fills in the key that individualTransform() compares. There is no check for an
    // existing entry with the same key, so adding row 0, column 3, state 0 twice makes two
    // entries.
    return append(this, m_individualTransforms, QStringLiteral("individualtransform"),
                  [&](RtvConfigObjectTransformIndividual *transform) {
                      transform->setRow(row);
                      transform->setColumn(column);
                      transform->setState(state);
                  });
}

RtvConfigObjectTransformDewobble *RtvConfigObjectTransform::addDewobble(int row, int state)
{
    return append(this, m_dewobbles, QStringLiteral("dewobbletransform"),
                  [&](RtvConfigObjectTransformDewobble *dewobble) {
                      dewobble->setRow(row);
                      dewobble->setState(state);
                  });
}

RtvConfigObjectTransformIndividual *RtvConfigObjectTransform::individualTransform(int row, int column, int state) const
{
    // All three values must match. With duplicate entries the first in the list wins, and the
    // later ones are not reached through this lookup.
    for (RtvConfigObjectTransformIndividual *transform : m_individualTransforms) {
        if (transform->row() == row && transform->column() == column && transform->state() == state)
            return transform;
    }
    return nullptr;
}

RtvConfigObjectTransformDewobble *RtvConfigObjectTransform::dewobble(int row, int state) const
{
    // The column plays no part here, because one correction serves a whole row in one state.
    for (RtvConfigObjectTransformDewobble *dewobble : m_dewobbles) {
        if (dewobble->row() == row && dewobble->state() == state)
            return dewobble;
    }
    return nullptr;
}

void RtvConfigObjectTransform::removeIndividualTransform(RtvConfigObjectTransformIndividual *transform)
{
    remove(this, m_individualTransforms, transform);
}

void RtvConfigObjectTransform::removeDewobble(RtvConfigObjectTransformDewobble *dewobble)
{
    remove(this, m_dewobbles, dewobble);
}

RtvConfigObjectImageProcessing::RtvConfigObjectImageProcessing(const QDomNode &node)
    : WzConfigNode(node)
{
    // The guides are wrapped outside createChildNodes(), so that running deleteChildNodes() and
    // createChildNodes() again neither drops them nor wraps them twice.
    RtvConfigObjectImageProcessing::createChildNodes();
    m_guides = wrapAll<RtvConfigObjectGuide>(node, QStringLiteral("guide"));
}

RtvConfigObjectImageProcessing::~RtvConfigObjectImageProcessing()
{
    qDeleteAll(m_guides);
}

RtvConfigObjectGuide *RtvConfigObjectImageProcessing::addGuide()
{
    return append(this, m_guides, QStringLiteral("guide"));
}

RtvConfigObjectGuide *RtvConfigObjectImageProcessing::guide(const QString &id) const
{
    return findByText(m_guides, "id", id);
}

void RtvConfigObjectImageProcessing::removeGuide(RtvConfigObjectGuide *guide)
{
    remove(this, m_guides, guide);
}

void RtvConfigObjectImageProcessing::touchLastModified()
{
    // Local time, the same time specification as the property's default value.
    setLastModified(QDateTime::currentDateTime());
}

void RtvConfigObjectImageProcessing::deleteChildNodes()
{
    // This must name the same five children that createChildNodes() assigns. A child added to only
    // one of the two would be left stale by a rebuild, or be destroyed without a replacement.
    destroy(m_crop, m_levels, m_sharpen, m_masks, m_transform);
}

void RtvConfigObjectImageProcessing::createChildNodes()
{
    m_crop = wrapSingle<RtvConfigObjectCrop>(this, "crop");
    m_levels = wrapSingle<RtvConfigObjectLevels>(this, "levels");
    m_sharpen = wrapSingle<RtvConfigObjectSharpen>(this, "sharpen");
    m_masks = wrapSingle<RtvConfigObjectMasks>(this, "masks");
    m_transform = wrapSingle<RtvConfigObjectTransform>(this, "transform");
}
