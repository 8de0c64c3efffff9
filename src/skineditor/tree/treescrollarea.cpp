/*
 * Hosts the element tree in a scroll area and turns what happens on the empty space around its
 * rows into signals and controller calls. Presses and scroll movements leave as signals for the
 * window to connect, while dropped sounds and menu choices go to the controller, which is held
 * weakly and looked up anew at each use. The tree pointer is set after construction, so code that
 * needs it tests it first.
 */
#include "skineditor/tree/treescrollarea.h"

#include "skineditor/controller/skindropformats.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/tree/skintree.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>

#include <memory>

TreeScrollArea::TreeScrollArea(const QSharedPointer<WzSkinController> &controller, QWidget *parent)
    : QScrollArea(parent)
    , m_controller(controller)
{
    setBackgroundRole(QPalette::Window);
    // Drags over the empty space reach the viewport, which hands them to this area.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &TreeScrollArea::showContextMenu);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TreeScrollArea::vertScrollPosChanged);
}

void TreeScrollArea::slotScrollToYPos(int y)
{
    // With zero margins this scrolls only as far as needed, so a row that is already in view
    // leaves the scroll bar alone.
    ensureVisible(1, y, 0, 0);
}

void TreeScrollArea::vertScrollPosChanged(int pos)
{
    emit signalScrollPosChanged(pos);
}

void TreeScrollArea::mousePressEvent(QMouseEvent *)
{
    emit signalDeselect();
}

void TreeScrollArea::dragEnterEvent(QDragEnterEvent *event)
{
    if (SkinDropFormats::firstSuffix(*event->mimeData()) == SkinDropFormats::SoundSuffix) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void TreeScrollArea::dropEvent(QDropEvent *event)
{
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!controller)
        return;
    // Files that are no sound, or no longer there, would become empty sounds.
    const QStringList sounds = SkinDropFormats::soundFiles(event->mimeData()->urls());
    if (!sounds.isEmpty())
        controller->slotAddMultipleSounds(sounds);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TreeScrollArea::resizeEvent(QResizeEvent *event)
{
    // The size is the viewport's, without scroll bars. The tree takes its width from it but keeps
    // its own height, since its rows decide that.
    if (tree) {
        tree->treeWidth = event->size().width();
        tree->resize(tree->treeWidth, tree->treeHeight);
        tree->visibleHeight = event->size().height();
    }
    QScrollArea::resizeEvent(event);
}

QMenu *TreeScrollArea::createContextMenu(const QPoint &point) const
{
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    // Mapping into the tree takes the scroll position into account. With a treeHeight of 400, a
    // point that maps to y 399 gets no menu and one at 400 does.
    if (!controller || !tree || tree->mapFrom(this, point).y() < tree->treeHeight)
        return nullptr;
    auto *menu = new QMenu;
    const QWeakPointer<WzSkinController> weak = m_controller;
    menu->addAction(QIcon(QStringLiteral(":/images/skin_sound.png")), tr("Add sound"), menu, [weak] {
        if (const QSharedPointer<WzSkinController> c = weak.toStrongRef())
            c->slotAddSound();
    });
    if (const auto [root, children] = SkinTree::clipboardXmlRoot(); root == QLatin1String("skin")) {
        menu->addSeparator();
        menu->addAction(QIcon(QStringLiteral(":/images/paste.png")),
                        children == 1 ? tr("Paste Element") : tr("Paste Elements"), menu, [weak] {
                            if (const QSharedPointer<WzSkinController> c = weak.toStrongRef())
                                c->slotPaste(true);
                        });
    }
    return menu;
}

void TreeScrollArea::showContextMenu(const QPoint &point)
{
    // A scroll area reports its context menu position in viewport coordinates.
    if (const std::unique_ptr<QMenu> menu(createContextMenu(point)); menu)
        menu->exec(viewport()->mapToGlobal(point));
}
