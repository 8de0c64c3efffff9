/*
 * Offers placeholders in submenus and emits the text of the chosen one for insertion. Every action
 * carries that text as its data, so a single slot serves them all. The fixed groups are filled
 * once in the constructor, the variables come from the model whenever initVariablesPlaceholders
 * runs, and the cloner entries follow the active element and need a call to
 * updateClonerPlaceholders. The free functions at the end attach such a menu to a text dialog.
 */
#include "skineditor/logic/placeholdersmenu.h"

#include "config/configenumerations.h"
#include "image/wzbuiltinpicture.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/skinvariable.h"
#include "skineditor/model/skinmodel2.h"
#include "widgets/text/wzmultilineinputdialog.h"

namespace {

// Cloner sources, as the cloner stores them.
enum ClonerSource { ClonerNodes = 0, ClonerTable = 1, ClonerTranslations = 2, ClonerHotspots = 3 };

QString variableIcon(int propertyType)
{
    switch (propertyType) {
    case SkinVariablePropertyUserData:
        return QStringLiteral(":/images/Toolbar_UserData.png");
    case SkinVariablePropertyHotspot:
        return QStringLiteral(":/images/Tool_PointHS.png");
    case SkinVariablePropertyAnimation:
        return QStringLiteral(":/images/Toolbar_Animation.png");
    // An empty name means no icon; the caller checks for it before it loads a picture.
    default:
        return {};
    }
}

} // namespace

PlaceholdersMenu::PlaceholdersMenu(const QSharedPointer<SkinModel2> &model, QWidget *parent)
    : QMenu(parent)
    , m_model(model)
{
    QMenu *loading = addMenu(tr("Loading"));
    QMenu *position = addMenu(tr("Position"));
    QMenu *hotspots = addMenu(tr("Hotspots"));
    QMenu *userData = addMenu(tr("User Data"));
    m_cloner = addMenu(tr("Cloner"));
    QMenu *object = addMenu(tr("Object"));
    m_variables = addMenu(tr("Variables"));

    addKeys(loading, placeholderGroup(PlaceholderGroup::Loading));
    addKeys(position, placeholderGroup(PlaceholderGroup::Position));
    addKeys(hotspots, placeholderGroup(PlaceholderGroup::Hotspot));
    addKeys(userData, placeholderGroup(PlaceholderGroup::UserData));
    addKeys(object, placeholderGroup(PlaceholderGroup::Object));
    initVariablesPlaceholders();
}

QAction *PlaceholdersMenu::addPlaceholder(QMenu *menu, const QString &text, const QString &insertion)
{
    auto *action = new QAction(text, this);
    // Kept apart from the visible text, which also holds a description that must not be inserted.
    action->setData(insertion);
    connect(action, &QAction::triggered, this, &PlaceholdersMenu::slotEmitInsertPlaceholder);
    menu->addAction(action);
    return action;
}

void PlaceholdersMenu::addKeys(QMenu *menu, const QStringList &keys)
{
    // A key "abc" is listed as its label followed by "$(abc)", and only "$(abc)" is inserted.
    for (const QString &key : keys)
        addPlaceholder(menu, QStringLiteral("%1: $(%2)").arg(placeholderLabel(key), key),
                       QStringLiteral("$(%1)").arg(key));
}

void PlaceholdersMenu::initVariablesPlaceholders()
{
    // The menu holds the model weakly. Once the model is gone, the existing entries stay as they
    // are.
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    if (!model)
        return;
    // The items are children of the menu; clear() alone would leave them behind.
    const QList<QAction *> old = m_variables->actions();
    m_variables->clear();
    qDeleteAll(old);
    for (const SkinVariable *variable : model->variables) {
        // The asterisk sets a variable apart from a built-in key: one named "speed" inserts
        // "$(*speed)".
        QAction *action = addPlaceholder(m_variables, tr("Variable - %1: $(*%1)").arg(variable->name),
                                         QStringLiteral("$(*%1)").arg(variable->name));
        if (const QString icon = variableIcon(variable->propertyType); !icon.isEmpty())
            action->setIcon(WzBuiltIn::icon(icon));
    }
}

void PlaceholdersMenu::updateClonerPlaceholders(const QSharedPointer<SkinModel2> &model)
{
    // The list is copied before clear() empties it, and this happens ahead of the checks below, so
    // the entries of a former cloner go even when the submenu ends up disabled.
    const QList<QAction *> old = m_cloner->actions();
    m_cloner->clear();
    qDeleteAll(old);

    const SkinElementSPtr active = model ? model->activeElement() : SkinElementSPtr();
    // Null when nothing is active or the active element has no parent cloner; the submenu is then
    // disabled, as it is for a cloner of nodes.
    const auto cloner = active ? active->parentCloner().dynamicCast<SkinElementCloner>() : nullptr;
    if (!cloner || cloner->clonerSource == ClonerNodes) {
        m_cloner->setEnabled(false);
        return;
    }
    m_cloner->setEnabled(true);
    // Translations get a group of their own, while hotspots get the Cloner group.
    if (cloner->clonerSource == ClonerTranslations)
        addKeys(m_cloner, placeholderGroup(PlaceholderGroup::ClonerShort));
    else if (cloner->clonerSource == ClonerHotspots)
        addKeys(m_cloner, placeholderGroup(PlaceholderGroup::Cloner));
}

void PlaceholdersMenu::slotEmitInsertPlaceholder()
{
    // The text comes from the action that sent the signal, so a direct call without a sender emits
    // nothing.
    if (const auto *action = qobject_cast<QAction *>(sender()))
        emit insertPlaceholder(action->data().toString());
}

void addSkinPlaceholderButton(WzMultiLineInputDialog *dialog, const QSharedPointer<SkinModel2> &model)
{
    auto *menu = new PlaceholdersMenu(model);
    // The constructor leaves the cloner submenu empty, so it has to be filled for the element
    // active now.
    menu->updateClonerPlaceholders(model);
    QObject::connect(menu, &PlaceholdersMenu::insertPlaceholder, dialog, &WzMultiLineInputDialog::insertPlaceholder);
    dialog->addPlaceholderButton(menu);
}

WzMarkdownHtmlLineEdit::PlaceholderSource skinPlaceholderSource(const QSharedPointer<SkinModel2> &model)
{
    // The returned function may outlive the skin, so it captures a weak reference and does not
    // keep the model alive. If the model is gone when a dialog opens, no button is added.
    return [skin = model.toWeakRef()](WzMultiLineInputDialog *dialog) {
        if (const QSharedPointer<SkinModel2> open = skin.toStrongRef())
            addSkinPlaceholderButton(dialog, open);
    };
}
