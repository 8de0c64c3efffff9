#pragma once

#include <QComboBox>
#include <QMap>

class QMenu;

// A combo box whose drop-down is a menu with one submenu per category, for long grouped
// lists. Items are only added.
class WzCategoriesComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit WzCategoriesComboBox(QWidget *parent = nullptr);

    // Appends an item; an empty category puts it straight into the menu.
    void addItem(const QString &text, const QVariant &data = QVariant(), const QString &category = QString());
    void showPopup() override;
    QMenu *popupMenu() const { return menu; }

public slots:
    void itemSelected();

private:
    QMenu *newMenu(QWidget *parent, const QString &title);

    QMenu *menu = nullptr;
    QMap<QString, QMenu *> submenus;
};
