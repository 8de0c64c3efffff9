/*
 * Carries a camera setting both ways: commitChosenIndex turns a chosen list position into a
 * commitValue call, and checkChanges compares value with the last announced one and emits signals
 * for widgets. The camera's updating flag and m_updatingFromCamera keep the two directions from
 * feeding each other. The base has no device access, so derived classes supply the reading and
 * writing.
 */
#include "capture/camera/base/wzcameraproperty.h"

#include "capture/camera/base/wzcameracontrol.h"
#include "capture/camera/base/wzcameralog.h"

#include <QDebug>

#include <algorithm>

WzCameraProperty::WzCameraProperty(WzCameraControl *camera)
    : m_camera(camera)
{
}

WzCameraProperty::~WzCameraProperty() = default;

bool WzCameraProperty::commitValue(const QVariant &)
{
    return false;
}

QVariant WzCameraProperty::value()
{
    return {};
}

int WzCameraProperty::currentIndex()
{
    return int(m_values.indexOf(value()));
}

QString WzCameraProperty::text()
{
    return valueText(value());
}

QString WzCameraProperty::valueText(const QVariant &value)
{
    return value.toString();
}

double WzCameraProperty::valueNumber(const QVariant &value)
{
    return value.toDouble();
}

QIcon WzCameraProperty::valueIcon(const QVariant &)
{
    return {};
}

void WzCameraProperty::update() {}

bool WzCameraProperty::isReadOnly() const
{
    return m_readOnly;
}

bool WzCameraProperty::sortsValues(const QList<QVariant> &)
{
    return false;
}

bool WzCameraProperty::sortsDescending()
{
    return false;
}

void WzCameraProperty::sortValues(QList<QVariant> &values)
{
    if (!sortsValues(values))
        return;
    const bool descending = sortsDescending();
    std::sort(values.begin(), values.end(), [descending](const QVariant &a, const QVariant &b) {
        return descending ? a.toDouble() > b.toDouble() : a.toDouble() < b.toDouble();
    });
}

void WzCameraProperty::changeIndex(int) {}

void WzCameraProperty::commitChosenIndex(int index)
{
    if (index < 0 || m_updatingFromCamera)
        return;
    if (m_camera->updating) {
        qCDebug(lcCamera) << "is updateing";
        return;
    }
    WzFlagGuard updating(m_camera->updating);
    emit m_camera->debugLog(QStringLiteral("change idx: %1").arg(index));
    // An index past the end, such as 5 in a list of 5 values, is logged but sends nothing.
    if (index < m_values.size())
        commitValue(m_values.at(index));
}

bool WzCameraProperty::checkChanges()
{
    const QVariant current = value();
    if (current == m_lastValue)
        return false;
    // Stored before the signals go out, so a slot that calls checkChanges again finds no
    // difference. A value missing from the list is still announced as value and text, but gets no
    // index and the answer false.
    m_lastValue = current;
    emit changedValue(current);
    emit changedText(valueText(current));
    const int index = int(m_values.indexOf(current));
    if (index < 0)
        return false;
    emit changedIndex(index);
    return true;
}
