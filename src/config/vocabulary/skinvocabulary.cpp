/*
 * Fills the lookup tables that turn numeric ids of skin settings into stored keys, translated
 * labels, script texts and browser key codes. The constant rows in the unnamed namespace are the
 * source data; fillSkinVocabulary() hands them to SkinVocabularyWriter, which builds maps from
 * them and assigns these to the global tables. Keys and script texts are the same in every
 * language, while labels go through the translator at the moment of filling. The tables are
 * therefore empty until the first call, and labels follow a language change only when the function
 * runs again.
 */
#include "config/vocabulary/skinvocabulary.h"

#include <QCoreApplication>

#include <initializer_list>

// These globals start empty, so a lookup made before fillSkinVocabulary() has run finds no entry.
// Where a vocabulary has both a key table and a label table, one set of rows feeds both, so an id
// means the same thing in each. This table holds a list of keys for each id instead of a single
// one, because four action types have two spellings.
SkinMultiKeyTable skinActionTypeKeys;
SkinTextTable skinActionTypeLabels;
SkinKeyTable skinActionSourceKeys;
SkinTextTable skinActionSourceLabels;
// There is no key table beside this one, as the operation rows carry no keys. Ids 0 to 5 come from
// plain labels and ids 6 to 10 from composed ones, which are added to the table after the first
// group is in place.
SkinTextTable skinVariableOperationLabels;
SkinTextTable skinAnimationTimingLabels;
SkinKeyTable skinTimingFunctionKeys;
// Shares its ids with skinTimingFunctionKeys, but the two texts are not interchangeable: id 2 has
// the key "easein" and the CSS name "ease-in", and id 5 has "step" and "step-end".
SkinTextTable skinTimingFunctionCssNames;
SkinTextTable skinTimingFunctionLabels;
SkinKeyTable skinModifierTypeKeys;
SkinKeyTable skinModifierSourceKeys;
SkinKeyTable skinLogicPropertyKeys;
SkinTextTable skinLogicPropertyLabels;
SkinKeyTable skinLogicTriggerKeys;
SkinTextTable skinLogicTriggerLabels;
SkinKeyTable skinLogicComparisonKeys;
SkinTextTable skinLogicComparisonLabels;
// Shares its ids with the comparison keys and labels. Ids 0 to 5 give a symbol that can stand
// between two operands, while ids 6 to 10 give a word such as "contain", so a user of this table
// has to treat the two groups differently.
SkinTextTable skinLogicComparisonOperators;
SkinKeyTable skinLogicOperatorKeys;
SkinTextTable skinLogicOperatorLabels;
// Some ids share one event name: 18 and 20 are both "mouseover", 19 and 21 both "mousedown", 10
// and 22 both "changenode". The way from id to name is unique, the way back is not, and collecting
// the names of several ids can yield duplicates.
SkinTextTable skinPlayerEventNames;
SkinKeyTable skinVariableTypeKeys;
SkinTextTable skinVariableTypeLabels;
SkinKeyTable skinVariablePropertyTypeKeys;
SkinKeyTable skinElementTypeKeys;
SkinKeyTable skinUnitKeys;
SkinKeyTable skinScrollbarVisibilityKeys;
SkinKeyTable skinScalingKeys;
SkinKeyTable skinClonerDirectionKeys;
SkinKeyTable skinClonerSourceKeys;
SkinTextTable skinClonerSourceLabels;
SkinKeyTable skinTimerTypeKeys;
SkinKeyTable skinTimerRepeatKeys;
SkinKeyTable skinFontWeightKeys;
SkinKeyTable skinCursorKeys;
SkinTextTable skinCursorLabels;
SkinKeyTable skinVideoTypeKeys;
SkinTextTable skinVideoTypeLabels;
SkinKeyTable skinVideoHotspotTypeKeys;
SkinKeyTable skinLottieHoverActionKeys;
SkinTextTable skinLottieHoverActionLabels;
SkinKeyTable skinExternalFileTypeKeys;
SkinTextTable skinExternalFileTypeLabels;
SkinKeyTable skinColorCategoryKeys;
SkinTextTable skinOperatingSystemLabels;
SkinTextTable skinBrowserLabels;
SkinTextTable skinBrowserThemeLabels;
// Indexed by Qt::Key values, not by row numbers, and so is the name table below. The two do not
// cover the same keys: a key may have a code without a name or a name without a code, so finding
// it in one says nothing about the other.
SkinKeyCodeTable skinBrowserKeyCodes;
SkinTextTable skinBrowserKeyNames;
SkinTextTable skinElementWarningTexts;
SkinTextTable skinVariableWarningTexts;
// Maps the position in the menu to a key string; the two tables below are indexed by that string.
// A colour is thus reached in two steps: position 1 gives "orange", and "orange" gives "#ffc427"
// or the translated label.
SkinTextTable skinTagColorKeys;
SkinNamedTextTable skinTagColorValues;
SkinNamedTextTable skinTagColorLabels;

namespace {

// One id with its stored key, its English label or its script text; either may be absent.
struct Row
{
    // Becomes the map key in each table filled from the row. Two rows with the same id in one list
    // would not be reported: the later one replaces the earlier.
    int id;
    // With nullptr here setKeys() skips the row, so the id is missing from the key table instead
    // of having an empty key. Written in Latin-1, in practice plain ASCII.
    const char *key;
    // The default lets lists without labels write short rows such as {1, "rotate"}. setLabels()
    // skips a null text, but setTexts() does not check for it, so a list meant for setTexts()
    // needs a text in each row.
    const char *text = nullptr;
};
using Rows = std::initializer_list<Row>;

// Has its own row type because Row has room for one key only. It must stay an aggregate: the
// strings behind the nested initializer_list live as long as the array only because the braces
// initialise the member directly. With a constructor taking the list, they would end with the
// initialisation and leave the member dangling.
struct ActionTypeRow
{
    int id;
    // The order is kept in the table, so the first key stays first in the resulting list. For id
    // 13 that is "togglefullscreen", followed by "tooglefullscreen".
    std::initializer_list<const char *> keys;
    // May be nullptr: the action type then has keys but no entry among the labels, as with ids 41,
    // 42 and the block from 1000 on.
    const char *label;
};

// The composed operation labels are translated with the symbol already in place.
struct OperationTemplate
{
    // Lies above the ids of variableOperations, because these entries are inserted into the same
    // table and an id used twice would overwrite the plain label.
    int id;
    // Contains the marker %1, which QString::arg() replaces with the symbol. The composed string,
    // not this pattern, is what the translator is asked for.
    const char *pattern;
    // A single UTF-16 unit, so only characters up to U+FFFF fit; one beyond that would need a
    // surrogate pair and a string instead.
    char16_t symbol;
};

// One row can feed two tables, the browser codes and the browser names, and either part can be
// left out. F1 to F12 have no rows, as fillKeyboard() computes them.
struct KeyboardRow
{
    int qtKey;
    int browserCode; // NoBrowserCode when the browser has none
    // The name a browser reports for the key, which can differ from Qt's: Qt::Key_Left is
    // "ArrowLeft" and Qt::Key_Return is "Enter". With nullptr the key gets no entry among the
    // names.
    const char *name;
};
// Marks a missing code and keeps the row out of the code table. It has to stay a value that no
// real key code uses; the codes in the rows are all positive.
constexpr int NoBrowserCode = -1;

// The id of a tag colour is not written down: it is the position of the row. Inserting or moving a
// row renumbers those behind it, while the key strings stay the same.
struct TagColorRow
{
    // Links the three tag colour tables and therefore has to be unique. A repeated key would
    // appear twice in the menu order, but the value and label of the later row would replace those
    // of the earlier.
    const char *key;
    // Copied into the table as text and not parsed here, so a mistyped colour would only show up
    // where the text is turned into a colour.
    const char *color;
    const char *label;
};

// QT_TRANSLATE_NOOP only marks a text for collection and leaves the plain literal, so the context
// has to be given again when the label is translated. Labels are not unique: ids 5 and 69 are both
// "Zoom In", ids 88 and 95 both "Set Zoom". An action can therefore be told by its id or key, but
// not by its label. Ids run from 0 to 95 and continue at 1000, so they cannot serve as an index
// into the array.
const ActionTypeRow actionTypes[] = {
    {0, {"none"}, QT_TRANSLATE_NOOP("Action Type", "None")},
    {1, {"panleft"}, QT_TRANSLATE_NOOP("Action Type", "Pan Left")},
    {2, {"panright"}, QT_TRANSLATE_NOOP("Action Type", "Pan Right")},
    {3, {"tiltup"}, QT_TRANSLATE_NOOP("Action Type", "Tilt Up")},
    {4, {"tiltdown"}, QT_TRANSLATE_NOOP("Action Type", "Tilt Down")},
    {5, {"zoomin"}, QT_TRANSLATE_NOOP("Action Type", "Zoom In")},
    {6, {"zoomout"}, QT_TRANSLATE_NOOP("Action Type", "Zoom Out")},
    {7, {"gotourl"}, QT_TRANSLATE_NOOP("Action Type", "Go to URL")},
    {8, {"gotonext"}, QT_TRANSLATE_NOOP("Action Type", "Open Next Panorama")},
    {9, {"home"}, QT_TRANSLATE_NOOP("Action Type", "Default View")},
    {10, {"movehome"}, QT_TRANSLATE_NOOP("Action Type", "Move to Default View")},
    {11, {"setview"}, QT_TRANSLATE_NOOP("Action Type", "Set View")},
    {12, {"moveto"}, QT_TRANSLATE_NOOP("Action Type", "Move to View")},
    {13, {"togglefullscreen", "tooglefullscreen"}, QT_TRANSLATE_NOOP("Action Type", "Toggle Full Screen")},
    {14, {"enterfullscreen"}, QT_TRANSLATE_NOOP("Action Type", "Enter Full Screen")},
    {15, {"exitfullscreen"}, QT_TRANSLATE_NOOP("Action Type", "Exit Full Screen")},
    {16, {"setposition"}, QT_TRANSLATE_NOOP("Action Type", "Set Element Position")},
    {17, {"changeposition"}, QT_TRANSLATE_NOOP("Action Type", "Change Element Position")},
    {18, {"toggleposition", "toogleposition"}, QT_TRANSLATE_NOOP("Action Type", "Toggle Element Position")},
    {19, {"setrelativeposition"}, QT_TRANSLATE_NOOP("Action Type", "Set Relative Position")},
    {20, {"changerelativeposition"}, QT_TRANSLATE_NOOP("Action Type", "Change Relative Position")},
    {21, {"scrollintoview"}, QT_TRANSLATE_NOOP("Action Type", "Scroll Into View")},
    {22, {"setrotation"}, QT_TRANSLATE_NOOP("Action Type", "Set Element Angle")},
    {23, {"changerotation"}, QT_TRANSLATE_NOOP("Action Type", "Change Element Angle")},
    {24, {"togglerotation"}, QT_TRANSLATE_NOOP("Action Type", "Toggle Element Angle")},
    {25, {"startautorotate"}, QT_TRANSLATE_NOOP("Action Type", "Start Auto Rotate")},
    {26, {"stopautorotate"}, QT_TRANSLATE_NOOP("Action Type", "Stop Auto Rotate")},
    {27, {"toggleautorotate", "toogleautorotate"}, QT_TRANSLATE_NOOP("Action Type", "Toggle Auto Rotate")},
    {28, {"setscale"}, QT_TRANSLATE_NOOP("Action Type", "Set Element Scale")},
    {29, {"changescale"}, QT_TRANSLATE_NOOP("Action Type", "Change Element Scale")},
    {30, {"togglescale"}, QT_TRANSLATE_NOOP("Action Type", "Toggle Element Scale")},
    {31, {"setalpha"}, QT_TRANSLATE_NOOP("Action Type", "Set Element Alpha")},
    {32, {"changealpha"}, QT_TRANSLATE_NOOP("Action Type", "Change Element Alpha")},
    {33, {"togglealpha"}, QT_TRANSLATE_NOOP("Action Type", "Toggle Element Alpha")},
    {34, {"hide"}, QT_TRANSLATE_NOOP("Action Type", "Hide Element")},
    {35, {"show"}, QT_TRANSLATE_NOOP("Action Type", "Show Element")},
    {36, {"play"}, QT_TRANSLATE_NOOP("Action Type", "Play Video")},
    {37, {"stop"}, QT_TRANSLATE_NOOP("Action Type", "Stop Video")},
    {38, {"pause"}, QT_TRANSLATE_NOOP("Action Type", "Pause Video")},
    {39, {"forward"}, QT_TRANSLATE_NOOP("Action Type", "Fast Forward Video")},
    {40, {"rewind"}, QT_TRANSLATE_NOOP("Action Type", "Rewind Video")},
    {41, {"stepforward"}, nullptr},
    {42, {"stepbackward"}, nullptr},
    {43, {"togglevisible", "tooglevisible"}, QT_TRANSLATE_NOOP("Action Type", "Toggle Element Visibility")},
    {44, {"triggerclick"}, QT_TRANSLATE_NOOP("Action Type", "Trigger Click")},
    {45, {"settext"}, QT_TRANSLATE_NOOP("Action Type", "Set Value")},
    {46, {"playsound"}, QT_TRANSLATE_NOOP("Action Type", "Play Media")},
    {47, {"stopsound"}, QT_TRANSLATE_NOOP("Action Type", "Stop Media")},
    {48, {"pausesound"}, QT_TRANSLATE_NOOP("Action Type", "Pause Media")},
    {49, {"playpausesound"}, QT_TRANSLATE_NOOP("Action Type", "Play/Pause Media")},
    {50, {"activatesound"}, QT_TRANSLATE_NOOP("Action Type", "Activate Media")},
    {51, {"seeksound"}, QT_TRANSLATE_NOOP("Action Type", "Seek Media")},
    {52, {"mediavisibility"}, QT_TRANSLATE_NOOP("Action Type", "Visibility Media")},
    {53, {"mediaspeed"}, QT_TRANSLATE_NOOP("Action Type", "Set Media Speed")},
    {54, {"setvolume"}, QT_TRANSLATE_NOOP("Action Type", "Set Volume")},
    {55, {"changevolume"}, QT_TRANSLATE_NOOP("Action Type", "Change Volume")},
    {56, {"mute"}, QT_TRANSLATE_NOOP("Action Type", "Mute")},
    {57, {"unmute"}, QT_TRANSLATE_NOOP("Action Type", "Unmute")},
    {58, {"togglemuted"}, QT_TRANSLATE_NOOP("Action Type", "Toggle Muted")},
    {59, {"changeviewstate"}, QT_TRANSLATE_NOOP("Action Type", "Set Viewstate")},
    {60, {"changeviewermode"}, QT_TRANSLATE_NOOP("Action Type", "Set Viewer Mode")},
    {61, {"changepolygonmode"}, QT_TRANSLATE_NOOP("Action Type", "Set Polygon Mode")},
    {62, {"setvariablevalue"}, QT_TRANSLATE_NOOP("Action Type", "Set Variable Value")},
    {63, {"playstopsound"}, QT_TRANSLATE_NOOP("Action Type", "Play/Stop Media")},
    {64, {"changeprojection"}, QT_TRANSLATE_NOOP("Action Type", "Change Projection")},
    {65, {"startanimation"}, QT_TRANSLATE_NOOP("Action Type", "Play/Restart Animation")},
    {66, {"lensflares"}, QT_TRANSLATE_NOOP("Action Type", "Set Lensflares")},
    {67, {"changepolygoncolor"}, QT_TRANSLATE_NOOP("Action Type", "Set Polygon Color")},
    {68, {"changemap"}, QT_TRANSLATE_NOOP("Action Type", "Change Map")},
    {69, {"mapzoomin"}, QT_TRANSLATE_NOOP("Action Type", "Zoom In")},
    {70, {"mapzoomout"}, QT_TRANSLATE_NOOP("Action Type", "Zoom Out")},
    {71, {"mapzoombounds"}, QT_TRANSLATE_NOOP("Action Type", "Zoom Bounds")},
    {72, {"centernode"}, QT_TRANSLATE_NOOP("Action Type", "Center Node")},
    {73, {"mapsetfilter"}, QT_TRANSLATE_NOOP("Action Type", "Set Filter Tag")},
    {74, {"mapsetlayer"}, QT_TRANSLATE_NOOP("Action Type", "Set Map Layer")},
    {75, {"transition"}, QT_TRANSLATE_NOOP("Action Type", "Set Transition")},
    {76, {"gyro"}, QT_TRANSLATE_NOOP("Action Type", "Gyro")},
    {77, {"scrollby"}, QT_TRANSLATE_NOOP("Action Type", "Scroll By")},
    {78, {"entervr"}, QT_TRANSLATE_NOOP("Action Type", "Enter VR")},
    {79, {"exitvr"}, QT_TRANSLATE_NOOP("Action Type", "Exit VR")},
    {80, {"togglevr"}, QT_TRANSLATE_NOOP("Action Type", "Toggle VR")},
    {81, {"add"}, QT_TRANSLATE_NOOP("Action Type", "Add Element")},
    {82, {"remove"}, QT_TRANSLATE_NOOP("Action Type", "Remove Element")},
    {83, {"setsize"}, QT_TRANSLATE_NOOP("Action Type", "Set Element Size")},
    {84, {"changesize"}, QT_TRANSLATE_NOOP("Action Type", "Change Element Size")},
    {85, {"changelanguage"}, QT_TRANSLATE_NOOP("Action Type", "Set Language")},
    {86, {"setautorotatefilter"}, QT_TRANSLATE_NOOP("Action Type", "Set Auto Rotate Filter")},
    {87, {"setzindex"}, QT_TRANSLATE_NOOP("Action Type", "Set Z-Index")},
    {88, {"mapsetzoom"}, QT_TRANSLATE_NOOP("Action Type", "Set Zoom")},
    {89, {"resumeanimation"}, QT_TRANSLATE_NOOP("Action Type", "Play/Resume Animation")},
    {90, {"pauseautorotate"}, QT_TRANSLATE_NOOP("Action Type", "Pause Auto Rotate")},
    {91, {"resumeautorotate"}, QT_TRANSLATE_NOOP("Action Type", "Resume Auto Rotate")},
    {92, {"startautoplay"}, QT_TRANSLATE_NOOP("Action Type", "Start Autoplay Media")},
    {93, {"vrskinvisibility"}, QT_TRANSLATE_NOOP("Action Type", "VR Skin Visibility")},
    {94, {"margin"}, QT_TRANSLATE_NOOP("Action Type", "Change Margin")},
    {95, {"setzoom"}, QT_TRANSLATE_NOOP("Action Type", "Set Zoom")},
    {1000, {"rotatepan"}, nullptr},
    {1001, {"rotatetilt"}, nullptr},
    {1002, {"rotatefov"}, nullptr},
    {1003, {"scalexpan"}, nullptr},
    {1004, {"scaleypan"}, nullptr},
    {1005, {"scalextilt"}, nullptr},
    {1006, {"scaleytilt"}, nullptr},
    {1007, {"scalexfov"}, nullptr},
    {1008, {"scaleyfov"}, nullptr},
    {1009, {"movexpan"}, nullptr},
    {1010, {"moveypan"}, nullptr},
    {1011, {"movextilt"}, nullptr},
    {1012, {"moveytilt"}, nullptr},
    {1013, {"movexfov"}, nullptr},
    {1014, {"moveyfov"}, nullptr},
};

// Keys and labels often use different words, for example "reload" and "Before Node Change" for id
// 12, so neither can be derived from the other. Ids 25 to 28 are the counterparts for the whole
// player of ids 3, 4, 6 and 7, and have keys of their own.
const Rows actionSources = {
    {0, "none", QT_TRANSLATE_NOOP("Action Source", "None")},
    {1, "init", QT_TRANSLATE_NOOP("Action Source", "Start")},
    {2, "viewerinit", QT_TRANSLATE_NOOP("Action Source", "Config Loaded")},
    {3, "click", QT_TRANSLATE_NOOP("Action Source", "Mouse Click")},
    {4, "doubleclick", QT_TRANSLATE_NOOP("Action Source", "Mouse Double-Click")},
    {5, "pressed", QT_TRANSLATE_NOOP("Action Source", "Pressed")},
    {6, "mousedown", QT_TRANSLATE_NOOP("Action Source", "Mouse Down")},
    // Misspelt, but stored skins carry this key.
    {7, "maouseup", QT_TRANSLATE_NOOP("Action Source", "Mouse Up")},
    {8, "enter", QT_TRANSLATE_NOOP("Action Source", "Mouse Enter")},
    {9, "leave", QT_TRANSLATE_NOOP("Action Source", "Mouse Leave")},
    {10, "over", QT_TRANSLATE_NOOP("Action Source", "Mouse Hover")},
    {11, "loaded", QT_TRANSLATE_NOOP("Action Source", "Images Ready")},
    {12, "reload", QT_TRANSLATE_NOOP("Action Source", "Before Node Change")},
    {13, "loadedlevels", QT_TRANSLATE_NOOP("Action Source", "Tiles Ready")},
    {14, "reloadlevels", QT_TRANSLATE_NOOP("Action Source", "Tiles Requested")},
    {15, "enterfullscreen", QT_TRANSLATE_NOOP("Action Source", "Fullscreen Enter")},
    {16, "exitfullscreen", QT_TRANSLATE_NOOP("Action Source", "Fullscreen Exit")},
    {17, "activate", QT_TRANSLATE_NOOP("Action Source", "Activate")},
    {18, "deactivate", QT_TRANSLATE_NOOP("Action Source", "Deactivate")},
    {19, "variablechanged", QT_TRANSLATE_NOOP("Action Source", "Variable Changed")},
    {20, "nodechanged", QT_TRANSLATE_NOOP("Action Source", "Node Changed")},
    {21, "mediaended", QT_TRANSLATE_NOOP("Action Source", "Media Ended")},
    {22, "playerstatechanged", QT_TRANSLATE_NOOP("Action Source", "Player State Changed")},
    {23, "entervr", QT_TRANSLATE_NOOP("Action Source", "VR Enter")},
    {24, "exitvr", QT_TRANSLATE_NOOP("Action Source", "VR Exit")},
    {25, "playerclick", QT_TRANSLATE_NOOP("Action Source", "Player Mouse Click")},
    {26, "playerdoubleclick", QT_TRANSLATE_NOOP("Action Source", "Player Mouse Double-Click")},
    {27, "playerdown", QT_TRANSLATE_NOOP("Action Source", "Player Mouse Down")},
    {28, "playerup", QT_TRANSLATE_NOOP("Action Source", "Player Mouse Up")},
};

// The symbol is part of the marked text, so a translation has to supply the whole label, symbol
// included. These rows hold the operations whose symbols are plain ASCII; the others are composed
// from the list below.
const Rows variableOperations = {
    {0, nullptr, QT_TRANSLATE_NOOP("Variable Operation", "Set(=)")},
    {1, nullptr, QT_TRANSLATE_NOOP("Variable Operation", "Add(+)")},
    {2, nullptr, QT_TRANSLATE_NOOP("Variable Operation", "Sub(-)")},
    {3, nullptr, QT_TRANSLATE_NOOP("Variable Operation", "Mul(*)")},
    {4, nullptr, QT_TRANSLATE_NOOP("Variable Operation", "Div(/)")},
    {5, nullptr, QT_TRANSLATE_NOOP("Variable Operation", "Mod(%)")},
};

// The symbols are written as escapes, which keeps the source in ASCII and independent of the
// encoding a compiler assumes for it. This one is the "or" sign, used for Max and Or: for operands
// of 0 and 1 the larger value is the same as their "or".
constexpr char16_t LogicalOr = u'\u2228';
// The "and" sign, used for Min and And, since for 0 and 1 the smaller value is the same as their
// "and".
constexpr char16_t LogicalAnd = u'\u2227';
constexpr char16_t NotSign = u'\u00ac';
const OperationTemplate composedVariableOperations[] = {
    {6, "Max(%1)", LogicalOr}, {7, "Min(%1)", LogicalAnd}, {8, "And(%1)", LogicalAnd},
    {9, "Or(%1)", LogicalOr},  {10, "Not(%1)", NotSign},
};

// A numbering separate from that of timingFunctions below: "Linear" is 3 here and 1 there, and 0
// means "Ease Out" here but "Ease" there. An id of one list must not be looked up in the tables of
// the other.
const Rows animationTimings = {
    {0, nullptr, QT_TRANSLATE_NOOP("Animation Timing Function", "Ease Out")},
    {1, nullptr, QT_TRANSLATE_NOOP("Animation Timing Function", "Ease In Out")},
    {2, nullptr, QT_TRANSLATE_NOOP("Animation Timing Function", "Ease Out Back")},
    {3, nullptr, QT_TRANSLATE_NOOP("Animation Timing Function", "Linear")},
};

// Feeds both the key table and the label table. The CSS names are kept in a list of their own,
// because a Row has a single text and that is taken by the label here.
const Rows timingFunctions = {
    {0, "ease", QT_TRANSLATE_NOOP("Timing Function", "Ease")},
    {1, "linear", QT_TRANSLATE_NOOP("Timing Function", "Linear")},
    {2, "easein", QT_TRANSLATE_NOOP("Timing Function", "Ease In")},
    {3, "easeout", QT_TRANSLATE_NOOP("Timing Function", "Ease Out")},
    {4, "easeinout", QT_TRANSLATE_NOOP("Timing Function", "Ease In Out")},
    {5, "step", QT_TRANSLATE_NOOP("Timing Function", "Step")},
};

// Has to cover the same ids as timingFunctions, since nothing checks the two lists against each
// other. The names go through setTexts(), because a translated name would no longer be valid CSS.
const Rows timingFunctionCssNames = {
    {0, nullptr, "ease"},     {1, nullptr, "linear"},      {2, nullptr, "ease-in"},
    {3, nullptr, "ease-out"}, {4, nullptr, "ease-in-out"}, {5, nullptr, "step-end"},
};

// Modifier types and sources start at 1: 0 has no key.
const Rows modifierTypes = {
    {1, "rotate"}, {2, "scale"}, {3, "scalex"}, {4, "scaley"}, {5, "movex"}, {6, "movey"},
};

// As with the modifier types, an id of 0 finds no entry, so code that looks up a modifier has to
// cope with a missing key. The sources have no label table.
const Rows modifierSources = {
    {1, "pan"},    {2, "pannorth"},  {3, "cospan"}, {4, "tilt"},    {5, "costilt"},  {6, "fov"},
    {7, "tanfov"}, {8, "invtanfov"}, {9, "mousex"}, {10, "mousey"}, {11, "loading"}, {12, "roll"},
};

// The keys are lower case without separators, the labels are words for the user: id 9 is
// "imageborderradius" and "Image Border Radius". Rewording a label changes only the source text
// for translators, while changing a key changes the stored form.
const Rows logicProperties = {
    {0, "position", QT_TRANSLATE_NOOP("Logic Property", "Position")},
    {1, "size", QT_TRANSLATE_NOOP("Logic Property", "Size")},
    {2, "scaling", QT_TRANSLATE_NOOP("Logic Property", "Scaling")},
    {3, "angle", QT_TRANSLATE_NOOP("Logic Property", "Angle")},
    {4, "visible", QT_TRANSLATE_NOOP("Logic Property", "Visible")},
    {5, "alpha", QT_TRANSLATE_NOOP("Logic Property", "Alpha")},
    {6, "backgroundcolor", QT_TRANSLATE_NOOP("Logic Property", "Background Color")},
    {7, "bordercolor", QT_TRANSLATE_NOOP("Logic Property", "Border Color")},
    {8, "borderradius", QT_TRANSLATE_NOOP("Logic Property", "Border Radius")},
    {9, "imageborderradius", QT_TRANSLATE_NOOP("Logic Property", "Image Border Radius")},
    {10, "text", QT_TRANSLATE_NOOP("Logic Property", "Text")},
    {11, "textcolor", QT_TRANSLATE_NOOP("Logic Property", "Text Color")},
    {12, "clonerrepeat", QT_TRANSLATE_NOOP("Logic Property", "Cloner Repeat")},
    {13, "externalurl", QT_TRANSLATE_NOOP("Logic Property", "External URL")},
    {14, "variable", QT_TRANSLATE_NOOP("Logic Property", "Variable")},
    {15, "pdffile", QT_TRANSLATE_NOOP("Logic Property", "PDF File")},
    {16, "tabindex", QT_TRANSLATE_NOOP("Logic Property", "Tab Index")},
    {17, "cssclasses", QT_TRANSLATE_NOOP("Logic Property", "CSS Classes")},
};

// The order of the ids follows no grouping: the cloner triggers are 31 to 34 and again 47. Related
// triggers cannot be found by an id range, and a new one can take the next free number, as the ids
// in use stay untouched.
const Rows logicTriggers = {
    {0, "playerwidth", QT_TRANSLATE_NOOP("Logic Trigger", "Player Width")},
    {1, "playerheight", QT_TRANSLATE_NOOP("Logic Trigger", "Player Height")},
    {2, "fullscreen", QT_TRANSLATE_NOOP("Logic Trigger", "Fullscreen")},
    {3, "mouseover", QT_TRANSLATE_NOOP("Logic Trigger", "Mouse Over")},
    {4, "mousedown", QT_TRANSLATE_NOOP("Logic Trigger", "Mouse Down")},
    {5, "mouseoverparent", QT_TRANSLATE_NOOP("Logic Trigger", "Mouse Over Parent")},
    {6, "mousedownparent", QT_TRANSLATE_NOOP("Logic Trigger", "Mouse Down Parent")},
    {7, "pan", QT_TRANSLATE_NOOP("Logic Trigger", "Pan")},
    {8, "tilt", QT_TRANSLATE_NOOP("Logic Trigger", "Tilt")},
    {9, "fov", QT_TRANSLATE_NOOP("Logic Trigger", "FoV")},
    {10, "active", QT_TRANSLATE_NOOP("Logic Trigger", "Active")},
    {11, "loading", QT_TRANSLATE_NOOP("Logic Trigger", "Loading")},
    {12, "loadingtiles", QT_TRANSLATE_NOOP("Logic Trigger", "Loading Tiles")},
    {13, "visited", QT_TRANSLATE_NOOP("Logic Trigger", "Visited")},
    {14, "tags", QT_TRANSLATE_NOOP("Logic Trigger", "Tags")},
    {15, "viewmode", QT_TRANSLATE_NOOP("Logic Trigger", "Viewer Mode")},
    {16, "viewstate", QT_TRANSLATE_NOOP("Logic Trigger", "View State")},
    {17, "polymode", QT_TRANSLATE_NOOP("Logic Trigger", "Poly Mode")},
    {18, "variable", QT_TRANSLATE_NOOP("Logic Trigger", "Variable")},
    {19, "ismobile", QT_TRANSLATE_NOOP("Logic Trigger", "Is Mobile")},
    {20, "autorotating", QT_TRANSLATE_NOOP("Logic Trigger", "Auto Rotating")},
    {21, "projection", QT_TRANSLATE_NOOP("Logic Trigger", "Projection")},
    {22, "playeraspectratio", QT_TRANSLATE_NOOP("Logic Trigger", "Player Aspect Ratio")},
    {23, "host", QT_TRANSLATE_NOOP("Logic Trigger", "Host")},
    {24, "istour", QT_TRANSLATE_NOOP("Logic Trigger", "Is Tour")},
    {25, "gyroavailable", QT_TRANSLATE_NOOP("Logic Trigger", "Gyro Available")},
    {26, "gyro", QT_TRANSLATE_NOOP("Logic Trigger", "Gyro Active")},
    {27, "os", QT_TRANSLATE_NOOP("Logic Trigger", "Operating System")},
    {28, "browser", QT_TRANSLATE_NOOP("Logic Trigger", "Browser")},
    {29, "nodeid", QT_TRANSLATE_NOOP("Logic Trigger", "Node ID")},
    {30, "placeholder", QT_TRANSLATE_NOOP("Logic Trigger", "Placeholder")},
    {31, "clonercount", QT_TRANSLATE_NOOP("Logic Trigger", "Cloner Count")},
    {32, "clonertag", QT_TRANSLATE_NOOP("Logic Trigger", "Cloner Tag/ID")},
    {33, "clonertitle", QT_TRANSLATE_NOOP("Logic Trigger", "Cloner Title")},
    {34, "clonerindex", QT_TRANSLATE_NOOP("Logic Trigger", "Cloner Index")},
    {35, "vravailable", QT_TRANSLATE_NOOP("Logic Trigger", "VR Available")},
    {36, "vractive", QT_TRANSLATE_NOOP("Logic Trigger", "VR Active")},
    {37, "hastouch", QT_TRANSLATE_NOOP("Logic Trigger", "Has Touch")},
    {38, "hotspotxpos", QT_TRANSLATE_NOOP("Logic Trigger", "Hotspot Player X (%)")},
    {39, "hotspotypos", QT_TRANSLATE_NOOP("Logic Trigger", "Hotspot Player Y (%)")},
    {40, "hotspotmargin", QT_TRANSLATE_NOOP("Logic Trigger", "Hotspot Distance from Edges (%)")},
    {41, "hasmap", QT_TRANSLATE_NOOP("Logic Trigger", "Tour Has Map")},
    {42, "hasfloorplan", QT_TRANSLATE_NOOP("Logic Trigger", "Tour Has Floor Plan")},
    {43, "nodeonfloorplan", QT_TRANSLATE_NOOP("Logic Trigger", "Node On Floor Plan")},
    {44, "language", QT_TRANSLATE_NOOP("Logic Trigger", "Language")},
    {45, "nodescount", QT_TRANSLATE_NOOP("Logic Trigger", "Node Count")},
    {46, "hassounds", QT_TRANSLATE_NOOP("Logic Trigger", "Has Sounds")},
    {47, "clonerdescription", QT_TRANSLATE_NOOP("Logic Trigger", "Cloner Description")},
    {48, "browsertheme", QT_TRANSLATE_NOOP("Logic Trigger", "Browser Theme")},
    {49, "soundspermitted", QT_TRANSLATE_NOOP("Logic Trigger", "Sounds Permitted")},
    {50, "numpoinths", QT_TRANSLATE_NOOP("Logic Trigger", "Point Hotspots Count")},
    {51, "numtranslations", QT_TRANSLATE_NOOP("Logic Trigger", "Translations Count")},
    {52, "column", QT_TRANSLATE_NOOP("Logic Trigger", "Column")},
    {53, "row", QT_TRANSLATE_NOOP("Logic Trigger", "Row")},
    {54, "state", QT_TRANSLATE_NOOP("Logic Trigger", "State")},
    {55, "numcolumns", QT_TRANSLATE_NOOP("Logic Trigger", "Columns Count")},
    {56, "numrows", QT_TRANSLATE_NOOP("Logic Trigger", "Rows Count")},
    {57, "numstates", QT_TRANSLATE_NOOP("Logic Trigger", "States Count")},
    {58, "zoom", QT_TRANSLATE_NOOP("Logic Trigger", "Zoom")},
    {59, "haszoom", QT_TRANSLATE_NOOP("Logic Trigger", "Has Zoom")},
};

// The label of "notequal" is the symbol itself, the same in every language.
constexpr int NotEqualComparison = 1;
// Row 1 has no text on purpose: setLabels() leaves a gap at that id and fillLogicComparisons()
// fills it afterwards. The other symbols are marked for translation like the words below them.
const Rows logicComparisons = {
    {0, "equal", QT_TRANSLATE_NOOP("Logic Comparison", "=")},
    {1, "notequal", nullptr},
    {2, "greater", QT_TRANSLATE_NOOP("Logic Comparison", ">")},
    {3, "greaterequal", QT_TRANSLATE_NOOP("Logic Comparison", ">=")},
    {4, "lower", QT_TRANSLATE_NOOP("Logic Comparison", "<")},
    {5, "lowerequal", QT_TRANSLATE_NOOP("Logic Comparison", "<=")},
    {6, "contain", QT_TRANSLATE_NOOP("Logic Comparison", "contain")},
    {7, "notcontain", QT_TRANSLATE_NOOP("Logic Comparison", "not contain")},
    {8, "endwith", QT_TRANSLATE_NOOP("Logic Comparison", "end with")},
    {9, "startwith", QT_TRANSLATE_NOOP("Logic Comparison", "start with")},
    {10, "regexp", QT_TRANSLATE_NOOP("Logic Comparison", "regular expression")},
};

// Needs a row for each id of logicComparisons. The words of ids 6 to 10 equal the stored keys, but
// the symbols of ids 0 to 5 do not: id 3 is ">=" here and "greaterequal" there.
const Rows logicComparisonOperators = {
    {0, nullptr, "=="},      {1, nullptr, "!="},        {2, nullptr, ">"},       {3, nullptr, ">="},
    {4, nullptr, "<"},       {5, nullptr, "<="},        {6, nullptr, "contain"}, {7, nullptr, "notcontain"},
    {8, nullptr, "endwith"}, {9, nullptr, "startwith"}, {10, nullptr, "regexp"},
};

// Stored as words, "and" and "or"; only the capitalised labels are translated.
const Rows logicOperators = {
    {0, "and", QT_TRANSLATE_NOOP("Logic Operator", "And")},
    {1, "or", QT_TRANSLATE_NOOP("Logic Operator", "Or")},
};

// Mouse and node events of the parent share the element's event lists.
const Rows playerEvents = {
    {0, nullptr, "sizechanged"},
    {1, nullptr, "imagesready"},
    {2, nullptr, "tilesready"},
    {3, nullptr, "tilesrequested"},
    {4, nullptr, "nodechanged"},
    {5, nullptr, "timer"},
    {6, nullptr, "repaint"},
    {7, nullptr, "fullscreenenter"},
    {8, nullptr, "fullscreenexit"},
    {9, nullptr, "beforechangenode"},
    {10, nullptr, "changenode"},
    {11, nullptr, "configloaded"},
    {12, nullptr, "positionchanged"},
    {13, nullptr, "projectionchanged"},
    {14, nullptr, "viewmodechanged"},
    {15, nullptr, "viewstatechanged"},
    {16, nullptr, "polymodechanged"},
    {17, nullptr, "autorotatechanged"},
    {18, nullptr, "mouseover"},
    {19, nullptr, "mousedown"},
    {20, nullptr, "mouseover"},
    {21, nullptr, "mousedown"},
    {22, nullptr, "changenode"},
    {23, nullptr, "videostarted"},
    {24, nullptr, "videopaused"},
    {25, nullptr, "videoended"},
    {26, nullptr, "gyroavailable"},
    {27, nullptr, "gyrochanged"},
    {28, nullptr, "clonerchanged"},
    {29, nullptr, "downloadprogress"},
    {30, nullptr, "vrchanged"},
    {31, nullptr, "changevisitednodes"},
    {32, nullptr, "hastouch"},
    {33, nullptr, "activehotspotchanged"},
    {34, nullptr, "hotspotsupdated"},
    {35, nullptr, "languagechanged"},
    {36, nullptr, "soundspermittedchanged"},
};

// The ids are named constants from the header instead of literals, so keys and labels stay
// attached to the right type even if the constants are renumbered. Id and key need not agree in
// wording with the label: "boolean" is shown as "True/False".
const Rows variableTypes = {
    {SkinVariableText, "text", QT_TRANSLATE_NOOP("Variable Type", "Text")},
    {SkinVariableNumber, "number", QT_TRANSLATE_NOOP("Variable Type", "Number")},
    {SkinVariableBoolean, "boolean", QT_TRANSLATE_NOOP("Variable Type", "True/False")},
    {SkinVariableHotspot, "hotspot", QT_TRANSLATE_NOOP("Variable Type", "Hotspot")},
};

// "none" has an entry of its own, so an unset property type is found like the others and is not
// the same as an unknown id, which has no entry.
const Rows variablePropertyTypes = {
    {SkinVariablePropertyUserData, "userdata"},
    {SkinVariablePropertyHotspot, "hotspot"},
    {SkinVariablePropertyAnimation, "animation"},
    {SkinVariablePropertyNone, "none"},
};

// The rows leave the text at nullptr, so this list is good for setKeys() only; setLabels() would
// skip each row and produce an empty table.
const Rows elementTypes = {
    {0, "none"},     {1, "element"},   {2, "resizeable"}, {3, "image"},     {4, "button"},      {5, "nodeimage"},
    {6, "map"},      {7, "rectangle"}, {8, "text"},       {9, "container"}, {10, "scrollarea"}, {11, "timer"},
    {12, "hotspot"}, {13, "svg"},      {14, "swf"},       {15, "external"}, {16, "mark"},       {17, "cloner"},
    {18, "video"},   {19, "seekbar"},  {20, "pdf"},       {21, "lottie"},   {22, "code"},
};

const Rows units = {
    {0, "pixels"}, {1, "percent"}, {2, "rows"}, {3, "columns"}, {4, "rawcss"}, {5, "auto"},
};

// Has three states, so the id cannot be treated as a flag: 2 is "auto", not another form of "yes".
const Rows scrollbarVisibilities = {{0, "no"}, {1, "yes"}, {2, "auto"}};

const Rows scalings = {
    {0, "none"}, {1, "min"}, {2, "max"}, {3, "horizontal"}, {4, "vertical"}, {5, "fill"},
};

const Rows clonerDirections = {{0, "horizontal"}, {1, "vertical"}, {2, "singlerow"}, {3, "singlecolumn"}};

// The key is what the skin stores, while the label is free to differ, as in "floorplans" and
// "Floor Plans" for id 4.
const Rows clonerSources = {
    {0, "nodes", QT_TRANSLATE_NOOP("Cloner Source", "Nodes")},
    {1, "table", QT_TRANSLATE_NOOP("Cloner Source", "Table")},
    {2, "translations", QT_TRANSLATE_NOOP("Cloner Source", "Translations")},
    {3, "hotspots", QT_TRANSLATE_NOOP("Cloner Source", "Hotspots")},
    {4, "floorplans", QT_TRANSLATE_NOOP("Cloner Source", "Floor Plans")},
};

const Rows timerTypes = {{0, "loaded"}, {1, "init"}, {2, "inactiveplayer"}, {3, "manual"}};

const Rows timerRepeats = {{0, "oneshot"}, {1, "toggle"}};

// The id is not the weight. For ids 4 to 12 the weight is (id - 3) * 100, so id 4 is "100" and id
// 10 is "700". The names "normal" and "bold" have ids apart from "400" and "700", which lets a
// skin keep the form that was chosen.
const Rows fontWeights = {
    {0, "normal"}, {1, "bold"}, {2, "bolder"}, {3, "lighter"}, {4, "100"},  {5, "200"},  {6, "300"},
    {7, "400"},    {8, "500"},  {9, "600"},    {10, "700"},    {11, "800"}, {12, "900"}, {13, "inherit"},
};

// The keys are the CSS cursor values, so "pointer" must stay as it is although the user sees
// "Hand". Id 0 is the CSS value "none", which hides the cursor, and is distinct from id 1,
// "default".
const Rows cursors = {
    {0, "none", QT_TRANSLATE_NOOP("Skin Element Cursor", "None")},
    {1, "default", QT_TRANSLATE_NOOP("Skin Element Cursor", "Default")},
    {2, "pointer", QT_TRANSLATE_NOOP("Skin Element Cursor", "Hand")},
    {3, "inherit", QT_TRANSLATE_NOOP("Skin Element Cursor", "Inherit")},
};

// videoHotspotTypes below uses the same ids, so a new video type needs a row in both lists.
// Without the second row the type would have a key and a label but no template name.
const Rows videoTypes = {
    {0, "file", QT_TRANSLATE_NOOP("Video Type", "File")},
    {1, "url", QT_TRANSLATE_NOOP("Video Type", "URL")},
    {2, "youtube", QT_TRANSLATE_NOOP("Video Type", "YouTube")},
    {3, "vimeo", QT_TRANSLATE_NOOP("Video Type", "Vimeo")},
};

// The skin templates that show a project's video hotspot of each video type.
const Rows videoHotspotTypes = {
    {0, "ht_video_file"},
    {1, "ht_video_url"},
    {2, "ht_video_youtube"},
    {3, "ht_video_vimeo"},
};

// "playonce" and "playonceandback" differ in what happens when the mouse leaves, which only the
// label spells out.
const Rows lottieHoverActions = {
    {0, "none", QT_TRANSLATE_NOOP("Lottie Hover Action", "None")},
    {1, "playonce", QT_TRANSLATE_NOOP("Lottie Hover Action", "Play Once")},
    {2, "playloop", QT_TRANSLATE_NOOP("Lottie Hover Action", "Play Loop")},
    {3, "playonceandback", QT_TRANSLATE_NOOP("Lottie Hover Action", "Play Once and Backwards on Leave")},
};

// A key table and a label table are filled from these rows; the short keys "js" and "css" are
// never shown to the translator.
const Rows externalFileTypes = {
    {0, "js", QT_TRANSLATE_NOOP("External File Type", "JavaScript")},
    {1, "css", QT_TRANSLATE_NOOP("External File Type", "CSS")},
};

// Keys ending in "lb" name the colour where a logic block of the element sets it.
const Rows colorCategories = {
    {0, "master"},
    {1, "rectanglebackground"},
    {2, "rectanglebackgroundlb"},
    {3, "rectangleborder"},
    {4, "rectangleborderlb"},
    {5, "textbackground"},
    {6, "textbackgroundlb"},
    {7, "textborder"},
    {8, "textborderlb"},
    {9, "texttext"},
    {10, "texttextlb"},
    {11, "scrollareabackground"},
    {12, "scrollareabackgroundlb"},
    {13, "scrollareaborder"},
    {14, "scrollareascrollbarsbackground"},
    {15, "scrollareascrollbarsforeground"},
    {16, "scrollareascrollbarscorner"},
    {17, "scrollareaborderlb"},
    {18, "externalimagebackground"},
    {19, "externalimagebackgroundlb"},
    {20, "externalimageborder"},
    {21, "externalimageborderlb"},
    {22, "mapborder"},
    {23, "mapborderlb"},
    {24, "mapradar"},
    {25, "seekbarbackground"},
    {26, "seekbarborder"},
    {27, "seekbarplayback"},
    {28, "seekbardownload"},
    {29, "seekbarplayhead"},
    {30, "svgfill"},
    {31, "svgstroke"},
    {32, "svgstopcolor"},
    {33, "svgfloodcolor"},
    {34, "svglightingcolor"},
};

// Without keys, so there is no text form to search by and only the number links a value to its
// label. Rows must therefore keep their ids: renumbering them would make existing values show
// another system. Id 0 covers a system that was not recognised.
const Rows operatingSystems = {
    {0, nullptr, QT_TRANSLATE_NOOP("Operating System", "Unknown")},
    {1, nullptr, QT_TRANSLATE_NOOP("Operating System", "Windows")},
    {2, nullptr, QT_TRANSLATE_NOOP("Operating System", "MacOS")},
    {3, nullptr, QT_TRANSLATE_NOOP("Operating System", "Linux")},
    {4, nullptr, QT_TRANSLATE_NOOP("Operating System", "iOS")},
    {5, nullptr, QT_TRANSLATE_NOOP("Operating System", "Android")},
    {6, nullptr, QT_TRANSLATE_NOOP("Operating System", "iPadOS")},
};

// Numbered independently of the operating systems, though 0 is "Unknown" in both. The numbers
// alone identify a browser here too, so new ones belong at the end.
const Rows browsers = {
    {0, nullptr, QT_TRANSLATE_NOOP("Browser", "Unknown")},
    {1, nullptr, QT_TRANSLATE_NOOP("Browser", "Chrome")},
    {2, nullptr, QT_TRANSLATE_NOOP("Browser", "Firefox")},
    {3, nullptr, QT_TRANSLATE_NOOP("Browser", "Safari")},
    {4, nullptr, QT_TRANSLATE_NOOP("Browser", "Edge")},
    {5, nullptr, QT_TRANSLATE_NOOP("Browser", "Internet Explorer")},
    {6, nullptr, QT_TRANSLATE_NOOP("Browser", "Oculus Browser")},
};

// Unlike the two lists above there is no "Unknown" entry: id 0 already means "Light".
const Rows browserThemes = {
    {0, nullptr, QT_TRANSLATE_NOOP("Browser Theme", "Light")},
    {1, nullptr, QT_TRANSLATE_NOOP("Browser Theme", "Dark")},
};

// Caps Lock has a key name but no browser code; the keypad symbols have a code but no name.
const KeyboardRow keyboard[] = {
    {Qt::Key_Escape, 27, "Escape"},
    {Qt::Key_Tab, 9, "Tab"},
    {Qt::Key_Backspace, 8, "Backspace"},
    {Qt::Key_Return, 13, "Enter"},
    {Qt::Key_Insert, 45, "Insert"},
    {Qt::Key_Delete, 46, "Delete"},
    {Qt::Key_Home, 36, "Home"},
    {Qt::Key_End, 35, "End"},
    {Qt::Key_Left, 37, "ArrowLeft"},
    {Qt::Key_Up, 38, "ArrowUp"},
    {Qt::Key_Right, 39, "ArrowRight"},
    {Qt::Key_Down, 40, "ArrowDown"},
    {Qt::Key_PageUp, 33, "PageUp"},
    {Qt::Key_PageDown, 34, "PageDown"},
    {Qt::Key_Shift, 16, "Shift"},
    {Qt::Key_Control, 17, "Control"},
    {Qt::Key_Alt, 18, "Alt"},
    {Qt::Key_CapsLock, NoBrowserCode, "CapsLock"},
    {Qt::Key_Asterisk, 106, nullptr},
    {Qt::Key_Plus, 107, nullptr},
    {Qt::Key_Comma, 188, nullptr},
    {Qt::Key_Minus, 109, nullptr},
    {Qt::Key_Period, 190, nullptr},
    {Qt::Key_Slash, 111, nullptr},
};
// Function keys are generated in a loop instead of being listed. With 12, the loop covers F1 to
// F12, and F13 and above have no entry.
constexpr int FunctionKeyCount = 12;
// The browser code of F1; the following keys count up from it, so F2 is 113 and F12 is 112 + 11 =
// 123.
constexpr int BrowserF1 = 112;

// Ids 2 and 3 are separate warnings with the same wording, so the text does not tell which of them
// was raised. Adjacent literals are joined by the compiler into one source text, which a
// translation has to match as a whole.
const Rows elementWarnings = {
    {0, nullptr, QT_TRANSLATE_NOOP("Skin Element Warning", "The ID of this element is not unique.")},
    {1, nullptr,
     QT_TRANSLATE_NOOP("Skin Element Warning", "This element contains actions with invalid target elements.")},
    {2, nullptr, QT_TRANSLATE_NOOP("Skin Element Warning", "This element contains actions with invalid variables.")},
    {3, nullptr, QT_TRANSLATE_NOOP("Skin Element Warning", "This element contains actions with invalid variables.")},
    {4, nullptr,
     QT_TRANSLATE_NOOP("Skin Element Warning",
                       "This element contains actions with invalid variables in the action filter.")},
    {5, nullptr,
     QT_TRANSLATE_NOOP("Skin Element Warning", "This element contains logic blocks with invalid variables.")},
    {6, nullptr, QT_TRANSLATE_NOOP("Skin Element Warning", "The 'Clone as Normal' element is invalid.")},
    {7, nullptr, QT_TRANSLATE_NOOP("Skin Element Warning", "The 'Clone as Active' element is invalid.")},
    {8, nullptr, QT_TRANSLATE_NOOP("Skin Element Warning", "The 'Clone as Marker' element is invalid.")},
    {9, nullptr, QT_TRANSLATE_NOOP("Skin Element Warning", "The video file does not exist.")},
    {10, nullptr, QT_TRANSLATE_NOOP("Skin Element Warning", "The posterframe file does not exist.")},
    {11, nullptr, QT_TRANSLATE_NOOP("Skin Element Warning", "The PDF file does not exist.")},
    {12, nullptr,
     QT_TRANSLATE_NOOP("Skin Element Warning",
                       "The animation holds expressions, script of its own. The player runs none of them: what they "
                       "drive keeps its keyframed values.")},
    {13, nullptr,
     QT_TRANSLATE_NOOP("Skin Element Warning",
                       "The animation's fonts loaded from other addresses or wrote style sheets into the page: they "
                       "were removed, its texts use the fonts of the visitor's system.")},
};

// Numbered like the element warning for logic blocks.
const Rows variableWarnings = {
    {5, nullptr, QT_TRANSLATE_NOOP("Skin Variable Warning", "This variable has a logic block with invalid variables.")},
};

// In menu order. Colours are #rgb, #argb (alpha first) or colour names.
const TagColorRow tagColors[] = {
    {"nocolor", "#00000000", QT_TRANSLATE_NOOP("TagColor", "No Color")},
    {"orange", "#ffc427", QT_TRANSLATE_NOOP("TagColor", "Orange")},
    {"lightblue", "#7ecef1", QT_TRANSLATE_NOOP("TagColor", "Light Blue")},
    {"lightgreen", "#a0ff64", QT_TRANSLATE_NOOP("TagColor", "Light Green")},
    {"yellow", "#ffe700", QT_TRANSLATE_NOOP("TagColor", "Yellow")},
    {"pink", "pink", QT_TRANSLATE_NOOP("TagColor", "Pink")},
    {"khaki", "darkkhaki", QT_TRANSLATE_NOOP("TagColor", "Khaki")},
    {"darkblue", "#4570ad", QT_TRANSLATE_NOOP("TagColor", "Dark Blue")},
    {"violet", "#d4a1e3", QT_TRANSLATE_NOOP("TagColor", "Violet")},
};

} // namespace

// The only writer of the tables; each table is rebuilt whole and then replaced.
class SkinVocabularyWriter
{
public:
    // The list is taken by value, which copies only a reference to the rows and not the rows
    // themselves; that works because the lists are globals. From logicOperators the result is 0 to
    // "and" and 1 to "or". From modifierTypes it is ids 1 to 6 with nothing at 0.
    static void setKeys(SkinKeyTable &table, Rows rows)
    {
        QMap<int, QString> entries;
        for (const Row &row : rows) {
            // Skipping the row keeps "no key" apart from an empty key: the id is absent from the
            // map.
            if (row.key)
                entries.insert(row.id, QString::fromLatin1(row.key));
        }
        // Replaces the former content instead of merging with it, so a refill leaves no stale ids
        // behind. Anything added to the table by other means is lost too, which is why additions
        // have to come after this call.
        table.m_entries = entries;
    }

    // The context has to be the very string used in the QT_TRANSLATE_NOOP marks of the rows. With
    // a different one the lookup finds nothing, and translate() then returns the source text, so
    // the label silently stays English.
    static void setLabels(SkinTextTable &table, const char *context, Rows rows)
    {
        QMap<int, QString> entries;
        for (const Row &row : rows) {
            // The row for "notequal" is such a case: the table has no entry for id 1 until
            // fillLogicComparisons() adds one.
            if (row.text)
                entries.insert(row.id, QCoreApplication::translate(context, row.text));
        }
        table.m_entries = entries;
    }

    // Script texts and other texts that no translator may touch.
    static void setTexts(SkinTextTable &table, Rows rows)
    {
        // Starts from an empty map like the other setters. No translation context is taken, so the
        // result does not depend on the language.
        QMap<int, QString> entries;
        for (const Row &row : rows)
            entries.insert(row.id, QString::fromUtf8(row.text));
        table.m_entries = entries;
    }

    // Does the work of setKeys() and setLabels() in one pass, as these take Row and cannot handle
    // several keys. Id 13 ends up with two keys and one label, id 41 with one key and no label.
    static void fillActionTypes()
    {
        QMap<int, QStringList> keys;
        QMap<int, QString> labels;
        for (const ActionTypeRow &row : actionTypes) {
            // operator[] creates an empty list the first time an id is met and append() extends
            // it. A second row with the same id would thus add its keys to the list, while its
            // label would replace the earlier one.
            for (const char *key : row.keys)
                keys[row.id].append(QString::fromLatin1(key));
            if (row.label)
                labels.insert(row.id, QCoreApplication::translate("Action Type", row.label));
        }
        // Both maps are complete before either table is touched, so the keys and labels are
        // switched over together.
        skinActionTypeKeys.m_entries = keys;
        skinActionTypeLabels.m_entries = labels;
    }

    // The order matters: setLabels() replaces the whole table, so the composed entries would be
    // wiped out if they were inserted first. The finished table has ids 0 to 10.
    static void fillVariableOperations()
    {
        setLabels(skinVariableOperationLabels, "Variable Operation", variableOperations);
        for (const OperationTemplate &operation : composedVariableOperations) {
            // For id 7 the pattern "Min(%1)" becomes "Min(" plus the sign U+2227 plus ")". The
            // conversion to UTF-8 is needed because translate() reads its source text as UTF-8,
            // and the sign has no Latin-1 form. The named byte array keeps the characters alive
            // while constData() is in use.
            const QByteArray source = QString::fromLatin1(operation.pattern).arg(QChar(operation.symbol)).toUtf8();
            skinVariableOperationLabels.m_entries.insert(
                operation.id, QCoreApplication::translate("Variable Operation", source.constData()));
        }
    }

    // Keys and labels come from one list and the operators from another with the same ids. The
    // label for id 1 is added by hand between them.
    static void fillLogicComparisons()
    {
        setKeys(skinLogicComparisonKeys, logicComparisons);
        setLabels(skinLogicComparisonLabels, "Logic Comparison", logicComparisons);
        // Has to follow setLabels(), which would otherwise drop it. The sign U+2260 bypasses
        // translate(), so no catalogue entry is needed for it.
        skinLogicComparisonLabels.m_entries.insert(NotEqualComparison, QString(QChar(u'\u2260')));
        setTexts(skinLogicComparisonOperators, logicComparisonOperators);
    }

    // Combines the listed keys with the computed function keys before the two tables are replaced.
    // Letters and digits have no rows, so a lookup for Qt::Key_A finds nothing in either table.
    static void fillKeyboard()
    {
        QMap<int, int> codes;
        QMap<int, QString> names;
        for (const KeyboardRow &row : keyboard) {
            // Tested apart from the name, so Caps Lock still gets its name although it has no
            // code.
            if (row.browserCode != NoBrowserCode)
                codes.insert(row.qtKey, row.browserCode);
            // Tested apart from the code, so Qt::Key_Plus still gets the code 107 although it has
            // no name.
            if (row.name)
                names.insert(row.qtKey, QString::fromLatin1(row.name));
        }
        // Relies on Qt numbering Key_F1 to Key_F12 consecutively, as the browser codes are. For i
        // = 4 the Qt key is Key_F5, the code is 116 and the name is "F5".
        for (int i = 0; i < FunctionKeyCount; ++i) {
            codes.insert(Qt::Key_F1 + i, BrowserF1 + i);
            // The loop counts from 0 and the keys from 1, hence i + 1.
            names.insert(Qt::Key_F1 + i, QStringLiteral("F%1").arg(i + 1));
        }
        skinBrowserKeyCodes.m_entries = codes;
        skinBrowserKeyNames.m_entries = names;
    }

    // Builds three tables from one list so that they cannot get out of step. There is no check for
    // nullptr as in the other methods: a row is expected to have its key, colour and label.
    static void fillTagColors()
    {
        QMap<int, QString> keys;
        QMap<QString, QString> values;
        QMap<QString, QString> labels;
        // Numbers the rows as they are read, giving "nocolor" 0, "orange" 1 and "violet" 8. Since
        // QMap iterates in ascending key order, walking skinTagColorKeys yields the menu order;
        // the other two tables would come out sorted by name.
        int index = 0;
        for (const TagColorRow &row : tagColors) {
            const QString key = QString::fromLatin1(row.key);
            keys.insert(index++, key);
            values.insert(key, QString::fromLatin1(row.color));
            // Only the label depends on the language. The key and the colour text stay fixed, so a
            // tag keeps its colour when the language changes.
            labels.insert(key, QCoreApplication::translate("TagColor", row.label));
        }
        skinTagColorKeys.m_entries = keys;
        skinTagColorValues.m_entries = values;
        skinTagColorLabels.m_entries = labels;
    }
};

// Has to run after the translators are installed, as labels are translated here and then stored.
// It can be called again after a change of language: each table is replaced, not extended. There
// is no locking, so no other thread may read the tables meanwhile. A new table also needs its line
// here, or it stays empty without any error.
void fillSkinVocabulary()
{
    using W = SkinVocabularyWriter;

    W::fillActionTypes();
    W::setKeys(skinActionSourceKeys, actionSources);
    W::setLabels(skinActionSourceLabels, "Action Source", actionSources);
    // Not a plain setLabels() call, because five of the labels are composed at run time.
    W::fillVariableOperations();
    W::setLabels(skinAnimationTimingLabels, "Animation Timing Function", animationTimings);
    W::setKeys(skinTimingFunctionKeys, timingFunctions);
    // Goes through setTexts() between two calls that use the list of the same vocabulary; with
    // setLabels() a translation could end up in a style sheet.
    W::setTexts(skinTimingFunctionCssNames, timingFunctionCssNames);
    W::setLabels(skinTimingFunctionLabels, "Timing Function", timingFunctions);

    W::setKeys(skinModifierTypeKeys, modifierTypes);
    W::setKeys(skinModifierSourceKeys, modifierSources);

    W::setKeys(skinLogicPropertyKeys, logicProperties);
    W::setLabels(skinLogicPropertyLabels, "Logic Property", logicProperties);
    W::setKeys(skinLogicTriggerKeys, logicTriggers);
    W::setLabels(skinLogicTriggerLabels, "Logic Trigger", logicTriggers);
    W::fillLogicComparisons();
    W::setKeys(skinLogicOperatorKeys, logicOperators);
    W::setLabels(skinLogicOperatorLabels, "Logic Operator", logicOperators);
    // The event names are identifiers for the player script and are therefore not translated.
    W::setTexts(skinPlayerEventNames, playerEvents);

    W::setKeys(skinVariableTypeKeys, variableTypes);
    W::setLabels(skinVariableTypeLabels, "Variable Type", variableTypes);
    // Keys only: unlike the variable types above, these rows have no labels.
    W::setKeys(skinVariablePropertyTypeKeys, variablePropertyTypes);

    W::setKeys(skinElementTypeKeys, elementTypes);
    W::setKeys(skinUnitKeys, units);
    W::setKeys(skinScrollbarVisibilityKeys, scrollbarVisibilities);
    W::setKeys(skinScalingKeys, scalings);
    W::setKeys(skinClonerDirectionKeys, clonerDirections);
    W::setKeys(skinClonerSourceKeys, clonerSources);
    W::setLabels(skinClonerSourceLabels, "Cloner Source", clonerSources);
    W::setKeys(skinTimerTypeKeys, timerTypes);
    W::setKeys(skinTimerRepeatKeys, timerRepeats);
    W::setKeys(skinFontWeightKeys, fontWeights);
    W::setKeys(skinCursorKeys, cursors);
    W::setLabels(skinCursorLabels, "Skin Element Cursor", cursors);
    W::setKeys(skinVideoTypeKeys, videoTypes);
    W::setLabels(skinVideoTypeLabels, "Video Type", videoTypes);
    W::setKeys(skinVideoHotspotTypeKeys, videoHotspotTypes);
    W::setKeys(skinLottieHoverActionKeys, lottieHoverActions);
    W::setLabels(skinLottieHoverActionLabels, "Lottie Hover Action", lottieHoverActions);

    W::setKeys(skinExternalFileTypeKeys, externalFileTypes);
    W::setLabels(skinExternalFileTypeLabels, "External File Type", externalFileTypes);
    W::setKeys(skinColorCategoryKeys, colorCategories);

    // The context strings in these three calls keep equal words apart for translators: "Unknown"
    // is looked up once as an operating system and once as a browser, and can be translated
    // differently.
    W::setLabels(skinOperatingSystemLabels, "Operating System", operatingSystems);
    W::setLabels(skinBrowserLabels, "Browser", browsers);
    W::setLabels(skinBrowserThemeLabels, "Browser Theme", browserThemes);

    W::fillKeyboard();

    // The two warning tables use separate contexts, so the text of id 5 is looked up on its own
    // for elements and for variables.
    W::setLabels(skinElementWarningTexts, "Skin Element Warning", elementWarnings);
    W::setLabels(skinVariableWarningTexts, "Skin Variable Warning", variableWarnings);
    W::fillTagColors();
}
