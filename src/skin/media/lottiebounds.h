#pragma once

#include "base/wzcappedread.h"
#include "base/wzreaderkinds.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class WzGatedFile;

// What a Lottie animation may ask of the players that draw it: Qt Lottie in the editor and the
// toolbox, lottie-web in the published page and the live preview. Both build every layer, shape
// and keyframe before the first frame and draw each copy a repeater makes, a precomposition once
// for every layer that shows it: a few hundred bytes may ask for a billion copies, and hang a
// visitor's tab as they would crash the editor. Animations made for a skin stay far below. A first
// check, cheap and with a reason a designer understands: what the editor does not preview the
// export leaves out. Qt Lottie reads more than it counts, and runs under limits of its own for
// the rest (SkinLottiePreview).
inline constexpr qsizetype MaxLottieBytes = LottieJsonBounds.maxBytes;
inline constexpr qint64 MaxLottieLayers = 1000;
inline constexpr qint64 MaxLottieShapes = 10000;
inline constexpr qint64 MaxLottieKeyframes = 20000;
// Shapes a frame draws, each copy of a repeater and each showing of a precomposition counting anew.
inline constexpr qint64 MaxLottieDrawnShapes = LottieJsonBounds.maxItems;
// Colour stops of one gradient: a player makes room for those it claims.
inline constexpr qint64 MaxLottieGradientStops = 1000;

// Why the animation is beyond those bounds, checked before anything draws it; empty when it is
// within them, and root (when given) then holds its document.
QString lottieBeyondBounds(const QByteArray &json, QJsonObject *root = nullptr);

// An animation file handed in (chosen, dropped, inserted from the toolbox, refreshed): read within
// MaxLottieBytes, refused with the reason when it holds more or is beyond the bounds above.
WzCappedRead readLottieFile(WzGatedFile &file);
