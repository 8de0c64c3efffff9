#pragma once

#include "skin/media/skinsound.h"
#include "skin/skinelement.h"
#include "skin/skinpropertyids.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <type_traits>

class KeycodeLineEdit;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTextEdit;
class WzAnchorWidget;
class WzColorButton;
class WzFileLabelEdit;

// How one property reads from and writes to an element of its kind.
struct SkinPropertyAccess
{
    std::function<bool(const SkinElement &)> appliesTo;
    // A detached element of the kind in the skin, to carry an edit to the controller.
    std::function<SkinElementSPtr(const SkinSPtr &)> newCarrier;
    std::function<QVariant(const SkinElement &)> read;
    std::function<void(SkinElement &, const QVariant &)> write;
};

// How one widget shows a value of the selection and gives back the value the user set.
struct SkinPropertyWidgetAccess
{
    std::function<QVariant()> value;
    // An invalid value means the selected elements differ.
    std::function<void(const QVariant &)> show;
};

// What a value of one or four parts holds: the single value, whether the four separate
// values (sides or corners) apply, and those four.
struct SkinSplitValues
{
    QVariant single;
    bool split = false;
    QVariantList values;
};

// The split flag and the four values that go with a field's single value.
struct SkinSplitParts
{
    SkinPropertyIds::PropertiesElements splitId;
    SkinPropertyAccess split;
    SkinPropertyIds::PropertiesElements valuesId;
    // The four values as a QVariantList.
    SkinPropertyAccess values;
    // What the editor holds; unset while the editor edits only the single value.
    std::function<SkinSplitValues()> edited;
};

// One field of the property panel: a widget bound to one property of the selected elements.
struct SkinPropertyField
{
    SkinPropertyIds::PropertiesElements id;
    SkinPropertyAccess element;
    SkinPropertyWidgetAccess widget;
    // When set, the edit is committed only while the edited element passes it.
    std::function<bool(const SkinElement &)> commitsFor;
    // Set for a value of one or four parts: an edit sends only the parts that differ.
    std::shared_ptr<SkinSplitParts> split;
};

// What a field shows for the elements it applies to: their value when they all agree, none
// once two differ (further elements cannot change that).
class SharedFieldValue
{
public:
    void add(const QVariant &value)
    {
        if (!m_any)
            m_value = value;
        else if (value != m_value)
            m_differ = true;
        m_any = true;
    }
    bool any() const { return m_any; }
    bool settled() const { return m_differ; }
    QVariant shown() const { return m_differ ? QVariant() : m_value; }

private:
    QVariant m_value;
    bool m_any = false;
    bool m_differ = false;
};

// The edits one change of a split value sends, in order: the single value, the split
// flag, the four values, each only when it differs from that of some target element (the
// active one first, whose mode and four values an editor of the single value shows).
QList<std::pair<SkinPropertyIds::PropertiesElements, QVariant>>
splitValueEdits(const SkinPropertyField &field, const QList<const SkinElement *> &targets);

// A field of a skin-wide setting, shown and committed while nothing is selected. An int
// value goes to the controller as a number, anything else as text.
struct SkinCanvasField
{
    SkinPropertyIds::CanvasProperties id;
    std::function<QVariant(const Skin &)> read;
    SkinPropertyWidgetAccess widget;
};

// A field of the sound selected in the element tree; an edit goes as a changed copy.
struct SkinSoundField
{
    SkinPropertyIds::PropertiesElements id;
    std::function<QVariant(const SkinSound &)> read;
    std::function<void(SkinSound &, const QVariant &)> write;
    SkinPropertyWidgetAccess widget;
};

inline SkinPropertyField makeField(SkinPropertyIds::PropertiesElements id, SkinPropertyAccess element,
                                   SkinPropertyWidgetAccess widget)
{
    return SkinPropertyField{id, std::move(element), std::move(widget), {}, {}};
}

namespace SkinPropertyAccessors {

// A detached element of the kind in the skin, to carry an edit to the controller.
template <typename Kind>
QSharedPointer<Kind> newCarrierOf(const SkinSPtr &skin)
{
    auto element = QSharedPointer<Kind>::create(skin);
    element->setSharedThis(element);
    return element;
}

template <typename Kind>
SkinPropertyAccess ofKind(std::function<QVariant(const Kind &)> read,
                          std::function<void(Kind &, const QVariant &)> write)
{
    SkinPropertyAccess access;
    access.appliesTo = [](const SkinElement &e) {
        if constexpr (std::is_same_v<Kind, SkinElement>)
            return true;
        else
            return dynamic_cast<const Kind *>(&e) != nullptr;
    };
    access.newCarrier = [](const SkinSPtr &skin) -> SkinElementSPtr { return newCarrierOf<Kind>(skin); };
    access.read = [read](const SkinElement &e) { return read(static_cast<const Kind &>(e)); };
    access.write = [write](SkinElement &e, const QVariant &v) { write(static_cast<Kind &>(e), v); };
    return access;
}

// The elements of the list that are of the kind, in their order.
template <typename Kind>
QList<QSharedPointer<Kind>> elementsOfKind(const QList<SkinElementSPtr> &elements)
{
    QList<QSharedPointer<Kind>> result;
    for (const SkinElementSPtr &element : elements) {
        if (auto kind = element.template dynamicCast<Kind>())
            result << kind;
    }
    return result;
}

// A list member of the kind, as a QVariantList.
template <typename Kind, typename Item>
SkinPropertyAccess listOf(QList<Item> (Kind::*getter)() const, void (Kind::*setter)(const QList<Item> &))
{
    return ofKind<Kind>(
        [getter](const Kind &e) {
            QVariantList list;
            for (const Item &item : (e.*getter)())
                list << QVariant::fromValue(item);
            return QVariant(list);
        },
        [setter](Kind &e, const QVariant &v) {
            QList<Item> list;
            for (const QVariant &item : v.toList())
                list << item.value<Item>();
            (e.*setter)(list);
        });
}

template <typename Kind, typename Item>
SkinPropertyAccess listMember(QList<Item> Kind::*field)
{
    return ofKind<Kind>(
        [field](const Kind &e) {
            QVariantList list;
            for (const Item &item : e.*field)
                list << QVariant::fromValue(item);
            return QVariant(list);
        },
        [field](Kind &e, const QVariant &v) {
            QList<Item> list;
            for (const QVariant &item : v.toList())
                list << item.value<Item>();
            e.*field = list;
        });
}

// A public member of the kind, converted through QVariant.
template <typename Kind, typename Type>
SkinPropertyAccess member(Type Kind::*field)
{
    return ofKind<Kind>([field](const Kind &e) { return QVariant::fromValue(e.*field); },
                        [field](Kind &e, const QVariant &v) { e.*field = v.value<Type>(); });
}

// A value behind a getter and a setter of the kind.
template <typename Kind, typename Type>
SkinPropertyAccess accessor(Type (Kind::*getter)() const, void (Kind::*setter)(const Type &))
{
    return ofKind<Kind>([getter](const Kind &e) { return QVariant::fromValue((e.*getter)()); },
                        [setter](Kind &e, const QVariant &v) { (e.*setter)(v.value<Type>()); });
}

// A float member shown in percent (factor 1 is 100 %).
template <typename Kind>
SkinPropertyAccess percentOf(float Kind::*field)
{
    return ofKind<Kind>([field](const Kind &e) { return QVariant(double(e.*field) * 100.0); },
                        [field](Kind &e, const QVariant &v) { e.*field = float(v.toDouble() / 100.0); });
}

} // namespace SkinPropertyAccessors

namespace SkinPropertyWidgets {

SkinPropertyWidgetAccess checkBox(QCheckBox *box);
SkinPropertyWidgetAccess spinBox(QSpinBox *box);
SkinPropertyWidgetAccess doubleSpinBox(QDoubleSpinBox *box);
// The current item's data as an int; items without the value show none.
SkinPropertyWidgetAccess comboData(QComboBox *combo);
SkinPropertyWidgetAccess comboIndex(QComboBox *combo);
// The current (or typed) text of an editable combo box.
SkinPropertyWidgetAccess comboText(QComboBox *combo);
SkinPropertyWidgetAccess lineEdit(QLineEdit *edit);
SkinPropertyWidgetAccess plainText(QTextEdit *edit);
SkinPropertyWidgetAccess anchor(WzAnchorWidget *anchor);
SkinPropertyWidgetAccess color(WzColorButton *button);
// Key code and text as a list of two values.
SkinPropertyWidgetAccess keyCode(KeycodeLineEdit *edit);
// The path a file label shows; empty for "-".
SkinPropertyWidgetAccess fileLabel(WzFileLabelEdit *label);

} // namespace SkinPropertyWidgets
