/*
 * Turns two constant tables into the QAction objects of the skin editor window: one table for its
 * general commands, one for the tools that create or select elements. The tables hold plain
 * literals, and text is translated only when create() or createElementTools() walks its table and
 * builds one action per row. Both functions take the same shortcut lookup, give each action its
 * row's name as object name, and return the actions in table order. Nothing is connected here, so
 * an action does nothing until the caller wires it up.
 */
#include "skineditor/window/skineditoractions.h"
#include "image/wzbuiltinpicture.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QWidget>

namespace SkinEditorActions {

namespace {
// Marks a literal for translation extraction but leaves it a plain const char *, since the tables
// are filled during static initialization, before a translator can be installed. The context must
// stay equal to the one in translated(), or the lookup finds no translation and the source text is
// shown.
#define TEXT(t) QT_TRANSLATE_NOOP("DialogSkin2", t)
using K = QKeySequence;

// A row may stop early, and the fields left out take the defaults of Spec. To set a later field,
// those before it must be filled, which is why nullptr and K::UnknownKey appear as placeholders.
// "K::Cut, false, true" means the standard Cut key, not checkable, disabled at first. Texts may
// repeat: "Top Edges" belongs to both SkinEditor_AlignTop and SkinEditor_DistributeTop, so only
// the name tells actions apart. In a text, "&" marks the mnemonic and "&&" shows one ampersand.
const QList<Spec> table = {
    // File and window
    {"SkinEditor_NewFile", TEXT("&New"), ":/images/filenew.png", TEXT("Create a new Skin.")},
    {"SkinEditor_OpenFile", TEXT("&Open..."), ":/images/fileopen.png", TEXT("Import Skin...")},
    {"SkinEditor_SaveFile", TEXT("&Save"), ":/images/filesave.png", TEXT("Save Skin")},
    {"SkinEditor_SaveAsFile", TEXT("Save as..."), ":/images/filesaveas.png", TEXT("Export Skin as...")},
    {"SkinEditor_CloseWindow", TEXT("Close Window"), nullptr, TEXT("Close Skin Editor Window.")},
    {"SkinEditor_NewWindow", TEXT("New Window"), ":/images/filenew.png", TEXT("Open New Skin Editor Window.")},
    // Edit
    {"actionCut", TEXT("Cut"), ":/images/cut.png", TEXT("Cut the current selection's contents to the clipboard."),
     K::Cut, false, true},
    {"actionCopy", TEXT("Copy"), ":/images/copy.png", TEXT("Copy the current selection's contents to the clipboard."),
     K::Copy, false, true},
    {"actionPaste", TEXT("Paste"), ":/images/paste.png",
     TEXT("Paste the clipboard's contents into the current selection."), K::Paste},
    {"SkinEditor_Find", TEXT("Find..."), ":/images/actions/search.png", TEXT("Find elements in the skin.")},
    {"SkinEditor_FindWarnings", TEXT("Find Warnings..."), ":/images/warning.png", TEXT("Find warnings in the skin.")},
    {"SkinEditor_FindElementUsage", TEXT("Find Element Usage..."), ":/images/actions/search.png",
     TEXT("Find element usage in the skin.")},
    {"SkinEditor_RenameElement", TEXT("Rename Element..."), ":/images/actions/edit.png",
     TEXT("Rename the active element and every reference to it.")},
    {"SkinEditor_HideCanvas", TEXT("Hide in Canvas"), ":/images/visible_color.png",
     TEXT("Hide/Unhide selected items in the editor.")},
    {"SkinEditor_LockCanvas", TEXT("Lock in Canvas"), ":/images/lock.png",
     TEXT("Lock/Unlock selected items in the editor.")},
    {"SkinEditor_RevealCanvas", TEXT("Reveal in Canvas"), nullptr, TEXT("Reveal the active element in the canvas.")},
    {"SkinEditor_RevealTree", TEXT("Reveal in Tree"), nullptr, TEXT("Reveal the active element in the tree view.")},
    {"SkinEditor_ExpandElement", TEXT("Expand Element"), ":/images/expand.png",
     TEXT("Expands the active element in the canvas.")},
    // Arrange
    {"SkinEditor_AlignTop", TEXT("Top Edges"), ":/images/align_top.png"},
    {"SkinEditor_AlignVertCenter", TEXT("Vertical Centers"), ":/images/align_middle.png"},
    {"SkinEditor_AlignBottom", TEXT("Bottom Edges"), ":/images/align_bottom.png"},
    {"SkinEditor_AlignLeft", TEXT("Left Edges"), ":/images/align_left.png"},
    {"SkinEditor_AlignHorCenter", TEXT("Horizontal Centers"), ":/images/align_center.png"},
    {"SkinEditor_AlignRight", TEXT("Right Edges"), ":/images/align_right.png"},
    {"SkinEditor_DistributeTop", TEXT("Top Edges"), ":/images/distribute_top.png"},
    {"SkinEditor_DistributeVertCenter", TEXT("Vertical Centers"), ":/images/distribute_middle.png"},
    {"SkinEditor_DistributeBottom", TEXT("Bottom Edges"), ":/images/distribute_bottom.png"},
    {"SkinEditor_DistributeLeft", TEXT("Left Edges"), ":/images/distribute_left.png"},
    {"SkinEditor_DistributeHorCenter", TEXT("Horizontal Centers"), ":/images/distribute_center.png"},
    {"SkinEditor_DistributeRight", TEXT("Right Edges"), ":/images/distribute_right.png"},
    {"SkinEditor_CenterHorizontal", TEXT("Horizontal"), ":/images/center_hor.png"},
    {"SkinEditor_CenterVertical", TEXT("Vertical"), ":/images/center_vert.png"},
    {"SkinEditor_MatchWidth", TEXT("Width"), ":/images/resize_width.png"},
    {"SkinEditor_MatchHeight", TEXT("Height"), ":/images/resize_height.png"},
    {"SkinEditor_MatchBoth", TEXT("Both"), ":/images/resize_both.png"},
    // Selection and components
    {"SkinEditor_ComponentSkin", TEXT("Create Component from Skin")},
    {"SkinEditor_ComponentSelection", TEXT("Create Component from Selection"), nullptr, nullptr, K::UnknownKey, false,
     true},
    {"actionSelectAll", TEXT("Select All"), nullptr, nullptr, K::SelectAll},
    // The platform's Deselect key is Ctrl+Shift+A on Linux, which "Show Actions" has.
    {"actionDeselect", TEXT("Deselect"), nullptr, nullptr, K::UnknownKey, false, false, "Ctrl+D"},
    // View
    {"SkinEditor_ZoomIn", TEXT("Zoom In"), ":/images/zoomin.png"},
    {"SkinEditor_ZoomOut", TEXT("Zoom Out"), ":/images/zoomout.png"},
    {"SkinEditor_ZoomFit", TEXT("Zoom Fit")},
    {"SkinEditor_Zoom100", TEXT("Zoom 100%")},
    {"SkinEditor_OffCanvas", TEXT("Show Off-Canvas Elements"), nullptr, nullptr, K::UnknownKey, true},
    {"SkinEditor_SnapGrid", TEXT("Snap to Grid"), nullptr, nullptr, K::UnknownKey, true},
    {"SkinEditor_SnapGuides", TEXT("Snap to Guides"), nullptr, nullptr, K::UnknownKey, true},
    {"SkinEditor_DetachTree", TEXT("Detach Tree View")},
    {"SkinEditor_DetachProperties", TEXT("Detach Properties View")},
    {"SkinEditor_ToggleProperties", TEXT("Toggle Properties View")},
    {"SkinEditor_ToggleTree", TEXT("Toggle Properties View && Tree View")},
    {"SkinEditor_CompactTree", TEXT("Compact Tree View"), nullptr, nullptr, K::UnknownKey, true},
    {"SkinEditor_PropertiesSolo", TEXT("Properties Solo Mode"), nullptr, nullptr, K::UnknownKey, true},
    {"SkinEditor_ShowActions", TEXT("Show Actions"), nullptr, nullptr, K::UnknownKey, false, true},
    {"SkinEditor_ShowModifiers", TEXT("Show Modifiers"), nullptr, nullptr, K::UnknownKey, false, true},
    {"SkinEditor_StateNormal", TEXT("Normal"), ":/images/skinstate_normal.png"},
    {"SkinEditor_StateHover", TEXT("Mouse Over"), ":/images/skinstate_mouseover.png"},
    {"SkinEditor_StateActive", TEXT("Mouse Pressed"), ":/images/skinstate_selected.png"},
    {"SkinEditor_LiveUpdateOnSave", TEXT("Live Update On Save Only"), nullptr, nullptr, K::UnknownKey, true},
    {"SkinEditor_RaiseMainWindow", TEXT("Bring Main Window Forward")},
    {"SkinEditor_BgWhite", TEXT("White")},
    {"SkinEditor_BgBlack", TEXT("Black")},
    {"SkinEditor_BgGray", TEXT("Gray")},
    {"SkinEditor_BgCustom", TEXT("Custom")},
    // Tools and help
    {"SkinEditor_LivePreview", TEXT("Live Preview"), ":/images/preview.png"},
    {"SkinEditor_Help", TEXT("Online &Help"), ":/images/help.png", nullptr, K::HelpContents},
    {"SkinEditor_ColorTool", TEXT("Color Tool"), ":/images/skin_colors.png"},
    {"SkinEditor_Translations", TEXT("Generate Translations Template"), ":/images/translate.png"},
    {"SkinEditor_Components", TEXT("Components Toolbox"), ":/images/skin_widgets.png"},
    {"SkinEditor_Sound", TEXT("Add Sound..."), ":/images/skin_sound.png"},
    {"actionPreviewAsMobile", TEXT("Preview as mobile"), nullptr, nullptr, K::UnknownKey, true},
    {"actionOpenTranslationsFolder", TEXT("Open Translations Template Folder")},
    {"actionReloadLinkedImages", TEXT("Reload Linked Images"), ":/images/actions/refresh.png"},
    {"SkinEditor_GenerateOutput", TEXT("Generate Output"), ":/images/actions/gears.png"},
};

using T = SkinElementTools;
// Row order is visible to the user and is also the order of createElementTools(), so moving a row
// moves its button and menu entry. Each row fills all five fields, as ElementToolSpec has no
// defaults for them. The tool value in the last field, not the position, decides what the action
// stands for.
const QList<ElementToolSpec> toolTable = {
    {"SkinEditor_ElementSelect", TEXT("&Select"), ":/images/element_select.png", TEXT("Selecting cursor."),
     T::ToolSelect},
    {"SkinEditor_ElementContainer", TEXT("C&ontainer"), ":/images/element_container.png", TEXT("Draw container."),
     T::ToolContainer},
    {"SkinEditor_ElementRectangle", TEXT("&Rectangle"), ":/images/element_rectangle.png", TEXT("Draw rectangle."),
     T::ToolRectangle},
    {"SkinEditor_ElementText", TEXT("&Text"), ":/images/element_text.png", TEXT("Draw text box."), T::ToolText},
    {"SkinEditor_ElementImage", TEXT("&Image"), ":/images/element_image.png", TEXT("Add image."), T::ToolImage},
    {"SkinEditor_ElementButton", TEXT("&Button"), ":/images/element_button.png", TEXT("Add button."), T::ToolButton},
    {"SkinEditor_ElementSvg", TEXT("SV&G"), ":/images/element_svg.png", TEXT("Add Scalable Vector Graphics."),
     T::ToolSvg},
    {"SkinEditor_ElementLottie", TEXT("Lottie Animation"), ":/images/element_lottie.png", TEXT("Add Lottie Animation."),
     T::ToolLottie},
    {"SkinEditor_ElementPdf", TEXT("PDF"), ":/images/element_pdf.png", TEXT("Add PDF Document."), T::ToolPdf},
    {"SkinEditor_ElementExternal", TEXT("&External"), ":/images/element_external.png", TEXT("Draw external image."),
     T::ToolExternal},
    {"SkinEditor_ElementScrollArea", TEXT("Scroll &Area"), ":/images/element_scrollarea.png", TEXT("Draw scroll area."),
     T::ToolScrollArea},
    {"SkinEditor_ElementCloner", TEXT("Cloner"), ":/images/element_cloner.png", TEXT("Draw cloner."), T::ToolCloner},
    {"SkinEditor_ElementTimer", TEXT("Timer"), ":/images/element_timer.png", TEXT("Draw timer."), T::ToolTimer},
    {"SkinEditor_ElementHotspot", TEXT("&Hotspot Template"), ":/images/element_hotspot.png",
     TEXT("Add hotspot template."), T::ToolHotspotTemplate},
    {"SkinEditor_ElementVideo", TEXT("Video"), ":/images/element_video.png", TEXT("Draw video."), T::ToolVideo},
    {"SkinEditor_ElementSeekbar", TEXT("Seekbar"), ":/images/element_seekbar.png", TEXT("Draw seekbar."),
     T::ToolSeekbar},
    {"SkinEditor_ElementCode", TEXT("Code Element"), ":/images/element_code.png", TEXT("Draw Code Element."),
     T::ToolCode},
};
#undef TEXT

// Looks the text up at the moment of the call and returns the source text when no translation is
// found. Actions keep the string they were given, so a language change after their creation does
// not reach them.
QString translated(const char *text)
{
    return QCoreApplication::translate("DialogSkin2", text);
}
} // namespace

// The window becomes the parent and deletes the actions with itself; the returned list only points
// to them. The table is a namespace-scope object built at program start, so this must not be
// called from the static initializer of another source file, where the table may still be empty.
QList<QAction *> create(QWidget *window, const ShortcutLookup &lookup)
{
    QList<QAction *> actions;
    for (const Spec &spec : table) {
        auto *action = new QAction(translated(spec.text), window);
        // Must come before the shortcut is set below, because the lookup is asked with
        // objectName().
        action->setObjectName(QLatin1String(spec.name));
        // On macOS Qt otherwise guesses a role from the action's text and may move an entry, such
        // as one that looks like a settings or quit command, into the application menu.
        action->setMenuRole(QAction::NoRole);
        // Rows without an icon, such as SkinEditor_ZoomFit, hold a null pointer here and keep the
        // action's empty icon.
        if (spec.icon)
            action->setIcon(WzBuiltIn::icon(QLatin1String(spec.icon)));
        if (spec.statusTip)
            action->setStatusTip(translated(spec.statusTip));
        // The first source that applies wins: the platform's standard key, then the row's fixed
        // key, then the shortcut table. So actionCopy gets the platform's Copy key and
        // actionDeselect gets Ctrl+D without the lookup being asked, while SkinEditor_ZoomIn gets
        // whatever lookup("SkinEditor_ZoomIn") returns. An empty key from the lookup leaves the
        // action without a shortcut, as does an empty lookup function, which must be tested
        // because calling it would throw.
        if (spec.standardKey != QKeySequence::UnknownKey)
            action->setShortcut(QKeySequence(spec.standardKey));
        else if (spec.fixedKey)
            action->setShortcut(QKeySequence(QLatin1String(spec.fixedKey)));
        else if (lookup)
            action->setShortcut(lookup(action->objectName()));
        action->setCheckable(spec.checkable);
        // Rows that start disabled, such as actionCut and SkinEditor_ShowActions, stay so until
        // other code enables them; a disabled action does not react to its shortcut either.
        action->setEnabled(!spec.startsDisabled);
        actions << action;
    }
    return actions;
}

// Hands out the table itself, not a copy, so the reference stays valid as long as the program
// runs. Entry i here describes action i of a list from createElementTools().
const QList<ElementToolSpec> &elementTools()
{
    return toolTable;
}

// Unlike create(), this has no standard or fixed keys to prefer: a tool's shortcut comes from the
// lookup or there is none. The icon needs no null test because each row of the tool table names
// one.
QList<QAction *> createElementTools(QWidget *window, const ShortcutLookup &lookup)
{
    QList<QAction *> actions;
    for (const ElementToolSpec &spec : toolTable) {
        auto *action = new QAction(WzBuiltIn::icon(QLatin1String(spec.icon)), translated(spec.text), window);
        action->setObjectName(QLatin1String(spec.name));
        action->setToolTip(translated(spec.toolTip));
        action->setMenuRole(QAction::NoRole);
        // Checkable, but not put into an action group here, so checking one tool does not by
        // itself uncheck another.
        action->setCheckable(true);
        // Stored as a plain int so that a reader can take it with data().toInt() and cast it back
        // to SkinElementTools::ElementTool.
        action->setData(int(spec.tool));
        if (lookup)
            action->setShortcut(lookup(action->objectName()));
        actions << action;
    }
    return actions;
}

} // namespace SkinEditorActions
