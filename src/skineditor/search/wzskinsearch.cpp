/*
 * Walks skin elements and skin variables, compares their fields with a search text and produces
 * SearchResult objects with rich text labels. searchElement() picks the checks that belong to the
 * current scope, and the checks decide through matches(). Fields that pass through
 * reportOrRewrite() are rewritten in place instead of reported while replaceMode is set, and the
 * renaming functions at the end use this to carry new names through whole subtrees. The search
 * text, the replacement, the scope and the mode flags are members shared by all these steps, so
 * they must be set before a walk starts.
 */
#include "skineditor/search/wzskinsearch.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/skinelementaction.h"
#include "skin/skinlogictrigger.h"
#include "skin/skinvariable.h"

#include <QHash>
#include <QQueue>

namespace {

// How far an excerpt reaches on either side of the match.
constexpr qsizetype SkinSearchExcerptReach = 15;
const QLatin1String skinSearchEllipsis("...");
const QLatin1String skinSearchBoldOpen("<b>");
const QLatin1String skinSearchBoldClose("</b>");

// The form in which running text refers to a variable: the name speed gives $(*speed). Matching
// and rewriting both build it here, so the two cannot drift apart.
QString skinSearchVariableReference(const QString &name)
{
    return QStringLiteral("$(*%1)").arg(name);
}

QString skinSearchSourceLabel(const SkinElementAction &action)
{
    return skinActionSourceLabels.value(action.source);
}

QString skinSearchTypeLabel(const SkinElementAction &action)
{
    return skinActionTypeLabels.value(action.type);
}

} // namespace

// The model is held through a weak pointer, so a search does not keep the skin alive;
// searchElementReferences() takes a strong reference before it uses it.
WzSkinSearch::WzSkinSearch(const SkinModel2SPtr &model, QObject *parent)
    : QObject(parent)
    , model(model)
{
}

// There is no default case, so a compiler that warns about unhandled enum values points here when
// a scope is added. A value outside the cases gives a null string.
QString WzSkinSearch::scopeLabel(Scope scope)
{
    switch (scope) {
    case Everywhere:
        return tr("Everywhere");
    case Ids:
        return tr("IDs");
    case ActionTargets:
        return tr("Action Targets");
    case Elements:
        return tr("Elements");
    case Variables:
        return tr("Variables");
    case Values:
        return tr("Values");
    case Tags:
        return tr("Tags");
    case Notes:
        return tr("Notes");
    }
    return QString();
}

// The field is taken by value because it is normalised first: outer white space goes and inner
// runs, line breaks included, become one space. A field "Go \n home" therefore matches the search
// text "go home". Without exactMatch an empty search text is contained in every field.
bool WzSkinSearch::matches(QString text, bool variableReference) const
{
    text = text.simplified();
    // Tested before exactMatch on purpose of the result: a reference counts anywhere inside a
    // longer text even when whole names are required. With the search text speed, "Now $(*speed)
    // km/h" matches here, while the bare word speed does not.
    if (variableReference)
        return text.contains(skinSearchVariableReference(searchText), Qt::CaseInsensitive);
    if (exactMatch)
        return text.compare(searchText, Qt::CaseInsensitive) == 0;
    return text.contains(searchText, Qt::CaseInsensitive);
}

QString WzSkinSearch::highlight(const QString &text) const
{
    QString html = text;
    // The angle brackets are escaped before the bold tags go in; the other way round, the tags
    // themselves would be escaped and shown as text.
    html.replace(QLatin1Char('<'), QLatin1String("&lt;")).replace(QLatin1Char('>'), QLatin1String("&gt;"));
    html.remove(QLatin1Char('\n'));
    html = html.simplified();
    // An empty text would be found at every position. Each turn would insert 7 characters of tags
    // and also move the position on by 7, so the loop below would never reach the end.
    if (searchText.isEmpty())
        return html;
    const qsizetype length = searchText.size();
    qsizetype at = html.indexOf(searchText, 0, Qt::CaseInsensitive);
    // The found piece is put back as it was written, not as it was searched for. Searching go in
    // "Go, ergo" first gives "<b>Go</b>, ergo"; the search goes on at 0 + 3 + 2 + 4 = 9 and finds
    // the second one at 13.
    while (at >= 0) {
        const QString found = html.mid(at, length);
        html.replace(at, length, skinSearchBoldOpen + found + skinSearchBoldClose);
        // Behind the inserted closing tag.
        at = html.indexOf(searchText, at + skinSearchBoldOpen.size() + length + skinSearchBoldClose.size(),
                          Qt::CaseInsensitive);
    }
    return html;
}

// Cuts the text down to the first match and its surroundings. In a text of 60 characters with a
// match of 4 characters at 20, start is 5 and end is 39, so 34 characters remain, with an ellipsis
// on both sides.
QString WzSkinSearch::excerpt(const QString &text) const
{
    const QString simple = text.simplified();
    // Callers build their labels before they know whether the field matches, so -1 must work here
    // too: start is then clamped to 0 and end becomes the length of the search text plus 14, which
    // gives the beginning of the text.
    const qsizetype at = simple.indexOf(searchText, 0, Qt::CaseInsensitive);
    const qsizetype start = std::max<qsizetype>(at - SkinSearchExcerptReach, 0);
    const qsizetype end = std::min(at + searchText.size() + SkinSearchExcerptReach, simple.size());
    QString piece = simple.mid(start, end - start);
    if (start > 0)
        piece.prepend(skinSearchEllipsis);
    if (end < simple.size())
        piece.append(skinSearchEllipsis);
    return piece;
}

// The result is created with new, and the search keeps no pointer to it beyond the one in the
// list. The same pointer is returned so that the caller can add the details that locate the hit,
// such as the action index, the logic block or the tag.
SearchResult *WzSkinSearch::addElementResult(const SkinElementSPtr &element, const QString &text, int kind,
                                             QList<SearchResult *> &results)
{
    auto *result = new SearchResult(element, text, kind);
    results.append(result);
    return result;
}

SearchResult *WzSkinSearch::addVariableResult(SkinVariable *variable, const QString &text, int kind,
                                              QList<SearchResult *> &results)
{
    auto *result = new SearchResult(variable, text, kind);
    results.append(result);
    return result;
}

// Together with comparesTagOf() this splits the condition triggers between the Values and the Tags
// checks. The two sets do not overlap, so a search in Everywhere reports a compare value once.
// Both are handed on as plain function pointers and so have to stay static.
bool WzSkinSearch::comparesValueOf(int trigger)
{
    return trigger == LogicTriggerVariable || trigger == LogicTriggerHost || trigger == LogicTriggerPlaceholder;
}

bool WzSkinSearch::comparesTagOf(int trigger)
{
    return trigger == LogicTriggerTags || trigger == LogicTriggerClonerTag;
}

// searchValues() asks just for the three named properties, so the default label is reached through
// searchSkinVariable(), for the logic block that belongs to a variable.
QString WzSkinSearch::logicValueLabel(int logicProperty)
{
    switch (logicProperty) {
    case SkinLogicText:
        return tr("Text");
    case SkinLogicExternalUrl:
        return tr("External URL");
    case SkinLogicPdfFile:
        return tr("PDF File");
    default:
        return tr("Variable Value");
    }
}

// With variableReference set, the whole reference is swapped and the bare word is left alone:
// replacing a by b turns "$(*a) and a" into "$(*b) and a". Otherwise each occurrence of the search
// text in the field is replaced.
QString WzSkinSearch::rewritten(QString field, bool variableReference) const
{
    if (variableReference)
        return field.replace(skinSearchVariableReference(searchText), skinSearchVariableReference(replaceText));
    return field.replace(searchText, replaceText);
}

// The common gate for fields that replace mode may change. A null return means either no match or
// a field that has just been rewritten, so callers have to test the pointer before they add
// details. The label is built by the caller in either case. The field may be a reference to the
// very string that set assigns; this works because rewritten() finishes on its own copy before set
// is called.
template <typename Set>
SearchResult *WzSkinSearch::reportOrRewrite(const SkinElementSPtr &element, const QString &field,
                                            bool variableReference, Set set, int kind, const QString &text,
                                            QList<SearchResult *> &results)
{
    if (!matches(field, variableReference))
        return nullptr;
    if (replaceMode) {
        set(rewritten(field, variableReference));
        return nullptr;
    }
    return addElementResult(element, text, kind, results);
}

void WzSkinSearch::searchIds(const SkinElementSPtr &element, QList<SearchResult *> &results)
{
    // A copy, so that the label and the comparison keep the old ID while setId() stores the new
    // one.
    const QString id = element->id();
    reportOrRewrite(
        element, id, false, [&](const QString &t) { element->setId(t); }, SearchResult::ElementId,
        tr("Element ID: %1").arg(highlight(id)), results);
}

// Goes to matches() directly and not through reportOrRewrite(), so replace mode leaves notes
// untouched.
void WzSkinSearch::searchNotes(const SkinElementSPtr &element, QList<SearchResult *> &results)
{
    if (matches(element->notes, false))
        addElementResult(element, tr("Element Notes: %1").arg(highlight(element->notes)), SearchResult::Notes, results);
}

void WzSkinSearch::searchActionTargets(const SkinElementSPtr &element, QList<SearchResult *> &results)
{
    for (qsizetype i = 0; i < element->actions.size(); ++i) {
        SkinElementAction &action = *element->actions.at(i);
        // The target of such an action is a variable name and is handled by
        // searchVariableReferences(). Without this line, renaming an element would also rename a
        // variable of the same name there, and a search in Everywhere would list the target twice.
        if (action.type == ActionSetVariableValue)
            continue;
        // All three strings go into one arg() call, which fills the markers in a single pass, so a
        // target that itself contains something like %1 is not taken for a marker.
        const QString text =
            tr("Action (%1 -> %2) - Target: %3")
                .arg(skinSearchSourceLabel(action), skinSearchTypeLabel(action), highlight(action.actionTarget));
        if (SearchResult *hit = reportOrRewrite(
                element, action.actionTarget, false, [&](const QString &t) { action.actionTarget = t; },
                SearchResult::ActionTarget, text, results))
            hit->actionIndex = int(i);
    }
}

// Tells whether the target is a seek bar, in which case the value of the action is treated as an
// element ID. The skin's tree is asked first and then the elements being renamed, which matter
// when they cannot be found from the root.
bool WzSkinSearch::targetsSeekbar(const SkinModel2 &skin, const QString &target) const
{
    const auto isSeekbar = [](const SkinElementSPtr &element) {
        // The cast of a null pointer gives null, so an ID that was not found simply counts as no
        // seek bar.
        return dynamic_cast<const SkinElementSeekbar *>(element.data()) != nullptr;
    };
    if (skin.root() && isSeekbar(skin.root()->findElementsById(target, false)))
        return true;
    // The list is filled just while renameElementIds() runs and is empty in an ordinary search.
    // The first element found with the ID decides the answer; later subtrees are not asked.
    for (const SkinElementSPtr &top : m_renamedElements) {
        const SkinElementSPtr found = top->id() == target ? top : top->findElementsById(target, false);
        if (found)
            return isSeekbar(found);
    }
    return false;
}

void WzSkinSearch::searchElementReferences(const SkinElementSPtr &element, QList<SearchResult *> &results)
{
    const SkinModel2SPtr skin = model.toStrongRef();
    if (!skin)
        return;
    // In Everywhere, searchElement() runs these two checks itself, and repeating them here would
    // list each of their hits twice. In the Elements scope they are part of this check, and
    // renameElementIds() relies on that to get the action targets rewritten.
    if (scope != Everywhere) {
        searchIds(element, results);
        searchActionTargets(element, results);
    }
    if (auto *marker = dynamic_cast<SkinElementMarker *>(element.data())) {
        reportOrRewrite(
            element, marker->normalCloneId(), false, [&](const QString &t) { marker->setNormalCloneId(t); },
            SearchResult::CloneAsNormal, tr("Clone As Normal: %1").arg(highlight(marker->normalCloneId())), results);
        reportOrRewrite(
            element, marker->activeCloneId(), false, [&](const QString &t) { marker->setActiveCloneId(t); },
            SearchResult::CloneAsActive, tr("Clone As Active: %1").arg(highlight(marker->activeCloneId())), results);
    }
    for (qsizetype i = 0; i < element->actions.size(); ++i) {
        SkinElementAction &action = *element->actions.at(i);
        // The type is tested first, so the trees are searched for set-value actions alone. During
        // a rename the target may already carry its new ID at this point, because the targets were
        // rewritten above; the lookup then succeeds if the seek bar has been renamed before.
        if (action.type != ActionSetValue || !targetsSeekbar(*skin, action.actionTarget))
            continue;
        const QString text =
            tr("Action (%1 -> %2) - Value: %3")
                .arg(skinSearchSourceLabel(action), skinSearchTypeLabel(action), highlight(action.actionValue));
        if (SearchResult *hit = reportOrRewrite(
                element, action.actionValue, false, [&](const QString &t) { action.actionValue = t; },
                SearchResult::ActionValue, text, results))
            hit->actionIndex = int(i);
    }
}

void WzSkinSearch::searchVariableReferences(const SkinElementSPtr &element, QList<SearchResult *> &results)
{
    for (qsizetype i = 0; i < element->actions.size(); ++i) {
        SkinElementAction &action = *element->actions.at(i);
        const QString source = skinSearchSourceLabel(action);
        const QString type = skinSearchTypeLabel(action);
        // Collects what the calls for this action return, null pointers included, so that the
        // action index can be filled in at one place further down.
        QList<SearchResult *> hits;
        hits << reportOrRewrite(
            element, action.actionVariableName, false, [&](const QString &t) { action.actionVariableName = t; },
            SearchResult::ActionVariable,
            tr("Action (%1 -> %2) - Variable: %3").arg(source, type, highlight(action.actionVariableName)), results);
        // This kind of action names a variable in its target, which is compared as a name. In the
        // other kinds a variable can appear inside the two values, and there the $(*name) form is
        // required.
        if (action.type == ActionSetVariableValue) {
            hits << reportOrRewrite(
                element, action.actionTarget, false, [&](const QString &t) { action.actionTarget = t; },
                SearchResult::ActionTarget,
                tr("Action (%1 -> %2) - Variable: %3").arg(source, type, highlight(action.actionTarget)), results);
        } else {
            hits << reportOrRewrite(
                element, action.actionValue, true, [&](const QString &t) { action.actionValue = t; },
                SearchResult::ActionValue,
                tr("Action (%1 -> %2) - Action Value: %3").arg(source, type, highlight(action.actionValue)), results);
            hits << reportOrRewrite(
                element, action.actionValue2, true, [&](const QString &t) { action.actionValue2 = t; },
                SearchResult::ActionValue2,
                tr("Action (%1 -> %2) - Action Value: %3").arg(source, type, highlight(action.actionValue2)), results);
        }
        // One hit per action, however many of its filter conditions name the variable.
        bool filterReported = false;
        for (const SkinElementLogicExpressionSPtr &expression : std::as_const(action.filterExpressions)) {
            for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions)) {
                // Leaves just the inner loop; for the remaining expressions the loop is entered
                // again and stops at the first condition. Replace mode must not stop, since each
                // condition that names the variable has to be rewritten.
                if (filterReported && !replaceMode)
                    break;
                const QString text = tr("Action (%1 -> %2) - Action Filter - Variable in Condition: %3")
                                         .arg(source, type, highlight(condition->variableName));
                if (SearchResult *hit = reportOrRewrite(
                        element, condition->variableName, false, [&](const QString &t) { condition->variableName = t; },
                        SearchResult::ActionFilterVariable, text, results)) {
                    hits << hit;
                    filterReported = true;
                }
            }
        }
        for (SearchResult *hit : std::as_const(hits)) {
            // In replace mode the entries are all null and nothing is done here.
            if (hit)
                hit->actionIndex = int(i);
        }
    }
    // One hit per element for all of its logic blocks.
    bool logicReported = false;
    for (const SkinElementLogicBlockSPtr &block : std::as_const(element->logicBlocks)) {
        for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions)) {
            for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions)) {
                // If two blocks both name the variable, the element gets one hit, and its
                // logicBlock is the first of the two. Replacing goes on through all blocks.
                if (logicReported && !replaceMode)
                    break;
                const QString text =
                    tr("Logic Block (%1) - Variable in Condition: %2")
                        .arg(skinLogicPropertyLabels.value(block->logicProperty), highlight(condition->variableName));
                if (SearchResult *hit = reportOrRewrite(
                        element, condition->variableName, false, [&](const QString &t) { condition->variableName = t; },
                        SearchResult::LogicVariable, text, results)) {
                    hit->logicBlock = block;
                    logicReported = true;
                }
            }
        }
    }
    // In Everywhere the Values check covers these fields.
    if (scope == Everywhere)
        return;
    // Here the reference form is asked for, so a text that merely contains the variable's name as
    // a word is not a hit.
    if (auto *textElement = dynamic_cast<SkinElementText *>(element.data())) {
        reportOrRewrite(
            element, textElement->text(), true, [&](const QString &t) { textElement->setText(t); },
            SearchResult::TextVariable, tr("Text: %1").arg(highlight(excerpt(textElement->text()))), results);
        for (const SkinElementLogicBlockSPtr &block : std::as_const(element->logicBlocks)) {
            if (block->logicProperty != SkinLogicText)
                continue;
            // Unlike the conditions above, each expression whose new text holds the reference
            // gives its own hit, all with the same block.
            for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions)) {
                const QString text = tr("Logic Block (%1) - Text: %2")
                                         .arg(skinLogicPropertyLabels.value(block->logicProperty),
                                              highlight(excerpt(expression->newValue)));
                if (SearchResult *hit = reportOrRewrite(
                        element, expression->newValue, true, [&](const QString &t) { expression->newValue = t; },
                        SearchResult::LogicTextVariable, text, results))
                    hit->logicBlock = block;
            }
        }
    }
    if (auto *external = dynamic_cast<SkinElementExternal *>(element.data())) {
        reportOrRewrite(
            element, external->url(), true, [&](const QString &t) { external->setUrl(t); }, SearchResult::ExternalUrl,
            tr("External URL: %1").arg(highlight(external->url())), results);
    }
}

// Reports literal contents: styles, texts, files, URLs, code, logic values and action values. The
// local report() does not look at replaceMode, so this check lists fields and does not change
// them.
void WzSkinSearch::searchValues(const SkinElementSPtr &element, QList<SearchResult *> &results)
{
    const auto report = [&](const QString &field, int kind, const QString &text) -> SearchResult * {
        return matches(field, false) ? addElementResult(element, text, kind, results) : nullptr;
    };
    report(element->hotspotProxy, SearchResult::HotspotProxyId,
           tr("Hotspot Proxy ID: %1").arg(highlight(element->hotspotProxy)));
    report(element->cssClasses, SearchResult::CssClasses, tr("CSS Classes: %1").arg(highlight(element->cssClasses)));
    report(element->cssStyles, SearchResult::CssStyles, tr("CSS Styles: %1").arg(highlight(element->cssStyles)));
    report(element->cssStylesInner, SearchResult::CssStylesInner,
           tr("CSS Styles Inner Element: %1").arg(highlight(element->cssStylesInner)));
    if (const auto *textElement = dynamic_cast<const SkinElementText *>(element.data()))
        report(textElement->text(), SearchResult::Text, tr("Text: %1").arg(highlight(excerpt(textElement->text()))));
    if (const auto *cloner = dynamic_cast<const SkinElementCloner *>(element.data())) {
        // A row can give two hits, one for its title and one for its description. Both carry the
        // row's tag as stored, not the escaped copy used in the label, so that the row can be
        // identified from the hit.
        for (const QString &row : cloner->clonerTitles()) {
            const QString tag = pipeFieldFirst(row);
            const QString title = pipeFieldSecond(row);
            const QString description = pipeFieldRest(row);
            // The tag is shown as typed, only made safe for rich text.
            const QString shownTag = QString(tag)
                                         .replace(QLatin1Char('<'), QLatin1String("&lt;"))
                                         .replace(QLatin1Char('>'), QLatin1String("&gt;"));
            if (SearchResult *hit = report(title, SearchResult::TableTitle,
                                           tr("Table Title - Tag (%1): %2").arg(shownTag, highlight(title))))
                hit->tag = tag;
            if (SearchResult *hit =
                    report(description, SearchResult::TableDescription,
                           tr("Table Description - Tag (%1): %2").arg(shownTag, highlight(description))))
                hit->tag = tag;
        }
    }
    if (const auto *external = dynamic_cast<const SkinElementExternal *>(element.data()))
        report(external->url(), SearchResult::ExternalUrl, tr("External URL: %1").arg(highlight(external->url())));
    if (const auto *pdf = dynamic_cast<const SkinElementPdf *>(element.data()))
        report(pdf->pdfFile, SearchResult::PdfFile, tr("PDF File: %1").arg(highlight(pdf->pdfFile)));
    if (const auto *video = dynamic_cast<const SkinElementVideo *>(element.data())) {
        // The file is searched just for videos given by URL, while the poster file is searched for
        // every video type.
        if (video->videoType == VideoTypeUrl)
            report(video->fileOrUrl(), SearchResult::VideoFile, tr("File: %1").arg(highlight(video->fileOrUrl())));
        report(video->posterFile(), SearchResult::PosterFile,
               tr("Poster Frame File: %1").arg(highlight(video->posterFile())));
    }
    if (const auto *code = dynamic_cast<const SkinElementCode *>(element.data()))
        report(code->code, SearchResult::Code, tr("Code: %1").arg(highlight(code->code)));
    for (const SkinElementLogicBlockSPtr &block : std::as_const(element->logicBlocks)) {
        const QString property = skinLogicPropertyLabels.value(block->logicProperty);
        // Just these three properties have a new value that is searched as text. For blocks of
        // other properties the compare values below are still checked.
        if (block->logicProperty == SkinLogicText || block->logicProperty == SkinLogicExternalUrl
            || block->logicProperty == SkinLogicPdfFile) {
            for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions)) {
                const QString text =
                    tr("Logic Block (%1) - %2: %3")
                        .arg(property, logicValueLabel(block->logicProperty), highlight(excerpt(expression->newValue)));
                if (SearchResult *hit = report(expression->newValue, SearchResult::LogicValue, text))
                    hit->logicBlock = block;
            }
        }
        searchLogicCompareValues(element, block, comparesValueOf, results);
    }
    for (qsizetype i = 0; i < element->actions.size(); ++i) {
        const SkinElementAction &action = *element->actions.at(i);
        const QString source = skinSearchSourceLabel(action);
        const QString type = skinSearchTypeLabel(action);
        SearchResult *hit = nullptr;
        // A value that begins with a brace is not treated as a URL. Such an action also fits
        // neither of the branches below, so hit stays null for it.
        if ((action.type == ActionGoToUrl || action.type == ActionOpenNext)
            && !action.actionValue.startsWith(QLatin1Char('{'))) {
            hit = report(action.actionValue, SearchResult::ActionValue,
                         tr("Action (%1 -> %2) - URL: %3").arg(source, type, highlight(excerpt(action.actionValue))));
        } else if (action.type == ActionSetValue) {
            hit = report(
                action.actionValue, SearchResult::ActionValue,
                tr("Action (%1 -> %2) - Action Value: %3").arg(source, type, highlight(excerpt(action.actionValue))));
        } else if (action.type == ActionSetVariableValue) {
            // The assigned value is in actionValue2 here; the target holds the variable's name and
            // belongs to searchVariableReferences().
            hit = report(
                action.actionValue2, SearchResult::ActionValue2,
                tr("Action (%1 -> %2) - Action Value: %3").arg(source, type, highlight(excerpt(action.actionValue2))));
        }
        if (hit)
            hit->actionIndex = int(i);
        searchFilterCompareValues(element, i, comparesValueOf, results);
    }
}

// Covers the places where tags are stored or compared: filter tags and table rows of a cloner, the
// marker tag, and conditions whose trigger passes comparesTagOf(). It reports and does not
// rewrite, whatever the mode.
void WzSkinSearch::searchTags(const SkinElementSPtr &element, QList<SearchResult *> &results)
{
    const auto report = [&](const QString &field, int kind, const QString &text) -> SearchResult * {
        return matches(field, false) ? addElementResult(element, text, kind, results) : nullptr;
    };
    if (const auto *cloner = dynamic_cast<const SkinElementCloner *>(element.data())) {
        for (const QString &tag : cloner->clonerFilterTags()) {
            if (SearchResult *hit = report(tag, SearchResult::FilterTag, tr("Filter Tag: %1").arg(highlight(tag))))
                hit->tag = tag;
        }
        for (const QString &row : cloner->clonerTitles()) {
            const QString tag = pipeFieldFirst(row);
            if (SearchResult *hit = report(tag, SearchResult::TableTag, tr("Table Tag: %1").arg(highlight(tag))))
                hit->tag = tag;
        }
    }
    if (const auto *marker = dynamic_cast<const SkinElementMarker *>(element.data())) {
        // A node ID that begins with a brace is not taken as a tag and gives no hit.
        if (!marker->nodeId().startsWith(QLatin1Char('{')))
            report(marker->nodeId(), SearchResult::MarkerTag, tr("Marker Tag: %1").arg(highlight(marker->nodeId())));
    }
    for (const SkinElementLogicBlockSPtr &block : std::as_const(element->logicBlocks))
        searchLogicCompareValues(element, block, comparesTagOf, results);
    for (qsizetype i = 0; i < element->actions.size(); ++i)
        searchFilterCompareValues(element, i, comparesTagOf, results);
}

// Shared by the Values and Tags checks, which differ just in the trigger test they pass in. Each
// matching condition gives its own hit, so a block with three matching conditions gives three, and
// the trigger is stored to tell hits of different triggers apart.
void WzSkinSearch::searchLogicCompareValues(const SkinElementSPtr &element, const SkinElementLogicBlockSPtr &block,
                                            bool (*triggerTested)(int), QList<SearchResult *> &results)
{
    for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions)) {
        for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions)) {
            if (!triggerTested(condition->logicTrigger) || !matches(condition->compareValue, false))
                continue;
            const QString text =
                tr("Logic Block (%1) - Trigger (%2) - Compare Value: %3")
                    .arg(skinLogicPropertyLabels.value(block->logicProperty),
                         skinLogicTriggerLabels.value(condition->logicTrigger), highlight(condition->compareValue));
            SearchResult *hit = addElementResult(element, text, SearchResult::LogicCompareValue, results);
            hit->logicBlock = block;
            hit->trigger = condition->logicTrigger;
        }
    }
}

// The counterpart for the filter of one action. The hit stores the action's position and not a
// pointer, so it designates the right action just as long as the element's action list is not
// reordered or shortened. The index must be valid, since at() does not accept one outside the
// list.
void WzSkinSearch::searchFilterCompareValues(const SkinElementSPtr &element, qsizetype actionIndex,
                                             bool (*triggerTested)(int), QList<SearchResult *> &results)
{
    const SkinElementAction &action = *element->actions.at(actionIndex);
    for (const SkinElementLogicExpressionSPtr &expression : std::as_const(action.filterExpressions)) {
        for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions)) {
            if (!triggerTested(condition->logicTrigger) || !matches(condition->compareValue, false))
                continue;
            const QString text =
                tr("Action (%1 -> %2) - Action Filter - Trigger (%3) - Compare Value: %4")
                    .arg(skinSearchSourceLabel(action), skinSearchTypeLabel(action),
                         skinLogicTriggerLabels.value(condition->logicTrigger), highlight(condition->compareValue));
            SearchResult *hit = addElementResult(element, text, SearchResult::ActionFilterCompareValue, results);
            hit->actionIndex = int(actionIndex);
            hit->trigger = condition->logicTrigger;
        }
    }
}

// Does not look at the scope: once called, it checks all parts of the variable that apply to its
// type. Whether the scope includes variables at all is answered by searchesVariables(), which
// should be asked first.
void WzSkinSearch::searchSkinVariable(SkinVariable *variable, QList<SearchResult *> &results)
{
    const auto report = [&](const QString &field, int kind, const QString &text) -> SearchResult * {
        return matches(field, false) ? addVariableResult(variable, text, kind, results) : nullptr;
    };
    report(variable->name, SearchResult::VariableName, tr("Variable Name: %1").arg(highlight(variable->name)));
    report(variable->description(), SearchResult::VariableDescription,
           tr("Variable Description: %1").arg(highlight(variable->description())));
    if (variable->type == SkinVariableText)
        report(variable->initValue, SearchResult::VariableInitValue,
               tr("Variable Init Value: %1").arg(highlight(variable->initValue)));
    const SkinElementLogicBlockSPtr block = variable->logicBlock;
    // A variable without a logic block is finished after its name, description and, for a text
    // variable, initial value.
    if (!block)
        return;
    bool logicReported = false;
    for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions)) {
        for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions)) {
            // As with elements, several conditions that name the variable give a single hit for
            // the block.
            if (logicReported)
                break;
            if (SearchResult *hit =
                    report(condition->variableName, SearchResult::LogicVariable,
                           tr("Logic Block - Variable in Condition: %1").arg(highlight(condition->variableName)))) {
                hit->logicBlock = block;
                logicReported = true;
            }
        }
    }
    if (variable->type == SkinVariableText) {
        for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions)) {
            const QString text =
                tr("Logic Block - %1: %2")
                    .arg(logicValueLabel(block->logicProperty), highlight(excerpt(expression->newValue)));
            if (SearchResult *hit = report(expression->newValue, SearchResult::LogicValue, text))
                hit->logicBlock = block;
        }
    }
    for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions)) {
        for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions)) {
            if (!comparesValueOf(condition->logicTrigger))
                continue;
            // The markers begin at %2. arg() assigns its strings to the markers in ascending
            // order, so %2 receives the trigger label and %3 the compare value.
            const QString text =
                tr("Logic Block - Trigger (%2) - Compare Value: %3")
                    .arg(skinLogicTriggerLabels.value(condition->logicTrigger), highlight(condition->compareValue));
            if (SearchResult *hit = report(condition->compareValue, SearchResult::LogicCompareValue, text)) {
                hit->logicBlock = block;
                hit->trigger = condition->logicTrigger;
            }
        }
    }
}

// Appends the hits of one element, without its children, in the order of the checks below.
// Everywhere runs all seven checks; any other scope runs the one that bears its name.
void WzSkinSearch::searchElement(const SkinElementSPtr &element, QList<SearchResult *> &results)
{
    const auto runs = [this](Scope own) { return scope == Everywhere || scope == own; };
    if (runs(Ids))
        searchIds(element, results);
    if (runs(Notes))
        searchNotes(element, results);
    if (runs(ActionTargets))
        searchActionTargets(element, results);
    if (runs(Elements))
        searchElementReferences(element, results);
    if (runs(Variables))
        searchVariableReferences(element, results);
    if (runs(Values))
        searchValues(element, results);
    if (runs(Tags))
        searchTags(element, results);
}

bool WzSkinSearch::searchesVariables() const
{
    return scope == Everywhere || scope == Variables || scope == Values;
}

// Goes through each subtree level by level: for A with children B and C, and D below B, the order
// is A, B, C, D. The children are read after the visit, so changes that visit makes to them are
// followed. The entries must not be null, and an element that also lies below another entry is
// visited twice.
template <typename Visit>
void WzSkinSearch::visitSubtrees(const QList<SkinElementSPtr> &elements, Visit visit)
{
    for (const SkinElementSPtr &top : elements) {
        QQueue<SkinElementSPtr> pending{{top}};
        while (!pending.isEmpty()) {
            const SkinElementSPtr element = pending.dequeue();
            visit(element);
            pending.append(element->children);
        }
    }
}

// Gives the elements their new IDs, from the map of old to new, and then updates the references
// within the same subtrees. The mode flags, scope and texts set here remain in force after the
// call, so a later search on the same object has to set its own.
void WzSkinSearch::renameElementIds(const QMap<QString, QString> &newIds, const QList<SkinElementSPtr> &elements)
{
    exactMatch = true;
    replaceMode = true;
    scope = Elements;
    m_renamedElements = elements;
    // Each element meets only the old IDs its fields name, so that renaming thousands of
    // elements is one walk over them, not one walk per ID.
    QHash<QString, QString> oldIdByKey;
    // The keys are folded because matches() ignores letter case; a lookup by the exact spelling
    // would miss fields that matches() accepts.
    for (auto pair = newIds.cbegin(); pair != newIds.cend(); ++pair)
        oldIdByKey.insert(pair.key().toCaseFolded(), pair.key());
    QList<SearchResult *> none; // replace mode reports nothing
    // Looks a field up among the old IDs and, if found, sets the search and replacement texts for
    // the checks that follow. On false both keep their earlier values, so a check must not be run
    // then. The text is simplified in the same way as in matches().
    const auto renameFrom = [&](const QString &text) {
        const auto found = oldIdByKey.constFind(text.simplified().toCaseFolded());
        if (found == oldIdByKey.cend())
            return false;
        searchText = *found;
        replaceText = newIds.value(*found);
        return true;
    };
    // The elements' own IDs first: a reference to a seek bar among them is known by its new ID.
    visitSubtrees(elements, [&](const SkinElementSPtr &element) {
        if (renameFrom(element->id()))
            searchIds(element, none);
    });
    visitSubtrees(elements, [&](const SkinElementSPtr &element) {
        // The names are collected before anything is rewritten. The values of all actions go in,
        // even where they are no IDs, because searchElementReferences() itself decides which
        // values it treats as such.
        QStringList named;
        for (const SkinElementActionSPtr &action : std::as_const(element->actions))
            named << action->actionTarget << action->actionValue;
        if (const auto *marker = dynamic_cast<const SkinElementMarker *>(element.data()))
            named << marker->normalCloneId() << marker->activeCloneId();
        QStringList relevant;
        for (const QString &text : std::as_const(named)) {
            if (renameFrom(text))
                relevant << searchText;
        }
        // Two actions with the same target would otherwise lead to two identical passes over the
        // element.
        relevant.removeDuplicates();
        relevant.sort(); // in the order of the map, as one walk per ID would go
        for (const QString &oldId : std::as_const(relevant)) {
            // Has to be called again for each ID, since the loop above left the texts set to the
            // last ID it found.
            renameFrom(oldId);
            searchElementReferences(element, none);
        }
    });
    // Releases the shared pointers and makes targetsSeekbar() rely on the skin's tree alone again.
    m_renamedElements.clear();
}

// The caller sets searchText and replaceText beforehand. With exactMatch, a field that holds a
// name must be that name as a whole, so speed does not touch speedMax. The scope has to be
// Variables: in Everywhere, searchVariableReferences() returns before it reaches the texts and
// external URLs, and their references would keep the old name.
void WzSkinSearch::replaceVariableReferences(const SkinElementSPtr &element)
{
    exactMatch = true;
    replaceMode = true;
    scope = Variables;
    QList<SearchResult *> none; // replace mode reports nothing
    searchVariableReferences(element, none);
}

void WzSkinSearch::replaceVariableReferencesBelow(const QList<SkinElementSPtr> &elements)
{
    visitSubtrees(elements, [this](const SkinElementSPtr &element) { replaceVariableReferences(element); });
}
