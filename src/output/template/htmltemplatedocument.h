#pragma once

#include "project/wzproject.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QWeakPointer>

// One file that goes with a generated page: the bytes of an existing file, or generated data.
struct HtmlTemplateOutputFile
{
    QString sourceFile;
    QString fileName;
    QByteArray data;
};

// What the document code of a template produced: the page text, its companion files and
// whether the output becomes a single package.
class HtmlTemplateDocument : public QObject
{
    Q_OBJECT

public:
    HtmlTemplateDocument(const WzProjectSPtr &project, const QString &pageFileName);

    QList<HtmlTemplateOutputFile> files;
    QString pageText;
    bool zipOutput = false;
    QString zipDocumentName;
    QString pageFileName;

    // Adds the entry, or replaces the one of the same name where it stands.
    void addFileEntry(const HtmlTemplateOutputFile &file);
    // The largest preview image a template may ask for, on either side.
    static constexpr int maxPreviewSize = 16384;

    Q_INVOKABLE void write(const QString &val);
    Q_INVOKABLE void writeln(const QString &val);
    Q_INVOKABLE void writeEncoded(const QString &val, bool onlyUC = false);
    Q_INVOKABLE void writelnEncoded(const QString &val, bool onlyUC = false);
    Q_INVOKABLE QString encode(const QString &s, bool onlyUC = false) const;
    Q_INVOKABLE QString encodeUrl(const QString &s) const;
    Q_INVOKABLE QString encodeUrlUtf8(const QString &s) const;
    Q_INVOKABLE QString removeTags(const QString &s) const;
    Q_INVOKABLE QString expandVariables(const QString &fn) const;
    Q_INVOKABLE QString expandFilename(const QString &fn) const;
    Q_INVOKABLE QString relativeFilename(const QString &fn) const;
    Q_INVOKABLE QString expandOutputFilename(const QString &fn) const;
    Q_INVOKABLE QString relativeOutputFilename(const QString &fn) const;
    Q_INVOKABLE void addfile(const QString &src, const QString &dst = QString(), bool process = false);
    Q_INVOKABLE void createfile(const QString &dst, const QString &content);
    Q_INVOKABLE void createutf8file(const QString &dst, const QString &content);
    Q_INVOKABLE QSize addPreviewImage(const QString &dst, int w, int h, int q = 90);
    Q_INVOKABLE void removefile(const QString &fn);
    Q_INVOKABLE void zipoutput(const QString &documentName);
    Q_INVOKABLE void alert(const QString &text);

private:
    QString pageFolder() const;
    // Ends the script with an error of that text.
    void throwScriptError(const QString &message) const;

    QWeakPointer<WzProject> project;
    // Where each name stands in files: a package template adds every file of the output,
    // tens of thousands for a tiled one, each looked up by name.
    QHash<QString, qsizetype> m_fileIndex;
};
