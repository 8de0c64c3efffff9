// rotavista-lottie-frame: draws the first frame of a Lottie animation with Qt Lottie, for the
// skin editor, which starts it under limits of memory and time. Qt Lottie builds every layer,
// shape and copy an animation asks for before it draws, and no check of the file can know
// every field it reads: a few bytes may ask it for more memory than there is, or crash it. Here
// that ends this program, never the editor window with the user's work.
//
// The animation comes on the standard input, never as a path, and Qt Lottie reads it from a
// file that lives in memory only.

#include "lottieframeprotocol.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSharedPointer>
#include <QTimer>
#include <QUrl>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int LottieStatusReady = 2;
constexpr int LottieStatusError = 3;
constexpr int PollIntervalMs = 25;
// Qt Lottie paints its first frame within a few of its render cycles: an animation still blank
// after many grabs of the window (each a render cycle, slower on a busy machine) and some time
// shows nothing.
constexpr int BlankAfterMs = 2000;
constexpr int BlankAfterGrabs = 20;

const char *const lottieItemQml = "import QtQuick\n"
                                  "import Qt.labs.lottieqt\n"
                                  "LottieAnimation { autoPlay: false }\n";

int sideArgument(const char *text)
{
    bool ok = false;
    const int side = QByteArray(text).toInt(&ok);
    return ok && side > 0 && side <= LottieFrame::MaxSide ? side : 0;
}

// The standard input, or nothing when it holds more than an animation may.
std::optional<QByteArray> readAnimation()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes;
    // Cap: the bound of what the editor sends, held equal to a Lottie animation's bounds, which
    // this helper apart from the program's libraries cannot include.
    while (bytes.size() <= LottieFrame::MaxAnimationBytes) {
        // Cap: what the editor sends, which it read within a Lottie animation's bounds, held equal to
        // these; this helper stands apart from the program's libraries and their table.
        const QByteArray more = input.read(LottieFrame::MaxAnimationBytes + 1 - bytes.size());
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > LottieFrame::MaxAnimationBytes) // Cap: the same bound as the read's above
        return std::nullopt;
    return bytes;
}

// A file in memory holding the bytes, named as this process sees it; empty on failure.
QString memoryFile(const QByteArray &bytes)
{
    const int fd = ::memfd_create("animation.json", 0);
    if (fd < 0)
        return {};
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            return {};
        written += n;
    }
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

bool hasVisiblePixels(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return true;
        }
    }
    return false;
}

// What cannot be written is the editor's to notice: it takes only a whole frame.
void writeFrame(const QImage &frame)
{
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly))
        return;
    const quint32 size[] = {quint32(frame.width()), quint32(frame.height())};
    output.write(reinterpret_cast<const char *>(size), sizeof size);
    for (int y = 0; y < frame.height(); ++y)
        output.write(reinterpret_cast<const char *>(frame.constScanLine(y)), qint64(frame.width()) * 4);
    output.flush();
}

// Ends at once: Qt Lottie's own ending could still stumble over what the animation asked of it.
[[noreturn]] void finish(LottieFrame::Exit code)
{
    std::fflush(stdout);
    ::_exit(code);
}

} // namespace

int main(int argc, char **argv)
{
    // Never the desktop's display: nothing is shown, and there is no OpenGL to need.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const QSize size(argc == 3 ? sideArgument(argv[1]) : 0, argc == 3 ? sideArgument(argv[2]) : 0);
    const std::optional<QByteArray> animation = readAnimation();
    if (size.isEmpty() || !animation)
        finish(LottieFrame::BadRequest);
    const QString file = memoryFile(*animation);
    if (file.isEmpty())
        finish(LottieFrame::BadRequest);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    // file-gate: the program's own QML text, given no base address: it names no file
    component.setData(lottieItemQml, QUrl());
    if (!component.isReady())
        finish(LottieFrame::NoQtLottie);
    QQuickWindow window;
    window.setColor(Qt::transparent);
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
    if (!item)
        finish(LottieFrame::NoQtLottie);
    item->setParentItem(window.contentItem());
    // file-gate: the Lottie helper plays the copy its parent wrote into a private folder for it
    item->setProperty("source", QUrl::fromLocalFile(file));

    // Qt Lottie reports the animation ready once its JSON is read and renders frames on a
    // thread of its own afterwards: the item is drawn, over the clear window, until one of them
    // shows. An item is drawn only in a window shown, which the offscreen platform shows nowhere.
    QTimer poll;
    QSharedPointer<QQuickItemGrabResult> grab;
    int blankMs = 0;
    int blankGrabs = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const int status = item->property("status").toInt();
        if (status == LottieStatusError)
            finish(LottieFrame::Unreadable);
        if (status != LottieStatusReady)
            return;
        if (!window.isVisible()) {
            item->setSize(size);
            window.resize(size);
            window.show();
            return;
        }
        blankMs += PollIntervalMs;
        if (blankMs >= BlankAfterMs && blankGrabs >= BlankAfterGrabs)
            finish(LottieFrame::Blank);
        if (grab)
            return;
        // Painted anew for each grab: a paint before the first frame was ready would otherwise
        // be what every grab shows, since a paused animation asks for no paint of its own.
        item->update();
        grab = item->grabToImage();
        if (!grab)
            return;
        // Queued: the grab is let go of outside its own signal.
        QObject::connect(
            grab.data(), &QQuickItemGrabResult::ready, &window,
            [&] {
                const QImage frame = grab->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                grab.reset();
                if (hasVisiblePixels(frame)) {
                    writeFrame(frame);
                    finish(LottieFrame::Drawn);
                }
                ++blankGrabs;
            },
            Qt::QueuedConnection);
    });
    poll.start(PollIntervalMs);
    return app.exec();
}
