#pragma once

#include "support/commandtestsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>

// A window's controller on a generated project: the new-project template with a grid of
// columns x rows x states whose images carry names, all settings written.
inline std::shared_ptr<WzObjectProjectController> makeController(int columns = 4, int rows = 2, int states = 1)
{
    auto controller = std::make_shared<WzObjectProjectController>();
    setUpController(*controller, columns, rows);
    if (states > 1) {
        WzObjectProjectSPtr project = controller->project();
        project->config()->input()->setStates(states);
        project->setDimensions(columns, rows, states, 1);
        for (int i = 0; i < project->imageList().size(); ++i)
            project->imageAt(i)->setFileName(QString::number(i));
    }
    return controller;
}

// Answers the next message box with button once it is shown; returns at once.
inline void answerNextMessageBox(QMessageBox::StandardButton button, QString *seenText = nullptr)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button, seenText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (seenText)
            *seenText = box->text();
        timer->stop();
        timer->deleteLater();
        box->button(button)->click();
    });
    timer->start();
}

// What one row of an edit table does to a panel.
using PanelEdit = std::function<void(QWidget *)>;
// What one row reads back from the project.
using ProjectValue = std::function<QVariant(WzObjectProject &)>;
Q_DECLARE_METATYPE(PanelEdit)
Q_DECLARE_METATYPE(ProjectValue)

// Runs one edit and checks the undo text and the project value before, after, after undo and
// after redo; the edit must push exactly one undo step.
inline void checkEdit(WzObjectProjectController &controller, QWidget *panel, const PanelEdit &edit,
                      const QString &undoText, const ProjectValue &value, const QVariant &before, const QVariant &after)
{
    QUndoStack *stack = controller.undoStack();
    WzObjectProject &project = *controller.project();
    QCOMPARE(value(project), before);
    const int count = stack->count();
    edit(panel);
    QCOMPARE(stack->count(), count + 1);
    QCOMPARE(stack->text(count), undoText);
    QCOMPARE(value(project), after);
    stack->undo();
    QCOMPARE(value(project), before);
    stack->redo();
    QCOMPARE(value(project), after);
}
