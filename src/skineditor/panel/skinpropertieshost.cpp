/*
 * Turns the panel's requests to the user into modal Qt dialogs and hands back plain values.
 * Message boxes and the text dialog take m_window as parent, while file dialogs get none. The
 * window is held as a plain pointer that this class does not delete.
 */
#include "skineditor/panel/skinpropertieshost.h"

#include "base/wzsystemutils.h"
#include "skineditor/logic/placeholdersmenu.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/fields/wzfilepaths.h"
#include "widgets/text/wzmultilineinputdialog.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

SkinPropertiesHost::~SkinPropertiesHost() = default;

SkinPropertiesDialogs::SkinPropertiesDialogs(QWidget *window)
    : m_window(window)
{
}

QString SkinPropertiesDialogs::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    // fileDialogOptions() is shared with saveFileName, so both dialogs behave alike.
    return QFileDialog::getOpenFileName(nullptr, caption, folder, filter, nullptr, fileDialogOptions());
}

QString SkinPropertiesDialogs::saveFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, folder, filter, nullptr, fileDialogOptions());
}

void SkinPropertiesDialogs::information(const QString &title, const QString &text)
{
    QMessageBox::information(m_window, title, text);
}

void SkinPropertiesDialogs::warning(const QString &title, const QString &text)
{
    QMessageBox::warning(m_window, title, text);
}

bool SkinPropertiesDialogs::question(const QString &title, const QString &text)
{
    // No is the default button, so pressing Enter declines.
    return QMessageBox::question(m_window, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool SkinPropertiesDialogs::editText(const QString &title, const QString &label, QString &text, bool readOnly,
                                     const QSharedPointer<SkinModel2> &placeholderSkin)
{
    WzMultiLineInputDialog dialog(m_window, title, label, text, readOnly, true);
    if (placeholderSkin)
        addSkinPlaceholderButton(&dialog, placeholderSkin);
    bool ok = false;
    const QString edited = dialog.getText(&ok);
    // The caller's text changes only on an accepted, editable dialog; a read-only one can still
    // return true.
    if (ok && !readOnly)
        text = edited;
    return ok;
}

void SkinPropertiesDialogs::raiseWindow()
{
    // The window may be null. Raising changes the stacking order, activating moves the keyboard
    // focus.
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
}

void SkinPropertiesDialogs::showInFileManager(const QString &path)
{
    revealOrShowPath(path, m_window);
}
