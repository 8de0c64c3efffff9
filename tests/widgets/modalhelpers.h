#pragma once

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `action` on the modal dialog or popup menu that the next blocking call opens, as a
// user would answer it. `opened` tells afterwards whether one opened at all.
inline void answerNextModal(const std::function<void(QWidget *)> &action, bool *opened = nullptr)
{
    if (opened)
        *opened = false;
    QTimer::singleShot(0, qApp, [action, opened] {
        QWidget *modal = QApplication::activePopupWidget();
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (opened)
            *opened = modal != nullptr;
        if (modal)
            action(modal);
    });
}

// The texts of a popup menu's entries, separators as "|"; the menu is closed.
inline void readMenu(QWidget *popup, QStringList *entries)
{
    auto *menu = qobject_cast<QMenu *>(popup);
    if (!menu)
        return;
    for (QAction *action : menu->actions())
        entries->append(action->isSeparator() ? QStringLiteral("|") : action->text());
    menu->close();
}
