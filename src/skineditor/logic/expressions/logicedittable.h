#pragma once

#include "skin/skinelementlogicblock.h"
#include "skineditor/logic/tables/celleditortable.h"

#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>
#include <QWeakPointer>

class QAction;
class QMenu;
class PlaceholdersMenu;
class SkinModel2;
struct LogicConditionRule;

// The conditions of one logic expression, edited in place: a trigger menu, a list of
// comparisons, a value editor chosen by the trigger and a list of operations open over
// the clicked cell. Every change is reported with signalEdited; nothing reaches the skin.
class LogicEditTable : public CellEditorTable
{
    Q_OBJECT

public:
    explicit LogicEditTable(const QSharedPointer<SkinModel2> &model, QWidget *parent = nullptr);
    ~LogicEditTable() override;

    void setExpression(const SkinElementLogicExpressionSPtr &expression);
    SkinElementLogicExpressionSPtr expression() const { return m_expression; }

    void copyConditions(bool cut);
    void pasteConditions();

    QMenu *triggerMenu() const { return m_triggerMenu; }

signals:
    void signalEdited();

public slots:
    void showContextMenu(QPoint pos) override;
    void slotTriggerEdited();
    void slotComparisonEdited();
    void slotValueEdited();
    void slotOperationEdited();
    void slotInsertPlaceholder(const QString &placeholder);

protected:
    QString cellText(int row, int column) override;
    QPixmap *cellPixmap(int row, int column, int &placement, QString &toolTip) override;
    void insertRow(int row) override;
    void deleteRow(int row) override;
    void moveRow(int from, int to) override;
    void cellClicked(int row, int column) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTriggerMenu(const QSharedPointer<SkinModel2> &model);
    SkinElementLogicConditionSPtr conditionAt(int row) const;
    SkinElementLogicConditionSPtr editedCondition() const { return conditionAt(editedRow()); }
    void openValueEditor(const SkinElementLogicCondition &condition, const LogicConditionRule &rule);
    void rowsChanged();
    // The value editor's edit entries with the skin's placeholders below them.
    void showValueEditorMenu(QMenu *standardMenu, QPoint globalPos);
    bool variableIsMissing(const SkinElementLogicCondition &condition) const;

    QWeakPointer<SkinModel2> m_model;
    SkinElementLogicExpressionSPtr m_expression;
    QMenu *m_triggerMenu = nullptr;
    QMenu *m_mouseTriggerMenu = nullptr;
    QAction *m_activeTriggerAction = nullptr;
    EditTableComboBox *m_comparisonEditor = nullptr;
    EditTableComboBox *m_valueComboEditor = nullptr;
    EditTableDoubleSpinBox *m_valueSpinEditor = nullptr;
    EditTableLineEdit *m_valueLineEditor = nullptr;
    EditTableComboBox *m_operationEditor = nullptr;
    PlaceholdersMenu *m_placeholders = nullptr;
    QPixmap m_warningPixmap;
    bool m_spinEditorShown = false;
    bool m_valueIsNumber = false;
};
