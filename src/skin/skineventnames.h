/*
 * Defines the fixed texts that serve as keys for script code, first as named constants and then as
 * a table that can be looped over. One kind of key cannot be a constant because it ends in a
 * variable's name, so a function builds it from a prefix held among the constants. The constants
 * and the table are tied together only by hand: a new constant has to be entered in both. Two
 * texts occur under two names each, so the 54 table entries hold 52 different texts.
 */
#pragma once

#include <QLatin1String>
#include <QString>

#include <array>

// The names under which generated skin script code is collected: the element script
// writers add code under these keys and the skin script generator reads it back under
// the same ones. Texts are compared exactly.
namespace SkinEvent {
// The constants are views of string literals, which live as long as the program, so they can be
// copied freely and cost no allocation until one is turned into a QString. Being inline, each is a
// single object however many sources include the header.
inline constexpr QLatin1String Activate("activate");
inline constexpr QLatin1String AutorotateChanged("autorotatechanged");
// This text ends in the whole of "changenode", so keys have to be compared in full; a search for a
// part of the text would mix up the two.
inline constexpr QLatin1String BeforeChangeNode("beforechangenode");
inline constexpr QLatin1String ChangeNode("changenode");
inline constexpr QLatin1String Click("click");
inline constexpr QLatin1String ClonerChanged("clonerchanged");
// The c_ at the front makes this a different key from ChangeNode: code stored under "c_changenode"
// is not found by a lookup of "changenode", and the other way round.
inline constexpr QLatin1String ClonerChangeNode("c_changenode");
// Kept apart from SizeChanged, "sizechanged", by the same prefix.
inline constexpr QLatin1String ClonerSizeChanged("c_sizechanged");
// Differs from Timer, "_timer", only by the leading c, so dropping that letter would put code into
// the other section.
inline constexpr QLatin1String ClonerTimer("c_timer");
inline constexpr QLatin1String Deactivate("deactivate");
inline constexpr QLatin1String DblClick("dblclick");
inline constexpr QLatin1String FullscreenEnter("fullscreenenter");
inline constexpr QLatin1String FullscreenExit("fullscreenexit");
inline constexpr QLatin1String GyroAvailable("gyroavailable");
inline constexpr QLatin1String GyroChanged("gyrochanged");
inline constexpr QLatin1String HasTouch("hastouch");
inline constexpr QLatin1String HsProxyClick("hsproxyclick");
inline constexpr QLatin1String HsProxyDblClick("hsproxydblclick");
inline constexpr QLatin1String HsProxyOut("hsproxyout");
inline constexpr QLatin1String HsProxyOver("hsproxyover");
inline constexpr QLatin1String ImagesReady("imagesready");
// The leading underscore belongs to the key: "init" without it would be another key, and
// "viewerinit" is a separate one too.
inline constexpr QLatin1String Init("_init");         // a code section, not an event
inline constexpr QLatin1String LateInit("_lateinit"); // a code section
inline constexpr QLatin1String ConfigLoaded("configloaded");
// HandlerTilesReady below has the same text, so a change to one must be made to the other, or code
// added under one name is no longer found under the other.
inline constexpr QLatin1String TilesReady("tilesready");
inline constexpr QLatin1String MediaEnded("mediaended");
inline constexpr QLatin1String MouseDown("mousedown");
inline constexpr QLatin1String MouseOver("mouseover");
inline constexpr QLatin1String MouseHover("mousehover");
inline constexpr QLatin1String MouseMove("mousemove");
inline constexpr QLatin1String MouseOut("mouseout");
inline constexpr QLatin1String MouseUp("mouseup");
inline constexpr QLatin1String PlayerClick("playerclick");
inline constexpr QLatin1String PlayerDblClick("playerdblclick");
inline constexpr QLatin1String PlayerDown("playerdown");
inline constexpr QLatin1String PlayerStateChanged("playerstatechanged");
inline constexpr QLatin1String PlayerUp("playerup");
inline constexpr QLatin1String PolymodeChanged("polymodechanged");
inline constexpr QLatin1String PositionChanged("positionchanged");
inline constexpr QLatin1String Pressed("pressed");
inline constexpr QLatin1String ProjectionChanged("projectionchanged");
// Shares its text with HandlerTilesRequested and has to change together with it.
inline constexpr QLatin1String TilesRequested("tilesrequested");
// The same texts again, used by the generator's handler writer: a lookup by text
// finds the code of either.
inline constexpr QLatin1String HandlerTilesReady("tilesready");
// With its neighbour above, this puts a text into the table a second time. A loop over the table
// that handles each entry therefore meets "tilesready" and "tilesrequested" twice, unless it skips
// texts already seen.
inline constexpr QLatin1String HandlerTilesRequested("tilesrequested");
inline constexpr QLatin1String Timer("_timer"); // a code section
inline constexpr QLatin1String TouchEnd("touchend");
inline constexpr QLatin1String SizeChanged("sizechanged");
// The table holds just this bare prefix, so a full key such as "varchanged_door" equals no table
// entry; recognising one takes a test of how the text starts.
inline constexpr QLatin1String VarChangedPrefix("varchanged_"); // followed by the variable's name
inline constexpr QLatin1String ViewModeChanged("viewmodechanged");
inline constexpr QLatin1String ViewerInit("viewerinit");
inline constexpr QLatin1String ChangeVisitedNodes("changevisitednodes");
inline constexpr QLatin1String VrChanged("vrchanged");
inline constexpr QLatin1String EnterVr("entervr");
// A constant added to this list also needs an entry in the table below and a higher array size.
// With more entries than the size the table does not compile, but with fewer it does, and the
// places left over at the end become empty names.
inline constexpr QLatin1String ExitVr("exitvr");
} // namespace SkinEvent

// Every name above, in one table.
inline constexpr std::array<QLatin1String, 54> skinEventNames{SkinEvent::Activate,
                                                              SkinEvent::AutorotateChanged,
                                                              SkinEvent::BeforeChangeNode,
                                                              SkinEvent::ChangeNode,
                                                              SkinEvent::Click,
                                                              SkinEvent::ClonerChanged,
                                                              SkinEvent::ClonerChangeNode,
                                                              SkinEvent::ClonerSizeChanged,
                                                              SkinEvent::ClonerTimer,
                                                              SkinEvent::Deactivate,
                                                              SkinEvent::DblClick,
                                                              SkinEvent::FullscreenEnter,
                                                              SkinEvent::FullscreenExit,
                                                              SkinEvent::GyroAvailable,
                                                              SkinEvent::GyroChanged,
                                                              SkinEvent::HasTouch,
                                                              SkinEvent::HsProxyClick,
                                                              SkinEvent::HsProxyDblClick,
                                                              SkinEvent::HsProxyOut,
                                                              SkinEvent::HsProxyOver,
                                                              SkinEvent::ImagesReady,
                                                              SkinEvent::Init,
                                                              SkinEvent::LateInit,
                                                              SkinEvent::ConfigLoaded,
                                                              SkinEvent::TilesReady,
                                                              SkinEvent::MediaEnded,
                                                              SkinEvent::MouseDown,
                                                              SkinEvent::MouseOver,
                                                              SkinEvent::MouseHover,
                                                              SkinEvent::MouseMove,
                                                              SkinEvent::MouseOut,
                                                              SkinEvent::MouseUp,
                                                              SkinEvent::PlayerClick,
                                                              SkinEvent::PlayerDblClick,
                                                              SkinEvent::PlayerDown,
                                                              SkinEvent::PlayerStateChanged,
                                                              SkinEvent::PlayerUp,
                                                              SkinEvent::PolymodeChanged,
                                                              SkinEvent::PositionChanged,
                                                              SkinEvent::Pressed,
                                                              SkinEvent::ProjectionChanged,
                                                              SkinEvent::TilesRequested,
                                                              SkinEvent::HandlerTilesReady,
                                                              SkinEvent::HandlerTilesRequested,
                                                              SkinEvent::Timer,
                                                              SkinEvent::TouchEnd,
                                                              SkinEvent::SizeChanged,
                                                              SkinEvent::VarChangedPrefix,
                                                              SkinEvent::ViewModeChanged,
                                                              SkinEvent::ViewerInit,
                                                              SkinEvent::ChangeVisitedNodes,
                                                              SkinEvent::VrChanged,
                                                              SkinEvent::EnterVr,
                                                              SkinEvent::ExitVr};

// The key of the code run when the skin variable of that name changes.
inline QString skinVariableChangedEvent(const QString &variableName)
{
    // The name is appended as it stands, with its case and any spaces kept, so both the side that
    // stores and the side that looks up must pass the same spelling. For "door" the result is
    // "varchanged_door", while "Door" gives a different key. An empty name gives the bare prefix.
    return SkinEvent::VarChangedPrefix + variableName;
}
