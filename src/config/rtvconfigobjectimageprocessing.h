/*
 * Declares the typed wrappers around the image processing settings of a project. Each class stands
 * for one XML element, and its property declarations name the key and the default of every
 * setting. RtvConfigObjectImageProcessing is the root: it gives access to the single children and
 * owns the list of guides. The wrappers are handed out as raw pointers that stay owned by the
 * object they came from, so callers must not delete them. Those reached through createChildNodes()
 * are replaced in a rebuild and should be fetched again afterwards.
 */
#pragma once

#include "config/wzconfigproperty.h"

#include <QList>

// The image processing settings of a project: the element "imageprocessing" and below.

class RtvConfigObjectCrop : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(bool, enable, Enable, "enable", false)
    WZ_CONFIG_PROPERTY(int, xpos, Xpos, "xpos", 0)
    WZ_CONFIG_PROPERTY(int, ypos, Ypos, "ypos", 0)
    WZ_CONFIG_PROPERTY(int, width, Width, "width", 0)
    WZ_CONFIG_PROPERTY(int, height, Height, "height", 0)
    WZ_CONFIG_PROPERTY(QColor, bgColor, BgColor, "bgcolor", QColor(255, 255, 255, 255))
    WZ_CONFIG_PROPERTY(bool, bgTransparent, BgTransparent, "bgtransparent", false)
    // Degrees, a multiple of 90.
    WZ_CONFIG_PROPERTY(int, orientation, Orientation, "orientation", 0)

public:
    // Passing the element to the base is all that is needed: this class has no child wrappers to
    // build or to delete.
    explicit RtvConfigObjectCrop(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// Tone settings whose defaults are neutral: black point 0 and white point 255 span the full 8-bit
// range, and the gamma and the three colour factors are 1.0.
class RtvConfigObjectLevels : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(bool, enable, Enable, "enable", false)
    WZ_CONFIG_PROPERTY(int, blackPoint, BlackPoint, "blackpoint", 0)
    WZ_CONFIG_PROPERTY(float, gamma, Gamma, "gamma", 1.0f)
    WZ_CONFIG_PROPERTY(int, whitePoint, WhitePoint, "whitepoint", 255)
    WZ_CONFIG_PROPERTY(float, neutralColorRed, NeutralColorRed, "neutralcolorred", 1.0f)
    WZ_CONFIG_PROPERTY(float, neutralColorGreen, NeutralColorGreen, "neutralcolorgreen", 1.0f)
    WZ_CONFIG_PROPERTY(float, neutralColorBlue, NeutralColorBlue, "neutralcolorblue", 1.0f)

public:
    explicit RtvConfigObjectLevels(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// The default amount of 60.0 and radius of 1.2 are not neutral, so whether sharpening is on must
// be read from enable and not from the amount.
class RtvConfigObjectSharpen : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(bool, enable, Enable, "enable", false)
    WZ_CONFIG_PROPERTY(double, amount, Amount, "amount", 60.0)
    WZ_CONFIG_PROPERTY(double, threshold, Threshold, "threshold", 0.0)
    WZ_CONFIG_PROPERTY(double, radius, Radius, "radius", 1.2)

public:
    explicit RtvConfigObjectSharpen(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// One mask polygon, the element "maskpoly".
class RtvConfigObjectMaskPoly : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, id, Id, "id", QString())
    WZ_CONFIG_PROPERTY(int, column, Column, "column", 0)
    WZ_CONFIG_PROPERTY(int, row, Row, "row", 0)
    WZ_CONFIG_PROPERTY(int, state, State, "state", 0)
    WZ_CONFIG_PROPERTY(bool, reuseColumn, ReuseColumn, "reusecolumn", false)
    WZ_CONFIG_PROPERTY(bool, reuseRow, ReuseRow, "reuserow", false)
    WZ_CONFIG_PROPERTY(bool, reuseState, ReuseState, "reusestate", false)
    WZ_CONFIG_PROPERTY(QString, polygon, Polygon, "polygon", QString())

public:
    explicit RtvConfigObjectMaskPoly(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// The settings shared by all masks, together with the list of mask polygons. Which image a polygon
// belongs to is stored in the polygon itself, as column, row and state, and not in its place in
// the list.
class RtvConfigObjectMasks : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(bool, enable, Enable, "enable", false)
    WZ_CONFIG_PROPERTY(int, feather, Feather, "feather", 0)
    WZ_CONFIG_PROPERTY(QColor, color, Color, "color", QColor(255, 255, 255, 255))
    WZ_CONFIG_PROPERTY(bool, maskTop, MaskTop, "masktop", false)
    WZ_CONFIG_PROPERTY(bool, maskBottom, MaskBottom, "maskbottom", false)
    WZ_CONFIG_PROPERTY(bool, maskLeft, MaskLeft, "maskleft", false)
    WZ_CONFIG_PROPERTY(bool, maskRight, MaskRight, "maskright", false)

public:
    explicit RtvConfigObjectMasks(const QDomNode &node);
    ~RtvConfigObjectMasks() override;

    // The returned list is a copy, but its pointers are the wrappers this object owns. Adding a
    // polygon later does not show up in a list fetched before.
    QList<RtvConfigObjectMaskPoly *> maskPolys() const { return m_maskPolys; }
    RtvConfigObjectMaskPoly *addMaskPoly();
    // Lists and pointers fetched earlier must not be used after this call.
    void removeAllMaskPolys();

private:
    // Owned here and deleted in the destructor.
    QList<RtvConfigObjectMaskPoly *> m_maskPolys;
};

// The offset of one image, the element "individualtransform".
class RtvConfigObjectTransformIndividual : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, column, Column, "column", 0)
    WZ_CONFIG_PROPERTY(int, row, Row, "row", 0)
    WZ_CONFIG_PROPERTY(int, state, State, "state", 0)
    WZ_CONFIG_PROPERTY(int, offX, OffX, "offx", 0)
    WZ_CONFIG_PROPERTY(int, offY, OffY, "offy", 0)

public:
    explicit RtvConfigObjectTransformIndividual(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// The wobble correction of one row and state, the element "dewobbletransform".
class RtvConfigObjectTransformDewobble : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, row, Row, "row", 0)
    WZ_CONFIG_PROPERTY(int, state, State, "state", 0)
    WZ_CONFIG_PROPERTY(int, anchorImage, AnchorImage, "anchorimage", 0)
    WZ_CONFIG_PROPERTY(int, majorOffX, MajorOffX, "majoroffx", 0)
    WZ_CONFIG_PROPERTY(int, majorOffY, MajorOffY, "majoroffy", 0)
    WZ_CONFIG_PROPERTY(int, minorOffX, MinorOffX, "minoroffx", 0)
    WZ_CONFIG_PROPERTY(int, minorOffY, MinorOffY, "minoroffy", 0)
    WZ_CONFIG_PROPERTY(int, rowOffX, RowOffX, "rowoffx", 0)
    WZ_CONFIG_PROPERTY(int, rowOffY, RowOffY, "rowoffy", 0)

public:
    explicit RtvConfigObjectTransformDewobble(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// A point or direction in three dimensions: "translation", "rotation" or a hotspot's "vector".
class RtvConfigObject3DVector : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(double, x, X, "x", 0.0)
    WZ_CONFIG_PROPERTY(double, y, Y, "y", 0.0)
    WZ_CONFIG_PROPERTY(double, z, Z, "z", 0.0)

public:
    explicit RtvConfigObject3DVector(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// Scale, translation and rotation of the object as a whole. The scale is a property of the element
// itself, while the other two are child elements with x, y and z.
class RtvConfigObjectTransform3D : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(double, scale, Scale, "scale", 1.0)

public:
    explicit RtvConfigObjectTransform3D(const QDomNode &node);

    // Fetch this and rotation() again after a rebuild, since deleteChildNodes() destroys the
    // wrappers.
    RtvConfigObject3DVector *translation() const { return m_translation; }
    RtvConfigObject3DVector *rotation() const { return m_rotation; }

    void deleteChildNodes() override;
    // The constructor runs this too, so it may rely on the base node but not on anything set up
    // later.
    void createChildNodes() override;

private:
    // Null only until the constructor body has run createChildNodes().
    RtvConfigObject3DVector *m_translation = nullptr;
    RtvConfigObject3DVector *m_rotation = nullptr;
};

// Three kinds of correction under one enable switch: offsets for single images, wobble corrections
// for whole rows, and one transform in three dimensions. The first two are lists searched by key,
// and the third is a single object that is present after construction.
class RtvConfigObjectTransform : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(bool, enable, Enable, "enable", false)

public:
    explicit RtvConfigObjectTransform(const QDomNode &node);
    ~RtvConfigObjectTransform() override;

    QList<RtvConfigObjectTransformIndividual *> individualTransforms() const { return m_individualTransforms; }
    QList<RtvConfigObjectTransformDewobble *> dewobbles() const { return m_dewobbles; }
    // The last "transform3d" child of the element, or a new one if it had none.
    RtvConfigObjectTransform3D *transform3D() const { return m_transform3D; }

    // Does not look for an entry that is already there. Call individualTransform() first and add
    // only when it returns null, otherwise the new entry stays hidden behind the older one with
    // the same key.
    RtvConfigObjectTransformIndividual *addIndividualTransform(int row, int column, int state);
    // As with the individual transforms, a second entry for the same row and state is not
    // prevented.
    RtvConfigObjectTransformDewobble *addDewobble(int row, int state);
    // Returns null when the image has no entry, which callers must check for.
    RtvConfigObjectTransformIndividual *individualTransform(int row, int column, int state) const;
    RtvConfigObjectTransformDewobble *dewobble(int row, int state) const;
    // Expects a wrapper that belongs to this object; do not use the pointer afterwards.
    void removeIndividualTransform(RtvConfigObjectTransformIndividual *transform);
    void removeDewobble(RtvConfigObjectTransformDewobble *dewobble);

private:
    // The order matters when keys repeat, because lookups return the first match.
    QList<RtvConfigObjectTransformIndividual *> m_individualTransforms;
    QList<RtvConfigObjectTransformDewobble *> m_dewobbles;
    // Must start as null: the constructor deletes the previous value when it meets a "transform3d"
    // child, and takes null after the loop as the sign that there was none.
    RtvConfigObjectTransform3D *m_transform3D = nullptr;
};

// A guide line on the image canvas, the element "guide".
class RtvConfigObjectGuide : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, id, Id, "id", QString())
    WZ_CONFIG_PROPERTY(double, position, Position, "position", 0.0)
    WZ_CONFIG_PROPERTY(bool, horizontal, Horizontal, "horizontal", true)
    WZ_CONFIG_PROPERTY(bool, mirrored, Mirrored, "mirrored", false)
    WZ_CONFIG_PROPERTY(bool, locked, Locked, "locked", false)
    WZ_CONFIG_ENUM(unit, Unit, "unit", WzConfigEnum::GuideUnit, "pixels", 0)

public:
    explicit RtvConfigObjectGuide(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// Root of the image processing settings. Five single children can be rebuilt together, while the
// guides are a list with its own lifetime.
class RtvConfigObjectImageProcessing : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QDateTime, lastModified, LastModified, "lastmodified",
                       QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::LocalTime))

public:
    explicit RtvConfigObjectImageProcessing(const QDomNode &node);
    ~RtvConfigObjectImageProcessing() override;

    RtvConfigObjectCrop *crop() const { return m_crop; }
    RtvConfigObjectLevels *levels() const { return m_levels; }
    RtvConfigObjectSharpen *sharpen() const { return m_sharpen; }
    RtvConfigObjectMasks *masks() const { return m_masks; }
    RtvConfigObjectTransform *transform() const { return m_transform; }
    QList<RtvConfigObjectGuide *> guides() const { return m_guides; }

    RtvConfigObjectGuide *addGuide();
    // Compares the stored id text of the guides.
    RtvConfigObjectGuide *guide(const QString &id) const;
    void removeGuide(RtvConfigObjectGuide *guide);

    // Every change of the images' processing stamps the time, so that exports know
    // their image tiles are out of date.
    void touchLastModified();

    // Rebuilds crop, levels, sharpen, masks and transform; the guides stay.
    void deleteChildNodes() override;
    void createChildNodes() override;

private:
    RtvConfigObjectCrop *m_crop = nullptr;
    RtvConfigObjectLevels *m_levels = nullptr;
    RtvConfigObjectSharpen *m_sharpen = nullptr;
    RtvConfigObjectMasks *m_masks = nullptr;
    RtvConfigObjectTransform *m_transform = nullptr;
    // Filled by the constructor and not by createChildNodes(), and deleted in the destructor.
    QList<RtvConfigObjectGuide *> m_guides;
};
