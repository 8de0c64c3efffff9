/*
 * Maps pointer positions to image coordinates and keeps what a gesture needs from press to
 * release. A press stores the pointer position and the value about to change, a move computes the
 * new value from those, so that rounding does not add up, and a release compares the two and sends
 * a signal if they differ. Crop, individual and axis drags use coordinates still scaled by the
 * zoom, while hotspots and polygons use unscaled image pixels, so the two kinds of stored position
 * must not be mixed. The project is held weakly, and the press and move handlers return early once
 * it is gone.
 */
#pragma once

#include "image/wzimage.h"
#include "project/wzelementcommands.h"
#include "project/wzobjectproject.h"
#include "project/wzprocessingcommands.h"
#include "viewer/wzviewertypes.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWeakPointer>
#include <QWidget>

class QPainter;
class WzObjectImageViewer;

// The editing canvas inside the image frame: draws the visible part of the current image and
// over it the overlays of the editing mode (crop frame, transformation frames, masks, hotspots,
// guides), and turns mouse and key gestures into edit signals. It never writes the project's
// configuration; hotspot and mask elements are changed in place and reported with a copy of
// the element as it was before.
class WzObjectImageWidget : public QWidget
{
    Q_OBJECT

public:
    WzObjectImageWidget(const WzObjectProjectSPtr &project, WzObjectImageViewer *viewer);
    ~WzObjectImageWidget() override;

    void setVisibleImage(const WzImageSPtr &image);
    void setSourceImage(const WzImageSPtr &image) { m_sourceImage = image; }
    void setHelperImage(const WzImageSPtr &image) { m_helperImage = image; }
    void setImageSize(int width, int height);
    void setZoom(float zoom) { m_zoom = zoom; }
    float zoom() const { return m_zoom; }
    // Takes a percentage and stores a fraction: 30 becomes 0.3, the value the member starts with.
    void setHelperAlpha(int percent) { m_helperOpacity = float(percent) / 100.0f; }
    void setPointHsHints(bool columns, bool rows);
    void setScrollOffset(int x, int y);
    void setImageOrigin(int x, int y);
    void setEyedropperMode(bool on);
    void setShowGuides(bool show) { m_showGuides = show; }
    void setCurrentImage(int column, int row, int state);
    void setDewobbleMode(bool on, DewobbleType type);
    void reloadDewobble();
    void reloadMasks();
    void addGuide(WzGuide *guide);
    void clearGuides();
    // Only takes the pointer out of the list; the guide itself is not deleted here.
    void removeGuide(WzGuide *guide) { m_guides.removeAll(guide); }
    void moveGuide(const QString &id, double position);
    void nudge(int dx, int dy);

    QRect cropRectForImage(bool clip, int row = -1, int column = -1, int state = -1);
    // The result comes back in x and y. With unzoomed false it can be compared with
    // zoomedCropRect(), with true it is in image pixels, as hotspots and masks store their points.
    void mapToImage(QPoint widgetPos, int &x, int &y, bool unzoomed);
    QRect zoomedCropRect() const;
    void individualOffset(int &x, int &y) const;
    void dewobbleAxisOffset(int &x, int &y) const;
    void firstReferenceOffset(int &x, int &y) const;
    void secondReferenceOffset(int &x, int &y) const;
    void secondReferenceImage(int &row, int &column) const;

    int margin() const { return m_margin; }
    int currentColumn() const { return m_column; }
    int currentRow() const { return m_row; }
    int currentState() const { return m_state; }
    QRect cropRectangle() const { return m_cropRect; }
    bool isDrawingPolygon() const { return m_drawingPolygon; }
    QList<QSharedPointer<WzObjectElementMaskPoly>> masks() const { return m_masks; }
    QPolygon currentPolygon() const;

    // The hotspot tools place with a double-click, which nothing on the screen tells: their hint
    // in the window's status bar (and over the image), empty in the other modes.
    QString toolHint() const;
    // Shows the hint of the mode now in force, or takes the last one away.
    void updateToolHint();

    // Polygon editing and hit tests.
    void finishPolygon();
    int pointHotspotPlacementAt(const WzObjectElementPointHotspot *hotspot, QPoint p) const;
    // item and polygon are written only on a hit, so read them only after true.
    bool polygonHotspotAt(WzObjectElementPolyHotspot *hotspot, QPoint p, int &item, int &polygon) const;

public slots:
    void setCropRectangle();
    void slotIndTransChanged();
    void hideTooltip();

signals:
    // Sent once at the end of a drag that changed the rectangle, with CropRectChanged, and for
    // each key step, with CropRectChanging.
    void signalCropChanged(int x, int y, int width, int height, CropProperty modifiedProp);
    void signalCropChanging(QRect cropRect);
    void signalCreateObjectElement(QString text, WzObjectElementSPtr objectEl);
    void signalDeleteObjectElement(QString text, WzObjectElementSPtr objectEl);
    // objectEl is the copy from before the edit, modifiedObjectEl the live element that already
    // holds the new state.
    void signalModifyObjectElement(QString text, WzObjectElementSPtr objectEl, WzObjectElementSPtr modifiedObjectEl,
                                   ObjectElementProperty modifiedProp);
    // Column before row, as the project controller takes them.
    void signalModifyIndividualTransform(QString text, int x, int y, int column, int row, int state, bool mergable);
    void signalModifyDewobbleTransform(QString text, int anchorImage, int majorX, int majorY, int minorX, int minorY,
                                       int rowX, int rowY, int row, int state, bool mergable);
    void signalDewobbleChanged();
    void signalIndOffChanged();
    void signalColorSampled(QColor originalColor, QColor processedColor);
    void signalDontShowContextMenu();
    void signalObjectClicked();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Where a polygon being edited lives: the mask's own polygon, or polygon `polygon` of item
    // `item` of a polygon hotspot. Kept as indices so that an undo that replaces the element's
    // lists leaves no dangling reference behind.
    struct PolygonRef
    {
        WzObjectElementSPtr element;
        // Both indices stay -1 for a mask, which has just one polygon.
        int item = -1;
        int polygon = -1;
        // Looks at the element alone. An index may be out of date, so the gestures call resolve()
        // before they touch the points.
        bool isNull() const { return !element; }
        void clear() { element.reset(), item = -1, polygon = -1; }
    };

    ViewerMode mode() const;
    DewobbleType dewobbleType() const;
    void showToolHint();
    QPoint viewOrigin();
    QPolygon *resolve(const PolygonRef &ref) const;
    bool shownOnCurrent(int column, int row, int state, const WzObjectElementHotspot *hotspot) const;
    // Fills the order used throughout: anchor image, major x and y, minor x and y, row x and y.
    void dewobbleNodeValues(int values[7]) const;
    void emitDewobble(const int values[7], bool mergable);
    QString axisText() const;
    QPoint dragDelta(QPoint p, bool constrained) const;
    // Points at the offset being edited, so that a drag can write into it; the hover code allows
    // for null.
    QPoint *workingAxisOffset();

    // Gestures.
    void samplePress(QPoint pos);
    bool pointHotspotPress(QMouseEvent *event, const WzObjectProjectSPtr &project);
    void pointHotspotMove(const WzObjectProjectSPtr &project, QPoint pos);
    void pointHotspotRelease(const WzObjectProjectSPtr &project);
    // endedEarly tells the caller that the press went into drawing or reshaping a polygon,
    // although the return value is false.
    bool polygonPress(QMouseEvent *event, const WzObjectProjectSPtr &project, bool &endedEarly);
    void cropHover(QPoint p);
    void cropPress(QPoint p);
    void cropMove(QPoint p, Qt::KeyboardModifiers modifiers);
    // Returns a CropDrag value, DragNone if p meets neither a handle nor the inside.
    int cropHandleAt(QPoint p) const;
    void arrowKey(int key, Qt::KeyboardModifiers modifiers, const WzObjectProjectSPtr &project);
    void deleteKey(const WzObjectProjectSPtr &project);

    // Painting.
    void drawShadingOutside(QPainter &p, const QRect &r);
    void drawGrid(QPainter &p, const QRect &r);
    void drawDifference(QPainter &p, const QRect &r, int dx, int dy, int alpha);
    void drawPolygon(QPainter &p, const QPolygon &points, bool selected, bool rubberBand, int column, int row,
                     int state);
    void drawPointHotspots(QPainter &p, const WzObjectProjectSPtr &project);
    void drawPolygonHotspots(QPainter &p, const WzObjectProjectSPtr &project);
    void drawGuides(QPainter &p, const WzObjectProjectSPtr &project, const QRect &frame);

    WzObjectImageViewer *m_viewer;
    // Each handler that needs the project takes a strong reference from this for as long as it
    // runs.
    QWeakPointer<WzObjectProject> m_project;
    WzImageSPtr m_visibleImage;
    WzImageSPtr m_sourceImage;
    WzImageSPtr m_helperImage;
    float m_helperOpacity = 0.3f;
    int m_margin = 20;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    float m_zoom = 1.0f;
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_imagePosY = 20;
    int m_imagePosX = 20;
    bool m_colorSampling = false;
    // In unscaled image pixels; zoomedCropRect() is the one to compare with the pointer.
    QRect m_cropRect;
    QRect m_cropRectAtPress;
    // The order matters: cropHandleAt() returns the index of a handle as one of these values, and
    // cropMove() takes the range from DragTopLeft to DragBottomRight as the corners.
    enum CropDrag {
        DragNone = -1,
        DragTopLeft,
        DragTopRight,
        DragBottomLeft,
        DragBottomRight,
        DragTop,
        DragLeft,
        DragRight,
        DragBottom,
        DragMove
    };
    int m_cropDrag = DragNone;
    bool m_individualDrag = false;
    bool m_dewobbleDrag = false;
    // Scaled by the zoom, unlike m_pointPress; dragDelta() divides the zoom out.
    QPoint m_press;
    bool m_drawingPolygon = false;
    QPoint m_rubberBand;
    QImage m_handleImage;
    QImage m_markerImage;
    QImage m_activeMarkerImage;
    QImage m_hintImage;
    bool m_hintsColumns = false;
    bool m_hintsRows = false;
    bool m_pointMove = false;
    QPoint m_placementAtPress;
    QPoint m_pointPress;
    bool m_pointResize = false;
    int m_heightAtPress = 0;
    int m_widthAtPress = 0;
    double m_aspectAtPress = 1.0;
    QPoint m_individualOffset;
    QPoint m_individualOffsetAtPress;
    int m_row = 0;
    int m_column = 0;
    int m_state = 0;
    int m_secondRefRow = 0;
    int m_secondRefColumn = 0;
    // Also holds the mask being drawn, which the project does not yet know.
    QList<QSharedPointer<WzObjectElementMaskPoly>> m_masks;
    // Set only while a mask is being drawn; finishPolygon() resets it.
    QSharedPointer<WzObjectElementMaskPoly> m_newMask;
    WzObjectElementSPtr m_maskCopy;
    WzObjectElementSPtr m_polyHotspotCopy;
    PolygonRef m_currentPolygon;
    PolygonRef m_newHotspotPolygon;
    bool m_vertexDrag = false;
    // Meaningful only while m_vertexDrag is set.
    int m_vertexIndex = -1;
    int m_anchorImage = 0;
    QPoint m_majorOffset;
    QPoint m_minorOffset;
    QPoint m_rowOffset;
    QPoint m_firstRefOffset;
    QPoint m_secondRefOffset;
    QPoint m_axisOffsetAtPress;
    QList<WzGuide *> m_guides;
    bool m_showGuides = false;
    QCursor *m_cursorAll;
    QCursor *m_cursorBDiag;
    QCursor *m_cursorFDiag;
    QCursor *m_cursorHor;
    QCursor *m_cursorVer;
    // Becomes null by itself if the frame is destroyed elsewhere, so deleting it again does no
    // harm.
    QPointer<QWidget> m_infoFrame;
    bool m_infoFrameShown = false;
};
