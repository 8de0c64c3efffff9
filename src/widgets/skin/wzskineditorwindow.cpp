/*
 * Finds the visible editor window that already has a skin file open, comparing path keys over the
 * application's top-level windows.
 */
#include "widgets/skin/wzskineditorwindow.h"

#include "base/wzsystemutils.h"

#include <QApplication>

WzSkinEditorWindow *WzSkinEditorWindow::holding(const QString &file, const WzSkinEditorWindow *except)
{
    // New skins have no file, so an empty name matches nothing.
    if (file.isEmpty())
        return nullptr;
    const QString key = filePathKey(file);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *editor = qobject_cast<WzSkinEditorWindow *>(window);
        if (editor && editor != except && editor->isVisible() && !editor->fileName().isEmpty()
            && filePathKey(editor->fileName()) == key)
            return editor;
    }
    return nullptr;
}
