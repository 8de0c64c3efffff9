/*
 * Shows the custom properties of one kind as a column of labels and a column of value editors, and
 * offers ways to add new ones. Rows are built from the definitions in the project's configuration,
 * but edits are not written there: row signals pass through WzCustomPropsWidgets to the owner, who
 * is expected to act on them. The owner then brings the rows up to date with updateProperties()
 * and shows stored values with setPropertyValue(). The project is held weakly and looked up again
 * for each action, so the widgets can outlive it. The add button offers skin variables that the
 * project does not define yet.
 */
#include "widgets/properties/wzcustomprops.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "skin/skin.h"
#include "skin/skinvariable.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The same bounds apply to the row editor, the question for a default value and the add dialog.
constexpr double valueLimit = 99999999.99;

// Gives null if the project or its configuration is missing, so callers test the result. The
// definition belongs to the configuration and is looked up by name each time instead of being
// kept.
WzConfigCustomProperty *definition(const WzObjectProjectSPtr &project, const QString &variableName)
{
    return project && project->config() ? project->config()->customProperty(variableName) : nullptr;
}

QList<WzConfigCustomProperty *> definitions(const WzObjectProjectSPtr &project)
{
    return project && project->config() ? project->config()->customProperties() : QList<WzConfigCustomProperty *>();
}

// The first entry is the one initially selected, so the order sets the starting value. The visible
// texts are translated, while the data stays "true" or "false" and is what gets stored.
void fillBooleanBox(QComboBox *box, bool trueFirst)
{
    const QString trueText = QCoreApplication::translate("WzCustomPropEdit", "true");
    const QString falseText = QCoreApplication::translate("WzCustomPropEdit", "false");
    if (trueFirst) {
        box->addItem(trueText, QStringLiteral("true"));
        box->addItem(falseText, QStringLiteral("false"));
    } else {
        box->addItem(falseText, QStringLiteral("false"));
        box->addItem(trueText, QStringLiteral("true"));
    }
}

} // namespace

void WzFocusDoubleSpinBox::focusOutEvent(QFocusEvent *event)
{
    emit editingFinished();
    QDoubleSpinBox::focusOutEvent(event);
}

// ---- row editor

WzCustomPropEdit::WzCustomPropEdit(const WzObjectProjectSPtr &project, const QString &variableName)
    : m_project(project)
    , m_variableName(variableName)
{
    // Type and description are copied because updateProperties() later compares them with the
    // definition to see whether this row still fits.
    if (WzConfigCustomProperty *property = definition(project, variableName)) {
        m_type = property->type();
        m_description = property->description();
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The type chosen here decides the class of m_input. showValue() and slotValueEdited() cast by
    // the same type, so the three places must change together.
    if (m_type == SkinVariableText) {
        auto *edit = new WzMarkdownHtmlLineEdit(tr("Value"), false, nullptr);
        edit->lineEdit()->setToolTip(QStringLiteral("Placeholder: $(*%1)").arg(variableName));
        connect(edit, &WzMarkdownHtmlLineEdit::editingFinished, this, &WzCustomPropEdit::slotValueEdited);
        layout->addWidget(edit);
        m_input = edit;
    } else if (m_type == SkinVariableNumber || m_type == SkinVariableBoolean) {
        if (m_type == SkinVariableNumber) {
            auto *box = new WzFocusDoubleSpinBox;
            box->setRange(-valueLimit, valueLimit);
            box->setDecimals(2);
            connect(box, &WzFocusDoubleSpinBox::editingFinished, this, &WzCustomPropEdit::slotValueEdited);
            m_input = box;
        } else {
            auto *box = new QComboBox;
            fillBooleanBox(box, true);
            // Connected after the box is filled, so that filling it does not count as an edit.
            connect(box, &QComboBox::currentIndexChanged, this, &WzCustomPropEdit::slotValueEdited);
            m_input = box;
        }
        auto *row = new QHBoxLayout;
        row->addWidget(m_input);
        row->addStretch();
        layout->addLayout(row);
    }
    loadDefaultValue();
}

// Changing the inputs can trigger their signals, so callers set m_updating around this call. Text
// that is not a number shows as 0, and a boolean text other than "true" or "false" leaves the box
// without a selection.
void WzCustomPropEdit::showValue(const QString &value)
{
    if (m_type == SkinVariableText)
        static_cast<WzMarkdownHtmlLineEdit *>(m_input)->setText(value);
    else if (m_type == SkinVariableNumber)
        static_cast<QDoubleSpinBox *>(m_input)->setValue(value.toDouble());
    else if (m_type == SkinVariableBoolean) {
        auto *box = static_cast<QComboBox *>(m_input);
        box->setCurrentIndex(box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

void WzCustomPropEdit::loadDefaultValue()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    WzConfigCustomProperty *property = definition(project, m_variableName);
    // If the definition is gone, the row keeps what it shows.
    if (!property)
        return;
    m_updating = true;
    // m_currentValue is the reference against which slotValueEdited() recognizes a change, so it
    // is set together with the display.
    m_currentValue = property->defaultValue();
    showValue(m_currentValue);
    m_updating = false;
}

void WzCustomPropEdit::showStoredValue(const QString &value)
{
    m_updating = true;
    m_currentValue = value;
    showValue(value);
    m_updating = false;
}

void WzCustomPropEdit::slotValueEdited()
{
    // Values shown by the program are not edits; reporting them would send them back to the owner
    // as new ones.
    if (m_updating)
        return;
    QString value;
    if (m_type == SkinVariableText)
        value = static_cast<WzMarkdownHtmlLineEdit *>(m_input)->text();
    else if (m_type == SkinVariableNumber)
        value = QString::number(static_cast<QDoubleSpinBox *>(m_input)->value(), 'f', 2);
    else if (m_type == SkinVariableBoolean)
        value = static_cast<QComboBox *>(m_input)->currentData().toString();
    // m_currentValue is not moved here. It follows once the owner calls setPropertyValue() or the
    // default is loaded again.
    if (value != m_currentValue)
        emit valueEdited(m_variableName, value);
}

// ---- row label

WzCustomPropLabel::WzCustomPropLabel(const WzObjectProjectSPtr &project, const QString &variableName)
    : m_project(project)
    , m_variableName(variableName)
{
    setToolTip(tr("Custom Property Variable Name: %1\nRight-click for options").arg(variableName));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    layout->addWidget(m_label);
    if (project) {
        WzConfigCustomProperty *property = definition(project, variableName);
        const QString description = property ? property->description() : QString();
        // A property without a description, or one whose definition is not found, is labelled with
        // its variable name.
        m_label->setText((description.isEmpty() ? variableName : description) + QLatin1Char(':'));
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &WzCustomPropLabel::showContextMenu);
}

void WzCustomPropLabel::showContextMenu(QPoint pos)
{
    // Without a project there is nothing the actions could apply to, so no menu appears.
    if (!m_project.toStrongRef())
        return;
    QMenu menu;
    QAction *remove =
        menu.addAction(QIcon(QStringLiteral(":/images/actions/edit_remove.png")), tr("Delete Custom Property"));
    QAction *description = menu.addAction(QIcon(QStringLiteral(":/images/actions/edit.png")), tr("Edit Description"));
    QAction *defaultValue =
        menu.addAction(QIcon(QStringLiteral(":/images/actions/edit.png")), tr("Edit Default Value"));
    // A dismissed menu returns null, which matches none of the three actions.
    QAction *chosen = menu.exec(mapToGlobal(pos));
    if (chosen == remove)
        emit propDeleted(m_variableName);
    else if (chosen == description)
        editDescription();
    else if (chosen == defaultValue)
        editDefaultValue();
}

void WzCustomPropLabel::editDescription()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    WzConfigCustomProperty *property = definition(project, m_variableName);
    if (!property)
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(this, tr("Edit Description"), tr("Description:"), QLineEdit::Normal,
                                               property->description(), &ok);
    if (ok)
        emit descriptionEdited(m_variableName, text, property->defaultValue());
}

void WzCustomPropLabel::editDefaultValue()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    WzConfigCustomProperty *property = definition(project, m_variableName);
    if (!property)
        return;
    // The definition may be gone once the modal question returns; keep what is emitted.
    const QString description = property->description();
    const QString current = property->defaultValue();
    const int type = property->type();
    // Stays false when the question is cancelled, and the value is then discarded at the end.
    bool ok = false;
    QString value;
    if (type == SkinVariableText) {
        value = QInputDialog::getText(this, tr("Edit Default Value"), tr("Default Value:"), QLineEdit::Normal, current,
                                      &ok);
    } else if (type == SkinVariableNumber) {
        const double number =
            QInputDialog::getDouble(this, tr("Edit Default Value"), tr("Default Value:"), current.toDouble(),
                                    -valueLimit, valueLimit, 2, &ok, Qt::WindowFlags(), 1.0);
        value = QString::number(number, 'g', 6);
    } else if (type == SkinVariableBoolean) {
        const QStringList items = {QCoreApplication::translate("WzCustomPropEdit", "false"),
                                   QCoreApplication::translate("WzCustomPropEdit", "true")};
        const QString item =
            QInputDialog::getItem(this, tr("Edit Default Value"), tr("Default Value:"), items, 0, false, &ok);
        // The question returns the translated text, which is mapped back to the untranslated word
        // that is stored.
        value = item == items.at(1) ? QStringLiteral("true") : QStringLiteral("false");
    } else {
        // A hotspot reference has no default the user could type.
        return;
    }
    if (ok)
        emit defaultValueEdited(m_variableName, description, value);
}

// ---- hub

WzCustomPropsWidgets::WzCustomPropsWidgets(const WzObjectProjectSPtr &project, int kind)
    : m_project(project)
    , m_kind(kind)
    , m_labelsWidget(new QWidget)
    , m_editorsWidget(new QWidget)
{
    // Labels and editors live in two separate widgets so that the owner can place them in
    // different columns. Both lists are filled in the same order, which keeps each label beside
    // its editor.
    m_labelsLayout = new QVBoxLayout(m_labelsWidget);
    m_labelsLayout->setContentsMargins(0, 0, 0, 0);
    m_editorsLayout = new QVBoxLayout(m_editorsWidget);
    m_editorsLayout->setContentsMargins(0, 0, 0, 0);
}

// The column widgets usually end up in the owner's layout; those that did not are ours.
WzCustomPropsWidgets::~WzCustomPropsWidgets()
{
    if (m_labelsWidget && !m_labelsWidget->parent())
        delete m_labelsWidget;
    if (m_editorsWidget && !m_editorsWidget->parent())
        delete m_editorsWidget;
}

// Keeps the existing rows if they still match the definitions and rebuilds them all otherwise.
// Either way the editors show default values afterwards, so the owner has to call
// setPropertyValue() again for stored ones.
void WzCustomPropsWidgets::updateProperties()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    // A changed default value is not part of the comparison below, so it is loaded into the rows
    // that may stay.
    for (WzCustomPropEdit *editor : std::as_const(m_editors))
        editor->loadDefaultValue();
    QList<WzConfigCustomProperty *> taken;
    for (WzConfigCustomProperty *property : definitions(project)) {
        if (int(property->propertyType()) == m_kind)
            taken.append(property);
    }
    // Counts the editors that agree with a definition in name, description and type. With three of
    // each and one description changed, two pairs are found and the rows are rebuilt. The count
    // relies on unique variable names and ignores the order, so a mere reordering keeps the rows
    // as they are.
    int pairs = 0;
    for (WzConfigCustomProperty *property : std::as_const(taken)) {
        for (WzCustomPropEdit *editor : std::as_const(m_editors)) {
            if (editor->variableName() == property->variableName() && editor->description() == property->description()
                && editor->type() == int(property->type()))
                ++pairs;
        }
    }
    if (pairs == m_editors.size() && pairs == taken.size())
        return;
    clearProperties();
    for (WzConfigCustomProperty *property : std::as_const(taken)) {
        auto *editor = new WzCustomPropEdit(project, property->variableName());
        connect(editor, &WzCustomPropEdit::valueEdited, this, &WzCustomPropsWidgets::propValueEdited);
        auto *label = new WzCustomPropLabel(project, property->variableName());
        connect(label, &WzCustomPropLabel::descriptionEdited, this, &WzCustomPropsWidgets::propDescriptionEdited);
        connect(label, &WzCustomPropLabel::defaultValueEdited, this, &WzCustomPropsWidgets::propDefaultValueEdited);
        connect(label, &WzCustomPropLabel::propDeleted, this, &WzCustomPropsWidgets::propDeleted);
        // The columns have independent layouts; fixing the label to the height of its editor keeps
        // the rows level.
        label->setFixedHeight(editor->sizeHint().height());
        m_editors.append(editor);
        m_editorsLayout->addWidget(editor);
        m_labels.append(label);
        m_labelsLayout->addWidget(label);
    }
}

void WzCustomPropsWidgets::clearProperties()
{
    for (WzCustomPropEdit *editor : std::as_const(m_editors)) {
        m_editorsLayout->removeWidget(editor);
        // Deletion is deferred because the owner may rebuild the rows in response to a signal from
        // one of them, whose code is then still running.
        editor->deleteLater();
    }
    m_editors.clear();
    for (WzCustomPropLabel *label : std::as_const(m_labels)) {
        m_labelsLayout->removeWidget(label);
        label->deleteLater();
    }
    m_labels.clear();
}

WzCustomPropEdit *WzCustomPropsWidgets::findEditor(const QString &varName) const
{
    for (WzCustomPropEdit *editor : m_editors) {
        if (editor->variableName() == varName)
            return editor;
    }
    return nullptr;
}

// An unknown name is ignored, and showing the value does not send valueEdited back.
void WzCustomPropsWidgets::setPropertyValue(const QString &varName, const QString &value)
{
    if (WzCustomPropEdit *editor = findEditor(varName))
        editor->showStoredValue(value);
}

void WzCustomPropsWidgets::propTypeChanged()
{
    // The type box and the three default inputs exist only while the add dialog is open; their
    // pointers are null at other times.
    if (!m_typeBox)
        return;
    const int type = m_typeBox->currentData().toInt();
    // Exactly the input that fits the selected type is visible, and showAddPropertyDialog() reads
    // the default from that one.
    m_textDefault->setVisible(type == SkinVariableText);
    m_numberDefault->setVisible(type == SkinVariableNumber);
    m_booleanDefault->setVisible(type == SkinVariableBoolean);
}

// Collects the parameters of a new property and sends them out as signalPropertyCreated; the
// property itself is left for the owner to create.
void WzCustomPropsWidgets::showAddPropertyDialog()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    QDialog dialog;
    dialog.setWindowTitle(tr("Add Custom Property"));
    auto *layout = new QVBoxLayout(&dialog);
    // Ties the dialog's size to its content, so it adapts when another type swaps the visible
    // default input.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *group = new QGroupBox(tr("Property Parameters"), &dialog);
    auto *grid = new QGridLayout(group);
    auto *description = new QLineEdit(group);
    auto *name = new QLineEdit(group);
    description->setObjectName(QStringLiteral("description"));
    name->setObjectName(QStringLiteral("variablename"));
    grid->addWidget(new QLabel(tr("Description:"), group), 0, 0);
    grid->addWidget(description, 0, 1);
    grid->addWidget(new QLabel(tr("Variable Name:"), group), 1, 0);
    grid->addWidget(name, 1, 1);
    grid->addWidget(new QLabel(tr("Type:"), group), 2, 0);
    auto *typeRow = new QHBoxLayout;
    typeRow->addStretch();
    m_typeBox = new QComboBox(group);
    // The numeric type is stored as item data, so the code does not depend on the label texts or
    // on their order.
    for (int type : {SkinVariableText, SkinVariableNumber, SkinVariableBoolean})
        m_typeBox->addItem(skinVariableTypeLabels.value(type), type);
    typeRow->addWidget(m_typeBox);
    grid->addLayout(typeRow, 2, 1);
    grid->addWidget(new QLabel(tr("Default Value:"), group), 3, 0);
    auto *defaultRow = new QHBoxLayout;
    defaultRow->addStretch();
    m_textDefault = new QLineEdit(group);
    m_numberDefault = new QDoubleSpinBox(group);
    m_numberDefault->setRange(-valueLimit, valueLimit);
    m_numberDefault->setDecimals(2);
    m_booleanDefault = new QComboBox(group);
    // New boolean properties start with "false", unlike the row editor, where "true" is the first
    // entry.
    fillBooleanBox(m_booleanDefault, false);
    defaultRow->addWidget(m_textDefault);
    defaultRow->addWidget(m_numberDefault);
    defaultRow->addWidget(m_booleanDefault);
    grid->addLayout(defaultRow, 3, 1);
    layout->addWidget(group);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_typeBox, &QComboBox::currentIndexChanged, this, &WzCustomPropsWidgets::propTypeChanged);
    // The first type was selected while the box was being filled, before the connection existed,
    // so the inputs are adjusted once by hand.
    propTypeChanged();

    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The inputs are read while their pointers are still set; for a cancelled dialog the result is
    // simply not used.
    const int type = m_typeBox->currentData().toInt();
    QString defaultValue;
    if (type == SkinVariableText)
        defaultValue = m_textDefault->text();
    else if (type == SkinVariableNumber)
        defaultValue = QString::number(m_numberDefault->value(), 'f', 2);
    else
        defaultValue = m_booleanDefault->currentData().toString();
    // The widgets die with the local dialog at the end of this function, so the members must not
    // keep pointing at them. This happens before the early returns below.
    m_typeBox = nullptr;
    m_textDefault = nullptr;
    m_numberDefault = nullptr;
    m_booleanDefault = nullptr;
    if (!accepted)
        return;
    // Spaces are removed rather than reported, so "my var" becomes "myvar"; checkVariableName()
    // judges what remains.
    const QString variableName = QString(name->text()).remove(QLatin1Char(' '));
    // A refused name ends the whole attempt: the warning is shown, the dialog does not open again
    // and no signal is sent.
    if (!checkVariableName(project, variableName, true))
        return;
    emit signalPropertyCreated(variableName, SkinVariableType(type), description->text(),
                               SkinVariablePropertyType(m_kind), defaultValue);
}

void WzCustomPropsWidgets::propValueEdited(const QString &varName, const QString &newValue)
{
    // This and the following slots only pass a row's signal on, giving the owner one object to
    // connect to while rows come and go.
    emit signalPropertyValueEdited(varName, newValue);
}

void WzCustomPropsWidgets::propDescriptionEdited(const QString &varName, const QString &newDescription,
                                                 const QString &defaultValue)
{
    emit signalPropertyDescriptionEdited(varName, newDescription, defaultValue);
}

void WzCustomPropsWidgets::propDefaultValueEdited(const QString &varName, const QString &description,
                                                  const QString &newDefaultValue)
{
    emit signalPropertyDefaultValueEdited(varName, description, newDefaultValue);
}

void WzCustomPropsWidgets::propDeleted(const QString &varName)
{
    emit signalPropertyDeleted(varName);
}

// ---- add button

WzAddCustomPropButton::WzAddCustomPropButton(const WzObjectProjectSPtr &project, int kind, QWidget *parent)
    : QToolButton(parent)
    , m_project(project)
    , m_kind(kind)
    , m_menu(new QMenu)
{
    setIcon(QIcon(QStringLiteral(":/images/actions/add.png")));
    setPopupMode(QToolButton::DelayedPopup);
    setToolTip(tr("Add Custom Property"));
    // setMenu() does not take ownership and the menu has no parent, so the destructor deletes it.
    setMenu(m_menu);
    // The menu is filled each time it opens, so it reflects the project's current properties and
    // skins.
    connect(m_menu, &QMenu::aboutToShow, this, &WzAddCustomPropButton::populateMenu);
}

WzAddCustomPropButton::~WzAddCustomPropButton()
{
    delete m_menu;
}

void WzAddCustomPropButton::emitClicked()
{
    // Choosing the menu entry thus counts as a click on the button, and the owner handles both in
    // one place.
    emit clicked(false);
}

void WzAddCustomPropButton::populateMenu()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    m_menu->clear();
    // Emptied together with the menu, since each entry is looked up here by its text.
    m_offered.clear();
    QAction *add = m_menu->addAction(tr("Add Custom Property"));
    connect(add, &QAction::triggered, this, &WzAddCustomPropButton::emitClicked);
    QMenu *fromSkin = m_menu->addMenu(tr("Create Property from Skin Variable"));

    // Names are gathered from properties of every kind, because a variable name has to be unique
    // across the whole project.
    QStringList taken;
    for (WzConfigCustomProperty *property : definitions(project))
        taken.append(property->variableName());
    const QList<RtvConfigObjectOutputPlayer *> outputs = project->config() && project->config()->output()
                                                             ? project->config()->output()->outputs()
                                                             : QList<RtvConfigObjectOutputPlayer *>();
    for (RtvConfigObjectOutputPlayer *player : outputs) {
        auto *output = qobject_cast<RtvConfigObjectOutputHtmlCss *>(player);
        // Only HTML outputs that name a skin file can contribute variables.
        if (!output || output->skinFile().isEmpty())
            continue;
        QString file = output->skinFile();
        project->expandSkinFileName(file, false);
        const QSharedPointer<Skin> skin = Skin::create(project);
        // A skin for which load() returns anything but 0 is skipped, and the other outputs are
        // still examined.
        if (skin->load(file, false, project->fileGate(skinFolders())) != 0)
            continue;
        for (const SkinVariable *variable : std::as_const(skin->variables)) {
            // Offers variables of this button's kind that the project does not define yet. If two
            // skins share a name, the first one found supplies the type and the initial value.
            if (variable->propertyType == SkinVariablePropertyNone || variable->propertyType != m_kind
                || taken.contains(variable->name) || m_offered.contains(variable->name))
                continue;
            QAction *action = fromSkin->addAction(variable->name);
            connect(action, &QAction::triggered, this, &WzAddCustomPropButton::skinVariableSelected);
            // The details are kept under the variable's name, because the skin is held here only
            // for this pass of the loop while the entry may be chosen later.
            m_offered.insert(variable->name, {variable->name, variable->type, variable->initValue,
                                              variable->description(), variable->propertyType});
        }
    }
    // With nothing to offer, the submenu stays visible but cannot be opened.
    fromSkin->setEnabled(!m_offered.isEmpty());
}

void WzAddCustomPropButton::skinVariableSelected()
{
    // All variable entries share this slot; the sender's text is the key under which
    // populateMenu() stored the details.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const auto found = m_offered.constFind(action->text());
    if (found == m_offered.cend())
        return;
    // Copied first, so the values sent out do not depend on m_offered remaining unchanged while
    // the signal is handled.
    const OfferedVariable variable = *found;
    emit propertyFromSkinVariable(variable.name, SkinVariableType(variable.type), variable.description,
                                  SkinVariablePropertyType(variable.propertyType), variable.initValue);
}

// Returns true without showing anything if the name is usable; otherwise warns about the first
// rule broken and returns false. Uniqueness is tested on request, against properties of all kinds
// and with regard to case, so "Size" and "size" can coexist.
bool checkVariableName(const WzObjectProjectSPtr &project, const QString &name, bool checkUnique)
{
    const char *message = nullptr;
    // Empty text has to be caught first, since the pattern below would accept it.
    if (name.isEmpty()) {
        message = QT_TRANSLATE_NOOP("Check Variable Name", "The variable name must not be empty!");
    } else if (!QRegularExpression(QStringLiteral("^[a-zA-Z0-9_]*?$")).match(name).hasMatch()) {
        message = QT_TRANSLATE_NOOP("Check Variable Name", "Variable names may only contain letters, digits and _.");
    } else if (checkUnique) {
        for (WzConfigCustomProperty *property : definitions(project)) {
            if (property->variableName() == name) {
                message =
                    QT_TRANSLATE_NOOP("Check Variable Name", "The variable name is already used in this project.\n"
                                                             "Variable names must be unique.");
                break;
            }
        }
    }
    if (!message)
        return true;
    // The messages above are only marked for translation; the lookup happens here, with the same
    // context.
    QMessageBox::warning(nullptr, QCoreApplication::translate("Check Variable Name", "Warning"),
                         QCoreApplication::translate("Check Variable Name", message), QMessageBox::Ok);
    return false;
}
