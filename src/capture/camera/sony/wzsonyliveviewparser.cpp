/*
 * Cuts a byte stream into frames: append adds bytes as they arrive, and takeFrames then consumes
 * what is complete from the front of the buffer. An unfinished frame stays for the next round, so
 * reads may split frames anywhere. Damaged bytes go through drop, which counts them.
 */
#include "capture/camera/sony/wzsonyliveviewparser.h"

#include <QtEndian>

// 255 is the most padding its one-byte size can state.
static_assert(WzSonyLiveViewParser::kMaxBufferSize
                  == 2 * (WzSonyLiveViewParser::kHeaderSize + CameraLiveViewFrameBounds.maxBytes + 255),
              "the parser holds two of the largest frames");

namespace {

constexpr quint8 kStartByte = 0xFF;
constexpr quint8 kImagePayload = 0x01;
constexpr quint8 kFrameInfoPayload = 0x02;
constexpr char kPayloadStartCode[] = {0x24, 0x35, 0x68, 0x79};
constexpr int kSizesOffset = 12;

} // namespace

void WzSonyLiveViewParser::append(const QByteArray &bytes)
{
    m_buffer.append(bytes);
}

void WzSonyLiveViewParser::clear()
{
    m_buffer.clear();
}

void WzSonyLiveViewParser::drop(qsizetype bytes)
{
    m_droppedBytes += bytes;
    m_buffer.remove(0, bytes);
}

// Whether a frame may start at offset: start byte, a known payload type and, when it has
// arrived, the payload header's start code.
bool WzSonyLiveViewParser::startsFrame(qsizetype offset) const
{
    if (offset + 1 >= m_buffer.size())
        return offset < m_buffer.size() && quint8(m_buffer[offset]) == kStartByte;
    const quint8 type = quint8(m_buffer[offset + 1]);
    if (quint8(m_buffer[offset]) != kStartByte || (type != kImagePayload && type != kFrameInfoPayload))
        return false;
    const qsizetype codeAt = offset + kCommonHeaderSize;
    // Bytes that have not arrived count as matching, so a start code split between two reads is
    // not thrown away.
    for (int i = 0; i < int(sizeof kPayloadStartCode); ++i) {
        if (codeAt + i < m_buffer.size() && m_buffer[codeAt + i] != kPayloadStartCode[i])
            return false;
    }
    return true;
}

QList<QByteArray> WzSonyLiveViewParser::takeFrames()
{
    QList<QByteArray> frames;
    while (!m_buffer.isEmpty()) {
        if (!startsFrame(0)) {
            qsizetype next = 1;
            while (next < m_buffer.size() && !startsFrame(next))
                ++next;
            drop(next);
            continue;
        }
        if (m_buffer.size() < kSizesOffset + 4)
            break;
        // The upper 24 bits are the data size, the lowest 8 the padding: 0x00100004 gives 4096 and
        // 4, a frame of 136 + 4096 + 4 = 4236 bytes.
        const quint32 sizes = qFromBigEndian<quint32>(m_buffer.constData() + kSizesOffset);
        const qsizetype jpegSize = sizes >> 8;
        const qsizetype paddingSize = sizes & 0xFF;
        if (jpegSize > CameraLiveViewFrameBounds.maxBytes) {
            // Only one byte goes, since a real frame may start within the length this header
            // claimed.
            drop(1);
            continue;
        }
        const qsizetype frameLength = kHeaderSize + jpegSize + paddingSize;
        if (m_buffer.size() < frameLength)
            break;
        if (quint8(m_buffer[1]) == kImagePayload)
            frames.append(m_buffer.mid(kHeaderSize, jpegSize));
        // Removed without drop, so that whole frames do not count as damaged; frame-info ones also
        // end here, unreturned.
        m_buffer.remove(0, frameLength);
    }
    if (m_buffer.size() > kMaxBufferSize)
        drop(m_buffer.size());
    return frames;
}
