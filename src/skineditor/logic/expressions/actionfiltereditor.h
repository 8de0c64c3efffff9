#pragma once

#include "skin/skinelementlogicblock.h"

#include <QDialog>
#include <QList>
#include <QSharedPointer>
#include <QWeakPointer>

class ExpressionBlock;
class QAbstractButton;
class QPushButton;
class QVBoxLayout;
class SkinModel2;

// "Action Filter": edits the filter expressions of an action in place, in the action
// editor's own working copy; the action editor decides on accepted or rejected whether the
// changes stay. Delete empties the filter.
class ActionFilterEditor : public QDialog
{
    Q_OBJECT

public:
    ActionFilterEditor(const QSharedPointer<SkinModel2> &model, QList<SkinElementLogicExpressionSPtr> *filter,
                       const SkinElementSPtr &ownerElement, QWidget *parent = nullptr);

    const QList<ExpressionBlock *> &expressionBlocks() const { return m_expressionBlocks; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *copyButton() const { return m_copyButton; }
    QPushButton *pasteButton() const { return m_pasteButton; }

public slots:
    void addClicked();
    void slotDeleted(ExpressionBlock *block);
    void accept() override;
    void buttonClicked(QAbstractButton *button);
    void slotCopyActionFilter();
    void slotPasteActionFilter();

private:
    void addExpressionBlock(const SkinElementLogicExpressionSPtr &expression);

    QWeakPointer<SkinModel2> m_model;
    QList<SkinElementLogicExpressionSPtr> *m_filter;
    SkinElementSPtr m_ownerElement;
    QList<ExpressionBlock *> m_expressionBlocks;
    QVBoxLayout *m_expressionLayout = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_pasteButton = nullptr;
};
