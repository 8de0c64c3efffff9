/*
 * Lets the user build a list of files and folders in a one-column table, through a menu on the add
 * row, file dialogs or drops from outside. The list in m_assets is the only store: an edit works
 * on a copy, passes it to setAssets, which brings row count and height into line, and then emits
 * the signal, so a listener that reads assets() finds the new list.
 */
#include "widgets/table/assetsedittable.h"

#include "base/wzchosenfiles.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSettings>

AssetsEditTable::AssetsEditTable(const WzProjectSPtr &project, QWidget *parent)
    : WzEditTable(parent)
    , m_project(project)
{
    addColumn(tr("Files or Folders"), 100);
    showAddRow = true;
    showRowHandles = false;
    handleWidth = 1;
    setAcceptDrops(true);
    updateHeight();
}

void AssetsEditTable::setAssets(const QStringList &assets)
{
    m_assets = assets;
    // The base class paints and hit-tests by rowCount, so it must change together with the list.
    // Nothing is emitted here; the callers that edit do that.
    rowCount = int(m_assets.size());
    updateHeight();
}

QString AssetsEditTable::cellText(int row, int)
{
    return m_assets.value(row);
}

void AssetsEditTable::deleteRow(int row)
{
    if (row < 0 || row >= m_assets.size())
        return;
    QStringList assets = m_assets;
    assets.removeAt(row);
    setAssets(assets);
    emit signalAssetsChanged();
}

void AssetsEditTable::insertRow(int row)
{
    // The base class also calls this for a double click on a record; only the add row, whose index
    // is rowCount, opens the menu.
    if (row < rowCount)
        return;
    QMenu menu;
    m_addFiles = menu.addAction(tr("Add Files"));
    m_addFolder = menu.addAction(tr("Add Folder"));
    connect(m_addFiles, &QAction::triggered, this, &AssetsEditTable::chooseFilesOrFolder);
    connect(m_addFolder, &QAction::triggered, this, &AssetsEditTable::chooseFilesOrFolder);
    menu.exec(QCursor::pos());
}

// A file or folder the user picked, as the project stores it. Without a project (it was closed
// while the table still shows) the absolute path is kept rather than losing the pick. What the
// user picks here may go into an output of the project wherever it lies.
QString AssetsEditTable::chosenEntry(const QString &path) const
{
    const WzProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return path;
    project->choices().remember(path);
    return project->relativePath(path);
}

void AssetsEditTable::chooseFilesOrFolder()
{
    const QString start = QSettings().value(QStringLiteral("General/%1").arg(QStringLiteral("lastpath"))).toString();
    QStringList assets = m_assets;
    // The action pointers go null with their menu, so a call without a sender must not take two
    // nulls for a match; it falls through to the folder dialog.
    if (sender() && sender() == m_addFiles.data()) {
        const QStringList files = QFileDialog::getOpenFileNames(this, tr("Choose Files"), start);
        for (const QString &file : files)
            assets.append(chosenEntry(file));
    } else {
        const QString folder =
            QFileDialog::getExistingDirectory(this, tr("Choose Folder"), start, QFileDialog::ShowDirsOnly);
        // A cancelled dialog gives an empty path, which adds no row.
        if (!folder.isEmpty())
            assets.append(chosenEntry(folder));
    }
    setAssets(assets);
    emit signalAssetsChanged();
}

void AssetsEditTable::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void AssetsEditTable::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    QStringList assets = m_assets;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls)
        assets.append(chosenEntry(QFileInfo(url.toLocalFile()).absoluteFilePath()));
    setAssets(assets);
    emit signalAssetsChanged();
    event->acceptProposedAction();
}
