/*
 * Chooses a picture's reader by its leading bytes alone, passing budget and error straight
 * through.
 */
#include "image/formats/wzstrangerpictures.h"

#include <QCoreApplication>

bool isStrangerPictureFormat(QByteArrayView bytes)
{
    // The size test must come before sliced(8, 4), which needs 12 bytes; RIFF also wraps other
    // content, such as WAV sound.
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a") || bytes.startsWith("BM")
           || (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.sliced(8, 4) == "WEBP");
}

QImage readStrangerPicture(QByteArrayView bytes, WzJobBudget &budget, QString *error)
{
    if (bytes.startsWith("GIF8"))
        return readGifPicture(bytes, budget, error);
    if (bytes.startsWith("BM"))
        return readBmpPicture(bytes, budget, error);
    // Looser than isStrangerPictureFormat: any RIFF file goes to the WebP reader.
    if (bytes.startsWith("RIFF"))
        return readWebpPicture(bytes, budget, error);
    if (error)
        *error = QCoreApplication::translate("WzStrangerPictures", "is no picture of a format that can be read");
    return {};
}
