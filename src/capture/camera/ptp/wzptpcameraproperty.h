#pragma once

#include "capture/camera/base/wzcameraproperty.h"
#include "capture/camera/ptp/wzptpcameracontrol.h"

// A device property of a PTP camera: reads its description and value from the device and writes
// new values back, all through WzPtpPropertyCommand. Subclasses give the properties the control
// dock shows their texts, icons and order (createPtpCameraProperty picks the class by code).
class WzPtpCameraProperty : public WzCameraProperty
{
    Q_OBJECT
public:
    WzPtpCameraProperty(WzPtpCameraControl *camera, quint16 code);

    QVariant value() override;
    bool commitValue(const QVariant &value) override;

    quint16 propertyCode() const { return m_propertyCode; }
    quint16 dataType() const { return m_dataType; }
    quint8 formFlag() const { return m_formFlag; }
    QVariant factoryDefault() const { return m_factoryDefault; }
    QVariant describedValue() const { return m_describedValue; }
    QVariant step() const { return m_step; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Completion of the property's commands; false for a damaged description.
    bool descriptionRead(const QByteArray &data);
    void valueRead(const QByteArray &data);

public slots:
    void changeIndex(int ind) override;
    // Reads the description, then the value.
    void update() override;
    virtual void updateValue();

protected:
    WzPtpCameraControl *m_ptpCamera;

private:
    quint16 m_propertyCode;
    quint16 m_dataType = 0;
    quint8 m_formFlag = WzPtpPropertyDescription::FormMissing;
    QVariant m_factoryDefault;
    QVariant m_describedValue;
    QVariant m_step;
    QVariant m_currentValue;
};

// The command that reads or writes a property; its completion updates the property.
class WzPtpPropertyCommand : public WzPtpCommand
{
public:
    WzPtpPropertyCommand(WzPtpCameraProperty *property, quint16 operationCode, qint64 dataInSize = 0);
    void done() override;

    WzPtpCameraProperty *property;
    QVariant value;
};

// The setting object for a device property code.
WzPtpCameraProperty *createPtpCameraProperty(WzPtpCameraControl *camera, quint16 code);
