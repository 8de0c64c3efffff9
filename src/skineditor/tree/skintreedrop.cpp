// Drops on the element tree: files become elements under the element of the row they are
// dropped on, at its place on the canvas; components, icons and Lottie animations from the
// toolbox go to the window through signals. A picture that cannot be read, or holds more than a
// picture may, is refused with a message.

#include "skineditor/tree/skintree.h"

#include "base/wzchosenfiles.h"
#include "image/formats/wzimagereaderwriter.h"
#include "image/wzimage.h"
#include "skin/media/skinsvg.h"
#include "skin/media/wzskinimage.h"
#include "skin/skin.h"
#include "skin/video/wzvideofile.h"
#include "skineditor/controller/skindropformats.h"
#include "skineditor/controller/wzskincontroller.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

#include <cmath>

namespace {

// Later files of one drop land this far right of and below the one before.
constexpr int TreeDroppedFileStep = 5;

bool treeTakesSuffix(const QString &suffix)
{
    return supportedImageExtensions().contains(suffix) || videoFileSuffixes().contains(suffix)
           || SkinDropFormats::isSvgSuffix(suffix) || suffix == SkinDropFormats::SoundSuffix
           || suffix == QLatin1String("gif");
}

// The picture of a dropped image file of a kind a skin does not keep (converted to PNG); null when
// it cannot be read, has no area, or its header announces more pixels than a picture may hold
// (then the user is told, before any of them is decoded).
QImage droppedPicture(const QString &path, Skin &skin, const QString &title)
{
    WzImageMeta header;
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    if (!header.loadMetadata(path) || header.width() <= 0 || header.height() <= 0)
        return {};
    if (qint64(header.width()) * header.height() > MaxSkinPicturePixels) {
        skin.showMessage(Skin::MessageKind::Warning, title,
                         QCoreApplication::translate("SkinTree", "The picture \"%1\" was not added: it has %2 × %3 "
                                                                 "pixels, and a picture may have up to %L4.")
                             .arg(QDir::toNativeSeparators(path))
                             .arg(header.width())
                             .arg(header.height())
                             .arg(MaxSkinPicturePixels));
        return {};
    }
    WzImage image;
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    if (!image.load(path, {}) || image.width() == 0 || image.height() == 0)
        return {};
    return image.toQImage();
}

} // namespace

void SkinTree::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData &data = *event->mimeData();
    if (data.hasUrls() && treeTakesSuffix(SkinDropFormats::firstSuffix(data))) {
        event->setDropAction(event->proposedAction());
        event->accept();
    }
    if (SkinDropFormats::carriesToolboxItem(data)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void SkinTree::dropEvent(QDropEvent *event)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    autoScrollTimer.stop();
    const QPoint pos = event->position().toPoint();
    const SkinElementSPtr target = elementAt(pos.x(), pos.y());
    if (!target)
        return;
    const int x = int(std::trunc(target->canvasX()));
    const int y = int(std::trunc(target->canvasY()));
    const QMimeData &data = *event->mimeData();
    if (!data.hasUrls()) {
        const auto forward = [&](const QString &format, auto signal) {
            if (data.hasFormat(format))
                emit(this->*signal)(target, SkinDropFormats::payload(data, format), x, y);
        };
        forward(SkinDropFormats::Widget, &SkinTree::signalAddDragDropWidget);
        forward(SkinDropFormats::Icon, &SkinTree::signalAddDragDropIcon);
        forward(SkinDropFormats::Lottie, &SkinTree::signalAddDragDropLottie);
        return;
    }

    bool cleared = false;
    // Once per drop, before its first element.
    const auto clearOnce = [&] {
        if (cleared)
            return;
        model->selection.clear();
        model->setActiveElement({});
        cleared = true;
    };
    QStringList sounds;
    const QList<QUrl> urls = data.urls();
    for (qsizetype j = 0; j < urls.size(); ++j) {
        const QString path = urls.at(j).toLocalFile();
        const QString suffix = SkinDropFormats::suffixOf(urls.at(j));
        const int fileX = x + TreeDroppedFileStep * int(j);
        const int fileY = y + TreeDroppedFileStep * int(j);
        // The user's own choice for this skin, here and when the skin is published.
        model->choices().remember(path);
        const WzFileGate gate = model->fileGate();
        if (SkinDropFormats::isSoundFile(path))
            sounds << path;
        // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a
        // document names
        if (!QFileInfo(path).isFile())
            continue;
        if (skinImageSuffixes().contains(suffix)) {
            clearOnce();
            // Read within a picture's bytes and decoded within its pixels; one beyond them, or no
            // picture at all, is refused there and the user told.
            controller->slotAddDragDropImage(target, path, fileX, fileY);
        } else if (supportedImageExtensions().contains(suffix)) {
            const QImage picture = droppedPicture(path, *model, tr("Create Image Element"));
            if (!picture.isNull()) {
                clearOnce();
                controller->slotAddDragDropImage(target, picture, fileX, fileY, QString());
            }
        } else if (videoFileSuffixes().contains(suffix)) {
            clearOnce();
            controller->slotAddDragDropVideo(target, path, WzVideoFile(path, gate).videoSize(), fileX, fileY);
        }
        if (SkinDropFormats::isSvgSuffix(suffix)) {
            const QByteArray svg = controller->pickedFileBytes(path, SkinPictureBounds, tr("Create SVG Element"));
            if (!svg.isEmpty()) {
                clearOnce();
                controller->slotAddDragDropSvgSwf(target, svg, fileX, fileY, true, QString());
            }
        }
    }
    if (!sounds.isEmpty())
        controller->slotAddMultipleSounds(sounds);
}
