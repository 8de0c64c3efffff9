#pragma once

#include "capture/turntable/widgets/wzscriptwidget.h"

// A QML view of a local QML file, run by the script's own engine. It is made in the panel's
// parent widget, and deleted with the wrapper, before the engine it runs on.
class WzScriptQuickWidget : public WzScriptWidget
{
    Q_OBJECT

public:
    WzScriptQuickWidget(WzScriptUI *panel, const QString &path);
};
