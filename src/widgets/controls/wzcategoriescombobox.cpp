/*
 * Keeps each added item twice: in the combo box's own list and as an action in a tree of menus.
 * showPopup opens the menu in place of the list, and itemSelected leads from the chosen action
 * back to the list index by its text. Items put in through other QComboBox methods reach the list
 * alone.
 */
#include "widgets/controls/wzcategoriescombobox.h"

#include "widgets/controls/wzwidgethelpers.h"

#include <QMenu>
#include <QScreen>

WzCategoriesComboBox::WzCategoriesComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

QMenu *WzCategoriesComboBox::newMenu(QWidget *parent, const QString &title)
{
    auto *created = new QMenu(title, parent);
    created->setAccessibleName(QStringLiteral("categoriesMenu"));
    QPalette palette = created->palette();
    // A palette keeps separate colours per group, so the menu's base colour is set to the window
    // colour in all three.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    created->setPalette(palette);
    return created;
}

void WzCategoriesComboBox::addItem(const QString &text, const QVariant &data, const QString &category)
{
    QComboBox::addItem(QIcon(), text, data);
    // The menu is made with the first item; until then showPopup does nothing.
    if (!menu)
        menu = newMenu(this, QString());
    QMenu *target = menu;
    if (!category.isEmpty()) {
        // Gives null for a new category, whose submenu is then made once and shared by its later
        // items.
        target = submenus.value(category);
        if (!target) {
            target = newMenu(menu, category);
            menu->addMenu(target);
            submenus.insert(category, target);
        }
    }
    QAction *action = target->addAction(text);
    action->setData(data);
    connect(action, &QAction::triggered, this, &WzCategoriesComboBox::itemSelected);
}

void WzCategoriesComboBox::showPopup()
{
    if (!menu)
        return;
    QPoint pos = mapToGlobal(QPoint(0, 0));
    int x = pos.x();
    int y = pos.y();
    const QSize size = menu->sizeHint();
    clampToScreen(screen(), x, y, size.width(), size.height(), 0);
    menu->move(x, y);
    // Returns at once; the choice arrives later through itemSelected.
    menu->show();
}

void WzCategoriesComboBox::itemSelected()
{
    auto *action = qobject_cast<QAction *>(sender());
    // Null when the slot is called directly and not by an action's signal.
    if (!action)
        return;
    // Finds the first item with this text, so texts must be unique across categories.
    const int index = findText(action->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        setCurrentIndex(index);
        // Also reports a choice of the item that is already current, for which setCurrentIndex
        // emits nothing.
        emit currentIndexChanged(index);
    }
    if (menu)
        menu->hide();
}
