#pragma once

#include "capture/turntable/widgets/wzscriptwidget.h"

// A QML view of a local QML file, run by a QML engine of its own without network access (the
// script's engine has no QML). It is made in the panel's parent widget, and deleted with the
// wrapper.
class WzScriptQuickWidget : public WzScriptWidget
{
    Q_OBJECT

public:
    WzScriptQuickWidget(WzScriptUI *panel, const QString &path);
};
