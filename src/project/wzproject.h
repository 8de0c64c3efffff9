#pragma once

#include "base/wzfilegate.h"
#include "image/wzprogress.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

// The document base of an open project: the XML document, its file name and base path, the
// snapshot that tells whether it was modified, and the text services every project offers:
// placeholders in file names and texts, paths relative to the project, Markdown and file
// includes in user texts, cloud ids and the skin file rule. WzObjectProject is the only
// subclass.
class WzProject : public QObject
{
    Q_OBJECT

public:
    WzProject();
    ~WzProject() override;

    virtual void setBasePath(const QString &path);
    virtual QString basePath(bool absolute) const;
    // 0 on success; the base class loads and saves nothing and returns 1.
    virtual int load(const QString &fileName, const WzProgressSPtr &progress, const QString &text = QString());
    virtual int save(const QString &fileName, const WzProgressSPtr &progress);
    virtual QString expandPlaceholders(const QString &text) const;
    virtual QString processText(const QString &text) const;
    virtual QString placeholderValue(const QString &name) const;
    virtual QString expandFilename(const QString &name, bool expand) const;
    virtual QString projectName(bool withFolder) const;
    virtual QString absolutePath(const QString &path, bool absoluteBase) const;
    virtual QString relativePath(const QString &path) const;
    virtual void markSaved();
    virtual bool isModified();
    virtual bool isEmpty() const;
    virtual QImage previewImage(int width, int height, const WzProgressSPtr &progress);
    virtual QString fileName() const;
    virtual void setFileName(const QString &name);
    // The folder of the project's own files: the project file's folder, its links resolved; for
    // a project never saved its base folder, empty when it has none.
    QString documentFolder() const;
    // The gate for what the project names to read: beneath its folder and the other folders
    // given (the program's), or what the user chose. A project without a folder holds only what
    // the user put in it in this session: it reads any regular file.
    WzFileGate fileGate(const QStringList &otherFolders = {}) const;
    // The gate for the folders its outputs are written into: beneath its folder, or chosen by
    // the user for outputs; anywhere for a project without a folder.
    WzFileGate outputGate() const;
    // What the user chose for this project (shared: a choice made through it counts at once).
    // A project read from a file has the choices recorded for that file's bytes; one that
    // loses its file name (a project made from a template) has none.
    WzChosenFiles choices() const { return m_choices; }
    virtual QString nimbraId() const;
    virtual void setNimbraId(const QString &id, const QString &account);
    virtual void projectInfo(QJsonObject &info) const = 0;
    virtual QString nimbraAccountId() const;
    virtual QVariant spareOperation1();
    virtual QVariant spareOperation2();
    // The name an output goes by in the window: the folder of its player file, relative to the
    // project where the project has a folder.
    QString outputFolderName(const QString &playerFile) const;
    // Turns a skin name as stored in an output into the skin file's path, in place.
    virtual void expandSkinFileName(QString &name, bool vrSkin) const;

    QDomDocument &document() { return m_document; }
    const QDomDocument &document() const { return m_document; }
    QString lastImageFolder() const { return m_lastImageFolder; }
    void setLastImageFolder(const QString &folder) { m_lastImageFolder = folder; }
    QDateTime timeStamp() const { return m_timeStamp; }
    void setTimeStamp(const QDateTime &timeStamp) { m_timeStamp = timeStamp; }

signals:
    // Saved under another file name than it had (empty for a project saved the first time).
    void savedAs(const QString &previousFileName);
    void outputSkinsChanged();
    void newSkinEditorWindow(bool newWindow);
    // The cloud link changed, or whether the last upload through it is complete.
    void nimbraIdChanged(const QString &id, const QString &account);

protected:
    // The document as the file holds it, two spaces per level.
    QString documentText() const;
    void setSavedText(const QString &text) { m_savedText = text; }
    // The base-class field only, as kept by setBasePath.
    QString storedBasePath() const { return m_basePath; }
    void setBasePathField(const QString &path) { m_basePath = path; }
    void setChoices(const WzChosenFiles &choices) { m_choices = choices; }

private:
    QString m_savedText;
    QDomDocument m_document;
    QString m_basePath;
    QString m_fileName;
    QString m_lastImageFolder;
    QDateTime m_timeStamp;
    WzChosenFiles m_choices;
};

using WzProjectSPtr = QSharedPointer<WzProject>;

// Markdown to HTML with smart punctuation.
QString markdownToHtml(const QString &markdown);

// Header comments ("<!-- /md -->" and the like) and file includes ("<!-- @name -->") of a
// user text. Includes are taken only from inside the project's folder; the project may be null,
// in which case no include is expanded. One text takes in at most a few hundred includes and a
// few megabytes through them, however they nest; the rest stay as they are and the current
// WzTextExpansionReport hears of it.
QString processTextMarkup(const QString &text, const WzProject *project);

// While it lives, collects what the expansion of texts on this thread had to leave out (includes
// beyond what one text may take in), so that an export can report it; without one, the
// problems only reach the log. Reports nest: the innermost one collects.
class WzTextExpansionReport
{
public:
    WzTextExpansionReport();
    ~WzTextExpansionReport();
    WzTextExpansionReport(const WzTextExpansionReport &) = delete;
    WzTextExpansionReport &operator=(const WzTextExpansionReport &) = delete;

    // Each problem once, in the order first seen.
    QStringList problems() const { return m_problems; }
    static void note(const QString &problem);

private:
    WzTextExpansionReport *m_outer = nullptr;
    QStringList m_problems;
};

// Where the skin editor keeps its automatic backups, created when missing.
QDir autobackupDir();
