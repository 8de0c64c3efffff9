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

class WzObjectProject;

// One cell of a project's image grid: the file name of one photograph as the project file
// stores it (relative, absolute or with placeholders), its selection flag and what the
// thumbnail machinery keeps about it. The image knows its project only weakly; its place in
// the grid follows from its index in the project's image list.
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

    WzObjectProject *project() const { return m_project.data(); }
    // The project link is cleared when the image leaves the grid.
    void setProject(WzObjectProject *project) { m_project = project; }

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    // Placeholders expanded and made absolute against the project's base path; empty
    // once the project is gone.
    QString absoluteFileName() const;
    // True for an image without file name; false when asked of a null pointer.
    static bool isEmpty(const WzObjectImage *image) { return image && image->m_fileName.isEmpty(); }
    bool isEmpty() const { return m_fileName.isEmpty(); }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    QImage thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QImage &thumbnail) { m_thumbnail = thumbnail; }
    QSize size() const { return m_size; }
    void setSize(const QSize &size) { m_size = size; }
    QDateTime fileTime() const { return m_fileTime; }
    void setFileTime(const QDateTime &time) { m_fileTime = time; }
    QDateTime thumbnailTime() const { return m_thumbnailTime; }
    void setThumbnailTime(const QDateTime &time) { m_thumbnailTime = time; }
    QByteArray jpegCache() const { return m_jpegCache; }
    QByteArray pngCache() const { return m_pngCache; }
    // Held for the whole of a thumbnail update of this image.
    QMutex &mutex() const { return m_mutex; }

signals:
    void newThumbnail();

private:
    QPointer<WzObjectProject> m_project;
    QImage m_thumbnail;
    QSize m_size;
    bool m_selected = false;
    QDateTime m_fileTime;
    QByteArray m_jpegCache;
    QByteArray m_pngCache;
    QString m_fileName;
    QDateTime m_thumbnailTime;
    mutable QMutex m_mutex;
};

using WzObjectImageSPtr = QSharedPointer<WzObjectImage>;
using WzObjectImages = QList<WzObjectImageSPtr>;
