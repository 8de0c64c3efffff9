#pragma once

#include <QFileDialog>
#include <QString>
#include <QWidget>

// Puts path into an open file dialog as the user's choice. QFileDialog::selectFile leaves the
// name field alone while that field has the keyboard focus, and whether it has it depends on
// how soon the dialog's window became active; so the focus is taken from it first.
inline void chooseInFileDialog(QFileDialog *dialog, const QString &path)
{
    if (QWidget *focus = dialog->focusWidget())
        focus->clearFocus();
    dialog->selectFile(path);
}
