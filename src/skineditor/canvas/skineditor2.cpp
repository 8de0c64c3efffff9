/*
 * Draws the skin model onto a zoomed widget and answers the geometry questions that go with it.
 * slotUpdateEditor() takes size and grid from the model, and paintEvent() then layers background,
 * grid, margins, guides and elements. canvasOffset() is the shared link between skin and canvas
 * coordinates: painting adds it, and hit testing subtracts it. The model is held weakly, so
 * methods that need it take a strong reference first and return early once it is gone.
 */
#include "skineditor/canvas/skineditor2.h"

#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/lottie/skinlottieframes.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>

#include <cmath>
#include <memory>

namespace {

// The grid: dots for steps 2 and 3, lines otherwise, every 5 pixels for step 1.
constexpr int DotGridMin = 2;
constexpr int DotGridMax = 3;
constexpr int FineGridLineStep = 5;

constexpr int DarkenFactor = 120;
constexpr int LightenFactor = 150;
constexpr double LightBackground = 0.5;

const QColor MarginColor(255, 0, 0);
const QColor PageFrameColor(255, 204, 0);
const QColor GuideColor(0, 255, 0);
const QColor CenterGuideColor(231, 226, 0);

// The first line of a grid at the given step that passes through origin, counted from 0.
int firstGridLine(int origin, int step)
{
    // The remainder keeps the origin's sign: at step 5, origin 12 gives 2, while -7 gives -2,
    // which is raised to 3.
    const int first = origin % step;
    return first < 0 ? first + step : first;
}

} // namespace

SkinEditor2::SkinEditor2(const QSharedPointer<WzSkinController> &controller, const SkinModel2SPtr &model,
                         QWidget *window)
    : QWidget(window)
    , editorWindow(window)
    , m_controller(controller)
    , m_model(model)
    , m_lottieFrames(new SkinLottieFrames(this))
{
    connect(m_lottieFrames, &SkinLottieFrames::settled, this, qOverload<>(&QWidget::update));
    if (model) {
        // The flag is read when the signal arrives, so turning it off around a model change
        // suppresses this full repaint; highlight changes repaint regardless.
        connect(model.data(), &SkinModel2::changed, this, [this] {
            if (m_repaintOnChange)
                update();
        });
        connect(model.data(), &SkinModel2::highlightChanged, this, qOverload<>(&QWidget::update));
    }
    setFixedSize(int(canvasWidth * zoom), int(canvasHeight * zoom));
    setAcceptDrops(true);
    // Without tracking, move events would come only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // This policy is what makes Qt emit customContextMenuRequested, so the connection below
    // depends on it.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &SkinEditor2::showContextMenu);
}

SkinEditor2::~SkinEditor2() = default;

QPoint SkinEditor2::canvasOffset() const
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || (!model->showOffCanvasElements && !model->expandedMode()))
        return {};
    // The minimum is negated: a bounding box starting at (-40, -25) puts the skin origin at canvas
    // point (40, 25).
    return QPoint(int(-model->boundingBoxMin.x()), int(-model->boundingBoxMin.y()));
}

bool SkinEditor2::isElementInView(const SkinElementSPtr &element, const QRect &visible) const
{
    if (!element || !m_model.toStrongRef())
        return false;
    // The visible area comes in canvas units, so subtracting the offset brings it into the skin
    // coordinates of the element; its size is capped at the canvas size.
    const QRect area(visible.topLeft() - canvasOffset(),
                     QSize(std::min(canvasWidth, visible.width()), std::min(canvasHeight, visible.height())));
    const int x = int(element->canvasX());
    const int y = int(element->canvasY());
    return area.contains(x, y)
           || area.contains(int(element->canvasX() + element->width()), int(element->canvasY() + element->height()));
}

QPoint SkinEditor2::widgetToSkin(const QPointF &widgetPos) const
{
    const QPoint offset = canvasOffset();
    // Zoom is removed first, then the offset, which is in unscaled units. At zoom 2 and offset
    // (40, 25), widget point (101, 60) becomes (50, 30) and then (10, 5).
    return QPoint(int(std::trunc(widgetPos.x() / zoom)) - offset.x(),
                  int(std::trunc(widgetPos.y() / zoom)) - offset.y());
}

SkinElementSPtr SkinEditor2::elementAtPoint(int x, int y, bool skipPermeable) const
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return {};
    const SkinElementSPtr shownRoot = model->expandedMode() ? model->expandedElement() : model->root();
    if (!shownRoot)
        return {};
    const SkinElementSPtr hit = shownRoot->elementAt(x, y, skipPermeable, model->expandedElement());
    // The shown root counts as empty ground, so a point that meets nothing but the root yields
    // null.
    return hit == shownRoot ? SkinElementSPtr() : hit;
}

void SkinEditor2::activateElement(const SkinElementSPtr &element)
{
    if (const SkinModel2SPtr model = m_model.toStrongRef(); model && model->activeElement() != element)
        model->setActiveElement(element);
}

SkinElementPainter::View SkinEditor2::painterView() const
{
    // The model is left for the caller to set, from a strong reference that must outlive the
    // painting. The view also points at the live guideHits map and this widget, so it must not be
    // kept beyond the canvas.
    SkinElementPainter::View view;
    view.zoom = zoom;
    view.previewState = previewState;
    view.guideHits = &guideHits;
    view.widget = this;
    view.lottieFrames = m_lottieFrames;
    return view;
}

void SkinEditor2::drawElement(QPainter *painter, const SkinElementSPtr &element, bool drawFrames, QPoint offset,
                              float opacity, bool asClone)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    SkinElementPainter::View view = painterView();
    view.model = model.data();
    SkinElementPainter(view).drawElement(painter, element, drawFrames, offset, opacity, asClone);
}

void SkinEditor2::slotUpdateEditor()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // The canvas grows to the whole bounding box here: from x -40 to 680 it is 720 wide, which at
    // zoom 1.5 makes a widget 1080 pixels wide. This is the same condition canvasOffset() uses;
    // the two must agree or the skin shifts against its canvas.
    if (model->showOffCanvasElements || model->expandedMode()) {
        canvasWidth = int(model->boundingBoxMax.x() - model->boundingBoxMin.x());
        canvasHeight = int(model->boundingBoxMax.y() - model->boundingBoxMin.y());
    } else {
        canvasWidth = model->width;
        canvasHeight = model->height;
    }
    // After construction the widget size follows zoom here, so a changed zoom takes effect on the
    // size with this call.
    setFixedWidth(int(canvasWidth * zoom));
    setFixedHeight(int(canvasHeight * zoom));
    gridSize = model->grid;
    if (m_repaintOnChange)
        update();
}

QMenu *SkinEditor2::createContextMenu() const
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || model->selection.isEmpty())
        return nullptr;
    const int selected = int(model->selection.size());
    auto *menu = new QMenu;
    const auto add = [this](QMenu *to, const char *name) {
        // Actions are looked up by object name, and one that is not found is left out. The menu
        // does not take ownership of them, so deleting it leaves the window's actions alive.
        if (QAction *action = editorWindow ? editorWindow->findChild<QAction *>(QLatin1String(name)) : nullptr)
            to->addAction(action);
    };
    const auto submenu = [&](const QString &title, std::initializer_list<const char *> names, bool enabled) {
        QMenu *sub = menu->addMenu(title);
        for (const char *name : names) {
            // A null name in the list stands for a separator.
            if (name)
                add(sub, name);
            else
                sub->addSeparator();
        }
        sub->setEnabled(enabled);
    };
    add(menu, "actionCut");
    add(menu, "actionCopy");
    menu->addSeparator();
    add(menu, "SkinEditor_LockCanvas");
    add(menu, "SkinEditor_HideCanvas");
    menu->addSeparator();
    add(menu, "SkinEditor_RevealTree");
    add(menu, "SkinEditor_RevealCanvas");
    menu->addSeparator();
    constexpr int ToAlign = 2;
    // Distributing needs a third element, as two have nothing between them to space out.
    constexpr int ToDistribute = 3;
    submenu(tr("Align Elements"),
            {"SkinEditor_AlignTop", "SkinEditor_AlignVertCenter", "SkinEditor_AlignBottom", nullptr,
             "SkinEditor_AlignLeft", "SkinEditor_AlignHorCenter", "SkinEditor_AlignRight"},
            selected >= ToAlign);
    submenu(tr("Distribute Elements"),
            {"SkinEditor_DistributeTop", "SkinEditor_DistributeVertCenter", "SkinEditor_DistributeBottom", nullptr,
             "SkinEditor_DistributeLeft", "SkinEditor_DistributeHorCenter", "SkinEditor_DistributeRight"},
            selected >= ToDistribute);
    submenu(selected == 1 ? tr("Center Element in Canvas") : tr("Center Elements in Canvas"),
            {"SkinEditor_CenterHorizontal", "SkinEditor_CenterVertical"}, true);
    submenu(tr("Match Size of Elements"), {"SkinEditor_MatchWidth", "SkinEditor_MatchHeight", "SkinEditor_MatchBoth"},
            selected >= ToAlign);
    menu->addSeparator();
    add(menu, "SkinEditor_ComponentSelection");
    return menu;
}

void SkinEditor2::showContextMenu(const QPoint &pos)
{
    const std::unique_ptr<QMenu> menu(createContextMenu());
    // exec() blocks until the menu closes, so the menu lives long enough and is deleted on return.
    if (menu)
        menu->exec(mapToGlobal(pos));
}

QRect SkinEditor2::pageRect(const SkinModel2 &model, QPoint offset) const
{
    // An expanded element takes the place of the page; otherwise the page is the skin's own size
    // at the offset.
    if (const SkinElementSPtr expanded = model.expandedMode() ? model.expandedElement() : SkinElementSPtr()) {
        return QRect(int(expanded->canvasX() + float(offset.x())), int(expanded->canvasY() + float(offset.y())),
                     int(expanded->width()), int(expanded->height()));
    }
    return QRect(offset.x(), offset.y(), model.width, model.height);
}

void SkinEditor2::paintEvent(QPaintEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    QPainter painter(this);
    // From here on everything is drawn in canvas units, and the painter applies the zoom.
    painter.scale(zoom, zoom);
    const QPoint offset = canvasOffset();
    SkinElementPainter::View view = painterView();
    view.model = model.data();
    const QRectF exposed(QPointF(event->rect().topLeft()) / zoom, QSizeF(event->rect().size()) / zoom);
    // Rounded outward so that partly exposed pixels are included: at zoom 2, a span from 3 to 7
    // becomes 1.5 to 3.5 and then 1 to 4.
    view.exposed = exposed.toAlignedRect();
    // Later layers cover earlier ones, so the background must come first, and the elements are
    // drawn over the grid and guides.
    paintBackground(painter, *model, view.canvasBackground, offset);
    paintGrid(painter, offset);
    if (!model->expandedMode())
        paintMargins(painter, *model, offset);
    if (model->showOffCanvasElements || model->expandedMode()) {
        painter.setPen(PageFrameColor);
        const QRect page = pageRect(*model, offset);
        painter.drawRects(&page, 1);
    }
    paintGuides(painter, *model, offset);

    SkinElementPainter elements(view);
    if (model->expandedMode()) {
        // Only the children are drawn; the expanded element itself appears as the page and its
        // frame.
        for (const SkinElementSPtr &child : std::as_const(model->expandedElement()->children))
            elements.drawElement(&painter, child, true, offset, 1.0f, false);
    } else {
        elements.drawElement(&painter, model->root(), true, offset, 1.0f, false);
    }

    if (rubberBandActive) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::darkGray);
        // The rubber band is kept in skin coordinates. The translation shifts all later drawing,
        // so it belongs after the elements, which receive the offset as an argument.
        painter.translate(offset);
        painter.drawRects(&rubberBand, 1);
    }
}

void SkinEditor2::paintBackground(QPainter &painter, const SkinModel2 &model, const QColor &background,
                                  QPoint offset) const
{
    const QRect canvas(0, 0, canvasWidth, canvasHeight);
    if (!model.showOffCanvasElements && !model.expandedMode()) {
        painter.fillRect(canvas, background);
        return;
    }
    // Around the page, a shade of the background.
    QColor shade =
        background.lightnessF() > LightBackground ? background.darker(DarkenFactor) : background.lighter(LightenFactor);
    // lighter() scales the colour's brightness, and black has none to scale, so it would stay
    // black and the page edge would vanish.
    if (background == QColor(Qt::black))
        shade = QColor(Qt::darkGray);
    painter.fillRect(canvas, QBrush(shade));
    painter.fillRect(pageRect(model, offset), background);
}

void SkinEditor2::paintGrid(QPainter &painter, QPoint offset) const
{
    // A step of zero would divide by zero in firstGridLine() and, like a negative one, keep the
    // loops from ending.
    if (gridSize <= 0)
        return;
    painter.setPen(Qt::lightGray);
    if (gridSize >= DotGridMin && gridSize <= DotGridMax) {
        for (int x = 0; x < canvasWidth; x += gridSize) {
            for (int y = 0; y < canvasHeight; y += gridSize)
                painter.drawPoint(x, y);
        }
        return;
    }
    const int step = gridSize == 1 ? FineGridLineStep : gridSize;
    // Lines are counted from the skin origin, so they keep their place on the page when the canvas
    // grows to the left or top.
    for (int x = firstGridLine(offset.x(), step); x < canvasWidth; x += step)
        painter.drawLine(x, 0, x, canvasHeight);
    for (int y = firstGridLine(offset.y(), step); y < canvasHeight; y += step)
        painter.drawLine(0, y, canvasWidth, y);
}

void SkinEditor2::paintMargins(QPainter &painter, const SkinModel2 &model, QPoint offset) const
{
    painter.setPen(QPen(MarginColor, 1, Qt::DashLine));
    const int left = offset.x();
    const int top = offset.y();
    const int right = left + model.width;
    const int bottom = top + model.height;
    if (model.marginLeft > 0)
        painter.drawLine(left + model.marginLeft, top, left + model.marginLeft, bottom);
    // Right and bottom margins are measured inward from the far edge: with offset 40, width 640
    // and margin 20, the line is at 660.
    if (model.marginRight > 0)
        painter.drawLine(right - model.marginRight, top, right - model.marginRight, bottom);
    if (model.marginTop > 0)
        painter.drawLine(left, top + model.marginTop, right, top + model.marginTop);
    if (model.marginBottom > 0)
        painter.drawLine(left, bottom - model.marginBottom, right, bottom - model.marginBottom);
}

void SkinEditor2::paintGuides(QPainter &painter, const SkinModel2 &model, QPoint offset) const
{
    painter.setPen(QPen(GuideColor, 1, Qt::SolidLine));
    // Where each guide kind lies along the element: start, centre or end.
    constexpr float GuideShare[] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
    // GuideShare is indexed by the kind, so its order must match GuideKind; the range check keeps
    // the index inside the guide kinds. Kinds up to GuideRight give vertical lines, the rest
    // horizontal ones. An element at x 100, 60 wide, with share 0.5 and offset 40 gets its line at
    // 170.
    for (auto it = guideHits.cbegin(); it != guideHits.cend(); ++it) {
        const int kind = it.value();
        if (kind < SkinElementPainter::GuideLeft || kind > SkinElementPainter::GuideBottom)
            continue;
        const SkinElement &e = *it.key();
        if (kind <= SkinElementPainter::GuideRight) {
            const int x = int(e.canvasX() + e.width() * GuideShare[kind] + float(offset.x()));
            painter.drawLine(x, 0, x, canvasHeight);
        } else {
            const int y = int(e.canvasY() + e.height() * GuideShare[kind] + float(offset.y()));
            painter.drawLine(0, y, canvasWidth, y);
        }
    }
    painter.setPen(QPen(CenterGuideColor, 1, Qt::SolidLine));
    if (centerGuideHorizontal)
        painter.drawLine(0, offset.y() + model.height / 2, canvasWidth, offset.y() + model.height / 2);
    if (centerGuideVertical)
        painter.drawLine(offset.x() + model.width / 2, 0, offset.x() + model.width / 2, canvasHeight);
}
