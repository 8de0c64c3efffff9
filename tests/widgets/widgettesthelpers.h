// Helpers of the widget tests: answering modal dialogs and menus, catching opened links.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

// Runs `action` on the modal dialog or popup menu that the next blocking call opens, as a
// user would answer it. `opened` tells afterwards whether one opened at all. When the call may
// open nothing, pass a `scope` that ends with the caller's locals: the answer is dropped with
// it instead of running later, in some other dialog, on locals that are gone. What it returns
// turns true once the answer has looked for a dialog, opened or not.
inline std::shared_ptr<bool> answerNextModal(const std::function<void(QWidget *)> &action, bool *opened = nullptr,
                                             QObject *scope = qApp)
{
    if (opened)
        *opened = false;
    auto looked = std::make_shared<bool>(false);
    QTimer::singleShot(0, scope, [action, opened, looked] {
        QWidget *modal = QApplication::activePopupWidget();
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (opened)
            *opened = modal != nullptr;
        *looked = true;
        if (modal)
            action(modal);
    });
    return looked;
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

// Receives the links handed to the system once registered with QDesktopServices::setUrlHandler.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};
