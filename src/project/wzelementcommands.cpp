/*
 * Carries out the undoable edits of a project's elements, outputs, user data and viewing
 * parameters. QUndoStack runs redo() when a command is pushed and only then offers it to
 * mergeWith() of the command before it, so a merge meets a later edit that has already run.
 * Element commands work with shared pointers and cloned states; output commands move raw pointers
 * and their DOM nodes in and out of the project and hand ownership over with them. User data and
 * viewing commands write a whole set of values at once. Without a project, redo and undo change
 * nothing.
 */
#include "project/wzelementcommands.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"

#include <QDir>

#include <algorithm>

namespace {

// Decides whether masksChanged is emitted; a null element counts as no mask, since qobject_cast
// gives null for null.
bool isMask(const WzObjectElementSPtr &element)
{
    return qobject_cast<WzObjectElementMaskPoly *>(element.data()) != nullptr;
}

// Copies the state of source into target, by the class of source; false when the two are not
// of one class.
bool assignElement(WzObjectElement *target, const WzObjectElement *source)
{
    // qobject_cast also accepts subclasses, so the order of these tests matters: a general class
    // has to come after its subclasses, or they would be copied by the general assign and lose
    // their own fields.
    if (const auto *point = qobject_cast<const WzObjectElementPointHotspot *>(source)) {
        auto *to = qobject_cast<WzObjectElementPointHotspot *>(target);
        if (to)
            to->assign(*point);
        return to;
    }
    if (const auto *poly = qobject_cast<const WzObjectElementPolyHotspot *>(source)) {
        auto *to = qobject_cast<WzObjectElementPolyHotspot *>(target);
        if (to)
            to->assign(*poly);
        return to;
    }
    if (const auto *hotspot = qobject_cast<const WzObjectElementHotspot *>(source)) {
        auto *to = qobject_cast<WzObjectElementHotspot *>(target);
        if (to)
            to->assign(*hotspot);
        return to;
    }
    if (const auto *mask = qobject_cast<const WzObjectElementMaskPoly *>(source)) {
        auto *to = qobject_cast<WzObjectElementMaskPoly *>(target);
        if (to)
            to->assign(*mask);
        return to;
    }
    // Reached for a null source or a class not listed above; a new element class needs its own
    // branch, or its edits can be neither undone nor merged.
    return false;
}

// Compares the exact class, which is stricter than the casts in assignElement, where a subclass
// passes as well. False when either is null.
bool sameClass(const WzObjectElement *a, const WzObjectElement *b)
{
    return a && b && a->metaObject() == b->metaObject();
}

// Null while the project has no configuration; the output commands then leave both the project and
// their ownership flags as they are.
RtvConfigObjectOutput *outputNode(const WzObjectProject *project)
{
    return project->config() ? project->config()->output() : nullptr;
}

// The list holds players, so the item is cast before the search. The result is -1 when the item is
// not in the list, and callers must test for it before they use it as a position.
int outputIndex(RtvConfigObjectOutput *output, RtvConfigObjectOutputItem *item)
{
    return output->outputList().indexOf(qobject_cast<RtvConfigObjectOutputPlayer *>(item));
}

} // namespace

CreateObjectElementUndoCommand::CreateObjectElementUndoCommand(const WzObjectProjectSPtr &project,
                                                               const WzObjectElementSPtr &element, QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_element(element)
{
}

void CreateObjectElementUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // The shared pointer keeps the element alive in the command while it is out of the project, so
    // a repeated redo puts the same object back and later commands that refer to it still find it.
    p->elements().append(m_element);
    if (isMask(m_element))
        emit p->masksChanged();
    emit p->activeObjectElementEdited();
}

void CreateObjectElementUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // Panels show the active element: one that leaves the project must stop being it.
    if (p->activeElement() == m_element)
        p->setActiveObjectElement(WzObjectElementSPtr());
    p->elements().removeOne(m_element);
    if (isMask(m_element))
        emit p->masksChanged();
    emit p->activeObjectElementEdited();
}

DeleteObjectElementUndoCommand::DeleteObjectElementUndoCommand(const WzObjectProjectSPtr &project,
                                                               const WzObjectElementSPtr &element, QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_element(element)
{
}

void DeleteObjectElementUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // Looked up on every redo, since the position may differ from the one at the time the command
    // was created. It stays -1 for an element the project does not hold, and undo then inserts
    // nothing.
    m_index = p->elements().indexOf(m_element);
    if (p->activeElement() == m_element)
        p->setActiveObjectElement(WzObjectElementSPtr());
    if (m_index >= 0)
        p->elements().removeAt(m_index);
    if (isMask(m_element))
        emit p->masksChanged();
    emit p->activeObjectElementEdited();
}

void DeleteObjectElementUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // The position is capped at the end of the list: an element removed from index 3 goes to index
    // 2 if only two elements are left, as insert needs an index within the list.
    if (m_index >= 0)
        p->elements().insert(qMin(m_index, int(p->elements().size())), m_element);
    if (isMask(m_element))
        emit p->masksChanged();
    emit p->activeObjectElementEdited();
}

// The target is the live object in the project, used to find it again. The old and new states are
// clones, so further edits of the live object do not alter what undo and redo write.
ModifyObjectElementUndoCommand::ModifyObjectElementUndoCommand(const WzObjectProjectSPtr &project,
                                                               const WzObjectElementSPtr &objectElOld,
                                                               const WzObjectElementSPtr &objectElNew,
                                                               ObjectElementProperty property, QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_target(objectElNew)
    , m_old(objectElOld ? objectElOld->clone() : WzObjectElementSPtr())
    , m_new(objectElNew ? objectElNew->clone() : WzObjectElementSPtr())
    , m_property(property)
{
}

// A mask edit sends two signals and any other edit one; masksFirst only settles which of the two
// goes out first.
void ModifyObjectElementUndoCommand::emitChanged(WzObjectProject *project, const WzObjectElementSPtr &copy,
                                                 bool masksFirst) const
{
    if (masksFirst && isMask(copy))
        emit project->masksChanged();
    emit project->activeObjectElementEdited();
    if (!masksFirst && isMask(copy))
        emit project->masksChanged();
}

void ModifyObjectElementUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // The first redo, run by the push, writes nothing: it only announces an edit that the live
    // element is expected to carry already. After an undo the flag is set, and the next redo
    // copies the new state back.
    if (m_reapply && m_new) {
        const int index = p->elements().indexOf(m_target);
        if (index >= 0)
            assignElement(p->elements().at(index).data(), m_new.data());
    }
    m_reapply = false;
    emitChanged(p.data(), m_new, false);
}

void ModifyObjectElementUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // Finds the object by pointer, not by content. The state is copied into the existing object
    // instead of replacing it, so pointers held by panels or other commands stay valid. If the
    // element has left the project, only the signals are sent.
    const int index = p->elements().indexOf(m_target);
    if (index >= 0 && m_old)
        assignElement(p->elements().at(index).data(), m_old.data());
    // The element no longer carries the edit, so the next redo has to write it.
    m_reapply = true;
    emitChanged(p.data(), m_old, false);
}

// Takes over the new state of the later command and keeps its own old one. Typing "a" and then
// "ab" into an empty description gives the steps empty to "a" and "a" to "ab"; merged they are one
// step from empty to "ab". Edits of another element or of a property outside mergingElementEdits
// stay separate.
bool ModifyObjectElementUndoCommand::mergeWith(const QUndoCommand *other)
{
    const auto *later = mergeCandidate(this, other);
    if (!later || std::ranges::find(mergingElementEdits, m_property) == mergingElementEdits.end()
        || later->m_target != m_target || !sameClass(m_new.data(), later->m_new.data()))
        return false;
    return assignElement(m_new.data(), later->m_new.data());
}

// Must be called while the project's folder is still the one the output's skin name refers to. An
// output of another class, or a name that gives no absolute path, clears the remembered file, and
// restore then does nothing.
void ParkedOutputSkin::park(const WzObjectProject &project, RtvConfigObjectOutputItem *output)
{
    const auto *html = qobject_cast<RtvConfigObjectOutputHtmlCss *>(output);
    const QString file = html ? project.skinFileBesideProject(html->skinFile()) : QString();
    // Without a folder the name says nothing about where the file is.
    m_file = QDir::isAbsolutePath(file) ? file : QString();
}

void ParkedOutputSkin::restore(const WzObjectProject &project, RtvConfigObjectOutputItem *output) const
{
    auto *html = qobject_cast<RtvConfigObjectOutputHtmlCss *>(output);
    // The name is rewritten only if it now leads elsewhere. If skin.xml meant /a/skin.xml when
    // parked and would mean /b/skin.xml after a Save As, the output gets a new name for
    // /a/skin.xml; if the folder is unchanged, the name stays as it was.
    if (html && !m_file.isEmpty() && project.skinFileBesideProject(html->skinFile()) != m_file)
        html->setSkinFile(project.skinNameBesideProject(m_file));
}

CreateOutputUndoCommand::CreateOutputUndoCommand(const WzObjectProjectSPtr &project, RtvConfigObjectOutputItem *output,
                                                 const QDomNode &node, QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_output(output)
    , m_node(node)
{
}

CreateOutputUndoCommand::~CreateOutputUndoCommand()
{
    // True only after an undo. While the output is in the project, deleting it here would leave a
    // dangling pointer in the output list.
    if (m_owned)
        delete m_output;
}

void CreateOutputUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !outputNode(p.data()))
        return;
    RtvConfigObjectOutput *output = outputNode(p.data());
    // The skin name is put right before the output joins the list and before the signal, so that
    // listeners do not read a name meant for the old folder.
    m_parkedSkin.restore(*p, m_output);
    if (auto *player = qobject_cast<RtvConfigObjectOutputPlayer *>(m_output))
        output->outputList().append(player);
    // A QDomNode is a handle to a shared node, so this attaches the very node that undo detaches,
    // with everything below it.
    output->node().appendChild(m_node);
    m_owned = false;
    emit p->outputModified();
}

void CreateOutputUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !outputNode(p.data()))
        return;
    RtvConfigObjectOutput *output = outputNode(p.data());
    const int index = outputIndex(output, m_output);
    if (index >= 0)
        output->outputList().removeAt(index);
    output->node().removeChild(m_node);
    // From here until the next redo nothing in the project refers to the output, so the command
    // has to free it if the stack drops it.
    m_owned = true;
    m_parkedSkin.park(*p, m_output);
    emit p->outputModified();
}

RemoveOutputUndoCommand::RemoveOutputUndoCommand(const WzObjectProjectSPtr &project, RtvConfigObjectOutputItem *output,
                                                 QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_output(output)
    , m_node(output ? output->node() : QDomNode())
{
}

RemoveOutputUndoCommand::~RemoveOutputUndoCommand()
{
    if (m_owned)
        delete m_output;
}

void RemoveOutputUndoCommand::redo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !outputNode(p.data()))
        return;
    RtvConfigObjectOutput *output = outputNode(p.data());
    m_index = outputIndex(output, m_output);
    // The output is not in the list, so nothing is taken out and ownership does not change; undo
    // sees that from m_owned and puts nothing back.
    if (m_index < 0) {
        emit p->outputModified();
        return;
    }
    output->outputList().removeAt(m_index);
    // Has to be read before removeChild, because a detached node has no siblings any more.
    m_nextSibling = m_node.nextSibling();
    output->node().removeChild(m_node);
    m_owned = true;
    m_parkedSkin.park(*p, m_output);
    emit p->outputModified();
}

void RemoveOutputUndoCommand::undo()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !outputNode(p.data()))
        return;
    // The last redo removed nothing, so inserting here would put in an output that the command
    // does not hold.
    if (!m_owned) {
        emit p->outputModified();
        return;
    }
    RtvConfigObjectOutput *output = outputNode(p.data());
    m_parkedSkin.restore(*p, m_output);
    output->outputList().insert(qMin(m_index, int(output->outputList().size())),
                                qobject_cast<RtvConfigObjectOutputPlayer *>(m_output));
    // Back at its old place in the document too, before the element that followed it.
    QDomNode parent = output->node();
    // The old neighbour may itself have been detached since, and insertBefore needs a child of
    // this parent. With outputs A, B and C, B returns to index 1 and before C's node; if C's node
    // is gone, or B was the last, its node goes to the end.
    if (!m_nextSibling.isNull() && m_nextSibling.parentNode() == parent)
        parent.insertBefore(m_node, m_nextSibling);
    else
        parent.appendChild(m_node);
    m_owned = false;
    emit p->outputModified();
}

// The index is fixed here, so the original has to be in the list already. With -1, replace() swaps
// nothing and only sends the signals.
ModifyOutputUndoCommand::ModifyOutputUndoCommand(const WzObjectProjectSPtr &project, RtvConfigObjectOutputItem *output,
                                                 RtvConfigObjectOutputItem *modifiedOutput,
                                                 ObjectOutputProperty property, QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_output(output)
    , m_modified(modifiedOutput)
    , m_index(project && outputNode(project.data()) ? outputIndex(outputNode(project.data()), output) : -1)
    , m_property(property)
{
    // The copy is made from the output in the project: its names hold for the folder of now.
    if (project)
        m_parkedSkin.park(*project, modifiedOutput);
}

ModifyOutputUndoCommand::~ModifyOutputUndoCommand()
{
    // Whichever of the two is out of the project belongs to the command.
    if (m_modifiedOwned)
        delete m_modified;
    if (m_outputOwned)
        delete m_output;
}

// Swaps list entry and DOM node together, so that the two stay in step. The swap happens only if
// the slot still holds the object to be replaced; otherwise list, document and ownership stay
// untouched.
void ModifyOutputUndoCommand::replace(RtvConfigObjectOutputItem *from, RtvConfigObjectOutputItem *to)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !outputNode(p.data()))
        return;
    RtvConfigObjectOutput *output = outputNode(p.data());
    auto *player = qobject_cast<RtvConfigObjectOutputPlayer *>(to);
    if (m_index >= 0 && m_index < output->outputList().size() && player && output->outputList().at(m_index) == from) {
        // The order matters: both calls share one m_parkedSkin, and parking the outgoing output
        // overwrites the file remembered for the incoming one.
        m_parkedSkin.restore(*p, to);
        m_parkedSkin.park(*p, from);
        output->outputList()[m_index] = player;
        output->node().replaceChild(to->node(), from->node());
        // After a redo the original is outside and owned by the command, after an undo the
        // modified copy; exactly one flag is set after each swap.
        const bool forward = to == m_modified;
        m_modifiedOwned = !forward;
        m_outputOwned = forward;
    }
    // Views take the replacing object first: what the skin change sets off then reads the
    // output the project holds.
    emit p->outputModified();
    if (m_property == OutputSkinFile)
        emit p->outputSkinChanged();
}

void ModifyOutputUndoCommand::redo()
{
    replace(m_output, m_modified);
}

void ModifyOutputUndoCommand::undo()
{
    replace(m_modified, m_output);
}

// Merges only a direct chain, where the later command started from the copy that this one put in.
// A step of the quality from 80 to 81 and one from 81 to 82 become 80 to 82: the object with 81 is
// freed, and undo goes straight back to the one with 80. If this command is undone, its copy is
// not in the project and there is nothing to chain to.
bool ModifyOutputUndoCommand::mergeWith(const QUndoCommand *other)
{
    const auto *later = mergeCandidate(this, other);
    if (!later || later->m_index != m_index || later->m_output != m_modified || m_modifiedOwned
        || std::ranges::find(mergingOutputEdits, m_property) == mergingOutputEdits.end())
        return false;
    // The later command replaced this command's copy by its own; the copy is freed here, and
    // the later command, deleted right after, must not free it again.
    auto *mutableLater = const_cast<ModifyOutputUndoCommand *>(later);
    if (mutableLater->m_outputOwned) {
        delete m_modified;
        mutableLater->m_outputOwned = false;
    }
    // This command now answers for the later copy, which is in the project and so owned by
    // neither. Its own m_output and the skin parked for it stay, as undo still returns to them.
    m_modified = mutableLater->m_modified;
    mutableLater->m_modifiedOwned = false;
    m_modifiedOwned = false;
    return true;
}

// Takes ownership of userdata, which must be allocated with new and not be shared with another
// command. The old values are read here, so the command has to be created before the project's
// user data is changed.
ModifyUserdataUndoCommand::ModifyUserdataUndoCommand(const WzObjectProjectSPtr &project, WzUserdata *userdata,
                                                     QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_new(userdata)
    , m_old(new WzUserdata)
{
    if (!project || !project->config())
        return;
    // The braces fill WzUserdata by position: the getters must follow the order of its fields, and
    // since all are strings the compiler would not notice two that are swapped.
    const RtvConfigObjectUserdata *node = project->config()->userdata();
    *m_old = {node->title(),     node->description(), node->author(),      node->dateTime(),
              node->copyright(), node->source(),      node->information(), node->comment()};
}

ModifyUserdataUndoCommand::~ModifyUserdataUndoCommand()
{
    delete m_new;
    delete m_old;
}

// Writes all eight fields, not just the edited one, and sends a single signal once they are all in
// place.
void ModifyUserdataUndoCommand::apply(const WzUserdata &values)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    RtvConfigObjectUserdata *node = p->config()->userdata();
    node->setTitle(values.title);
    node->setDescription(values.description);
    node->setAuthor(values.author);
    node->setDateTime(values.dateTime);
    node->setCopyright(values.copyright);
    node->setSource(values.source);
    node->setInformation(values.information);
    node->setComment(values.comment);
    emit p->userdataUpdated();
}

// Takes ownership of parameters and reads the old values from the project, so it has to be created
// before the new ones are applied. Without a configuration the old values stay at the defaults of
// the struct.
ModifyViewingParametersUndoCommand::ModifyViewingParametersUndoCommand(const WzObjectProjectSPtr &project,
                                                                       WzViewingParameters *parameters,
                                                                       ViewingParametersProperty property,
                                                                       QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_new(parameters)
    , m_old(new WzViewingParameters)
    , m_property(property)
{
    if (!project || !project->config())
        return;
    const RtvConfigObjectControl *c = project->config()->control();
    WzViewingParameters &o = *m_old;
    o.startColumn = c->startColumn();
    o.startRow = c->startRow();
    o.startState = c->startState();
    o.controlType = c->controlType();
    o.wrapHorizontal = c->wrapHorizontal();
    o.reverseHorizontal = c->reverseHorizontal();
    o.wrapVertical = c->wrapVertical();
    o.reverseVertical = c->reverseVertical();
    o.swapVerticalHorizontal = c->swapVerticalHorizontal();
    o.allowZoom = c->allowZoom();
    o.autoMoveMode = c->autoMoveMode();
    o.zoomMaxUnit = c->zoomMaxUnit();
    o.zoomDefault = c->zoomDefault();
    // One field stands for two stored maxima, and the unit says which: with unit 0 it is read from
    // zoomMax(), with any other unit from zoomMaxPixels(). The unit must therefore be read first.
    o.zoomMax = o.zoomMaxUnit == 0 ? c->zoomMax() : c->zoomMaxPixels();
    o.centerX = c->centerX();
    o.centerY = c->centerY();
    o.panMin = c->panMin();
    o.panMax = c->panMax();
    o.tiltMin = c->tiltMin();
    o.tiltMax = c->tiltMax();
}

ModifyViewingParametersUndoCommand::~ModifyViewingParametersUndoCommand()
{
    delete m_new;
    delete m_old;
}

void ModifyViewingParametersUndoCommand::apply(const WzViewingParameters &v)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    RtvConfigObjectControl *c = p->config()->control();
    c->setStartColumn(v.startColumn);
    c->setStartRow(v.startRow);
    c->setStartState(v.startState);
    c->setControlType(v.controlType);
    c->setWrapHorizontal(v.wrapHorizontal);
    c->setReverseHorizontal(v.reverseHorizontal);
    c->setWrapVertical(v.wrapVertical);
    c->setReverseVertical(v.reverseVertical);
    c->setSwapVerticalHorizontal(v.swapVerticalHorizontal);
    c->setAllowZoom(v.allowZoom);
    c->setZoomDefault(v.zoomDefault);
    c->setZoomMaxUnit(v.zoomMaxUnit);
    // The maximum is written only by an edit of the maximum itself; other edits leave both stored
    // maxima alone. The unit in the same set of values picks the setter: unit 0 with 2.5 calls
    // setZoomMax(2.5), unit 1 with 2000 calls setZoomMaxPixels(2000).
    if (m_property == ViewZoomMax) {
        if (v.zoomMaxUnit != 0)
            c->setZoomMaxPixels(v.zoomMax);
        else
            c->setZoomMax(v.zoomMax);
    }
    c->setCenterX(v.centerX);
    c->setCenterY(v.centerY);
    c->setAutoMoveMode(v.autoMoveMode);
    c->setPanMin(v.panMin);
    c->setPanMax(v.panMax);
    c->setTiltMin(v.tiltMin);
    c->setTiltMax(v.tiltMax);
    emit p->viewingParametersUpdated();
}

bool ModifyViewingParametersUndoCommand::mergeWith(const QUndoCommand *other)
{
    // These are values of ViewingParametersProperty: start column and row (2, 3), default and
    // maximum zoom (6, 8), centre (9, 10), and the pan and tilt limits (12 to 15). The enumerators
    // are numbered by position, so inserting one in between shifts them and this list must follow.
    static const std::initializer_list<int> codes = {2, 3, 6, 8, 9, 10, 12, 13, 14, 15};
    const auto *later = mergeCandidate(this, other);
    if (!later || std::find(codes.begin(), codes.end(), m_property) == codes.end())
        return false;
    *m_new = *later->m_new;
    // The values were copied, not the pointer, because each command deletes its own set. The old
    // values stay, so one undo goes back to before the first of the merged edits.
    return true;
}
