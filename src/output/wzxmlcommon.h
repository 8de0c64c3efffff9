#pragma once

#include "base/wzoutputfilelist.h"
#include "project/wzobjectproject.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWeakPointer>

#include <memory>

class Skin;
class WzConfigNode;
class WzConfigCustomPropsValues;
class WzTranslationsProcessor;
class WzWriteJournal;

// What every writer of one output shares: the project, the XML document under construction,
// the translations, the list of files written into the output, and the scripts and style
// sheets the page must load. Provides the custom-property and translation sections and the
// copies of files, folders and script libraries into the output.
//
// Every path a writer writes to is confined to its output folder (`outputRoot`): a target
// that would land outside is refused and reported, never written.
class WzXmlCommon
{
public:
    explicit WzXmlCommon(const WzObjectProjectSPtr &project);
    virtual ~WzXmlCommon();
    WzXmlCommon(const WzXmlCommon &) = delete;
    WzXmlCommon &operator=(const WzXmlCommon &) = delete;

    virtual void addTranslations(QDomNode parent);
    // Absolute path of a file given relative to the output; the base returns it unchanged.
    virtual QString outputPath(const QString &relativePath);
    virtual QString htmlOutputPath(const QString &relativePath);
    virtual void addWrittenFile(const QString &path);
    virtual void addError(const QString &message) = 0;
    // Copies the file at source, read through the gate of the document that names it, to target
    // (relative to the output unless absolute) unless the target holds what the source holds.
    // Returns the absolute target, or source unchanged when it is a URL. A source the gate
    // refuses and a failed copy are reported through addError.
    QString copyFile(const WzFileGate &gate, const QString &source, const QString &target, bool registerFile);
    // Copies a folder tree through the gate, each folder once however links lead back to it;
    // hidden files stay behind. False when sourceDir is no folder the gate opens or a copy
    // failed. fileCount, when given, grows by each file copied.
    bool copyDirectory(const WzFileGate &gate, const QString &sourceDir, const QString &targetDir, bool registerFiles,
                       int *fileCount = nullptr);
    virtual void copyTranslatedFiles(const QString &sourceText, const QString &outputName, const QString &targetPrefix);
    virtual void addCustomPropertyDefinitions(QDomNode parent);
    virtual QDomElement createCustomPropertyValue(const QString &variableName, const QString &value);
    virtual void addProjectCustomPropertyValues(QDomNode parent);
    virtual void addCustomPropertyValues(WzConfigNode *item, QDomNode parent);

    // Copies the listed asset files and folders into the output's "assets" folder, when every
    // one may be published (assetsMayBePublished); nothing otherwise.
    void copyAssets(const QStringList &assets);
    // What was published that a received project's sender may not have meant to show, one line
    // each: each asset folder copyAssets published, with the number of its files, and what the
    // writer adds (notePublished).
    QStringList publishedSources() const { return m_publishedSources; }
    // Whether every listed asset lies inside the project's folder or was picked by the user in
    // this session; each one that does not is reported.
    bool assetsMayBePublished(const QStringList &assets);
    // Collects the scripts and style sheets the skin needs and copies the script libraries
    // its elements use next to the skin script.
    void addSkinResources(const QString &skinScriptPath, const QSharedPointer<Skin> &skin);
    // Copies one library of the templates' "3rdparty" folder into the folder "3rdparty"
    // next to the skin script; false (reported) when the library is missing.
    bool copyLibrary(const QString &name, const QString &skinScriptPath);

    // The folder every written file must lie in; empty means no confinement.
    virtual QString outputRoot() const { return {}; }
    // The absolute, clean form of path when the export may write that name into outputRoot
    // (WzFileGate::checkOutputName); otherwise reports the path and returns an empty string.
    QString confinedPath(const QString &path);
    // Whether the export may write that name into folder (WzFileGate::checkOutputName); a name it
    // may not is reported.
    bool mayWriteName(const QString &path, const QString &folder);
    // Writes one file of the output, confined to folder (the output folder when empty): a
    // refused or failed write is reported with the system's reason. Whether the file was written.
    bool writeOutputFile(const QString &path, const QByteArray &bytes, const QString &folder = QString());
    // Reports that the file at path could not be written, and why (a reason that begins with
    // the file's own name is not made to name it twice).
    void addWriteError(const QString &path, const QString &reason);
    // A target "folder/name" for source that no other source of this run has claimed:
    // same-named files from different folders get "name_2.ext", "name_3.ext", ...
    QString uniqueTarget(const QString &folder, const QString &source);
    // Makes a folder of the output with those above it (recorded in the journal); a folder
    // that cannot be made is reported with the system's reason.
    bool makeOutputFolder(const QString &path);

    // Folder of the script libraries; by default the templates' "3rdparty" folder.
    QString libraryFolder;
    // Where every file replaced and every file and folder made is recorded, so that a run that
    // fails can be undone; none: the writes are not recorded.
    WzWriteJournal *journal = nullptr;

    QDomDocument &document() { return m_document; }
    WzOutputFileList &fileList() { return m_fileList; }
    WzTranslationsProcessor *translations() const { return m_translations.get(); }
    QStringList externalStyleSheets;
    QStringList externalScripts;
    // The digests of the files the run copied from, by the fingerprints of their identities
    // (WzContentDigests), for the record of what was written.
    QHash<QByteArray, QByteArray> sourcesRead() const { return m_sourcesRead; }

protected:
    WzObjectProjectSPtr projectRef() const { return m_project.toStrongRef(); }
    // A file name of the project made absolute against the project's folder, also when the
    // project keeps a relative base folder.
    QString projectFile(const QString &name, bool expandPlaceholders) const;
    void addPropertyValues(int propertyType, WzConfigCustomPropsValues *values, QDomNode parent);
    void notePublished(const QString &line) { m_publishedSources << line; }

    QWeakPointer<WzObjectProject> m_project;
    QDomDocument m_document;
    std::unique_ptr<WzTranslationsProcessor> m_translations;
    WzOutputFileList m_fileList;
    QHash<QByteArray, QByteArray> m_sourcesRead;

private:
    bool writeConfined(const QString &path, const QByteArray &bytes, const QString &root);
    // copyDirectory below the folders copied so far (by canonical path).
    bool copyTree(const WzFileGate &gate, const QString &sourceDir, const QString &targetDir, bool registerFiles,
                  QSet<QString> &copied, int *fileCount);

    QStringList m_publishedSources;
    // The hidden files the last folder copy left behind.
    QStringList m_leftOutHidden;
    // Target path (as the file system compares it) to the source that claimed it.
    QHash<QString, QString> m_claimedTargets;
};

// The templates' folder of script libraries ("3rdparty" in the HTML templates folder):
// the setting "html/dir4" of the group "general", else the user's data folder.
QString defaultLibraryFolder();
