#pragma once

#include "skin/skinelementlogicblock.h"

#include <QString>

class HlxConfigSkinElementLogicExpression;
class QDialogButtonBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Pieces the logic block and action filter dialogs and the expression blocks share.

// A flat icon button of the expression lists: at most 25 pixels wide, never default.
QPushButton *logicIconButton(const QWidget *owner, const QString &icon, const QString &toolTip);
// The scroll area of a dialog's expression blocks; layout receives the blocks, before the
// closing stretch that the area already holds.
QScrollArea *logicExpressionArea(int minimumHeight, QVBoxLayout *&layout);

// The buttons of a dialog's box: Delete, Copy and Paste in the reset role, then OK and Cancel.
struct LogicDialogButtons
{
    QDialogButtonBox *box = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *copyButton = nullptr;
    QPushButton *pasteButton = nullptr;
};
LogicDialogButtons logicDialogButtons();

// The conditions of a clipboard expression, read in order.
QList<SkinElementLogicConditionSPtr> logicConditionsOf(HlxConfigSkinElementLogicExpression *node);
