#pragma once

#include "skin/elements/skinelementresizable.h"

#include <QByteArray>
#include <QImage>

// SVG documents for the normal, mouse-over and pressed looks.
class SkinElementSvg : public SkinElementResizable
{
public:
    explicit SkinElementSvg(const SkinSPtr &skin);
    SkinElementSvg(const SkinElementSvg &other) = default;
    ~SkinElementSvg() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 13; }
    void visitPictures(const std::function<void(const void *data)> &visit) const override;
    bool admitPictures(SkinPictureStore &store) override;
    void releasePixels() override;

    // Renders the three documents for the canvas, at the element's size.
    void renderImages();

    bool firstFrame = false;
    QString altText;
    QString normalSourceFile;
    QString overSourceFile;
    QString activeSourceFile;
    QByteArray normalData;
    QByteArray overData;   // empty: no mouse-over look
    QByteArray activeData; // empty: no pressed look
    QImage normalImage;
    QImage overImage;
    QImage activeImage;

protected:
    SkinElementSvg &operator=(const SkinElementSvg &other) = default;
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementSvg &>(other); }
};
