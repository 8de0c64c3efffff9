#include "skineditor/panel/skinlottiepreview.h"

#include "base/wzsystemutils.h"
#include "skin/media/wzskinimage.h"
#include "skineditor/panel/lottiebounds.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

constexpr int GrabIntervalMs = 25;
// Qt Lottie paints its first frame within a few of its render cycles; after this many
// empty pictures (two seconds) the animation is taken to show nothing.
constexpr int MaxGrabAttempts = 80;
// Its render thread may still be starved on a busy machine: the preview keeps looking, more
// slowly, for another minute, so that a late first frame still reaches the thumbnail.
constexpr int SlowGrabIntervalMs = 250;
constexpr int MaxSlowGrabAttempts = 240;
constexpr int LottieStatusReady = 2;
constexpr int LottieStatusError = 3;
constexpr int FallbackSide = 64;
// A thumbnail needs no more; a huge stated size would only cost memory.
constexpr int MaxSide = 1024;

const char *const lottieItemQml = "import QtQuick\n"
                                  "import Qt.labs.lottieqt\n"
                                  "LottieAnimation { autoPlay: false }\n";

bool hasVisiblePixels(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return true;
        }
    }
    return false;
}

// Whether Qt Lottie's picture of an image asset would be a raster picture of the animation
// itself: it decodes what follows the first "," of a "data:image" address with every image
// reader there is, the SVG reader included, and loads any other name from disk.
bool isEmbeddedRasterAsset(const QString &picture)
{
    return picture.startsWith(QLatin1String("data:image"))
           && !rasterImageFormat(QByteArray::fromBase64(picture.section(QLatin1Char(','), 1, 1).toLatin1())).isEmpty();
}

// The animation (its bytes and their document) with the pictures of its image assets left empty
// unless they are raster pictures inside it: a received skin's animation shows nothing from this
// computer's files. The bytes as they came when there is nothing to leave out.
QByteArray withoutOutsidePictures(const QByteArray &json, QJsonObject root)
{
    QJsonArray assets = root.value(QLatin1String("assets")).toArray();
    bool changed = false;
    for (qsizetype i = 0; i < assets.size(); ++i) {
        QJsonObject asset = assets.at(i).toObject();
        const QJsonValue picture = asset.value(QLatin1String("p"));
        if (picture.isUndefined() || isEmbeddedRasterAsset(picture.toString()))
            continue;
        asset.insert(QLatin1String("p"), QString());
        asset.remove(QLatin1String("u"));
        assets.replace(i, asset);
        changed = true;
    }
    if (!changed)
        return json;
    root.insert(QLatin1String("assets"), assets);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace

SkinLottiePreview::SkinLottiePreview(QObject *parent)
    : QObject(parent)
{
    // Without a display (tests, batch use) there is no OpenGL; Qt Quick's software
    // renderer can draw into an unexposed window there.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_engine = new QQmlEngine(this);
    m_component = new QQmlComponent(m_engine, this);
    m_component->setData(lottieItemQml, QUrl());
    connect(&m_grabTimer, &QTimer::timeout, this, &SkinLottiePreview::tryGrab);
}

SkinLottiePreview::~SkinLottiePreview()
{
    delete m_item;
}

bool SkinLottiePreview::available() const
{
    return m_component->isReady();
}

void SkinLottiePreview::load(const QByteArray &json)
{
    m_grabTimer.stop();
    delete m_item;
    m_image = QImage();
    QJsonObject root;
    m_refusal = lottieBeyondBounds(json, &root);
    if (!m_refusal.isEmpty() || !available() || !m_dir.isValid()) {
        emit failed();
        return;
    }
    // Qt Lottie reads from a URL; each load gets a file of its own so that a change of
    // animation is never mistaken for the cached previous one.
    static int serial = 0;
    const QString path = m_dir.filePath(QStringLiteral("preview%1.json").arg(++serial));
    const QByteArray shown = withoutOutsidePictures(json, root);
    QString reason;
    if (writeFileInside(path, shown, m_dir.path(), &reason) != WzConfinedWrite::Written) {
        emit failed();
        return;
    }
    // The animation's own size; Qt Lottie leaves the item's size to its user.
    m_size = QSize(root.value(QLatin1String("w")).toInt(), root.value(QLatin1String("h")).toInt());
    if (m_size.isEmpty() || m_size.width() > MaxSide || m_size.height() > MaxSide)
        m_size = QSize(FallbackSide, FallbackSide);
    if (!m_window)
        m_window = std::make_unique<QQuickWindow>();
    m_item = qobject_cast<QQuickItem *>(m_component->create());
    if (!m_item) {
        emit failed();
        return;
    }
    m_item->setParentItem(m_window->contentItem());
    connect(m_item, SIGNAL(statusChanged()), this, SLOT(onStatusChanged()));
    m_item->setProperty("source", QUrl::fromLocalFile(path));
}

void SkinLottiePreview::onStatusChanged()
{
    if (!m_item)
        return;
    const int status = m_item->property("status").toInt();
    if (status == LottieStatusError) {
        emit failed();
        return;
    }
    if (status != LottieStatusReady)
        return;
    m_item->setSize(m_size);
    m_window->resize(m_size);
    m_grabAttempts = 0;
    m_grabTimer.start(GrabIntervalMs);
}

void SkinLottiePreview::tryGrab()
{
    if (!m_item) {
        m_grabTimer.stop();
        return;
    }
    const QImage picture = m_window->grabWindow();
    if (!picture.isNull() && hasVisiblePixels(picture)) {
        m_grabTimer.stop();
        m_image = picture;
        emit rendered(m_image);
        return;
    }
    ++m_grabAttempts;
    if (m_grabAttempts == MaxGrabAttempts) {
        emit failed();
        m_grabTimer.start(SlowGrabIntervalMs);
    } else if (m_grabAttempts >= MaxGrabAttempts + MaxSlowGrabAttempts) {
        m_grabTimer.stop();
    }
}
