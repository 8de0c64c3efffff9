/*
 * Holds an editor's state on top of Skin: selection, expanded view, bounding box, free IDs and
 * warnings. Edits arrive through emitChanged() and view changes through notifyChanged(); both
 * collect flags in m_pendingChanges and, unless a batch is open, end in announceChanges(), which
 * publishes them with changed(). m_documentRevision rises with each edit not marked as geometry
 * only, and the cached ID index and marker answer are rebuilt once it has moved. Loading gathers
 * the warnings for the whole tree, while later calls add or forget those of one subtree.
 */
#include "skineditor/model/skinmodel2.h"

#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/skinelementaction.h"
#include "skin/skinlogictrigger.h"
#include "skin/skinvariable.h"
#include "skineditor/model/skinidindex.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

constexpr int VideoTypeFile = 0;

// Action types whose target names an element, a media or a variable, as ranges.
constexpr std::pair<int, int> TargetedActionTypes[] = {{16, 24}, {28, 35}, {43, 58}, {62, 63},
                                                       {68, 74}, {77, 77}, {81, 84}, {87, 88}};
// Media actions reach their media whatever the target names.
constexpr std::pair<int, int> MediaActionTypes[] = {{46, 58}, {63, 63}};

// Both ends of a range belong to it: with {16, 24}, type 24 is in and type 25 is not.
bool typeIn(int type, const auto &ranges)
{
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [type](const auto &range) { return type >= range.first && type <= range.second; });
}

// Targets that name the acting element or its parent rather than an ID.
bool isRelativeTarget(const QString &target)
{
    static const QStringList forms{QStringLiteral("$self"),   QStringLiteral("$(self)"),   QStringLiteral("_self"),
                                   QStringLiteral("$parent"), QStringLiteral("$(parent)"), QStringLiteral("_parent")};
    return forms.contains(target);
}

// Whether two elements with the same ID are in one ID scope: a hotspot template and a
// top-level cloner are scopes of their own, inside which IDs must differ and whose IDs
// may not repeat among the plain elements.
bool idsClash(const SkinElementSPtr &element, const SkinElementSPtr &other)
{
    // Two elements in different hotspots do not clash, but either of them clashes with a plain
    // element of the same ID. The hotspot is tested first, so an element inside both a hotspot and
    // a cloner is judged by its hotspot.
    const bool otherIsPlain = !other->isInsideHotspot() && !other->isInsideCloner();
    if (const SkinElementSPtr ownHotspot = element->parentHotspot())
        return other->parentHotspot() == ownHotspot || otherIsPlain;
    if (element->isInsideCloner())
        return other->outerCloner() == element->outerCloner() || otherIsPlain;
    return true;
}

// Every element of the tree from start, breadth first, each element's children in order.
QList<SkinElementSPtr> breadthFirstFrom(const SkinElementSPtr &start)
{
    QList<SkinElementSPtr> order;
    if (start)
        order.append(start);
    // The list is its own queue and grows while it is walked, so the loop goes by index and reads
    // the size anew each time; iterators would not survive the appends. A root with children A and
    // B, where A holds C, gives root, A, B, C.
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

// Models are made here rather than by the constructor alone, because initSkin() needs the shared
// handle to the model, which exists only after construction.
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
    noteDocumentChanged();
    updateBoundingBox();
}

int SkinModel2::load(const QString &fileName, bool showMessages, const WzFileGate &gate)
{
    // The selection and the active element go before the old tree is replaced, so that neither
    // still refers to its elements.
    selection.clear();
    setActiveElement({});
    const int result = Skin::load(fileName, showMessages, gate);
    // Runs whatever the result, since a failed load may have changed the tree too. It only moves
    // the revision and sets the flag; the warnings below are gathered from the tree as it now
    // stands.
    noteDocumentChanged();
    collectElementWarnings();
    collectVariableWarnings();
    return result;
}

void SkinModel2::showMessage(MessageKind kind, const QString &title, const QString &text)
{
    Skin::showMessage(kind, title, text);
    emit loaderMessage(kind, title, text);
}

void SkinModel2::setActiveElement(const SkinElementSPtr &element)
{
    // The root can't be the active element: passing it clears the active element, just as null
    // does.
    m_activeElement = element == root() ? SkinElementSPtr() : element;
    // An element without width or height has no ratio to keep; it keeps its last one.
    auto *sized = dynamic_cast<SkinElementResizable *>(m_activeElement.data());
    if (sized && sized->width() > 0 && sized->height() > 0)
        sized->aspectRatio = sized->width() / sized->height();
    notifyChanged();
}

void SkinModel2::setHighlightedElement(const SkinElementSPtr &element)
{
    if (element == m_highlightedElement)
        return;
    m_highlightedElement = element;
    emit highlightChanged();
}

void SkinModel2::selectVariable(SkinVariable *variable)
{
    emit variableSelected(variable);
}

void SkinModel2::selectElement(const SkinElementSPtr &element)
{
    // Null, the root and an element already selected are ignored without a notification, so the
    // selection holds no duplicates and never the root through this path.
    if (!element || element == root() || selection.contains(element))
        return;
    selection.append(element);
    notifyChanged();
}

void SkinModel2::deselectElement(const SkinElementSPtr &element)
{
    if (!element || element == root() || !selection.removeOne(element))
        return;
    notifyChanged();
}

void SkinModel2::deselectAll()
{
    selection.clear();
    setActiveElement({});
}

// Null or the root leaves nothing selected and nothing active. Each step notifies by itself, so a
// caller that wants a single changed() must wrap the call in a change batch.
void SkinModel2::selectOnly(const SkinElementSPtr &element)
{
    selection.clear();
    setActiveElement({});
    if (element) {
        selectElement(element);
        setActiveElement(element);
    }
}

SkinElementSPtr SkinModel2::shownRoot() const
{
    return m_expandedMode ? m_expandedElement : root();
}

bool SkinModel2::hasAncestor(const SkinElementSPtr &element, const SkinElementSPtr &ancestor)
{
    // The walk starts at the parent, so an element does not count as its own ancestor; a null
    // element has none.
    for (SkinElementSPtr up = element ? element->parent() : SkinElementSPtr(); up; up = up->parent()) {
        if (up == ancestor)
            return true;
    }
    return false;
}

bool SkinModel2::isValidElementId(const QString &id)
{
    // An empty ID passes, and so does one of exactly MaxIdLength characters.
    return !id.contains(QLatin1Char('\n')) && id.size() <= MaxIdLength;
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

bool SkinModel2::isParentLocked(const SkinElementSPtr &element)
{
    // The element's own lock is left out: the answer is only about locks it is under, and is false
    // for null or an element without a parent.
    for (SkinElementSPtr ancestor = element ? element->parent() : SkinElementSPtr(); ancestor;
         ancestor = ancestor->parent()) {
        if (ancestor->guiLock)
            return true;
    }
    return false;
}

bool SkinModel2::areParentsShown(const SkinElementSPtr &element)
{
    // One hidden ancestor is enough for false. The element's own visibility is not considered, and
    // an element without ancestors gives true.
    for (SkinElementSPtr ancestor = element ? element->parent() : SkinElementSPtr(); ancestor;
         ancestor = ancestor->parent()) {
        if (!ancestor->guiVisible)
            return false;
    }
    return true;
}

void SkinModel2::setExpandedElement(const SkinElementSPtr &element)
{
    if (element == m_expandedElement)
        return;
    m_expandedElement = element;
    // Expanding the root or null turns the mode off, although m_expandedElement still stores what
    // was given. The box depends on both fields, so it is recomputed after them and before
    // listeners hear of the change.
    m_expandedMode = element && element != root();
    updateBoundingBox();
    notifyChanged();
}

void SkinModel2::setSelectedSound(const SkinSoundSPtr &sound)
{
    m_selectedSound = sound;
    notifyChanged();
}

void SkinModel2::emitChanged()
{
    // An edit counts as a document change unless noteGeometryChanged() came just before it. A
    // geometry edit leaves the revision alone, so moving an element does not throw away the ID
    // index.
    if (m_geometryNoted)
        m_pendingChanges |= GeometryChange;
    else
        noteDocumentChanged();
    // The mark is good for one edit: left set, it would make the next edit pass as geometry only
    // and leave the caches stale.
    m_geometryNoted = false;
    if (m_changeBatchDepth > 0) {
        m_changePending = true;
        // Within a batch the box is left as it was; endChangeBatch() computes it once for all the
        // edits.
        return;
    }
    updateBoundingBox();
    announceChanges();
}

void SkinModel2::noteGeometryChanged(const SkinElementSPtr &element)
{
    // Has to run before the emitChanged() of the same edit, which reads and clears the mark.
    // Several elements may be noted for one edit, and the set gathers them across a whole batch.
    m_pendingMoved.insert(element);
    m_geometryNoted = true;
}

void SkinModel2::noteDocumentChanged()
{
    m_pendingChanges |= DocumentChange;
    // Raised at once even inside a batch, so cached answers asked for before the batch ends are
    // already rebuilt.
    ++m_documentRevision;
}

void SkinModel2::announceChanges()
{
    // The pending sets are emptied before the signal, so a change made by a listener starts a new
    // set and is not mixed with this one. Such a nested announcement overwrites m_lastChanges and
    // m_lastMoved, so a listener must read them before it changes anything.
    m_lastChanges = m_pendingChanges;
    m_lastMoved = std::move(m_pendingMoved);
    m_pendingChanges = {};
    m_pendingMoved.clear();
    emit changed();
}

void SkinModel2::beginChangeBatch()
{
    ++m_changeBatchDepth;
}

void SkinModel2::endChangeBatch()
{
    Q_ASSERT(m_changeBatchDepth > 0);
    // Batches nest and only the outermost end announces: after two begins, the first end lowers
    // the depth to 1 and returns. A batch in which nothing changed emits nothing.
    if (--m_changeBatchDepth > 0 || !m_changePending)
        return;
    m_changePending = false;
    // The bounding box too, as some of the batch's changes may have come from emitChanged().
    updateBoundingBox();
    announceChanges();
}

void SkinModel2::notifyChanged()
{
    // Leaves the revision and the bounding box alone, as selection and similar view state alter
    // neither IDs nor geometry. A caller whose change affects the box must update it first, as
    // setExpandedElement() does.
    m_pendingChanges |= ViewChange;
    if (m_changeBatchDepth > 0)
        m_changePending = true;
    else
        announceChanges();
}

bool SkinModel2::hasMarkerTargets() const
{
    // markerTargets() is asked at most once per document revision, however often this is called.
    // Geometry edits do not cause a new count, since they leave the revision as it is.
    if (m_markerTargetsRevision != m_documentRevision) {
        m_markerTargetsRevision = m_documentRevision;
        m_hasMarkerTargets = !markerTargets().isEmpty();
    }
    return m_hasMarkerTargets;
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
    // Only the off-canvas view and an expanded element show more than the page: otherwise
    // the box is the page, and an edit costs no walk over every element.
    if (start == root() && !showOffCanvasElements) {
        boundingBoxMin = QPointF(minX, minY);
        boundingBoxMax = QPointF(maxX, maxY);
        return;
    }
    if (start != root()) {
        // For an expanded element the box starts from its own rectangle instead of the page; its
        // descendants can only enlarge it.
        minX = start->canvasX();
        minY = start->canvasY();
        maxX = minX + start->width();
        maxY = minY + start->height();
    }
    // Plain pointers: the walk runs after every edit, and handles would cost a reference
    // count each.
    const SkinElement *const rootElement = root().data();
    QList<const SkinElement *> pending{start.data()};
    while (!pending.isEmpty()) {
        // Taken from the end, which spares shifting the list; the order does not matter for a
        // minimum and a maximum.
        const SkinElement *element = pending.takeLast();
        for (const SkinElementSPtr &child : element->children)
            pending.append(child.data());
        // The root's children are already queued, but the root itself adds nothing, as the page
        // size stands for it.
        if (element == rootElement)
            continue;
        const float x = element->canvasX();
        const float y = element->canvasY();
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        // An element that is not resizable counts as a point. On a page 800 wide, a resizable
        // element at x -50 with width 900 stretches the box from -50 to 850.
        const bool sized = dynamic_cast<const SkinElementResizable *>(element);
        maxX = std::max(maxX, sized ? x + element->width() : x);
        maxY = std::max(maxY, sized ? y + element->height() : y);
    }
    boundingBoxMin = QPointF(minX, minY);
    boundingBoxMax = QPointF(maxX, maxY);
}

QString SkinModel2::uniqueId(const QString &base, QChar separator) const
{
    // The index lives for this call only, so all the candidates share one collection of the IDs.
    SkinIdIndex index(root());
    return freeId(base, separator, [&index](const QString &candidate) { return index.matches(candidate); });
}

QString SkinModel2::freeId(const QString &base, QChar separator, const std::function<bool(const QString &)> &taken)
{
    // The bare base is not tried: "text" with "_" gives "text_1" first, then "text_2". The loop
    // ends only when taken() returns false, so it must not reject every candidate.
    for (int n = 1;; ++n) {
        const QString candidate = tr("%1%2%L3").arg(base, QString(separator), QLocale().toString(n));
        if (!taken(candidate))
            return candidate;
    }
}

QMap<QString, QString> SkinModel2::idsForNewElements(const QList<SkinElementSPtr> &elements) const
{
    QList<SkinElementSPtr> newElements;
    for (const SkinElementSPtr &top : elements)
        newElements.append(breadthFirstFrom(top));
    // Holds the IDs of all the incoming elements, so a fresh ID can't collide with one that
    // arrives in the same set.
    QSet<QString> newIdSet;
    for (const SkinElementSPtr &element : std::as_const(newElements))
        newIdSet.insert(element->id());
    // The skin's IDs looked at once, however many elements come.
    const ElementsById skinIds = elementsById();
    SkinIdIndex index(root());
    const auto taken = [&index, &newIdSet](const QString &candidate) {
        return newIdSet.contains(candidate) || index.matches(candidate);
    };
    QMap<QString, QString> newIds;
    for (const SkinElementSPtr &element : std::as_const(newElements)) {
        // Only IDs that clash with the skin get a replacement, and incoming elements that share an
        // ID share the replacement. If "a" and "a_1" come into a skin that has only "a", then
        // "a_1" is kept and "a" maps to "a_2".
        if (newIds.contains(element->id()) || isIdUnique(element, skinIds))
            continue;
        const QString fresh = freeId(element->id(), QLatin1Char('_'), taken);
        // Reserved at once, so that a later element in this loop is not given the same ID.
        newIdSet.insert(fresh);
        newIds.insert(element->id(), fresh);
    }
    // Maps old IDs to new ones and renames nothing: the caller has to apply it to the elements and
    // to whatever refers to them by ID.
    return newIds;
}

bool SkinModel2::elementIdExists(const QString &id) const
{
    SkinIdIndex index(root());
    return index.matches(id);
}

bool SkinModel2::isIdUnique(const SkinElementSPtr &element) const
{
    return isIdUnique(element, elementsById());
}

bool SkinModel2::isIdUnique(const SkinElementSPtr &element, const ElementsById &byId)
{
    if (!element)
        return true;
    // The list may hold the element itself when it is already in the tree, so the test below
    // passes over it. An ID found nowhere gives an empty list and counts as unique.
    const QList<SkinElementSPtr> namesakes = byId.value(element->id());
    return std::none_of(namesakes.cbegin(), namesakes.cend(), [&element](const SkinElementSPtr &other) {
        return other != element && idsClash(element, other);
    });
}

SkinModel2::ElementsById SkinModel2::elementsById() const
{
    ElementsById byId;
    QList<SkinElementSPtr> elements = breadthFirstFrom(root());
    // The walk puts the root first; it is dropped because its ID takes no part in the uniqueness
    // test.
    if (!elements.isEmpty())
        elements.removeFirst();
    for (const SkinElementSPtr &element : std::as_const(elements))
        byId[element->id()].append(element);
    return byId;
}

qsizetype SkinModel2::elementCount() const
{
    return breadthFirstFrom(root()).size() - 1;
}

QString SkinModel2::actionTargetText(const SkinElementActionSPtr &action)
{
    // A type outside the ranges gives an empty text even if a target is stored, and
    // actionTargetValid() accepts an empty text. A leftover target on such an action therefore
    // brings no warning.
    return action && typeIn(action->type, TargetedActionTypes) ? action->actionTarget : QString();
}

bool SkinModel2::isActionTargetValid(const SkinElementActionSPtr &action) const
{
    // The tables ask for every row they paint: the index lasts until the document changes.
    if (!m_idIndex || m_idIndexRevision != m_documentRevision) {
        // Collecting waits for the second lookup, so a lone question after an edit costs one
        // search, while a table asking for many rows soon gets the full index.
        m_idIndex = std::make_unique<SkinIdIndex>(root(), SkinIdIndex::Collect::AtSecondLookup);
        m_idIndexRevision = m_documentRevision;
    }
    return actionTargetValid(action, *m_idIndex);
}

bool SkinModel2::actionTargetValid(const SkinElementActionSPtr &action, SkinIdIndex &index) const
{
    const QString target = actionTargetText(action);
    if (target.isEmpty())
        return true;
    // This type names a variable, so it is settled before the ID lookup, which would look for an
    // element of that name.
    if (action->type == SkinElementAction::SetVariableValueType)
        return !namesNoVariable(target);
    if (typeIn(action->type, MediaActionTypes))
        return true;
    // The relative forms are no IDs in the tree, so they are accepted separately when the index
    // finds nothing.
    return index.matches(target) || isRelativeTarget(target);
}

bool SkinModel2::namesNoVariable(const QString &name) const
{
    // An empty name means that no variable was chosen, which is not the same as a missing one and
    // brings no warning.
    return !name.isEmpty() && !variable(name);
}

void SkinModel2::addElementWarning(const SkinElementSPtr &element, int code, int detail)
{
    // Each code is listed once per element, with the details in a list of their own. Two logic
    // blocks with missing variables and different properties give one LogicBlockWarning and two
    // details.
    QList<int> &codes = elementWarnings[element];
    if (!codes.contains(code))
        codes.append(code);
    if (detail == NoWarningDetail)
        return;
    QList<int> &details = elementLogicWarnings[element];
    if (!details.contains(detail))
        details.append(detail);
}

void SkinModel2::addVariableWarning(SkinVariable *variable, int code)
{
    QList<int> &codes = variableWarnings[variable];
    if (!codes.contains(code))
        codes.append(code);
}

void SkinModel2::clearElementWarnings()
{
    elementWarnings.clear();
    elementLogicWarnings.clear();
}

void SkinModel2::clearVariableWarnings()
{
    variableWarnings.clear();
}

namespace {

// Whether a condition of the expression tests a variable the skin does not have.
template <typename MissingVariable>
bool testsMissingVariable(const SkinElementLogicExpressionSPtr &expression, MissingVariable missing)
{
    return std::any_of(expression->conditions.cbegin(), expression->conditions.cend(),
                       [&missing](const SkinElementLogicConditionSPtr &condition) {
                           return condition->logicTrigger == LogicTriggerVariable && missing(condition->variableName);
                       });
}

// An animation shows no sign of the script it holds: the user hears of it as it comes in.
bool holdsScriptedAnimation(const SkinElement &element)
{
    const auto *lottie = dynamic_cast<const SkinElementLottie *>(&element);
    return lottie && lottie->carriesExpressions();
}

// Fonts taken out of an animation as it came in: the user hears of it as of its expressions.
bool lostOutsideFonts(const SkinElement &element)
{
    const auto *lottie = dynamic_cast<const SkinElementLottie *>(&element);
    return lottie && lottie->outsideFontsRemoved;
}

} // namespace

void SkinModel2::collectElementWarnings()
{
    clearElementWarnings();
    QList<SkinElementSPtr> elements = breadthFirstFrom(root());
    if (!elements.isEmpty())
        elements.removeFirst();
    // The ID index holds the IDs below the root (empty ones too, as marker clone IDs are
    // compared with them); the groups make the uniqueness test one pass.
    SkinIdIndex index(root());
    // Kept apart from the index, whose lookup also accepts the root's ID and patterns; a marker's
    // clone ID must equal the ID of an element below the root.
    QSet<QString> idsBelowRoot;
    QHash<QString, QList<SkinElementSPtr>> sameId;
    for (const SkinElementSPtr &element : std::as_const(elements)) {
        idsBelowRoot.insert(element->id());
        sameId[element->id()].append(element);
    }
    const auto missing = [this](const QString &name) { return namesNoVariable(name); };
    for (const SkinElementSPtr &element : std::as_const(elements)) {
        // value() returns a temporary list, which the const reference keeps alive for the rest of
        // this pass.
        const QList<SkinElementSPtr> &namesakes = sameId.value(element->id());
        if (std::any_of(namesakes.cbegin(), namesakes.cend(), [&element](const SkinElementSPtr &other) {
                return other != element && idsClash(element, other);
            }))
            addElementWarning(element, IdNotUnique);
        for (const SkinElementActionSPtr &action : std::as_const(element->actions)) {
            if (!action->actionTarget.isEmpty() && !actionTargetValid(action, index))
                addElementWarning(element, action->type == SkinElementAction::SetVariableValueType
                                               ? InvalidSetVariableTarget
                                               : InvalidActionTarget);
            if (missing(action->actionVariableName))
                addElementWarning(element, InvalidActionVariable);
            for (const SkinElementLogicExpressionSPtr &expression : std::as_const(action->filterExpressions)) {
                if (testsMissingVariable(expression, missing))
                    addElementWarning(element, InvalidFilterVariable);
            }
        }
        for (const SkinElementLogicBlockSPtr &block : std::as_const(element->logicBlocks)) {
            for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions)) {
                // The property goes along as the detail, so that the warning can tell which of the
                // element's blocks is concerned.
                if (testsMissingVariable(expression, missing))
                    addElementWarning(element, LogicBlockWarning, block->logicProperty);
            }
        }
        const auto noSuchId = [&idsBelowRoot](const QString &id) {
            return !id.isEmpty() && !idsBelowRoot.contains(id);
        };
        if (const auto *marker = dynamic_cast<const SkinElementMarker *>(element.data())) {
            if (noSuchId(marker->normalCloneId()))
                addElementWarning(element, InvalidNormalClone);
            if (noSuchId(marker->activeCloneId()))
                addElementWarning(element, InvalidActiveClone);
        }
        // file-gate: asks only whether a file a document names exists or is a file, to say so; it reads nothing of it
        const auto noSuchFile = [](const QString &path) { return !path.isEmpty() && !QFile::exists(path); };
        // Files are looked for only when the video is of the file type, as fileOrUrl() need not be
        // a path otherwise. The poster of another type is not looked for either.
        if (const auto *video = dynamic_cast<const SkinElementVideo *>(element.data());
            video && video->videoType == VideoTypeFile) {
            if (noSuchFile(video->fileOrUrl()))
                addElementWarning(element, MissingVideoFile);
            if (noSuchFile(video->posterFile()))
                addElementWarning(element, MissingPosterFile);
        }
        if (const auto *pdf = dynamic_cast<const SkinElementPdf *>(element.data()); pdf && noSuchFile(pdf->pdfFile))
            addElementWarning(element, MissingPdfFile);
        if (holdsScriptedAnimation(*element))
            addElementWarning(element, LottieExpressions);
        if (lostOutsideFonts(*element))
            addElementWarning(element, LottieOutsideFonts);
    }
}

void SkinModel2::collectNewElementWarnings(const SkinElementSPtr &element)
{
    // Adds to the warnings already there and includes the given element itself. Only what its
    // animations carry is checked here; IDs, targets and files are left to
    // collectElementWarnings().
    for (const SkinElementSPtr &each : breadthFirstFrom(element)) {
        if (holdsScriptedAnimation(*each))
            addElementWarning(each, LottieExpressions);
        if (lostOutsideFonts(*each))
            addElementWarning(each, LottieOutsideFonts);
    }
}

void SkinModel2::forgetElementWarnings(const SkinElementSPtr &element)
{
    // Finds the descendants through their parents' children, so it has to run while the subtree is
    // still whole. Both maps are cleared, or details would outlive their codes.
    for (const SkinElementSPtr &each : breadthFirstFrom(element)) {
        elementWarnings.remove(each);
        elementLogicWarnings.remove(each);
    }
}

void SkinModel2::collectVariableWarnings()
{
    clearVariableWarnings();
    const auto missing = [this](const QString &name) { return namesNoVariable(name); };
    for (SkinVariable *each : std::as_const(variables)) {
        // A variable without a logic block has no conditions to test. One with several missing
        // variables still gets the code once, as addVariableWarning() drops repeats.
        if (!each->logicBlock)
            continue;
        for (const SkinElementLogicExpressionSPtr &expression : std::as_const(each->logicBlock->expressions)) {
            if (testsMissingVariable(expression, missing))
                addVariableWarning(each, LogicBlockWarning);
        }
    }
}
