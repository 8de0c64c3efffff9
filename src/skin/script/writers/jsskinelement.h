#pragma once

#include "skin/script/javascriptskin.h"
#include "skin/skinelement.h"

#include <QByteArray>
#include <QMap>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class JavaScriptSkinBase;
class LottieReads;
class QImage;
class SkinElementScrollarea;
class WzProgress;

// The script writer of one skin element: the lines of skin.js that create the
// element's div, style it, keep its position right, tell whether it is active and
// to which node it belongs, and the code it wants run on skin and player events.
//
// The generator creates one writer per element (create()), asks it for its pieces
// in a fixed order and files them into the script. Writers only produce text and
// output files; they never change the skin. One thread uses a writer at a time.
class JsSkinElement
{
public:
    JsSkinElement(JavaScriptSkinBase *generator, const SkinElementSPtr &element);
    JsSkinElement(const JsSkinElement &) = delete;
    JsSkinElement &operator=(const JsSkinElement &) = delete;
    virtual ~JsSkinElement();

    // A new writer of the class that serves the element's kind; the caller owns it.
    static JsSkinElement *create(JavaScriptSkinBase *generator, const SkinElementSPtr &element, bool preview);

    // Creation of the element's div and its fixed members; every kind's version
    // starts with the base lines.
    virtual QStringList createElementCode() const;
    // The inline style of the div from cssProperties(), then tab index and
    // accessibility attributes.
    virtual QStringList styleCode() const;
    virtual int innerOffset() const;
    // CSS property name to value; a name starting with "@" is written with and
    // without the browser prefix, a value starting with "!" is script code.
    virtual QMap<QString, QString> cssProperties() const;
    // Statement assigning the data as a base64 data URI to target (an expression
    // when target is empty), cut into pieces of 450 characters.
    virtual QStringList embeddedImages(const QString &target, const QByteArray &data, const QString &mimeType) const;
    // The inner style text, simplified and escaped for a quoted script string.
    virtual QString innerCssStyles() const;
    // The whole creation block: createElementCode, the common members, styleCode.
    virtual QStringList propertiesCode() const;
    virtual QStringList updateCode() const;
    virtual QStringList initCode() const;
    virtual QStringList resetCode() const;
    virtual QStringList isActiveCode() const;
    virtual QStringList elementNodeIdCode() const;
    virtual bool prepare(const QSharedPointer<WzProgress> &progress);
    // These two add to eventHandlerCode; asking twice adds the code twice.
    virtual void eventCode();
    virtual void activeChangeCode();
    virtual QRect rect() const;
    virtual int parentBorderWidth() const;
    virtual int borderWidth() const;
    // The CSS texts of offsets and sizes, escaped for a quoted script string: they
    // always end up inside one.
    virtual QString leftPosition() const;
    virtual QString topPosition() const;
    virtual QString widthValue() const;
    virtual QString heightValue() const;

    // The offsets with their player placeholders turned into script code.
    QString leftPositionExpression() const;
    QString topPositionExpression() const;
    QString expandedLeftPosition() const { return leftPositionExpression(); }
    QString expandedTopPosition() const { return topPositionExpression(); }

    // Event code, collected per event key in the order added.
    void addActivateCode(const QStringList &lines);
    void addBeforeChangeNodeCode(const QStringList &lines);
    void addChangeNodeCode(const QStringList &lines);
    void addClickCode(const QStringList &lines);
    void addCTimerCode(const QStringList &lines);
    void addDeactivateCode(const QStringList &lines);
    void addDblClickCode(const QStringList &lines);
    void addFullscreenEnterCode(const QStringList &lines);
    void addEnterVrCode(const QStringList &lines);
    void addFullscreenExitCode(const QStringList &lines);
    void addExitVrCode(const QStringList &lines);
    void addImagesReadyCode(const QStringList &lines);
    void addLateInitCode(const QStringList &lines);
    void addConfigLoadedCode(const QStringList &lines);
    void addTilesReadyCode(const QStringList &lines);
    void addMediaEndedCode(const QStringList &lines);
    void addMouseDownCode(const QStringList &lines);
    void addMouseDownCode(const QString &line) { addMouseDownCode(QStringList{line}); }
    void addMouseOverCode(const QStringList &lines);
    void addMouseOverCode(const QString &line) { addMouseOverCode(QStringList{line}); }
    void addMouseHoverCode(const QStringList &lines);
    void addMouseOutCode(const QStringList &lines);
    void addMouseOutCode(const QString &line) { addMouseOutCode(QStringList{line}); }
    void addMouseUpCode(const QStringList &lines);
    void addMouseUpCode(const QString &line) { addMouseUpCode(QStringList{line}); }
    void addPlayerClickCode(const QStringList &lines);
    void addPlayerDblClickCode(const QStringList &lines);
    void addPlayerDownCode(const QStringList &lines);
    void addPlayerStateChangedCode(const QStringList &lines);
    void addPlayerUpCode(const QStringList &lines);
    void addPressedCode(const QStringList &lines);
    void addTilesRequestedCode(const QStringList &lines);
    void addTimerCode(const QStringList &lines);
    void addSizeChangedCode(const QStringList &lines);
    void addVarChangedCode(const QString &variable, const QStringList &lines);

    bool hasActivationCode() const;
    bool hasMouseOverCode() const;
    bool hasMouseHoverCode() const;
    bool hasPressedCode() const;

    // The element's script identifier: the name after "me._".
    QString jsId() const;
    // The element itself or an ancestor is a hotspot template / is cloned by a node
    // marker / is a cloner.
    bool isInHotspotTemplate() const;
    bool isInMarkerTemplate() const;
    bool isInCloner() const;
    // The source of the nearest cloner at or above the element; 5 when there is none.
    int enclosingClonerSource() const;
    // The nearest scroll area above the element (the element itself not tested).
    QSharedPointer<SkinElementScrollarea> parentScrollarea() const;
    bool isInsideScrollarea() const { return !parentScrollarea().isNull(); }
    // The element's type key ("image", "text" ...).
    QString typeKey() const;

    SkinElementSPtr element;       // null only when the skin was gone when the writer was built
    JavaScriptSkinBase *generator; // not owned
    QMap<QString, QStringList> eventHandlerCode;
    // The generator reads the same map under this name.
    QMap<QString, QStringList> &handlerCode = eventHandlerCode;

protected:
    // The CSS value of the horizontal or vertical offset.
    QString offsetValue(bool horizontal) const;
    void addEventCode(const QString &key, const QStringList &lines);
    bool hasEventCode(const QString &key) const;

    // Services of the generator that writes this element. They do nothing, or give
    // neutral values, without a generator.
    // A CSS text with player placeholders as the body of a single-quoted literal.
    QString expandCssPlaceholders(const QString &text) const;
    QString imageFolder() const;
    int inlineImageLimit() const;
    bool svgToPng() const;
    void addOutputFile(const QString &name, const QByteArray &bytes) const;
    // JavaScriptSkin::addSharedOutputFile() and addSvgOutputFile(): the name the script refers to.
    QString addSharedOutputFile(const QString &name, const QByteArray &bytes) const;
    QString addSvgOutputFile(const QString &name, const QByteArray &svg, const QSize &pixelSize) const;
    // JavaScriptSkin::embedsPicture().
    bool embedsPicture(const QByteArray &data) const;
    // JavaScriptSkin::encodedPicture() for this element.
    JavaScriptSkin::Encoding encodedPicture(const QImage &picture, int jpegQuality) const;
    // JavaScriptSkin::leaveOut() for this element.
    void leaveOut(const QString &reason) const;
    // JavaScriptSkin::noteRemovedFonts() for this element.
    void noteRemovedFonts() const;
    // JavaScriptSkin::noteLeftOutMarkup() for this element's text, shown as HTML: names what the
    // page leaves out of it, if anything.
    void noteLeftOutMarkup(const QString &html) const;
    // JavaScriptSkin::noteMissingAnimation() for this element.
    void noteMissingAnimation(const QString &sourceFile) const;
    // JavaScriptSkin::animationRefusal(), or lottieBeyondBounds() without a generator.
    QString animationRefusal(const QByteArray &json) const;
    // JavaScriptSkin::lottieReads(); null without a generator.
    LottieReads *lottieReads() const;
    // JavaScriptSkin::embedAnimations; false without a generator.
    bool embedsAnimations() const;
    // The element's ID, as the user knows it.
    QString elementId() const;
    QStringList altTextUpdateCode(const QString &elementExpression, const QString &escapedAltText) const;
    // A text element's content: the literal (already escaped and quoted) with the
    // placeholders of the element's scopes and of the player replaced, as its
    // wzUpdateText function, one call of it and the listeners that call it again.
    QStringList textContentCode(const QString &quotedLiteral) const;
    // An external image's URL with its placeholders replaced (for a double-quoted
    // literal); the events after which it must be read again go to updateEvents.
    QString urlExpression(const QString &url, QList<int> &updateEvents) const;
    // The listener that calls the function on every trigger of a text (only the
    // "timer" one when the text depends on the timer).
    QStringList updateListenersCode(const QList<int> &updateEvents, const QString &call) const;
};

// The factory under the name the generator uses.
JsSkinElement *createJsSkinElement(JavaScriptSkinBase *generator, QSharedPointer<SkinElement> element, bool preview);

// The CSS properties as lines that extend the style text in "hs", in name order.
QStringList cssStyleLines(const QMap<QString, QString> &css);
