#pragma once

#include "skin/skinelementlogicblock.h"
#include "skineditor/logic/expressions/logicpropertyforms.h"

#include <QLabel>
#include <QSharedPointer>
#include <QWeakPointer>
#include <QWidget>

class LogicEditTable;
class QDoubleSpinBox;
class QHBoxLayout;
class QPushButton;
class SkinModel2;

// The label of a new-value field; in additive mode a delta in front says the value is an
// offset from the element's own.
class DeltaLabel : public QLabel
{
    Q_OBJECT

public:
    explicit DeltaLabel(const QString &text, QWidget *parent = nullptr);
    void setDelta(bool on);

private:
    QString m_baseText;
};

// One logic expression: its conditions in an embedded conditions table and, for a logic
// block, its new value in fields that suit the block's property. The block edits the
// expression in place; the dialog that owns the expressions decides whether edits count.
// With the property LogicActionFilterProperty it is an expression of an action filter,
// which lives in the filter list given and has no new value.
class ExpressionBlock : public QWidget
{
    Q_OBJECT

public:
    ExpressionBlock(const QSharedPointer<SkinModel2> &model, const SkinElementLogicExpressionSPtr &expression,
                    int logicProperty, QWidget *parent = nullptr,
                    QList<SkinElementLogicExpressionSPtr> *filter = nullptr);

    SkinElementLogicExpressionSPtr expression() const { return m_expression; }
    QSize firstValueSizeHint() const;
    QSize secondValueSizeHint() const;
    bool hasOrLabel() const { return m_orLabel; }
    bool isAdditiveDisplay() const { return m_additiveDisplay; }

    // The value fields, for the dialog's tests and alignment.
    QWidget *firstValueEditor() const { return m_first; }
    DeltaLabel *firstValueLabel() const { return m_firstLabel; }
    QLabel *orLabel() const { return m_orLabel; }

signals:
    void signalMoveUp(ExpressionBlock *block);
    void signalMoveDown(ExpressionBlock *block);
    void signalDeleted(ExpressionBlock *block);
    void signalEdited();

public slots:
    void deleteClicked(bool force = false);
    void updateButtons();
    void showOrLabel();
    void setLogicMode(bool additiveMode, bool convertValues);
    void newValueEdited();
    void emitEdited();
    void moveUpClicked();
    void moveDownClicked();

private:
    // How a coordinate of a position or size is shown: a CSS text or a number.
    struct Coordinate
    {
        bool css = false;
        QString cssText;
        bool percent = false;
        double current = 0; // the element's own value, in its own unit
    };

    bool isFilter() const { return m_property == LogicActionFilterProperty; }
    SkinElementSPtr element() const;
    SkinVariable *variable() const;
    QList<SkinElementLogicExpressionSPtr> *ownerList() const;
    void buildValueRow(QHBoxLayout *row);
    void addValueField(QHBoxLayout *row, DeltaLabel *&label, const QString &text, QWidget *editor);
    QWidget *coordinateEditor(const Coordinate &coordinate, double minimum);
    QList<Coordinate> coordinates() const;
    void fillEditors();
    QString editorsText() const;
    void connectEditor(QWidget *editor);
    void shiftNumberField(QWidget *editor, double offset);

    QWeakPointer<SkinModel2> m_model;
    SkinElementLogicExpressionSPtr m_expression;
    int m_property;
    QList<SkinElementLogicExpressionSPtr> *m_filter;
    bool m_initialising = true;
    bool m_additiveDisplay = false;

    QLabel *m_orLabel = nullptr;
    LogicEditTable *m_conditions = nullptr;
    QPushButton *m_moveUp = nullptr;
    QPushButton *m_moveDown = nullptr;
    QPushButton *m_remove = nullptr;
    DeltaLabel *m_firstLabel = nullptr;
    DeltaLabel *m_secondLabel = nullptr;
    QWidget *m_first = nullptr;
    QWidget *m_second = nullptr;
};
