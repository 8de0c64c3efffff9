/*
 * Converts pixels between ICC profiles with Little CMS, and supplies the profiles and
 * white-balance arithmetic around that. Both conversions open a source and a target profile, build
 * a transform from the pair and run it over the pixels: convertColorProfile rewrites the image in
 * place and then replaces its stored profile, while toDisplayImage fills a separate 8-bit picture
 * and leaves the image's profile alone. Throughout, an empty byte array stands for sRGB, so a
 * conversion from empty to empty is skipped. Profile and transform handles are owned by local
 * smart pointers, which release them on every return path.
 */
#include "image/wzcolormanagement.h"

#include "image/wzimage.h"
#include "image/wzimagelog.h"
#include "image/wzpixelformat.h"
#include "image/wzrowbandlock.h"
#include "image/wztiledimage.h"

#include <QDebug>

#include <lcms2.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Lets unique_ptr own an lcms2 profile handle; the deleter is not run for a null handle, so a
// failed open needs no special case.
struct ProfileCloser
{
    void operator()(void *profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter
{
    void operator()(void *transform) const { cmsDeleteTransform(transform); }
};
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

// An empty profile means sRGB.
ProfileHandle openProfile(const QByteArray &profile)
{
    return ProfileHandle(openIccProfile(profile));
}

// Input and output profile of a conversion, with the log lines of a failure.
bool openProfilePair(const QByteArray &input, const QByteArray &output, ProfileHandle &in, ProfileHandle &out)
{
    in = openProfile(input);
    // The handles are tested one after the other so that the log tells which of the two profiles
    // is unusable.
    if (!in) {
        qCDebug(lcImage) << "error in input color profile";
        return false;
    }
    out = openProfile(output);
    if (!out) {
        // On failure the caller is left with no half-opened pair.
        in.reset();
        qCDebug(lcImage) << "error in output color profile";
        return false;
    }
    return true;
}

// Flags of 0 mean that lcms2 converts the colour channels only and does not copy the extra
// channel: alpha stays as it was in an in-place run, and has to be written separately when the
// target is another buffer.
TransformHandle createTransform(const ProfileHandle &in, cmsUInt32Number inFormat, const ProfileHandle &out,
                                cmsUInt32Number outFormat)
{
    TransformHandle transform(cmsCreateTransform(in.get(), inFormat, out.get(), outFormat, INTENT_PERCEPTUAL, 0));
    if (!transform)
        qCDebug(lcImage) << "Error: failed to create Transform from cmsCreateTransform";
    return transform;
}

// Converts every tile of every pyramid level in place, so that the levels stay alike.
void transformTiles(WzTiledImage &image, cmsHTRANSFORM transform)
{
    for (int index = 0; index < image.totalTileCount(); ++index) {
        WzImageTile *tile = image.tile(index);
        image.loadTile(tile, true);
        // A tile without memory is skipped, but it still reaches the unlock below, which pairs
        // with loadTile.
        if (uchar *bytes = tile->bytes()) {
            cmsDoTransform(transform, bytes, bytes, WzImageTile::Pixels);
            tile->markWritten();
        }
        tile->unlock();
        // Memory is trimmed after every 16th tile (index 15, 31, ...), once the current tile has
        // been unlocked, so a long run over all levels does not pile up loaded tiles.
        if ((index & 15) == 15)
            image.trimMemory();
    }
}

void transformRows(WzImage &image, cmsHTRANSFORM transform)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        cmsDoTransform(transform, row, row, cmsUInt32Number(image.width()));
    }
}

// The alpha that a transform to BGRA leaves alone, in the picture's byte order.
uchar displayAlpha(const uchar *p, int depth)
{
    switch (depth) {
    case 1:
        return p[3];
    case 2:
        // Keeps the high byte of the 16-bit value: 0x80FF becomes 0x80.
        return uchar(reinterpret_cast<const quint16 *>(p)[3] >> 8);
    default:
        return uchar(WzPixelFormat::floatToDisplayByte(reinterpret_cast<const float *>(p)[3]));
    }
}

QByteArray buildAdobeRgbProfile()
{
    // D65 white, the Adobe RGB primaries and a pure power curve of 563/256.
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve *curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
    if (!curve)
        return {};
    // One curve serves all three channels; the profile keeps its own copies, so the curve can be
    // freed straight after the call, whether or not it succeeded.
    cmsToneCurve *curves[3] = {curve, curve, curve};
    ProfileHandle profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    if (!profile)
        return {};
    cmsMLU *description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Adobe RGB (1998)");
    cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    return savedIccProfile(profile.get());
}

} // namespace

// Each unit of temperature halves red and doubles blue, each unit of tint halves green, and
// dividing by the mean then makes the three average 1. For temperature 1 and tint 0, (0.5, 1, 2)
// has mean 1.167 and becomes about (0.43, 0.86, 1.71).
WzNeutralColor neutralColorFromTemperatureTint(float temperature, float tint)
{
    WzNeutralColor colour{std::pow(0.5f, temperature), std::pow(0.5f, tint), std::pow(2.0f, temperature)};
    const float mean = (colour.red + colour.green + colour.blue) / 3.0f;
    if (mean > 0.0f) {
        colour.red /= mean;
        colour.green /= mean;
        colour.blue /= mean;
    }
    return colour;
}

void temperatureTintFromNeutralColor(const WzNeutralColor &neutral, float &temperature, float &tint)
{
    // The common scale cancels in red / blue, which equals 0.25 to the power of the temperature;
    // hence the factor 0.5. With (0.43, 0.86, 1.71) the ratio is 0.25 and the temperature 1.
    if (neutral.blue > 0.0f && neutral.red > 0.0f)
        temperature = std::log(neutral.red / neutral.blue) * 0.5f / std::log(0.5f);
    // Undoing the temperature on red and blue gives twice the common scale, so 2 * green / s is
    // 0.5 to the power of the tint. In the same example s is 1.71 and the quotient 1, giving tint
    // 0. This step needs the temperature found above.
    const float s = std::pow(2.0f, temperature) * neutral.red + std::pow(0.5f, temperature) * neutral.blue;
    tint = s > 0.0f ? std::log(2.0f * neutral.green / s) / std::log(0.5f) : 0.0f;
}

// The caller owns the returned handle and must close it with cmsCloseProfile, as ProfileHandle
// does.
void *openIccProfile(const QByteArray &profile)
{
    if (profile.isEmpty())
        return cmsCreate_sRGBProfile();
    return cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
}

QByteArray savedIccProfile(void *profile)
{
    cmsUInt32Number size = 0;
    // Called without a buffer, lcms2 only reports the size needed; the second call writes the
    // bytes.
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(int(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    return bytes;
}

unsigned iccPixelFormat(int depth)
{
    switch (depth) {
    case 1:
        return TYPE_RGBA_8;
    case 2:
        return TYPE_RGBA_16;
    default:
        return TYPE_RGBA_FLT;
    }
}

QByteArray displayColorProfile(QWidget *)
{
    return {};
}

QByteArray adobeRgbProfile()
{
    // Built on the first call and shared by all later ones.
    static const QByteArray profile = buildAdobeRgbProfile();
    return profile;
}

QString WzImage::profileDescription() const
{
    // Tested here instead of going through openIccProfile, which would yield the built-in sRGB
    // profile and so a description the image does not carry.
    if (m_iccProfile.isEmpty())
        return {};
    const ProfileHandle profile(cmsOpenProfileFromMem(m_iccProfile.constData(), cmsUInt32Number(m_iccProfile.size())));
    if (!profile) {
        qCDebug(lcImage) << "error in color profile";
        return {};
    }
    const cmsUInt32Number size = cmsGetProfileInfo(profile.get(), cmsInfoDescription, "en", "US", nullptr, 0);
    if (size == 0)
        return {};
    // lcms2 counts in bytes, not characters; the extra zero element guarantees a terminator for
    // fromWCharArray.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    cmsGetProfileInfo(profile.get(), cmsInfoDescription, "en", "US", text.data(), size);
    return QString::fromWCharArray(text.data()).trimmed();
}

bool WzImage::convertColorProfile(const QByteArray &targetProfile)
{
    if (m_iccProfile.isEmpty() && targetProfile.isEmpty())
        return false;
    ProfileHandle in, out;
    if (!openProfilePair(m_iccProfile, targetProfile, in, out))
        return false;
    const cmsUInt32Number format = iccPixelFormat(int(m_depth));
    const TransformHandle transform = createTransform(in, format, out, format);
    // Without a transform the pixels cannot be converted: relabelling them would lie.
    if (!transform)
        return false;
    if (auto *tiled = qobject_cast<WzTiledImage *>(this))
        transformTiles(*tiled, transform.get());
    else
        transformRows(*this, transform.get());
    // Replaced only after the pixels are converted, since the old profile describes them until
    // then. For an empty target this stores the bytes of the built-in sRGB profile.
    m_iccProfile = savedIccProfile(out.get());
    return true;
}

// When a profile or the transform cannot be had, the result is the unconverted toQImage picture;
// only a failed allocation gives a null one.
QImage WzImage::toDisplayImage(const QByteArray &targetProfile)
{
    if (m_iccProfile.isEmpty() && targetProfile.isEmpty())
        return toQImage();
    ProfileHandle in, out;
    if (!openProfilePair(m_iccProfile, targetProfile, in, out))
        return toQImage();
    QImage picture(m_width, m_height, QImage::Format_ARGB32);
    if (picture.isNull())
        return {};
    picture.fill(Qt::white);
    qCDebug(lcImage) << " src profile " << profileDescription();
    const TransformHandle transform = createTransform(in, iccPixelFormat(int(m_depth)), out, TYPE_BGRA_8);
    if (!transform)
        return toQImage();
    const int depth = int(m_depth);
    // Rows are gathered tile run by tile run, so that tiled images are read through their tiles.
    WzRowBandLock band(this);
    for (int y = 0; y < m_height; ++y) {
        band.moveTo(y);
        uchar *line = picture.scanLine(y);
        // A pointer from pixel() is used for at most 512 pixels, the tile width, because
        // neighbouring tiles need not adjoin in memory. A width of 1300 gives runs of 512, 512 and
        // 276.
        for (int x0 = 0; x0 < m_width; x0 += 512) {
            const int count = std::min(512, m_width - x0);
            const uchar *source = pixel(x0, y, false);
            uchar *target = line + 4 * x0;
            cmsDoTransform(transform.get(), source, target, cmsUInt32Number(count));
            for (int i = 0; i < count; ++i)
                target[4 * i + 3] = displayAlpha(source + 4 * depth * i, depth);
        }
        if ((y & 511) == 511)
            trimMemory();
    }
    return picture;
}
