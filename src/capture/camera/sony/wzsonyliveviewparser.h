#pragma once

#include "base/wzreaderkinds.h"

#include <QByteArray>
#include <QList>

// The frames of a Sony camera's live-view stream: each an 8-byte common header (start byte 0xFF,
// payload type, sequence number, time stamp), a 128-byte payload header (start code, data size and
// padding size, big-endian) and the data. The parser takes every complete frame from its buffer,
// skips damaged bytes up to the next frame start, and drops what no frame can explain once the
// buffer grows beyond its cap.
class WzSonyLiveViewParser
{
public:
    static constexpr int kCommonHeaderSize = 8;
    static constexpr int kHeaderSize = 136;
    // Two of the largest frames with their headers and padding: what Qt holds of the stream unread.
    static constexpr qint64 kMaxBufferSize = CameraLiveViewStreamBounds.maxBytes;

    void append(const QByteArray &bytes);
    // The JPEG images of the complete image frames in the buffer, in order.
    QList<QByteArray> takeFrames();
    void clear();

    qsizetype bufferedBytes() const { return m_buffer.size(); }
    // Bytes passed over as damaged since the parser was made.
    qint64 droppedBytes() const { return m_droppedBytes; }

private:
    bool startsFrame(qsizetype offset) const;
    void drop(qsizetype bytes);

    QByteArray m_buffer;
    qint64 m_droppedBytes = 0;
};
