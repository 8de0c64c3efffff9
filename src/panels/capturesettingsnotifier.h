#pragma once

#include <QObject>

// Tells every capture dock that the capture settings changed, so that what it offers (Start,
// Quick Shoot and the reason why not) follows the settings at once, in every window.
class CaptureSettingsNotifier : public QObject
{
    Q_OBJECT

public:
    static CaptureSettingsNotifier *instance();

signals:
    void changed();

private:
    CaptureSettingsNotifier() = default;
};
