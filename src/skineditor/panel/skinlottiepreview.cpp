#include "skineditor/panel/skinlottiepreview.h"

#include <QFile>
#include <QGuiApplication>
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
constexpr int LottieStatusReady = 2;
constexpr int LottieStatusError = 3;
constexpr int FallbackSide = 64;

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
    m_grabTimer.setInterval(GrabIntervalMs);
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
    if (!available() || !m_dir.isValid()) {
        emit failed();
        return;
    }
    // Qt Lottie reads from a URL; each load gets a file of its own so that a change of
    // animation is never mistaken for the cached previous one.
    static int serial = 0;
    const QString path = m_dir.filePath(QStringLiteral("preview%1.json").arg(++serial));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size()) {
        emit failed();
        return;
    }
    file.close();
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
    // The animation's own size, as Qt Lottie gives it to the item.
    QSizeF size(m_item->implicitWidth(), m_item->implicitHeight());
    if (size.isEmpty())
        size = QSizeF(m_item->width(), m_item->height());
    if (size.isEmpty())
        size = QSizeF(FallbackSide, FallbackSide);
    m_item->setSize(size);
    m_window->resize(size.toSize());
    m_grabAttempts = 0;
    m_grabTimer.start();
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
    if (++m_grabAttempts >= MaxGrabAttempts) {
        m_grabTimer.stop();
        emit failed();
    }
}
