#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWeakPointer>

#include <algorithm>
#include <functional>
#include <memory>

class HlxConfigSkinElement;
class Skin;
class SkinElement;
class SkinElementAction;
class SkinElementLogicBlock;
class SkinElementModifier;
class SkinPictureStore;
class ZipReader;
class ZipWriter;

using SkinSPtr = QSharedPointer<Skin>;
using SkinElementSPtr = QSharedPointer<SkinElement>;
using SkinElementActionSPtr = QSharedPointer<SkinElementAction>;
using SkinElementModifierSPtr = QSharedPointer<SkinElementModifier>;
using SkinElementLogicBlockSPtr = QSharedPointer<SkinElementLogicBlock>;

// One element of a skin's element tree; the root of every tree is a plain SkinElement
// and every element kind derives from it.
//
// Ownership runs downwards only: a parent holds its children by shared pointer, while
// an element holds its parent, its own handle and its skin weakly, so a tree is freed
// as soon as its root is released. Operations that need the skin do nothing (or
// return 0) once it is gone.
//
// Positions: x and y are the distance from one of nine anchor points of the parent's
// content box, in pixels or in percent of the parent's content size; the geometry
// operations below turn them into canvas pixels and back.
class SkinElement
{
public:
    // Bounds that any coordinate of a skin lies within.
    static constexpr int LowestCoordinate = -10000;
    static constexpr int HighestCoordinate = 10000;

    explicit SkinElement(const SkinSPtr &skin);
    // Copies every member; the copy shares the children, actions, modifiers and logic
    // blocks of the source and refers to the same parent and handle. Editing commands
    // use such copies to carry changed values.
    SkinElement(const SkinElement &other);
    virtual ~SkinElement();

    // A copy of this element of its own kind, as the copy constructor makes it, with
    // its own handle; it is in no child list but still refers to the same parent.
    virtual SkinElementSPtr clone() const;
    // Takes every value of other, an element of exactly this kind (as a clone() of this
    // element taken earlier is), with its lists of children, actions, modifiers and
    // logic blocks. The element keeps its own handle, parent and skin, and its own image
    // and file records, whose contents are copied. False, and nothing changed, for an
    // element of another kind.
    bool assignFrom(const SkinElement &other);
    // A copy of this element and everything below it for another skin: every element
    // and record of the copy is new, and their links (skin, parent, owners) point
    // inside the copy, so the copy may be read while this tree goes on changing.
    SkinElementSPtr subtreeCopyFor(const SkinSPtr &skin, const SkinElementSPtr &parent) const;

    // Geometry
    virtual bool notInHtml5() const { return m_notInHtml5; }
    virtual float anchorOriginX() const;
    virtual float anchorOriginY() const;
    virtual float canvasX() const;
    virtual float canvasY() const;
    virtual float canvasXInUnit() const;
    virtual float canvasYInUnit() const;
    virtual float offsetX() const { return m_offsetX; }
    virtual float offsetY() const { return m_offsetY; }
    virtual double x() const { return m_x; }
    virtual double y() const { return m_y; }
    virtual double xPixels() const;
    virtual double yPixels() const;
    virtual QString xPosCss() const { return m_xPosCss; }
    virtual QString yPosCss() const { return m_yPosCss; }
    virtual int xUnit() const { return m_xUnit; }
    virtual QString xUnitCss() const;
    virtual int yUnit() const { return m_yUnit; }
    virtual QString yUnitCss() const;
    virtual bool useXPosCss() const { return m_useXPosCss; }
    virtual bool useYPosCss() const { return m_useYPosCss; }
    virtual float width() const;
    virtual float height() const;
    virtual float widthPercent() const { return 0; }
    virtual float heightPercent() const { return 0; }
    virtual int borderWidth() const { return 0; }
    virtual int borderLeftWidth() const { return 0; }
    virtual int borderRightWidth() const { return 0; }
    virtual int borderTopWidth() const { return 0; }
    virtual int borderBottomWidth() const { return 0; }
    virtual int horizontalBorderWidth() const { return 0; }
    virtual int verticalBorderWidth() const { return 0; }
    virtual void setCanvasX(float value);
    virtual void setCanvasY(float value);
    virtual void setCanvasXInUnit(float value);
    virtual void setCanvasYInUnit(float value);
    virtual void setX(double value) { m_x = value; }
    virtual void setY(double value) { m_y = value; }
    virtual void setXPosCss(const QString &value) { m_xPosCss = value; }
    virtual void setYPosCss(const QString &value) { m_yPosCss = value; }
    virtual void setUseXPosCss(bool value) { m_useXPosCss = value; }
    virtual void setUseYPosCss(bool value) { m_useYPosCss = value; }
    virtual void setXUnit(int unit) { m_xUnit = unit; }
    virtual void convertXUnit(int unit);
    virtual void setYUnit(int unit) { m_yUnit = unit; }
    virtual void convertYUnit(int unit);
    virtual void setOffsetX(float value) { m_offsetX = value; }
    virtual void setOffsetY(float value) { m_offsetY = value; }
    virtual void moveByX(float dx);
    virtual void moveByY(float dy);
    virtual bool hitTest(int x, int y, bool pixelExact, const SkinElementSPtr &exemptAncestor) const;
    virtual bool intersects(const QRect &rect) const;

    // The element's "element" node. The archive receives or supplies the kinds' asset
    // files and is null for plain XML (clipboard, undo snapshots). A negative counter
    // leaves out the element's own keys (the document writes its root that way).
    virtual void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter);
    virtual void readConfig(HlxConfigSkinElement *node, ZipReader *archive);

    virtual QRect rect() const;
    virtual QPointF pos() const;
    virtual QRect selectionRect(bool withoutClones) const;
    virtual QRect rectWithChildren(bool withoutClones) const;

    virtual int typeId() const { return 1; }

    // Anchor: horizontal part 0 left, 1 centre, 2 right; vertical part 0 top, 1 centre,
    // 2 bottom. setAnchor keeps the element's place on the canvas.
    int anchor() const { return m_anchor; }
    int horizontalAnchor() const { return m_anchor % 3; }
    int verticalAnchor() const { return m_anchor / 3; }
    void setAnchor(int anchor);

    // Positions stored by skins older than version 3, re-expressed.
    void setLegacyX(float value);
    void setLegacyY(float value);

    // Tree
    void setSharedThis(const SkinElementSPtr &handle);
    SkinElementSPtr sharedThis() const { return m_sharedThis.toStrongRef(); }
    SkinElementSPtr parent() const { return m_parent.toStrongRef(); }
    SkinSPtr skin() const { return m_skin.toStrongRef(); }
    // The picture store of the element's skin; a store of its own, for the one call, without a skin.
    std::shared_ptr<SkinPictureStore> pictures() const;
    // Calls visit with the data of each picture the element shows (SkinPictureStore::DocumentWalk).
    virtual void visitPictures(const std::function<void(const void *data)> &visit) const;
    // Gives the element the store's copies of its pictures, counted against the budget of the
    // store's document, as every picture that enters a skin is; false when the store refused one
    // of them (and says why), the element then being left out.
    virtual bool admitPictures(SkinPictureStore &store);
    // Lets go of the decoded pixels of the element's pictures while only the undo history holds
    // the element (or a copy of it): their bytes stay, and admitPictures() decodes them again
    // once the element is back in the document.
    virtual void releasePixels();
    int appendChild(const SkinElementSPtr &child);
    void insertChild(int index, const SkinElementSPtr &child);
    void setParent(const SkinElementSPtr &newParent, int index);
    bool removeDescendant(const SkinElementSPtr &element);
    int updateTreeDepth(int depth);
    void setMarkedRecursive(bool marked);
    // Creates the child of the node's kind, lets it read the node and appends it;
    // null (and nothing appended) for a node that yields no element.
    SkinElementSPtr createChild(HlxConfigSkinElement *node, ZipReader *archive);

    // Queries over the tree. None of them changes it or caches anything; those that
    // need the skin return null or false once it is gone. Ids are free text, compared
    // exactly; every search returns its first match.

    // Appends the ids of this subtree (this element first) that are not empty and not
    // yet listed.
    void collectIds(QStringList &ids) const;
    // The first element below this one (child pre-order, this element not tested)
    // whose id equals text or, with useRegExp, matches it as a whole.
    SkinElementSPtr findElementsById(const QString &text, bool useRegExp) const;
    // The element an action target names, seen from this element: "_self", "$self",
    // "$(self)"; "_parent", "$parent", "$(parent)"; else an id searched below this
    // element, then below the parent, then in the whole tree.
    SkinElementSPtr resolveActionTargets(const QString &target, bool useRegExp) const;
    // Whether the element lies anywhere below this one (this element not compared).
    bool hasDescendant(const SkinElementSPtr &element) const;
    bool subtreeContains(const SkinElementSPtr &element) const { return hasDescendant(element); }
    // Whether the element is reachable from this one without entering a cloner or a
    // marker target (those are still compared themselves).
    bool containsInScope(const SkinElementSPtr &element) const;
    bool scopeContains(const SkinElementSPtr &element) const { return containsInScope(element); }
    // The element of this subtree under the canvas point, topmost first; hidden
    // elements hide their subtree. With pixelExact, a permeable hit lets the search
    // look further down and is the answer only when nothing below is hit.
    SkinElementSPtr elementAt(int x, int y, bool pixelExact, const SkinElementSPtr &exemptAncestor) const;

    // Enclosing elements, never this element itself.
    SkinElementSPtr parentCloner() const;
    SkinElementSPtr parentHotspot() const;
    SkinElementSPtr outerCloner() const;
    SkinElementSPtr enclosingScrollArea() const;
    bool isInsideCloner() const { return !parentCloner().isNull(); }
    bool isInsideHotspot() const { return !parentHotspot().isNull(); }
    bool isInScrollArea() const { return !enclosingScrollArea().isNull(); }

    // Logic
    SkinElementLogicBlockSPtr logicBlock(int logicProperty) const;
    QList<SkinElementLogicBlockSPtr> logicBlocksWithTrigger(int trigger) const;
    bool hasLogicTrigger(int trigger) const;

    // Gives rect the aspect ratio within this element's size and centres it on rect().
    void fitRectToAspect(QRect &rect, double aspect) const;

    bool isNotInHtml5() const { return notInHtml5(); }
    QString xUnitSuffix() const { return xUnitCss(); }
    QString yUnitSuffix() const { return yUnitCss(); }
    int horizontalBorderTotal() const { return horizontalBorderWidth(); }
    int verticalBorderTotal() const { return verticalBorderWidth(); }
    // Set by Skin::markMarkerTargets: a node marker shows this element.
    bool isMarkerCloneSource() const { return markerTarget; }

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    // A typed x and y that an element carrying an edit hands to the editor; never saved.
    float editX() const { return m_editX; }
    float editY() const { return m_editY; }
    void setEditX(float value) { m_editX = value; }
    void setEditY(float value) { m_editY = value; }
    QString jsId() const { return m_jsId; }
    void setJsId(const QString &jsId) { m_jsId = jsId; }
    void setNotInHtml5(bool value) { m_notInHtml5 = value; }

    int center = 4;
    int zIndex = -10000; // -10000: not set
    bool permeable = false;
    QString hotspotProxy;
    float alpha = 1.0f;
    float angle = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    bool visible = true;
    bool handCursor = false;
    int cursor = 3; // 0 none, 1 default, 2 pointer, 3 inherit
    QString cssClasses;
    QString cssStyles;
    QString cssStylesInner;
    int keyCode = -1;
    QString keyText; // a single space stands for the space bar
    bool noTranslation = false;
    int tabIndex = -1;
    QString ariaLabel;
    QString ariaDescription;
    QString ariaDetails;
    QString ariaRole;
    bool ariaHidden = false;
    QString notes;
    bool marked = false;
    bool guiVisible = true;
    bool guiTreeOpen = true;
    bool guiLock = false;
    int treeDepth = 0;
    QColor highlightColor;
    bool markerTarget = false;

    QList<SkinElementSPtr> children; // drawing order, first lowest
    QList<SkinElementActionSPtr> actions;
    QList<SkinElementModifierSPtr> modifiers;
    QList<SkinElementLogicBlockSPtr> logicBlocks;

protected:
    // Member-wise assignment for assignFrom(), links included (assignFrom keeps its own).
    SkinElement &operator=(const SkinElement &other) = default;
    // Each kind assigns itself from other, which is of its exact kind.
    virtual void assignValues(const SkinElement &other) { *this = other; }
    template <typename Kind>
    static SkinElementSPtr cloneOf(const Kind &element)
    {
        SkinElementSPtr copy(new Kind(element));
        copy->setSharedThis(copy);
        return copy;
    }

    // The parent's content width and height, or the canvas size for the root.
    double parentWidth() const;
    double parentHeight() const;

private:
    void readActions(HlxConfigSkinElement *node, const SkinSPtr &skin);

    QWeakPointer<SkinElement> m_sharedThis;
    float m_offsetX = 0;
    float m_offsetY = 0;
    double m_x = 0;
    double m_y = 0;
    QString m_xPosCss;
    QString m_yPosCss;
    int m_xUnit = 0;
    int m_yUnit = 0;
    bool m_useXPosCss = false;
    bool m_useYPosCss = false;
    int m_anchor = 0;
    QWeakPointer<SkinElement> m_parent;
    QString m_id;
    QString m_jsId;
    float m_editX = 0;
    float m_editY = 0;
    bool m_notInHtml5 = false;
    QWeakPointer<Skin> m_skin;
};

// value as a percentage of whole; 0 when whole is 0, so that an element inside a
// parent without size never gets a position or size that is not a number.
double skinPercentOf(double value, double whole);
// Halves away from zero, to a whole number and to two decimals.
double skinRoundWhole(double value);
double skinRoundHundredths(double value);

// Gives own copies of the records of other: records own already has take the other's
// contents in place (whoever refers to them keeps a valid record), missing ones are
// new copies, surplus ones go.
template <typename Record>
void assignSkinRecords(QList<QSharedPointer<Record>> &own, const QList<QSharedPointer<Record>> &other)
{
    own.resize(std::min(own.size(), other.size()));
    for (qsizetype i = 0; i < other.size(); ++i) {
        if (i < own.size())
            *own[i] = *other.at(i);
        else
            own.append(QSharedPointer<Record>::create(*other.at(i)));
    }
}
