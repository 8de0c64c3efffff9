/*
 * Writes a component's XML from the skin model, either for the whole skin or for the selection.
 * Both ways build a "skin" document, let elements and variables write themselves into its nodes,
 * and turn it into bytes in the same final step. The selection needs extra work: it finds the
 * top-left corner of what is selected, writes the topmost selected elements and then overwrites
 * their positions.
 */
#include "skineditor/components/skincomponentdocument.h"

#include "config/hlxconfigskin.h"
#include "config/hlxconfigskinelement.h"
#include "config/hlxconfigskinvariable.h"
#include "skin/skinvariable.h"
#include "skineditor/model/skinmodel2.h"

#include <QDomDocument>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ComponentXmlIndent = 2;
constexpr int PercentPosition = 1;
constexpr int TopLeftAnchor = 0;
// Start value of the search for the selection's top-left corner, beyond every coordinate.
constexpr int ComponentCornerStart = 100000;

QByteArray serialisedComponent(const QDomDocument &document)
{
    // The declaration is added by hand because the document holds none; toUtf8 must match the
    // encoding it names.
    return QByteArrayLiteral("<?xml version='1.0' encoding='utf-8'?>\n")
           + document.toString(ComponentXmlIndent).toUtf8();
}

// Every element below the root, breadth first, each element's children in order.
QList<SkinElementSPtr> elementsBelowRoot(const SkinModel2 &model)
{
    // The list is queue and result in one: a root with children A and B, where A has child C,
    // grows to root, A, B, C. The loop uses an index because appending may move the storage. The
    // root must not be null.
    QList<SkinElementSPtr> elements{model.root()};
    for (qsizetype next = 0; next < elements.size(); ++next)
        elements.append(elements.at(next)->children);
    elements.removeFirst();
    return elements;
}

// Whether the element keeps its stored place: it hangs from another corner or lies partly
// outside the skin, where a place relative to the selection means nothing.
bool keepsStoredPlace(const SkinModel2 &model, const SkinElement &element)
{
    // The borders count as outside: an element at exactly 0 or at the full width keeps its place.
    // Only its position is tested, not its size.
    return element.anchor() != TopLeftAnchor || element.canvasX() <= 0 || element.canvasX() >= float(model.width)
           || element.canvasY() <= 0 || element.canvasY() >= float(model.height);
}

} // namespace

namespace SkinComponentDocument {

QByteArray fromSkin(const SkinModel2 &model)
{
    QDomDocument document;
    QDomElement skin = document.createElement(QStringLiteral("skin"));
    document.appendChild(skin);
    HlxConfigSkin config(skin);
    if (model.root()) {
        int counter = -1; // the root's children, not the root itself
        model.root()->writeConfig(config.rootElement(), nullptr, counter);
    }
    for (const SkinVariable *variable : model.variables)
        variable->writeConfig(config.addVariable());
    return serialisedComponent(document);
}

QByteArray fromSelection(const SkinModel2 &model, const QStringList &usedVariables)
{
    QDomDocument document;
    QDomElement skin = document.createElement(QStringLiteral("skin"));
    document.appendChild(skin);
    QDomElement container = document.createElement(QStringLiteral("elements"));
    skin.appendChild(container);
    HlxConfigSkinElement elementsNode(container);
    // Without a root the result still has an empty "elements" node, but no variables.
    if (!model.root())
        return serialisedComponent(document);
    model.root()->setMarkedRecursive(false);

    const QList<SkinElementSPtr> elements = elementsBelowRoot(model);
    int minX = ComponentCornerStart;
    int minY = ComponentCornerStart;
    for (const SkinElementSPtr &element : elements) {
        // Descendants of selected elements count as well, so a child reaching further left or up
        // moves the corner. With nothing selected the start values remain, but the next loop then
        // writes no element that could use them.
        if (model.selection.contains(element) || model.isParentSelected(element)) {
            minX = std::min(minX, int(std::trunc(element->canvasX())));
            minY = std::min(minY, int(std::trunc(element->canvasY())));
        }
    }
    for (const SkinElementSPtr &element : elements) {
        // An element below a selected one is already written with that ancestor's subtree; writing
        // it here would duplicate it.
        if (!model.selection.contains(element) || model.isParentSelected(element))
            continue;
        HlxConfigSkinElement *node = elementsNode.addElement();
        int counter = 0;
        element->writeConfig(node, nullptr, counter);
        if (keepsStoredPlace(model, *element))
            continue;
        // Set after writeConfig, so that these values are the ones that remain. With minX 40, a
        // canvasX of 55.5 becomes 15.5. Percent positions are not shifted by the corner.
        node->setDoubleValue("x", element->xUnit() == PercentPosition ? element->canvasXInUnit()
                                                                      : element->canvasX() - float(minX));
        node->setDoubleValue("y", element->yUnit() == PercentPosition ? element->canvasYInUnit()
                                                                      : element->canvasY() - float(minY));
    }
    // Follows the order of the skin's variables, not that of usedVariables; a used name the skin
    // does not have is passed over.
    for (const SkinVariable *variable : model.variables) {
        if (!usedVariables.contains(variable->name))
            continue;
        QDomElement variableElement = document.createElement(QStringLiteral("variable"));
        skin.appendChild(variableElement);
        HlxConfigSkinVariable variableNode(variableElement);
        variable->writeConfig(&variableNode);
    }
    return serialisedComponent(document);
}

} // namespace SkinComponentDocument
