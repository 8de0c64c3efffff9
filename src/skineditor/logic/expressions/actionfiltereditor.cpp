/*
 * Builds the dialog that edits an action's filter as a column of ExpressionBlock widgets, one for
 * each expression. The caller's list is changed directly through m_filter, which the dialog does
 * not own and which must outlive it. Adding appends to the list and then makes the block, while
 * deletion starts in the block, which removes its expression and reports back through
 * signalDeleted. Rejecting the dialog undoes nothing here.
 */
#include "skineditor/logic/expressions/actionfiltereditor.h"

#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinelementlogicexpression.h"
#include "skineditor/logic/expressions/expressionblock.h"
#include "skineditor/logic/expressions/logicclipboard.h"
#include "skineditor/logic/expressions/logicdialogparts.h"
#include "skineditor/logic/expressions/logicpropertyforms.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int filterDialogFilterEditorMinimumWidth = 720;
constexpr int filterDialogFilterEditorScrollHeight = 180;
constexpr int filterDialogFilterEditorGroupStretch = 2;
} // namespace

ActionFilterEditor::ActionFilterEditor(const QSharedPointer<SkinModel2> &model,
                                       QList<SkinElementLogicExpressionSPtr> *filter,
                                       const SkinElementSPtr &ownerElement, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_filter(filter)
    , m_ownerElement(ownerElement)
{
    setWindowTitle(tr("Action Filter"));
    setMinimumWidth(filterDialogFilterEditorMinimumWidth);
    auto *main = new QVBoxLayout(this);
    auto *group = new QGroupBox(tr("Execute action if:"));
    auto *groupLayout = new QVBoxLayout(group);
    auto *header = new QHBoxLayout;
    header->addStretch();
    QPushButton *add = logicIconButton(this, QStringLiteral(":/images/actions/add.png"), tr("Add Expression"));
    connect(add, &QPushButton::clicked, this, &ActionFilterEditor::addClicked);
    header->addWidget(add);
    groupLayout->addLayout(header);
    // This call is handed m_expressionLayout, which is null until here. Blocks are inserted into
    // that layout, so the call must come before the first one is added.
    groupLayout->addWidget(logicExpressionArea(filterDialogFilterEditorScrollHeight, m_expressionLayout));

    // Read before addClicked puts a first expression into the list. Afterwards the filter would no
    // longer count as empty and Delete would be enabled for it.
    const bool wasEmpty = m_filter->isEmpty();
    if (wasEmpty) {
        addClicked();
    } else {
        for (const SkinElementLogicExpressionSPtr &expression : std::as_const(*m_filter))
            addExpressionBlock(expression);
    }
    main->addWidget(group, filterDialogFilterEditorGroupStretch);

    const LogicDialogButtons buttons = logicDialogButtons();
    QDialogButtonBox *box = buttons.box;
    m_deleteButton = buttons.deleteButton;
    m_copyButton = buttons.copyButton;
    m_pasteButton = buttons.pasteButton;
    m_deleteButton->setEnabled(!wasEmpty);
    connect(box, &QDialogButtonBox::accepted, this, &ActionFilterEditor::accept);
    connect(box, &QDialogButtonBox::rejected, this, &ActionFilterEditor::reject);
    connect(box, &QDialogButtonBox::clicked, this, &ActionFilterEditor::buttonClicked);
    main->addWidget(box);
}

// The expression must already be in the filter, because the block looks up its index there to
// decide whether it needs an "or" label.
void ActionFilterEditor::addExpressionBlock(const SkinElementLogicExpressionSPtr &expression)
{
    auto *block = new ExpressionBlock(m_model.toStrongRef(), expression, LogicActionFilterProperty, this, m_filter);
    connect(block, &ExpressionBlock::signalDeleted, this, &ActionFilterEditor::slotDeleted);
    // Keeps the layout's last item last: with three items in it, the block goes in at index 2.
    m_expressionLayout->insertWidget(m_expressionLayout->count() - 1, block);
    m_expressionBlocks.append(block);
}

void ActionFilterEditor::addClicked()
{
    if (!m_model.toStrongRef())
        return;
    auto expression = SkinElementLogicExpressionSPtr::create(nullptr, m_ownerElement);
    m_filter->append(expression);
    addExpressionBlock(expression);
}

void ActionFilterEditor::slotDeleted(ExpressionBlock *block)
{
    // By now the block has taken its expression out of the filter and scheduled its own deletion.
    // If it was the first, the next one moves to index 0 and has to hide its "or".
    m_expressionLayout->removeWidget(block);
    m_expressionBlocks.removeOne(block);
    for (ExpressionBlock *remaining : std::as_const(m_expressionBlocks))
        remaining->showOrLabel();
}

void ActionFilterEditor::accept()
{
    // An empty filter passes this loop, which lets the Delete button clear the list and then close
    // the dialog through accept.
    for (const SkinElementLogicExpressionSPtr &expression : std::as_const(*m_filter)) {
        if (expression->conditions.isEmpty()) {
            QMessageBox::warning(this, tr("Warning"),
                                 tr("This action filter contains expressions without conditions.\nPlease make sure "
                                    "that all expressions have at least one condition!"),
                                 QMessageBox::Ok);
            return;
        }
    }
    QDialog::accept();
}

void ActionFilterEditor::buttonClicked(QAbstractButton *button)
{
    if (button == m_deleteButton) {
        m_filter->clear();
        accept();
    } else if (button == m_copyButton) {
        slotCopyActionFilter();
    } else if (button == m_pasteButton) {
        slotPasteActionFilter();
    }
}

void ActionFilterEditor::slotCopyActionFilter()
{
    setLogicClipboardText(logicFilterText(*m_filter));
}

void ActionFilterEditor::slotPasteActionFilter()
{
    const QDomDocument document = logicClipboardDocumentOf(LogicBlockRoot);
    if (!m_model.toStrongRef() || document.isNull())
        return;
    HlxConfigSkinElementLogic pasted(document.documentElement());
    const QList<HlxConfigSkinElementLogicExpression *> expressions = pasted.expressions();
    // A last expression without conditions, such as the one a new filter starts with, is dropped
    // first, or accept would refuse the filter. It may be the only one, so the deletion is forced.
    if (!expressions.isEmpty() && !m_expressionBlocks.isEmpty()
        && m_expressionBlocks.last()->expression()->conditions.isEmpty())
        m_expressionBlocks.last()->deleteClicked(true);
    // Pasted expressions go behind the existing ones and replace none of them. The conditions are
    // filled in before the block is made, as its constructor hands the expression to the condition
    // table.
    for (HlxConfigSkinElementLogicExpression *node : expressions) {
        auto expression = SkinElementLogicExpressionSPtr::create(nullptr, m_ownerElement);
        expression->conditions = logicConditionsOf(node);
        m_filter->append(expression);
        addExpressionBlock(expression);
    }
}
