#pragma once

#include "project/wzobjectproject.h"

#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QSharedPointer>
#include <QStringList>
#include <QWeakPointer>

// Draws the selection band over the light table's viewport, and a frame while the light table has
// the keyboard focus; it takes no mouse events.
class ImagesThumbnailViewport : public QWidget
{
    Q_OBJECT

public:
    explicit ImagesThumbnailViewport(QWidget *parent = nullptr);

    QRect bandRect;
    bool active = false;
    bool focused = false;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The scroll area around the light table's grid: it draws the selection band for presses
// beside the thumbnails and takes image files dropped from the desktop.
class ImagesThumbnailScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    ImagesThumbnailScrollArea(const QSharedPointer<WzObjectProject> &project, QWidget *parent = nullptr);

    ImagesThumbnailViewport *overlay() const { return m_overlay; }
    // One full row of thumbnails above the horizontal scroll bar: the height the light table
    // opens with.
    QSize sizeHint() const override;

    // The dropped URLs that can become input images: local files with a suffix the image
    // readers accept, sorted. Anything else would only become an empty cell.
    static QStringList droppableImageFiles(const QList<QUrl> &urls);

signals:
    void signalSelectionRectChanged(QRect rect, bool ctrlPressed);
    void signalDeselect(QPoint pos);
    void signalImagesDropped(QStringList filenames, int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QPoint scrollOffset() const;

    QWeakPointer<WzObjectProject> m_project;
    ImagesThumbnailViewport *m_overlay = nullptr;
    QPoint m_bandStart;
    bool m_moved = false;
};
