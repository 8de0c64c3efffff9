/*
 * Moves a cloner's repeat settings between the element and its config node, and splits the rows of
 * its table into fields. Direction, repeat unit and source are numbers in memory and key words in
 * the config, translated by shared key tables both ways. Filter tags are a list in memory and one
 * text joined by "|" in the config. The pipeField functions work on a row alone and need no
 * cloner.
 */
#include "skin/elements/skinelementcloner.h"

#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/skin.h"

namespace {
constexpr int FirstUnmaskedClonerVersion = 3;
constexpr int UnitRows = 2;
} // namespace

SkinElementCloner::SkinElementCloner(const SkinSPtr &skin)
    : SkinElementContainer(skin)
{
    permeable = true;
}

SkinElementCloner::~SkinElementCloner() = default;

void SkinElementCloner::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    // Without a skin nothing is read, not even the base fields, because the version check at the
    // end depends on it.
    const SkinSPtr s = skin();
    if (!s)
        return;
    // Runs before the version check, so that a mask forced there is not overwritten by the base
    // read.
    SkinElementContainer::readConfig(node, archive);
    clonerDirection = skinClonerDirectionKeys.id(node->stringValue("clonerdirection", QStringLiteral("horizontal")));
    clonerInvert = node->clonerInvert();
    clonerCenter = node->clonerCenter();
    clonerInvertOrder = node->clonerInvertOrder();
    clonerAutoSize = node->clonerAutoSize();
    clonerTransition = node->clonerTransition();
    clonerTransitionTime = node->clonerTransitionTime();
    clonerRepeat = node->clonerRepeat();
    clonerRepeatUnit = skinUnitKeys.id(node->stringValue("clonerrepeatunit", QStringLiteral("rows")), UnitRows);
    clonerSource = skinClonerSourceKeys.id(node->stringValue("clonersource", QStringLiteral("nodes")));
    // Empty parts are dropped: "a||b|" gives a and b, and an empty text gives an empty list rather
    // than one empty tag.
    m_clonerFilterTags = node->clonerFilterTags().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    clonerFilterHsSkinId = node->clonerFilterHsSkinId();
    m_clonerTitles = node->clonerTableContent();
    clonerExpose = node->clonerExpose();
    clonerExposeDescription = node->clonerExposeDescription();
    clonerInheritTags = node->clonerInheritTags();
    clonerSkipEmpty = node->clonerSkipEmpty();
    clonerScrollToView = node->clonerScrollToView();
    // Cloners of older skins always clipped their clones.
    if (s->version() < FirstUnmaskedClonerVersion)
        mask = true;
}

void SkinElementCloner::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementContainer::writeConfig(node, archive, counter);
    node->setElementType(17);
    node->setStringValue("clonerdirection", skinClonerDirectionKeys.key(clonerDirection));
    node->setClonerInvert(clonerInvert);
    node->setClonerCenter(clonerCenter);
    node->setClonerInvertOrder(clonerInvertOrder);
    node->setClonerAutoSize(clonerAutoSize);
    node->setClonerTransition(clonerTransition);
    node->setClonerTransitionTime(clonerTransitionTime);
    node->setClonerRepeat(clonerRepeat);
    node->setStringValue("clonerrepeatunit", skinUnitKeys.key(clonerRepeatUnit));
    node->setStringValue("clonersource", skinClonerSourceKeys.key(clonerSource));
    // A tag must not hold "|" itself, or it comes back as two tags on the next read.
    node->setClonerFilterTags(m_clonerFilterTags.join(QLatin1Char('|')));
    node->setClonerFilterHsSkinId(clonerFilterHsSkinId);
    node->setClonerTableContent(m_clonerTitles);
    node->setClonerExpose(clonerExpose);
    node->setClonerExposeDescription(clonerExposeDescription);
    node->setClonerInheritTags(clonerInheritTags);
    node->setClonerSkipEmpty(clonerSkipEmpty);
    node->setClonerScrollToView(clonerScrollToView);
}

QString pipeFieldFirst(const QString &row)
{
    return row.section(QLatin1Char('|'), 0, 0);
}

QString pipeFieldSecond(const QString &row)
{
    // For a row such as "Lobby", section() would find no second field and give an empty text, so
    // the whole row is returned instead.
    if (!row.contains(QLatin1Char('|')))
        return row;
    return row.section(QLatin1Char('|'), 1, 1);
}

QString pipeFieldRest(const QString &row)
{
    // "a|b|c|d" has three separators and gives "c|d"; "a|b" has one and gives an empty text.
    if (row.count(QLatin1Char('|')) < 2)
        return {};
    return row.section(QLatin1Char('|'), 2);
}
