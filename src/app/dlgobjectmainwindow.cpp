/*
 * Holds a project controller and displays the name of its project in the title bar and in a
 * central label. Opening a file loads it into the controller's existing project, clears the undo
 * history and refreshes both names.
 */
#include "app/dlgobjectmainwindow.h"

#include "app/wzapplication.h"
#include "project/wzobjectproject.h"
#include "project/wzobjectprojectcontroller.h"

#include <QFileInfo>
#include <QLabel>

DlgObjectMainWindow::DlgObjectMainWindow(QWidget *parent)
    : QMainWindow(parent), m_controller(std::make_shared<WzObjectProjectController>())
{
    auto *placeholder = new QLabel(this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    resize(1024, 720);
    updateTitle();
}

DlgObjectMainWindow::~DlgObjectMainWindow() = default;

QString DlgObjectMainWindow::projectFileName() const
{
    const WzObjectProjectSPtr project = m_controller->project();
    return project ? project->fileName() : QString();
}

// The suffix is compared in lower case, so "tour.RTVX" is accepted too. A wrong suffix, a missing
// project or a nonzero result from load returns early, leaving undo history and title untouched.
void DlgObjectMainWindow::openFileBySuffix(const QString &path, bool asTemplate)
{
    Q_UNUSED(asTemplate)
    if (QFileInfo(path).suffix().toLower() != QLatin1String("rtvx"))
        return;
    const WzObjectProjectSPtr project = m_controller->project();
    if (!project || project->load(path, nullptr) != 0)
        return;
    // Undo steps recorded before the load belong to the previous content.
    m_controller->clearUndoStack();
    updateTitle();
}

void DlgObjectMainWindow::updateTitle()
{
    const QString name = QFileInfo(projectFileName()).fileName();
    setWindowTitle(name.isEmpty() ? productVersionString() : QStringLiteral("%1 - %2").arg(name, productVersionString()));
    if (auto *label = qobject_cast<QLabel *>(centralWidget()))
        label->setText(name);
}
