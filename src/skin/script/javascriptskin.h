#pragma once

#include "skin/media/lottiefonts.h"

#include "skin/media/skinpicturestore.h"
#include "skin/script/javascriptskinbase.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QMultiHash>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWeakPointer>

#include <utility>

class Skin;
class WzWriteJournal;
class WzProgress;
class WzProject;

// Turns one skin into the lines of the player's skin script "skin.js" and the asset
// files the script names. One object serves one run; callers use it in this order:
// constructor, set project, collectTemplates, (export: skinConfiguration, translations),
// outputDirectory, svgToPng, generate, prepareElements, writeFiles, then write the
// lines joined with "\n" as UTF-8.
//
// The generator works on its own copy of the skin, taken in the constructor: it
// assigns script names and flags to that copy, so the caller's skin is only read and
// may be shown by another thread meanwhile.
// The picture as a JPEG file of that quality, or as a PNG file for the quality PngPicture; empty
// when it cannot be encoded.
inline constexpr int PngPicture = -1;
QByteArray encodePicture(const QImage &picture, int jpegQuality);

class JavaScriptSkin
{
public:
    // A picture as encoded for an element: its bytes and the JPEG quality they were encoded at,
    // PngPicture for PNG. Empty bytes when the picture could not be encoded.
    struct Encoding
    {
        QByteArray bytes;
        int quality = PngPicture;
    };

    JavaScriptSkin(const QSharedPointer<Skin> &skin, const QString &folder, bool preview);
    JavaScriptSkin(const JavaScriptSkin &) = delete;
    JavaScriptSkin &operator=(const JavaScriptSkin &) = delete;
    virtual ~JavaScriptSkin();

    virtual QStringList generate();
    virtual void collectTemplates();
    virtual bool prepareElements(const QSharedPointer<WzProgress> &progress);
    // Writes outputFiles below outputDirectory; names that would leave it are refused.
    // A file already holding the same bytes is left untouched. Returns false when any
    // file was refused or could not be written; written lists the files in place.
    virtual bool writeFiles(QStringList *written);
    virtual QStringList addSkinHotspotCode();

    void addOutputFile(const QString &name, const QByteArray &bytes);
    // Stores a picture (or animation) under the name, unless the same bytes are stored already:
    // each is written once, whichever elements show it. The name they are stored under.
    QString addSharedOutputFile(const QString &name, const QByteArray &bytes);
    // Stores an SVG document (uncompressed) for the element, or with svgToPng its drawing at the
    // pixel size as PNG, each once (addSharedOutputFile()). The name the script refers to. A
    // drawing is charged to the document's budget (MaxSkinDocumentPixels); beyond it the element
    // shows a drawing made for another size, or the document itself, and is named among
    // reencodedPictures().
    QString addSvgOutputFile(const QString &name, const QByteArray &svgBytes, QSize pixelSize,
                             const QString &element = {});
    // Whether a picture's data go into the script itself: below inlineImageLimit, and not
    // embedded before, as a picture shown by many elements would multiply the script.
    bool embedsPicture(const QByteArray &data);
    // encodePicture() once for every element that asks for the same result, each charged to the
    // document's budget (MaxSkinDocumentPixels) as it is made. A picture's first encoding is made
    // in any case: the budget let the picture in. Beyond the budget, an element gets the encoding
    // made so far that comes nearest (the same format first) and is named among
    // reencodedPictures(). An element whose picture cannot be encoded is named among
    // unencodablePictures().
    Encoding encodedPicture(const QImage &picture, int jpegQuality, const QString &element = {});
    // An animation (or other file) of the element is not written: why, for the caller to tell.
    void leaveOut(const QString &element, const QString &reason);
    // The element's animation had fonts that load from elsewhere or write style sheets: the
    // output's copy is without them.
    void noteRemovedFonts(const QString &element);
    // The element's text is shown as HTML, and the page leaves parts of it out (WzPageMarkup).
    void noteLeftOutMarkup(const QString &element, const QStringList &parts);
    // The element names an animation the skin does not hold (its file was missing when the skin
    // was read, or it was never given one): the page would show nothing there.
    void noteMissingAnimation(const QString &element, const QString &sourceFile);
    // lottieBeyondBounds(), once for every element that shows the same animation.
    QString animationRefusal(const QByteArray &json);
    // What the run reads of each distinct animation, read once for all elements that show it.
    LottieReads &lottieReads() { return m_lottieReads; }

    // Every generator below the main generator, breadth first.
    QList<JavaScriptSkinBase *> allGenerators() const;
    // The generator whose scope element is the element; null when none.
    JavaScriptSkinBase *generatorForElement(const SkinElementSPtr &element) const;

    // Observed skin variables (ids from 100)
    void registerVariable(const SkinVariable *variable);
    void registerConditionVariables();
    // The id of a registered variable name; 0 when it is not registered.
    int observedVariableId(const QString &name) const;

    // One line per skin variable into variableDeclarations.
    virtual void addVariablesCode();

    // Why writeFiles failed, one line per file.
    QStringList writeErrors() const { return m_writeErrors; }
    // The elements (by ID) whose pictures the script does not show as the skin asks: could not be
    // encoded (the script lacks them), shown as made for another element (beyond the budget).
    QStringList unencodablePictures() const { return m_unencodable; }
    QStringList reencodedPictures() const { return m_reencoded; }
    // Elements whose files were left out (leaveOut()): their IDs and why.
    QList<std::pair<QString, QString>> leftOut() const { return m_leftOut; }
    // Elements whose animations lost fonts (noteRemovedFonts()).
    QStringList removedFonts() const { return m_removedFonts; }
    // Elements whose texts the page shows without some of their markup: their IDs and what goes.
    QList<std::pair<QString, QStringList>> leftOutMarkup() const { return m_leftOutMarkup; }
    // Elements without their animation (noteMissingAnimation()), each quoted with the file it
    // came from where the skin names one.
    QStringList missingAnimations() const { return m_missingAnimations; }

    QStringList variableDeclarations;
    QString outputDirectory;
    // Records what writeFiles replaces and makes, when given.
    WzWriteJournal *journal = nullptr;
    // Animations go into the script itself rather than files of their own: for a page that is
    // opened from disk, which may not fetch a file.
    bool embedAnimations = false;
    int inlineImageLimit = 10000;
    // Numbers the page actions of pdf elements within this run.
    int pdfIntervalCounter = 0;
    bool usesYouTube = false;
    JavaScriptSkinBase *mainGenerator = nullptr;           // owned
    QMap<SkinElementSPtr, JsSkinElement *> elementWriters; // values owned
    QWeakPointer<Skin> skin;                               // the generator's own copy of the skin
    QWeakPointer<WzProject> project;
    QVariantMap skinConfiguration;
    QString translations;
    QString imageFolder;
    bool preview = false;
    QMap<QString, QByteArray> outputFiles;
    QMap<int, QString> observedVariables;
    bool svgToPng = false;
    QMap<int, QStringList> keyClickCode;
    QMap<int, QStringList> keyMouseDownCode;
    QMap<int, QStringList> keyMouseUpCode;
    QMap<int, QStringList> keyPressedCode;
    QMap<int, QString> keyTexts;

protected:
    // A new generator for a scope (the main generator: ScopeSkin and a null element).
    virtual JavaScriptSkinBase *createGenerator(int scope, const SkinElementSPtr &element);

private:
    QSharedPointer<Skin> m_skinCopy;
    QString m_skinFileName;
    QList<JavaScriptSkinBase *> m_generators; // every generator but the main one, owned
    QStringList m_writeErrors;
    // Charges pixels to the document's budget; false (nothing charged) when they are beyond it,
    // unless they must be made.
    bool charge(qint64 pixels, bool required = false);
    void noteReencoded(const QString &element);
    // The encodings made of the picture of that cache key, by quality.
    QHash<qint64, QMap<int, QByteArray>> m_encodedPictures;
    // The SVG documents met so far, one for all elements whose bytes are equal: the document
    // inflated, and the names of its drawings by pixel size.
    struct SvgDocument
    {
        QByteArray bytes;
        QByteArray inflated;
        QMap<std::pair<int, int>, QString> drawings;
    };
    SvgDocument *svgDocument(const QByteArray &svgBytes, const QString &name);
    QList<SvgDocument> m_svgDocuments;
    QHash<const char *, qsizetype> m_svgByData;
    QMultiHash<size_t, qsizetype> m_svgByContent;
    LottieReads m_lottieReads;
    qint64 m_madePixels = 0;
    QStringList m_unencodable;
    QStringList m_reencoded;
    QList<std::pair<QString, QString>> m_leftOut;
    QStringList m_removedFonts;
    QList<std::pair<QString, QStringList>> m_leftOutMarkup;
    QStringList m_missingAnimations;
    // The names of shared files, by where their bytes lie and by their content.
    QHash<const char *, QString> m_sharedByData;
    QMultiHash<size_t, QString> m_sharedByContent;
    QSet<QByteArray> m_embedded;
};
