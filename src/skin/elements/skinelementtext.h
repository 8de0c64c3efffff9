/*
 * Declares a rectangle that shows a text, with its alignment, font, wrapping and padding. Most
 * settings are open fields, while the text itself goes through text() and setText().
 */
#pragma once

#include "skin/elements/skinelementrectangle.h"

// A box showing a text.
class SkinElementText : public SkinElementRectangle
{
public:
    explicit SkinElementText(const SkinSPtr &skin);
    SkinElementText(const SkinElementText &other) = default;
    ~SkinElementText() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 8; }

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    // Pass four values in the order top, right, bottom, left. The count is not checked here, and
    // readConfig takes a stored list only when it has exactly four.
    void setPaddingSplitValues(const QList<int> &values) { paddingSplitValues = values; }

    int textAlign = 1;     // left, centre, right, justify
    int textAlignVert = 0; // top, middle, bottom
    QColor textColor;      // none: the page's colour
    bool defaultFont = true;
    int fontSize = 14;
    // An id of the font weight table, not a CSS weight; readConfig falls back on the same
    // "inherit" key when the node has none.
    int fontWeight = 13; // "inherit"
    bool wordWrap = false;
    bool autoSize = false;
    bool scrollBar = false;
    bool elide = false;
    int padding = 0;
    bool splitPadding = false;
    QList<int> paddingSplitValues{-1, -1, -1, -1}; // top, right, bottom, left

protected:
    SkinElementText &operator=(const SkinElementText &other) = default;
    // `other` must really be a text element, as the cast does no check; the private text is copied
    // along with the open fields.
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementText &>(other); }

private:
    QString m_text = QStringLiteral("text");
};
