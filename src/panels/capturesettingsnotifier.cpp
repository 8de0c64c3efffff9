/*
 * Builds the single notifier on the first call and returns its address.
 */
#include "panels/capturesettingsnotifier.h"

CaptureSettingsNotifier *CaptureSettingsNotifier::instance()
{
    static CaptureSettingsNotifier notifier;
    return &notifier;
}
