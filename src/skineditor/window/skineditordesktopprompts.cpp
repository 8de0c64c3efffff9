/*
 * Asks the user with modal dialogs and reduces each reply to the bool, enum, name or color the
 * editor's logic works with. SkinEditorFiles decides when to ask and acts on the answer; nothing
 * here changes or saves a skin. Dismissing a question counts as the answer that leaves things as
 * they are or stops the action, and a cancelled file dialog gives an empty result.
 */
#include "skineditor/window/skineditordesktopprompts.h"

#include "project/wzprojecthost.h"
#include "widgets/editors/wzpendingedit.h"
#include "widgets/fields/wzfilepaths.h"
#include "widgets/wzmessagebox.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Uses the same translation context as the action texts of the window.
QString tr(const char *text)
{
    return QCoreApplication::translate("DialogSkin2", text);
}
} // namespace

// Escape counts as No, the only button with the reject meaning. SkinEditorFiles::maybeSaveSkin()
// then goes on to the save question, whereas Yes ends its run so that the warnings can be looked
// at.
bool SkinEditorDesktopPrompts::askReviewWarnings()
{
    return QMessageBox::question(m_window, tr("Skin Warnings"),
                                 tr("The current skin contains warnings.\nDo you want to review them now?"),
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

SkinEditorPrompts::SaveAnswer SkinEditorDesktopPrompts::askSaveChanges(const QString &skinName)
{
    // Closing the program asks about every open editor in turn: each question names its skin.
    const QString question =
        skinName.isEmpty() ? tr("Save changes in the new skin?") : tr("Save changes in the skin \"%1\"?").arg(skinName);
    QMessageBox box(QMessageBox::Question, tr("Skin Editor: Unsaved changes"), question,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window);
    fitMessageBoxToTitle(box);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    // Escape and the close button of the box also end up here, so that maybeSaveSkin() returns
    // false and the unsaved skin stays open.
    default:
        return SaveAnswer::Cancel;
    }
}

// Borrows the three-way answer used for changed files and maps it to the built-in case, with
// Overwrite becoming Replace. After Replace, SkinEditorFiles::saveFile() remembers the file and
// does not ask again for the same name.
SkinEditorPrompts::BuiltInAnswer SkinEditorDesktopPrompts::askReplaceBuiltInSkin(const QString &fileName)
{
    QMessageBox box(QMessageBox::Question, tr("Built-in Skin"),
                    tr("\"%1\" is a skin that comes with Rotavista.\n\nSave your changes as a skin of your own, "
                       "so that the built-in skin stays as it is?")
                        .arg(fileName),
                    QMessageBox::Cancel, m_window);
    switch (askSaveAsOrOverwrite(box, tr("Replace Built-in Skin"))) {
    case WzChangedFileAnswer::SaveAs:
        return BuiltInAnswer::SaveAs;
    case WzChangedFileAnswer::Overwrite:
        return BuiltInAnswer::Replace;
    case WzChangedFileAnswer::Cancel:
        break;
    }
    return BuiltInAnswer::Cancel;
}

WzChangedFileAnswer SkinEditorDesktopPrompts::askOverwriteChangedFile(const QString &path)
{
    // The leading "::" is needed: without it the name would find this one-argument member and not
    // the free function.
    return ::askOverwriteChangedFile(m_window, path);
}

bool SkinEditorDesktopPrompts::askLoadChangedFile(const QString &path)
{
    return QMessageBox::question(m_window, tr("Skin Changed"),
                                 tr("The skin file '%1' was changed by another program.\n"
                                    "Do you want to load the changed file?")
                                     .arg(QDir::toNativeSeparators(path)),
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

// The dialog has no parent window, so the editor window is raised by hand once it closes, also
// after a cancel. A cancel gives an empty string, which openFile() takes as nothing to load.
QString SkinEditorDesktopPrompts::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    const QString name = QFileDialog::getOpenFileName(nullptr, caption, folder, filter, nullptr, fileDialogOptions());
    m_window->raise();
    return name;
}

// The path may be a folder or a full file name, which the dialog then offers as the name.
// SkinEditorFiles::saveAs() adds the suffix to a name without one: "clock" becomes "clock.wzsk".
QString SkinEditorDesktopPrompts::saveFileName(const QString &caption, const QString &path, const QString &filter)
{
    const QString name = QFileDialog::getSaveFileName(nullptr, caption, path, filter, nullptr, fileDialogOptions());
    m_window->raise();
    return name;
}

QStringList SkinEditorDesktopPrompts::openFileNames(const QString &caption, const QString &folder,
                                                    const QString &filter)
{
    const QStringList names =
        QFileDialog::getOpenFileNames(nullptr, caption, folder, filter, nullptr, fileDialogOptions());
    m_window->raise();
    return names;
}

// A cancel returns an invalid color, not the initial one, so callers have to test isValid().
QColor SkinEditorDesktopPrompts::chooseColor(const QColor &initial, const QString &title)
{
    return QColorDialog::getColor(initial, m_window, title);
}

void SkinEditorDesktopPrompts::message(Skin::MessageKind kind, const QString &title, const QString &text)
{
    // Through the program's host, which keeps the messages of a run without dialogs (and of a
    // test) out of message boxes.
    WzProjectHost::instance()->tellOver(m_window,
                                        kind == Skin::MessageKind::Critical ? WzProjectHost::Severity::Error
                                                                            : WzProjectHost::Severity::Warning,
                                        title, text);
}

bool SkinEditorDesktopPrompts::askRemoveLinks(bool selection)
{
    const QString text = selection
                             ? tr("Remove all links to external image files from the currently selected elements?")
                             : tr("Remove all links to external image files?");
    return QMessageBox::question(m_window, tr("Remove External Links"), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

// The collisions text must end with its own line break, because the question follows "%1"
// directly. Closing the box with Escape counts as the NoRole button and returns false, which means
// using the skin's variables.
bool SkinEditorDesktopPrompts::askRenameVariables(const QString &collisions)
{
    QMessageBox box(QMessageBox::Question, tr("Variable Collision"),
                    tr("The component needs to add variables that are already defined in your skin:\n%1"
                       "Do you want to rename the variables in the component, or let it use the variables in your "
                       "skin?")
                        .arg(collisions),
                    QMessageBox::NoButton, m_window, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QPushButton *rename = box.addButton(QStringLiteral("Rename variable(s)"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Use skin variable(s)"), QMessageBox::NoRole);
    box.exec();
    // Custom buttons have no standard button value to compare with the result of exec(), so the
    // clicked button itself is compared. The box owns the button, so this must happen while the
    // box exists.
    return box.clickedButton() == rename;
}

bool SkinEditorDesktopPrompts::askDiscardRefusedValue(const QString &title, const QString &text)
{
    return askAboutRefusedValue(m_window, title, text) == WzRefusedAnswer::Discard;
}
