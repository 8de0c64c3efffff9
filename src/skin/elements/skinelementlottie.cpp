#include "skin/elements/skinelementlottie.h"

#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"

#include "skin/media/lottiebounds.h"
#include "skin/media/skinpicturestore.h"

#include <QHash>
#include <QList>
#include <QMutex>

#include <algorithm>
#include <optional>

SkinElementLottie::SkinElementLottie(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
}

SkinElementLottie::SkinElementLottie(const SkinElementLottie &other)
    : SkinElementResizable(other)
    , lottieSourceFile(other.lottieSourceFile)
    , lottieHoverAction(other.lottieHoverAction)
    , lottieAutoPlay(other.lottieAutoPlay)
    , lottieLoop(other.lottieLoop)
    , lottieBackground(other.lottieBackground)
    , lottieBackwards(other.lottieBackwards)
    , lottieSpeed(other.lottieSpeed)
    , lottieScaling(other.lottieScaling)
    , lottieAlignment(other.lottieAlignment)
    , lottieData(other.lottieData)
    , outsideFontsRemoved(other.outsideFontsRemoved)
    , m_digestedAnimation(other.m_digestedAnimation)
{
}

SkinElementLottie::~SkinElementLottie() = default;

namespace {

// How deep the scan follows an animation's lists and objects; what nests deeper is taken to hold
// expressions, as the published page's player would still read it.
constexpr int MaxScannedNesting = 4096;

// Where the scan stands in one list or object of the document.
struct OpenValue
{
    bool object = false;
    bool expectsKey = false;
};

// Whether the string (the text between its quotes, escapes as written) reads "x".
bool namesX(QByteArrayView raw)
{
    return raw == "x" || raw.compare("\\u0078", Qt::CaseInsensitive) == 0;
}

// Walks the document once as it stands, keeping nothing but the lists and objects open around
// the place it reads: any text (a string with a character in it) within the value of an "x"
// member, wherever it stands, is an expression to the player. Malformed text is scanned as far
// as it goes; the player reads no such animation, so a warning more does no harm.
bool scanForExpressions(QByteArrayView json)
{
    QList<OpenValue> open;
    // The number of open lists and objects around the value of the "x" being read; -1 outside one.
    qsizetype insideX = -1;
    // Whether the next value is that of an "x" member.
    bool xValueNext = false;
    qsizetype at = 0;
    const qsizetype size = json.size();
    while (at < size) {
        const char c = json[at];
        switch (c) {
        case '{':
        case '[':
            if (open.size() >= MaxScannedNesting)
                return true;
            if (xValueNext && insideX < 0)
                insideX = open.size();
            xValueNext = false;
            open.append({c == '{', c == '{'});
            ++at;
            break;
        case '}':
        case ']':
            if (!open.isEmpty())
                open.removeLast();
            if (insideX == open.size())
                insideX = -1;
            ++at;
            break;
        case ':':
            if (!open.isEmpty())
                open.last().expectsKey = false;
            ++at;
            break;
        case ',':
            if (!open.isEmpty() && open.last().object)
                open.last().expectsKey = true;
            xValueNext = false;
            ++at;
            break;
        case '"': {
            qsizetype end = at + 1;
            while (end < size && json[end] != '"')
                end += json[end] == '\\' ? 2 : 1;
            const QByteArrayView text = json.sliced(at + 1, std::min(end, size) - at - 1);
            at = end + 1;
            if (!open.isEmpty() && open.last().expectsKey) {
                xValueNext = namesX(text);
                continue;
            }
            if (!text.isEmpty() && (insideX >= 0 || xValueNext))
                return true;
            xValueNext = false;
            break;
        }
        default:
            // White space, or a number, true, false or null: nothing in them is text.
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                xValueNext = false;
            ++at;
            break;
        }
    }
    return false;
}

// What scans found, by the digest of the animation: a skin shows one animation from many elements
// and copies its elements for every edit, and each asks.
class ScannedAnimations
{
public:
    std::optional<bool> find(const QByteArray &digest)
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_holdsExpressions.constFind(digest);
        return found == m_holdsExpressions.cend() ? std::nullopt : std::optional<bool>(*found);
    }

    void insert(const QByteArray &digest, bool holdsExpressions)
    {
        const QMutexLocker lock(&m_mutex);
        // Digests are small; the animations of a few skins at a time fit many times over.
        if (m_holdsExpressions.size() >= MaxRemembered)
            m_holdsExpressions.clear();
        m_holdsExpressions.insert(digest, holdsExpressions);
    }

private:
    static constexpr qsizetype MaxRemembered = 4096;
    QMutex m_mutex;
    QHash<QByteArray, bool> m_holdsExpressions;
};

} // namespace

bool lottieHasExpressions(const QByteArray &json)
{
    // One beyond what an animation may hold is never drawn nor published, and not read here.
    return json.size() <= MaxLottieBytes && scanForExpressions(json);
}

bool lottieHasExpressions(const WzDigestedBytes &animation)
{
    if (animation.bytes().size() > MaxLottieBytes)
        return false;
    static ScannedAnimations scanned;
    if (const std::optional<bool> known = scanned.find(animation.digest()))
        return *known;
    const bool holds = lottieHasExpressions(animation.bytes());
    scanned.insert(animation.digest(), holds);
    return holds;
}

void SkinElementLottie::takeAnimation(const QByteArray &json)
{
    take(pictures()->admitAnimation(json));
}

void SkinElementLottie::take(const LottieWithoutFonts &taken)
{
    lottieData = taken.animation.bytes();
    outsideFontsRemoved = taken.fontsRemoved;
    // Digested once for every element that shows the animation.
    m_digestedAnimation = taken.animation;
}

bool SkinElementLottie::carriesExpressions() const
{
    if (!m_expressionsRead || !m_expressionsReadFrom.isSharedWith(lottieData)) {
        m_expressionsReadFrom = lottieData;
        m_carriesExpressions = lottieData.size() <= MaxLottieBytes && lottieHasExpressions(digestedAnimation());
        m_expressionsRead = true;
    }
    return m_carriesExpressions;
}

const WzDigestedBytes &SkinElementLottie::digestedAnimation() const
{
    if (!m_digestedAnimation.bytes().isSharedWith(lottieData))
        m_digestedAnimation = WzDigestedBytes(lottieData);
    return m_digestedAnimation;
}

void SkinElementLottie::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementResizable::readConfig(node, archive);
    take(pictures()->animation(archive, node->stringValue("lottiefile", QString())));
    lottieSourceFile = node->lottieSourceFile();
    lottieHoverAction = skinLottieHoverActionKeys.id(node->stringValue("lottiehoveraction", QStringLiteral("none")));
    lottieAutoPlay = node->lottieAutoPlay();
    lottieLoop = node->lottieLoop();
    lottieBackground = node->lottieBackground();
    lottieBackwards = node->lottieBackwards();
    lottieSpeed = node->lottieSpeed();
    lottieScaling = skinScalingKeys.id(node->stringValue("lottiescaling", QStringLiteral("min")), 1);
    lottieAlignment = node->lottieAlignment();
}

void SkinElementLottie::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    const bool own = counter >= 0;
    SkinElementResizable::writeConfig(node, archive, counter);
    if (own)
        writeSkinGraphic(node, archive, "lottiefile", jsId() + QStringLiteral(".json"), lottieData);
    node->setElementType(21);
    node->setLottieSourceFile(lottieSourceFile);
    node->setStringValue("lottiehoveraction", skinLottieHoverActionKeys.key(lottieHoverAction));
    node->setLottieAutoPlay(lottieAutoPlay);
    node->setLottieLoop(lottieLoop);
    node->setLottieBackground(lottieBackground);
    node->setLottieBackwards(lottieBackwards);
    node->setLottieSpeed(lottieSpeed);
    node->setStringValue("lottiescaling", skinScalingKeys.key(lottieScaling));
    node->setLottieAlignment(lottieAlignment);
}
