/*
 * Holds the state of the image view that the canvas, WzObjectImageWidget, reads back through it:
 * the canvas asks viewerMode() and dewobbleType() while painting and mapping positions instead of
 * keeping copies. Slots carry changes of mode, crop, guides, transforms and elements in, and
 * signals carry edits, sampled colours and ruler limits out. The image and the helper image each
 * have three members: the one given, a scaled one and the visible one. Scroll bars, zoom and
 * viewport size are kept beside them, because together they decide which region is processed.
 */
#pragma once

#include "project/wzobjectproject.h"
#include "project/wzprocessingcommands.h"
#include "viewer/wzobjectimagewidget.h"
#include "viewer/wzviewertypes.h"

#include <QFrame>
#include <QPoint>
#include <QWeakPointer>

// Forward declarations are enough here, since these classes appear only as pointers; code that
// calls into them needs their own headers.
class QGridLayout;
class QScrollBar;
class WzObjectThreeWidget;

// The scrollable frame around the canvas. It owns the image being edited, the zoom and the
// scroll position, has only the visible part of the image processed at the current zoom and
// hands it to the canvas, tells the rulers which image coordinates they show, and forwards the
// canvas's edit signals. For a 3D model input it shows the model preview instead of the canvas.
class WzObjectImageViewer : public QFrame
{
    Q_OBJECT

public:
    WzObjectImageViewer(const WzObjectProjectSPtr &project, QWidget *parent = nullptr);
    ~WzObjectImageViewer() override;

    // The canvas reads this and dewobbleType() on each use, so a change takes effect there at its
    // next paint or mouse mapping, provided the member is stored before the canvas is told to
    // refresh.
    ViewerMode viewerMode() const { return m_mode; }
    DewobbleType dewobbleType() const { return m_dewobbleType; }
    WzObjectImageWidget *canvas() const { return m_canvas; }
    float zoom() const { return m_zoom; }
    // Gives 0 while there is no canvas, so it can be called at any stage of construction once the
    // members are initialised.
    int margin() const { return m_canvas ? m_canvas->margin() : 0; }
    WzImageSPtr image() const { return m_image; }
    WzImageSPtr visibleImage() const { return m_visibleImage; }

    void setImage(const WzImageSPtr &image);
    void setHelperImage(const WzImageSPtr &image);
    void setZoom(float zoom);
    // Takes column before row, as the canvas method of the same name does. Lookups such as
    // cropRectForImage() and individualTransform() take row before column; all are plain ints, so
    // a swapped pair compiles without a warning.
    void setCurrentImage(int column, int row, int state);
    void updateMaskPolygons();
    void nudge(int dx, int dy);
    void setEyedropperMode(bool on);
    void showThreeWidget(bool on);
    bool showThreeModel(const QString &fileName);
    // The 3D model preview; null until a 3D model input was first shown.
    WzObjectThreeWidget *threeWidget() const { return m_threeWidget; }

public slots:
    void setViewerMode(ViewerMode mode);
    // The type has to be in m_dewobbleType before the canvas's setDewobbleMode() runs, because
    // that method reloads its offsets for the axis it reads through dewobbleType(), not for its
    // argument.
    void setDewobbleMode(bool dewobbleMode, DewobbleType dewobbleType);
    void setPointHsHints(bool columns, bool rows);
    void setHelperAlpha(int alpha);
    void setDisplayMode(DisplayMode displayMode);
    void setCropRectangle();
    void slotCropChanging(QRect cropRect);
    void slotDewobbleTransformChanged();
    void slotIndTransChanged();
    void slotIndTransChanging();
    void slotCreateObjectElement(QString text, WzObjectElementSPtr objectEl);
    void slotDeleteObjectElement(QString text, WzObjectElementSPtr objectEl);
    void slotModifyObjectElement(QString text, WzObjectElementSPtr objectEl, WzObjectElementSPtr modifiedEl,
                                 ObjectElementProperty modifiedProp);
    // The canvas stores the bare pointer and reads it at each paint, so a guide handed to it must
    // stay alive until it is taken off the canvas's list.
    void slotAddNewGuide(WzGuide *guide);
    void slotMoveGuide(QString id, double position);
    void slotClearGuides();
    void slotRemoveGuide(WzGuide *guide);
    void slotShowGuides(bool show);
    void scrollBarsChanged();
    void generateVisibleBackImage();

signals:
    void signalZoomIn();
    void signalZoomOut();
    void signalCropChanged(int x, int y, int width, int height, CropProperty modifiedProp);
    void signalCropChanging(QRect cropRect);
    void signalRulersCropMode(bool crop);
    void signalCreateObjectElement(QString text, WzObjectElementSPtr objectEl);
    void signalDeleteObjectElement(QString text, WzObjectElementSPtr objectEl);
    void signalModifyObjectElement(QString text, WzObjectElementSPtr objectEl, WzObjectElementSPtr modifiedEl,
                                   ObjectElementProperty modifiedProp);
    // Column comes before row here, the reverse of the transform lookups in the canvas; connected
    // slots must keep this order.
    void signalModifyIndividualTransform(QString text, int x, int y, int column, int row, int state, bool mergable);
    void signalModifyDewobbleTransform(QString text, int anchorImage, int majorX, int majorY, int minorX, int minorY,
                                       int rowX, int rowY, int row, int state, bool mergable);
    void signalColorSampled(QColor originalColor, QColor processedColor);
    void signalRulerLimitsHor(int low, int high, int offset);
    void signalRulerLimitsVert(int low, int high, int offset);
    void signalRulerZoom(float zoom);
    void signalDontShowContextMenu();
    void signalObjectClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool fullImageForSizing(const WzObjectProjectSPtr &project) const;
    bool fullImageForRegion(const WzObjectProjectSPtr &project) const;
    void updateScrollBars();
    void render(bool draw);
    WzImageSPtr scaledCopy(const WzImageSPtr &image) const;
    WzImageSPtr processRegion(const WzObjectProjectSPtr &project, const WzImageSPtr &full, const WzImageSPtr &scaled,
                              QPoint start, QSize visible, QSize visibleImage, int column, int row, int state,
                              bool copyMetadata);

    ViewerMode m_mode = ViewerModeNone;
    DewobbleType m_dewobbleType = DewobbleNone;
    // A weak reference, so the viewer does not keep the project alive. Code must take a strong
    // reference for the length of its work and cope with getting null.
    QWeakPointer<WzObjectProject> m_project;
    // The canvas passes the viewer to QWidget as its parent, so Qt deletes it with the viewer; it
    // needs no delete of its own.
    WzObjectImageWidget *m_canvas = nullptr;
    WzImageSPtr m_image;
    WzImageSPtr m_scaledImage;
    WzImageSPtr m_visibleImage;
    // Painted by the canvas over the visible image in the dewobble and individual modes only; in
    // the other modes it has no effect on the picture.
    WzImageSPtr m_helperImage;
    WzImageSPtr m_scaledHelperImage;
    WzImageSPtr m_visibleHelperImage;
    float m_zoom = 1.0f;
    QRect m_cropRect;
    QScrollBar *m_horizontalBar = nullptr;
    QScrollBar *m_verticalBar = nullptr;
    QGridLayout *m_layout = nullptr;
    QPoint m_lastMousePos;
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    int m_viewportHeight = 0;
    int m_scrollX = 0;
    int m_scrollY = 0;
    bool m_updating = false;
    DisplayMode m_displayMode = DisplayNormal;
    bool m_showingThree = false;
    WzObjectThreeWidget *m_threeWidget = nullptr;
    // The start and size of the visible part from the last region computation, image pixels.
    QPoint m_visibleStart;
    QSize m_visibleSize;
    QSize m_visibleImageSize;
};
