#pragma once

#include "project/wzobjectproject.h"

#include <QRect>
#include <QSharedPointer>
#include <QWeakPointer>
#include <QWidget>

// The light table's grid: one square cell per input image, columns from left to right and
// either the rows of one state or, in the states layout, one grid row per state. It draws
// the images' ready-made thumbnails, selects images by pointer (the selection is a flag on
// each image, set here without undo) and asks for every reordering through its signals.
class ImagesThumbnailView : public QWidget
{
    Q_OBJECT

public:
    ImagesThumbnailView(const QSharedPointer<WzObjectProject> &project, QWidget *parent = nullptr);

    int cellSize() const { return m_cellSize; }
    int margin() const { return m_margin; }
    int pitch() const { return m_cellSize + 2 * m_margin; }
    bool showStates() const { return m_showStates; }
    int viewState() const { return m_viewState; }
    QRect selectionRect() const { return m_selectionRect; }
    bool isDragging() const { return m_dragging; }

    // The image under a point of the view; with anywhere false only a point on the thumbnail
    // square itself counts, with true the whole cell does.
    WzObjectImageSPtr imageAtPosition(int x, int y, bool anywhere) const;
    bool isLeftHalf(int x) const;
    // The image of grid cell (column, gridRow) in the current layout.
    WzObjectImageSPtr cellImage(const WzObjectProject &project, int column, int gridRow) const;
    int gridRows(const WzObjectProject &project) const;

signals:
    void signalSwapImages(QString text, WzObjectImageSPtr img1, WzObjectImageSPtr img2);
    void signalMoveImages(QString text, WzObjectImages images, int index);
    void signalSetCurrentView(int column, int row, int state);
    void signalBeginUndoMacro(QString text);
    void signalEndUndoMacro();

public slots:
    void setThumbnailSize(int size);
    void updateSize();
    void setShowStates(bool v);
    void setViewState(int v);
    void setSelectionRect(QRect selRect, bool ctrlPressed);
    void deselect(QPoint pos);
    void showContextMenu(QPoint pos);
    void invertOrder();
    void sortFilenames();
    void openInFinder();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the selected images go when dropped beside the target at x.
    int moveIndex(const WzObjectProject &project, const WzObjectImages &moved, const WzObjectImageSPtr &target,
                  int x) const;
    QRect outlineRect(int column, int gridRow) const;

    QWeakPointer<WzObjectProject> m_project;
    int m_cellSize = 120;
    int m_margin = 10;
    bool m_showStates = false;
    int m_viewState = 0;
    WzObjectImageSPtr m_referenceImage;
    WzObjectImageSPtr m_dropTarget;
    QRect m_selectionRect;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_dropOnLeftHalf = false;
};
