/*
 * Takes a path typed, picked or dropped into an editable line. The text is the only store: setFile
 * writes it with native separators, and absolutePath turns it back into a "/" path joined to
 * baseFolder for the dialog and the file manager. baseFolder must therefore be set before setFile
 * is called. Picks emit editingFinished and drops emit fileDropped once the text is in place, so a
 * listener reads the new value.
 */
#include "widgets/fields/wzfilelineedit.h"

#include "base/wzsystemutils.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/fields/wzfilepaths.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

WzFileLineEdit::WzFileLineEdit()
    : openButton(new QPushButton(QCoreApplication::translate("WzFileLineEdit", "Open...")))
    , m_ownedButton(openButton)
{
    openButton->setDefault(false);
    openButton->setAutoDefault(false);
    connect(openButton, &QPushButton::clicked, this, &WzFileLineEdit::openFileDialog);
    setAcceptDrops(true);
    // textChanged fires for typing and for setText alike, so the tooltip follows both.
    connect(this, &QLineEdit::textChanged, this, &WzFileLineEdit::updateToolTip);
}

WzFileLineEdit::~WzFileLineEdit()
{
    // A button that was laid out belongs to its parent, and the QPointer is null once that parent
    // has deleted it.
    if (m_ownedButton && !m_ownedButton->parent())
        delete m_ownedButton;
}

void WzFileLineEdit::setFile(const QString &path)
{
    setText(QDir::toNativeSeparators(pathAgainstBase(path, baseFolder, absolutePaths, false)));
}

void WzFileLineEdit::updateToolTip()
{
    setToolTip(text());
}

QString WzFileLineEdit::absolutePath() const
{
    return joinToBase(QDir::fromNativeSeparators(text()), baseFolder);
}

void WzFileLineEdit::openInFinder()
{
    if (!text().isEmpty())
        revealOrShowPath(absolutePath(), this);
}

void WzFileLineEdit::openFileDialog()
{
    QString start;
    // A URL cannot be joined to a folder, so it starts the dialog in the base folder just as an
    // empty text does.
    if (text().isEmpty() || text().contains(QLatin1String("://")))
        start = baseFolder;
    else
        start = absolutePath();
    start = dialogStartPath(start);

    if (selectFolder) {
        const QString folder = QFileDialog::getExistingDirectory(this, dialogCaption, start, QFileDialog::ShowDirsOnly);
        if (folder.isEmpty())
            return;
        setText(QDir::toNativeSeparators(folderAgainstBase(folder, baseFolder, absolutePaths)));
        // setText does not emit this signal; QLineEdit itself sends it on Enter or loss of focus.
        emit editingFinished();
        return;
    }
    const QString answer = askForFileName(this, dialogCaption, start, fileFilter, openExisting);
    if (answer.isEmpty())
        return;
    setFile(answer);
    emit editingFinished();
}

void WzFileLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // An empty field keeps the standard edit menu, with Paste; a filled one gets the file manager
    // entry instead.
    if (text().isEmpty()) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu menu;
    menu.addAction(showInFileManagerText(), this, &WzFileLineEdit::openInFinder);
    menu.exec(event->globalPos());
}

void WzFileLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptFileDrag(event, fileFilter))
        event->ignore();
}

void WzFileLineEdit::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void WzFileLineEdit::dropEvent(QDropEvent *event)
{
    if (const std::optional<QUrl> url = takeDroppedUrl(event)) {
        setFile(url->toLocalFile());
        emit fileDropped();
    }
}
