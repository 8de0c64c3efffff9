#pragma once

// Small QuickTime / MP4 files put together atom by atom, for the tests and as fuzzing seeds.

#include <QByteArray>
#include <QByteArrayList>
#include <QtEndian>

#include <cmath>

namespace moviebuilder {

inline QByteArray be16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray be64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A signed 16.16 fixed-point number.
inline QByteArray fixed(double value)
{
    return be32(quint32(qint32(std::lround(value * 65536.0))));
}

inline QByteArray atom(const char *type, const QByteArray &payload = QByteArray())
{
    return be32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

inline QByteArray atom(const char *type, const QByteArrayList &children)
{
    return atom(type, children.join());
}

// An atom whose size field says 0: it runs to the end of the enclosing data.
inline QByteArray openEndedAtom(const char *type, const QByteArray &payload)
{
    return be32(0) + QByteArray(type, 4) + payload;
}

inline QByteArray fileType(const char *brand = "qt  ")
{
    return atom("ftyp", QByteArray(brand, 4) + be32(0) + QByteArray(brand, 4));
}

// A track header of version 0 (32-bit times) or 1 (64-bit times).
inline QByteArray trackHeader(quint32 trackId, double width, double height, int version = 0)
{
    QByteArray payload(1, char(version));
    payload += QByteArray("\0\0\x0f", 3); // enabled, in movie, in preview, in poster
    if (version == 1)
        payload += be64(3000000000ull) + be64(3000000001ull) + be32(trackId) + be32(0) + be64(600000);
    else
        payload += be32(3000000000u) + be32(3000000001u) + be32(trackId) + be32(0) + be32(6000);
    payload += QByteArray(8, '\0') + be16(0) + be16(0) + be16(width > 0 ? 0 : 0x0100) + be16(0);
    for (quint32 entry : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
        payload += be32(entry);
    payload += fixed(width) + fixed(height);
    return atom("tkhd", payload);
}

inline QByteArray handler(const char *subtype, const QByteArray &name)
{
    return atom("hdlr", be32(0) + QByteArray("mhlr", 4) + QByteArray(subtype, 4) + be32(0) + be32(0) + be32(0)
                            + QByteArray(1, char(name.size())) + name);
}

// A track with its media atoms; a width of 0 makes it a sound track.
inline QByteArray track(quint32 trackId, double width, double height, int headerVersion = 0)
{
    const bool video = width > 0;
    const QByteArray sampleDescription = atom(
        "stsd", be32(0) + be32(1) + be32(16) + QByteArray(video ? "avc1" : "sowt", 4) + QByteArray(6, '\0') + be16(1));
    const QByteArray media = atom(
        "mdia",
        QByteArrayList{
            atom("mdhd", be32(0) + be32(3000000000u) + be32(3000000001u) + be32(600) + be32(6000) + be32(0)),
            handler(video ? "vide" : "soun", video ? "Video" : "Sound"),
            atom("minf", QByteArrayList{video ? atom("vmhd", be32(1) + be16(64) + QByteArray(6, '\0'))
                                              : atom("smhd", QByteArray(8, '\0')),
                                        atom("stbl", QByteArrayList{sampleDescription, atom("stts", be32(0) + be32(0)),
                                                                    atom("stsc", be32(0) + be32(0)),
                                                                    atom("stsz", be32(0) + be32(0) + be32(0)),
                                                                    atom("stco", be32(0) + be32(0))})})});
    return atom("trak", QByteArrayList{trackHeader(trackId, width, height, headerVersion),
                                       atom("edts", atom("elst", be32(0) + be32(0))), media});
}

inline QByteArray movieHeader()
{
    return atom("mvhd", be32(0) + be32(3000000000u) + be32(3000000001u) + be32(600) + be32(6000) + be32(0x00010000)
                            + be16(0x0100) + QByteArray(70, '\0') + be32(3));
}

inline QByteArray movie(const QByteArrayList &tracks)
{
    return atom("moov", movieHeader() + tracks.join());
}

// The movie atom with its contents compressed into a "cmov": a compression method and the
// deflated atom behind its inflated length.
inline QByteArray compressedMovie(const QByteArray &movieAtom)
{
    return atom("moov", atom("cmov", atom("dcom", QByteArray("zlib", 4)) + atom("cmvd", qCompress(movieAtom))));
}

inline QByteArray mediaData(qsizetype payloadSize)
{
    return atom("mdat", QByteArray(payloadSize, '\x55'));
}

} // namespace moviebuilder
