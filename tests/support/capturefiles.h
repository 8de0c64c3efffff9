#pragma once

// Files as cameras and transfer programs leave them in a watched folder, for the capture tests.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTest>

// How often the tests' captures look at their watched folder: often, so that a test waits little.
constexpr int quickFileCheckMs = 20;

// A JPEG of noise, so that it is tens of kilobytes long like a photograph (at the size given
// first): cut anywhere after its header, it still has image data left to miss. The same seed
// gives the same bytes.
inline QByteArray noisyJpeg(int seed, QSize size = QSize(240, 160))
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = qRgb(int(state >> 24), int(state >> 16) & 0xff, int(state >> 8) & 0xff);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// Writes bytes to path in one go and closes the file.
inline void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The bytes of the file at path; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
