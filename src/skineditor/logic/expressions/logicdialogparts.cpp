/*
 * Builds the widgets that the logic dialogs have in common and reads the conditions of a clipboard
 * expression into condition objects. The functions keep no state between calls. Widgets are
 * created without a parent, so the caller must put them into a layout or parent them, and it also
 * connects their signals.
 */
#include "skineditor/logic/expressions/logicdialogparts.h"

#include "config/hlxconfigskinelementlogiccondition.h"
#include "config/hlxconfigskinelementlogicexpression.h"
#include "image/widgets/wzhidpipixmap.h"
#include "skineditor/logic/expressions/logicclipboard.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int LogicIconButtonSize = 20;
constexpr int LogicIconButtonWidth = 25;
constexpr int LogicAreaStretch = 10;

QString logicDialogText(const char *text)
{
    return QCoreApplication::translate("LogicEditor", text);
}
} // namespace

QPushButton *logicIconButton(const QWidget *owner, const QString &icon, const QString &toolTip)
{
    auto *button = new QPushButton;
    button->setIcon(QIcon(hiDpiPixmap(owner, icon, QSize(LogicIconButtonSize, LogicIconButtonSize))));
    button->setToolTip(toolTip);
    button->setMaximumWidth(LogicIconButtonWidth);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QScrollArea *logicExpressionArea(int minimumHeight, QVBoxLayout *&layout)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(minimumHeight);
    auto *container = new QWidget;
    layout = new QVBoxLayout(container);
    // The stretch stays the last item, so blocks go in at count() - 1: the first one at index 0.
    // Appending after it would push a block to the bottom.
    layout->addStretch(LogicAreaStretch);
    scroll->setWidget(container);
    return scroll;
}

LogicDialogButtons logicDialogButtons()
{
    LogicDialogButtons buttons;
    buttons.box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Buttons in the reset role trigger neither accepted nor rejected, so a dialog has to handle
    // these three through the clicked signal.
    buttons.deleteButton = buttons.box->addButton(logicDialogText("Delete"), QDialogButtonBox::ResetRole);
    buttons.copyButton = buttons.box->addButton(logicDialogText("Copy"), QDialogButtonBox::ResetRole);
    buttons.pasteButton = buttons.box->addButton(logicDialogText("Paste"), QDialogButtonBox::ResetRole);
    // Push buttons in a dialog are auto-default, so without this Enter could trigger one of these
    // instead of OK.
    for (QPushButton *button : {buttons.deleteButton, buttons.copyButton, buttons.pasteButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Paste is offered when the clipboard holds a block at the moment the dialog opens.
    buttons.pasteButton->setEnabled(logicClipboardHolds(LogicBlockRoot));
    return buttons;
}

QList<SkinElementLogicConditionSPtr> logicConditionsOf(HlxConfigSkinElementLogicExpression *node)
{
    QList<SkinElementLogicConditionSPtr> conditions;
    for (HlxConfigSkinElementLogicCondition *conditionNode : node->conditions()) {
        // Each node gets its own condition object, so the caller may keep the list without sharing
        // conditions between expressions.
        auto condition = SkinElementLogicConditionSPtr::create();
        condition->readConfig(conditionNode);
        conditions.append(condition);
    }
    return conditions;
}
