#pragma once

#include "skin/skinelement.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class WzPendingEdits;

// Labels of a modifier's target (what it changes) and source (what drives it), as the
// modifiers table and the editor show them; empty for an unknown value.
QString modifierTypeName(int type);
QString modifierSourceName(int source);

// The "Modifier Settings" dialog for one modifier of an element: a new one when
// existing is null. OK emits the modifier it builds; the caller decides what to do.
class ModifierEditor : public QDialog
{
    Q_OBJECT

public:
    ModifierEditor(const SkinElementSPtr &element, const SkinElementModifierSPtr &existing, QWidget *parent = nullptr);

    QComboBox *targetBox() const { return m_target; }
    QComboBox *sourceBox() const { return m_source; }
    QDoubleSpinBox *factorBox() const { return m_factor; }
    QDoubleSpinBox *offsetBox() const { return m_offset; }

signals:
    void signalCommitModifier(const SkinElementModifierSPtr &modifier);

public slots:
    void accept() override;

private:
    void load(const SkinElementModifier &modifier);

    SkinElementSPtr m_element;
    QComboBox *m_target = nullptr;
    QComboBox *m_source = nullptr;
    QDoubleSpinBox *m_factor = nullptr;
    QDoubleSpinBox *m_offset = nullptr;
    WzPendingEdits *m_typing = nullptr;
};
