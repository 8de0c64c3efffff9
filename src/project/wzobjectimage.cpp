#include "project/wzobjectimage.h"

#include "project/wzobjectproject.h"

#include "project/wzprojectlog.h"

WzObjectImage::WzObjectImage(WzObjectProject *project) : m_project(project) {}

WzObjectImage::~WzObjectImage()
{
    qCDebug(lcProject) << "bye bye Image" << m_fileName;
}

int WzObjectImage::column() const
{
    const WzObjectProject *project = m_project.data();
    if (!project)
        return -1;
    const int index = project->imageIndexOf(this);
    return index < 0 ? -1 : index % project->columns();
}

int WzObjectImage::row() const
{
    const WzObjectProject *project = m_project.data();
    if (!project)
        return -1;
    const int index = project->imageIndexOf(this);
    return index < 0 ? -1 : (index / project->columns()) % project->rows();
}

int WzObjectImage::state() const
{
    const WzObjectProject *project = m_project.data();
    if (!project)
        return -1;
    const int index = project->imageIndexOf(this);
    return index < 0 ? -1 : (index / (project->columns() * project->rows())) % project->states();
}

QString WzObjectImage::absoluteFileName() const
{
    const WzObjectProject *project = m_project.data();
    return project ? project->expandFilename(m_fileName, true) : QString();
}
