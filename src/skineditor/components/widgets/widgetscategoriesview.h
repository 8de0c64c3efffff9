#pragma once

#include <QList>
#include <QPair>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMimeData;
class QVBoxLayout;

// One row of the categories list: icon and name, renamed in place by a double-click, and a
// drop target that moves a dragged library item into the category.
class CategoryWidget : public QWidget
{
    Q_OBJECT
public:
    CategoryWidget(const QString &name, bool builtIn);

    QString name() const { return m_name; }
    void setName(const QString &name);
    void setActive(bool active);
    // Shows the name editor, emptied or holding the name.
    void startEditing(bool empty);
    // Moves the dragged library item into this category, unless it is there already or
    // comes from a built-in category.
    void dropItem(const QMimeData *data);

signals:
    void categoryClicked(const QString &name, bool ctrl, bool shift);
    void categoryRenamed(const QString &oldName, const QString &newName);
    void widgetMoved(const QString &fileName, const QString &category);

public slots:
    void categoryEdited();
    void showContextMenu(const QPoint &pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString m_name;
    QLabel *m_iconLabel;
    QLabel *m_nameLabel;
    QLineEdit *m_nameEdit;
    bool m_builtIn;
};

// The list of categories beside the toolbox's thumbnails: built-in ones first, then
// "User Defined", then the other user categories. Clicks (with Ctrl and Shift) choose the
// active categories; the view only reports wishes, the toolbox answers.
class WidgetsCategoriesView : public QScrollArea
{
    Q_OBJECT
public:
    explicit WidgetsCategoriesView(QWidget *parent = nullptr);

    void setCategories(const QList<QPair<QString, bool>> &categories);
    void addCategory(const QString &name, bool edit);
    void removeCategories(const QStringList &names);
    void renameCategory(const QString &oldName, const QString &newName);
    void setActiveCategories(const QStringList &categories);
    QStringList categories() const { return m_categories; }
    CategoryWidget *row(const QString &name) const;

signals:
    void activeCategoriesChanged(const QStringList &categories);
    void categoryRenamed(const QString &oldName, const QString &newName);
    void widgetMoved(const QString &fileName, const QString &category);

public slots:
    void selectAllCategories();
    void emitActiveCategoriesChanged(const QString &category, bool ctrlPressed, bool shiftPressed);

private:
    CategoryWidget *makeRow(const QString &name, bool builtIn);
    void fitContainer();

    QStringList m_categories;
    QList<CategoryWidget *> m_rows;
    QStringList m_activeCategories;
    QWidget *m_container;
    QVBoxLayout *m_layout;
    int m_anchorIndex = 0;
};
