/*
 * Lets the user edit a modifier's target, source, factor and offset, and hands over a newly built
 * modifier by signal, leaving the one it was opened with untouched. The label tables turn stored
 * type and source numbers into translated words, both for the boxes and for callers of the two
 * name functions. The constructor fills the boxes in display order before it loads existing
 * values; accept commits pending typing, reads the boxes and emits before the dialog closes.
 */
#include "skineditor/logic/modifiereditor.h"

#include "skin/skinelementmodifier.h"
#include "widgets/editors/wzpendingedit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The table and the editor share the property panel's words.
constexpr const char *LabelContext = "SkinProperties";

// QT_TRANSLATE_NOOP3 expands to a braced pair of source and comment, so the fields must stay in
// this order.
struct Label
{
    const char *source;
    const char *comment; // "modifier"; none for "None"
};

// The position is the stored type number, for example 5 for "Move X". Reordering the entries would
// relabel existing modifiers; use typeOrder to change the display.
const Label typeLabels[] = {
    QT_TRANSLATE_NOOP3("SkinProperties", "None", nullptr),
    QT_TRANSLATE_NOOP3("SkinProperties", "Rotate", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Scale", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Scale X", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Scale Y", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Move X", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Move Y", "modifier"),
};

// Indexed by the stored source number in the same way, with sourceOrder setting the display order.
const Label sourceLabels[] = {
    QT_TRANSLATE_NOOP3("SkinProperties", "None", nullptr),
    QT_TRANSLATE_NOOP3("SkinProperties", "Pan", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Pan North", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "cos(Pan)", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Tilt", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "cos(Tilt)", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "FoV", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "tan(FoV)", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Zoom", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Mouse X", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Mouse Y", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Loading", "modifier"),
    QT_TRANSLATE_NOOP3("SkinProperties", "Roll", "modifier"),
};

// N is deduced from the table, so the range check follows its length. A number outside it gives an
// empty string.
template <std::size_t N>
QString labelOf(const Label (&labels)[N], int value)
{
    if (value < 0 || value >= int(N))
        return {};
    return QCoreApplication::translate(LabelContext, labels[value].source, labels[value].comment);
}

// Box orders of the editor.
const int typeOrder[] = {0, 5, 6, 2, 3, 4, 1};
// These are stored numbers, not positions: 12 (Roll) comes right after 6 (FoV). A source added to
// sourceLabels has to be listed here too, or the box will not offer it for new modifiers.
const int sourceOrder[] = {0, 1, 2, 4, 6, 12, 3, 5, 7, 8, 9, 10, 11};

constexpr double FactorLimit = 999;
constexpr int FactorDecimals = 3;
constexpr double OffsetLimit = 9999;
constexpr int OffsetDecimals = 1;
// The most decimals showNumber may give a box, however many digits the stored value has.
constexpr int MostDecimals = 6;

// Selects the item of value; a value the box does not know gets an item of its own,
// so that accepting the dialog unchanged keeps it.
void selectValue(QComboBox *box, int value)
{
    // Searches by item data because the position in the box differs from the stored number.
    int index = box->findData(value);
    if (index < 0) {
        box->addItem(QString::number(value), value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// Shows a stored number as it is: the box grows its range and decimals where the
// stored value needs more than a new modifier offers.
void showNumber(QDoubleSpinBox *box, float value)
{
    const QString shortest = QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
    const qsizetype point = shortest.indexOf(QLatin1Char('.'));
    // In exponent notation the digits after the point do not tell how many decimals are needed, so
    // the box then keeps its setting.
    const bool plain = !shortest.contains(QLatin1Char('e'));
    // Decimals only grow: 0.0625 has four digits after the point and raises the factor box from 3
    // to 4, while 0.5 leaves it at 3.
    if (plain && point >= 0)
        box->setDecimals(qBound(box->decimals(), int(shortest.size() - point - 1), MostDecimals));
    // Rounded up to a whole number and applied to both signs, so a factor of 1200.5 widens the
    // range to -1201 to 1201.
    const double limit = std::ceil(std::abs(double(value)));
    if (limit > box->maximum()) {
        box->setRange(-limit, limit);
    }
    // Has to come last, since the spin box rounds to its decimals and clamps to its range when the
    // value is set.
    box->setValue(value);
}

} // namespace

QString modifierTypeName(int type)
{
    return labelOf(typeLabels, type);
}

QString modifierSourceName(int source)
{
    return labelOf(sourceLabels, source);
}

ModifierEditor::ModifierEditor(const SkinElementSPtr &element, const SkinElementModifierSPtr &existing, QWidget *parent)
    : QDialog(parent)
    , m_element(element)
{
    setWindowTitle(tr("Modifier Settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *group = new QGroupBox(tr("Modifier"), this);
    auto *grid = new QGridLayout(group);

    m_target = new QComboBox(group);
    for (int type : typeOrder)
        m_target->addItem(modifierTypeName(type), type);
    m_source = new QComboBox(group);
    for (int source : sourceOrder)
        m_source->addItem(modifierSourceName(source), source);
    m_factor = new QDoubleSpinBox(group);
    m_factor->setRange(-FactorLimit, FactorLimit);
    m_factor->setDecimals(FactorDecimals);
    // A new modifier starts with factor 1 and offset 0; load replaces both when there is an
    // existing one.
    m_factor->setValue(1);
    m_offset = new QDoubleSpinBox(group);
    m_offset->setRange(-OffsetLimit, OffsetLimit);
    m_offset->setDecimals(OffsetDecimals);
    m_offset->setValue(0);

    const auto addRow = [grid, group](int row, const QString &label, QWidget *field) {
        auto *name = new QLabel(label, group);
        name->setBuddy(field);
        grid->addWidget(name, row, 0);
        grid->addWidget(field, row, 1);
    };
    addRow(0, tr("Target:"), m_target);
    addRow(1, tr("Source:"), m_source);
    addRow(2, tr("Factor:"), m_factor);
    addRow(3, tr("Offset:"), m_offset);
    grid->setRowStretch(4, 1);
    layout->addWidget(group);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ModifierEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ModifierEditor::reject);
    layout->addWidget(buttons);

    // Runs after the boxes are filled, because selectValue would add a bare number for every value
    // it cannot find.
    if (existing)
        load(*existing);
    m_typing = new WzPendingEdits(this);
}

void ModifierEditor::load(const SkinElementModifier &modifier)
{
    selectValue(m_target, modifier.type);
    selectValue(m_source, modifier.source);
    showNumber(m_factor, modifier.factor);
    showNumber(m_offset, modifier.offset);
}

void ModifierEditor::accept()
{
    // A number the field did not take stops OK and is named: the value shown before is no
    // answer the user gave.
    if (!m_typing->commit())
        return;
    // A fresh object rather than a change in place, so the receiver can still compare or replace
    // the original.
    auto modifier = SkinElementModifierSPtr::create(m_element);
    // Takes the item data, not the index: the second entry of the target box is type 5.
    modifier->type = m_target->currentData().toInt();
    modifier->source = m_source->currentData().toInt();
    modifier->factor = float(m_factor->value());
    modifier->offset = float(m_offset->value());
    // Emitted even when target or source is None, which ModifiersTable treats as a request to
    // delete. It comes before the dialog closes, while the table still knows the edited row.
    emit signalCommitModifier(modifier);
    QDialog::accept();
}
