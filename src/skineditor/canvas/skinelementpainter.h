#pragma once

#include "skineditor/model/skinmodel2.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSet>

class QPainter;
class QWidget;
class SkinElementAbstractRectangle;
class SkinElementButton;
class SkinElementCloner;
class SkinElementContainer;
class SkinElementLottie;
class SkinElementMarker;
class SkinElementScrollarea;
class SkinElementSeekbar;
class SkinElementSvg;
class SkinElementText;
class SkinElementTimer;
class SkinLottieFrames;

// Draws skin elements as the editor's canvas shows them: a sketch of the skin, not the
// player's rendering. Images, buttons and SVGs show their pictures, the rectangle family
// its colours, borders and text, Lottie animations their first frame once it is drawn; media,
// code, PDF and external elements (and Lottie animations until then) show a textured
// placeholder; timers, markers, hotspot templates, containers and cloners get
// symbols of their own. Selected, active, highlighted and snapped-to elements get frames.
//
// All drawing is in unscaled canvas coordinates on a painter the caller has scaled by the
// zoom; each call adds an integer offset to the elements' skin coordinates. One painter
// object serves one paint pass.
class SkinElementPainter
{
public:
    enum PreviewState : int { PreviewNormal = 0, PreviewMouseOver = 1, PreviewPressed = 2 };
    enum GuideKind : int { GuideLeft, GuideHCenter, GuideRight, GuideTop, GuideVCenter, GuideBottom };

    // What the drawing reads of the canvas showing the elements.
    struct View
    {
        const SkinModel2 *model = nullptr;
        double zoom = 1.0;
        int previewState = PreviewNormal;
        const QMap<SkinElementSPtr, int> *guideHits = nullptr;
        // Gives the device pixel ratio of textures; null renders at ratio 1.
        const QWidget *widget = nullptr;
        // Gives the first frames of Lottie animations; null shows their placeholder.
        SkinLottieFrames *lottieFrames = nullptr;
        QColor canvasBackground = canvasBackgroundColor();
        // The area to draw, in canvas pixels with the offset applied; elements that do not
        // reach into it are skipped (their children are still visited). Null: everything.
        QRect exposed;
    };

    static constexpr int TextureSize = 64;
    // How far frames, handles and borders reach beyond an element's rectangle, in canvas pixels.
    static constexpr int FrameReach = 24;
    // The area the element's own drawing (not its children's) may cover, offset applied.
    static QRect reach(const SkinElement &element, QPoint offset);

    explicit SkinElementPainter(const View &view);

    // The canvas background chosen in the settings.
    static QColor canvasBackgroundColor();

    // The element, its frames and, recursively, its children (which cover it).
    void drawElement(QPainter *painter, const SkinElementSPtr &element, bool drawFrames, QPoint offset, float opacity,
                     bool asClone);

    // The rectangle family: outline filled with the painter's brush, border stroked.
    void drawRectangleFrame(QPainter *painter, const SkinElementAbstractRectangle &element, QPoint offset) const;
    void drawRectangle(QPainter *painter, const SkinElementAbstractRectangle &element, QPoint offset) const;
    void drawText(QPainter *painter, const SkinElementText &element, QPoint offset) const;
    void drawSeekbar(QPainter *painter, const SkinElementSeekbar &element, QPoint offset) const;
    void drawScrollArea(QPainter *painter, const SkinElementScrollarea &element, bool drawFrames, QPoint offset,
                        float opacity);

    // Timer labels, "mm:ss:zzz".
    static QString timerText(int milliseconds);

private:
    void drawFrames(QPainter *painter, const SkinElementSPtr &element, bool drawFrames, QPoint offset,
                    bool asClone) const;
    // The kind's own look; plain elements (the root, timers) have none.
    void drawKind(QPainter *painter, const SkinElementSPtr &element, bool drawFrames, QPoint offset, float opacity,
                  bool asClone);
    void drawImage(QPainter *painter, const SkinElement &element, const QImage &image, QPoint offset) const;
    void drawButton(QPainter *painter, const SkinElementButton &element, QPoint offset) const;
    void drawSvg(QPainter *painter, const SkinElementSvg &element, QPoint offset) const;
    void drawLottie(QPainter *painter, const SkinElementLottie &element, QPoint offset) const;
    void drawContainer(QPainter *painter, const SkinElementContainer &element, QPoint offset) const;
    void drawCloner(QPainter *painter, const SkinElementCloner &element, QPoint offset) const;
    void drawHotspot(QPainter *painter, const SkinElement &element, QPoint offset) const;
    void drawMarker(QPainter *painter, const SkinElementMarker &element, bool drawFrames, QPoint offset, float opacity);
    void drawMarkerClone(QPainter *painter, const SkinElementMarker &marker, const QString &cloneId, bool drawFrames,
                         QPoint offset, float opacity);
    void drawPlaceholder(QPainter *painter, const SkinElement &element, const QString &texture, QPoint offset) const;
    void drawTimer(QPainter *painter, const SkinElementTimer &element, QPoint offset) const;
    void setPlaceholderBrush(const SkinElement &element, QPoint offset, QPainter *painter,
                             const QPixmap &texture) const;
    QPixmap texture(const QString &name) const;
    qreal devicePixelRatio() const;

    View m_view;
    // The selection of this pass, for one lookup per drawn element.
    QSet<const SkinElement *> m_selected;
    // Set while a scroll area draws its children into its own clipped picture.
    bool m_drawingScrollAreaContent = false;
    // The placeholder textures of this pass, by name.
    mutable QHash<QString, QPixmap> m_textures;
};
