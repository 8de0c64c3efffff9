#pragma once

#include "skineditor/logic/edittable.h"

// The modifiers of one element: target, source, factor and offset per row. Edits are
// opened in ModifierEditor and leave the table as signals for the skin controller.
class ModifiersTable : public EditTable
{
    Q_OBJECT

public:
    ModifiersTable(const QSharedPointer<SkinModel2> &model, QWidget *window);

    void setElement(const SkinElementSPtr &element);
    // The element's modifiers at the selected rows, in the order they were selected.
    QList<SkinElementModifierSPtr> selectedModifiers() const;

signals:
    void signalCreateModifier(const SkinElementSPtr &element, const SkinElementModifierSPtr &modifier);
    void signalModifyModifier(const SkinElementSPtr &element, const SkinElementModifierSPtr &modified,
                              const SkinElementModifierSPtr &original);
    void signalRearrangeModifier(const SkinElementSPtr &element, const SkinElementModifierSPtr &modifier, int index);
    void signalDeleteModifier(const SkinElementSPtr &element, const SkinElementModifierSPtr &modifier);

public slots:
    void slotUpdateEditTable() override;
    void slotSendCommitModifier(const SkinElementModifierSPtr &modifier);

protected:
    QString cellText(int row, int column) override;
    void insertRow(int row) override;
    void insertRowAbove(int row) override;
    void deleteRow(int row) override;
    void moveRow(int from, int to) override;

private:
    SkinElementModifierSPtr modifierAt(int row) const;

    int m_editedRow = -1; // set while an editor opened from the table runs
};
