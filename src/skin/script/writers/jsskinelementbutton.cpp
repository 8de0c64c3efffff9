/*
 * Adds over and pressed pictures to an image element and swaps them on mouse events.
 * createElementCode stores the extra sources on the img as wzOverSrc and wzDownSrc, and the
 * handlers from eventCode read them, so both test hasImage for the same numbers.
 */
#include "skin/script/writers/jsskinelementbutton.h"

#include "skin/elements/skinelementimage.h"
#include "skin/media/wzskinimage.h"

// An element of another kind, a missing entry and an empty bitmap all count as no image.
bool JsSkinElementButton::hasImage(int n) const
{
    const auto image = element.dynamicCast<SkinElementImage>();
    const WzSkinImageSPtr bitmap = image ? image->images.value(n) : WzSkinImageSPtr();
    return bitmap && !bitmap->image().isNull();
}

QStringList JsSkinElementButton::createElementCode() const
{
    // The base lines come first because the sources below are set on the img member.
    QStringList lines = JsSkinElementImage::createElementCode();
    const QString base = imageFolder() + QLatin1Char('/') + jsId();
    if (hasImage(1)) {
        imageSourceCode(base + QStringLiteral("__o"), lines, 1);
        // Takes the source from hs, so it must directly follow the imageSourceCode call for image
        // 1.
        lines << QStringLiteral("me._%1__img.wzOverSrc=hs;").arg(jsId());
    }
    if (hasImage(2)) {
        imageSourceCode(base + QStringLiteral("__a"), lines, 2);
        lines << QStringLiteral("me._%1__img.wzDownSrc=hs;").arg(jsId());
    }
    return lines;
}

void JsSkinElementButton::eventCode()
{
    const QString img = QStringLiteral("me._%1__img").arg(jsId());
    const bool over = hasImage(1);
    if (over) {
        addMouseOverCode(img + QStringLiteral(".src=") + img + QStringLiteral(".wzOverSrc;"));
        addMouseOutCode(img + QStringLiteral(".src=") + img + QStringLiteral(".wzNormalSrc;"));
    }
    if (hasImage(2)) {
        addMouseDownCode(img + QStringLiteral(".src=") + img + QStringLiteral(".wzDownSrc;"));
        // On release a mouse pointer is still over the button, so the over picture returns. Touch
        // has no hovering, so there the normal picture returns, as it does without an over
        // picture.
        if (!over)
            addMouseUpCode(img + QStringLiteral(".src=") + img + QStringLiteral(".wzNormalSrc;"));
        else
            addMouseUpCode(QStringList{
                QStringLiteral("if (skin.player.getHasTouch()) {"),
                QStringLiteral("\t") + img + QStringLiteral(".src = ") + img + QStringLiteral(".wzNormalSrc;"),
                QStringLiteral("} else {"),
                QStringLiteral("\t") + img + QStringLiteral(".src = ") + img + QStringLiteral(".wzOverSrc;"),
                QStringLiteral("}")});
    }
}
