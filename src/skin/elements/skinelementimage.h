#pragma once

#include "skin/elements/skinelementresizable.h"
#include "skin/media/wzskinimage.h"

using WzSkinImageSPtr = QSharedPointer<WzSkinImage>;

// A bitmap; record 0 of images is its look.
class SkinElementImage : public SkinElementResizable
{
public:
    explicit SkinElementImage(const SkinSPtr &skin);
    // Records are copied into records of the copy's own.
    SkinElementImage(const SkinElementImage &other);
    // A sized element turned into an image: its sizes and base values, a new image.
    explicit SkinElementImage(const SkinElementResizable &other);
    ~SkinElementImage() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    // Pixel-exact: a transparent pixel of the first bitmap is not a hit.
    bool hitTest(int x, int y, bool pixelExact, const SkinElementSPtr &exemptAncestor) const override;
    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 3; }
    void visitPictures(const std::function<void(const void *data)> &visit) const override;
    bool admitPictures(SkinPictureStore &store) override;
    void releasePixels() override;

    // Fills the record at index from the archive entry called name, or, without an
    // archive, from name taken as the Base64 form of the image.
    void loadImage(ZipReader *archive, const QString &name, int index);

    bool firstFrame = false;
    int imageFormat = 0; // 0 PNG, 1 JPEG, 2 the source file unchanged
    int quality = 90;
    QString altText;
    bool lazyLoading = false;
    QList<WzSkinImageSPtr> images;

protected:
    SkinElementImage &operator=(const SkinElementImage &other);
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementImage &>(other); }

    // The entry name of a record: the script identifier, a look suffix and the format.
    QString imageEntryName(int index, const QString &look) const;
};
