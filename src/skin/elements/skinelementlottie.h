#pragma once

#include "base/wzdigestedbytes.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/media/lottiefonts.h"

#include <QByteArray>
#include <QColor>

// A Lottie JSON animation.
class SkinElementLottie : public SkinElementResizable
{
public:
    // How the animation fills the element (lottieScaling): within it, over it (cut at its edges),
    // or stretched to it by every other value.
    enum Scaling { ScaleMin = 1, ScaleMax = 2 };

    explicit SkinElementLottie(const SkinSPtr &skin);
    SkinElementLottie(const SkinElementLottie &other);
    ~SkinElementLottie() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 21; }

    QString lottieSourceFile;
    int lottieHoverAction = 0; // none, playonce, playloop, playonceandback
    bool lottieAutoPlay = true;
    int lottieLoop = 1; // 0 endless
    QColor lottieBackground{0, 0, 0, 0};
    bool lottieBackwards = false;
    double lottieSpeed = 1.0;
    int lottieScaling = 1; // none, min, max, horizontal, vertical, fill
    int lottieAlignment = 0;
    QByteArray lottieData;
    // Whether the animation last taken (takeAnimation()) had fonts it would load from elsewhere or
    // write as style sheets into the page; they are gone from lottieData. Not saved.
    bool outsideFontsRemoved = false;

    // Takes an animation handed in (read with a skin, chosen, dropped, refreshed) without those fonts.
    void takeAnimation(const QByteArray &json);
    // Whether the animation holds expressions, script of its own, which the player the outputs
    // carry leaves out. Read once for each animation the element is given.
    bool carriesExpressions() const;
    // The animation with its digest, taken once for each animation the element is given.
    const WzDigestedBytes &digestedAnimation() const;

protected:
    SkinElementLottie &operator=(const SkinElementLottie &other) = default;
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementLottie &>(other); }

private:
    void take(const LottieWithoutFonts &taken);

    mutable QByteArray m_expressionsReadFrom;
    mutable bool m_expressionsRead = false;
    mutable bool m_carriesExpressions = false;
    mutable WzDigestedBytes m_digestedAnimation;
};

// Whether a Lottie document holds an expression: the text of an animated property's "x" member,
// which lottie-web's full player evaluates as script. Read as it stands, in one pass that keeps
// nothing of it; one beyond MaxLottieBytes is not read (it is refused wherever it would be used).
bool lottieHasExpressions(const QByteArray &json);
// The same, scanned once for each animation the program meets, by its digest.
bool lottieHasExpressions(const WzDigestedBytes &animation);
