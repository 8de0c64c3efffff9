/*
 * Shows the categories as a column of rows and turns mouse presses, double-clicks and drops on
 * them into signals. A row reports to the view, which passes renames and moves on unchanged and
 * works out from a click which categories should be active. A click or a typed name changes no
 * highlight and no name by itself: that happens when setActiveCategories or renameCategory is
 * called. Rows are found by category name, and fitContainer has to run after the number of rows
 * has changed.
 */
#include "skineditor/components/widgets/widgetscategoriesview.h"

#include "skineditor/components/skincomponentlibrary.h"
#include "skineditor/components/widgets/comptoolboxthumbnail.h"

#include "base/wzsystemutils.h"
#include "image/widgets/wzhidpipixmap.h"
#include "skin/skin.h"
#include "widgets/controls/wzdarktheme.h"
#include "widgets/controls/wzlinks.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>

namespace {

// Used both for the fixed height of a row and for the container's height in fitContainer. The two
// must agree, or the scroll range no longer matches the rows.
constexpr int RowHeight = 32;
constexpr int NameFontPixels = 14;
constexpr int IconSide = 22;
const char *const BuiltInCategoryIcon = ":/images/element_container_starred.png";
const char *const UserCategoryIcon = ":/images/element_container.png";

// Only the label shows the translated text. Signals, lookups and folder names keep using the
// stored name, so the result must not be compared with a category name.
QString displayName(const QString &name)
{
    return name == SkinComponentLibrary::DefaultCategory
               ? QCoreApplication::translate("DialogSkinWidgets", "User Defined")
               : name;
}

} // namespace

CategoryWidget::CategoryWidget(const QString &name, bool builtIn)
    : m_name(name)
    , m_iconLabel(new QLabel(this))
    , m_nameLabel(new QLabel(displayName(name), this))
    , m_nameEdit(new QLineEdit(name, this))
    , m_builtIn(builtIn)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 5, 0, 5);
    setFixedHeight(RowHeight);
    m_iconLabel->setPixmap(hiDpiPixmap(this, QString::fromUtf8(builtIn ? BuiltInCategoryIcon : UserCategoryIcon),
                                       QSize(IconSide, IconSide), Qt::IgnoreAspectRatio));
    QFont font = m_nameLabel->font();
    font.setPixelSize(NameFontPixels);
    m_nameLabel->setFont(font);
    m_nameEdit->setFont(font);
    m_nameEdit->hide();
    layout->addWidget(m_iconLabel, 0, Qt::AlignVCenter);
    layout->addWidget(m_nameLabel, 0, Qt::AlignVCenter);
    layout->addWidget(m_nameEdit, 0, Qt::AlignVCenter);
    layout->addStretch();
    // The row has to fill its own background, otherwise the role chosen in setActive would not be
    // seen.
    setAutoFillBackground(true);
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CategoryWidget::showContextMenu);
    // The editor finishes on Return and also when it loses the focus, so clicking elsewhere
    // accepts the typed name too.
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &CategoryWidget::categoryEdited);
}

void CategoryWidget::setName(const QString &name)
{
    m_name = name;
    m_nameLabel->setText(displayName(name));
    m_nameEdit->setText(name);
    update();
}

void CategoryWidget::setActive(bool active)
{
    const bool dark = darkThemeEnabled();
    // NoRole gives the row its parent's background again, so an inactive row blends into the list.
    setBackgroundRole(active ? (dark ? QPalette::Base : QPalette::Dark) : QPalette::NoRole);
    m_nameLabel->setStyleSheet(active ? QStringLiteral("QLabel { color : white; }") : QStringLiteral("QLabel { }"));
}

// Label and editor take turns in the same row; categoryEdited swaps them back. An editor that
// starts empty and stays empty leaves the category with the name it has.
void CategoryWidget::startEditing(bool empty)
{
    m_nameLabel->hide();
    m_nameEdit->setText(empty ? QString() : m_name);
    m_nameEdit->show();
    m_nameEdit->setFocus();
}

void CategoryWidget::categoryEdited()
{
    // Hiding the editor takes its focus away, which can finish the edit a second time. A hidden
    // editor means that the edit was already handled, so the rename is not reported twice.
    if (m_nameEdit->isHidden())
        return;
    m_nameEdit->hide();
    m_nameLabel->show();
    const QString text = m_nameEdit->text();
    // Only a wish goes out. With "Clocks" as the name and "Dials" typed, categoryRenamed("Clocks",
    // "Dials") is emitted, and m_name stays "Clocks" unless setName is called.
    if (text != m_name && !text.isEmpty())
        emit categoryRenamed(m_name, text);
    // Puts back whichever name holds now: the new one if the rename was carried out during the
    // signal, the old one if it was turned down or the text was empty.
    m_nameEdit->setText(m_name);
}

void CategoryWidget::showContextMenu(const QPoint &pos)
{
    QMenu menu;
    QAction *show = menu.addAction(QCoreApplication::translate("System", "Show Category Folder in Explorer"));
    // Closing the menu without a choice gives null, which also ends here.
    if (menu.exec(mapToGlobal(pos)) != show)
        return;
    QDir dir = skinComponentsDir();
    if (m_builtIn)
        // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
        // names are plain folder names
        dir.cd(SkinComponentLibrary::BuiltInFolder);
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    dir.cd(m_name);
    revealOrShowPath(dir.absolutePath(), this);
}

void CategoryWidget::mousePressEvent(QMouseEvent *event)
{
    emit categoryClicked(m_name, event->modifiers() & Qt::ControlModifier, event->modifiers() & Qt::ShiftModifier);
}

void CategoryWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    // Built-in categories and the default one keep their names, so a double-click opens no editor
    // on them.
    if (!m_builtIn && m_name != SkinComponentLibrary::DefaultCategory)
        startEditing(false);
}

void CategoryWidget::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    const bool item = data->hasFormat(SkinItemDrag::Widget) || data->hasFormat(SkinItemDrag::Icon)
                      || data->hasFormat(SkinItemDrag::Lottie);
    // A built-in row leaves the drag unaccepted, so it does not become a drop target.
    if (item && !m_builtIn) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void CategoryWidget::dropEvent(QDropEvent *event)
{
    dropItem(event->mimeData());
}

// Takes plain mime data, so that a move can be asked for without a drop event. The data under the
// item's format is the UTF-8 path of the item, and the format itself tells which kind of item it
// is.
void CategoryWidget::dropItem(const QMimeData *data)
{
    QString type;
    // The first format present decides the kind, in this order, and with it the wording of the
    // warning below.
    for (const QString &candidate : {SkinItemDrag::Widget, SkinItemDrag::Icon, SkinItemDrag::Lottie}) {
        if (data->hasFormat(candidate)) {
            type = candidate;
            break;
        }
    }
    if (type.isEmpty())
        return;
    const QString path = QString::fromUtf8(data->data(type));
    // The folder that holds the item is its category. An item in a folder "Clocks" that is dropped
    // on the row "Clocks" is already there, so no signal goes out.
    if (QFileInfo(path).absoluteDir().dirName() == m_name)
        return;
    if (path.contains(QLatin1String("Built-in"))) {
        const QString text =
            type == SkinItemDrag::Widget ? tr("You cannot move components from any of the built-in categories!")
            : type == SkinItemDrag::Icon ? tr("You cannot move icons from any of the built-in categories!")
                                         : tr("You cannot move lottie animations from any of the built-in categories!");
        QMessageBox::warning(this, tr("Warning"), text);
        return;
    }
    emit widgetMoved(path, m_name);
}

WidgetsCategoriesView::WidgetsCategoriesView(QWidget *parent)
    : QScrollArea(parent)
    , m_container(new QWidget)
    , m_layout(new QVBoxLayout(m_container))
{
    m_layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the container, and with it of the rows that are added to
    // its layout.
    setWidget(m_container);
    setWidgetResizable(true);
}

// The row has no parent yet: the caller must add it to m_layout, which puts it under the
// container. Its highlight comes from m_activeCategories, so rows built anew for active categories
// show as active at once.
CategoryWidget *WidgetsCategoriesView::makeRow(const QString &name, bool builtIn)
{
    auto *row = new CategoryWidget(name, builtIn);
    connect(row, &CategoryWidget::categoryClicked, this, &WidgetsCategoriesView::emitActiveCategoriesChanged);
    connect(row, &CategoryWidget::categoryRenamed, this, &WidgetsCategoriesView::categoryRenamed);
    connect(row, &CategoryWidget::widgetMoved, this, &WidgetsCategoriesView::widgetMoved);
    row->setActive(m_activeCategories.contains(name));
    m_rows.append(row);
    return row;
}

void WidgetsCategoriesView::setCategories(const QList<QPair<QString, bool>> &categories)
{
    // Deleting a row also takes it out of the layout, so the new rows start in an empty column.
    qDeleteAll(m_rows);
    m_rows.clear();
    m_categories.clear();
    QStringList builtIn;
    QStringList user;
    for (const auto &[name, isBuiltIn] : categories) {
        if (isBuiltIn)
            builtIn.append(name);
        else if (name != SkinComponentLibrary::DefaultCategory)
            user.append(name);
    }
    m_categories = builtIn;
    // The default category goes between the two groups, and only if the caller passed it. "Mine"
    // (user), "Basic" (built-in) and the default category come out as "Basic", default, "Mine";
    // within a group the given order stays.
    for (const auto &[name, isBuiltIn] : categories)
        if (!isBuiltIn && name == SkinComponentLibrary::DefaultCategory)
            m_categories.append(name);
    m_categories += user;
    for (const QString &name : std::as_const(m_categories))
        m_layout->addWidget(makeRow(name, builtIn.contains(name)));
    fitContainer();
}

void WidgetsCategoriesView::addCategory(const QString &name, bool edit)
{
    m_categories.append(name);
    CategoryWidget *added = makeRow(name, false);
    m_layout->addWidget(added);
    // The container has to grow before the scroll, or the new last row could still lie outside the
    // range that can be reached.
    fitContainer();
    ensureWidgetVisible(added);
    if (edit)
        added->startEditing(true);
}

void WidgetsCategoriesView::removeCategories(const QStringList &names)
{
    for (const QString &name : names) {
        m_categories.removeAll(name);
        if (CategoryWidget *gone = row(name)) {
            m_rows.removeAll(gone);
            delete gone;
        }
    }
    // A Shift range starts inside the list that is left.
    if (m_anchorIndex >= m_categories.size())
        m_anchorIndex = 0;
    fitContainer();
}

void WidgetsCategoriesView::renameCategory(const QString &oldName, const QString &newName)
{
    const qsizetype index = m_categories.indexOf(oldName);
    if (index < 0)
        return;
    m_categories[index] = newName;
    if (CategoryWidget *renamed = row(oldName))
        renamed->setName(newName);
    const qsizetype active = m_activeCategories.indexOf(oldName);
    if (active >= 0)
        m_activeCategories[active] = newName;
}

CategoryWidget *WidgetsCategoriesView::row(const QString &name) const
{
    for (CategoryWidget *candidate : m_rows)
        if (candidate->name() == name)
            return candidate;
    return nullptr;
}

// Sets the state and the highlights without emitting activeCategoriesChanged, so a receiver of
// that signal can call it in reply without starting a loop.
void WidgetsCategoriesView::setActiveCategories(const QStringList &categories)
{
    m_activeCategories = categories;
    for (CategoryWidget *candidate : std::as_const(m_rows))
        candidate->setActive(categories.contains(candidate->name()));
    viewport()->update();
}

void WidgetsCategoriesView::selectAllCategories()
{
    setActiveCategories(m_categories);
    emit activeCategoriesChanged(m_activeCategories);
}

// Works on a copy and emits the result; m_activeCategories stays as it is until
// setActiveCategories is called. Shift is tested before Ctrl, so with both held the click selects
// a range. Only a plain click moves the anchor.
void WidgetsCategoriesView::emitActiveCategoriesChanged(const QString &category, bool ctrlPressed, bool shiftPressed)
{
    QStringList active = m_activeCategories;
    const int clicked = int(m_categories.indexOf(category));
    if (shiftPressed && clicked >= 0) {
        // The anchor may have been left past the end by removed categories.
        const int anchor = qBound(0, m_anchorIndex, int(m_categories.size()) - 1);
        const int step = clicked >= anchor ? 1 : -1;
        // Adds the range to what is active, from the anchor towards the click in either direction.
        // With A to E listed, B active and the anchor at 1, a Shift click on D (3) visits B and C;
        // B is there already, C is added, and D follows after the loop, which gives B, C, D.
        for (int i = anchor; i != clicked; i += step)
            if (!active.contains(m_categories.at(i)))
                active.append(m_categories.at(i));
        if (!active.contains(category))
            active.append(category);
    } else if (!ctrlPressed) {
        active = {category};
        // A name that is not in the list has index -1, and the anchor then falls back to the first
        // row.
        m_anchorIndex = qMax(0, clicked);
    } else if (active.contains(category)) {
        // The last active category cannot be switched off with Ctrl, so the emitted list is never
        // empty.
        if (active.size() > 1)
            active.removeAll(category);
    } else {
        active.append(category);
    }
    emit activeCategoriesChanged(active);
}

void WidgetsCategoriesView::fitContainer()
{
    // Counts the rows in m_rows, so it must run after that list has changed: five rows need 5 * 32
    // = 160 pixels.
    m_container->setMinimumHeight(int(m_rows.size()) * RowHeight);
}
