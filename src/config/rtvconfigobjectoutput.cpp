/*
 * Builds the wrappers for a project's output settings. The root walks its child elements and
 * creates one output object for each flash, qtvr or htmlcss element. The output classes form a
 * hierarchy in which each constructor creates only the children its own level adds, after the base
 * levels have made theirs. Menu links and level tiles are lists owned by their output.
 * Constructing a player can also change the document, because an older single menu entry is turned
 * into a menu link.
 */
#include "config/rtvconfigobjectoutput.h"

#include "config/wzconfigchildren.h"

#include <algorithm>

using namespace WzConfigChildren;

namespace {

// The preview keywords, by value. Unlike the configuration enumerations, an empty text
// reads as grayscale while any other unknown text reads as none.
const QStringList previewKeywords = {QStringLiteral("none"), QStringLiteral("grayscale"), QStringLiteral("color"),
                                     QStringLiteral("sepia")};
// These two are indexes into previewKeywords and must follow its order.
constexpr int previewGrayscale = 1;
constexpr int previewNone = 0;

} // namespace

RtvConfigObjectOutputItem::RtvConfigObjectOutputItem(const QDomNode &node)
    : WzConfigNode(node)
{
    // While this constructor runs, a virtual call would not reach a derived class, so each level
    // calls its own createChildNodes() by qualified name.
    RtvConfigObjectOutputItem::createChildNodes();
}

RtvConfigObjectOutputItem::~RtvConfigObjectOutputItem()
{
    qDeleteAll(m_levelTiles);
}

void RtvConfigObjectOutputItem::createChildNodes()
{
    m_html = wrapSingle<RtvConfigObjectOutputHtml>(this, "html");
    m_levelTiles = wrapAll<RtvConfigObjectOutputLevelTile>(node(), QStringLiteral("leveltile"));
}

int RtvConfigObjectOutputItem::flagValue(const QByteArray &key) const
{
    // A missing key counts as set. Every value other than 0 reads as 1, so a stored 5 gives 1.
    return intValue(key, 1) != 0 ? 1 : 0;
}

void RtvConfigObjectOutputItem::setFlagValue(const QByteArray &key, int value)
{
    setIntValue(key, value != 0 ? 1 : 0);
}

RtvConfigObjectOutputLevelTile *RtvConfigObjectOutputItem::addLevelTile()
{
    return append(this, m_levelTiles, QStringLiteral("leveltile"));
}

void RtvConfigObjectOutputItem::removeLevelTile(RtvConfigObjectOutputLevelTile *levelTile)
{
    remove(this, m_levelTiles, levelTile);
}

void RtvConfigObjectOutputItem::sortLevelTiles()
{
    // Widest first. The stable sort keeps tiles of equal width in their previous order: widths
    // 512, 1024, 512 become 1024 and then the two 512 tiles as they stood. Only the list is
    // reordered, not the elements in the document.
    std::stable_sort(m_levelTiles.begin(), m_levelTiles.end(),
                     [](const RtvConfigObjectOutputLevelTile *a, const RtvConfigObjectOutputLevelTile *b) {
                         return a->width() > b->width();
                     });
}

RtvConfigObjectOutputPlayer::RtvConfigObjectOutputPlayer(const QDomNode &node)
    : RtvConfigObjectOutputItem(node)
{
    RtvConfigObjectOutputPlayer::createChildNodes();
    // The links must be wrapped before the old entry is moved. The other way round, this
    // assignment would replace the list that already holds the moved link.
    m_menuLinks = wrapAll<RtvConfigObjectOutputMenuLink>(node, QStringLiteral("menulink"));
    moveLegacyMenuEntry();
}

RtvConfigObjectOutputPlayer::~RtvConfigObjectOutputPlayer()
{
    qDeleteAll(m_menuLinks);
}

void RtvConfigObjectOutputPlayer::moveLegacyMenuEntry()
{
    // The text decides: an entry that has only a link is left where it is.
    const QString text = customMenuText();
    if (text.isEmpty())
        return;
    RtvConfigObjectOutputMenuLink *link = addMenuLink();
    link->setText(text);
    link->setUrl(customMenuLink());
    // Emptying the old keys keeps the entry from being moved again when the same document is next
    // wrapped.
    setCustomMenuText(QString());
    setCustomMenuLink(QString());
}

int RtvConfigObjectOutputPlayer::preview() const
{
    // Examples: empty gives 1, "sepia" gives 3, and "Sepia" gives 0 because the comparison is
    // case-sensitive.
    const QString text = stringValue("preview", QString());
    if (text.isEmpty())
        return previewGrayscale;
    const qsizetype value = previewKeywords.indexOf(text);
    return value < 0 ? previewNone : int(value);
}

void RtvConfigObjectOutputPlayer::setPreview(int value)
{
    // Values outside 0 to 3 leave the stored keyword unchanged.
    if (value >= 0 && value < previewKeywords.size())
        setStringValue("preview", previewKeywords.at(value));
}

void RtvConfigObjectOutputPlayer::deleteChildNodes()
{
    destroy(m_hotspotText, m_hotspotStyle);
}

void RtvConfigObjectOutputPlayer::createChildNodes()
{
    // The base version is not called, because its constructor has already wrapped the html and
    // level tiles.
    m_hotspotText = wrapSingle<RtvConfigObjectOutputPlayerHotspotText>(this, "hotspottext");
    m_hotspotStyle = wrapSingle<RtvConfigObjectOutputHotspotStyle>(this, "hotspotstyle");
}

RtvConfigObjectOutputMenuLink *RtvConfigObjectOutputPlayer::addMenuLink()
{
    return append(this, m_menuLinks, QStringLiteral("menulink"));
}

RtvConfigObjectOutputMenuLink *RtvConfigObjectOutputPlayer::insertMenuLink(int index, const QString &text,
                                                                           const QString &url)
{
    const QDomElement element = node().ownerDocument().createElement(QStringLiteral("menulink"));
    auto *link = new RtvConfigObjectOutputMenuLink(element);
    link->setParent(this);
    link->setText(text);
    link->setUrl(url);

    // Without links, or past the last one, there is no neighbour to insert at: append.
    const qsizetype position = std::clamp<qsizetype>(index, 0, m_menuLinks.size());
    QDomNode inserted;
    // The place is found from a neighbouring link and not by counting child nodes, since this
    // element also holds children of other kinds. QDom returns a null node when the neighbour is
    // not a child of this element.
    if (position < m_menuLinks.size())
        inserted = node().insertBefore(element, m_menuLinks.at(position)->node());
    else if (!m_menuLinks.isEmpty())
        inserted = node().insertAfter(element, m_menuLinks.last()->node());
    if (inserted.isNull()) // no neighbour, or it has left this element
        node().appendChild(element);
    // The list takes the same position, so that later calls find the right neighbour.
    m_menuLinks.insert(position, link);
    return link;
}

void RtvConfigObjectOutputPlayer::removeMenuLink(RtvConfigObjectOutputMenuLink *menuLink)
{
    remove(this, m_menuLinks, menuLink);
}

RtvConfigObjectOutputFlashLoading::RtvConfigObjectOutputFlashLoading(const QDomNode &node)
    : WzConfigNode(node)
{
    RtvConfigObjectOutputFlashLoading::createChildNodes();
}

void RtvConfigObjectOutputFlashLoading::deleteChildNodes()
{
    destroy(m_text, m_bar, m_image);
}

void RtvConfigObjectOutputFlashLoading::createChildNodes()
{
    m_text = wrapSingle<RtvConfigObjectOutputFlashLoadText>(this, "text");
    m_bar = wrapSingle<RtvConfigObjectOutputFlashLoadBar>(this, "bar");
    m_image = wrapSingle<RtvConfigObjectOutputFlashLoadImage>(this, "image");
}

RtvConfigObjectOutputFlash::RtvConfigObjectOutputFlash(const QDomNode &node)
    : RtvConfigObjectOutputPlayer(node)
{
    // The player and item constructors have finished by now, so only the loading and cursor
    // children are left to create.
    RtvConfigObjectOutputFlash::createChildNodes();
}

void RtvConfigObjectOutputFlash::deleteChildNodes()
{
    destroy(m_loading, m_cursor);
}

void RtvConfigObjectOutputFlash::createChildNodes()
{
    m_loading = wrapSingle<RtvConfigObjectOutputFlashLoading>(this, "loading");
    m_cursor = wrapSingle<RtvConfigObjectOutputFlashCursor>(this, "cursor");
}

RtvConfigObjectOutput::RtvConfigObjectOutput(const QDomNode &node)
    : WzConfigNode(node)
{
    // Children with other tags are ignored, and a repeated tag gives one output for each element,
    // in document order.
    for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("flash"))
            m_outputs.append(new RtvConfigObjectOutputFlash(child));
        else if (tag == QLatin1String("qtvr"))
            m_outputs.append(new RtvConfigObjectOutputQtvr(child));
        else if (tag == QLatin1String("htmlcss"))
            m_outputs.append(new RtvConfigObjectOutputHtmlCss(child));
    }
}

RtvConfigObjectOutput::~RtvConfigObjectOutput()
{
    // The list holds different classes; the virtual QObject destructor makes each one clean up its
    // own lists.
    qDeleteAll(m_outputs);
}
