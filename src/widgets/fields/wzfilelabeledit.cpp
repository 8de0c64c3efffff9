/*
 * Lets the user set the label's file by dialog, typed text, drop or menu. Paths go through
 * setFile, which fits them to baseFolder, shows them and then stores them; text typed while no
 * file is stored goes to setDisplayText instead. An empty m_file therefore marks a label showing
 * plain text, and absoluteFileName falls back on that text. Picked and dropped local files end in
 * finishPick, which signals the owner before it records the choice.
 */
#include "widgets/fields/wzfilelabeledit.h"

#include "base/wzsystemutils.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/fields/wzfilepaths.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

namespace {
bool isUrl(const QString &text)
{
    return text.contains(QLatin1String("://"));
}
} // namespace

WzFileLabelEdit::WzFileLabelEdit(const QString &text, QWidget *parent, Qt::WindowFlags flags, bool clickable)
    : WzFileLabel(text, parent, flags, clickable)
    , openButton(new QPushButton(QCoreApplication::translate("WzFileLabelEdit", "Open...")))
    , m_ownedButton(openButton)
{
    // In a QDialog a push button is auto-default unless told otherwise, and Enter in another field
    // could then open the file dialog.
    openButton->setDefault(false);
    openButton->setAutoDefault(false);
    connect(openButton, &QPushButton::clicked, this, &WzFileLabelEdit::openFileDialog);
    setAcceptDrops(true);
    if (clickable)
        connect(this, &QLabel::linkActivated, this, &WzFileLabelEdit::openInFinder);
}

WzFileLabelEdit::~WzFileLabelEdit()
{
    // The pointer is null if a parent has already destroyed the button, and a button with a parent
    // belongs to that parent. Only one that was never laid out is deleted here.
    if (m_ownedButton && !m_ownedButton->parent())
        delete m_ownedButton;
}

void WzFileLabelEdit::setFile(const QString &given)
{
    QString path = given;
    if (isUrl(path)) {
        setDisplayText(path);
    } else {
        path = pathAgainstBase(path, baseFolder, absolutePaths, selectFolder);
        setDisplayText(QDir::toNativeSeparators(path));
    }
    // This must come after setDisplayText, which clears m_file. The function is not virtual:
    // called through a WzFileLabel pointer, only the base version runs, and the text stays as it
    // was.
    WzFileLabel::setFile(path);
}

// With baseFolder "/data/p", a stored "img/a.jpg" gives "/data/p/img/a.jpg", and a label showing
// "-" gives "/data/p" itself. A stored URL would pass for a relative path here, so openInFinder
// and openFileDialog test for one first.
QString WzFileLabelEdit::absoluteFileName() const
{
    QString name = m_file;
    if (name.isEmpty())
        name = text() == QLatin1String("-") ? QString() : QDir::fromNativeSeparators(text());
    if (name.isEmpty())
        return baseFolder;
    return joinToBase(name, baseFolder);
}

void WzFileLabelEdit::setDisplayText(const QString &shown)
{
    setText(shown.isEmpty() ? QStringLiteral("-") : shown);
    m_file.clear();
    resetMinimumSize();
}

void WzFileLabelEdit::clear()
{
    setFile(QString());
}

void WzFileLabelEdit::clearFile()
{
    clear();
    emit editingFinished();
}

void WzFileLabelEdit::editFile()
{
    // Decides where the answer goes: a label that showed plain text keeps showing plain text, with
    // m_file still empty and no base folder rules applied.
    const bool textMode = m_file.isEmpty();
    QString value = textMode ? (text() == QLatin1String("-") ? QString() : text()) : m_file;
    if (!isUrl(value))
        value = QDir::toNativeSeparators(value);
    const char *title = selectFolder ? QT_TRANSLATE_NOOP("WzFileLabelEdit", "Directory Name")
                                     : QT_TRANSLATE_NOOP("WzFileLabelEdit", "Filename");
    const char *label = selectFolder ? QT_TRANSLATE_NOOP("WzFileLabelEdit", "Directory Name:")
                                     : QT_TRANSLATE_NOOP("WzFileLabelEdit", "Filename:");
    bool ok = false;
    QString answer =
        QInputDialog::getText(this, QCoreApplication::translate("WzFileLabelEdit", title),
                              QCoreApplication::translate("WzFileLabelEdit", label), QLineEdit::Normal, value, &ok);
    // A cancelled dialog returns an empty text too, so only ok tells it from a name the user
    // deleted.
    if (!ok)
        return;
    if (answer.isEmpty() && !clearable) {
        QMessageBox::warning(this, QCoreApplication::translate("WzFileLabelEdit", "Warning"),
                             selectFolder
                                 ? QCoreApplication::translate("WzFileLabelEdit", "The directory name cannot be empty!")
                                 : QCoreApplication::translate("WzFileLabelEdit", "The filename cannot be empty!"),
                             QMessageBox::Ok);
        return;
    }
    if (!isUrl(answer))
        answer = QDir::fromNativeSeparators(answer);
    if (textMode)
        setDisplayText(answer);
    else
        setFile(answer);
    emit editingFinished();
}

void WzFileLabelEdit::openInFinder()
{
    if (isUrl(m_file)) {
        openExternalLink(m_file);
        return;
    }
    const QString name = absoluteFileName();
    if (!name.isEmpty())
        revealOrShowPath(name, this);
}

void WzFileLabelEdit::openFileDialog()
{
    // A URL is no place on disk; the empty path makes the dialog start in the Documents folder.
    const QString start = dialogStartPath(isUrl(m_file) ? QString() : absoluteFileName());
    if (selectFolder) {
        const QString folder = QFileDialog::getExistingDirectory(this, dialogCaption, start, QFileDialog::ShowDirsOnly);
        if (folder.isEmpty())
            return;
        // setFile applies the base folder rules once more, but a path that is already relative
        // passes through them unchanged.
        setFile(folderAgainstBase(folder, baseFolder, absolutePaths));
        finishPick(folder, &WzFileLabelEdit::editingFinished);
        return;
    }
    // file-gate: starts a file dialog where the field's file lies; the user then chooses
    const QString folder = QFileInfo::exists(start) ? start : (openExisting ? baseFolder : start);
    const QString answer = askForFileName(this, dialogCaption, folder, fileFilter, openExisting);
    if (answer.isEmpty())
        return;
    setFile(answer);
    finishPick(answer, &WzFileLabelEdit::editingFinished);
}

void WzFileLabelEdit::finishPick(const QString &path, void (WzFileLabelEdit::*finished)())
{
    const QPointer<WzFileLabelEdit> alive(this);
    emit(this->*finished)();
    // A slot may have deleted the label, so alive is tested before any member is read. Cleaning
    // makes equal places compare equal: the base folder "/data/p" is stored as ".", which joins to
    // "/data/p/." and cleans back to "/data/p".
    if (!alive || !documentChoices || QDir::cleanPath(absoluteFileName()) != QDir::cleanPath(path))
        return;
    // What the dialog asked for, for that use: a file picked to write is that file, never the
    // folder it lies in.
    documentChoices().remember(path, chosenFor);
}

void WzFileLabelEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    WzFileLabel::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        editFile();
}

void WzFileLabelEdit::dragEnterEvent(QDragEnterEvent *event)
{
    // An empty fileFilter yields no patterns, so every drag is then refused.
    if (!acceptFileDrag(event, fileFilter))
        event->ignore();
}

void WzFileLabelEdit::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void WzFileLabelEdit::dropEvent(QDropEvent *event)
{
    if (const std::optional<QUrl> url = takeDroppedUrl(event)) {
        // A remote URL is stored as text, and no choice is recorded for it, as there is no local
        // file to remember.
        if (!url->isLocalFile()) {
            setFile(url->toString());
            emit fileDropped();
            return;
        }
        setFile(url->toLocalFile());
        finishPick(url->toLocalFile(), &WzFileLabelEdit::fileDropped);
    }
}

void WzFileLabelEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The base menu has just the file manager entry and does not open without a stored file; the
    // menu below opens even then.
    if (!clearable && !editable) {
        WzFileLabel::contextMenuEvent(event);
        return;
    }
    QMenu menu;
    if (clearable)
        menu.addAction(QCoreApplication::translate("WzFileLabelEdit", "Clear"), this, &WzFileLabelEdit::clearFile);
    if (editable)
        menu.addAction(QCoreApplication::translate("WzFileLabelEdit", "Edit"), this, &WzFileLabelEdit::editFile);
    menu.addSeparator();
    menu.addAction(showInFileManagerText(), this, &WzFileLabelEdit::openInFinder);
    menu.exec(event->globalPos());
}
