#include "skineditor/model/skinmodel2.h"

#include "skin/elements/skinelementresizable.h"

#include <QLocale>
#include <QQueue>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Every element of the tree from start, breadth first, each element's children in order.
QList<SkinElementSPtr> breadthFirstFrom(const SkinElementSPtr &start)
{
    QList<SkinElementSPtr> order;
    if (start)
        order.append(start);
    for (qsizetype i = 0; i < order.size(); ++i)
        order.append(order.at(i)->children);
    return order;
}

} // namespace

SkinModel2::SkinModel2(const QSharedPointer<WzProject> &project)
    : Skin(project)
{
}

SkinModel2::~SkinModel2() = default;

QSharedPointer<SkinModel2> SkinModel2::create(const QSharedPointer<WzProject> &project)
{
    auto model = QSharedPointer<SkinModel2>::create(project);
    model->initSkin(model);
    return model;
}

void SkinModel2::initSkin(const QSharedPointer<Skin> &self)
{
    setSelfRef(self);
    clear();
    updateBoundingBox();
}

void SkinModel2::setActiveElement(const SkinElementSPtr &element)
{
    m_activeElement = element == root() ? SkinElementSPtr() : element;
    if (auto *sized = dynamic_cast<SkinElementResizable *>(m_activeElement.data()))
        sized->aspectRatio = sized->width() / sized->height();
    emit changed();
}

void SkinModel2::selectElement(const SkinElementSPtr &element)
{
    if (!element || element == root() || selection.contains(element))
        return;
    selection.append(element);
    emit changed();
}

void SkinModel2::deselectElement(const SkinElementSPtr &element)
{
    if (!element || element == root() || !selection.removeOne(element))
        return;
    emit changed();
}

void SkinModel2::deselectAll()
{
    selection.clear();
    setActiveElement({});
}

bool SkinModel2::isParentSelected(const SkinElementSPtr &element) const
{
    for (SkinElementSPtr ancestor = element ? element->parent() : SkinElementSPtr(); ancestor;
         ancestor = ancestor->parent()) {
        if (selection.contains(ancestor))
            return true;
    }
    return false;
}

void SkinModel2::setExpandedElement(const SkinElementSPtr &element)
{
    if (element == m_expandedElement)
        return;
    m_expandedElement = element;
    m_expandedMode = element && element != root();
    updateBoundingBox();
    emit changed();
}

void SkinModel2::setSelectedSound(const SkinSoundSPtr &sound)
{
    m_selectedSound = sound;
    emit changed();
}

void SkinModel2::emitChanged()
{
    updateBoundingBox();
    emit changed();
}

void SkinModel2::updateBoundingBox()
{
    const SkinElementSPtr start = m_expandedMode ? m_expandedElement : root();
    if (!start)
        return;
    // Compared in single precision, as the canvas measures.
    float minX = 0;
    float minY = 0;
    float maxX = float(width);
    float maxY = float(height);
    if (start != root()) {
        minX = start->canvasX();
        minY = start->canvasY();
        maxX = minX + start->width();
        maxY = minY + start->height();
    }
    for (const SkinElementSPtr &element : breadthFirstFrom(start)) {
        if (element == root())
            continue;
        const float x = element->canvasX();
        const float y = element->canvasY();
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        const bool sized = dynamic_cast<const SkinElementResizable *>(element.data());
        maxX = std::max(maxX, sized ? x + element->width() : x);
        maxY = std::max(maxY, sized ? y + element->height() : y);
    }
    boundingBoxMin = QPointF(minX, minY);
    boundingBoxMax = QPointF(maxX, maxY);
}

void SkinModel2::collectElementWarnings()
{
}

void SkinModel2::collectVariableWarnings()
{
}

QString SkinModel2::uniqueId(const QString &base, QChar separator) const
{
    for (int n = 1;; ++n) {
        const QString candidate = tr("%1%2%L3").arg(base, QString(separator), QLocale().toString(n));
        if (!elementIdExists(candidate))
            return candidate;
    }
}

bool SkinModel2::elementIdExists(const QString &id) const
{
    QStringList ids;
    if (root())
        root()->collectIds(ids);
    if (ids.contains(id))
        return true;
    if (!id.startsWith(QLatin1Char('#')) && !id.startsWith(QLatin1Char('%')))
        return false;
    const QRegularExpression pattern(id.mid(1));
    if (!pattern.isValid())
        return false;
    return std::any_of(ids.cbegin(), ids.cend(), [&pattern](const QString &each) { return pattern.match(each).hasMatch(); });
}

bool SkinModel2::isIdUnique(const SkinElementSPtr &element) const
{
    if (!element)
        return true;
    const SkinElementSPtr ownHotspot = element->parentHotspot();
    const SkinElementSPtr ownCloner = element->outerCloner();
    const bool inCloner = element->isInsideCloner();
    const auto clashes = [&](const SkinElementSPtr &other) {
        const bool otherIsPlain = !other->isInsideHotspot() && !other->isInsideCloner();
        if (ownHotspot)
            return other->parentHotspot() == ownHotspot || otherIsPlain;
        if (inCloner)
            return other->outerCloner() == ownCloner || otherIsPlain;
        return true;
    };
    for (const SkinElementSPtr &other : breadthFirstFrom(root())) {
        if (other == root() || other == element || other->id() != element->id())
            continue;
        if (clashes(other))
            return false;
    }
    return true;
}
