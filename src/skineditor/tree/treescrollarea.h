#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QWeakPointer>

class SkinTree;
class WzSkinController;

// The vertical scroll area around the element tree. A press or a right click on the
// empty space below the tree's rows reaches it: the press clears the selection, the
// right click offers to add a sound or paste elements, and sound files may be dropped there.
class TreeScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    TreeScrollArea(const QSharedPointer<WzSkinController> &controller, QWidget *parent = nullptr);

    // The tree it shows; set by the window after both are made.
    QPointer<SkinTree> tree;

    // The menu for a click at point (in the scroll area's coordinates); null above the
    // tree's empty space. The caller owns it.
    QMenu *createContextMenu(const QPoint &point) const;

public slots:
    void slotScrollToYPos(int y);
    void showContextMenu(const QPoint &point);
    void vertScrollPosChanged(int pos);

signals:
    void signalDeselect();
    void signalScrollPosChanged(int pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Sound files dropped below the tree's rows become skin sounds, all in one step.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWeakPointer<WzSkinController> m_controller;
};
