#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class WzCameraControl;

// One setting of one camera (battery, aperture, shutter, ISO, program mode, white balance, focal
// length, exposure indicator, image format, compression): the values it can take, their texts,
// numbers and icons, and signals that tell widgets when the value, its text, its position in the
// list or the list itself changed. Back-ends derive from it to read and write the device.
// Owned and deleted by its camera. Filling combo boxes and sliders lives with the widgets
// (capture/camera/widgets/wzcamerapropertyfill.h), so that this library stays free of QtWidgets.
class WzCameraProperty : public QObject
{
    Q_OBJECT
public:
    explicit WzCameraProperty(WzCameraControl *camera);
    ~WzCameraProperty() override;

    // Sends a value to the device; the base refuses.
    virtual bool commitValue(const QVariant &value);
    // The current value as last known from the device.
    virtual QVariant value();
    // Position of value() in values, -1 when absent.
    virtual int currentIndex();
    virtual QString text();
    virtual QString valueText(const QVariant &value);
    virtual double valueNumber(const QVariant &value);
    virtual QIcon valueIcon(const QVariant &value);
    // Reads the description (possible values, range, read-only state) from the device again.
    virtual void update();
    virtual bool isReadOnly() const;
    // Whether a freshly read list is sorted by number, and whether descending.
    virtual bool sortsValues(const QList<QVariant> &values);
    virtual bool sortsDescending();
    // Sorts a freshly read list as sortsValues and sortsDescending ask.
    void sortValues(QList<QVariant> &values);

    WzCameraControl *camera() const { return m_camera; }
    const QList<QVariant> &values() const { return m_values; }
    QVariant minimum() const { return m_minimum; }
    QVariant maximum() const { return m_maximum; }
    bool isUpdatingFromCamera() const { return m_updatingFromCamera; }

signals:
    void changedIndex(int ind);
    void changedText(const QString &text);
    void changedValue(const QVariant &v);
    // The list, the range or the read-only state changed; widgets rebuild themselves.
    void changedEnum();

public slots:
    // Makes the value at index the camera's value; widgets connect currentIndexChanged here.
    virtual void changeIndex(int index);
    // Announces a changed value; true when it is one of values.
    virtual bool checkChanges();

protected:
    // The usual way of choosing: ignores negative indices, choices while a value from the camera
    // is announced, and choices while the camera's updating flag is held (a widget being
    // filled); otherwise commits the value at the index, holding the flag meanwhile.
    void commitChosenIndex(int index);

    bool m_readOnly = true;
    // Set while a value that came from the device is announced, so that widgets following the
    // announcement do not send the same value back.
    bool m_updatingFromCamera = false;
    WzCameraControl *m_camera;
    QVariant m_lastValue;
    QList<QVariant> m_values;
    QVariant m_minimum;
    QVariant m_maximum;
};
