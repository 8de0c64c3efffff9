#pragma once

#include "skineditor/canvas/skinelementpainter.h"
#include "skineditor/controller/skinelementtools.h"
#include "skineditor/model/skinmodel2.h"

#include <QImage>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QWeakPointer>
#include <QWidget>

class QMenu;
class SkinElementResizable;
class SkinLottieFrames;
class WzSkinController;

// The canvas of the skin editor: the skin's elements at their places and sizes, at a zoom
// factor, with the grid, the skin's margins, the guides of a drag and the rubber band.
//
// Three coordinate systems meet here. Skin coordinates have their origin at the skin
// canvas's top-left corner; element geometry and every edit use them. Canvas coordinates
// are unscaled widget pixels; the skin origin lies at canvasOffset(), which moves right
// and down when off-canvas elements are shown or an element is expanded. Widget pixels
// are canvas coordinates times the zoom.
//
// The canvas keeps no copy of the skin: it redraws from the model on every change, and
// sends every lasting edit to the controller. Model and controller are held weakly; once
// either is gone the canvas does nothing.
class SkinEditor2 : public QWidget, public SkinElementTools
{
    Q_OBJECT

public:
    enum ResizeHandle : int { TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight };
    static constexpr int NoHandle = -1;

    // The corner marks of the active element: arms this long along each side, this thick,
    // centred on the outline. They and the outline's inner edge are resize handles.
    static constexpr int BracketLength = 20;
    static constexpr int BracketPenWidth = 5;

    static constexpr int InitialWidth = 640;
    static constexpr int InitialHeight = 480;

    SkinEditor2(const QSharedPointer<WzSkinController> &controller, const SkinModel2SPtr &model, QWidget *window);
    ~SkinEditor2() override;

    // Where the skin origin lies in canvas coordinates.
    QPoint canvasOffset() const;
    // Whether the element's top-left or bottom-right corner lies in a visible area given in
    // unzoomed canvas units; false without an element.
    bool isElementInView(const SkinElementSPtr &element, const QRect &visible) const;
    // A widget position in skin coordinates.
    QPoint widgetToSkin(const QPointF &widgetPos) const;
    // The topmost element under a skin point below the shown root; null for none.
    SkinElementSPtr elementAtPoint(int x, int y, bool skipPermeable) const;
    void activateElement(const SkinElementSPtr &element);

    // Draws an element with its frames and subtree on a painter already scaled by the
    // zoom; offset is added to the skin coordinates.
    void drawElement(QPainter *painter, const SkinElementSPtr &element, bool drawFrames, QPoint offset, float opacity,
                     bool asClone);

    // The picture of a component made from the skin (its size, on white) or from the
    // selected elements (their bounds with a margin, transparent); null without a model.
    QImage renderPreview(bool selectionOnly);
    // The bounds of the selected elements and everything inside them, in skin pixels.
    static QRect selectionBounds(const SkinModel2 &model);

    // The context menu for the current selection, from the window's actions; null when
    // nothing is selected. The caller owns it.
    QMenu *createContextMenu() const;

    // The handle under a skin point: the corner marks, the outline and a band on both sides
    // of it; NoHandle further inside the element or away from it.
    static int handleAt(const SkinElement &element, QPointF point);
    // A point moved to the grid when grid snapping, inverted by invert (the Ctrl key),
    // is on for the call.
    QPoint snapPointToGrid(QPoint p, bool invert) const;
    // A point moved to the nearest edges and centres of the other elements and to the
    // canvas centre; records the guides to draw on the way.
    QPoint snapPointToGuides(QPoint p, bool invert);
    // Whether a drag may move the element: not locked, no locked ancestor, not a
    // container that keeps to the safe area.
    static bool isMovable(const SkinElementSPtr &element);

    // The editor window, whose actions fill the context menu (not QWidget::window()).
    QWidget *editorWindow = nullptr;
    ElementTool currentTool = ToolSelect;
    int canvasWidth = InitialWidth;
    int canvasHeight = InitialHeight;
    double zoom = 1.0;
    int gridSize = 1;
    int previewState = SkinElementPainter::PreviewNormal;
    bool snapToGrid = false;
    bool snapToGuides = false;

    // The state of one press-release cycle, kept by the mouse handling.
    bool rubberBandActive = false;
    bool mousePressed = false;
    bool moving = false;
    bool resizing = false;
    bool doubleClicked = false;
    QPoint pressPoint;
    QMap<SkinElementSPtr, QPoint> moveOffsets;
    int resizeDx = 0;
    int resizeDy = 0;
    int resizeDw = 0;
    int resizeDh = 0;
    QRect rubberBand;
    int activeHandle = TopLeft;
    SkinElementSPtr pressedElement;
    QMap<SkinElementSPtr, int> guideHits; // SkinElementPainter::GuideKind per element
    QMap<SkinElementSPtr, QRectF> originalRects;
    QList<SkinElementSPtr> lastRubberBandSelection;
    bool centerGuideHorizontal = false;
    bool centerGuideVertical = false;
    bool spaceHeld = false;
    bool panning = false;
    QPoint panLastPos;

public slots:
    // Takes the canvas size and grid from the model and repaints.
    void slotUpdateEditor();
    void showContextMenu(const QPoint &pos);

signals:
    void signalResetTool();
    void signalSelectionChanged();
    void signalAddDragDropMarker(const SkinElementSPtr &parent, const QString &markerId, int x, int y);
    void signalAddDragDropWidget(const SkinElementSPtr &parent, const QString &widgetFile, int x, int y);
    void signalAddDragDropIcon(const SkinElementSPtr &parent, const QString &iconFile, int x, int y);
    void signalAddDragDropLottie(const SkinElementSPtr &parent, const QString &lottieFile, int x, int y);
    void signalLoadDroppedFile(const QString &filename);
    void signalRequestMoveCanvas(int dx, int dy);
    void signalFocusTree();
    void signalEditSkinElementText();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Arrow keys: the move repaints only the area the selection leaves and enters.
    void moveSelectionByKey(WzSkinController &controller, int dx, int dy);
    // The widget area the selection and its subtrees cover; null when the canvas must be
    // repainted whole (a large selection, a canvas that grows with its elements).
    QRect selectionReach(const SkinModel2 &model) const;
    static constexpr int PartialRepaintLimit = 64;
    // Whether the model's changed() repaints the whole canvas.
    bool m_repaintOnChange = true;

    // The resize and move drags, their live feedback and their commits.
    SkinElementResizable *grabbableElement(const SkinModel2 &model) const;
    bool clippedByScrollArea(const SkinModel2 &model, const SkinElementSPtr &element, QPoint point) const;
    bool grabHandle(const SkinModel2 &model);
    void updateHoverCursor(const SkinModel2 &model, QPoint point);
    void undoLiveOffsets(const SkinModel2 &model);
    QPoint snappedMoveOffset(const SkinModel2 &model, QPoint delta, bool invert);
    void moveStep(const SkinModel2 &model, QPoint point, Qt::KeyboardModifiers modifiers);
    void commitMove(const SkinModel2 &model, QPoint point, Qt::KeyboardModifiers modifiers);
    QPoint snapBoth(QPoint p, bool invert);
    void computeResizeDelta(const SkinModel2 &model, QPoint point, Qt::KeyboardModifiers modifiers);
    void resizeStep(const SkinModel2 &model, QPoint point, Qt::KeyboardModifiers modifiers);
    void commitResize(const SkinModel2 &model);

    // The selection by the rubber band and by clicks, and the drawing tools.
    void selectByRubberBand(SkinModel2 &model, bool adding);
    void clickSelect(SkinModel2 &model, QPoint point, bool ctrl);
    void createWithTool(const SkinModel2 &model, QPoint point, bool ctrl);
    Qt::CursorShape plainCursor() const;
    // Before a dropped file adds an element in the normal look, nothing stays selected.
    void clearSelectionForDrop(SkinModel2 &model) const;

    SkinElementPainter::View painterView() const;
    void paintBackground(QPainter &painter, const SkinModel2 &model, const QColor &background, QPoint offset) const;
    void paintGrid(QPainter &painter, QPoint offset) const;
    void paintMargins(QPainter &painter, const SkinModel2 &model, QPoint offset) const;
    void paintGuides(QPainter &painter, const SkinModel2 &model, QPoint offset) const;
    QRect pageRect(const SkinModel2 &model, QPoint offset) const;

    // The exact geometry the selected elements had when a resize drag began (stored
    // width and height in their units), put back before the commit.
    struct StoredGeometry
    {
        float x = 0;
        float y = 0;
        float width = 0;
        float height = 0;
    };
    QMap<SkinElementSPtr, StoredGeometry> m_storedGeometry;

    QWeakPointer<WzSkinController> m_controller;
    QWeakPointer<SkinModel2> m_model;
    // The first frames of the skin's Lottie animations; the canvas repaints as each arrives.
    SkinLottieFrames *m_lottieFrames;
};
