#pragma once

#include "panels/propertiespanel.h"
#include "panels/wzobjectaccess.h"

class QWidget;

// Builds the panel the properties dock shows for pp; null for a panel this build does not
// have (and for PanelNone and PanelGeneral, which are no panels of their own).
QWidget *createPropertiesPanel(PropertiesPanel pp, const WzObjectProjectControllerSPtr &controller, QWidget *parent);
