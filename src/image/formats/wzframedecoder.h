#pragma once

#include "image/wzimage.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

// Decodes the frames of a camera's live view beside the window's thread, one at a time: a frame
// that comes while another is decoded waits, and replaces the one that waited before it, so that
// the view shows the newest frame and the window never waits for one. A frame beyond the live
// view's bounds (its bytes, the pixels its header announces, the memory and time of its decode)
// is dropped, and so is one that fails.
class WzFrameDecoder : public QObject
{
    Q_OBJECT

public:
    explicit WzFrameDecoder(QObject *parent = nullptr);
    // A decode under way ends on its own, its frame to nobody.
    ~WzFrameDecoder() override;

    void decode(const QByteArray &frame);

signals:
    void frameDecoded(const WzImageSPtr &image);
    // Why a frame was not shown.
    void frameDropped(const QString &reason);

private:
    struct Decoded
    {
        WzImageSPtr image;
        QString reason;
    };
    static Decoded decodeFrame(const QByteArray &frame, const std::atomic<bool> &canceled);
    void startNext();

    QByteArray m_waiting;
    bool m_decoding = false;
    std::shared_ptr<std::atomic<bool>> m_canceled;
    QThreadPool m_pool;
};
