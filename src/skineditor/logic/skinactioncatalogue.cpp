/*
 * Holds the fixed tables that decide what the action editor offers: the action box with its
 * categories, the source box, the kind of target an action type takes and the operations of a
 * variable type. Lookups take plain ints, so a number without an entry gets a fallback (nullopt,
 * null, false or None) and not an error. Two tables deal with categories and must be kept in step
 * when a type is added: the action box lists what can be chosen, while a hash maps stored types,
 * some of which cannot be chosen, to the category to open. The tables are function-local statics,
 * built on first use and constant afterwards, so references and pointers into them stay valid.
 */
#include "skineditor/logic/skinactioncatalogue.h"

#include "config/vocabulary/skinvocabulary.h"

#include <QCoreApplication>
#include <QHash>

namespace {

using T = SkinActionType;
constexpr int Sep = ActionTypeSeparator;

// An enum class does not convert to int by itself, while the box data and the hashes work on the
// stored numbers.
constexpr int n(T type)
{
    return static_cast<int>(type);
}

// Takes enumerators only. A list with separators, which are plain ints, has to be written out with
// n(), as Position / Size does below.
QList<int> numbers(std::initializer_list<T> types)
{
    QList<int> result;
    for (T type : types)
        result << n(type);
    return result;
}

// The order of the entries is the order of the box. A category repeats its item data as the first
// of its types; isOfferedType relies on this, because for a category it looks at the types alone.
// QT_TRANSLATE_NOOP only marks a name for extraction and leaves the source text in the table;
// ActionBoxEntry::text() translates it.
const QList<ActionBoxEntry> &buildActionBox()
{
    static const QList<ActionBoxEntry> entries = {
        {n(T::None), nullptr, {}},
        {n(T::PanLeft), QT_TRANSLATE_NOOP("ActionEditor", "Object Movement"),
         numbers({T::PanLeft, T::PanRight, T::TiltUp, T::TiltDown, T::ZoomIn, T::ZoomOut})},
        {n(T::SetViewstate), nullptr, {}},
        {n(T::SetViewerMode), QT_TRANSLATE_NOOP("ActionEditor", "Player Settings"),
         numbers({T::SetViewerMode, T::SetPolygonMode, T::SetPolygonColor, T::SetLanguage, T::ChangeMargin})},
        {n(T::EnterFullScreen), QT_TRANSLATE_NOOP("ActionEditor", "Fullscreen"),
         numbers({T::EnterFullScreen, T::ExitFullScreen, T::ToggleFullScreen})},
        {n(T::StartAutoRotate), QT_TRANSLATE_NOOP("ActionEditor", "Auto Rotate"),
         numbers(
             {T::StartAutoRotate, T::StopAutoRotate, T::ToggleAutoRotate, T::PauseAutoRotate, T::ResumeAutoRotate})},
        {n(T::DefaultView), QT_TRANSLATE_NOOP("ActionEditor", "View"),
         numbers({T::DefaultView, T::MoveToDefaultView, T::SetView, T::MoveToView, T::SetZoom})},
        {n(T::GoToUrl), nullptr, {}},
        {n(T::SetElementPosition),
         QT_TRANSLATE_NOOP("ActionEditor", "Position / Size"),
         {n(T::SetElementPosition), n(T::ChangeElementPosition), n(T::ToggleElementPosition), n(T::SetRelativePosition),
          n(T::ChangeRelativePosition), n(T::SetZIndex), Sep, n(T::ScrollIntoView), n(T::ScrollBy), Sep,
          n(T::SetElementSize), n(T::ChangeElementSize)}},
        {n(T::SetElementAngle), QT_TRANSLATE_NOOP("ActionEditor", "Angle"),
         numbers({T::SetElementAngle, T::ChangeElementAngle, T::ToggleElementAngle})},
        {n(T::ShowElement), QT_TRANSLATE_NOOP("ActionEditor", "Visibility"),
         numbers({T::ShowElement, T::HideElement, T::ToggleElementVisibility, T::AddElement, T::RemoveElement})},
        {n(T::SetElementAlpha), QT_TRANSLATE_NOOP("ActionEditor", "Alpha"),
         numbers({T::SetElementAlpha, T::ChangeElementAlpha, T::ToggleElementAlpha})},
        {n(T::SetElementScale), QT_TRANSLATE_NOOP("ActionEditor", "Scale"),
         numbers({T::SetElementScale, T::ChangeElementScale, T::ToggleElementScale})},
        {n(T::TriggerClick), nullptr, {}},
        {n(T::SetValue), nullptr, {}},
        {n(T::PlayMedia), QT_TRANSLATE_NOOP("ActionEditor", "Media"),
         numbers({T::PlayMedia, T::PauseMedia, T::StopMedia, T::PlayPauseMedia, T::PlayStopMedia, T::SeekMedia,
                  T::ActivateMedia, T::VisibilityMedia, T::SetMediaSpeed, T::StartAutoplayMedia})},
        {n(T::SetVolume), QT_TRANSLATE_NOOP("ActionEditor", "Volume"),
         numbers({T::SetVolume, T::ChangeVolume, T::Mute, T::Unmute, T::ToggleMuted})},
        {n(T::SetVariableValue), nullptr, {}},
    };
    return entries;
}

// The category the editor opens for a stored type that is not an entry itself. Some
// types open a category whose "Type:" list does not hold them (VR under Fullscreen,
// animations under Auto Rotate): the category is selected and no type in it.
const QHash<int, int> &storedTypeCategories()
{
    // Written by category, then inverted to one hash entry per member: ToggleVr (80) gives
    // EnterFullScreen (14). A category's own first type is not among its members here;
    // actionBoxItemForType finds it through the action box instead.
    static const QHash<int, int> categories = [] {
        const QList<std::pair<T, QList<T>>> groups = {
            {T::PanLeft, {T::PanRight, T::TiltUp, T::TiltDown, T::ZoomIn, T::ZoomOut}},
            {T::DefaultView, {T::MoveToDefaultView, T::SetView, T::MoveToView, T::SetZoom}},
            {T::EnterFullScreen,
             {T::ToggleFullScreen, T::ExitFullScreen, T::EnterVr, T::ExitVr, T::ToggleVr, T::VrSkinVisibility}},
            {T::SetElementPosition,
             {T::ChangeElementPosition, T::ToggleElementPosition, T::SetRelativePosition, T::ChangeRelativePosition,
              T::ScrollIntoView, T::ScrollBy, T::SetElementSize, T::ChangeElementSize, T::SetZIndex}},
            {T::SetElementAngle, {T::ChangeElementAngle, T::ToggleElementAngle}},
            {T::StartAutoRotate,
             {T::StopAutoRotate, T::ToggleAutoRotate, T::PlayRestartAnimation, T::SetAutoRotateFilter,
              T::PlayResumeAnimation, T::PauseAutoRotate, T::ResumeAutoRotate}},
            {T::SetElementScale, {T::ChangeElementScale, T::ToggleElementScale}},
            {T::SetElementAlpha, {T::ChangeElementAlpha, T::ToggleElementAlpha}},
            {T::ShowElement, {T::HideElement, T::ToggleElementVisibility, T::AddElement, T::RemoveElement}},
            {T::PlayMedia,
             {T::StopMedia, T::PauseMedia, T::PlayPauseMedia, T::ActivateMedia, T::SeekMedia, T::VisibilityMedia,
              T::SetMediaSpeed, T::PlayStopMedia, T::StartAutoplayMedia}},
            {T::SetVolume, {T::ChangeVolume, T::Mute, T::Unmute, T::ToggleMuted}},
            {T::SetViewerMode,
             {T::SetPolygonMode, T::SetLensflares, T::SetPolygonColor, T::SetTransition, T::Gyro, T::SetLanguage,
              T::ChangeMargin}},
        };
        QHash<int, int> result;
        // A type listed in two groups would end up in the later one, since insert replaces the
        // value of an existing key.
        for (const auto &[category, members] : groups) {
            for (T member : members)
                result.insert(n(member), n(category));
        }
        return result;
    }();
    return categories;
}

// Types without an entry count as having no target. The category in the box does not decide this:
// StartAutoplayMedia stands under Media there but has no kind here. A new type whose target field
// names something therefore needs an entry here as well as in the box.
const QHash<int, ActionTargetKind> &targetKinds()
{
    static const QHash<int, ActionTargetKind> kinds = [] {
        QHash<int, ActionTargetKind> result;
        for (T type : {T::SetElementPosition,
                       T::ChangeElementPosition,
                       T::ToggleElementPosition,
                       T::SetRelativePosition,
                       T::ChangeRelativePosition,
                       T::ScrollIntoView,
                       T::SetElementAngle,
                       T::ChangeElementAngle,
                       T::ToggleElementAngle,
                       T::SetElementScale,
                       T::ChangeElementScale,
                       T::ToggleElementScale,
                       T::SetElementAlpha,
                       T::ChangeElementAlpha,
                       T::ToggleElementAlpha,
                       T::HideElement,
                       T::ShowElement,
                       T::ToggleElementVisibility,
                       T::TriggerClick,
                       T::ScrollBy,
                       T::AddElement,
                       T::RemoveElement,
                       T::SetElementSize,
                       T::ChangeElementSize,
                       T::SetZIndex})
            result.insert(n(type), ActionTargetKind::Element);
        for (T type : {T::PlayMedia, T::StopMedia, T::PauseMedia, T::PlayPauseMedia, T::ActivateMedia, T::SeekMedia,
                       T::VisibilityMedia, T::SetMediaSpeed, T::SetVolume, T::ChangeVolume, T::Mute, T::Unmute,
                       T::ToggleMuted, T::PlayStopMedia})
            result.insert(n(type), ActionTargetKind::Media);
        result.insert(n(T::SetValue), ActionTargetKind::SettableElement);
        result.insert(n(T::SetVariableValue), ActionTargetKind::Variable);
        return result;
    }();
    return kinds;
}

using S = SkinActionSource;

} // namespace

// Translates at each call, so the static table holds no language and the text follows the
// translator installed at that moment. A single type takes its label from the vocabulary by its
// number.
QString ActionBoxEntry::text() const
{
    if (isCategory())
        return QCoreApplication::translate("ActionEditor", categoryName);
    return skinActionTypeLabels.value(itemData);
}

namespace SkinActionCatalogue {

const QList<ActionBoxEntry> &actionBoxEntries()
{
    return buildActionBox();
}

// Compares item data only, so a type that merely sits inside a category is not found: PanLeft (1)
// gives the Object Movement entry, PanRight (2) gives null. The pointer leads into the static
// list; the caller does not own it.
const ActionBoxEntry *actionBoxEntry(int itemData)
{
    for (const ActionBoxEntry &entry : actionBoxEntries()) {
        if (entry.itemData == itemData)
            return &entry;
    }
    return nullptr;
}

// PanRight (2) is in the hash and gives 1. PanLeft (1) is not, but it is the item data of an entry
// and gives itself, as single types like GoToUrl (7) do. OpenNextPanorama (8) is in neither table
// and gives nullopt. No number is in both tables, so the order of the two lookups does not change
// the result.
std::optional<int> actionBoxItemForType(int type)
{
    if (const auto it = storedTypeCategories().constFind(type); it != storedTypeCategories().cend())
        return it.value();
    if (actionBoxEntry(type))
        return type;
    return std::nullopt;
}

// Stricter than actionBoxItemForType: EnterVr (78) opens the Fullscreen category but is not among
// its types, so the answer for it is false.
bool isOfferedType(int type)
{
    for (const ActionBoxEntry &entry : actionBoxEntries()) {
        if (entry.isCategory() ? entry.types.contains(type) : entry.itemData == type)
            return true;
    }
    return false;
}

ActionTargetKind targetKind(int type)
{
    return targetKinds().value(type, ActionTargetKind::None);
}

// The entries of one submenu stand next to each other and share one pointer to its untranslated
// name. Sources left out, such as NodeChanged (20) or VrEnter (23), can still be stored in a skin;
// they are just not offered.
const QList<ActionSourceBoxEntry> &sourceBoxEntries()
{
    static const char *const moreMouse = QT_TRANSLATE_NOOP("ActionEditor", "More Mouse Actions");
    static const char *const activation = QT_TRANSLATE_NOOP("ActionEditor", "Activation");
    static const char *const fullscreen = QT_TRANSLATE_NOOP("ActionEditor", "Fullscreen");
    static const char *const tiles = QT_TRANSLATE_NOOP("ActionEditor", "Tiles");
    static const QList<ActionSourceBoxEntry> entries = {
        {S::None, nullptr},
        {S::MouseClick, nullptr},
        {S::MouseDoubleClick, moreMouse},
        {S::Pressed, moreMouse},
        {S::MouseHover, moreMouse},
        {S::MouseDown, moreMouse},
        {S::MouseUp, moreMouse},
        {S::MouseEnter, moreMouse},
        {S::MouseLeave, moreMouse},
        {S::Activate, activation},
        {S::Deactivate, activation},
        {S::MediaEnded, nullptr},
        {S::Start, nullptr},
        {S::ConfigLoaded, nullptr},
        {S::ImagesReady, nullptr},
        {S::FullscreenEnter, fullscreen},
        {S::FullscreenExit, fullscreen},
        {S::TilesRequested, tiles},
        {S::TilesReady, tiles},
        {S::PlayerStateChanged, nullptr},
        {S::VariableChanged, nullptr},
    };
    return entries;
}

// Converts the entry to int and not the argument to the enum, so a stored number without an
// enumerator is simply not found.
bool isOfferedSource(int source)
{
    for (const ActionSourceBoxEntry &entry : sourceBoxEntries()) {
        if (static_cast<int>(entry.source) == source)
            return true;
    }
    return false;
}

std::optional<QList<int>> variableOperationsFor(int variableType)
{
    using O = SkinVariableOperation;
    // The counterpart of numbers() for operations, as that one takes action types only.
    const auto list = [](std::initializer_list<O> operations) {
        QList<int> result;
        for (O operation : operations)
            result << static_cast<int>(operation);
        return result;
    };
    switch (variableType) {
    case SkinVariableText:
        return list({O::Set, O::Add, O::Sub});
    case SkinVariableNumber:
        // The order is not numeric: Min (7) comes before Max (6), so the result is 0 to 5, then 7,
        // 6. A position in the list must not be taken for the number of the operation; for a
        // boolean variable, position 1 is And (8).
        return list({O::Set, O::Add, O::Sub, O::Mul, O::Div, O::Mod, O::Min, O::Max});
    case SkinVariableBoolean:
        return list({O::Set, O::And, O::Or, O::Not});
    default:
        return std::nullopt;
    }
}

} // namespace SkinActionCatalogue
