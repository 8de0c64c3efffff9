/*
 * Gives typed access to one element of a skin document and to the tree below it. Settings are
 * exposed as properties tied to a key and a default, while nested items are held as wrappers in
 * six lists, one per child tag. The constructor fills the lists from the node, the adders extend
 * list and document together, and deleteChildNodes() followed by createChildNodes() rebuilds them.
 * The lists own the wrappers, so pointers taken from them last no longer than this element or its
 * next rebuild.
 */
#pragma once

#include "config/hlxconfigskinchildlist.h"
#include "config/wzconfigproperty.h"

// Forward declarations are enough here because the lists store pointers. Code that calls into an
// action, or into one of the other child types, has to include that type's own header.
class HlxConfigSkinElementAction;
class HlxConfigSkinElementLogic;
class HlxConfigSkinElementModifier;
class HlxConfigSkinExternalFile;
class HlxConfigSkinLocalFile;

// One "element" of a skin, or the skin's root "elements". Every element kind is stored
// with the same settings; the skin model decides which of them a kind uses. Building
// the wrapper builds the wrappers of the whole subtree below it.
class HlxConfigSkinElement : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, id, Id, "id", QString())
    // The setters of x and y take doubles: positions come from the editor's geometry
    // and are stored without a round trip through float.
    Q_PROPERTY(float x READ x WRITE setX)
public:
    // Reads from the node on each call, with 0 as the default; no copy is kept in the object. The
    // result is a float, so it may differ from the double given to setX(): 0.1 comes back as 0.1f,
    // and the two do not compare equal.
    float x() const { return WzConfigValue<float>::read(*this, "x", 0.0f); }
    // Only a direct call keeps the full double. A write through Qt's property system is converted
    // to float first, because the property is declared as float.
    void setX(double value) { setDoubleValue("x", value); }
    Q_PROPERTY(float y READ y WRITE setY)
public:
    // Same narrowing as x(): compare positions with a tolerance, not for equality with the double
    // that was set.
    float y() const { return WzConfigValue<float>::read(*this, "y", 0.0f); }
    // Writes its own key and leaves "x" alone, so moving an element takes two calls, and between
    // them the document holds the new x with the old y.
    void setY(double value) { setDoubleValue("y", value); }
    WZ_CONFIG_PROPERTY(QString, xPosCSS, XPosCSS, "xposcss", QString())
    WZ_CONFIG_PROPERTY(QString, yPosCSS, YPosCSS, "yposcss", QString())
    WZ_CONFIG_PROPERTY(bool, useXPosCSS, UseXPosCSS, "usexposcss", false)
    WZ_CONFIG_PROPERTY(bool, useYPosCSS, UseYPosCSS, "useyposcss", false)
    WZ_CONFIG_PROPERTY(float, width, Width, "width", 0.0f)
    WZ_CONFIG_PROPERTY(float, height, Height, "height", 0.0f)
    WZ_CONFIG_PROPERTY(QString, widthCSS, WidthCSS, "widthcss", QString())
    WZ_CONFIG_PROPERTY(QString, heightCSS, HeightCSS, "heightcss", QString())
    WZ_CONFIG_PROPERTY(bool, useWidthCSS, UseWidthCSS, "usewidthcss", false)
    WZ_CONFIG_PROPERTY(bool, useHeightCSS, UseHeightCSS, "useheightcss", false)
    WZ_CONFIG_PROPERTY(int, imageBorderRadius, ImageBorderRadius, "imageborderradius", 0)
    WZ_CONFIG_PROPERTY(bool, splitImageBorderRadius, SplitImageBorderRadius, "splitimageborderradius", false)
    WZ_CONFIG_PROPERTY(QStringList, imageBorderRadiusSplitValues, ImageBorderRadiusSplitValues,
                       "imageborderradiussplitvalues", QStringList())
    WZ_CONFIG_PROPERTY(int, anchor, Anchor, "anchor", 0)
    WZ_CONFIG_PROPERTY(bool, visible, Visible, "visible", true)
    WZ_CONFIG_PROPERTY(float, alpha, Alpha, "alpha", 1.0f)
    WZ_CONFIG_PROPERTY(float, angle, Angle, "angle", 0.0f)
    WZ_CONFIG_PROPERTY(float, scaleX, ScaleX, "scalex", 1.0f)
    WZ_CONFIG_PROPERTY(float, scaleY, ScaleY, "scaley", 1.0f)
    WZ_CONFIG_PROPERTY(int, center, Center, "center", 4)
    WZ_CONFIG_PROPERTY(QString, imageNormal, ImageNormal, "image", QString())
    WZ_CONFIG_PROPERTY(QString, imageOver, ImageOver, "imageover", QString())
    WZ_CONFIG_PROPERTY(QString, imageActive, ImageActive, "imageactive", QString())
    WZ_CONFIG_PROPERTY(QString, imageNormalSourceFile, ImageNormalSourceFile, "imagenormalsource", QString())
    WZ_CONFIG_PROPERTY(QString, imageOverSourceFile, ImageOverSourceFile, "imageoversource", QString())
    WZ_CONFIG_PROPERTY(QString, imageActiveSourceFile, ImageActiveSourceFile, "imageactivesource", QString())
    WZ_CONFIG_PROPERTY(int, imageFormat, ImageFormat, "imageformat", 0)
    WZ_CONFIG_PROPERTY(int, quality, Quality, "quality", 90)
    WZ_CONFIG_PROPERTY(QString, altText, AltText, "alttext", QString())
    WZ_CONFIG_PROPERTY(bool, lazyLoading, LazyLoading, "lazyloading", false)
    WZ_CONFIG_PROPERTY(bool, clonerInvert, ClonerInvert, "clonerinvert", false)
    WZ_CONFIG_PROPERTY(bool, clonerCenter, ClonerCenter, "clonercenter", false)
    WZ_CONFIG_PROPERTY(bool, clonerInvertOrder, ClonerInvertOrder, "clonerinvertorder", false)
    WZ_CONFIG_PROPERTY(bool, clonerAutoSize, ClonerAutoSize, "clonerautosize", false)
    WZ_CONFIG_PROPERTY(bool, clonerTransition, ClonerTransition, "clonertransition", false)
    WZ_CONFIG_PROPERTY(double, clonerTransitionTime, ClonerTransitionTime, "clonertransitiontime", 1.0)
    WZ_CONFIG_PROPERTY(float, clonerRepeat, ClonerRepeat, "clonerrepeat", 0.0f)
    WZ_CONFIG_PROPERTY(QString, clonerFilterTags, ClonerFilterTags, "clonerfiltertags", QString())
    WZ_CONFIG_PROPERTY(QString, clonerFilterHsSkinId, ClonerFilterHsSkinId, "clonerfilterhsskinid", QString())
    WZ_CONFIG_PROPERTY(bool, clonerScrollToView, ClonerScrollToView, "clonerscrolltoview", true)
    WZ_CONFIG_PROPERTY(QStringList, clonerTableContent, ClonerTableContent, "clonertitles", QStringList())
    WZ_CONFIG_PROPERTY(bool, clonerExpose, ClonerExpose, "clonerexpose", false)
    WZ_CONFIG_PROPERTY(QString, clonerExposeDescription, ClonerExposeDescription, "clonerexposedescription", QString())
    WZ_CONFIG_PROPERTY(bool, clonerInheritTags, ClonerInheritTags, "clonerinherittags", true)
    WZ_CONFIG_PROPERTY(bool, clonerSkipEmpty, ClonerSkipEmpty, "clonerskipempty", true)
    WZ_CONFIG_PROPERTY(QString, text, Text, "text", QString())
    WZ_CONFIG_PROPERTY(int, textAlign, TextAlign, "textalign", 1)
    WZ_CONFIG_PROPERTY(int, textAlignVert, TextAlignVert, "textalignvert", 0)
    WZ_CONFIG_PROPERTY(int, borderWidth, BorderWidth, "borderwidth", 1)
    WZ_CONFIG_PROPERTY(bool, splitBorderWidth, SplitBorderWidth, "splitborderwidth", false)
    WZ_CONFIG_PROPERTY(QStringList, borderWidthSplitValues, BorderWidthSplitValues, "borderwidthsplitvalues",
                       QStringList())
    WZ_CONFIG_PROPERTY(int, borderRadius, BorderRadius, "borderradius", 0)
    WZ_CONFIG_PROPERTY(bool, splitBorderRadius, SplitBorderRadius, "splitborderradius", false)
    WZ_CONFIG_PROPERTY(QStringList, borderRadiusSplitValues, BorderRadiusSplitValues, "borderradiussplitvalues",
                       QStringList())
    WZ_CONFIG_PROPERTY(QColor, borderColor, BorderColor, "bordercolor", QColor(0, 0, 0))
    WZ_CONFIG_PROPERTY(bool, splitBorderColor, SplitBorderColor, "splitbordercolor", false)
    WZ_CONFIG_PROPERTY(QStringList, borderColorSplitValues, BorderColorSplitValues, "bordercolorsplitvalues",
                       QStringList())
    WZ_CONFIG_PROPERTY(int, innerWidthLegacy, InnerWidthLegacy, "innerwidth", 0)
    WZ_CONFIG_PROPERTY(int, innerHeightLegacy, InnerHeightLegacy, "innerheight", 0)
    WZ_CONFIG_PROPERTY(bool, innerSizeAuto, InnerSizeAuto, "innersizeauto", true)
    WZ_CONFIG_PROPERTY(float, innerWidth, InnerWidth, "innerwidthv7", 0.0f)
    WZ_CONFIG_PROPERTY(float, innerHeight, InnerHeight, "innerheightv7", 0.0f)
    WZ_CONFIG_PROPERTY(QString, innerWidthCss, InnerWidthCss, "innerwidthcss", QString())
    WZ_CONFIG_PROPERTY(QString, innerHeightCss, InnerHeightCss, "innerheightcss", QString())
    WZ_CONFIG_PROPERTY(int, alignment, Alignment, "alignment", 0)
    WZ_CONFIG_PROPERTY(bool, useSafeArea, UseSafeArea, "usesafearea", false)
    WZ_CONFIG_PROPERTY(QColor, scrollbarForeground, ScrollbarForeground, "scrollbarforeground", QColor(Qt::lightGray))
    WZ_CONFIG_PROPERTY(QColor, scrollbarBackground, ScrollbarBackground, "scrollbarbackground", QColor(Qt::darkGray))
    WZ_CONFIG_PROPERTY(QColor, scrollbarsCorner, ScrollbarsCorner, "scrollbarscorner", QColor(255, 255, 255))
    WZ_CONFIG_PROPERTY(int, scrollbarsWidth, ScrollbarsWidth, "scrollbarswidth", 15)
    WZ_CONFIG_PROPERTY(bool, distort, Distort, "distort", false)
    WZ_CONFIG_PROPERTY(float, distortDistance, DistortDistance, "distortdistance", 500.0f)
    WZ_CONFIG_PROPERTY(bool, backgroundEnabled, BackgroundEnabled, "backgroundenabled", true)
    WZ_CONFIG_PROPERTY(QColor, backgroundColor, BackgroundColor, "backgroundcolor", QColor(255, 255, 255))
    WZ_CONFIG_PROPERTY(QColor, textColor, TextColor, "textcolor", QColor(0, 0, 0))
    WZ_CONFIG_PROPERTY(bool, defaultFont, DefaultFont, "defaultfont", true)
    WZ_CONFIG_PROPERTY(int, fontSize, FontSize, "fontsize", 14)
    WZ_CONFIG_PROPERTY(bool, autoSize, AutoSize, "autosize", false)
    WZ_CONFIG_PROPERTY(bool, wordWrap, WordWrap, "wordwrap", false)
    WZ_CONFIG_PROPERTY(bool, scrollBar, ScrollBar, "scrollbar", false)
    WZ_CONFIG_PROPERTY(bool, elide, Elide, "elide", false)
    WZ_CONFIG_PROPERTY(int, paddingTB, PaddingTB, "paddingtb", 0)
    WZ_CONFIG_PROPERTY(int, paddingLR, PaddingLR, "paddinglr", 1)
    WZ_CONFIG_PROPERTY(int, padding, Padding, "padding", 0)
    WZ_CONFIG_PROPERTY(bool, splitPadding, SplitPadding, "splitpadding", false)
    WZ_CONFIG_PROPERTY(QStringList, paddingSplitValues, PaddingSplitValues, "paddingsplitvalues", QStringList())
    WZ_CONFIG_PROPERTY(bool, firstFrame, FirstFrame, "firstframe", false)
    WZ_CONFIG_PROPERTY(int, zIndex, ZIndex, "zindex", -10000)
    WZ_CONFIG_PROPERTY(bool, permeable, Permeable, "permeable", false)
    WZ_CONFIG_PROPERTY(QString, hotspotProxy, HotspotProxy, "hotspotproxy", QString())
    WZ_CONFIG_PROPERTY(bool, handCursor, HandCursor, "handcursor", false)
    WZ_CONFIG_PROPERTY(bool, unloadOnHide, UnloadOnHide, "unloadonhide", true)
    WZ_CONFIG_PROPERTY(bool, mask, Mask, "mask", false)
    WZ_CONFIG_PROPERTY(QString, url, Url, "url", QString())
    WZ_CONFIG_PROPERTY(bool, externalEnlarge, ExternalEnlarge, "externalenlarge", false)
    WZ_CONFIG_PROPERTY(bool, externalClip, ExternalClip, "externalclip", false)
    WZ_CONFIG_PROPERTY(bool, externalScrollbars, ExternalScrollbars, "externalscrollbars", false)
    WZ_CONFIG_PROPERTY(int, externalAlignment, ExternalAlignment, "externalalignment", 0)
    WZ_CONFIG_PROPERTY(QString, normalCloneId, NormalCloneId, "normalcloneid", QString())
    WZ_CONFIG_PROPERTY(QString, activeCloneId, ActiveCloneId, "activecloneid", QString())
    WZ_CONFIG_PROPERTY(QString, mapMarkerCloneId, MapMarkerCloneId, "mapmarkercloneid", QString())
    WZ_CONFIG_PROPERTY(QString, nodeId, NodeId, "nodeid", QString())
    WZ_CONFIG_PROPERTY(bool, notInHTML5, NotInHTML5, "notinhtml5", false)
    WZ_CONFIG_PROPERTY(QString, cssClasses, CssClasses, "cssclasses", QString())
    WZ_CONFIG_PROPERTY(QString, cssStyles, CssStyles, "cssstyles", QString())
    WZ_CONFIG_PROPERTY(QString, cssStylesInner, CssStylesInner, "cssstylesinner", QString())
    WZ_CONFIG_PROPERTY(int, keyCode, KeyCode, "keycode", -1)
    WZ_CONFIG_PROPERTY(QString, keyText, KeyText, "keytext", QString())
    WZ_CONFIG_PROPERTY(bool, noTranslation, NoTranslation, "notranslation", false)
    WZ_CONFIG_PROPERTY(int, tabIndex, TabIndex, "tabindex", -1)
    WZ_CONFIG_PROPERTY(QString, ariaLabel, AriaLabel, "arialabel", QString())
    WZ_CONFIG_PROPERTY(QString, ariaDescription, AriaDescription, "ariadescription", QString())
    WZ_CONFIG_PROPERTY(QString, ariaDetails, AriaDetails, "ariadetails", QString())
    WZ_CONFIG_PROPERTY(QString, ariaRole, AriaRole, "ariarole", QString())
    WZ_CONFIG_PROPERTY(bool, ariaHidden, AriaHidden, "ariahidden", false)
    WZ_CONFIG_PROPERTY(QString, notes, Notes, "notes", QString())
    WZ_CONFIG_PROPERTY(int, timeout, Timeout, "timeout", 5000)
    WZ_CONFIG_PROPERTY(QString, fileOrUrl, FileOrUrl, "fileorurl", QString())
    WZ_CONFIG_PROPERTY(QString, videoId, VideoId, "videoid", QString())
    WZ_CONFIG_PROPERTY(QString, posterFile, PosterFile, "posterfile", QString())
    WZ_CONFIG_PROPERTY(bool, autoplay, Autoplay, "autoplay", true)
    WZ_CONFIG_PROPERTY(bool, videoControls, VideoControls, "videoControls", false)
    WZ_CONFIG_PROPERTY(bool, loop, Loop, "loop", false)
    WZ_CONFIG_PROPERTY(bool, muted, Muted, "muted", false)
    WZ_CONFIG_PROPERTY(QColor, downloadProgressColor, DownloadProgressColor, "downloadprogresscolor", QColor(0, 0, 0))
    WZ_CONFIG_PROPERTY(QColor, playbackProgressColor, PlaybackProgressColor, "playbackprogresscolor",
                       QColor(0x0f, 0x0f, 0x0f))
    WZ_CONFIG_PROPERTY(bool, playheadEnabled, PlayheadEnabled, "playheadenabled", true)
    WZ_CONFIG_PROPERTY(QColor, playheadColor, PlayheadColor, "playheadcolor", QColor(0, 0, 0))
    WZ_CONFIG_PROPERTY(int, playheadSize, PlayheadSize, "playheadsize", 0)
    WZ_CONFIG_PROPERTY(QString, mediaElement, MediaElement, "mediaelement", QString())
    WZ_CONFIG_PROPERTY(QString, pdfFile, PdfFile, "pdffile", QString())
    WZ_CONFIG_PROPERTY(bool, pdfToolbar, PdfToolbar, "pdftoolbar", true)
    WZ_CONFIG_PROPERTY(bool, pdfSidebar, PdfSidebar, "pdfsidebar", true)
    WZ_CONFIG_PROPERTY(bool, pdfTextSearch, PdfTextSearch, "pdftextsearch", true)
    WZ_CONFIG_PROPERTY(bool, pdfAllowFullscreen, PdfAllowFullscreen, "pdfallowfullscreen", true)
    WZ_CONFIG_PROPERTY(bool, pdfAllowPrinting, PdfAllowPrinting, "pdfallowprinting", true)
    WZ_CONFIG_PROPERTY(bool, pdfAllowDownload, PdfAllowDownload, "pdfallowdownload", false)
    WZ_CONFIG_PROPERTY(bool, pdfTools, PdfTools, "pdftools", true)
    WZ_CONFIG_PROPERTY(bool, pdfEnableLinks, PdfEnableLinks, "pdfenablelinks", true)
    WZ_CONFIG_PROPERTY(int, pdfStartPage, PdfStartPage, "pdfstartpage", 1)
    WZ_CONFIG_PROPERTY(QString, lottieFile, LottieFile, "lottiefile", QString())
    WZ_CONFIG_PROPERTY(QString, lottieSourceFile, LottieSourceFile, "lottiesourcefile", QString())
    WZ_CONFIG_PROPERTY(bool, lottieAutoPlay, LottieAutoPlay, "lottieautoplay", true)
    WZ_CONFIG_PROPERTY(int, lottieLoop, LottieLoop, "lottieloop", 1)
    WZ_CONFIG_PROPERTY(QColor, lottieBackground, LottieBackground, "lottiebackground", QColor(0, 0, 0, 0))
    WZ_CONFIG_PROPERTY(bool, lottieBackwards, LottieBackwards, "lottiebackwards", false)
    WZ_CONFIG_PROPERTY(double, lottieSpeed, LottieSpeed, "lottiespeed", 1.0)
    WZ_CONFIG_PROPERTY(int, lottieAlignment, LottieAlignment, "lottiealignment", 0)
    WZ_CONFIG_PROPERTY(QString, code, Code, "code", QString())
    WZ_CONFIG_PROPERTY(QString, codeFile, CodeFile, "codefile", QString())
    WZ_CONFIG_PROPERTY(bool, codeFromFile, CodeFromFile, "codefromfile", false)
    WZ_CONFIG_MAP(codeProps, CodeProps, "codeprops")
    WZ_CONFIG_MAP(codePropsTypes, CodePropsTypes, "codepropstypes")
    WZ_CONFIG_MAP(codePropsDefaults, CodePropsDefaults, "codepropsdefaults")
    WZ_CONFIG_PROPERTY(bool, guiHide, GuiHide, "guihide", false)
    WZ_CONFIG_PROPERTY(bool, guiTreeClose, GuiTreeClose, "guitreeclose", false)
    WZ_CONFIG_PROPERTY(bool, guiLock, GuiLock, "guilock", false)
    WZ_CONFIG_PROPERTY(QColor, highlightColor, HighlightColor, "highlightcolor", QColor())

public:
    // Wraps an existing node and at once its children, so the cost grows with the size of the
    // subtree, and the call depth with the nesting of "element" nodes. The same constructor serves
    // the root "elements" node, which HlxConfigSkin finds or creates before passing it in.
    explicit HlxConfigSkinElement(const QDomNode &node);
    // Defined out of line, where the action, modifier, logic and file types are complete; the
    // lists delete their wrappers through those types. Destroying an element also destroys the
    // wrappers of its entire subtree, so pointers to grandchildren become invalid too.
    ~HlxConfigSkinElement() override;

    // Empties all six lists and deletes what they held. It takes no elements out of the document
    // itself, which is why createChildNodes() can build the wrappers again from the same node.
    void deleteChildNodes() override;
    // Expects empty lists, as after construction or deleteChildNodes(). It adds to what is there:
    // an element with two actions would show four after a second call in a row.
    void createChildNodes() override;

    // "type" through the element type table: 0 for a keyword that is not there.
    int elementType() const;
    // Writes the keyword of the type; nothing for a type without one.
    void setElementType(int type);
    // "cursor" through the cursor table (absent reads as "none"): 0 when not there.
    int cursor() const;

    // Returns the live list, not a copy. Calling addElement() while looping over it can invalidate
    // the iterators, so take a copy of the QList first; the copy shares its data until one side
    // changes.
    const QList<HlxConfigSkinElement *> &childElements() const { return m_childElements.items(); }
    // Direct children only: an action inside a nested element is found in that element's list, so
    // collecting the actions of a whole skin means walking childElements() recursively.
    const QList<HlxConfigSkinElementAction *> &actions() const { return m_actions.items(); }
    // The order is that of the document, but only among modifiers. How they were interleaved with
    // actions or child elements cannot be seen from the lists.
    const QList<HlxConfigSkinElementModifier *> &modifiers() const { return m_modifiers.items(); }
    // The list is const, but the objects it points to are not: a caller can change a logic block
    // through it, yet cannot add or drop one except through the methods of this class.
    const QList<HlxConfigSkinElementLogic *> &logicBlocks() const { return m_logicBlocks.items(); }
    // Holds the files recorded under this element. HlxConfigSkin keeps a separate list for the
    // same tag directly under the skin node, and neither list includes the entries of the other.
    const QList<HlxConfigSkinExternalFile *> &externalFiles() const { return m_externalFiles.items(); }
    // Separate from the skin's own list in the same way as externalFiles(): only "localfile"
    // children of this very node are here.
    const QList<HlxConfigSkinLocalFile *> &localFiles() const { return m_localFiles.items(); }

    // Each adder appends an empty child element at the end and returns its wrapper.
    HlxConfigSkinElement *addElement();
    // The returned pointer belongs to the list and has no QObject parent, unlike wrappers made by
    // the adders of HlxConfigSkin. The caller must not delete it, or the list would be left with a
    // dangling pointer and delete it a second time.
    HlxConfigSkinElementAction *addAction();
    // The new element goes behind all existing children of the node, whatever their tag, and its
    // wrapper goes to the end of the list, so list order and document order stay the same.
    HlxConfigSkinElementModifier *addModifier();
    // The element is created without attributes or children and is already part of the document
    // when this returns; settings that the caller does not write are therefore absent, not stored
    // with their defaults.
    HlxConfigSkinElementLogic *addLogicBlock();
    // Adds an entry even if an equal one exists, because append() makes no comparison; a caller
    // that wants each file once has to search externalFiles() first.
    HlxConfigSkinExternalFile *addExternalFile();
    // Like addExternalFile(), it does not look for duplicates. The entry belongs to this element
    // and does not show up in the skin's localFiles().
    HlxConfigSkinLocalFile *addLocalFile();

private:
    // The tag is used both to find children and to name new ones, so changing it would leave the
    // children of existing documents unread. It is the singular "element"; the plural "elements"
    // names the root node, which is wrapped by this same class.
    HlxConfigSkinChildList<HlxConfigSkinElement> m_childElements{"element"};
    // Each list picks out its own tag and passes over the others, so children with a tag that none
    // of the six lists names get no wrapper here.
    HlxConfigSkinChildList<HlxConfigSkinElementAction> m_actions{"action"};
    // The list type can be neither copied nor moved, which keeps two lists from owning, and
    // deleting, the same wrappers.
    HlxConfigSkinChildList<HlxConfigSkinElementModifier> m_modifiers{"modifier"};
    // The list is filled once from the document and then kept in step by addLogicBlock(). Elements
    // inserted straight into the document do not appear until the lists are rebuilt.
    HlxConfigSkinChildList<HlxConfigSkinElementLogic> m_logicBlocks{"logicblock"};
    // Same tag and wrapper type as the list in HlxConfigSkin; what separates the two is the parent
    // node handed to wrapChildren().
    HlxConfigSkinChildList<HlxConfigSkinExternalFile> m_externalFiles{"externalfile"};
    // Members are destroyed in reverse order, so this list goes first and the child elements last;
    // each list deletes only its own wrappers.
    HlxConfigSkinChildList<HlxConfigSkinLocalFile> m_localFiles{"localfile"};
};
