/*
 * Declares a dialog that lists the expressions of one logic block as a row of widgets, next to a
 * default value and a transition. The constructor receives everything that identifies the block's
 * place: the element or variable, the property number and whether the block is new. Results leave
 * through signals that carry the block, so whoever opens the dialog has to connect them to store
 * anything.
 */
#pragma once

#include "skin/skinelementlogicblock.h"

#include <QDialog>
#include <QList>
#include <QSharedPointer>
#include <QWeakPointer>

class ExpressionBlock;
class HlxConfigSkinElementLogic;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SkinModel2;

// "Logic Block Settings": edits a deep copy of the logic block of one element property or
// of a skin variable. Only OK hands the copy on (as a create or a modify request) and only
// Delete asks to remove the block; Cancel drops the copy.
class LogicEditor : public QDialog
{
    Q_OBJECT

public:
    LogicEditor(const QSharedPointer<SkinModel2> &model, const SkinElementSPtr &element, SkinVariable *variable,
                int logicProperty, bool isNew, QWidget *parent = nullptr);

    // Shares the block under edit and is no snapshot: a change made through the returned pointer
    // is a change to the dialog's own block.
    SkinElementLogicBlockSPtr editedBlock() const { return m_block; }
    // Refers to the live list, so don't add, delete or move expressions while iterating over it.
    const QList<ExpressionBlock *> &expressionBlocks() const { return m_expressionBlocks; }
    void setModified(bool modified) { m_modified = modified; }

    // The controls, for the property panel and the tests.
    QComboBox *modeBox() const { return m_modeBox; }
    QLabel *defaultValueLabel() const { return m_defaultLabel; }
    QGroupBox *transitionGroup() const { return m_transitionGroup; }
    QCheckBox *transitionEnabledBox() const { return m_transitionEnabled; }
    QDoubleSpinBox *durationBox() const { return m_duration; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *copyButton() const { return m_copyButton; }

    void updateExpressionButtons();

signals:
    void signalCreateLogicBlock(const SkinElementLogicBlockSPtr &block);
    void signalModifyLogicBlock(const SkinElementLogicBlockSPtr &block);
    void signalRemoveLogicBlock(const SkinElementLogicBlockSPtr &block);

public slots:
    void addClicked();
    void accept() override;
    void buttonClicked(QAbstractButton *button);
    void slotEdited();
    void slotDeleted(ExpressionBlock *block);
    void slotMoveUp(ExpressionBlock *block);
    void slotMoveDown(ExpressionBlock *block);
    void slotTransitionChanged();
    void slotCopyLogicBlock();
    void slotPasteLogicBlock();
    void slotToggleLogicMode();

private:
    ExpressionBlock *addExpressionBlock(const SkinElementLogicExpressionSPtr &expression);
    void moveBlock(ExpressionBlock *block, int step);
    void buildDefaultValueRow(QHBoxLayout *row, int rightMargin);
    void addDefaultField(QHBoxLayout *row, const QString &caption, QWidget *field, bool second);
    void buildTransitionGroup(QVBoxLayout *layout, const SkinElementLogicBlock *existing);
    void setTransitionControls(bool enabled, int time, int timingFunction, int delay);
    bool transitionDiffers(const HlxConfigSkinElementLogic &pasted) const;

    // Held weakly, so the dialog doesn't keep the model alive; take a strong reference and test it
    // before each use.
    QWeakPointer<SkinModel2> m_model;
    SkinElementSPtr m_element;
    // A raw pointer, unlike the element above: the dialog has no share in the variable's lifetime.
    SkinVariable *m_variable;
    int m_property;
    SkinElementLogicBlockSPtr m_block;
    // The list doesn't own its widgets, so a block that is destroyed must also leave the list.
    QList<ExpressionBlock *> m_expressionBlocks;
    bool m_modified = false;
    // Has no default value, so the constructor must set it.
    bool m_isNew;

    QVBoxLayout *m_expressionLayout = nullptr;
    QComboBox *m_modeBox = nullptr;
    QLabel *m_defaultLabel = nullptr;
    QGroupBox *m_transitionGroup = nullptr;
    QCheckBox *m_transitionEnabled = nullptr;
    QDoubleSpinBox *m_duration = nullptr;
    QComboBox *m_easing = nullptr;
    QDoubleSpinBox *m_delay = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_pasteButton = nullptr;
};
