#pragma once

#include <QList>
#include <QString>

#include <optional>

// The numbers a skin stores for an action's type; keys and labels live in the skin
// vocabulary (skinActionTypeKeys, skinActionTypeLabels). Types the action editor does
// not offer stay here so that stored skins keep them.
enum class SkinActionType : int {
    None = 0,
    PanLeft = 1,
    PanRight = 2,
    TiltUp = 3,
    TiltDown = 4,
    ZoomIn = 5,
    ZoomOut = 6,
    GoToUrl = 7,
    OpenNextPanorama = 8,
    DefaultView = 9,
    MoveToDefaultView = 10,
    SetView = 11,
    MoveToView = 12,
    ToggleFullScreen = 13,
    EnterFullScreen = 14,
    ExitFullScreen = 15,
    SetElementPosition = 16,
    ChangeElementPosition = 17,
    ToggleElementPosition = 18,
    SetRelativePosition = 19,
    ChangeRelativePosition = 20,
    ScrollIntoView = 21,
    SetElementAngle = 22,
    ChangeElementAngle = 23,
    ToggleElementAngle = 24,
    StartAutoRotate = 25,
    StopAutoRotate = 26,
    ToggleAutoRotate = 27,
    SetElementScale = 28,
    ChangeElementScale = 29,
    ToggleElementScale = 30,
    SetElementAlpha = 31,
    ChangeElementAlpha = 32,
    ToggleElementAlpha = 33,
    HideElement = 34,
    ShowElement = 35,
    PlayVideo = 36,
    StopVideo = 37,
    PauseVideo = 38,
    FastForwardVideo = 39,
    RewindVideo = 40,
    StepForward = 41,
    StepBackward = 42,
    ToggleElementVisibility = 43,
    TriggerClick = 44,
    SetValue = 45,
    PlayMedia = 46,
    StopMedia = 47,
    PauseMedia = 48,
    PlayPauseMedia = 49,
    ActivateMedia = 50,
    SeekMedia = 51,
    VisibilityMedia = 52,
    SetMediaSpeed = 53,
    SetVolume = 54,
    ChangeVolume = 55,
    Mute = 56,
    Unmute = 57,
    ToggleMuted = 58,
    SetViewstate = 59,
    SetViewerMode = 60,
    SetPolygonMode = 61,
    SetVariableValue = 62,
    PlayStopMedia = 63,
    ChangeProjection = 64,
    PlayRestartAnimation = 65,
    SetLensflares = 66,
    SetPolygonColor = 67,
    ChangeMap = 68,
    MapZoomIn = 69,
    MapZoomOut = 70,
    ZoomBounds = 71,
    CenterNode = 72,
    SetFilterTag = 73,
    SetMapLayer = 74,
    SetTransition = 75,
    Gyro = 76,
    ScrollBy = 77,
    EnterVr = 78,
    ExitVr = 79,
    ToggleVr = 80,
    AddElement = 81,
    RemoveElement = 82,
    SetElementSize = 83,
    ChangeElementSize = 84,
    SetLanguage = 85,
    SetAutoRotateFilter = 86,
    SetZIndex = 87,
    MapSetZoom = 88,
    PlayResumeAnimation = 89,
    PauseAutoRotate = 90,
    ResumeAutoRotate = 91,
    StartAutoplayMedia = 92,
    VrSkinVisibility = 93,
    ChangeMargin = 94,
    SetZoom = 95,

    // Bound to player values; written by older skins, never offered.
    RotatePan = 1000,
    RotateTilt = 1001,
    RotateFov = 1002,
    ScaleXPan = 1003,
    ScaleYPan = 1004,
    ScaleXTilt = 1005,
    ScaleYTilt = 1006,
    ScaleXFov = 1007,
    ScaleYFov = 1008,
    MoveXPan = 1009,
    MoveYPan = 1010,
    MoveXTilt = 1011,
    MoveYTilt = 1012,
    MoveXFov = 1013,
    MoveYFov = 1014,
};

// The source event of an action (skinActionSourceKeys, skinActionSourceLabels).
enum class SkinActionSource : int {
    None = 0,
    Start = 1,
    ConfigLoaded = 2,
    MouseClick = 3,
    MouseDoubleClick = 4,
    Pressed = 5,
    MouseDown = 6,
    MouseUp = 7,
    MouseEnter = 8,
    MouseLeave = 9,
    MouseHover = 10,
    ImagesReady = 11,
    BeforeNodeChange = 12,
    TilesReady = 13,
    TilesRequested = 14,
    FullscreenEnter = 15,
    FullscreenExit = 16,
    Activate = 17,
    Deactivate = 18,
    VariableChanged = 19,
    NodeChanged = 20,
    MediaEnded = 21,
    PlayerStateChanged = 22,
    VrEnter = 23,
    VrExit = 24,
    PlayerMouseClick = 25,
    PlayerMouseDoubleClick = 26,
    PlayerMouseDown = 27,
    PlayerMouseUp = 28,
};

// Easing of an action's transition (skinTimingFunctionKeys, skinTimingFunctionLabels).
enum class SkinTimingFunction : int {
    Ease = 0,
    Linear = 1,
    EaseIn = 2,
    EaseOut = 3,
    EaseInOut = 4,
    Step = 5,
};

// What Set Variable Value does with its operand (skinVariableOperationLabels).
enum class SkinVariableOperation : int {
    Set = 0,
    Add = 1,
    Sub = 2,
    Mul = 3,
    Div = 4,
    Mod = 5,
    Max = 6,
    Min = 7,
    And = 8,
    Or = 9,
    Not = 10,
};

// What an action's target field names.
enum class ActionTargetKind {
    None,
    Element,         // any element ID, "_self" or "_parent"
    SettableElement, // an element whose value Set Value can change
    Media,           // a sound, video or animation ID or a built-in media name
    Variable,        // a skin variable name
};

// Marks a separator line in a category's "Type:" list.
inline constexpr int ActionTypeSeparator = -1;

// One entry of the editor's "Action:" box: a single type, or a category whose item data
// is the number of its first type and whose types fill the "Type:" box.
struct ActionBoxEntry
{
    int itemData;
    const char *categoryName; // untranslated, context "ActionEditor"; null for a single type
    QList<int> types;         // the category's types with separators; empty for a single type

    bool isCategory() const { return categoryName != nullptr; }
    // The text the box shows: the translated category name or the type's label.
    QString text() const;
};

// One entry of the editor's source box, in the order the box is filled.
struct ActionSourceBoxEntry
{
    SkinActionSource source;
    const char *submenu; // untranslated, context "ActionEditor"; null at the top level
};

namespace SkinActionCatalogue {

// The "Action:" box, in its order.
const QList<ActionBoxEntry> &actionBoxEntries();
// The entry whose item data is itemData, or null.
const ActionBoxEntry *actionBoxEntry(int itemData);
// The "Action:" entry the editor selects for a stored type: the type itself when the box
// lists it, else its category; nullopt when the editor has no place for it.
std::optional<int> actionBoxItemForType(int type);
// Whether the editor lets the user choose the type.
bool isOfferedType(int type);
ActionTargetKind targetKind(int type);

// The source box, in its order; sources not listed are not offered.
const QList<ActionSourceBoxEntry> &sourceBoxEntries();
bool isOfferedSource(int source);

// The operations a variable of the given type offers, in list order; nullopt where the
// editor leaves the list as it is (hotspot variables).
std::optional<QList<int>> variableOperationsFor(int variableType);

} // namespace SkinActionCatalogue
