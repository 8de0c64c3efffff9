#pragma once

#include "skin/script/javascriptskinbase.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMap>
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
    void addSvgOutputFile(const QString &name, const QByteArray &svgBytes, QSize pixelSize);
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
};

// The picture as a JPEG file of that quality, or as a PNG file for the quality PngPicture.
inline constexpr int PngPicture = -1;
QByteArray encodePicture(const QImage &picture, int jpegQuality);
