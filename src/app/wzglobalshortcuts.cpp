/*
 * Keeps one entry per action id with its default and current key, filled from two built-in tables
 * and overridden by the keys stored in QSettings. registerDefaults sends the table rows through
 * registerShortcut, which consults m_storedShortcuts, so loadSettings has to run first for stored
 * keys to count; reloadSettings applies them later to entries that exist. setShortcut and
 * resetShortcut change the entry and the stored map together, and saveSettings, also run by the
 * destructor, writes the map back. m_entries keeps the order of registration and m_entriesById
 * serves lookups; both point to the same entries, which this object deletes.
 */
#include "app/wzglobalshortcuts.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

// One settings value holds the whole map from action id to key, so it is read and written as a
// unit.
const QString settingsKey = QStringLiteral("General/shortcuts");

// One row of a default table: a translatable key text, a standard key of the platform, or
// neither (no default key).
struct DefaultRow
{
    // Also the key under which a changed shortcut is stored, so renaming an id cuts it off from
    // what users have saved for it.
    const char *id;
    // Untranslated source text; registerTable translates it when the row is registered.
    const char *description;
    // Wins over standard when a row has both. It is translated first and then parsed as native
    // text, so a translation can spell the keys as its language does.
    const char *key = nullptr;
    // Looked at only when key is null. Left at UnknownKey with no key text, it makes the action
    // start without a shortcut.
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
};

// The rows are marked with the context "Main Menu", which must stay the one registerDefaults
// passes along, or the translations are not found. Ids have to be unique across both tables,
// because a repeated id would overwrite the entry registered before it. Registration does not
// compare the default keys with each other, so a new row needs a key that no other row of this
// table uses.
const DefaultRow mainRows[] = {
    {"Main_NewProject", QT_TRANSLATE_NOOP("Main Menu", "New Project"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl+N")},
    {"Main_OpenProject", QT_TRANSLATE_NOOP("Main Menu", "Open Project"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl+O")},
    {"Main_SaveProject", QT_TRANSLATE_NOOP("Main Menu", "Save Project"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl+S")},
    {"Main_SaveProjectAs", QT_TRANSLATE_NOOP("Main Menu", "Save Project As"),
     QT_TRANSLATE_NOOP("Main Menu", "Ctrl+Shift+S")},
    {"Main_CloseWindow", QT_TRANSLATE_NOOP("Main Menu", "Close Window"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl+W")},
    {"Main_ZoomIn", QT_TRANSLATE_NOOP("Main Menu", "Zoom In"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl++")},
    {"Main_ZoomOut", QT_TRANSLATE_NOOP("Main Menu", "Zoom Out"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl+-")},
    {"Main_ZoomFit", QT_TRANSLATE_NOOP("Main Menu", "Zoom Fit"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl+0")},
    {"Main_Zoom100", QT_TRANSLATE_NOOP("Main Menu", "Zoom 100%"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl+1")},
    {"Main_PrevColumn", QT_TRANSLATE_NOOP("Main Menu", "Previous Column"), nullptr, QKeySequence::MoveToPreviousChar},
    {"Main_NextColumn", QT_TRANSLATE_NOOP("Main Menu", "Next Column"), nullptr, QKeySequence::MoveToNextChar},
    {"Main_PrevRow", QT_TRANSLATE_NOOP("Main Menu", "Previous Row"), nullptr, QKeySequence::MoveToNextLine},
    {"Main_NextRow", QT_TRANSLATE_NOOP("Main Menu", "Next Row"), nullptr, QKeySequence::MoveToPreviousLine},
    {"Main_PrevState", QT_TRANSLATE_NOOP("Main Menu", "Previous State"), nullptr, QKeySequence::MoveToNextPage},
    {"Main_NextState", QT_TRANSLATE_NOOP("Main Menu", "Next State"), nullptr, QKeySequence::MoveToPreviousPage},
    // Ctrl+U belongs to Set Default View (beside Go to Default View on Ctrl+Shift+U), so that
    // both actions of the main window have a key that works.
    {"Main_ShowRuler", QT_TRANSLATE_NOOP("Main Menu", "Show Ruler"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl+R")},
    {"Main_SaveDefault", QT_TRANSLATE_NOOP("Main Menu", "Save as Default")},
    {"Main_ResetDefault", QT_TRANSLATE_NOOP("Main Menu", "Reset Default")},
    {"Main_SaveTemplate", QT_TRANSLATE_NOOP("Main Menu", "Save as Template")},
    {"Main_SaveDroplet", QT_TRANSLATE_NOOP("Main Menu", "Save as Droplet")},
    {"Main_Settings", QT_TRANSLATE_NOOP("Main Menu", "Settings")},
    {"Main_Help", QT_TRANSLATE_NOOP("Main Menu", "Help"), nullptr, QKeySequence::HelpContents},
    {"Main_ExitApplication", QT_TRANSLATE_NOOP("Main Menu", "Exit the Application"),
     QT_TRANSLATE_NOOP("Main Menu", "Ctrl+Q")},
    {"Main_Deselect", QT_TRANSLATE_NOOP("Main Menu", "Deselect All"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl+Shift+A")},
    {"Main_GoDefaultView", QT_TRANSLATE_NOOP("Main Menu", "Go to Default View"),
     QT_TRANSLATE_NOOP("Main Menu", "Ctrl+Shift+U")},
    {"Main_SetDefaultView", QT_TRANSLATE_NOOP("Main Menu", "Set Default View"),
     QT_TRANSLATE_NOOP("Main Menu", "Ctrl+U")},
    {"Main_SkinEditor", QT_TRANSLATE_NOOP("Main Menu", "Skin Editor"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl+K")},
    {"Main_Capture", QT_TRANSLATE_NOOP("Main Menu", "Capture"), QT_TRANSLATE_NOOP("Main Menu", "Shift+Alt+C")},
    {"Main_WebServer", QT_TRANSLATE_NOOP("Main Menu", "Web Server")},
    {"Main_CloudBrowser", QT_TRANSLATE_NOOP("Main Menu", "Cloud Browser")},
    {"Main_CloudDashboard", QT_TRANSLATE_NOOP("Main Menu", "Cloud Dashboard")},
    {"Main_CloudLogin", QT_TRANSLATE_NOOP("Main Menu", "Cloud Login")},
    {"Main_CloudLogout", QT_TRANSLATE_NOOP("Main Menu", "Cloud Logout")},
    {"Main_HidePanels", QT_TRANSLATE_NOOP("Main Menu", "Hide Panels"), QT_TRANSLATE_NOOP("Main Menu", "Ctrl+Tab")},
    {"Main_CaptureLog", QT_TRANSLATE_NOOP("Main Menu", "Capture Log")},
    {"Main_Properties", QT_TRANSLATE_NOOP("Main Menu", "Properties"), QT_TRANSLATE_NOOP("Main Menu", "Shift+Alt+P")},
    {"Main_LightTable", QT_TRANSLATE_NOOP("Main Menu", "Light Table"), QT_TRANSLATE_NOOP("Main Menu", "Shift+Alt+T")},
    {"Main_HotspotsList", QT_TRANSLATE_NOOP("Main Menu", "Hotspots List"),
     QT_TRANSLATE_NOOP("Main Menu", "Shift+Alt+L")},
    {"Main_Input", QT_TRANSLATE_NOOP("Main Menu", "Input"), QT_TRANSLATE_NOOP("Main Menu", "Shift+Alt+I")},
    {"Main_Output", QT_TRANSLATE_NOOP("Main Menu", "Output"), QT_TRANSLATE_NOOP("Main Menu", "Shift+Alt+O")},
    {"Main_History", QT_TRANSLATE_NOOP("Main Menu", "History"), QT_TRANSLATE_NOOP("Main Menu", "Shift+Alt+H")},
    {"Main_Overview", QT_TRANSLATE_NOOP("Main Menu", "Overview"), QT_TRANSLATE_NOOP("Main Menu", "Shift+Alt+V")},
    {"Main_ViewerSettings", QT_TRANSLATE_NOOP("Main Menu", "Viewer Settings"),
     QT_TRANSLATE_NOOP("Main Menu", "Shift+Alt+S")},
    {"Main_WindowStateStandard", QT_TRANSLATE_NOOP("Main Menu", "Window State Standard"),
     QT_TRANSLATE_NOOP("Main Menu", "Alt+1")},
    {"Main_WindowStateSave", QT_TRANSLATE_NOOP("Main Menu", "Window State Save")},
    {"Main_WindowStateDelete", QT_TRANSLATE_NOOP("Main Menu", "Window State Delete")},
};

// Keys may repeat those of the main table: Ctrl+K is Skin Editor there and Element Container here.
// The two tables are registered under different areas, and sequenceConflict compares only within
// one area. Inside this table each key should still be used once.
const DefaultRow skinEditorRows[] = {
    {"SkinEditor_NewFile", QT_TRANSLATE_NOOP("Skin Editor", "New File"), QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+N")},
    {"SkinEditor_OpenFile", QT_TRANSLATE_NOOP("Skin Editor", "Open File"), QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+O")},
    {"SkinEditor_SaveFile", QT_TRANSLATE_NOOP("Skin Editor", "Save File"), QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+S")},
    {"SkinEditor_SaveAsFile", QT_TRANSLATE_NOOP("Skin Editor", "Save As File"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+S")},
    {"SkinEditor_CloseWindow", QT_TRANSLATE_NOOP("Skin Editor", "Close Window"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+W")},
    {"SkinEditor_NewWindow", QT_TRANSLATE_NOOP("Skin Editor", "New Window"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+N")},
    {"SkinEditor_Find", QT_TRANSLATE_NOOP("Skin Editor", "Find"), QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+F")},
    {"SkinEditor_FindWarnings", QT_TRANSLATE_NOOP("Skin Editor", "Find Warnings"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Alt+F")},
    {"SkinEditor_FindElementUsage", QT_TRANSLATE_NOOP("Skin Editor", "Find Element Usage")},
    {"SkinEditor_RenameElement", QT_TRANSLATE_NOOP("Skin Editor", "Rename Element")},
    {"SkinEditor_HideCanvas", QT_TRANSLATE_NOOP("Skin Editor", "Hide In Canvas"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+H")},
    {"SkinEditor_LockCanvas", QT_TRANSLATE_NOOP("Skin Editor", "Lock In Canvas"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+L")},
    {"SkinEditor_RevealCanvas", QT_TRANSLATE_NOOP("Skin Editor", "Reveal In Canvas")},
    {"SkinEditor_RevealTree", QT_TRANSLATE_NOOP("Skin Editor", "Reveal In Tree")},
    {"SkinEditor_ExpandElement", QT_TRANSLATE_NOOP("Skin Editor", "Expand Element"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+E")},
    {"SkinEditor_AlignTop", QT_TRANSLATE_NOOP("Skin Editor", "Align Top Edges")},
    {"SkinEditor_AlignVertCenter", QT_TRANSLATE_NOOP("Skin Editor", "Align Vertical Center")},
    {"SkinEditor_AlignBottom", QT_TRANSLATE_NOOP("Skin Editor", "Align Bottom Edges")},
    {"SkinEditor_AlignLeft", QT_TRANSLATE_NOOP("Skin Editor", "Align Left Edges")},
    {"SkinEditor_AlignHorCenter", QT_TRANSLATE_NOOP("Skin Editor", "Align Horizontal Center")},
    {"SkinEditor_AlignRight", QT_TRANSLATE_NOOP("Skin Editor", "Align Right Edges")},
    {"SkinEditor_DistributeTop", QT_TRANSLATE_NOOP("Skin Editor", "Distribute Top Edges")},
    {"SkinEditor_DistributeVertCenter", QT_TRANSLATE_NOOP("Skin Editor", "Distribute Vertical Center")},
    {"SkinEditor_DistributeBottom", QT_TRANSLATE_NOOP("Skin Editor", "Distribute Bottom Edges")},
    {"SkinEditor_DistributeLeft", QT_TRANSLATE_NOOP("Skin Editor", "Distribute Left Edges")},
    {"SkinEditor_DistributeHorCenter", QT_TRANSLATE_NOOP("Skin Editor", "Distribute Horizontal Center")},
    {"SkinEditor_DistributeRight", QT_TRANSLATE_NOOP("Skin Editor", "Distribute Right Edges")},
    {"SkinEditor_CenterHorizontal", QT_TRANSLATE_NOOP("Skin Editor", "Center Horizontal")},
    {"SkinEditor_CenterVertical", QT_TRANSLATE_NOOP("Skin Editor", "Center Vertical")},
    {"SkinEditor_MatchWidth", QT_TRANSLATE_NOOP("Skin Editor", "Match Width")},
    {"SkinEditor_MatchHeight", QT_TRANSLATE_NOOP("Skin Editor", "Match Height")},
    {"SkinEditor_MatchBoth", QT_TRANSLATE_NOOP("Skin Editor", "Match Both")},
    {"SkinEditor_ComponentSkin", QT_TRANSLATE_NOOP("Skin Editor", "Component From Skin")},
    {"SkinEditor_ComponentSelection", QT_TRANSLATE_NOOP("Skin Editor", "Component From Selection")},
    {"SkinEditor_ZoomIn", QT_TRANSLATE_NOOP("Skin Editor", "Zoom In"), QT_TRANSLATE_NOOP("Skin Editor", "Ctrl++")},
    {"SkinEditor_ZoomOut", QT_TRANSLATE_NOOP("Skin Editor", "Zoom Out"), QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+-")},
    {"SkinEditor_ZoomFit", QT_TRANSLATE_NOOP("Skin Editor", "Zoom Fit"), QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+0")},
    {"SkinEditor_Zoom100", QT_TRANSLATE_NOOP("Skin Editor", "Zoom 100%"), QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+1")},
    {"SkinEditor_OffCanvas", QT_TRANSLATE_NOOP("Skin Editor", "Show Off-Canvas Elements"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+O")},
    {"SkinEditor_SnapGrid", QT_TRANSLATE_NOOP("Skin Editor", "Snap To Grid"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+G")},
    {"SkinEditor_SnapGuides", QT_TRANSLATE_NOOP("Skin Editor", "Snap To Guides"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+U")},
    {"SkinEditor_ToggleToolbar", QT_TRANSLATE_NOOP("Skin Editor", "Toggle Toolbar")},
    {"SkinEditor_DetachTree", QT_TRANSLATE_NOOP("Skin Editor", "Detach Tree View"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Alt+T")},
    {"SkinEditor_DetachProperties", QT_TRANSLATE_NOOP("Skin Editor", "Detach Properties View"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Alt+P")},
    {"SkinEditor_ToggleProperties", QT_TRANSLATE_NOOP("Skin Editor", "Toggle Properties View"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Tab")},
    {"SkinEditor_ToggleTree", QT_TRANSLATE_NOOP("Skin Editor", "Toggle Tree View"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+Tab")},
    {"SkinEditor_CompactTree", QT_TRANSLATE_NOOP("Skin Editor", "Compact Tree View"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+T")},
    {"SkinEditor_PropertiesSolo", QT_TRANSLATE_NOOP("Skin Editor", "Properties Solo Mode"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+P")},
    {"SkinEditor_ShowActions", QT_TRANSLATE_NOOP("Skin Editor", "Show Actions"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+A")},
    {"SkinEditor_ShowModifiers", QT_TRANSLATE_NOOP("Skin Editor", "Show Modifiers"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+M")},
    {"SkinEditor_StateNormal", QT_TRANSLATE_NOOP("Skin Editor", "State Normal")},
    {"SkinEditor_StateHover", QT_TRANSLATE_NOOP("Skin Editor", "State Mouse Over")},
    {"SkinEditor_StateActive", QT_TRANSLATE_NOOP("Skin Editor", "State Selected")},
    {"SkinEditor_LiveUpdateOnSave", QT_TRANSLATE_NOOP("Skin Editor", "Live Update On Save Only")},
    {"SkinEditor_RaiseMainWindow", QT_TRANSLATE_NOOP("Skin Editor", "Bring Main Window Forward"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Alt+K")},
    {"SkinEditor_BgWhite", QT_TRANSLATE_NOOP("Skin Editor", "Background White")},
    {"SkinEditor_BgBlack", QT_TRANSLATE_NOOP("Skin Editor", "Background Black")},
    {"SkinEditor_BgGray", QT_TRANSLATE_NOOP("Skin Editor", "Background Gray")},
    {"SkinEditor_BgCustom", QT_TRANSLATE_NOOP("Skin Editor", "Background Custom")},
    {"SkinEditor_LivePreview", QT_TRANSLATE_NOOP("Skin Editor", "Live Preview"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+L")},
    {"SkinEditor_Help", QT_TRANSLATE_NOOP("Skin Editor", "Help")},
    {"SkinEditor_SupportPackage", QT_TRANSLATE_NOOP("Skin Editor", "Support Package")},
    {"SkinEditor_ColorTool", QT_TRANSLATE_NOOP("Skin Editor", "Color Tool"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+C")},
    {"SkinEditor_Translations", QT_TRANSLATE_NOOP("Skin Editor", "Generate Translations Template")},
    {"SkinEditor_Components", QT_TRANSLATE_NOOP("Skin Editor", "Components Toolbox"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Shift+X")},
    {"SkinEditor_GenerateOutput", QT_TRANSLATE_NOOP("Skin Editor", "Generate Output"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Alt+G")},
    {"SkinEditor_ElementSelect", QT_TRANSLATE_NOOP("Skin Editor", "Element Select")},
    {"SkinEditor_ElementContainer", QT_TRANSLATE_NOOP("Skin Editor", "Element Container"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+K")},
    {"SkinEditor_ElementRectangle", QT_TRANSLATE_NOOP("Skin Editor", "Element Rectangle"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+R")},
    {"SkinEditor_ElementText", QT_TRANSLATE_NOOP("Skin Editor", "Element Text"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+T")},
    {"SkinEditor_ElementImage", QT_TRANSLATE_NOOP("Skin Editor", "Element Image"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+I")},
    {"SkinEditor_ElementButton", QT_TRANSLATE_NOOP("Skin Editor", "Element Button"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+B")},
    {"SkinEditor_ElementSvg", QT_TRANSLATE_NOOP("Skin Editor", "Element SVG"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+G")},
    {"SkinEditor_ElementLottie", QT_TRANSLATE_NOOP("Skin Editor", "Element Lottie Animation")},
    {"SkinEditor_ElementPdf", QT_TRANSLATE_NOOP("Skin Editor", "Element PDF")},
    {"SkinEditor_ElementExternal", QT_TRANSLATE_NOOP("Skin Editor", "Element External"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+E")},
    // Ctrl+R is the rectangle's; the scroll area gets a key of its own so that both work.
    {"SkinEditor_ElementScrollArea", QT_TRANSLATE_NOOP("Skin Editor", "Element Scroll Area"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+Alt+R")},
    {"SkinEditor_ElementCloner", QT_TRANSLATE_NOOP("Skin Editor", "Element Cloner")},
    {"SkinEditor_ElementTimer", QT_TRANSLATE_NOOP("Skin Editor", "Element Timer")},
    {"SkinEditor_ElementHotspot", QT_TRANSLATE_NOOP("Skin Editor", "Element Hotspot"),
     QT_TRANSLATE_NOOP("Skin Editor", "Ctrl+P")},
    {"SkinEditor_ElementVideo", QT_TRANSLATE_NOOP("Skin Editor", "Element Video")},
    {"SkinEditor_ElementSeekbar", QT_TRANSLATE_NOOP("Skin Editor", "Element Seekbar")},
    {"SkinEditor_ElementCode", QT_TRANSLATE_NOOP("Skin Editor", "Element Code")},
    {"SkinEditor_Sound", QT_TRANSLATE_NOOP("Skin Editor", "Sound")},
};

// Portable text spells a key the same in every language, unlike the native text shown to users, so
// it suits comparing two sequences.
QString portable(const QKeySequence &sequence)
{
    return sequence.toString(QKeySequence::PortableText);
}

} // namespace

// Starts without entries: reading the stored keys and registering the tables are separate calls,
// in that order.
WzGlobalShortcuts::WzGlobalShortcuts(QObject *parent)
    : QObject(parent)
{
}

// Entry pointers handed out by entry, entriesOfCategory and sequenceConflict become invalid here,
// so they must not outlive this object.
WzGlobalShortcuts::~WzGlobalShortcuts()
{
    qDeleteAll(m_entries);
    // Works although the entries are gone, since saving reads m_storedShortcuts and no entry.
    saveSettings();
}

// Stored values are QKeySequence when they come from setShortcut, but a convertible type such as
// the text "Ctrl+S" is taken as well. Any other type gives an empty sequence, which means no key,
// not the default key.
QKeySequence WzGlobalShortcuts::toSequence(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QKeySequence)
        return value.value<QKeySequence>();
    if (value.canConvert<QKeySequence>())
        return value.value<QKeySequence>();
    return QKeySequence();
}

// The current key is the stored one where the map has the id, otherwise the default. A key changed
// through setShortcut therefore survives a second registration, because it is in the map by then,
// while default, description, category and area take the new values.
void WzGlobalShortcuts::registerShortcut(const QString &id, const QKeySequence &defaultSequence,
                                         const QString &description, const QString &category, const QString &area)
{
    // Registering an id again (the shortcuts are set up once more) refreshes its entry, so
    // that every id keeps exactly one entry.
    WzShortcutEntry *entry = m_entriesById.value(id);
    // Only a new id is added to the two containers. On a repeated registration the pointer and its
    // place in m_entries stay as they were, so callers holding the entry can go on using it.
    if (!entry) {
        entry = new WzShortcutEntry;
        m_entriesById.insert(id, entry);
        m_entries.append(entry);
    }
    entry->defaultSequence = defaultSequence;
    // Asks for the id and not for a non-empty key: a stored empty sequence means that the shortcut
    // was removed, and it must not fall back to the default.
    entry->currentSequence = m_storedShortcuts.contains(id) ? toSequence(m_storedShortcuts.value(id)) : defaultSequence;
    entry->id = id;
    entry->description = description;
    entry->category = category;
    entry->area = area;
    // Keeps each category once, in the order in which the categories first appear.
    if (!m_categories.contains(category))
        m_categories.append(category);
}

// The rows come as an untyped pointer because DefaultRow is local to this source file. The caller
// must pass an array of exactly that type with at least count elements, as the cast cannot check
// it. Texts are translated at the time of the call, so translators have to be installed before;
// registering again after a change of language refreshes descriptions and default keys.
void WzGlobalShortcuts::registerTable(const char *context, const QString &category, const QString &area,
                                      const void *rows, int count)
{
    const auto *table = static_cast<const DefaultRow *>(rows);
    for (int i = 0; i < count; ++i) {
        const DefaultRow &row = table[i];
        QKeySequence sequence;
        // Three cases: Main_ShowRuler has the text "Ctrl+R", which is translated and parsed;
        // Main_Help has no text and takes the platform's key for HelpContents; Main_Settings has
        // neither and is registered with an empty sequence. Where a platform binds several keys to
        // a standard key, this constructor takes the first of them.
        if (row.key)
            sequence = QKeySequence(QCoreApplication::translate(context, row.key), QKeySequence::NativeText);
        else if (row.standard != QKeySequence::UnknownKey)
            sequence = QKeySequence(row.standard);
        registerShortcut(QString::fromLatin1(row.id), sequence, QCoreApplication::translate(context, row.description),
                         category, area);
    }
}

// The main table goes first, which on a first registration puts its entries and its category ahead
// of those of the skin editor.
void WzGlobalShortcuts::registerDefaults()
{
    // The category is translated for display, while the area is a fixed string, so the comparison
    // of areas does not depend on the language. The row count is taken from the array, so a new
    // row needs no change here.
    registerTable("Main Menu", QCoreApplication::translate("Shortcut Category", "Main Menu"),
                  QStringLiteral("Main/Viewer"), mainRows, int(std::size(mainRows)));
    registerSkinEditorDefaults();
}

// The context given here has to match the one in the QT_TRANSLATE_NOOP marks of skinEditorRows.
void WzGlobalShortcuts::registerSkinEditorDefaults()
{
    registerTable("Skin Editor", QCoreApplication::translate("Shortcut Category", "Skin Editor"),
                  QStringLiteral("SkinEditor"), skinEditorRows, int(std::size(skinEditorRows)));
}

// Gives an empty sequence both for an unknown id and for an action without a key; entry tells the
// two apart.
QKeySequence WzGlobalShortcuts::shortcut(const QString &id) const
{
    const WzShortcutEntry *found = m_entriesById.value(id);
    return found ? found->currentSequence : QKeySequence(QString());
}

// Null for an unknown id. The entry still belongs to this object, and a key written straight into
// it would not reach m_storedShortcuts and so would not be saved; setShortcut does both.
WzShortcutEntry *WzGlobalShortcuts::entry(const QString &id) const
{
    return m_entriesById.value(id);
}

// The name has to be the translated one used at registration. The result follows the order of
// registration and is empty for an unknown category; its entries still belong to this object.
QList<WzShortcutEntry *> WzGlobalShortcuts::entriesOfCategory(const QString &category) const
{
    QList<WzShortcutEntry *> result;
    for (WzShortcutEntry *e : m_entries) {
        if (e->category == category)
            result.append(e);
    }
    return result;
}

// Does not look for conflicts, so a caller that cares asks sequenceConflict first. An unknown id
// is ignored and nothing is stored for it. An empty sequence is accepted and stored, which keeps
// the action without a key after the next load too.
void WzGlobalShortcuts::setShortcut(const QString &id, const QKeySequence &sequence)
{
    WzShortcutEntry *found = entry(id);
    if (!found)
        return;
    found->currentSequence = sequence;
    // Stored even when it equals the default, so such an action keeps this key if the default
    // later changes, until resetShortcut removes it. The settings themselves are written only by
    // saveSettings.
    m_storedShortcuts.insert(id, QVariant::fromValue(sequence));
}

// Removes the stored key instead of storing the default, so the action follows its default again.
// For example, Main_SaveProject set to F2 and then reset has the key its table row gives, and no
// item in the map.
void WzGlobalShortcuts::resetShortcut(const QString &id)
{
    WzShortcutEntry *found = entry(id);
    if (!found)
        return;
    found->currentSequence = found->defaultSequence;
    m_storedShortcuts.remove(id);
}

// Goes by the registered entries, so stored keys whose ids are not registered stay in the map.
void WzGlobalShortcuts::resetAllShortcuts()
{
    for (WzShortcutEntry *e : m_entries)
        resetShortcut(e->id);
}

// Replaces the map, so changes not yet saved are dropped from it; without a stored value it
// becomes empty. Entries are not touched: call this before registering, or use reloadSettings. The
// default QSettings finds its place through the organization and application names, which must be
// set by then.
void WzGlobalShortcuts::loadSettings()
{
    m_storedShortcuts = QSettings().value(settingsKey).toMap();
}

// Carries the stored keys over to entries that are already registered, without registering them
// again.
void WzGlobalShortcuts::reloadSettings()
{
    loadSettings();
    for (auto it = m_storedShortcuts.cbegin(); it != m_storedShortcuts.cend(); ++it) {
        // A stored id may have no entry, for instance when its table has not been registered; it
        // stays in the map, and registerShortcut picks it up later.
        if (WzShortcutEntry *found = entry(it.key()))
            found->currentSequence = toSequence(it.value());
    }
}

// Writes the whole map over the stored one, so loadSettings must have run before, or keys saved
// earlier are lost. Only changed shortcuts are in the map; defaults are not written.
void WzGlobalShortcuts::saveSettings() const
{
    QSettings().setValue(settingsKey, m_storedShortcuts);
}

// Finds another entry of the same area whose current key is the given one, or null. Trying Ctrl+R
// for SkinEditor_ElementText with the default keys in place returns SkinEditor_ElementRectangle,
// while Main_ShowRuler, also on Ctrl+R, is passed over because its area is "Main/Viewer".
WzShortcutEntry *WzGlobalShortcuts::sequenceConflict(const QKeySequence &sequence, const WzShortcutEntry *edited) const
{
    // Many actions have no key, so an empty sequence must not count as shared between them.
    if (sequence.isEmpty() || !edited)
        return nullptr;
    const QString text = portable(sequence);
    // Current keys count, not defaults: a default key that its action has given up is free for
    // others. The edited entry is skipped, so keeping its own key is no conflict.
    for (WzShortcutEntry *e : m_entriesById) {
        if (e != edited && e->area == edited->area && portable(e->currentSequence) == text)
            return e;
    }
    return nullptr;
}
