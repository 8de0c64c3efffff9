#pragma once

#include "skin/skinelement.h"

// An element with a width and a height, the base of every sized kind. Sizes are the
// content size (borders lie outside), in pixels or in percent of the parent's content.
class SkinElementResizable : public SkinElement
{
public:
    explicit SkinElementResizable(const SkinSPtr &skin);
    SkinElementResizable(const SkinElementResizable &other) = default;
    ~SkinElementResizable() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    float width() const override;
    float height() const override;
    float widthPercent() const override;
    float heightPercent() const override;
    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 2; }

    // The stored values, in their units.
    float storedWidth() const { return m_width; }
    float storedHeight() const { return m_height; }
    // Values of 5 or less (and values that are not numbers) only when forced: dragging
    // on the canvas never makes an element vanish.
    void setWidth(float value, bool force = false);
    void setHeight(float value, bool force = false);
    // Pixels, turned into the element's unit without that minimum.
    void setWidthFromPixels(int pixels);
    void setHeightFromPixels(int pixels);

    QString widthCss;
    int widthUnit = 0;
    bool useWidthCss = false;
    QString heightCss;
    int heightUnit = 0;
    bool useHeightCss = false;
    int imageBorderRadius = 0;
    bool splitImageBorderRadius = false;
    QList<int> imageBorderRadiusSplitValues{-1, -1, -1, -1}; // top-left, top-right, bottom-right, bottom-left
    bool mask = false;
    // The width-to-height ratio the editor keeps while the aspect is locked; never saved.
    float aspectRatio = 1.0f;

protected:
    SkinElementResizable &operator=(const SkinElementResizable &other) = default;
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementResizable &>(other); }

private:
    float m_width = 100;
    float m_height = 20;
};

// A graphic of an element kind under its key: with an archive the key names an entry
// (entryName) holding the data, without one it holds the data as Base64.
void writeSkinGraphic(HlxConfigSkinElement *node, ZipWriter *archive, const QByteArray &key, const QString &entryName,
                      const QByteArray &data);
// The graphic under the key; empty when the key or its entry is missing or beyond what a skin
// takes (readSkinPicture).
QByteArray readSkinGraphic(HlxConfigSkinElement *node, ZipReader *archive, const QByteArray &key);

// Four per-side or per-corner values: taken only when the node holds exactly four,
// texts that are not numbers reading as 0.
void readSkinSplitValues(const QStringList &texts, QList<int> &values);
QStringList skinSplitValueTexts(const QList<int> &values);
