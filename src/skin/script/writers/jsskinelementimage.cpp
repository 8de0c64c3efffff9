#include "skin/script/writers/jsskinelementimage.h"

#include "base/wztextutils.h"
#include "skin/elements/skinelementimage.h"
#include "skin/media/wzskinimage.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/skinscripthelpers.h"

QSize JsSkinElementImage::imageSize() const
{
    return element ? QSize(int(element->width()), int(element->height())) : QSize();
}

void JsSkinElementImage::imageSourceCode(const QString &baseName, QStringList &lines, int n) const
{
    const auto image = element.dynamicCast<SkinElementImage>();
    if (!image)
        return;
    const WzSkinImageSPtr bitmap = image->images.value(n);
    QImage picture = bitmap ? bitmap->image() : QImage();
    // Pixels let go of while the element was out of the document are read again from its bytes.
    if (picture.isNull() && bitmap && bitmap->hasFileBytes())
        picture = decodeRasterImage(bitmap->fileBytes());
    QString name = baseName;
    QByteArray data;
    QString mimeType;
    // Stored data keep their own format only for the formats a browser shows; the
    // format also names the output file, so nothing else may pass. Bytes no reader takes for a
    // picture (kept for the skin's file) are shown as missing, as the editor shows them.
    const QString format = bitmap ? bitmap->format().toLower() : QString();
    if (image->imageFormat == 2 && bitmap && !picture.isNull() && skinImageKeptFormats().contains(format)
        && !(data = bitmap->data()).isEmpty()) {
        name += QLatin1Char('.') + format;
        mimeType = bitmap->mimeType();
    } else {
        const JavaScriptSkin::Encoding encoding =
            encodedPicture(picture, image->imageFormat == 1 ? image->quality : PngPicture);
        // An element without a picture, or one whose picture could not be encoded (which fails
        // the export and is named): the script shows nothing there, never an empty picture.
        if (encoding.bytes.isEmpty()) {
            lines << QStringLiteral("hs='';");
            return;
        }
        data = encoding.bytes;
        const bool jpeg = encoding.quality != PngPicture;
        name += jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");
        mimeType = jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png");
    }
    if (embedsPicture(data))
        lines << embeddedImages(QStringLiteral("hs"), data, mimeType);
    else
        lines << QStringLiteral("hs=basePath + '%1';").arg(addSharedOutputFile(name, data));
}

QStringList JsSkinElementImage::createElementCode() const
{
    QStringList lines = JsSkinElementResizable::createElementCode();
    const auto image = element.dynamicCast<SkinElementImage>();
    if (!image)
        return lines;
    const QString id = jsId();
    lines << QStringLiteral("els=me._%1__img=document.createElement('img');").arg(id);
    if (image->lazyLoading)
        lines << QStringLiteral("els.loading = 'lazy';");
    imageSourceCode(imageFolder() + QLatin1Char('/') + id, lines, 0);
    lines << scriptLines(QStringLiteral(R"js(
    els.setAttribute('src',hs);
    els.wzNormalSrc=hs;
    hs ='';
    )js"))
          << QStringLiteral("hs += 'position: absolute;top: 0px;left: 0px;width: 100%;height: "
                            "100%;-webkit-user-drag:none;pointer-events:none;%1;';")
                 .arg(innerCssStyles());
    lines << imageBorderRadiusCode();
    lines << QStringLiteral("els.setAttribute('style', hs);")
          << QStringLiteral("els.className='wzskin wzskin_%1';").arg(typeKey()) << scriptLines(QStringLiteral(R"js(
          els['ondragstart']=function() { return false; };
          player.checkLoaded.push(els);
          el.appendChild(els);
          el.wzSubElement = els;
          )js"));
    if (!image->altText.isEmpty()) {
        lines << altTextUpdateCode(QStringLiteral("me._") + id, jsEscapeString(image->altText));
        lines << QStringLiteral("me._%1.wzUpdateText();").arg(id);
    }
    return lines;
}
