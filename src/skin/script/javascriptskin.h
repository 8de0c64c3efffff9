#pragma once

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
class JavaScriptSkin
{
public:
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
    // Stores an SVG document (uncompressed) and its rendering at the pixel size as PNG, each
    // once (addSharedOutputFile()); the rendering alone with svgToPng. The name the script refers
    // to: of the document, or with svgToPng of the rendering.
    QString addSvgOutputFile(const QString &name, const QByteArray &svgBytes, QSize pixelSize);
    // Whether a picture's data go into the script itself: below inlineImageLimit, and not
    // embedded before, as a picture shown by many elements would multiply the script.
    bool embedsPicture(const QByteArray &data);
    // encodePicture() once for every element that shows the same picture.
    QByteArray encodedPicture(const QImage &picture, int jpegQuality);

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

    QStringList variableDeclarations;
    QString outputDirectory;
    // Records what writeFiles replaces and makes, when given.
    WzWriteJournal *journal = nullptr;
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
    // By the picture's cache key and the quality.
    QHash<std::pair<qint64, int>, QByteArray> m_encodedPictures;
    // The names of shared files, by where their bytes lie and by their content.
    QHash<const char *, QString> m_sharedByData;
    QMultiHash<size_t, QString> m_sharedByContent;
    // Compressed SVG documents and their inflated form, by where the compressed bytes lie.
    QHash<const char *, std::pair<QByteArray, QByteArray>> m_inflatedSvgs;
    QSet<QByteArray> m_embedded;
};

// The picture as a JPEG file of that quality, or as a PNG file for the quality PngPicture.
inline constexpr int PngPicture = -1;
QByteArray encodePicture(const QImage &picture, int jpegQuality);
