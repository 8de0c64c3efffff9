#pragma once

#include "base/wzoutputfilelist.h"
#include "config/wzconfigproperty.h"

#include <QList>

// The outputs of a project: the element "output", its players of three kinds and the
// elements below a player.

// The HTML page of an output, the element "html".
class RtvConfigObjectOutputHtml : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(bool, enabled, Enabled, "enabled", true)
    WZ_CONFIG_PROPERTY(QString, filename, Filename, "filename", QStringLiteral("output/index.html"))
    WZ_CONFIG_PROPERTY(QString, htmlTemplate, HtmlTemplate, "template", QStringLiteral("normal.wzt"))

public:
    explicit RtvConfigObjectOutputHtml(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// One resolution level of the multi-resolution tiles, the element "leveltile".
class RtvConfigObjectOutputLevelTile : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, width, Width, "width", 0)
    WZ_CONFIG_PROPERTY(bool, loadStart, LoadStart, "loadstart", false)
    WZ_CONFIG_PROPERTY(bool, decodeStart, DecodeStart, "decodestart", false)
    WZ_CONFIG_PROPERTY(bool, embed, Embed, "embed", false)

public:
    explicit RtvConfigObjectOutputLevelTile(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// One entry of the player's context menu, the element "menulink".
class RtvConfigObjectOutputMenuLink : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, text, Text, "text", QString())
    WZ_CONFIG_PROPERTY(QString, url, Url, "url", QString())

public:
    explicit RtvConfigObjectOutputMenuLink(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// The text box of hotspots, the element "hotspottext".
class RtvConfigObjectOutputPlayerHotspotText : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(bool, enabled, Enabled, "enabled", true)
    WZ_CONFIG_PROPERTY(bool, autoSize, AutoSize, "auto", false)
    WZ_CONFIG_PROPERTY(int, width, Width, "width", 180)
    WZ_CONFIG_PROPERTY(int, height, Height, "height", 20)
    WZ_CONFIG_PROPERTY(bool, border, Border, "border", true)
    WZ_CONFIG_PROPERTY(bool, background, Background, "background", true)
    WZ_CONFIG_PROPERTY(QColor, backgroundColor, BackgroundColor, "backgroundcolor", QColor(255, 255, 255, 255))
    WZ_CONFIG_PROPERTY(QColor, textColor, TextColor, "textcolor", QColor(0, 0, 0, 255))
    WZ_CONFIG_PROPERTY(QColor, borderColor, BorderColor, "bordercolor", QColor(0, 0, 0, 255))
    WZ_CONFIG_PROPERTY(bool, continuousMovement, ContinuousMovement, "continuousMovement", true)
    WZ_CONFIG_PROPERTY(int, borderRadius, BorderRadius, "borderradius", 1)
    WZ_CONFIG_PROPERTY(bool, textWrap, TextWrap, "textwrap", true)

public:
    explicit RtvConfigObjectOutputPlayerHotspotText(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// The look of polygon hotspots, the element "hotspotstyle".
class RtvConfigObjectOutputHotspotStyle : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QColor, backgroundColor, BackgroundColor, "backgroundcolor", QColor(0, 0, 255, 64))
    WZ_CONFIG_PROPERTY(QColor, borderColor, BorderColor, "bordercolor", QColor(0, 0, 255, 255))
    WZ_CONFIG_ENUM(viewMode, ViewMode, "viewmode", WzConfigEnum::PolygonViewMode, "", 0)

public:
    explicit RtvConfigObjectOutputHotspotStyle(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// File and image settings common to every output, on the output element itself.
class RtvConfigObjectOutputItem : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, filename, Filename, "filename", QString())
    WZ_CONFIG_PROPERTY(int, quality, Quality, "quality", 90)
    Q_PROPERTY(int levelTileEnabled READ levelTileEnabled WRITE setLevelTileEnabled)
    WZ_CONFIG_PROPERTY(int, levelTileFormat, LevelTileFormat, "leveltileformat", 0)
    WZ_CONFIG_PROPERTY(QString, levelTileFilename, LevelTileFilename, "leveltilefilename",
                       QStringLiteral("tiles/c%c_l%r_%y_%x.jpg"))
    WZ_CONFIG_PROPERTY(bool, levelTileOverlap, LevelTileOverlap, "leveltileoverlap", true)
    // Kept in single precision: files written by earlier versions rely on 0.4f.
    WZ_CONFIG_PROPERTY(double, levelSwitchBias, LevelSwitchBias, "levelswitchbias", double(0.4f))
    WZ_CONFIG_PROPERTY(int, levelMemRaw, LevelMemRaw, "levelmemraw", 300)
    WZ_CONFIG_PROPERTY(int, levelMemBmp, LevelMemBmp, "levelmembmp", 200)
    WZ_CONFIG_PROPERTY(int, levelQueueRaw, LevelQueueRaw, "levelqueueraw", 20)
    WZ_CONFIG_PROPERTY(int, levelQueueBmp, LevelQueueBmp, "levelqueuebmp", 5)
    WZ_CONFIG_PROPERTY(int, levelTileSize, LevelTileSize, "leveltilesize", 510)
    Q_PROPERTY(int levelTileGenerateFiles READ levelTileGenerateFiles WRITE setLevelTileGenerateFiles)
    WZ_CONFIG_PROPERTY(int, levelNumLoaded, LevelNumLoaded, "levelnumloaded", 1)
    WZ_CONFIG_PROPERTY(int, levelNumEmbeded, LevelNumEmbeded, "levelnumembeded", 0)
    WZ_CONFIG_PROPERTY(int, levelNumDecoded, LevelNumDecoded, "levelnumdecoded", 1)

public:
    explicit RtvConfigObjectOutputItem(const QDomNode &node);
    ~RtvConfigObjectOutputItem() override;

    // Flags kept as int for the templates: any stored number but 0 reads as 1.
    int levelTileEnabled() const { return flagValue("leveltileenabled"); }
    void setLevelTileEnabled(int value) { setFlagValue("leveltileenabled", value); }
    int levelTileGenerateFiles() const { return flagValue("leveltilegeneratefiles"); }
    void setLevelTileGenerateFiles(int value) { setFlagValue("leveltilegeneratefiles", value); }

    // What the last export wrote for this output; not stored in the document.
    WzOutputFileList &fileList() { return m_fileList; }
    const WzOutputFileList &fileList() const { return m_fileList; }
    RtvConfigObjectOutputHtml *html() const { return m_html; }
    QList<RtvConfigObjectOutputLevelTile *> levelTiles() const { return m_levelTiles; }

    RtvConfigObjectOutputLevelTile *addLevelTile();
    void removeLevelTile(RtvConfigObjectOutputLevelTile *levelTile);
    // Widest first, the order the player lists its levels in; the document keeps its order.
    void sortLevelTiles();

    // Only reached by construction: every output view is a player, whose pair replaces it.
    void createChildNodes() override;

private:
    int flagValue(const QByteArray &key) const;
    void setFlagValue(const QByteArray &key, int value);

    WzOutputFileList m_fileList;
    RtvConfigObjectOutputHtml *m_html = nullptr;
    QList<RtvConfigObjectOutputLevelTile *> m_levelTiles;
};

// Player behaviour common to every output, on the output element itself.
class RtvConfigObjectOutputPlayer : public RtvConfigObjectOutputItem
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, windowWidth, WindowWidth, "windowwidth", 640)
    WZ_CONFIG_PROPERTY(int, windowHeight, WindowHeight, "windowheight", 480)
    WZ_CONFIG_PROPERTY(bool, keepWindowAspectRatio, KeepWindowAspectRatio, "keepwindowaspectratio", true)
    Q_PROPERTY(int preview READ preview WRITE setPreview)
    WZ_CONFIG_PROPERTY(int, previewResolution, PreviewResolution, "previewresolution", 4)
    WZ_CONFIG_PROPERTY(int, previewQuality, PreviewQuality, "previewquality", 25)
    WZ_CONFIG_PROPERTY(bool, repeatLastImage, RepeatLastImage, "repeatlastimage", false)
    WZ_CONFIG_PROPERTY(int, tileWidth, TileWidth, "tilewidth", 0)
    WZ_CONFIG_PROPERTY(bool, tileWidthAuto, TileWidthAuto, "tilewidthauto", true)
    WZ_CONFIG_PROPERTY(double, zoomDefault, ZoomDefault, "zoomdefault", 1.0)
    WZ_CONFIG_PROPERTY(double, zoomMax, ZoomMax, "zoommax", 2.0)
    WZ_CONFIG_PROPERTY(double, centerX, CenterX, "centerx", 0.0)
    WZ_CONFIG_PROPERTY(double, centerY, CenterY, "centery", 0.0)
    WZ_CONFIG_PROPERTY(bool, allowZoom, AllowZoom, "allowzoom", false)
    WZ_CONFIG_PROPERTY(bool, autoMoveMode, AutoMoveMode, "automovemode", true)
    WZ_CONFIG_ENUM(autoPlay, AutoPlay, "autoplay", WzConfigEnum::QtvrAutoPlayType, "off", 0)
    WZ_CONFIG_PROPERTY(double, autoPlaySpeed, AutoPlaySpeed, "autoplayspeed", 1.0)
    WZ_CONFIG_PROPERTY(double, autoPlayDelay, AutoPlayDelay, "autoplaydelay", 5.0)
    WZ_CONFIG_PROPERTY(bool, massSimulation, MassSimulation, "masssimulation", true)
    WZ_CONFIG_PROPERTY(int, sensitivity, Sensitivity, "sensitivity", 10)
    WZ_CONFIG_PROPERTY(bool, locked, Locked, "locked", false)
    WZ_CONFIG_PROPERTY(bool, lockedWheel, LockedWheel, "lockedwheel", false)
    WZ_CONFIG_PROPERTY(bool, invertWheel, InvertWheel, "invertwheel", false)
    WZ_CONFIG_PROPERTY(float, speedWheel, SpeedWheel, "speedwheel", 1.0f)
    WZ_CONFIG_PROPERTY(bool, trapWheel, TrapWheel, "trapwheel", true)
    WZ_CONFIG_PROPERTY(bool, keyboardLocked, KeyboardLocked, "keyboardlocked", false)
    WZ_CONFIG_PROPERTY(bool, mouseLocked, MouseLocked, "mouselocked", false)
    WZ_CONFIG_PROPERTY(bool, dblclickFullscreen, DblclickFullscreen, "dblclickfullscreen", false)
    // 0 PNG, 1 JPEG.
    WZ_CONFIG_PROPERTY(int, imageFormat, ImageFormat, "imageformat", 0)
    WZ_CONFIG_PROPERTY(QString, imagePath, ImagePath, "imagepath", QStringLiteral("images"))
    WZ_CONFIG_PROPERTY(bool, preloadImages, PreloadImages, "preloadimages", true)
    WZ_CONFIG_PROPERTY(bool, background, Background, "background", true)
    WZ_CONFIG_PROPERTY(QColor, backgroundColor, BackgroundColor, "backgroundcolor", QColor(255, 255, 255, 255))
    WZ_CONFIG_PROPERTY(bool, exportHotspots, ExportHotspots, "exporthotspots", true)
    WZ_CONFIG_ENUM(imageScaling, ImageScaling, "imagescaling", WzConfigEnum::ScalingType, "min", 1)
    // The single context-menu entry of old files, moved into a menu link when the view is built.
    WZ_CONFIG_PROPERTY(QString, customMenuText, CustomMenuText, "custommenutext", QString())
    WZ_CONFIG_PROPERTY(QString, customMenuLink, CustomMenuLink, "custommenulink", QString())
    WZ_CONFIG_PROPERTY(bool, fullscreenContext, FullscreenContext, "fullscreencontext", false)
    WZ_CONFIG_PROPERTY(bool, hideAboutBox, HideAboutBox, "hideaboutbox", false)

public:
    explicit RtvConfigObjectOutputPlayer(const QDomNode &node);
    ~RtvConfigObjectOutputPlayer() override;

    // The preview image shown while loading: 0 none, 1 grayscale, 2 color, 3 sepia.
    int preview() const;
    void setPreview(int value);

    RtvConfigObjectOutputPlayerHotspotText *hotspotText() const { return m_hotspotText; }
    RtvConfigObjectOutputHotspotStyle *hotspotStyle() const { return m_hotspotStyle; }
    QList<RtvConfigObjectOutputMenuLink *> menuLinks() const { return m_menuLinks; }

    RtvConfigObjectOutputMenuLink *addMenuLink();
    // Inserts before the link now at index, in the list and in the document. An index past
    // the end, or no link at all, appends; a negative one inserts first.
    RtvConfigObjectOutputMenuLink *insertMenuLink(int index, const QString &text, const QString &url);
    void removeMenuLink(RtvConfigObjectOutputMenuLink *menuLink);

    // Rebuilds the hotspot text and style; html, level tiles and menu links stay.
    void deleteChildNodes() override;
    void createChildNodes() override;

private:
    void moveLegacyMenuEntry();

    RtvConfigObjectOutputPlayerHotspotText *m_hotspotText = nullptr;
    RtvConfigObjectOutputHotspotStyle *m_hotspotStyle = nullptr;
    QList<RtvConfigObjectOutputMenuLink *> m_menuLinks;
};

// The HTML5 output, the element "htmlcss".
class RtvConfigObjectOutputHtmlCss : public RtvConfigObjectOutputPlayer
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, skinFile, SkinFile, "skinfile", QString())
    WZ_CONFIG_PROPERTY(QString, skinImagePath, SkinImagePath, "skinimagepath", QStringLiteral("images"))
    WZ_CONFIG_PROPERTY(bool, skinSvgToPng, SkinSvgToPng, "skinSvgToPng", false)
    WZ_CONFIG_MAP(skinConfiguration, SkinConfiguration, "skinconfiguration")
    WZ_CONFIG_MAP(skinColorsConfiguration, SkinColorsConfiguration, "skincolorsconfiguration")
    WZ_CONFIG_PROPERTY(QStringList, assets, Assets, "assets", QStringList())

public:
    explicit RtvConfigObjectOutputHtmlCss(const QDomNode &node)
        : RtvConfigObjectOutputPlayer(node)
    {
    }

    // Nothing to rebuild, so a reload keeps every wrapper pointer valid.
    void deleteChildNodes() override {}
    void createChildNodes() override {}
};

// The legacy QuickTime VR output, the element "qtvr"; read and kept, no longer exported.
class RtvConfigObjectOutputQtvr : public RtvConfigObjectOutputPlayer
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, mouseDownState, MouseDownState, "mousedownstate", -1)

public:
    explicit RtvConfigObjectOutputQtvr(const QDomNode &node)
        : RtvConfigObjectOutputPlayer(node)
    {
    }
};

// The text of the Flash loading screen, the element "text" of "loading".
class RtvConfigObjectOutputFlashLoadText : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, left, Left, "left", 10)
    WZ_CONFIG_PROPERTY(int, top, Top, "top", 10)
    WZ_CONFIG_PROPERTY(QColor, color, Color, "color", QColor(0, 0, 0, 255))

public:
    explicit RtvConfigObjectOutputFlashLoadText(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// The progress bar of the Flash loading screen, the element "bar" of "loading".
class RtvConfigObjectOutputFlashLoadBar : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, left, Left, "left", 10)
    WZ_CONFIG_PROPERTY(int, top, Top, "top", 30)
    WZ_CONFIG_PROPERTY(int, width, Width, "width", 180)
    WZ_CONFIG_PROPERTY(int, height, Height, "height", 10)
    WZ_CONFIG_PROPERTY(QColor, color, Color, "color", QColor(0, 0, 224, 224))
    WZ_CONFIG_PROPERTY(QColor, backColor, BackColor, "backcolor", QColor(0, 0, 224, 128))

public:
    explicit RtvConfigObjectOutputFlashLoadBar(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// The image of the Flash loading screen, the element "image" of "loading".
class RtvConfigObjectOutputFlashLoadImage : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, left, Left, "left", 10)
    WZ_CONFIG_PROPERTY(int, top, Top, "top", 10)
    WZ_CONFIG_PROPERTY(QString, filename, Filename, "filename", QString())

public:
    explicit RtvConfigObjectOutputFlashLoadImage(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// The Flash loading screen, the element "loading".
class RtvConfigObjectOutputFlashLoading : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(bool, enabled, Enabled, "enabled", false)
    WZ_CONFIG_PROPERTY(int, anchor, Anchor, "anchor", 0)
    WZ_CONFIG_PROPERTY(bool, hideAboutBox, HideAboutBox, "hideaboutbox", false)

public:
    explicit RtvConfigObjectOutputFlashLoading(const QDomNode &node);

    RtvConfigObjectOutputFlashLoadBar *bar() const { return m_bar; }
    RtvConfigObjectOutputFlashLoadText *text() const { return m_text; }
    RtvConfigObjectOutputFlashLoadImage *image() const { return m_image; }

    void deleteChildNodes() override;
    void createChildNodes() override;

private:
    RtvConfigObjectOutputFlashLoadBar *m_bar = nullptr;
    RtvConfigObjectOutputFlashLoadText *m_text = nullptr;
    RtvConfigObjectOutputFlashLoadImage *m_image = nullptr;
};

// The Flash player's cursor, the element "cursor".
class RtvConfigObjectOutputFlashCursor : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(bool, ownOnMovement, OwnOnMovement, "ownonmovement", true)
    WZ_CONFIG_PROPERTY(bool, ownOnDefault, OwnOnDefault, "ownondefault", true)
    WZ_CONFIG_PROPERTY(QString, imageFile, ImageFile, "imagefile", QString())

public:
    explicit RtvConfigObjectOutputFlashCursor(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// The legacy Flash output, the element "flash"; read and kept, no longer exported.
class RtvConfigObjectOutputFlash : public RtvConfigObjectOutputPlayer
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, version, Version, "version", 9)
    WZ_CONFIG_PROPERTY(int, framerate, Framerate, "framerate", 50)
    WZ_CONFIG_PROPERTY(QString, skinFile, SkinFile, "skinfile", QString())
    WZ_CONFIG_PROPERTY(QString, controllerFile, ControllerFile, "controllerfile", QString())
    WZ_CONFIG_PROPERTY(int, controllerAlpha, ControllerAlpha, "controlleralpha", 100)
    WZ_CONFIG_PROPERTY(int, controllerAnchor, ControllerAnchor, "controlleranchor", 0)
    WZ_CONFIG_ENUM(scaling, Scaling, "scaling", WzConfigEnum::FlashScalingType, "stage", 1)
    WZ_CONFIG_PROPERTY(bool, networkAccess, NetworkAccess, "networkaccess", false)
    WZ_CONFIG_PROPERTY(bool, bitmapSmoothing, BitmapSmoothing, "bitmapsmoothing", true)

public:
    explicit RtvConfigObjectOutputFlash(const QDomNode &node);

    RtvConfigObjectOutputFlashLoading *loading() const { return m_loading; }
    RtvConfigObjectOutputFlashCursor *cursor() const { return m_cursor; }

    // Rebuilds loading and cursor; the player part stays.
    void deleteChildNodes() override;
    void createChildNodes() override;

private:
    RtvConfigObjectOutputFlashLoading *m_loading = nullptr;
    RtvConfigObjectOutputFlashCursor *m_cursor = nullptr;
};

// The element "output": the project's outputs in document order. Outputs placed into the
// element directly are seen once the project tree is reloaded.
class RtvConfigObjectOutput : public WzConfigNode
{
    Q_OBJECT

public:
    explicit RtvConfigObjectOutput(const QDomNode &node);
    ~RtvConfigObjectOutput() override;

    QList<RtvConfigObjectOutputPlayer *> outputs() const { return m_outputs; }
    // For the output undo commands, which take items out and put them back.
    QList<RtvConfigObjectOutputPlayer *> &outputList() { return m_outputs; }

private:
    QList<RtvConfigObjectOutputPlayer *> m_outputs;
};
