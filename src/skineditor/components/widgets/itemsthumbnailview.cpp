/*
 * Lays out library items as a scrolling grid of thumbnails and turns user input into signals.
 * Subclasses build typed thumbnails and hand them to replaceThumbnails, which owns them from then
 * on. Changes of filter, thumbnail size or scroll position end in layoutThumbnails, which filters
 * the list afresh, places one window of rows and adjusts the scroll bar. Clicks, menu choices and
 * insert requests go through the virtual emit methods, where each subclass recovers its own item
 * type. The view only reports these wishes: the receivers do the inserting and deleting and then
 * supply a new item list.
 */
#include "skineditor/components/widgets/itemsthumbnailview.h"

#include "skineditor/components/widgets/comptoolboxthumbnail.h"
#include "skineditor/model/skinmodel2.h"
#include "widgets/controls/wzdarktheme.h"

#include <cmath>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>

namespace {

// What each kind of view offers and takes, by Kind.
struct KindTraits
{
    float aspectRatio;
    QSize cellSize;
    int rowGap; // room between two rows of the grid
    // Lower case and without the dot, because dragEnterEvent compares them with a lowered suffix.
    QStringList dropSuffixes;
    const char *addText;
    const char *addChildText;
    const char *deleteText;
};

// The rows are indexed by the enum's value, so their order must follow Kind. The texts are only
// marked for translation here; showContextMenu translates them when it builds the menu.
const KindTraits &traits(ItemsThumbnailView::Kind kind)
{
    static const KindTraits table[] = {
        {4.0f / 3.0f,
         QSize(120, 90),
         22,
         {QStringLiteral("wzskc")},
         QT_TR_NOOP("Add Component to Skin"),
         QT_TR_NOOP("Add Component as Child of Active Element"),
         QT_TR_NOOP("Delete Component")},
        {1.0f,
         QSize(120, 120),
         0,
         {QStringLiteral("svg"), QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
          QStringLiteral("gif")},
         QT_TR_NOOP("Add Icon to Skin"),
         QT_TR_NOOP("Add Icon as Child of Active Element"),
         QT_TR_NOOP("Delete Icon")},
        {1.0f,
         QSize(120, 120),
         0,
         {QStringLiteral("json")},
         QT_TR_NOOP("Add Lottie to Skin"),
         QT_TR_NOOP("Add Lottie as Child of Active Element"),
         QT_TR_NOOP("Delete Lottie")},
    };
    return table[kind];
}

constexpr int TitleStripHeight = 20; // the title row at the bottom of a component thumbnail, no menu there

// The getter passed in determines the thumbnail type. A null thumbnail, or one of another type,
// yields a null item, and that is how emitActive(nullptr) comes to report that nothing is active.
template <typename Item, typename Thumbnail>
Item *itemOf(CompToolboxThumbnail *thumbnail, Item *(Thumbnail::*get)() const)
{
    auto *typed = qobject_cast<Thumbnail *>(thumbnail);
    return typed ? (typed->*get)() : nullptr;
}

} // namespace

ItemsThumbnailView::ItemsThumbnailView(Kind kind, const QSharedPointer<SkinModel2> &model, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_kind(kind)
    , m_model(model)
    , m_cellSize(traits(kind).cellSize)
    , m_aspectRatio(traits(kind).aspectRatio)
{
    const bool dark = darkThemeEnabled();
    viewport()->setBackgroundRole(dark ? QPalette::Base : QPalette::Dark);
    setAcceptDrops(true);
    // Starts hidden; updateScrollBar switches the policy according to the number of rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ItemsThumbnailView::scrollBarChanged);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ItemsThumbnailView::showContextMenu);
}

ItemsThumbnailView::~ItemsThumbnailView() = default;

// The distance from one row's top to the next: 90 + 22 = 112 for components at their initial size,
// 120 for icons.
int ItemsThumbnailView::rowPitch() const
{
    return m_cellSize.height() + traits(m_kind).rowGap;
}

// At least 1, because callers divide by it. A width of 500 without a scroll bar holds four cells
// of 120.
int ItemsThumbnailView::columns() const
{
    const int scrollBar = verticalScrollBar()->isVisible() ? verticalScrollBar()->sizeHint().width() : 0;
    return qMax(1, (width() - scrollBar) / m_cellSize.width());
}

// Counts whole rows only: a height of 400 with a pitch of 112 gives 3. The result is 0 when the
// view is lower than one row, and callers have to allow for that.
int ItemsThumbnailView::visibleRows() const
{
    return height() / rowPitch();
}

void ItemsThumbnailView::setThumbnailSize(int width)
{
    // The height is cut to whole pixels: a width of 130 at 4:3 gives 97.5 and so 97. The minimum
    // width set next leaves room for one column beside the scroll bar.
    m_cellSize = QSize(width, int(float(width) / m_aspectRatio));
    setMinimumWidth(verticalScrollBar()->sizeHint().width() + m_cellSize.width());
    for (CompToolboxThumbnail *thumbnail : std::as_const(m_thumbnails))
        thumbnail->setThumbnailSize(m_cellSize);
    layoutThumbnails();
}

bool ItemsThumbnailView::passes(const CompToolboxThumbnail *thumbnail) const
{
    // With no active category nothing passes. The tags are not looked at here;
    // WidgetsThumbnailView adds that test.
    if (!activeCategories.contains(thumbnail->category()))
        return false;
    if (filterString.isEmpty())
        return true;
    const QStringList texts = thumbnail->filterTexts();
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&](const QString &text) { return text.contains(filterString, Qt::CaseInsensitive); });
}

bool ItemsThumbnailView::isDeletable(const CompToolboxThumbnail *thumbnail) const
{
    return !builtInCategories.contains(thumbnail->category());
}

// "Visible" means passing the filter, not being on screen: thumbnails scrolled out of the window
// are in the list too.
QList<CompToolboxThumbnail *> ItemsThumbnailView::visibleThumbnails() const
{
    QList<CompToolboxThumbnail *> visible;
    for (CompToolboxThumbnail *thumbnail : m_thumbnails)
        if (passes(thumbnail))
            visible.append(thumbnail);
    return visible;
}

void ItemsThumbnailView::layoutThumbnails()
{
    const QList<CompToolboxThumbnail *> visible = visibleThumbnails();
    // Everything is hidden first, so that thumbnails filtered out or scrolled away since the last
    // layout disappear.
    for (CompToolboxThumbnail *thumbnail : std::as_const(m_thumbnails))
        thumbnail->hide();
    const int cols = columns();
    const int rows = visibleRows();
    // The scroll value counts rows. With 4 columns, 3 rows and a value of 2, first is 8 and last
    // is 20, so items 8 to 19 are shown. If not even one whole row fits, the window is left
    // open-ended.
    const int first = cols * qMax(0, verticalScrollBar()->value());
    const int last = rows > 0 ? first + rows * cols : int(visible.size());
    for (int i = first, n = 0; i < visible.size() && i < last; ++i, ++n) {
        // n counts from the window's top left corner, not from the start of the list. With 4
        // columns of initial component cells, n = 5 lands in column 1 of row 1, at (120, 112).
        visible.at(i)->setGeometry(QRect(QPoint(m_cellSize.width() * (n % cols), rowPitch() * (n / cols)), m_cellSize));
        visible.at(i)->show();
    }
    updateScrollBar(int(visible.size()), rows, cols);
    viewport()->update();
}

void ItemsThumbnailView::updateScrollBar(int count, int rows, int cols)
{
    // A partly filled row counts as a row: 10 items in 4 columns make 3. With 2 rows on screen the
    // maximum is then 1, which brings the last row to the bottom.
    const int totalRows = int(std::ceil(float(count) / float(cols)));
    QScrollBar *bar = verticalScrollBar();
    // A smaller range can change the bar's value; unblocked, that would call scrollBarChanged and
    // re-enter layoutThumbnails in the middle of a layout.
    const QSignalBlocker block(bar);
    bar->setMinimum(0);
    bar->setMaximum(qMax(0, totalRows - rows));
    bar->setPageStep(rows);
    bar->setSingleStep(1);
    // Showing or hiding the bar changes the viewport's width, which can lead through resizeEvent
    // to another layout with a different number of columns.
    setVerticalScrollBarPolicy(totalRows * rowPitch() > height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void ItemsThumbnailView::setFilterString(const QString &filter)
{
    filterString = filter;
    layoutThumbnails();
}

// Kept in the base class for all views, though only WidgetsThumbnailView::passes reads the tags.
void ItemsThumbnailView::setFilterTags(const QStringList &tags)
{
    filterTags = tags;
    layoutThumbnails();
}

void ItemsThumbnailView::setActiveCategories(const QStringList &categories)
{
    activeCategories = categories;
    layoutThumbnails();
}

// Needs no new layout: the list decides what may be deleted or dropped on, not what is shown.
void ItemsThumbnailView::setBuiltInCategories(const QStringList &categories)
{
    builtInCategories = categories;
}

void ItemsThumbnailView::scrollBarChanged(int value)
{
    if (value >= 0)
        layoutThumbnails();
}

void ItemsThumbnailView::replaceThumbnails(const QList<CompToolboxThumbnail *> &thumbnails)
{
    // Deletes the previous thumbnails, so pointers from an earlier thumbnails() or
    // visibleThumbnails() call are invalid afterwards, and the new list must not contain any of
    // them.
    qDeleteAll(m_thumbnails);
    m_thumbnails = thumbnails;
    for (CompToolboxThumbnail *thumbnail : thumbnails) {
        thumbnail->setThumbnailSize(m_cellSize);
        // Cell positions are viewport coordinates, so the thumbnails must be children of the
        // viewport and not of the view. Changing the parent hides a widget; the layout at the end
        // shows those that belong on screen.
        thumbnail->setParent(viewport());
        connect(thumbnail, &CompToolboxThumbnail::activated, this, &ItemsThumbnailView::emitActive);
        connect(thumbnail, &CompToolboxThumbnail::insertRequested, this,
                [this](CompToolboxThumbnail *item) { emitInsert(item, {}, 0, 0); });
    }
    layoutThumbnails();
}

void ItemsThumbnailView::markActive(const void *item)
{
    // Sets the state on every thumbnail, which also clears the former active one. Items are
    // compared by address only.
    for (CompToolboxThumbnail *thumbnail : std::as_const(m_thumbnails))
        thumbnail->setActive(item && thumbnail->item() == item);
}

bool ItemsThumbnailView::insertActive()
{
    // Goes by the filter, not by the screen: an active item scrolled out of view is still
    // inserted, one that the filter hides is not.
    for (CompToolboxThumbnail *thumbnail : visibleThumbnails()) {
        if (thumbnail->isActive()) {
            emitInsert(thumbnail, {}, 0, 0);
            return true;
        }
    }
    return false;
}

void ItemsThumbnailView::resizeEvent(QResizeEvent *)
{
    layoutThumbnails();
}

void ItemsThumbnailView::keyPressEvent(QKeyEvent *event)
{
    // Left and right step through the components; the toolbox handles them.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        event->ignore();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ItemsThumbnailView::mousePressEvent(QMouseEvent *)
{
    // A press that reaches the view itself reports a null item, meaning that nothing is active any
    // more.
    emitActive(nullptr);
}

void ItemsThumbnailView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // addWidgets carries file names but no category, so a drop is taken only while exactly one
    // category is active, and not a built-in one.
    if (activeCategories.size() != 1 || builtInCategories.contains(activeCategories.first()) || !data->hasUrls())
        return;
    // A URL that is not a local file gives an empty path and thus an empty suffix, which no kind
    // accepts.
    const QString suffix = QFileInfo(data->urls().first().toLocalFile()).suffix().toLower();
    if (traits(m_kind).dropSuffixes.contains(suffix))
        event->acceptProposedAction();
}

void ItemsThumbnailView::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        files.append(url.toLocalFile());
    emit addWidgets(files);
}

void ItemsThumbnailView::showContextMenu(const QPoint &pos)
{
    // While a graphic is being picked, icons and Lottie animations offer no menu for inserting or
    // deleting.
    if (graphicPicking && m_kind != Components)
        return;
    CompToolboxThumbnail *target = nullptr;
    for (CompToolboxThumbnail *thumbnail : visibleThumbnails()) {
        // Leaves out a one-pixel border and, for components, the title strip. A 120 by 90
        // thumbnail at the origin reacts for x from 1 to 118 and y from 1 to 68.
        QRect area = thumbnail->geometry().adjusted(1, 1, -1, -1);
        if (m_kind == Components)
            area.setBottom(area.bottom() - TitleStripHeight);
        // The visibility test is needed because thumbnails outside the scroll window are in this
        // list as well and keep the geometry of an earlier layout.
        if (thumbnail->isVisible() && area.contains(pos)) {
            target = thumbnail;
            break;
        }
    }
    if (!target)
        return;
    const KindTraits &kind = traits(m_kind);
    QMenu menu;
    QAction *add = menu.addAction(QIcon(QStringLiteral(":/images/actions/add.png")), tr(kind.addText));
    QAction *addChild = nullptr;
    // The strong reference keeps the model alive while the menu runs its own event loop.
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    const SkinElementSPtr active = model ? model->activeElement() : SkinElementSPtr();
    if (active)
        addChild = menu.addAction(QIcon(QStringLiteral(":/images/actions/add.png")), tr(kind.addChildText));
    QAction *remove = nullptr;
    if (isDeletable(target))
        remove = menu.addAction(QIcon(QStringLiteral(":/images/actions/remove.png")), tr(kind.deleteText));
    QAction *chosen = menu.exec(viewport()->mapToGlobal(pos));
    // addChild and remove stay null when they are not offered. Without this return, a dismissed
    // menu would compare equal to a null remove and ask for a deletion.
    if (!chosen)
        return;
    // A plain insert has no parent and goes to (0, 0); an insert as child passes the active
    // element and its canvas position, cut to whole numbers.
    if (chosen == add)
        emitInsert(target, {}, 0, 0);
    else if (chosen == addChild && active)
        emitInsert(target, active, int(active->canvasX()), int(active->canvasY()));
    else if (chosen == remove)
        emitRemove(target);
}

WidgetsThumbnailView::WidgetsThumbnailView(const QSharedPointer<SkinModel2> &model, QWidget *parent)
    : ItemsThumbnailView(Components, model, parent)
{
}

void WidgetsThumbnailView::setWidgets(const QList<SkinWidget *> &widgets)
{
    QList<CompToolboxThumbnail *> thumbnails;
    for (SkinWidget *widget : widgets)
        thumbnails.append(new WidgetThumbnail(widget, this));
    // The active component survives a reload only if the same pointer is in the new list. The mark
    // is set again after the replacement because the thumbnails are new objects.
    if (!widgets.contains(m_activeWidget))
        m_activeWidget = nullptr;
    replaceThumbnails(thumbnails);
    setActiveWidget(m_activeWidget);
}

// Emits nothing, so a slot connected to activeWidgetChanged can call it without starting a loop.
void WidgetsThumbnailView::setActiveWidget(SkinWidget *widget)
{
    m_activeWidget = widget;
    markActive(widget);
}

bool WidgetsThumbnailView::passes(const CompToolboxThumbnail *thumbnail) const
{
    if (!ItemsThumbnailView::passes(thumbnail))
        return false;
    // The cast relies on setWidgets being the one place that fills this view, and it makes only
    // WidgetThumbnail objects. The component must carry all the filter tags; an empty tag list
    // lets every component through.
    const SkinWidget *widget = static_cast<const WidgetThumbnail *>(thumbnail)->widget();
    return std::all_of(filterTags.cbegin(), filterTags.cend(),
                       [widget](const QString &tag) { return widget->tags.contains(tag); });
}

// Goes by the component's own flag and not by the built-in categories that the base class checks.
bool WidgetsThumbnailView::isDeletable(const CompToolboxThumbnail *thumbnail) const
{
    return !static_cast<const WidgetThumbnail *>(thumbnail)->widget()->readOnly;
}

void WidgetsThumbnailView::emitActive(CompToolboxThumbnail *thumbnail)
{
    emit activeWidgetChanged(itemOf(thumbnail, &WidgetThumbnail::widget));
}

void WidgetsThumbnailView::emitInsert(CompToolboxThumbnail *thumbnail, const SkinElementSPtr &parent, int x, int y)
{
    emit insertWidgetIntoSkin(parent, itemOf(thumbnail, &WidgetThumbnail::widget), x, y);
}

void WidgetsThumbnailView::emitRemove(CompToolboxThumbnail *thumbnail)
{
    emit removeWidget(itemOf(thumbnail, &WidgetThumbnail::widget));
}

namespace {

// Where the item's thumbnail stands among the thumbnails; -1 when it is not there.
qsizetype positionOf(const QList<CompToolboxThumbnail *> &thumbnails, const void *item)
{
    for (qsizetype i = 0; item && i < thumbnails.size(); ++i)
        if (thumbnails.at(i)->item() == item)
            return i;
    return -1;
}

} // namespace

// Does nothing when no component is active or the filter hides the active one. Of five components,
// a step of 1 from position 4 leads to 0 and a step of -1 from 0 leads to 4. Larger steps also
// stop at the first or last one: 3 + 4 gives 0, not 2.
void WidgetsThumbnailView::moveActiveWidget(int step)
{
    const QList<CompToolboxThumbnail *> visible = visibleThumbnails();
    qsizetype position = positionOf(visible, m_activeWidget);
    if (position < 0)
        return;
    position += step;
    if (position >= visible.size())
        position = 0;
    else if (position < 0)
        position = visible.size() - 1;
    // The state is updated before the signal goes out, so slots that ask for activeWidget() get
    // the new component.
    setActiveWidget(itemOf(visible.at(position), &WidgetThumbnail::widget));
    emit activeWidgetChanged(m_activeWidget);
    scrollToWidget(m_activeWidget);
}

void WidgetsThumbnailView::scrollToWidget(SkinWidget *widget)
{
    const qsizetype position = positionOf(visibleThumbnails(), widget);
    if (position < 0)
        return;
    const int cols = columns();
    // With 0 rows even the top row would count as lying below the window, and the view would
    // scroll one row past the target.
    const int rows = qMax(1, visibleRows());
    const int row = int(position / cols);
    QScrollBar *bar = verticalScrollBar();
    const int first = qMax(0, bar->value());
    // Scrolls no further than needed: a row above the window becomes the first, one below it the
    // last. With 3 rows from row 0, row 5 sets the value to 3 and rows 3 to 5 are shown.
    if (row < first)
        bar->setValue(row);
    else if (row >= first + rows)
        bar->setValue(row - rows + 1);
    layoutThumbnails();
}

IconsThumbnailView::IconsThumbnailView(const QSharedPointer<SkinModel2> &model, QWidget *parent)
    : ItemsThumbnailView(Icons, model, parent)
{
}

// Unlike setWidgets, this remembers no active icon; a caller that wants one marked calls
// setActiveIcon afterwards.
void IconsThumbnailView::setIcons(const QList<SkinIcon *> &icons)
{
    QList<CompToolboxThumbnail *> thumbnails;
    for (SkinIcon *icon : icons)
        thumbnails.append(new IconThumbnail(icon, this));
    replaceThumbnails(thumbnails);
}

void IconsThumbnailView::setActiveIcon(SkinIcon *icon)
{
    markActive(icon);
}

bool IconsThumbnailView::passes(const CompToolboxThumbnail *thumbnail) const
{
    if (!ItemsThumbnailView::passes(thumbnail))
        return false;
    if (!graphicPicking)
        return true;
    const int type = static_cast<const IconThumbnail *>(thumbnail)->icon()->type;
    // While picking, kind 0 takes every icon that is not SVG and kind 1 only SVG. Kind 2 asks for
    // a Lottie animation, so no icon passes.
    if (graphicKind == 0)
        return type != SkinIcon::Svg;
    return graphicKind == 1 && type == SkinIcon::Svg;
}

void IconsThumbnailView::emitActive(CompToolboxThumbnail *thumbnail)
{
    emit activeIconChanged(itemOf(thumbnail, &IconThumbnail::icon));
}

void IconsThumbnailView::emitInsert(CompToolboxThumbnail *thumbnail, const SkinElementSPtr &parent, int x, int y)
{
    emit insertIconIntoSkin(parent, itemOf(thumbnail, &IconThumbnail::icon), x, y);
}

void IconsThumbnailView::emitRemove(CompToolboxThumbnail *thumbnail)
{
    emit removeIcon(itemOf(thumbnail, &IconThumbnail::icon));
}

// Uses the inherited passes and isDeletable: only category and text filter this view, and deletion
// depends on the built-in categories.
LottiesThumbnailView::LottiesThumbnailView(const QSharedPointer<SkinModel2> &model, QWidget *parent)
    : ItemsThumbnailView(Lotties, model, parent)
{
}

void LottiesThumbnailView::setLotties(const QList<SkinLottie *> &lotties)
{
    QList<CompToolboxThumbnail *> thumbnails;
    for (SkinLottie *lottie : lotties)
        thumbnails.append(new LottieThumbnail(lottie, this));
    replaceThumbnails(thumbnails);
}

void LottiesThumbnailView::setActiveLottie(SkinLottie *lottie)
{
    markActive(lottie);
}

void LottiesThumbnailView::emitActive(CompToolboxThumbnail *thumbnail)
{
    emit activeLottieChanged(itemOf(thumbnail, &LottieThumbnail::lottie));
}

void LottiesThumbnailView::emitInsert(CompToolboxThumbnail *thumbnail, const SkinElementSPtr &parent, int x, int y)
{
    emit insertLottieIntoSkin(parent, itemOf(thumbnail, &LottieThumbnail::lottie), x, y);
}

// Only asks for the deletion; the thumbnail stays in the grid until setLotties brings a list
// without the item.
void LottiesThumbnailView::emitRemove(CompToolboxThumbnail *thumbnail)
{
    emit removeLottie(itemOf(thumbnail, &LottieThumbnail::lottie));
}
