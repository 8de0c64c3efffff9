#pragma once

#include <QImage>
#include <QObject>

class WzLimitedProcess;

// Renders the first frame of a Lottie animation with Qt Lottie, which builds whatever an
// animation asks for before it draws: no check of the file can know every field it reads, so it
// runs apart from the editor, in rotavista-lottie-frame, under limits of memory and time. A
// crash, a refusal or a timeout there becomes the reason why the animation is not previewed.
class SkinLottiePreview : public QObject
{
    Q_OBJECT
public:
    // How much the renderer may take of the machine for one animation. Its own start takes some
    // 200 MB of address space, the largest animation within lottieBeyondBounds() some 150 MB
    // of memory; a first frame takes well under a second.
    static constexpr qint64 AddressSpaceBytes = qint64(1) << 30;
    static constexpr int ProcessorSeconds = 10;
    static constexpr int WallSeconds = 20;

    using QObject::QObject;

    // Starts rendering, ending what an earlier load still renders; rendered() follows once a
    // frame is painted, failed() when there is none, with refusal() saying why. An animation
    // beyond lottieBeyondBounds() fails at once and is never handed to Qt Lottie.
    void load(const QByteArray &json);
    // Ends what is still being rendered: nothing follows.
    void stop();
    QImage image() const { return m_image; }
    // Why the last animation is not previewed; empty when it is.
    QString refusal() const { return m_refusal; }

signals:
    void rendered(const QImage &image);
    void failed();

private:
    void onRendererFinished();
    void fail(const QString &refusal);

    WzLimitedProcess *m_renderer = nullptr;
    QImage m_image;
    QString m_refusal;
};
