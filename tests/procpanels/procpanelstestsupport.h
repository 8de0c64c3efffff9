#pragma once

#include "support/commandtestsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QUndoStack>

#include <memory>

// A controller on the new-project template with a cols x rows grid of 4000 x 3000 images and
// every processing setting written out (crop 100, 200, 1000 x 500, off).
inline std::shared_ptr<WzObjectProjectController> makeController(int columns = 4, int rows = 2)
{
    auto controller = std::make_shared<WzObjectProjectController>();
    setUpController(*controller, columns, rows);
    controller->undoStack()->clear();
    return controller;
}

// A named child widget of a panel; fails the test when the panel has none.
template <typename T>
T *field(QWidget *panel, const char *name)
{
    T *widget = panel->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("panel has no %s named %s", T::staticMetaObject.className(), name);
    return widget;
}

// Answers the next message box with the given button as soon as it runs its event loop.
inline void answerNextMessageBox(QMessageBox::StandardButton answer)
{
    QTimer::singleShot(0, qApp, [answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            qFatal("no message box is open");
        box->button(answer)->click();
    });
}
