// Drops on the canvas: files from the file manager, image data, and the editor's own drag
// formats. Files become elements or sounds through the controller; components, icons, Lottie
// animations, tour nodes and skin files go to the window through signals. What cannot be read is
// skipped; a picture larger than a picture may be is refused with a message.

#include "skineditor/canvas/skineditor2.h"

#include "base/wzchosenfiles.h"
#include "image/formats/wzimagereaderwriter.h"
#include "skin/media/skinsvg.h"
#include "skin/media/wzskinimage.h"
#include "skin/video/wzvideofile.h"
#include "skineditor/controller/skindropformats.h"
#include "skineditor/controller/wzskincontroller.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

namespace {

// Later files of one drop land this far right of and below the one before.
constexpr int DroppedFileStep = 5;

bool canvasTakesSuffix(const QString &suffix)
{
    return skinImageSuffixes().contains(suffix) || supportedImageExtensions().contains(suffix)
           || videoFileSuffixes().contains(suffix) || SkinDropFormats::isSvgSuffix(suffix)
           || suffix == SkinDropFormats::SoundSuffix || suffix == SkinDropFormats::SkinSuffix
           || suffix == SkinDropFormats::ComponentSuffix || suffix == SkinDropFormats::LottieSuffix;
}

// Whether the picture decodes to something with an area; Qt's readers also know the GIF and
// WebP files a skin takes.
bool isDrawablePicture(const QString &path, const WzFileGate &gate)
{
    const QImage picture = readRasterImage(path, gate);
    return !picture.isNull() && picture.width() > 0 && picture.height() > 0;
}

// Whether the picture's header announces more pixels than a picture may hold, read from its first
// bytes alone.
bool isOverlargePicture(const QString &path, const WzFileGate &gate)
{
    constexpr qint64 HeaderBytes = 256 << 10;
    WzGatedFile file = gate.openFile(path);
    return file.isOpen() && announcedRasterPixels(file.read(HeaderBytes)) > MaxSkinPicturePixels;
}

} // namespace

void SkinEditor2::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData &data = *event->mimeData();
    if (data.hasUrls() && canvasTakesSuffix(SkinDropFormats::firstSuffix(data))) {
        event->setDropAction(event->proposedAction());
        event->accept();
    }
    if (data.hasFormat(SkinDropFormats::Node)) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
    }
    if (SkinDropFormats::carriesToolboxItem(data)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void SkinEditor2::dragMoveEvent(QDragMoveEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    if (previewState == SkinElementPainter::PreviewNormal) {
        event->acceptProposedAction();
        return;
    }
    // In the mouse-over and pressed looks a drop changes the element under it, which is
    // shown as the active element while the drag passes.
    const QPoint point = widgetToSkin(event->position());
    const SkinElementSPtr under = elementAtPoint(point.x(), point.y(), false);
    if (!under) {
        event->ignore();
        return;
    }
    if (model->activeElement() != under) {
        model->setActiveElement(under);
        model->selectElement(under);
    }
    event->acceptProposedAction();
}

void SkinEditor2::clearSelectionForDrop(SkinModel2 &model) const
{
    if (previewState != SkinElementPainter::PreviewNormal)
        return;
    model.selection.clear();
    model.setActiveElement({});
}

void SkinEditor2::dropEvent(QDropEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    const QMimeData &data = *event->mimeData();
    const QPoint point = widgetToSkin(event->position());
    SkinElementSPtr parent = elementAtPoint(point.x(), point.y(), true);
    if (!parent && model->expandedMode())
        parent = model->expandedElement();

    const WzOfferedPicture offered = offeredPicture(data);
    if (!offered.image.isNull())
        controller->slotAddDragDropImage(parent, offered.image, point.x(), point.y(), QString());

    QStringList sounds;
    const QList<QUrl> urls = data.urls();
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const QString path = urls.at(i).toLocalFile();
        const QString suffix = SkinDropFormats::suffixOf(urls.at(i));
        const int x = point.x() + DroppedFileStep * int(i);
        const int y = point.y() + DroppedFileStep * int(i);
        if (suffix == SkinDropFormats::SkinSuffix) {
            // Opening a skin replaces what the rest of the drop would have added to.
            emit signalLoadDroppedFile(QFileInfo(path).absoluteFilePath());
            return;
        }
        // The user's own choice for this skin, here and when the skin is published.
        model->choices().remember(path);
        const WzFileGate gate = model->fileGate();
        if (suffix == SkinDropFormats::ComponentSuffix)
            emit signalAddDragDropWidget(parent, path, point.x(), point.y());
        // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a
        // document names
        if (!QFileInfo(path).isFile())
            continue;
        if (skinImageSuffixes().contains(suffix)) {
            if (isDrawablePicture(path, gate)) {
                clearSelectionForDrop(*model);
                controller->slotAddDragDropImage(parent, path, x, y);
            } else if (isOverlargePicture(path, gate)) {
                // Refused there, within the picture's caps, and the user told.
                controller->slotAddDragDropImage(parent, path, x, y);
            }
        } else if (videoFileSuffixes().contains(suffix)) {
            clearSelectionForDrop(*model);
            controller->slotAddDragDropVideo(parent, path, WzVideoFile(path, gate).videoSize(), x, y);
        }
        if (SkinDropFormats::isSoundFile(path))
            sounds << path;
        if (SkinDropFormats::isSvgSuffix(suffix)) {
            const QByteArray svg = controller->pickedFileBytes(path, SkinPictureBounds, tr("Create SVG Element"));
            if (!svg.isEmpty()) {
                clearSelectionForDrop(*model);
                controller->slotAddDragDropSvgSwf(parent, svg, x, y, true, path);
            }
        }
        if (suffix == SkinDropFormats::LottieSuffix)
            controller->slotAddDragDropLottie(parent, path, x, y);
    }
    if (!sounds.isEmpty())
        controller->slotAddMultipleSounds(sounds);

    const auto forward = [&](const QString &format, auto signal) {
        if (data.hasFormat(format))
            emit(this->*signal)(parent, SkinDropFormats::payload(data, format), point.x(), point.y());
    };
    forward(SkinDropFormats::Node, &SkinEditor2::signalAddDragDropMarker);
    forward(SkinDropFormats::Widget, &SkinEditor2::signalAddDragDropWidget);
    forward(SkinDropFormats::Icon, &SkinEditor2::signalAddDragDropIcon);
    forward(SkinDropFormats::Lottie, &SkinEditor2::signalAddDragDropLottie);
    event->acceptProposedAction();
}
