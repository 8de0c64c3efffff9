#pragma once

#include "skin/skinelementlogicblock.h"
#include "skineditor/logic/tables/celleditortable.h"

#include <QPixmap>
#include <QSharedPointer>
#include <QWeakPointer>

class SkinModel2;
class SkinVariable;

// The skin's variables, one row each, edited cell by cell. Every edit builds a new
// variable or a modified copy and hands it over in a signal that the property panel
// forwards to the skin controller; the table repaints from the model afterwards.
class VariablesTable : public CellEditorTable
{
    Q_OBJECT

public:
    VariablesTable(const QSharedPointer<SkinModel2> &model, QWidget *window, QWidget *parent = nullptr);

    void selectVariable(SkinVariable *variable);
    QList<SkinVariable *> selectedVariables() const;
    // "var%1" with the smallest free number.
    QString newVariableName() const;

    EditTableLineEdit *nameEditor() const { return m_nameEditor; }
    EditTableComboBox *typeEditor() const { return m_typeEditor; }
    EditTableDoubleSpinBox *numberEditor() const { return m_numberEditor; }

signals:
    void signalCreateVariable(SkinVariable *variable);
    void signalModifyVariable(SkinVariable *variable, SkinVariable *modified);
    void signalDeleteVariable(SkinVariable *variable);
    void signalDeleteAllVariables();
    void signalRearrangeVariable(int oldIndex, int newIndex);
    void signalFindVariable(SkinVariable *variable, bool rename);
    void signalCutCopy(bool cut);
    void signalPaste();
    void signalCreateVariableLogicBlock(SkinVariable *variable, const SkinElementLogicBlockSPtr &block);
    void signalModifyVariableLogicBlock(SkinVariable *variable, const SkinElementLogicBlockSPtr &block);
    void signalRemoveVariableLogicBlock(SkinVariable *variable);
    void signalBeginUndoMacro(const QString &text);
    void signalEndUndoMacro();

public slots:
    void slotUpdateEditTable();
    void slotNameEdited();
    void slotTypeEdited();
    void slotInitValueEdited();
    void slotDescriptionEdited();
    void showContextMenu(QPoint pos) override;
    void emitCreateLogicBlock(const SkinElementLogicBlockSPtr &block);
    void emitModifyLogicBlock(const SkinElementLogicBlockSPtr &block);
    void emitRemoveLogicBlock(const SkinElementLogicBlockSPtr &block);

protected:
    QString cellText(int row, int column) override;
    QPixmap *cellPixmap(int row, int column, int &placement, QString &toolTip) override;
    int cellCheckState(int row, int column) override;
    void insertRow(int row) override;
    void insertRowAbove(int row) override;
    void deleteRow(int row) override;
    void moveRow(int from, int to) override;
    void cellClicked(int row, int column) override;
    void cellPixmapClicked(int row, int column) override;

private:
    SkinVariable *variableAt(int row) const;
    SkinVariable *editedVariable() const { return variableAt(editedRow()); }
    // A copy of the variable with one change, handed over as a modification.
    void sendModified(SkinVariable *variable, const std::function<void(SkinVariable &)> &change);
    SkinVariable *createNewVariable();
    void openNameEditor(int row);
    void chooseSource(SkinVariable *variable);
    void openLogicEditor(SkinVariable *variable);

    QWeakPointer<SkinModel2> m_model;
    QWidget *m_window;
    EditTableLineEdit *m_nameEditor;
    EditTableComboBox *m_typeEditor;
    EditTableDoubleSpinBox *m_numberEditor;
    EditTableComboBox *m_booleanEditor;
    EditTableLineEdit *m_textEditor;
    EditTableLineEdit *m_descriptionEditor;
    SkinVariable *m_nameVariable = nullptr; // the variable whose name editor is open
    QPixmap m_userDataPixmap;
    QPixmap m_hotspotPixmap;
    QPixmap m_animationPixmap;
    QPixmap m_logicPixmap;
    QPixmap m_logicActivePixmap;
    QPixmap m_logicAdditivePixmap;
    QPixmap m_warningPixmap;
};
