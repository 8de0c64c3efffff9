#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// Renders the first frame of a Lottie animation with Qt Lottie in a Quick window that is
// never shown. Qt Lottie reports the animation ready as soon as its JSON is parsed and
// renders frames on its own thread afterwards, so the preview waits for a painted frame
// before it announces the picture.
class SkinLottiePreview : public QObject
{
    Q_OBJECT
public:
    explicit SkinLottiePreview(QObject *parent = nullptr);
    ~SkinLottiePreview() override;

    // Starts loading; rendered() follows once a frame is painted, failed() when the
    // animation cannot be read or shows nothing for two seconds (a frame that comes later
    // still follows as rendered()). An animation beyond what Qt Lottie may be given
    // (lottieBeyondBounds()) fails at once, and never reaches it.
    void load(const QByteArray &json);
    QImage image() const { return m_image; }
    // Why the last animation was not given to Qt Lottie; empty when it was.
    QString refusal() const { return m_refusal; }
    // Whether Qt Lottie is installed.
    bool available() const;

signals:
    void rendered(const QImage &image);
    void failed();

private slots:
    void onStatusChanged();

private:
    void tryGrab();

    std::unique_ptr<QQuickWindow> m_window;
    QQmlEngine *m_engine = nullptr;
    QQmlComponent *m_component = nullptr;
    QPointer<QQuickItem> m_item;
    QTemporaryDir m_dir;
    QTimer m_grabTimer;
    int m_grabAttempts = 0;
    QImage m_image;
    QSize m_size;
    QString m_refusal;
};
