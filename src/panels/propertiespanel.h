#pragma once

#include <QMetaType>

// The panels the properties dock can show. PanelGeneral stands for the panel tabs
// themselves, whatever tab is current.
enum PropertiesPanel {
    PanelNone = 0,
    PanelGeneral = 1,
    PanelProject = 2,
    PanelHotspot = 3,
    PanelUserData = 4,
    PanelViewingParameters = 5,
    PanelOutput = 6,
    PanelCrop = 7,
    PanelLevels = 8,
    PanelSharpen = 9,
    PanelMasks = 10,
    PanelTransformation = 11,
    PanelCapture = 12,
};
Q_DECLARE_METATYPE(PropertiesPanel)
