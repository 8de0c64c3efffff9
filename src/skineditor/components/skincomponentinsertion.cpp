#include "skineditor/components/skincomponentinsertion.h"

#include "config/hlxconfigskinelement.h"
#include "config/hlxconfigskinvariable.h"
#include "skin/media/skinpicturestore.h"
#include "skin/skinvariable.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/search/wzskinsearch.h"

#include <QCoreApplication>
#include <QMap>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int TopLeftCorner = 0;
constexpr int PercentUnitValue = 1;
// Components from version 1 on store percent positions in percent.
constexpr int FirstPercentVersion = 1;
// Components from version 2 on store positions as skins do today.
constexpr int FirstCurrentGeometryVersion = 2;

using OwnedVariables = std::vector<std::unique_ptr<SkinVariable>>;

// The first of name, name_1, name_2, ... that no skin variable has.
QString freeComponentVariableName(const SkinModel2 &model, const QString &name)
{
    QString candidate = name;
    for (int n = 1; model.variable(candidate); ++n)
        candidate = name + QLatin1Char('_') + QString::number(n);
    return candidate;
}

// Top-left corner at the drop point, or, for top-left anchored elements, the document's
// place moved by it.
void placeAtDrop(SkinElement &element, float xmlX, float xmlY, QPoint drop)
{
    if (element.anchor() == TopLeftCorner) {
        element.setCanvasX(xmlX + float(drop.x()));
        element.setCanvasY(xmlY + float(drop.y()));
    } else {
        element.setCanvasX(float(drop.x()));
        element.setCanvasY(float(drop.y()));
    }
}

// The place rules of components older than version 2, where positions kept the old
// convention of anchored elements.
void placeLegacy(SkinElement &element, int version, float xmlX, float xmlY, QPoint drop, bool keepPositions)
{
    if (!keepPositions) {
        placeAtDrop(element, xmlX, xmlY, drop);
        return;
    }
    if (element.anchor() != TopLeftCorner) {
        element.setLegacyX(xmlX);
        element.setLegacyY(xmlY);
        return;
    }
    if (element.xUnit() != PercentUnitValue)
        element.setCanvasX(xmlX + float(drop.x()));
    else if (version >= FirstPercentVersion)
        element.setX(xmlX);
    else
        element.setCanvasX(xmlX);
    if (element.yUnit() != PercentUnitValue)
        element.setCanvasY(xmlY + float(drop.y()));
    else if (version >= FirstPercentVersion)
        element.setY(xmlY);
    else
        element.setCanvasY(xmlY);
}

QList<SkinElementSPtr> subtreeBreadthFirst(const SkinElementSPtr &top)
{
    QList<SkinElementSPtr> elements{top};
    for (qsizetype next = 0; next < elements.size(); ++next)
        elements.append(elements.at(next)->children);
    return elements;
}

// The rectangle around the elements and what they hold.
QRectF boundsOf(const QList<SkinElementSPtr> &elements)
{
    QRectF bounds;
    for (const SkinElementSPtr &element : elements)
        bounds |= element->rectWithChildren(true);
    return bounds;
}

// Moves the elements together so that their bounds are centred on the point.
void centreOn(const QList<SkinElementSPtr> &elements, const QRectF &bounds, QPoint centre)
{
    const QPointF shift = QPointF(centre) - bounds.center();
    for (const SkinElementSPtr &element : elements) {
        element->setCanvasX(element->canvasX() + float(shift.x()));
        element->setCanvasY(element->canvasY() + float(shift.y()));
    }
}

QString translatedInWindow(const char *text)
{
    return QCoreApplication::translate("DialogSkin2", text);
}

} // namespace

SkinComponentInsertion::SkinComponentInsertion(const QSharedPointer<SkinModel2> &model, WzSkinController &controller,
                                               SkinComponentQuestions &questions)
    : m_model(model)
    , m_controller(controller)
    , m_questions(questions)
{
}

int SkinComponentInsertion::versionNumber(const QString &text)
{
    bool ok = false;
    const int version = text.trimmed().toInt(&ok);
    return ok ? version : 0;
}

SkinElementSPtr SkinComponentInsertion::placedElement(const QDomElement &node, const SkinElementSPtr &parent,
                                                      int version, QPoint drop, bool altHeld, DropPoint dropPoint,
                                                      bool &placed) const
{
    HlxConfigSkinElement config(node);
    // Under the parent only while the place is worked out: positions are parent-relative.
    const SkinElementSPtr element = parent->createChild(&config, nullptr);
    if (!element)
        return {};
    const auto xmlX = float(config.doubleValue("x", 0));
    const auto xmlY = float(config.doubleValue("y", 0));
    // A drop at the skin's origin keeps the places the component was made with.
    const bool originDrop = drop.isNull() && dropPoint == DropPoint::Origin;
    const bool keepPositions =
        altHeld || originDrop || element->xUnit() == PercentUnitValue || element->yUnit() == PercentUnitValue;
    placed = !keepPositions;
    if (version < FirstCurrentGeometryVersion) {
        placeLegacy(*element, version, xmlX, xmlY, drop, keepPositions);
        const QList<SkinElementSPtr> subtree = subtreeBreadthFirst(element);
        for (const SkinElementSPtr &inner : subtree)
            m_model->upgradeLegacyGeometry(inner, inner != element);
    } else if (!keepPositions) {
        placeAtDrop(*element, xmlX, xmlY, drop);
    }
    return element;
}

bool SkinComponentInsertion::insert(const QDomDocument &component, int version, SkinElementSPtr parent, QPoint drop,
                                    bool altHeld, DropPoint dropPoint)
{
    if (version > NewestVersion)
        m_questions.warnNewerComponent();
    const QDomElement container = component.documentElement().firstChildElement();
    if (container.isNull() || !container.hasChildNodes())
        return false;
    if (!parent)
        parent = m_model->root();
    if (!m_controller.roomForElements(container.elementsByTagName(QStringLiteral("element")).size(),
                                      translatedInWindow("Insert Component")))
        return false;

    QList<SkinElementSPtr> elements;
    QList<SkinElementSPtr> placedByDrop;
    // The component's pictures count together; those beyond the skin's budget are named.
    std::optional<SkinPictureStore::Reading> reading(std::in_place, *m_model->pictures());
    m_model->pictures()->takeRefusals();
    for (QDomElement node = container.firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        bool placed = false;
        const SkinElementSPtr element = placedElement(node, parent, version, drop, altHeld, dropPoint, placed);
        if (!element)
            continue;
        elements.append(element);
        if (placed)
            placedByDrop.append(element);
    }
    reading.reset();
    m_controller.reportLeftOutPictures(translatedInWindow("Insert Component"));
    // Built under the parent while their places were worked out; the paste inserts them. Out of
    // the skin before a free place is chosen, which they must not take for taken.
    for (const SkinElementSPtr &element : std::as_const(elements))
        parent->children.removeOne(element);
    if (dropPoint == DropPoint::Centre && !placedByDrop.isEmpty()) {
        const QRectF bounds = boundsOf(placedByDrop);
        centreOn(placedByDrop, bounds, m_chooseCentre ? m_chooseCentre(bounds.size().toSize()) : drop);
    }
    const QMap<QString, QString> newIds = m_model->idsForNewElements(elements);

    OwnedVariables variables;
    for (QDomElement node = container.nextSiblingElement(); !node.isNull(); node = node.nextSiblingElement()) {
        HlxConfigSkinVariable config(node);
        auto variable = std::make_unique<SkinVariable>();
        variable->readConfig(&config);
        variables.push_back(std::move(variable));
    }

    // Variables whose name the skin has: those of another type are always renamed, those of
    // the same type only when the user wants the component to keep its own.
    QMap<const SkinVariable *, QString> newNames;
    QList<const SkinVariable *> sameType;
    QString collisions;
    for (const std::unique_ptr<SkinVariable> &variable : variables) {
        const QString freeName = freeComponentVariableName(*m_model, variable->name);
        if (freeName == variable->name)
            continue;
        if (m_model->variable(variable->name)->type == variable->type) {
            sameType.append(variable.get());
            collisions += QStringLiteral("%1\n").arg(variable->name);
        }
        newNames.insert(variable.get(), freeName);
    }
    const bool rename = !sameType.isEmpty() && m_questions.askRenameVariables(collisions);
    for (auto it = variables.begin(); it != variables.end();) {
        SkinVariable *variable = it->get();
        if (!newNames.contains(variable)) {
            ++it;
            continue;
        }
        if (sameType.contains(variable) && !rename) {
            // The component's references now reach the skin's variable of that name.
            it = variables.erase(it);
            continue;
        }
        WzSkinSearch search(m_model);
        search.searchText = variable->name;
        search.replaceText = newNames.value(variable);
        search.replaceVariableReferencesBelow(elements);
        variable->name = newNames.value(variable);
        ++it;
    }
    if (!newIds.isEmpty())
        WzSkinSearch(m_model).renameElementIds(newIds, elements);
    if (elements.isEmpty() && variables.empty())
        return false;

    // The user goes on with what was inserted, not with what was selected before.
    m_model->selection.clear();
    m_model->setActiveElement({});
    m_controller.slotBeginUndoMacro(translatedInWindow("Insert Component"));
    m_controller.slotPasteElements(elements, parent, QString());
    for (std::unique_ptr<SkinVariable> &variable : variables)
        m_controller.slotCreateVariable(variable.release());
    m_controller.slotEndUndoMacro();
    return true;
}
