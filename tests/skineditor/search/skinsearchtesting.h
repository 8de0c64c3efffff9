/*
 * Builds a small skin in which the word "count" turns up in many kinds of field, and writes a
 * search's hits as short strings that tests can compare. The constructor of SearchFixture adds the
 * elements, then the variables they refer to, and collects the warnings last. The helpers for
 * actions and conditions append to the object they are given and return the new part, so a test
 * can extend the skin afterwards. The lines that tests expect depend on the order in which things
 * are added here.
 */
#pragma once

// The skin that the search tests look through, and the hits of a search written as one
// line per element or variable ("title:26,2" lists the kinds of an element's hits in order;
// "$count:32" those of the variable count).

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skineditor/search/searchresult.h"
#include "support/skineditortesting.h"

constexpr int SearchTestActionGoToUrl = 7;
constexpr int SearchTestActionShow = 16; // aims at an element
constexpr int SearchTestActionSetValue = 45;
constexpr int SearchTestTriggerVariable = 18;

// The action goes to the end of the element's list, so the order of calls gives its index: the
// first call for btnCount makes action 0, the second action 1. The source is fixed at 1, the
// number by which the test of the hit texts looks up its label.
inline SkinElementActionSPtr addSearchAction(const SkinElementSPtr &element, int type, const QString &target,
                                             const QString &value = QString(), const QString &value2 = QString())
{
    auto action = SkinElementActionSPtr::create(element);
    action->type = type;
    action->source = 1;
    action->actionTarget = target;
    action->actionValue = value;
    action->actionValue2 = value2;
    element->actions.append(action);
    return action;
}

// An expression with one variable condition, appended to the block.
inline SkinElementLogicConditionSPtr addVariableCondition(const SkinElementLogicBlockSPtr &block,
                                                          const QString &newValue, const QString &variable,
                                                          const QString &compareValue)
{
    auto expression = SkinElementLogicExpressionSPtr::create();
    expression->newValue = newValue;
    auto condition = SkinElementLogicConditionSPtr::create(expression);
    condition->logicTrigger = SearchTestTriggerVariable;
    condition->variableName = variable;
    condition->compareValue = compareValue;
    expression->addCondition(condition);
    block->addExpression(expression);
    return condition;
}

// Top level: title (text), btnCount (rectangle), list (cloner with the text inner), marker;
// the variables count (number) and label (text, with a logic block).
struct SearchFixture
{
    SearchFixture()
    {
        fillSkinVocabulary();
        title = addElement<SkinElementText>(model, QStringLiteral("title"));
        title->setText(QStringLiteral("Count: $(*count) items"));
        title->notes = QStringLiteral("shows count");
        // With this type the variable's name stands in the target and the new value in
        // actionValue2, so actionValue stays empty.
        addSearchAction(title, SkinElementAction::SetVariableValueType, QStringLiteral("count"), QString(),
                        QStringLiteral("5"));
        auto textBlock = SkinElementLogicBlockSPtr::create(title, SkinLogicText);
        addVariableCondition(textBlock, QStringLiteral("$(*count) left"), QStringLiteral("count"), QStringLiteral("3"));
        title->logicBlocks.append(textBlock);

        button = addElement<SkinElementRectangle>(model, QStringLiteral("btnCount"));
        addSearchAction(button, SearchTestActionGoToUrl, QString(), QStringLiteral("http://count.example"));
        addSearchAction(button, SearchTestActionShow, QStringLiteral("title"));

        list = addElement<SkinElementCloner>(model, QStringLiteral("list"));
        // The bars separate tag, title and description. The word sits in the title of the first
        // entry and the description of the second, which gives two hits, 17 and 18.
        list->setClonerTitles({QStringLiteral("a|Count title|desc"), QStringLiteral("b|Other|count desc")});
        list->setClonerFilterTags({QStringLiteral("count"), QStringLiteral("x")});
        marker = addElement<SkinElementMarker>(model, QStringLiteral("marker"));
        marker->setNodeId(QStringLiteral("count"));
        marker->setNormalCloneId(QStringLiteral("title"));
        // As a child of list, inner comes after marker when the skin is walked breadth first.
        inner = addElement<SkinElementText>(model, QStringLiteral("inner"), list);
        inner->setText(QStringLiteral("count"));

        count = addVariable(model, QStringLiteral("count"));
        count->setDescription(QStringLiteral("the count"));
        label = addVariable(model, QStringLiteral("label"), SkinVariableText);
        label->initValue = QStringLiteral("count me");
        label->logicBlock = SkinElementLogicBlockSPtr::create(label);
        addVariableCondition(label->logicBlock, QStringLiteral("count is $(*count)"), QStringLiteral("count"),
                             QStringLiteral("count"));
        // Runs last because title and label refer to the variable count, which does not exist
        // until the lines above have added it.
        model->collectElementWarnings();
        model->collectVariableWarnings();
    }

    SkinModel2SPtr model = SkinModel2::create();
    QSharedPointer<SkinElementText> title;
    QSharedPointer<SkinElementRectangle> button;
    QSharedPointer<SkinElementCloner> list;
    QSharedPointer<SkinElementMarker> marker;
    QSharedPointer<SkinElementText> inner;
    SkinVariable *count = nullptr;
    SkinVariable *label = nullptr;
};

// "id:kind,kind" for an element's hits, "$name:kind" for a variable's.
inline QString searchHitsLine(const QList<SearchResult *> &hits)
{
    if (hits.isEmpty())
        return QString();
    QStringList kinds;
    for (const SearchResult *hit : hits)
        kinds << QString::number(hit->kind);
    // The first hit names the owner for the whole line, so the hits passed in must all belong to
    // one element or one variable. A hit without an element must have its variable set.
    const QString owner =
        hits.first()->element ? hits.first()->element->id() : QLatin1Char('$') + hits.first()->variable->name;
    return owner + QLatin1Char(':') + kinds.join(QLatin1Char(','));
}
