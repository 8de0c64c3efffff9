/*
 * Decides which parts of a split value an edit has to send, and supplies the function pairs
 * through which panel fields read and fill their widgets. An invalid QVariant given to a show
 * function means the selected elements differ, and each kind of widget has its own way to look
 * undecided. The functions capture the widget by plain pointer, so they must not outlive it. They
 * do not block the widget's signals, so a caller that must not react to a shown value has to guard
 * itself.
 */
#include "skineditor/panel/skinpropertyfield.h"

#include "skineditor/panel/skinpropertywidgets.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/fields/wzanchorwidget.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/fields/wzfilelabeledit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextEdit>

#include <algorithm>

// The first target must be the active element, and field.split must be set unless the list is
// empty. Example: 1 is shown, the active element holds 1 and a second holds 2, with flag and four
// values alike; only the single value is sent.
QList<std::pair<SkinPropertyIds::PropertiesElements, QVariant>>
splitValueEdits(const SkinPropertyField &field, const QList<const SkinElement *> &targets)
{
    QList<std::pair<SkinPropertyIds::PropertiesElements, QVariant>> edits;
    if (targets.isEmpty())
        return edits;
    const SkinSplitParts &parts = *field.split;
    const SkinElement &active = *targets.first();
    // When the editor knows only the single value, flag and four values are taken from the active
    // element. Another target with a different flag then receives the active element's flag as
    // well.
    const SkinSplitValues shown = parts.edited
                                      ? parts.edited()
                                      : SkinSplitValues{field.widget.value(), parts.split.read(active).toBool(),
                                                        parts.values.read(active).toList()};
    constexpr int SplitValueCount = 4;
    const auto valuesDiffer = [&](const SkinElement &e) {
        const QVariantList stored = parts.values.read(e).toList();
        for (int i = 0; i < SplitValueCount; ++i) {
            // value(i) gives an invalid QVariant past the end of a list, so a stored list of three
            // differs from four shown values instead of being read out of bounds.
            if (shown.values.value(i) != stored.value(i))
                return true;
        }
        return false;
    };
    // A part goes when some element lacks it, so that a blank field of differing values
    // still reaches every element.
    const auto anyDiffers = [&](const auto &differs) { return std::any_of(targets.cbegin(), targets.cend(), differs); };
    if (anyDiffers([&](const SkinElement *e) { return field.element.read(*e) != shown.single; }))
        edits.append({field.id, shown.single});
    if (anyDiffers([&](const SkinElement *e) { return parts.split.read(*e).toBool() != shown.split; }))
        edits.append({parts.splitId, shown.split});
    if (anyDiffers([&](const SkinElement *e) { return valuesDiffer(*e); }))
        edits.append({parts.valuesId, shown.values});
    return edits;
}

namespace SkinPropertyWidgets {

namespace {

// An empty spin box stands for differing values. It steps first, so that typing the value
// it held before still reports a change.
void clearSpinText(QAbstractSpinBox *box)
{
    // With 5 in the box, the value moves to 6 before the text is cleared. Typing 5 is then a
    // change; without the step the box would still hold 5 and stay silent.
    box->stepBy(1);
    // The line edit is looked up as a child because QAbstractSpinBox gives only its subclasses
    // access to it.
    if (auto *edit = box->findChild<QLineEdit *>())
        edit->clear();
}

} // namespace

SkinPropertyWidgetAccess checkBox(QCheckBox *box)
{
    // A box still partially checked reads as false, so differing values cannot be told from
    // unchecked here.
    return {[box] { return QVariant(box->checkState() == Qt::Checked); },
            [box](const QVariant &v) {
                // Partially checked only to show differing values; a click then checks it.
                box->setTristate(!v.isValid());
                box->setCheckState(!v.isValid() ? Qt::PartiallyChecked : v.toBool() ? Qt::Checked : Qt::Unchecked);
            }};
}

SkinPropertyWidgetAccess spinBox(QSpinBox *box)
{
    return {[box] { return QVariant(box->value()); },
            [box](const QVariant &v) {
                if (v.isValid())
                    box->setValue(v.toInt());
                else
                    clearSpinText(box);
            }};
}

// Reading goes through the box's own text: a value of 0.30000000000000004 shown as 0.300 comes
// back as 0.3.
SkinPropertyWidgetAccess doubleSpinBox(QDoubleSpinBox *box)
{
    // A step may leave more digits than the box shows; the shown value is the one meant.
    return {[box] { return QVariant(box->valueFromText(box->textFromValue(box->value()))); },
            [box](const QVariant &v) {
                if (v.isValid())
                    box->setValue(v.toDouble());
                else
                    clearSpinText(box);
            }};
}

SkinPropertyWidgetAccess comboData(QComboBox *combo)
{
    // findData gives -1 for a number that no item carries, which leaves the box without a
    // selection, just as differing values do.
    return {[combo] { return combo->currentData(); },
            [combo](const QVariant &v) { combo->setCurrentIndex(v.isValid() ? combo->findData(v.toInt()) : -1); }};
}

SkinPropertyWidgetAccess comboIndex(QComboBox *combo)
{
    return {[combo] { return QVariant(combo->currentIndex()); },
            [combo](const QVariant &v) {
                const int index = v.isValid() ? v.toInt() : -1;
                // An index past the end selects nothing: with three items, 5 becomes -1.
                combo->setCurrentIndex(index < combo->count() ? index : -1);
            }};
}

SkinPropertyWidgetAccess comboText(QComboBox *combo)
{
    return {[combo] { return QVariant(combo->currentText()); },
            [combo](const QVariant &v) {
                const QString text = v.isValid() ? v.toString() : QString();
                // A valid empty text may match an item with empty text, whereas an invalid value
                // always selects nothing.
                const int index = text.isEmpty() && !v.isValid() ? -1 : combo->findText(text);
                combo->setCurrentIndex(index);
                // Comes after the index is set, since index -1 empties the edit field. A text that
                // is not among the items is then put back as if typed.
                if (combo->isEditable() && combo->currentText() != text)
                    combo->setEditText(text);
            }};
}

SkinPropertyWidgetAccess lineEdit(QLineEdit *edit)
{
    return {[edit] { return QVariant(edit->text()); },
            [edit](const QVariant &v) {
                // Replaced only when it differs, so the cursor stays where the user types.
                const QString text = v.isValid() ? v.toString() : QString();
                if (edit->text() != text)
                    edit->setText(text);
            }};
}

SkinPropertyWidgetAccess plainText(QTextEdit *edit)
{
    return {[edit] { return QVariant(edit->toPlainText()); },
            [edit](const QVariant &v) {
                const QString text = v.isValid() ? v.toString() : QString();
                // setPlainText would also discard the undo history, so equal text is left alone.
                if (edit->toPlainText() != text)
                    edit->setPlainText(text);
            }};
}

SkinPropertyWidgetAccess anchor(WzAnchorWidget *anchor)
{
    return {[anchor] { return QVariant(anchor->id()); },
            [anchor](const QVariant &v) { anchor->setId(v.isValid() ? v.toInt() : -1); }};
}

SkinPropertyWidgetAccess color(WzColorButton *button)
{
    return {[button] { return QVariant(button->color()); },
            [button](const QVariant &v) {
                // A colour button has no empty value: for differing colours it keeps its present
                // one and only the second argument tells the cases apart.
                if (v.isValid())
                    button->setColor(v.value<QColor>());
                else
                    button->setColor(button->color(), true);
            }};
}

SkinPropertyWidgetAccess keyCode(KeycodeLineEdit *edit)
{
    return {[edit] {
                return QVariant(QVariantList{edit->keyCode(), edit->keyText()});
            },
            [edit](const QVariant &v) {
                // An invalid value becomes an empty list, and the defaults then give key code -1
                // with an empty text.
                const QVariantList key = v.toList();
                edit->setKey(key.value(0, -1).toInt(), key.value(1).toString(), false);
            }};
}

SkinPropertyWidgetAccess fileLabel(WzFileLabelEdit *label)
{
    // Differing files and an empty path both reach the label as an empty string.
    return {[label] { return QVariant(labelTextOrEmpty(label)); },
            [label](const QVariant &v) { label->setFile(v.isValid() ? v.toString() : QString()); }};
}

} // namespace SkinPropertyWidgets
