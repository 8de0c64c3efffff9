/*
 * Shows an image scaled to the label and reports a replacement file chosen by menu or drop.
 * setItem and setImage only store their values, so the caller follows them with fitImage; resizing
 * calls it as well. A chosen file is announced through imageChanged and is not loaded here.
 */
#include "skineditor/components/widgets/previewwidget.h"

#include "skineditor/components/skincomponentitems.h"

#include "image/widgets/wzhidpipixmap.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>

PreviewWidget::PreviewWidget(QWidget *parent)
    : QLabel(parent)
{
    // With the Ignored policy the pixmap's size does not influence the layout; otherwise a fitted
    // picture could keep the box from shrinking again.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &PreviewWidget::showContextMenu);
    setAcceptDrops(true);
}

bool PreviewWidget::changeable() const
{
    return m_item && !m_item->readOnly;
}

void PreviewWidget::fitImage()
{
    // Also guards the divisions below against a height of zero.
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        setPixmap(QPixmap());
        return;
    }
    const float ratio = float(m_image.width()) / float(m_image.height());
    // An image of 400 by 200 in a box of 100 by 100 has ratio 2 > 1 and becomes 100 by 50; one of
    // 200 by 400 becomes 50 by 100. The size already has the right proportions, so the scaling may
    // ignore them.
    const QSize size = ratio > float(width()) / float(height()) ? QSize(width(), int(width() / ratio))
                                                                : QSize(int(height() * ratio), height());
    setPixmap(hiDpiPixmapFromImage(this, m_image, size, Qt::IgnoreAspectRatio));
}

void PreviewWidget::showContextMenu(const QPoint &pos)
{
    if (!changeable())
        return;
    QMenu menu;
    QAction *change = menu.addAction(tr("Change Preview Image"));
    // A dismissed menu returns null, which differs from the action and ends here too.
    if (menu.exec(mapToGlobal(pos)) != change)
        return;
    const QString file =
        QFileDialog::getOpenFileName(nullptr, tr("Choose Preview Image"), QString(), tr("Images (*.png *.jpg)"));
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (!file.isEmpty() && QFileInfo::exists(file))
        emit imageChanged(file);
}

void PreviewWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // A read-only item, or none at all, refuses the drag here; dropEvent does not test this again.
    if (!changeable() || !event->mimeData()->hasUrls())
        return;
    const QString suffix = QFileInfo(event->mimeData()->urls().first().toLocalFile()).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("png"))
        event->acceptProposedAction();
}

void PreviewWidget::dropEvent(QDropEvent *event)
{
    // Only the first of several dropped files is used.
    if (event->mimeData()->hasUrls())
        emit imageChanged(event->mimeData()->urls().first().toLocalFile());
}

void PreviewWidget::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fitImage();
}
