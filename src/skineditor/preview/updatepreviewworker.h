#pragma once

#include "image/wzprogress.h"
#include "skin/skin.h"

#include <QDir>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

// Writes the preview files of one skin snapshot into the preview folder on the preview's
// worker thread: "skin.js" with its assets, the placeholder images of video and PDF elements
// and the Lottie library. The snapshot is the worker's own copy (Skin::independentCopy): the
// edited skin is never read here.
class UpdatePreviewWorker : public QObject
{
    Q_OBJECT
public:
    UpdatePreviewWorker(const QString &folder, const WzProgressSPtr &progress);

    // The folder "3rdparty/<name>" inside the preview folder, created when missing.
    QDir thirdPartyDir(const QString &name) const;

public slots:
    void generatePreviewFiles(const QSharedPointer<Skin> &snapshot);

signals:
    void signalFilesUpdated();
    // A snapshot is done with, whether or not it made files.
    void signalSnapshotDone();

private:
    // Draws the placeholder picture into "media/<pngName>" unless it is there already.
    void copyBgImage(const QString &svgResource, const QString &pngName) const;

    QString m_folder;
    QWeakPointer<WzProgress> m_progress;
};
