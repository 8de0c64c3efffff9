#pragma once

#include <QObject>

// Installed on the application: spin boxes and combo boxes take wheel events only while they
// have the focus, so scrolling a panel never changes a value on the way.
class WzDisableWheelOnControls : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool eventFilter(QObject *obj, QEvent *event) override;
};
