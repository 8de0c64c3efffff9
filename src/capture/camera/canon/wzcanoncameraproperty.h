#pragma once

#include "capture/camera/base/wzcameraproperty.h"

class WzCameraControlCanon;

// A setting of an SDK camera: values are unsigned 32-bit codes of the SDK, read and written
// through the camera's SDK; the allowed values come from the property's description. Subclasses
// give the codes their texts, icons and order (createCanonCameraProperty picks them by id).
class WzCanonCameraProperty : public WzCameraProperty
{
    Q_OBJECT
public:
    WzCanonCameraProperty(WzCameraControlCanon *camera, quint32 id);

    quint32 propertyId() const { return m_id; }
    QVariant value() override;
    bool commitValue(const QVariant &value) override;

public slots:
    // Reads the allowed values again.
    void update() override;
    void changeIndex(int ind) override;

protected:
    WzCameraControlCanon *m_canonCamera;

private:
    quint32 m_id;
};

WzCanonCameraProperty *createCanonCameraProperty(WzCameraControlCanon *camera, quint32 id);

// The texts of an image quality code: primary size, format and quality, and the secondary
// image's size and format when there is one.
QString canonImageQualityText(quint32 code);
