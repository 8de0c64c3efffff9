#pragma once

#include <QtGlobal>

// What the editor and rotavista-lottie-frame, which draws a Lottie animation's first frame
// apart from the editor, agree on. The program takes the frame's width and height as its two
// arguments and the animation on its standard input; on success it writes the frame as two
// 32-bit numbers in the machine's order (width, height) and the rows of its premultiplied
// ARGB32 pixels.
namespace LottieFrame {

inline constexpr char Program[] = "rotavista-lottie-frame";
// A thumbnail needs no larger frame.
inline constexpr int MaxSide = 1024;
// Animations made for a skin stay far below.
inline constexpr qsizetype MaxAnimationBytes = 16 << 20;
inline constexpr qsizetype HeaderBytes = 2 * sizeof(quint32);

// The program's exit codes.
enum Exit {
    Drawn = 0,
    BadRequest = 1, // arguments, or input beyond MaxAnimationBytes
    Unreadable = 2, // Qt Lottie cannot read the animation
    Blank = 3,      // its first frame shows nothing
    NoQtLottie = 4, // the QML module is not installed
};

} // namespace LottieFrame
