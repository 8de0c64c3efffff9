// The controller's clipboard: copying and cutting as skin XML, and pasting it back.

#include "skineditor/controller/wzskincontroller.h"

#include "base/wzxmllimits.h"
#include "config/hlxconfigskinelement.h"
#include "config/hlxconfigskinelementaction.h"
#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinelementlogiccondition.h"
#include "config/hlxconfigskinelementlogicexpression.h"
#include "config/hlxconfigskinelementmodifier.h"
#include "config/hlxconfigskinvariable.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementtext.h"
#include "skin/media/skinpicturestore.h"
#include "skin/media/wzskinimage.h"
#include "skin/skin.h"
#include "skin/skincodeheader.h"
#include "skin/skinlogictrigger.h"
#include "skineditor/controller/commands/createelementundocommand.h"
#include "skineditor/controller/commands/elementtreecommands.h"
#include "skineditor/controller/commands/entrylistcommands.h"
#include "skineditor/controller/commands/modifyelementsundocommand.h"
#include "skineditor/controller/commands/variablecommands.h"
#include "skineditor/controller/wzskineditorhost.h"
#include "skineditor/search/wzskinsearch.h"

#include <QClipboard>
#include <QDomDocument>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int ClipboardIndent = 2;
// How far a pasted copy moves aside from what it would cover, in steps, before it stays.
constexpr int MostPasteSteps = 100;

// Uses the place on the canvas, not the one inside the parent, so that rectangles of elements from
// different containers can be compared.
QRectF canvasRect(const SkinElement &element)
{
    return QRectF(element.canvasX(), element.canvasY(), element.width(), element.height());
}

// Gathers the rectangles of everything below element, at any depth, but not of element itself. A
// skipped child is left out together with its whole subtree, so the contents of a pasted container
// do not count as something it could cover.
void collectCanvasRects(const SkinElementSPtr &element, const QList<SkinElementSPtr> &skipped, QList<QRectF> &rects)
{
    for (const SkinElementSPtr &child : std::as_const(element->children)) {
        if (skipped.contains(child))
            continue;
        rects << canvasRect(*child);
        collectCanvasRects(child, skipped, rects);
    }
}

// A copy pasted exactly onto an element, as onto the one it was copied from, would hide under
// it: the pasted elements move together, a step of the grid (or 10 pixels) at a time, to
// where none of them covers an element of the same place and size.
void movePastedAside(const SkinElementSPtr &root, int grid, const QList<SkinElementSPtr> &pasted)
{
    QList<QRectF> others;
    collectCanvasRects(root, pasted, others);
    // A grid of 0 or 1 would give no visible shift, so the step is then 10 pixels; a grid of 8
    // gives steps of 8.
    const float step = grid > 1 ? float(grid) : 10.0f;
    int steps = 0;
    // The lambda reads steps by reference, so each call tests the offset the loop has reached.
    // With a step of 8, a copy at 40,40 over elements of its size at 40,40 and 48,48 is tried at
    // offsets 0 and 8 and settles at offset 16, at 56,56.
    const auto covers = [&] {
        return std::any_of(pasted.cbegin(), pasted.cend(), [&](const SkinElementSPtr &element) {
            const QRectF place = canvasRect(*element).translated(steps * step, steps * step);
            return others.contains(place);
        });
    };
    while (steps < MostPasteSteps && covers())
        ++steps;
    // Nothing has been moved up to here, the loop only counted. After 100 steps without a free
    // place the elements stay exactly where they were pasted.
    if (steps == 0 || steps == MostPasteSteps)
        return;
    for (const SkinElementSPtr &element : pasted) {
        element->setCanvasX(element->canvasX() + float(steps) * step);
        element->setCanvasY(element->canvasY() + float(steps) * step);
    }
}
constexpr int PositionPrecision = 6;

QString positionText(double value)
{
    return QString::number(value, 'g', PositionPrecision);
}

// Appends name to names unless it is empty or listed already.
void addName(QStringList &names, const QString &name)
{
    if (!name.isEmpty() && !names.contains(name))
        names.append(name);
}

// With variableTriggersOnly set, a condition counts only if its trigger is LogicTriggerVariable,
// so a variable name left in a condition with another trigger is ignored. Without it every
// condition's name is taken. Empty names and repeats are dropped by addName in both cases.
void addConditionVariables(QStringList &names, const QList<SkinElementLogicExpressionSPtr> &expressions,
                           bool variableTriggersOnly)
{
    for (const SkinElementLogicExpressionSPtr &expression : expressions) {
        for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions)) {
            if (!variableTriggersOnly || condition->logicTrigger == LogicTriggerVariable)
                addName(names, condition->variableName);
        }
    }
}

// A QDomElement is a handle to a shared node, so what is written through config lands in the
// document that root belongs to. The root must therefore come from a document, which also creates
// the node.
QDomElement appendVariableNode(QDomElement &root, const SkinVariable &variable)
{
    QDomElement node = root.ownerDocument().createElement(QStringLiteral("variable"));
    root.appendChild(node);
    HlxConfigSkinVariable config(node);
    variable.writeConfig(&config);
    return node;
}

// Goes through direct children only and passes over text and comment nodes. An empty name takes
// every element, whatever its tag.
QList<QDomElement> childElements(const QDomElement &root, const QString &name = QString())
{
    QList<QDomElement> children;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (name.isEmpty() || child.tagName() == name)
            children.append(child);
    }
    return children;
}

// A name of the form "name_n" that no variable of the skin has.
QString freeVariableName(const Skin &skin, const QString &name)
{
    if (!skin.variable(name))
        return name;
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1_%2").arg(name, QString::number(n));
        if (!skin.variable(candidate))
            return candidate;
    }
}

} // namespace

// Collects names in the order they are found, each once, from three sources: the actions and logic
// blocks of the elements, the headers of code elements, and finally the logic of the variables
// found so far. It reads the live selection, so it has to run before a cut removes or deselects
// anything.
QStringList WzSkinController::variablesUsedBySelection() const
{
    QStringList names;
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return names;
    walkTree(*model, [&](const SkinElementSPtr &element) {
        // Elements below a selected one count as well, because they are copied inside its node.
        // The root never counts.
        if (element == model->root() || !(model->selection.contains(element) || model->isParentSelected(element)))
            return true;
        // An action uses a variable in two ways: as the one it sets, and in the conditions of its
        // filter. The filter conditions are taken whatever their trigger, unlike those of the
        // logic blocks below.
        for (const SkinElementActionSPtr &action : std::as_const(element->actions)) {
            if (action->type == SkinElementAction::SetVariableValueType)
                addName(names, action->actionVariableName);
            addConditionVariables(names, action->filterExpressions, false);
        }
        for (const SkinElementLogicBlockSPtr &block : std::as_const(element->logicBlocks))
            addConditionVariables(names, block->expressions, true);
        // Code elements name their variables in a JSON header. A header that is not valid JSON, or
        // has no "wzvariables" array, gives an empty array and adds nothing; names the skin has no
        // variable for are skipped.
        if (const auto *code = dynamic_cast<const SkinElementCode *>(element.data())) {
            // Bounded: the header of a code element of a skin read within the skin's bounds.
            const QJsonDocument json = QJsonDocument::fromJson(codeHeaderVariables(code->code).toUtf8());
            for (const QJsonValue &value : json.object().value(QStringLiteral("wzvariables")).toArray()) {
                if (model->variable(value.toString()))
                    addName(names, value.toString());
            }
        }
        return true;
    });
    // The variables that the logic of these variables depends on, until nothing is added.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (const SkinVariable *variable = model->variable(names.at(i)); variable && variable->logicBlock)
            addConditionVariables(names, variable->logicBlock->expressions, true);
    }
    return names;
}

// One copy holds one kind of thing, chosen in this order: selected actions, then modifiers, then
// variables if no element is selected, and otherwise the selected elements. The tag of the root
// node records the kind, and slotPaste chooses by that tag, so the names must stay the same in
// both places. In each branch the XML is written before the cut removes anything.
void WzSkinController::slotCutCopy(bool cut)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    const QList<SkinElementActionSPtr> actions =
        m_editorWindow ? m_editorWindow->selectedActions() : QList<SkinElementActionSPtr>();
    const QList<SkinElementModifierSPtr> modifiers =
        m_editorWindow ? m_editorWindow->selectedModifiers() : QList<SkinElementModifierSPtr>();
    const QList<SkinVariable *> variables =
        m_editorWindow ? m_editorWindow->selectedVariables() : QList<SkinVariable *>();
    QDomDocument document;
    QDomElement root;
    if (!actions.isEmpty()) {
        root = document.createElement(QStringLiteral("actions"));
        document.appendChild(root);
        HlxConfigSkinElement config(root);
        for (const SkinElementActionSPtr &action : actions)
            action->writeConfig(config.addAction());
        if (cut)
            cutEntries(model, actions, tr("Cut Action"), tr("Cut Actions"));
    } else if (!modifiers.isEmpty()) {
        root = document.createElement(QStringLiteral("modifiers"));
        document.appendChild(root);
        HlxConfigSkinElement config(root);
        for (const SkinElementModifierSPtr &modifier : modifiers)
            modifier->writeConfig(config.addModifier());
        if (cut)
            cutEntries(model, modifiers, tr("Cut Modifier"), tr("Cut Modifiers"));
    } else if (!variables.isEmpty() && model->selection.isEmpty()) {
        root = document.createElement(QStringLiteral("variables"));
        document.appendChild(root);
        for (const SkinVariable *variable : variables)
            appendVariableNode(root, *variable);
        if (cut)
            cutVariables(model, variables);
    } else {
        root = document.createElement(QStringLiteral("skin"));
        document.appendChild(root);
        // Copying nothing keeps what the clipboard held.
        if (!copyElements(model, root, cut))
            return;
    }
    // Stored as plain text, which slotPaste reads back with text() and parses. The cut has been
    // done by now, but the document has its own nodes and does not need the removed objects.
    QGuiApplication::clipboard()->setText(document.toString(ClipboardIndent));
}

// Groups the deletions into one undo step, named after the number of entries. Without an active
// element nothing is removed, though the entries still reach the clipboard because the caller
// wrote them before.
template <typename Entry>
void WzSkinController::cutEntries(const SkinModel2SPtr &model, const QList<QSharedPointer<Entry>> &entries,
                                  const QString &singular, const QString &plural)
{
    // The panel lists the active element's entries.
    const SkinElementSPtr active = model->activeElement();
    if (!active)
        return;
    beginMacro(entries.size() == 1 ? singular : plural);
    for (const QSharedPointer<Entry> &entry : entries)
        push(new DeleteEntryUndoCommand<Entry>(model, active, entry));
    endMacro();
}

// The caller must have written the variables to XML first, since the pointers are handed to delete
// commands here and should not be read afterwards.
void WzSkinController::cutVariables(const SkinModel2SPtr &model, const QList<SkinVariable *> &variables)
{
    beginMacro(variables.size() == 1 ? tr("Cut Variable") : tr("Cut Variables"));
    for (SkinVariable *variable : variables)
        push(new DeleteVariableUndoCommand(model, variable));
    endMacro();
}

// Fills root with the outermost selected elements, followed by the variables they use, so that a
// paste into another skin can bring these along. Returns false if nothing was copied, which makes
// slotCutCopy leave the clipboard alone.
bool WzSkinController::copyElements(const SkinModel2SPtr &model, QDomElement &root, bool cut)
{
    model->root()->setMarkedRecursive(false);
    HlxConfigSkinElement config(root);
    QList<SkinElementSPtr> copied;
    for (const SkinElementSPtr &element : QList<SkinElementSPtr>(model->selection)) {
        // Elements inside a selected element travel inside its node.
        if (model->isParentSelected(element))
            continue;
        HlxConfigSkinElement *node = config.addElement();
        int counter = 0;
        element->writeConfig(node, nullptr, counter);
        // The place on the canvas, and the place inside the parent for a paste into
        // another container.
        node->setStringValue("x", positionText(element->canvasX()));
        node->setStringValue("y", positionText(element->canvasY()));
        node->setStringValue("xrel", positionText(element->x()));
        node->setStringValue("yrel", positionText(element->y()));
        // Set after writeConfig, like the four positions above, so that these values are the ones
        // left in the node. An element at 20 in its container and at 120 on the canvas gets x
        // "120", xrel "20" and userelpos "true"; directly under the root the flag is "false", and
        // a paste then ignores xrel and yrel.
        node->setStringValue("userelpos",
                             element->parent() != model->root() ? QStringLiteral("true") : QStringLiteral("false"));
        copied.append(element);
    }
    if (copied.isEmpty())
        return false;
    // Worked out before the cut below, which deletes the elements and clears the selection this
    // depends on. The variables are then written in the skin's own order, not in the order of use.
    const QStringList used = variablesUsedBySelection();
    for (const SkinVariable *variable : std::as_const(model->variables)) {
        if (used.contains(variable->name))
            appendVariableNode(root, *variable);
    }
    if (!cut)
        return true;
    // A single element needs no macro: its delete command is one undo step already and carries the
    // element's id in its text.
    if (copied.size() > 1)
        beginMacro(tr("Cut Elements"));
    for (const SkinElementSPtr &element : std::as_const(copied))
        push(new DeleteElementUndoCommand(model, element), tr("Cut Element \"%1\"").arg(element->id()));
    if (copied.size() > 1)
        endMacro();
    model->deselectAll();
    return true;
}

void WzSkinController::slotPaste()
{
    slotPaste(false);
}

// Tries the clipboard's contents in a fixed order: a picture, then skin XML, then plain text. For
// elements and text, keepSelection decides the target: the active element if set, the root
// otherwise.
void WzSkinController::slotPaste(bool keepSelection)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    const SkinElementSPtr parent = model->activeElement() ? model->activeElement() : model->root();
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *offered = clipboard->mimeData();
    const WzOfferedPicture picture = offered ? offeredPicture(*offered) : WzOfferedPicture();
    // A readable picture wins over any text offered with it. It goes to the active element, or to
    // the root if there is none, whatever keepSelection says.
    if (!picture.image.isNull()) {
        slotAddDragDropImage(parent, picture.image, 0, 0);
        return;
    }
    const QString text = clipboard->text();
    if (text.isEmpty()) {
        // A picture that was offered but could not be used is reported only when there is no text
        // either; with text present, the text is pasted and no message about the picture appears.
        if (picture.offered)
            model->showMessage(Skin::MessageKind::Warning, tr("Paste"),
                               tr("Nothing was pasted: the picture on the clipboard cannot be read, or it is larger "
                                  "than a skin's picture may be."));
        return;
    }
    QDomDocument document;
    QString error;
    bool beyondLimits = false;
    // Ordinary text such as "Hello" is not well-formed XML and ends up in pasteText. A document
    // refused for exceeding a limit is reported instead, so that its markup does not turn into a
    // text element.
    if (!parseSkinXml(text, &document, &error, nullptr, nullptr, &beyondLimits)) {
        // A text with a document type (a page's source, a picture) is no clipboard document of
        // the skin editor: it is pasted as text, as any other text that is none.
        if (beyondLimits && error != documentTypeReason())
            model->showMessage(Skin::MessageKind::Warning, tr("Paste"), tr("Nothing was pasted: %1").arg(error));
        else
            pasteText(model, text, parent, keepSelection);
        return;
    }
    const QDomElement root = document.documentElement();
    const QString kind = root.tagName();
    // Actions and modifiers need selected elements to go to, and a logic block needs an active
    // element and the editor window. If that is missing, or the root has some other tag, the paste
    // changes nothing; well-formed XML is not pasted as text.
    if (kind == QLatin1String("actions") && !model->selection.isEmpty())
        pasteEntries<SkinElementAction, HlxConfigSkinElementAction>(model, root, tr("Paste Actions"),
                                                                    tr("Paste Action"));
    else if (kind == QLatin1String("modifiers") && !model->selection.isEmpty())
        pasteEntries<SkinElementModifier, HlxConfigSkinElementModifier>(model, root, tr("Paste Modifiers"),
                                                                        tr("Paste Modifier"));
    else if (kind == QLatin1String("variables"))
        pasteVariables(model, root);
    else if (kind == QLatin1String("skin"))
        pasteElements(model, root, parent, keepSelection);
    else if (kind == QLatin1String("logicblock") && model->activeElement() && m_editorWindow)
        pasteActionFilter(model, root);
}

// Gives every selected element its own entry for every node: two actions pasted onto three
// elements make six commands within one macro. Each entry is read from the node separately, so no
// two elements share an entry object.
template <typename Entry, typename Config>
void WzSkinController::pasteEntries(const SkinModel2SPtr &model, const QDomElement &root, const QString &macroText,
                                    const QString &entryText)
{
    // A copy of the list, so the loop does not depend on what the commands do to the selection.
    const QList<SkinElementSPtr> selected = model->selection;
    const bool macro = root.childNodes().count() > 1;
    if (macro)
        beginMacro(macroText);
    for (const QDomElement &node : childElements(root)) {
        Config config(node);
        for (const SkinElementSPtr &element : selected) {
            auto entry = QSharedPointer<Entry>::create(element);
            entry->readConfig(&config);
            push(new CreateEntryUndoCommand<Entry>(model, element, entry), entryText);
        }
    }
    if (macro)
        endMacro();
}

void WzSkinController::pasteVariables(const SkinModel2SPtr &model, const QDomElement &root)
{
    const bool macro = root.childNodes().count() > 1;
    if (macro)
        beginMacro(tr("Paste Variables"));
    // The name is settled before the push. Pasting two variables named "speed" into a skin without
    // one gives "speed" and "speed_1".
    for (const QDomElement &node : childElements(root, QStringLiteral("variable"))) {
        HlxConfigSkinVariable config(node);
        auto *variable = new SkinVariable;
        variable->readConfig(&config);
        // No command has taken the variable yet, so it must be deleted here. Once pushed, it is no
        // longer this function's to free.
        if (!isValidSkinVariableName(variable->name)) {
            delete variable;
            continue;
        }
        // Each push adds the variable at once, so the next one sees its name taken.
        variable->name = freeVariableName(*model, variable->name);
        push(new CreateVariableUndoCommand(model, variable), tr("Paste Variable"));
    }
    if (macro)
        endMacro();
}

// Builds the elements from the XML outside the tree, gives them ids that fit the skin, and then
// inserts them, places them and adds missing variables within one macro. The order matters: the
// ids must be settled before the insertion, and the final placing needs the elements in the tree.
void WzSkinController::pasteElements(const SkinModel2SPtr &model, const QDomElement &root, SkinElementSPtr parent,
                                     bool keepSelection)
{
    // Counts elements at every depth, so a container with three children counts as four. Checked
    // before the selection or anything else is touched, so a refused paste changes nothing.
    if (!roomForElements(root.elementsByTagName(QStringLiteral("element")).size(), tr("Paste")))
        return;
    if (!keepSelection) {
        emit signalDeselect();
        parent = model->root();
    }
    model->selection.clear();

    // Keeps the offset inside the old container next to each element, because it can be applied
    // only once the target is known and the element is in the tree.
    struct Pasted
    {
        SkinElementSPtr element;
        bool relative;
        double xRel;
        double yRel;
    };
    QList<Pasted> pasted; // the reverse of the document's order
    std::vector<std::unique_ptr<SkinVariable>> variables;
    // The pasted elements' pictures count together, before any of them is placed.
    std::optional<SkinPictureStore::Reading> reading(std::in_place, *model->pictures());
    // The result is dropped on purpose: this takes away refusals from earlier work before the
    // reading of these elements begins.
    model->pictures()->takeRefusals();
    for (const QDomElement &node : childElements(root)) {
        if (node.tagName() == QLatin1String("variable")) {
            HlxConfigSkinVariable config(node);
            auto variable = std::make_unique<SkinVariable>();
            variable->readConfig(&config);
            variables.push_back(std::move(variable));
            continue;
        }
        if (node.tagName() != QLatin1String("element"))
            continue;
        HlxConfigSkinElement config(node);
        // createChild also lists the new element among the parent's children, which is why it is
        // removed from there again below; the paste command has to be the one that inserts it.
        const SkinElementSPtr element = parent->createChild(&config, nullptr);
        if (!element)
            continue;
        // Where it was on the canvas it was copied from; it keeps the parent as its parent
        // until the paste command puts it into the tree.
        element->setCanvasX(float(config.doubleValue("x", 0)));
        element->setCanvasY(float(config.doubleValue("y", 0)));
        parent->children.removeOne(element);
        // Both "true" and "1" count as set. A node without the flag counts as not relative, and
        // missing positions are read as 0.
        const QString relative = config.stringValue("userelpos", QStringLiteral("false"));
        pasted.prepend({element, relative == QLatin1String("true") || relative == QLatin1String("1"),
                        config.doubleValue("xrel", 0), config.doubleValue("yrel", 0)});
    }
    reading.reset();
    reportLeftOutPictures(tr("Paste"));
    // The variables read so far are freed with their vector, so a document that yields no element
    // adds no variables either.
    if (pasted.isEmpty())
        return;
    QList<SkinElementSPtr> elements;
    for (const Pasted &entry : std::as_const(pasted))
        elements.append(entry.element);
    // Renaming comes before the command text is built, so that the undo entry shows the id the
    // element really ends up with.
    if (const QMap<QString, QString> newIds = model->idsForNewElements(elements); !newIds.isEmpty())
        WzSkinSearch(model).renameElementIds(newIds, elements);

    const QString pasteText =
        pasted.size() == 1 ? tr("Paste Element \"%1\"").arg(pasted.first().element->id()) : tr("Paste Elements");
    beginMacro(pasteText);
    push(new PasteElementUndoCommand(model, elements, parent), pasteText);
    // Runs after the push and replaces the canvas place set while reading: an element with xrel 20
    // gets x 20 in the new container, wherever the old one stood. Under the root the canvas place
    // is kept.
    for (const Pasted &entry : std::as_const(pasted)) {
        // Copied from inside a container into a container: the same offset inside it.
        if (parent != model->root() && entry.relative) {
            entry.element->setX(entry.xRel);
            entry.element->setY(entry.yRel);
        }
    }
    // Called last of the placing steps, since it compares final positions. The pasted elements are
    // in the tree by now and are passed in so that they are not found to cover themselves.
    movePastedAside(model->root(), model->grid, elements);
    // A variable the skin has already stays the one the elements use.
    for (std::unique_ptr<SkinVariable> &variable : variables) {
        if (!model->variable(variable->name))
            slotCreateVariable(variable.release());
    }
    endMacro();
    // The list is reversed, so first() is the last element of the document: from A, B, C it holds
    // C, B, A, and C becomes active.
    model->setActiveElement(pasted.first().element);
}

// Adds the pasted filter to every selected action. It uses the editor window and the active
// element without checking them, so a caller must do so first, as slotPaste does.
void WzSkinController::pasteActionFilter(const SkinModel2SPtr &model, const QDomElement &root)
{
    const QList<SkinElementActionSPtr> selected = m_editorWindow->selectedActions();
    if (selected.isEmpty())
        return;
    const SkinElementSPtr active = model->activeElement();
    HlxConfigSkinElementLogic block(root);
    slotBeginUndoMacro(tr("Paste Action Filter"));
    for (const SkinElementActionSPtr &action : selected) {
        // The change is made on a copy, and slotModifyAction receives it together with the index
        // of the action it stands for. That index is looked up with the original, as the copy is
        // not in the element's list.
        auto copy = SkinElementActionSPtr::create(*action);
        for (HlxConfigSkinElementLogicExpression *expressionNode : block.expressions()) {
            // Expressions and conditions are created anew for each action, so that changing one
            // action's filter later cannot change another's.
            auto expression = SkinElementLogicExpressionSPtr::create(copy.data(), active);
            for (HlxConfigSkinElementLogicCondition *conditionNode : expressionNode->conditions()) {
                auto condition = SkinElementLogicConditionSPtr::create(expression);
                condition->readConfig(conditionNode);
                expression->addCondition(condition);
            }
            copy->filterExpressions.append(expression);
        }
        slotModifyAction(active, copy, int(active->actions.indexOf(action)));
    }
    slotEndUndoMacro();
}

// Creates a text element at the target's canvas position and then sets its text, both in one
// macro, so that a single undo removes it.
void WzSkinController::pasteText(const SkinModel2SPtr &model, const QString &text, SkinElementSPtr parent,
                                 bool keepSelection)
{
    if (!keepSelection) {
        emit signalDeselect();
        parent = model->root();
    }
    // The carrier never enters the tree. It only supplies the text property and the position to
    // the two commands below.
    auto carrier = SkinElementSPtr(new SkinElementText(model));
    carrier->setSharedThis(carrier);
    static_cast<SkinElementText &>(*carrier).setText(text);
    carrier->setCanvasX(parent->canvasX());
    carrier->setCanvasY(parent->canvasY());
    // The create command makes its element itself and hands nothing back, so the new one is found
    // by comparing the parent's children with this earlier list.
    const QList<SkinElementSPtr> before = parent->children;
    beginMacro(tr("Create Text Element via Paste"));
    push(new CreateElementUndoCommand(model, SkinElementTools::ToolText, carrier->canvasX(), carrier->canvasY(), 0, 0,
                                      parent));
    for (const SkinElementSPtr &child : QList<SkinElementSPtr>(parent->children)) {
        if (!before.contains(child))
            push(new ModifyElementsUndoCommand(model, carrier, SkinPropertyIds::PropText, child));
    }
    endMacro();
}

void WzSkinController::slotPasteElement(const SkinElementSPtr &element, const SkinElementSPtr &parent,
                                        const QString &text)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    push(new PasteElementUndoCommand(model, element, parent), text);
}

// An empty list pushes nothing, which avoids an undo step without effect. Several elements go into
// one command and so are undone together.
void WzSkinController::slotPasteElements(const QList<SkinElementSPtr> &elements, const SkinElementSPtr &parent,
                                         const QString &text)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model || elements.isEmpty())
        return;
    push(new PasteElementUndoCommand(model, elements, parent), text);
}

// Only checks and reports, so it has to be called before anything is added. A total of exactly
// MaxSkinElements still passes, one more is refused with a message, and without a model the answer
// is false with no message.
bool WzSkinController::roomForElements(qsizetype count, const QString &title) const
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return false;
    const qsizetype total = model->elementCount() + count;
    if (total <= MaxSkinElements)
        return true;
    model->showMessage(Skin::MessageKind::Warning, title,
                       tr("Nothing was added: the skin would hold %1 elements, and a skin may hold at most %2.")
                           .arg(total)
                           .arg(MaxSkinElements));
    return false;
}
