#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include <mutex>

#include "image/wzimage.h"
#include "project/wzprocessingsettings.h"

class WzObjectProject;

// One cell of a project's image grid: the file name of one photograph as the project file
// stores it (relative, absolute or with placeholders), its selection flag and what the
// thumbnail machinery keeps about it. The image knows its project only weakly; its place in
// the grid follows from its index in the project's image list.
//
// Thumbnail updates run on the project's pool threads while the GUI thread reads and renames
// the image: every field below is guarded by a small lock, and an update holds the image's
// update mutex from start to end so that updates of one image never overlap.
class WzObjectImage : public QObject
{
    Q_OBJECT

public:
    explicit WzObjectImage(WzObjectProject *project);
    ~WzObjectImage() override;

    // Position in the grid; -1 when the image is no longer in a project.
    int column() const;
    int row() const;
    int state() const;

    WzObjectProject *project() const;
    // The project link is cleared when the image leaves the grid.
    void setProject(WzObjectProject *project);

    QString fileName() const;
    void setFileName(const QString &fileName);
    // Placeholders expanded and made absolute against the project's base path; empty
    // once the project is gone.
    QString absoluteFileName() const;
    // True for an image without file name; false when asked of a null pointer.
    static bool isEmpty(const WzObjectImage *image) { return image && image->isEmpty(); }
    bool isEmpty() const { return fileName().isEmpty(); }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    QImage thumbnail() const;
    void setThumbnail(const QImage &thumbnail);
    QSize size() const;
    void setSize(const QSize &size);
    QDateTime fileTime() const;
    void setFileTime(const QDateTime &time);
    QDateTime thumbnailTime() const;
    // Also the start of a thumbnail update: a thumbnail marked stale is then on its way.
    void setThumbnailTime(const QDateTime &time);
    // The cell's file changed: its thumbnail goes at once and is made anew with the next
    // thumbnail updates, whatever the project's request time says.
    void markThumbnailStale();
    bool isThumbnailStale() const;
    // What the last load of the file found wrong with it (damaged or cut short, read all the
    // same), naming the file; empty for a sound file.
    QString loadWarning() const;
    void setLoadWarning(const QString &warning);
    // Why the last export could not read the file at all, naming it; empty when it was read.
    QString loadError() const;
    void setLoadError(const QString &error);
    // The processed export image as the last export encoded it.
    QByteArray jpegCache() const;
    QByteArray pngCache() const;
    // True when the cache of that format holds the encoding made under key (everything that
    // made it: the cell's pixel key, the size, the format and its quality).
    bool hasCache(bool jpeg, const QByteArray &key) const;
    // Stores an export encoding made under key; the other format's cache is cleared.
    void setCache(bool jpeg, const QByteArray &bytes, const QByteArray &key);
    // Held for the whole of a thumbnail update of this image.
    QMutex &mutex() const { return m_mutex; }

    // The settings of this image's cell, read from the project; call in the project's thread.
    WzProcessingSettings processingSettings() const;
    // The file, turned by the crop orientation; null when it does not exist.
    WzImageSPtr loadImage(const WzProgressSPtr &progress);
    // A picture tiled over the project's image size for cells without a usable file.
    WzImageSPtr placeholderImage(const WzProgressSPtr &progress);
    // The loaded image through the display chain at full resolution; null without a file.
    WzImageSPtr processedImage(const WzProgressSPtr &progress);
    // Remakes size and thumbnail from the project's current settings (project's thread).
    void updateThumbnail(const WzProgressSPtr &progress);
    // Remakes size and thumbnail from a settings copy; safe on any thread.
    void updateThumbnail(const WzProcessingSettings &settings, const WzProgressSPtr &progress);

private:
    template <typename T>
    T guarded(const T &field) const
    {
        std::lock_guard lock(m_dataLock);
        return field;
    }
    template <typename T, typename V>
    void setGuarded(T &field, const V &value)
    {
        std::lock_guard lock(m_dataLock);
        field = value;
    }

    QPointer<WzObjectProject> m_project;
    QImage m_thumbnail;
    QSize m_size;
    bool m_selected = false;
    QDateTime m_fileTime;
    QByteArray m_jpegCache;
    QByteArray m_pngCache;
    QString m_fileName;
    QDateTime m_thumbnailTime;
    bool m_thumbnailStale = false;
    QString m_loadWarning;
    QString m_loadError;
    mutable QMutex m_mutex;
    // A plain standard mutex, so that race checkers see every hand-over of the fields.
    mutable std::mutex m_dataLock;
    QByteArray m_cacheKey;
};

using WzObjectImageSPtr = QSharedPointer<WzObjectImage>;
using WzObjectImages = QList<WzObjectImageSPtr>;
