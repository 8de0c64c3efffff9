#pragma once

#include "base/wzdigestedbytes.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The Lottie document without the fonts of its "fonts" list that lottie-web would fetch (a style
// sheet link or a script from their address) or write into a style sheet of the page (their
// family and address spliced into CSS); the fonts of the visitor's system stay. The bytes as they
// are when the document has no fonts; removed (when given) says whether some went.
QByteArray lottieWithoutOutsideFonts(const QByteArray &json, bool *removed = nullptr);

// An animation as a skin takes it: without those fonts (with the digest of what is left), and
// whether some went.
struct LottieWithoutFonts
{
    WzDigestedBytes animation;
    bool fontsRemoved = false;
};

// What is read of each distinct animation once, within one job (a skin's load, an export): many
// elements show one animation, each parse of which may take seconds. Each animation is known by
// the digest of its bytes, and bytes shared by many elements are digested once. What it hands
// out shares the bytes it keeps, which the elements hold anyway.
class LottieReads
{
public:
    // The animation without outside fonts (lottieWithoutOutsideFonts).
    LottieWithoutFonts withoutOutsideFonts(const QByteArray &json);
    // Why the animation is beyond the Lottie bounds (lottieBeyondBounds); empty within them.
    QString beyondBounds(const QByteArray &json);
    // The animation written anew from its parse, compact: only data, whatever the file held.
    // Empty when it is no JSON object.
    QString compactText(const QByteArray &json);

private:
    // The bytes with their digest, made once for bytes at one place.
    const WzDigestedBytes &digested(const QByteArray &json);

    QHash<const char *, WzDigestedBytes> m_digests;
    QHash<QByteArray, LottieWithoutFonts> m_withoutFonts;
    QHash<QByteArray, QString> m_compactTexts;
    QHash<QByteArray, QString> m_refusals;
};
