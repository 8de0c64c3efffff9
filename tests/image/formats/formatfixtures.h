#pragma once

// Small inputs made by the format tests themselves: pictures, colour profiles and a way to ask
// the command-line tools what they see in a written file.

#include "image/wzimage.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <lcms2.h>

#include <cstring>

// A real RGB profile, since libpng checks what it embeds.
inline QByteArray makeIccProfile(const char *description)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    cmsToneCurve *gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve *curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsMLU *mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    // The header's creation time (12 bytes at offset 24) would make two profiles made a second
    // apart differ; a fixed date keeps equal descriptions byte-identical.
    bytes.replace(24, 12, QByteArray(12, '\0'));
    return bytes;
}

// A picture whose every pixel differs from its neighbours, at any depth.
inline WzImageSPtr makePatternImage(int width, int height, int depth)
{
    auto image = WzImageSPtr::create(width, height, depth, WzRgbaF{0, 0, 0, 0});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float r = float((x * 7 + y * 3) % 256) / 256.0f;
            const float g = float((x * 2 + y * 11) % 256) / 256.0f;
            const float b = float((x + y) % 64) / 64.0f;
            image->setPixel(x, y, r, g, b, 1.0f);
        }
    }
    return image;
}

// The output of a command-line tool, or a null string when the tool is not installed.
inline QString runTool(const QString &program, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Every damaged variant of a good file the tests feed to a reader: cut at many lengths, and
// with bytes overwritten at many places.
inline QList<QByteArray> damagedVariants(const QByteArray &good)
{
    QList<QByteArray> variants;
    const qsizetype step = qMax<qsizetype>(1, good.size() / 97);
    for (qsizetype length = 0; length < good.size(); length += (length < 256 ? 1 : step))
        variants << good.left(length);
    for (qsizetype at = 2; at < good.size(); at += step) {
        QByteArray damaged = good;
        for (qsizetype i = at; i < qMin(at + 4, damaged.size()); ++i)
            damaged[i] = char(damaged[i] ^ 0x5a);
        variants << damaged;
    }
    return variants;
}
