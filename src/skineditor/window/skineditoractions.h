#pragma once

#include "skineditor/controller/skinelementtools.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QWidget;

// The commands of the skin editor window as one table: each action's object name (its id in
// the shortcut table, or "action…" where it has none), text, icon, key, status tip and
// check state. The window connects them; the menus and the tool bar only place them.
namespace SkinEditorActions {

// The key that the application's shortcut table holds for an id; empty when it holds none.
using ShortcutLookup = std::function<QKeySequence(const QString &id)>;

struct Spec
{
    const char *name;
    const char *text;
    const char *icon = nullptr;
    const char *statusTip = nullptr;
    // UnknownKey: the key comes from the shortcut table, by name.
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
    bool checkable = false;
    bool startsDisabled = false;
    // A key of the window's own, for actions the shortcut table does not hold.
    const char *fixedKey = nullptr;
};

// A canvas tool: what a drag on the canvas creates while its action is checked.
struct ElementToolSpec
{
    const char *name;
    const char *text;
    const char *icon;
    const char *toolTip;
    SkinElementTools::ElementTool tool;
};

// The element tools in the order of the tool bar and the Elements menu.
const QList<ElementToolSpec> &elementTools();

// Makes every action of the table, children of the window, with no role in a menu bar.
QList<QAction *> create(QWidget *window, const ShortcutLookup &lookup);

// Makes the checkable element tool actions, children of the window, in the order of
// elementTools(); each carries its tool as data.
QList<QAction *> createElementTools(QWidget *window, const ShortcutLookup &lookup);

} // namespace SkinEditorActions
