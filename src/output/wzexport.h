#pragma once

#include "image/wzprogress.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class RtvConfigObject;
class RtvConfigObjectOutputItem;
class WzWriteJournal;

// One run of an export: turns an output of the open project into files on disk. It keeps
// only a weak reference to the project, so a project closed meanwhile is noticed.
class WzExport : public QObject
{
    Q_OBJECT

public:
    // Results of a run.
    enum Result {
        NotExported = -1, // not an output this program exports; nothing was written
        Done = 0,
        ProjectGone = 1, // the project was closed before the page was written
        WriteFailed = 2, // something could not be read or written (see errors())
        Canceled = 3,
        PageNotWritten = 22, // the HTML page could not be opened for writing
    };

    explicit WzExport(const QSharedPointer<QObject> &project);
    ~WzExport() override;

    virtual RtvConfigObject *projectConfig() = 0;
    virtual RtvConfigObjectOutputItem *outputConfig() = 0;
    // Writes the page (or package) of the output from its template with the writer's values.
    virtual int exportTemplate(const QString &templateType, QVariantMap values, WzProgressSPtr progress);
    virtual QString templateName() = 0;
    virtual QString outputFileName() = 0;
    virtual void addOutputFile(const QString &path) = 0;
    virtual void templateValues(QVariantMap &values) = 0;

    // The package file chosen by the user; empty for an ordinary export.
    QString packageFileName;

    // Every message of the last run that kept the output from being complete.
    QStringList errors() const { return m_errors; }
    // What the last run wrote, but not as the project meant it (images from damaged files).
    QStringList warnings() const { return m_warnings; }
    // What the last run published that a received project's sender may not have meant to show,
    // one line each: each asset folder with the number of its files, and the photographs from
    // outside the project's folder.
    QStringList publishedSources() const { return m_publishedSources; }

    // What the last run has to say besides its result: an earlier run that had been stopped
    // and was undone first.
    QStringList notices() const { return m_notices; }

protected:
    // Records the run's writes; set while a run writes.
    WzWriteJournal *m_journal = nullptr;
    QStringList m_notices;
    QWeakPointer<QObject> m_projectObject;
    QStringList m_errors;
    QStringList m_warnings;
    QStringList m_publishedSources;
};
