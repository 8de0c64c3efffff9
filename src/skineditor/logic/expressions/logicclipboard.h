#pragma once

#include "skin/skinelementlogicblock.h"

#include <QDomDocument>
#include <QList>
#include <QString>

// The logic editor's clipboard documents: plain text holding an XML document without
// declaration, a "conditions" root for conditions and a "logicblock" root for logic blocks
// and action filters. Anything else on the clipboard is ignored.

inline const QString LogicConditionsRoot = QStringLiteral("conditions");
inline const QString LogicBlockRoot = QStringLiteral("logicblock");

// The document of the text when it parses and has that root; a null document otherwise.
QDomDocument logicClipboardDocument(const QString &text, const QString &root);
// Whether the system clipboard now holds a document with that root.
bool logicClipboardHolds(const QString &root);
// The system clipboard's document with that root, or a null document.
QDomDocument logicClipboardDocumentOf(const QString &root);

// The conditions document of the conditions, in the given order.
QString logicConditionsText(const QList<SkinElementLogicConditionSPtr> &conditions);
// A condition for every child element of the root, whatever its tag.
QList<SkinElementLogicConditionSPtr> logicConditionsFromDocument(const QDomDocument &document);

// The logic block document of a block.
QString logicBlockText(const SkinElementLogicBlock &block);
// The logic block document of an action filter: a block of the filter's expressions with
// the settings of a new block and no logic property.
QString logicFilterText(const QList<SkinElementLogicExpressionSPtr> &filter);

// Puts text on the system clipboard.
void setLogicClipboardText(const QString &text);
