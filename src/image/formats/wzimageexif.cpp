// The members of WzImage that read the EXIF directories parsed by the file formats.
// They live with the formats, which own the directory parser.
#include "image/formats/wztiffifd.h"
#include "image/wzcolormanagement.h"
#include "image/wzimage.h"
#include "image/wzimagelog.h"
#include "image/wzimagemetadata.h"

#include <QDebug>

namespace {

// Values are compared pairwise in order, so the same numbers in another order do not match; two
// empty lists are equal.
bool rationalsEqual(const QList<WzRational> &actual, const QList<WzRational> &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (rationalsDiffer(actual.at(i), expected.at(i)))
            return false;
    }
    return true;
}

} // namespace

int WzImage::orientation() const
{
    // setExifData leaves mainIfd null when the EXIF bytes do not parse, so 0 also covers an image
    // without readable EXIF.
    if (!m_metadata || !m_metadata->mainIfd)
        return 0;
    return m_metadata->mainIfd->orientation();
}

// Overwrites any profile already in m_iccProfile, and does nothing until setExifData has filled
// both directories.
void WzImage::assignAdobeRgbProfile()
{
    // In EXIF, 65535 means uncalibrated: the tag names no colour space, so the values below have
    // to identify it.
    if (!m_metadata || !m_metadata->mainIfd || !m_metadata->exifIfd || m_metadata->exifIfd->colorSpace() != 65535)
        return;
    const WzTiffIFD &main = *m_metadata->mainIfd;
    // All three lists must match. The green primary, x 21/100 = 0.21 and y 71/100 = 0.71, tells
    // Adobe RGB from sRGB, whose green is 0.30, 0.60.
    const bool adobeRgb = rationalsEqual(main.whitePoint(), {{313, 1000}, {329, 1000}})
                          && rationalsEqual(main.primaryChromaticities(),
                                            {{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}})
                          && rationalsEqual(main.yCbCrCoefficients(), {{299, 1000}, {587, 1000}, {114, 1000}});
    if (!adobeRgb)
        return;
    qCDebug(lcImage) << "Assigning Adobe RGB profile";
    m_iccProfile = adobeRgbProfile();
}
