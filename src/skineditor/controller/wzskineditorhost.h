#pragma once

#include "skin/skinelement.h"
#include "skineditor/controller/skinelementtools.h"

#include <QList>
#include <QString>
#include <QStringList>

class SkinVariable;

// What the skin controller asks of the editor window it works for: the look and the tool
// of the canvas, the rows selected in the property panel's tables, and files chosen in an
// open dialog. The window implements it; the controller that the HTML export makes has no
// window and does without (normal look, no tool, nothing selected, no dialog).
class WzSkinEditorHost
{
public:
    virtual ~WzSkinEditorHost();

    // The element state the canvas shows: 0 normal, 1 mouse over, 2 pressed.
    virtual int shownState() const = 0;
    virtual SkinElementTools::ElementTool currentTool() const = 0;
    // The rows selected in the panel's action and modifier tables (entries of the active
    // element) and in its variable table, in table order.
    virtual QList<SkinElementActionSPtr> selectedActions() const = 0;
    virtual QList<SkinElementModifierSPtr> selectedModifiers() const = 0;
    virtual QList<SkinVariable *> selectedVariables() const = 0;
    // The files chosen in an open dialog without parent that starts in the window's last
    // folder (which the choice does not change), with the application's file dialog
    // options; empty when the user cancels.
    virtual QStringList openFileNames(const QString &caption, const QString &filter) = 0;
};
