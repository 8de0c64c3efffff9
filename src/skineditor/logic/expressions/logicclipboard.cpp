/*
 * Turns logic conditions, logic blocks and action filters into XML text for the system clipboard,
 * and reads such text back. Writing builds a document and returns its text, which
 * setLogicClipboardText then puts on the clipboard. Reading passes through logicClipText and a
 * bounded XML reader under the same limits, both for the full parse and for the lighter test of
 * the root name.
 */
#include "skineditor/logic/expressions/logicclipboard.h"

#include "base/wzxmllimits.h"
#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinelementlogiccondition.h"
#include "config/hlxconfigskinelementlogicexpression.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QXmlStreamReader>

#include <optional>

namespace {
constexpr int logicClipLogicClipboardIndent = 2;
// No keyword: a copied filter has no logic property of its own.
constexpr int logicClipFilterLogicProperty = 100;

// The text as the bounded reader takes it, when it may be one of those documents at all.
std::optional<QByteArray> logicClipText(const QString &text)
{
    // The size counts UTF-16 units, and each unit takes at least one byte in UTF-8, so a text over
    // the limit here would be over it in bytes too and is turned away before the conversion.
    if (text.isEmpty() || text.size() > LogicClipboardXmlLimits.maxBytes)
        return std::nullopt;
    return text.toUtf8();
}
} // namespace

QDomDocument logicClipboardDocument(const QString &text, const QString &root)
{
    const std::optional<QByteArray> xml = logicClipText(text);
    QDomDocument document;
    // A wrong root counts as a failed parse: the caller gets a null document in both cases.
    if (!xml || !parseBoundedXml(*xml, LogicClipboardXmlLimits, &document, nullptr, nullptr, nullptr)
        || document.documentElement().tagName() != root)
        return {};
    return document;
}

bool logicClipboardHolds(const QString &root)
{
    // Asked whenever a menu shows: the root is looked at in one pass, and nothing is built.
    const std::optional<QByteArray> xml = logicClipText(QGuiApplication::clipboard()->text());
    if (!xml)
        return false;
    QString found;
    const bool read = walkBoundedXml(
        *xml, LogicClipboardXmlLimits,
        [&found](const QXmlStreamReader &reader) {
            // The first start element is the root; without the isEmpty test later elements would
            // overwrite its name.
            if (found.isEmpty() && reader.isStartElement())
                found = reader.qualifiedName().toString();
        },
        nullptr);
    return read && found == root;
}

QDomDocument logicClipboardDocumentOf(const QString &root)
{
    return logicClipboardDocument(QGuiApplication::clipboard()->text(), root);
}

QString logicConditionsText(const QList<SkinElementLogicConditionSPtr> &conditions)
{
    QDomDocument document;
    document.appendChild(document.createElement(LogicConditionsRoot));
    // QDom handles share their node, so what the conditions write through this wrapper of the root
    // element ends up in the document.
    HlxConfigSkinElementLogicExpression root(document.documentElement());
    for (const SkinElementLogicConditionSPtr &condition : conditions)
        condition->writeConfig(root.addCondition());
    return document.toString(logicClipLogicClipboardIndent);
}

QList<SkinElementLogicConditionSPtr> logicConditionsFromDocument(const QDomDocument &document)
{
    QList<SkinElementLogicConditionSPtr> conditions;
    // A null document has a null root element without children, so it gives an empty list.
    for (QDomElement child = document.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        HlxConfigSkinElementLogicCondition node(child);
        auto condition = SkinElementLogicConditionSPtr::create();
        condition->readConfig(&node);
        conditions.append(condition);
    }
    return conditions;
}

QString logicBlockText(const SkinElementLogicBlock &block)
{
    QDomDocument document;
    document.appendChild(document.createElement(LogicBlockRoot));
    HlxConfigSkinElementLogic root(document.documentElement());
    block.writeConfig(&root);
    return document.toString(logicClipLogicClipboardIndent);
}

QString logicFilterText(const QList<SkinElementLogicExpressionSPtr> &filter)
{
    SkinElementLogicBlock block(SkinElementSPtr(), logicClipFilterLogicProperty);
    for (const SkinElementLogicExpressionSPtr &expression : filter)
        block.addExpression(expression);
    return logicBlockText(block);
}

void setLogicClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
