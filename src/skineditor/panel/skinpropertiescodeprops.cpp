// The Code Element Custom Properties section: one editor per custom property that the code
// declares in its leading comment ("wzproperties"), and the three maps (values, kinds,
// defaults) each code element stores beside its code.

#include "skin/elements/skinelementcode.h"
#include "skin/skincodeheader.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/panel/skinproperties.h"
#include "widgets/controls/wzinfoicon.h"
#include "widgets/fields/wzcolorbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// The integer editor accepts 0 to 99. The limit binds only what the box shows: a declared or
// stored 150 appears as 99, but 150 is still what gets stored until the user edits that box.
constexpr int MaxCodePropInteger = 99;
constexpr double MaxCodePropDecimal = 99.99;
constexpr int CodePropDecimals = 4;
// Number of characters of the JSON quoted in the parse error message, starting at the reported
// offset.
constexpr int CodePropErrorContext = 10;
const char *const codePropertiesKey = "wzproperties";
// Only code that begins with this mark can count as having an unfinished declaration; the same key
// in a later comment does not.
const char *const codeHeaderMark = "/*!";

// These spellings are compared exactly with the declared "type" and are also stored in each
// element's codePropsTypes, so renaming one would stop existing declarations from being
// recognised.
const QString kindCheckBox = QStringLiteral("checkbox");
const QString kindText = QStringLiteral("text");
const QString kindSpinBox = QStringLiteral("spinbox");
const QString kindDoubleSpinBox = QStringLiteral("doublespinbox");
const QString kindColor = QStringLiteral("color");
const QString kindComboBox = QStringLiteral("combobox");

// An entry of a kind that fails this test is skipped entirely. createCodePropEditor relies on
// that, as it treats whatever is not one of the first five kinds as a combo box.
bool isCodePropKind(const QString &kind)
{
    return kind == kindCheckBox || kind == kindText || kind == kindSpinBox || kind == kindDoubleSpinBox
           || kind == kindColor || kind == kindComboBox;
}

// Keeps a spin box or combo box at its natural width.
QHBoxLayout *codePropBox(QWidget *editor)
{
    auto *box = new QHBoxLayout;
    box->addWidget(editor);
    box->addStretch();
    return box;
}

} // namespace

// Must run before the first parse, because clearing and filling the section both work on
// codePropGrid.
void SkinProperties::createCodePropertiesSection()
{
    // The section's own grid holds one page that every parse builds anew.
    codePropGrid = new QGridLayout;
    grid(CodeCustomPropertiesSection)->addLayout(codePropGrid, 0, 0);
}

// Empties the page for the next parse. The maps hold plain pointers to the editors deleted here,
// so grid and maps have to be cleared together.
void SkinProperties::clearCodePropSection()
{
    // Held in a std::function so that the lambda can call itself for nested layouts.
    const std::function<void(QLayout *)> clear = [&clear](QLayout *layout) {
        while (QLayoutItem *item = layout->takeAt(0)) {
            // Spin boxes and combo boxes sit in a nested layout from codePropBox. Deleting a
            // layout does not delete its widgets, so it is emptied first or those editors would
            // stay behind on the panel.
            if (item->layout())
                clear(item->layout());
            // For a stretch or a nested layout widget() is null, and deleting null does nothing.
            delete item->widget();
            delete item;
        }
    };
    clear(codePropGrid);
    codePropEditors.clear();
    codePropTypes.clear();
    codePropDefaults.clear();
    // The message label was in the grid and has just been deleted with it.
    codePropMessage = nullptr;
    m_codePropShown.clear();
}

// Builds the editor for one entry and hands its default back through defaultValue. Each editor
// gets its contents before its change signal is connected, so building the page never counts as an
// edit. The editor has no parent until the caller puts it into the grid.
QWidget *SkinProperties::createCodePropEditor(const QString &kind, const QJsonObject &entry, QVariant &defaultValue)
{
    const QJsonValue declared = entry.value(QLatin1String("default"));
    if (kind == kindCheckBox) {
        auto *check = new QCheckBox;
        // A default of another JSON type, such as the string "true", counts as false.
        defaultValue = declared.toBool(false);
        check->setChecked(defaultValue.toBool());
        connect(check, &QCheckBox::stateChanged, this, &SkinProperties::slotCodePropModified);
        return check;
    }
    if (kind == kindText) {
        auto *edit = new QLineEdit;
        defaultValue = declared.toString();
        edit->setText(defaultValue.toString());
        // Commits once, on Return or loss of focus, not on each key.
        connect(edit, &QLineEdit::editingFinished, this, &SkinProperties::slotCodePropModified);
        return edit;
    }
    if (kind == kindSpinBox) {
        auto *spin = new QSpinBox;
        spin->setRange(0, MaxCodePropInteger);
        const double number = declared.toDouble(0);
        // Only a whole JSON number is taken as default: 5 gives 5, while 5.5 and "5" both give 0.
        defaultValue = declared.isDouble() && number == qint64(number) ? int(number) : 0;
        spin->setValue(defaultValue.toInt());
        connect(spin, &QSpinBox::valueChanged, this, &SkinProperties::slotCodePropModified);
        return spin;
    }
    if (kind == kindDoubleSpinBox) {
        auto *spin = new QDoubleSpinBox;
        spin->setDecimals(CodePropDecimals);
        spin->setRange(0, MaxCodePropDecimal);
        // The default keeps the declared precision although the box rounds: 0.123456 is stored as
        // such and shown as 0.1235.
        defaultValue = declared.toDouble(0);
        spin->setValue(defaultValue.toDouble());
        connect(spin, &QDoubleSpinBox::valueChanged, this, &SkinProperties::slotCodePropModified);
        return spin;
    }
    if (kind == kindColor) {
        auto *button = new WzColorButton;
        // Matches codePropValue, which stores the colour name without an alpha part.
        button->setShowAlpha(false);
        defaultValue = declared.toString();
        button->setColor(QColor(defaultValue.toString()));
        connect(button, &WzColorButton::signalColorChanged, this, &SkinProperties::slotCodePropModified);
        return button;
    }
    // A list without entries to choose from gets no editor and no default.
    if (!entry.contains(QLatin1String("values")))
        return nullptr;
    auto *combo = new QComboBox;
    for (const QJsonValue &item : entry.value(QLatin1String("values")).toArray()) {
        const QJsonObject option = item.toObject();
        // An option lacking its label or value is dropped. The label is what the user sees, the
        // value is what is stored.
        if (option.contains(QLatin1String("label")) && option.contains(QLatin1String("value")))
            combo->addItem(option.value(QLatin1String("label")).toString(),
                           option.value(QLatin1String("value")).toString());
    }
    defaultValue = declared.toString();
    connect(combo, &QComboBox::currentIndexChanged, this, &SkinProperties::slotCodePropModified);
    return combo;
}

// Rebuilds the page from the code's declaration, fills it with the active element's stored values,
// and then lets syncCodeProperties bring the stored maps in line with the declaration. The editors
// show the declared defaults until the stored values replace them.
void SkinProperties::slotParseCodeProperties(const QString &code)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    clearCodePropSection();
    QStringList declared;
    int accepted = 0;
    QString message = tr("This code element does not have any custom properties.");
    const QString json = codePropertiesJson(code);
    // A declaration the author is still typing (its list or comment not yet closed, or
    // its JSON not yet valid) declares nothing, but must not wipe what is stored.
    bool broken = json.isEmpty() && code.startsWith(QLatin1String(codeHeaderMark))
                  && code.contains(QLatin1Char('"') + QLatin1String(codePropertiesKey) + QLatin1Char('"'));
    if (!json.isEmpty()) {
        QJsonParseError error;
        // Bounded: the header of a code element of a skin read within the skin's bounds.
        const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
        if (!document.isObject()) {
            broken = true;
            message = tr("The wzproperties JSON object could not be parsed: %1 (Error at: '%2')")
                          .arg(error.errorString(), json.mid(error.offset, CodePropErrorContext).simplified());
        } else {
            int row = 0;
            // A missing key or a value that is not an array gives an empty list, which ends in the
            // ordinary "no custom properties" message.
            for (const QJsonValue &value : document.object().value(QLatin1String(codePropertiesKey)).toArray()) {
                const QJsonObject entry = value.toObject();
                if (!entry.contains(QLatin1String("id")) || !entry.contains(QLatin1String("type"))
                    || !entry.contains(QLatin1String("label")) || !entry.contains(QLatin1String("default")))
                    continue;
                const QString id = entry.value(QLatin1String("id")).toString();
                const QString kind = entry.value(QLatin1String("type")).toString();
                if (!isCodePropKind(kind))
                    continue;
                // Counts recognised entries, with or without an editor, so a combo box without
                // values also keeps the message away.
                ++accepted;
                codePropGrid->addWidget(new QLabel(entry.value(QLatin1String("label")).toString() + QLatin1Char(':')),
                                        row, 0);
                QVariant defaultValue;
                if (QWidget *editor = createCodePropEditor(kind, entry, defaultValue)) {
                    // These three keep their natural width through codePropBox; the others fill
                    // the cell.
                    const bool natural = kind == kindSpinBox || kind == kindDoubleSpinBox || kind == kindComboBox;
                    if (natural)
                        codePropGrid->addLayout(codePropBox(editor), row, 1);
                    else
                        codePropGrid->addWidget(editor, row, 1);
                    ++row;
                    codePropEditors.insert(id, editor);
                    codePropDefaults.insert(id, defaultValue);
                }
                codePropTypes.insert(id, kind);
                declared << id;
            }
        }
    }
    // No entry was accepted, so row 0 is still free for the message.
    if (accepted == 0) {
        codePropMessage = new QLabel(message);
        codePropMessage->setWordWrap(true);
        codePropGrid->addWidget(codePropMessage, 0, 0);
        codePropGrid->addWidget(new WzInfoIcon(tr("Visit the documentation to learn how to add custom properties to "
                                                  "a code element."),
                                               QStringLiteral("create-skin"),
                                               QStringLiteral("elements/code/#code-element-custom-properties")),
                                0, 1);
    }
    const auto active = model->activeElement().dynamicCast<SkinElementCode>();
    if (!active)
        return;
    // Fills the editors even when nothing is to be synchronised, since they hold only the defaults
    // so far.
    slotSetCodePropFields(active->codeProps);
    // Stored values are left alone during a panel update and while the declaration is broken. Code
    // whose declaration was removed altogether is not broken: declared is then empty, and the
    // stored properties are dropped.
    if (updating || broken || active->codeProps.keys() == declared)
        return;
    syncCodeProperties(active->codeProps, active->codePropsTypes, active->codePropsDefaults, declared);
}

// Takes the three maps by value because it edits them in place, and sends them on as one
// modification. Ids no longer declared go, new ids come in with their defaults, and values of ids
// still declared are carried over.
void SkinProperties::syncCodeProperties(QVariantMap values, QVariantMap types, QVariantMap defaults,
                                        const QStringList &declared)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    const QVariantMap oldValues = values;
    const QVariantMap oldTypes = types;
    for (const QString &id : oldValues.keys()) {
        if (!declared.contains(id)) {
            // The id leaves all three maps at once, so that no kind or default is left without its
            // value.
            values.remove(id);
            types.remove(id);
            defaults.remove(id);
        }
    }
    for (auto it = codePropTypes.cbegin(); it != codePropTypes.cend(); ++it) {
        // A stored value wins over the declared default.
        if (values.contains(it.key()))
            continue;
        values.insert(it.key(), codePropDefaults.value(it.key()));
        defaults.insert(it.key(), codePropDefaults.value(it.key()));
        types.insert(it.key(), it.value());
    }
    // Without this exit a parse that changes nothing would still send the controller an edit.
    if (values == oldValues && types == oldTypes && defaults == codePropDefaults)
        return;
    // A value the author never changed follows a changed default.
    for (auto it = values.begin(); it != values.end(); ++it) {
        // With a stored default of 5 and a declared default of 8, a value of 5 becomes 8, while a
        // value of 6 was set by the user and stays 6.
        const QVariant stored = defaults.value(it.key());
        const QVariant declaredDefault = codePropDefaults.value(it.key());
        if (stored != declaredDefault && it.value() == stored)
            it.value() = declaredDefault;
    }
    auto carrier = SkinPropertyAccessors::newCarrierOf<SkinElementCode>(model);
    carrier->codeProps = values;
    carrier->codePropsTypes = types;
    carrier->codePropsDefaults = defaults;
    controller->slotModifySelectedElements(carrier, PropCodeProperties);
}

// Writes stored values into the editors and remembers each in m_codePropShown, from where
// codePropValue returns it unaltered. Ids without an editor are passed over.
void SkinProperties::slotSetCodePropFields(const QVariantMap &props)
{
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        QWidget *editor = codePropEditors.value(it.key());
        const QString kind = codePropTypes.value(it.key()).toString();
        if (!editor || kind.isEmpty())
            continue;
        // Filling an editor must not reach slotCodePropModified as if the user had changed it.
        const QSignalBlocker blocker(editor);
        const QVariant &value = it.value();
        bool shown = true;
        // Widget class and declared kind must both match; otherwise nothing is shown and nothing
        // is remembered.
        if (auto *check = qobject_cast<QCheckBox *>(editor); check && kind == kindCheckBox)
            check->setChecked(value.toBool());
        else if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && kind == kindText)
            edit->setText(value.toString());
        else if (auto *spin = qobject_cast<QSpinBox *>(editor); spin && kind == kindSpinBox)
            spin->setValue(value.toInt());
        else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(editor); decimal && kind == kindDoubleSpinBox)
            decimal->setValue(value.toDouble());
        else if (auto *button = qobject_cast<WzColorButton *>(editor); button && kind == kindColor)
            button->setColor(QColor(value.toString()));
        else if (auto *combo = qobject_cast<QComboBox *>(editor); combo && kind == kindComboBox)
            combo->setCurrentIndex(
                combo->findData(value.toString(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
        else
            shown = false;
        // The value itself is remembered, not what the editor made of it. A combo box value that
        // is no longer among the options leaves the box without a selection, yet survives an edit
        // of another property.
        if (shown)
            m_codePropShown.insert(it.key(), value);
    }
}

// Returns what to store for one property: the remembered value, or the editor's current contents
// if this is the editor being changed or nothing was remembered for it. An invalid QVariant means
// there is nothing to store.
QVariant SkinProperties::codePropValue(const QString &id) const
{
    QWidget *editor = codePropEditors.value(id);
    const QString kind = codePropTypes.value(id).toString();
    // An editor the user did not touch gives back the value it was filled with, also
    // where that lies outside the editor's range.
    if (editor != m_codePropEdited && m_codePropShown.contains(id))
        return m_codePropShown.value(id);
    if (auto *check = qobject_cast<QCheckBox *>(editor); check && kind == kindCheckBox)
        return check->isChecked();
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && kind == kindText)
        return edit->text();
    if (auto *spin = qobject_cast<QSpinBox *>(editor); spin && kind == kindSpinBox)
        return spin->value();
    if (auto *decimal = qobject_cast<QDoubleSpinBox *>(editor); decimal && kind == kindDoubleSpinBox)
        return decimal->value();
    if (auto *button = qobject_cast<WzColorButton *>(editor); button && kind == kindColor)
        return button->color().name();
    // Without a selection this is an empty string, which is still a valid QVariant and is stored.
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && kind == kindComboBox)
        return combo->currentData().toString();
    return {};
}

// Collects the values of all editors, not just the changed one, because the carrier holds whole
// maps. The new value is not entered in m_codePropShown here: it has to come back through
// slotSetCodePropFields before another editor changes, or codePropValue would return the older
// one.
void SkinProperties::slotCodePropModified()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (updating || !model || !controller)
        return;
    // Marks the editor that sent the signal for codePropValue, and restores the former value on
    // return. sender() is only meaningful when this runs as a slot.
    const QScopedValueRollback<const QObject *> edited(m_codePropEdited, sender());
    QVariantMap values;
    for (auto it = codePropEditors.cbegin(); it != codePropEditors.cend(); ++it) {
        const QVariant value = codePropValue(it.key());
        if (value.isValid())
            values.insert(it.key(), value);
    }
    auto carrier = SkinPropertyAccessors::newCarrierOf<SkinElementCode>(model);
    carrier->codeProps = values;
    carrier->codePropsTypes = codePropTypes;
    carrier->codePropsDefaults = codePropDefaults;
    controller->slotModifySelectedElements(carrier, PropCodeProperties);
}
