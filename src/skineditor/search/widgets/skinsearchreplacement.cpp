/*
 * Turns the ticked hits of a text search into changes of elements and variables. replaceInElement
 * and replaceInVariable apply the replacement to copies and queue an edit in m_edits for each
 * property, action, logic block or variable that changed; the controller is called only when
 * commit runs the queue inside one undo macro. Hits on the same place in an element share one
 * copy, kept in m_pending while that element is handled. The queued edits refer to this object, so
 * it must exist until they have run, and most copies date from the gathering, so the skin should
 * not change before commit.
 */
#include "skineditor/search/widgets/skinsearchreplacement.h"

#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/skinvariable.h"
#include "skineditor/controller/wzskincontroller.h"

#include <memory>
#include <optional>

namespace {

using ReplaceProperty = SkinPropertyIds::PropertiesElements;

// The element property that a hit of a text kind designates.
std::optional<ReplaceProperty> replacedPropertyOf(int kind)
{
    // Kinds that concern an action, a logic block or a cloner list give nothing here, and
    // applyToProperty skips such hits. Text and TextVariable both lead to PropText, so hits of
    // both kinds in one element edit the same copy.
    switch (kind) {
    case SearchResult::ElementId:
        return SkinPropertyIds::PropId;
    case SearchResult::Text:
    case SearchResult::TextVariable:
        return SkinPropertyIds::PropText;
    case SearchResult::MarkerTag:
        return SkinPropertyIds::PropMarkerNodeId;
    case SearchResult::ExternalUrl:
        return SkinPropertyIds::PropExternalUrl;
    case SearchResult::CloneAsNormal:
        return SkinPropertyIds::PropMarkerNormalCloneId;
    case SearchResult::CloneAsActive:
        return SkinPropertyIds::PropMarkerActiveCloneId;
    case SearchResult::VideoFile:
        return SkinPropertyIds::PropVideoFileOrUrl;
    case SearchResult::PosterFile:
        return SkinPropertyIds::PropVideoPosterFile;
    case SearchResult::PdfFile:
        return SkinPropertyIds::PropPdfFile;
    case SearchResult::Notes:
        return SkinPropertyIds::PropNotes;
    case SearchResult::Code:
        return SkinPropertyIds::PropCode;
    case SearchResult::HotspotProxyId:
        return SkinPropertyIds::PropHotspotProxy;
    case SearchResult::CssClasses:
        return SkinPropertyIds::PropCssClasses;
    case SearchResult::CssStyles:
        return SkinPropertyIds::PropCssStyles;
    case SearchResult::CssStylesInner:
        return SkinPropertyIds::PropCssStylesInner;
    default:
        return std::nullopt;
    }
}

// The text of that property in the element; nothing when the element has no such property.
std::optional<QString> replacedFieldOf(const SkinElement &element, ReplaceProperty property)
{
    // A cast to a type the element does not have gives null, and the matching cases below then end
    // in nullopt. Callers can thus tell a missing property from an empty one: a text element with
    // an empty text gives an empty string, an element of another type gives nullopt.
    const auto *text = dynamic_cast<const SkinElementText *>(&element);
    const auto *marker = dynamic_cast<const SkinElementMarker *>(&element);
    const auto *external = dynamic_cast<const SkinElementExternal *>(&element);
    const auto *video = dynamic_cast<const SkinElementVideo *>(&element);
    const auto *pdf = dynamic_cast<const SkinElementPdf *>(&element);
    const auto *code = dynamic_cast<const SkinElementCode *>(&element);
    switch (property) {
    case SkinPropertyIds::PropId:
        return element.id();
    case SkinPropertyIds::PropNotes:
        return element.notes;
    case SkinPropertyIds::PropHotspotProxy:
        return element.hotspotProxy;
    case SkinPropertyIds::PropCssClasses:
        return element.cssClasses;
    case SkinPropertyIds::PropCssStyles:
        return element.cssStyles;
    case SkinPropertyIds::PropCssStylesInner:
        return element.cssStylesInner;
    case SkinPropertyIds::PropText:
        if (text)
            return text->text();
        break;
    case SkinPropertyIds::PropMarkerNodeId:
        if (marker)
            return marker->nodeId();
        break;
    case SkinPropertyIds::PropMarkerNormalCloneId:
        if (marker)
            return marker->normalCloneId();
        break;
    case SkinPropertyIds::PropMarkerActiveCloneId:
        if (marker)
            return marker->activeCloneId();
        break;
    case SkinPropertyIds::PropExternalUrl:
        if (external)
            return external->url();
        break;
    case SkinPropertyIds::PropVideoFileOrUrl:
        if (video)
            return video->fileOrUrl();
        break;
    case SkinPropertyIds::PropVideoPosterFile:
        if (video)
            return video->posterFile();
        break;
    case SkinPropertyIds::PropPdfFile:
        if (pdf)
            return pdf->pdfFile;
        break;
    case SkinPropertyIds::PropCode:
        if (code)
            return code->code;
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Sets the property that replacedFieldOf read.
void setReplacedField(SkinElement &element, ReplaceProperty property, const QString &value)
{
    // The static casts are unchecked, so a property may be set only after replacedFieldOf has
    // returned a value for it on an element of the same type. applyToProperty makes that check
    // before it comes here.
    switch (property) {
    case SkinPropertyIds::PropId:
        element.setId(value);
        break;
    case SkinPropertyIds::PropNotes:
        element.notes = value;
        break;
    case SkinPropertyIds::PropHotspotProxy:
        element.hotspotProxy = value;
        break;
    case SkinPropertyIds::PropCssClasses:
        element.cssClasses = value;
        break;
    case SkinPropertyIds::PropCssStyles:
        element.cssStyles = value;
        break;
    case SkinPropertyIds::PropCssStylesInner:
        element.cssStylesInner = value;
        break;
    case SkinPropertyIds::PropText:
        static_cast<SkinElementText &>(element).setText(value);
        break;
    case SkinPropertyIds::PropMarkerNodeId:
        static_cast<SkinElementMarker &>(element).setNodeId(value);
        break;
    case SkinPropertyIds::PropMarkerNormalCloneId:
        static_cast<SkinElementMarker &>(element).setNormalCloneId(value);
        break;
    case SkinPropertyIds::PropMarkerActiveCloneId:
        static_cast<SkinElementMarker &>(element).setActiveCloneId(value);
        break;
    case SkinPropertyIds::PropExternalUrl:
        static_cast<SkinElementExternal &>(element).setUrl(value);
        break;
    case SkinPropertyIds::PropVideoFileOrUrl:
        static_cast<SkinElementVideo &>(element).setFileOrUrl(value);
        break;
    case SkinPropertyIds::PropVideoPosterFile:
        static_cast<SkinElementVideo &>(element).setPosterFile(value);
        break;
    case SkinPropertyIds::PropPdfFile:
        static_cast<SkinElementPdf &>(element).pdfFile = value;
        break;
    case SkinPropertyIds::PropCode:
        static_cast<SkinElementCode &>(element).code = value;
        break;
    default:
        break;
    }
}

// A copy of the action whose filter expressions and their conditions are copies as well.
SkinElementActionSPtr deepCopyOfAction(const SkinElementAction &action, const SkinElementSPtr &element)
{
    auto copy = SkinElementActionSPtr::create(action);
    // Copying a list of shared pointers copies the pointers, not the expressions. Without the
    // rebuild below, a replacement in a condition could reach the action in the skin directly,
    // before commit and outside the undo macro.
    copy->filterExpressions.clear();
    for (const SkinElementLogicExpressionSPtr &expression : action.filterExpressions) {
        auto filter = SkinElementLogicExpressionSPtr::create(copy.data(), element);
        for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions))
            filter->addCondition(SkinElementLogicConditionSPtr::create(*condition));
        copy->filterExpressions.append(filter);
    }
    return copy;
}

} // namespace

SkinSearchReplacement::SkinSearchReplacement(WzSkinController &controller, const QString &searchText,
                                             const QString &replaceText)
    : m_controller(controller)
    , m_searchText(searchText)
    , m_replaceText(replaceText)
{
}

// Replaces every occurrence in the field, ignoring case, and returns the result. The changed flag
// is raised but never reset, so one flag can gather the outcome of several fields. With
// variableReference only whole references are touched: searching "color" and replacing it with
// "tint" turns "$(*Color) color" into "$(*tint) color", while a plain replacement gives "$(*tint)
// tint".
QString SkinSearchReplacement::replaced(const QString &field, bool variableReference, bool &changed) const
{
    // QString::replace with an empty search text would insert the replacement around every
    // character, so an empty search leaves both the field and the flag alone.
    if (m_searchText.isEmpty())
        return field;
    const QString reference = QStringLiteral("$(*%1)");
    QString result = field;
    if (variableReference)
        result.replace(reference.arg(m_searchText), reference.arg(m_replaceText), Qt::CaseInsensitive);
    else
        result.replace(m_searchText, m_replaceText, Qt::CaseInsensitive);
    // Comparing the texts instead of looking for a match keeps a replacement by the identical text
    // from counting as a change. "Map" replaced with "map" does count, because this comparison
    // respects case.
    changed = changed || result != field;
    return result;
}

// Ignores case as replaced does, so the two agree on what a match is. An empty search text is
// contained in every field, but replaced then changes nothing.
bool SkinSearchReplacement::containsSearchText(const QString &field) const
{
    return field.contains(m_searchText, Qt::CaseInsensitive);
}

// Finds or makes the working copy for one place in the element. Depending on place, key is the
// property, the index of the action or the logic property of the block. Entries do not record
// their element, so m_pending must be emptied before another element is started. Null means that
// the action or block does not exist. The returned pointer leads into m_pending, to which a later
// call may append, so use it before the next call.
SkinSearchReplacement::PendingEdit *SkinSearchReplacement::pendingEdit(const SkinElementSPtr &element, Place place,
                                                                       int key)
{
    for (PendingEdit &edit : m_pending) {
        if (edit.place == place && edit.key == key)
            return &edit;
    }
    PendingEdit edit;
    edit.place = place;
    edit.key = key;
    switch (place) {
    case Place::Property:
        // Each property gets a clone of its own, so the edit queued for it carries no replacement
        // made for another property.
        edit.carrier = element->clone();
        break;
    case Place::Action:
        // The index comes from the hit, while at() requires one that is valid in the list as it is
        // now: with two actions, 0 and 1 pass and 2 gives null.
        if (key < 0 || key >= element->actions.size())
            return nullptr;
        edit.action = deepCopyOfAction(*element->actions.at(key), element);
        break;
    case Place::LogicBlock:
        if (const SkinElementLogicBlockSPtr block = element->logicBlock(key))
            edit.block = SkinElementLogicBlockSPtr::create(*block);
        else
            return nullptr;
        break;
    }
    m_pending.append(edit);
    return &m_pending.last();
}

void SkinSearchReplacement::applyToProperty(const SkinElementSPtr &element, const SearchResult &hit)
{
    const std::optional<ReplaceProperty> property = replacedPropertyOf(hit.kind);
    // Both checks come before a copy is made. A kind without a property, or an element without
    // that field, is left out, and the unchecked casts in setReplacedField rely on this.
    if (!property || !replacedFieldOf(*element, *property))
        return;
    PendingEdit *edit = pendingEdit(element, Place::Property, *property);
    // Read from the working copy and not from the element, so that the replacement made for an
    // earlier hit on the same property is kept.
    const QString current = *replacedFieldOf(*edit->carrier, *property);
    const bool variableReference = hit.kind == SearchResult::TextVariable;
    setReplacedField(*edit->carrier, *property, replaced(current, variableReference, edit->changed));
}

// Replaces in the string lists of a cloner, where a hit designates its entries by their tag.
// Elements of other types are left alone, which is also what the static casts below depend on. A
// list is taken from the working copy, changed and set back as a whole; edit->changed decides
// later whether an edit is queued.
void SkinSearchReplacement::applyToClonerList(const SkinElementSPtr &element, const SearchResult &hit)
{
    if (!dynamic_cast<SkinElementCloner *>(element.data()))
        return;
    if (hit.kind == SearchResult::FilterTag) {
        PendingEdit *edit = pendingEdit(element, Place::Property, SkinPropertyIds::PropClonerFilterTags);
        auto &cloner = static_cast<SkinElementCloner &>(*edit->carrier);
        QStringList tags = cloner.clonerFilterTags();
        for (QString &tag : tags) {
            // Every tag equal to the hit's tag is changed, and no other: for a hit on "hall",
            // searching "hall" leaves a tag "hallway" as it is.
            if (tag == hit.tag && containsSearchText(tag))
                tag = replaced(tag, false, edit->changed);
        }
        cloner.setClonerFilterTags(tags);
        return;
    }
    PendingEdit *edit = pendingEdit(element, Place::Property, SkinPropertyIds::PropClonerTitles);
    auto &cloner = static_cast<SkinElementCloner &>(*edit->carrier);
    QStringList rows = cloner.clonerTitles();
    for (QString &row : rows) {
        QString tag = pipeFieldFirst(row);
        QString title = pipeFieldSecond(row);
        QString description = pipeFieldRest(row);
        if (tag != hit.tag)
            continue;
        // Just the column that the hit's kind names is changed. In the row "n1|Hall|Big hall", a
        // title hit with the tag "n1" and "hall" replaced with "Room" gives "n1|Room|Big hall".
        QString *part = hit.kind == SearchResult::TableTag     ? &tag
                        : hit.kind == SearchResult::TableTitle ? &title
                                                               : &description;
        // A row without a match in that column keeps its text exactly; the rebuilding below would
        // write both separators even into a row that lacks them.
        if (!containsSearchText(*part))
            continue;
        *part = replaced(*part, false, edit->changed);
        row = tag + QLatin1Char('|') + title + QLatin1Char('|') + description;
    }
    cloner.setClonerTitles(rows);
}

// Edits the copy of the action at the hit's index; when there is no such action, the hit is
// dropped. The hits on one action all change the same copy and so end in one controller call.
void SkinSearchReplacement::applyToAction(const SkinElementSPtr &element, const SearchResult &hit)
{
    PendingEdit *edit = pendingEdit(element, Place::Action, hit.actionIndex);
    if (!edit)
        return;
    SkinElementAction &action = *edit->action;
    bool &changed = edit->changed;
    switch (hit.kind) {
    case SearchResult::ActionTarget:
        action.actionTarget = replaced(action.actionTarget, false, changed);
        break;
    case SearchResult::ActionValue:
        action.actionValue = replaced(action.actionValue, false, changed);
        break;
    case SearchResult::ActionValue2:
        action.actionValue2 = replaced(action.actionValue2, false, changed);
        break;
    case SearchResult::ActionVariable:
        action.actionVariableName = replaced(action.actionVariableName, false, changed);
        break;
    // Both filter kinds are handled here. A variable hit covers the names in all conditions of the
    // filter. A compare value hit is limited to the conditions with the hit's trigger, so the same
    // value compared under another trigger stays.
    default:
        for (const SkinElementLogicExpressionSPtr &expression : std::as_const(action.filterExpressions)) {
            for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions)) {
                if (hit.kind == SearchResult::ActionFilterVariable)
                    condition->variableName = replaced(condition->variableName, false, changed);
                else if (condition->logicTrigger == hit.trigger)
                    condition->compareValue = replaced(condition->compareValue, false, changed);
            }
        }
        break;
    }
}

// Edits the given block in place, so callers pass a copy. The changed flag is a parameter of its
// own because the block comes either from a PendingEdit or from replaceInVariable, which keeps its
// flag in a local variable.
void SkinSearchReplacement::applyToLogicBlock(const SkinElementLogicBlockSPtr &block, const SearchResult &hit,
                                              bool &changed) const
{
    for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions)) {
        // Hits of these two kinds concern the new value alone, so the conditions are passed over.
        // LogicTextVariable replaces only whole $(*...) references in it, LogicValue any
        // occurrence.
        if (hit.kind == SearchResult::LogicValue || hit.kind == SearchResult::LogicTextVariable) {
            expression->newValue = replaced(expression->newValue, hit.kind == SearchResult::LogicTextVariable, changed);
            continue;
        }
        for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions)) {
            if (hit.kind == SearchResult::LogicVariable && containsSearchText(condition->variableName))
                condition->variableName = replaced(condition->variableName, false, changed);
            else if (hit.kind == SearchResult::LogicCompareValue && condition->logicTrigger == hit.trigger)
                condition->compareValue = replaced(condition->compareValue, false, changed);
        }
    }
}

// Routes each ticked hit to the kind of place it belongs to, then queues the copies that changed.
// Calls for several elements add up in m_edits until commit. Emptying m_pending first keeps a copy
// of another element from being found under the same key.
void SkinSearchReplacement::replaceInElement(const SkinElementSPtr &element, const QList<SearchResult *> &hits)
{
    m_pending.clear();
    for (const SearchResult *hit : hits) {
        if (!hit->selected)
            continue;
        switch (hit->kind) {
        case SearchResult::ActionTarget:
        case SearchResult::ActionValue:
        case SearchResult::ActionValue2:
        case SearchResult::ActionVariable:
        case SearchResult::ActionFilterVariable:
        case SearchResult::ActionFilterCompareValue:
            applyToAction(element, *hit);
            break;
        case SearchResult::LogicVariable:
        case SearchResult::LogicCompareValue:
        case SearchResult::LogicValue:
        case SearchResult::LogicTextVariable:
            // The logic property of the hit's block serves as the key by which the element's
            // present block is looked up. A hit without a block is skipped.
            if (hit->logicBlock) {
                if (PendingEdit *edit = pendingEdit(element, Place::LogicBlock, hit->logicBlock->logicProperty))
                    applyToLogicBlock(edit->block, *hit, edit->changed);
            }
            break;
        case SearchResult::TableTag:
        case SearchResult::FilterTag:
        case SearchResult::TableTitle:
        case SearchResult::TableDescription:
            applyToClonerList(element, *hit);
            break;
        default:
            applyToProperty(element, *hit);
            break;
        }
    }
    // Queuing waits until all hits are applied, so that several hits on one place lead to a single
    // controller call. Copies that came out unchanged are dropped here.
    for (const PendingEdit &edit : std::as_const(m_pending)) {
        if (!edit.changed)
            continue;
        switch (edit.place) {
        case Place::Property:
            // The entry is captured by value, so it stays usable after m_pending is cleared. Its
            // key was stored as an int and becomes a property ID again here.
            m_edits.append([this, element, edit] {
                m_controller.slotModifyElement(element, edit.carrier, ReplaceProperty(edit.key));
            });
            break;
        case Place::Action:
            m_edits.append([this, element, edit] { m_controller.slotModifyAction(element, edit.action, edit.key); });
            break;
        case Place::LogicBlock:
            m_edits.append([this, element, edit] { m_controller.slotModifyLogicBlockOfElement(element, edit.block); });
            break;
        }
    }
    m_pending.clear();
}

// Applies the ticked hits to local copies and queues at most two edits, one for the logic block
// and one for the three texts together. The edits hold the variable as a plain pointer, so it must
// still exist when commit runs them.
void SkinSearchReplacement::replaceInVariable(SkinVariable *variable, const QList<SearchResult *> &hits)
{
    QString name = variable->name;
    QString description = variable->description();
    QString initValue = variable->initValue;
    bool variableChanged = false;
    SkinElementLogicBlockSPtr block;
    bool blockChanged = false;
    for (const SearchResult *hit : hits) {
        if (!hit->selected)
            continue;
        switch (hit->kind) {
        case SearchResult::VariableName:
            name = replaced(name, false, variableChanged);
            break;
        case SearchResult::VariableDescription:
            description = replaced(description, false, variableChanged);
            break;
        case SearchResult::VariableInitValue:
            initValue = replaced(initValue, false, variableChanged);
            break;
        case SearchResult::LogicVariable:
        case SearchResult::LogicCompareValue:
        case SearchResult::LogicValue:
            // Copied at the first hit that needs it and then reused, so later hits build on
            // earlier ones. Without a logic block in the variable, block stays null and these hits
            // have no effect.
            if (!block && variable->logicBlock)
                block = SkinElementLogicBlockSPtr::create(*variable->logicBlock);
            if (block)
                applyToLogicBlock(block, *hit, blockChanged);
            break;
        default:
            break;
        }
    }
    // The block first: the changed copy of the variable then shares the block in place,
    // and a copy the controller turns down leaves nothing behind that refers to it.
    if (block && blockChanged)
        m_edits.append([this, variable, block] { m_controller.slotModifyVariableLogicBlock(variable, block); });
    // All three texts are set even when only one changed, since the others still hold what was
    // read from the variable above. The copy is made when the edit runs, not when it is queued.
    // Its release() ends the ownership of the unique_ptr, so nothing here deletes the copy once
    // the controller has it.
    if (variableChanged) {
        m_edits.append([this, variable, name, description, initValue] {
            std::unique_ptr<SkinVariable> copy = variable->copy();
            copy->name = name;
            copy->setDescription(description);
            copy->initValue = initValue;
            m_controller.slotModifyVariable(variable, copy.release());
        });
    }
}

// Runs the queued edits in the order they were gathered. With none queued it returns false before
// a macro is opened, so no empty undo step arises. The queue is emptied at the end, and a second
// call returns false unless new replacements were gathered in between.
bool SkinSearchReplacement::commit(const QString &macroText)
{
    if (m_edits.isEmpty())
        return false;
    m_controller.slotBeginUndoMacro(macroText);
    for (const std::function<void()> &edit : std::as_const(m_edits))
        edit();
    m_controller.slotEndUndoMacro();
    m_edits.clear();
    return true;
}
