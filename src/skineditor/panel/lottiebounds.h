#pragma once

#include "skineditor/panel/lottieframe/lottieframeprotocol.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What a Lottie animation may ask of Qt Lottie, which builds every layer, shape and keyframe
// before its first frame and draws each copy a repeater makes: a few hundred bytes may ask for a
// billion copies. Animations made for a skin stay far below. A first check, cheap and with a
// reason a designer understands; Qt Lottie reads more than it counts, and runs under limits of
// its own for the rest (SkinLottiePreview).
inline constexpr qsizetype MaxLottieBytes = LottieFrame::MaxAnimationBytes;
inline constexpr qint64 MaxLottieLayers = 1000;
inline constexpr qint64 MaxLottieShapes = 10000;
inline constexpr qint64 MaxLottieKeyframes = 20000;
// Shapes a frame draws, each copy of a repeater counting anew.
inline constexpr qint64 MaxLottieDrawnShapes = 100000;

// Why the animation is beyond those bounds, checked before anything draws it; empty when it is
// within them, and root then holds its document.
QString lottieBeyondBounds(const QByteArray &json, QJsonObject *root);
