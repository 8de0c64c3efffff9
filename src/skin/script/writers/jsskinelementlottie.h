#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

class SkinElementLottie;

// Writer of Lottie animations: the animation document as a JSON output file, played
// in the element's div by lottie-web, optionally on hover.
class JsSkinElementLottie : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;

    QStringList createElementCode() const override;
    QMap<QString, QString> cssProperties() const override;
    QStringList initCode() const override;

    // The "preserveAspectRatio" text of a scaling and a 3 x 3 alignment.
    static QString aspectRatioText(int scaling, int alignment);

private:
    // What loadAnimation() shows: the animation's file, or nothing when it is beyond its bounds.
    QString animationSource(const SkinElementLottie &lottie) const;
    // An animation of nothing at the element's size, in place of one that is missing or refused.
    static QString emptyAnimation(const SkinElementLottie &lottie);
};
