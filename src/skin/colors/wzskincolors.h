#pragma once

#include "skin/colors/skincolorswriter.h"
#include "skin/colors/wzskincolor.h"
#include "skin/media/skinexternalizedcolor.h"
#include "skin/skinelement.h"

#include <QHash>
#include <QMultiMap>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWeakPointer>

#include <memory>
#include <utility>
#include <vector>

class QDomDocument;
class QDomNode;
class Skin;
class SkinElementLogicExpression;

// Every colour that the elements of a skin (or of a chosen set of elements) use, grouped
// by RGBA value: element colour properties, colour values of their logic blocks and the
// paint of SVG data. The skin colours dialog edits the new colours and the skin's exposed
// colours through it; colorizeElements() writes the changes back through its writer as
// one step (the skin editor's writer makes it one undo step). The HTML export builds one
// over its copy of the skin to write the colours an output chose for the skin's exposed
// colours.
//
// A collection is built once and not refreshed when the skin changes; it owns its colours.
class WzSkinColors : public QObject
{
    Q_OBJECT

public:
    // Walking SVG data either collects its colours or rewrites them.
    enum class SvgMode { Collect, Rewrite };

    // The whole skin, every element but the root, breadth first.
    WzSkinColors(std::unique_ptr<SkinColorsWriter> writer, const QSharedPointer<Skin> &skin);
    // The given elements (descendants only when listed); allElements gets the whole skin.
    WzSkinColors(std::unique_ptr<SkinColorsWriter> writer, const QSharedPointer<Skin> &skin,
                 const QList<SkinElementSPtr> &elements);
    ~WzSkinColors() override;

    // Every element of the skin but the root, breadth first, each element's children in order.
    static QList<SkinElementSPtr> elementsBreadthFirst(const Skin &skin);

    // Takes ownership; a colour of a kind and original colour already stored is dropped.
    void addColor(WzSkinColor *color);
    // The colour a logic expression's new value "r/g/b/a" denotes; invalid unless the
    // value has exactly four parts that are all whole numbers (clamped to 0..255).
    static QColor colorFromLogicValue(const SkinElementLogicExpression &expression);
    static QColor colorFromLogicValue(const QString &value);
    // Every colour in group order: groups by ascending key, each led by its kind-0 colour.
    QList<WzSkinColor *> colors() const { return colorsByName.values(); }

    // Rewriting (the dialog's Apply, the export): every changed colour (every exposed
    // colour in exposed mode) is written into the properties, logic blocks, SVG data and
    // Lottie placeholders of the scope, in one undo macro "Colorize Elements". Each
    // property is matched against its value before the rewrite and written at most once,
    // so colours that trade places (black for white and white for black) do not chain.
    // With exposed colours given by setExternalizedColors, the skin's list of them, as the
    // dialog left it, is set in the same macro with their sub-colours recoloured alike.
    void colorizeElements();
    // The export: marks the colours the skin's exposed colours name (exposed mode on) and
    // takes the output's values, a map from title to ARGB number.
    void assignExternalizedColors(const SkinExposedColorList &colors);
    void setColorsConfiguration(const QVariantMap &configuration);

    // Exposures edited by the dialog, applied to the skin's list at once. The list is the
    // skin's own; a copy of it is kept so that restoreExternalizedColors() can put it back.
    void setExternalizedColors(SkinExposedColorList *colors);
    // Exposes the colour under the title, or un-exposes it when it is exposed in the scope.
    void externalizeColor(WzSkinColor *color, const QString &title, bool withAlpha);
    // Takes the scope's elements out of the exposure of the title.
    void unexternalizeColor(WzSkinColor *color, const QString &title);
    // False, and nothing renamed, for an empty title or one that another exposure has.
    bool renameExternalizedColor(const QString &oldTitle, const QString &newTitle);
    // The skin's exposed colours as they were when setExternalizedColors() was called.
    void restoreExternalizedColors();
    static void clearExternalization(WzSkinColor *color);
    QStringList elementIdsForKind(int kind) const;

    // Walks parsed SVG data of an element; in rewrite mode returns whether it changed.
    bool processSvgDocument(QDomDocument &document, const SkinElementSPtr &element, SvgMode mode);

    QMultiMap<QString, WzSkinColor *> colorsByName;
    QStringList exposedTitles;
    QWeakPointer<Skin> skin;
    QList<SkinElementSPtr> scopeElements;
    QList<SkinElementSPtr> allElements;
    SkinExposedColorList *externalizedColors = nullptr;
    QStringList scopeIds{QStringLiteral("*")};
    bool exposedMode = false;

private:
    void collectColors();
    void collectElementColors(const SkinElementSPtr &element);
    void collectLogicColors(const SkinElementSPtr &element, int logicProperty, int kind);
    void collectSvgData(const SkinElementSPtr &element, const QByteArray &data);
    // The SVG document as a tree to walk, when it is one that nests no deeper than a skin's
    // SVG may be drawn.
    static bool parseSvgTree(const QByteArray &data, QDomDocument &document);

    // The colours a rewrite applies, in map order.
    QList<const WzSkinColor *> appliedColors() const;
    // The first applied colour of one of the kinds that holds `found` for the element and
    // writes something else; null when none does.
    const WzSkinColor *replacementFor(const QList<const WzSkinColor *> &applied, const SkinElement &element,
                                      const QList<int> &kinds, const QColor &found) const;
    bool coversElement(const WzSkinColor &color, const SkinElement &element) const;
    void colorizeProperties(SkinColorsWriter &writer, const QList<const WzSkinColor *> &applied,
                            const SkinElementSPtr &element);
    void colorizeLogicBlocks(SkinColorsWriter &writer, const QList<const WzSkinColor *> &applied,
                             const SkinElementSPtr &element);
    void colorizeLottie(SkinColorsWriter &writer, const QList<const WzSkinColor *> &applied,
                        const SkinElementSPtr &element);
    void colorizeSvg(SkinColorsWriter &writer, const SkinElementSPtr &element);
    // The SVG document with the applied colours that cover the element written into it; null when
    // it cannot be walked or nothing changed.
    QByteArray rewrittenSvg(const QByteArray &data, const SkinElementSPtr &element);
    SkinExposedColorList recolouredExposures(const QList<const WzSkinColor *> &applied) const;

    SkinElementSPtr firstElementWithId(const QString &id) const;

    friend class SvgColorWalk;
    std::unique_ptr<SkinColorsWriter> m_writer;
    std::vector<std::unique_ptr<WzSkinColor>> m_ownedColors;
    SkinExposedColorList m_exposuresAtStart;
    // SVG documents whose colours were collected, and the rewrites of one colorizeElements() by
    // document and the colours that covered its element.
    QSet<QByteArray> m_collectedSvgs;
    QHash<QByteArray, QList<std::pair<QList<const WzSkinColor *>, QByteArray>>> m_svgRewrites;
    bool m_exposuresTaken = false;
};
