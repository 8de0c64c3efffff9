#pragma once

#include "project/wzobjectproject.h"

#include <QUndoCommand>
#include <QWeakPointer>

// What every project command shares: the project held weakly (a command never keeps a closed
// project alive, and does nothing once it is gone) and the rule that a command merges only
// with a later command of its own class that addresses the same target.
class WzProjectCommand : public QUndoCommand
{
public:
    explicit WzProjectCommand(const WzObjectProjectSPtr &project, QUndoCommand *parent = nullptr)
        : QUndoCommand(parent)
        , m_project(project)
    {
    }

protected:
    WzObjectProjectSPtr project() const { return m_project.toStrongRef(); }
    bool sameProject(const WzProjectCommand *other) const
    {
        const WzObjectProjectSPtr own = project();
        return own && own == other->project();
    }
    // The later command as this command's own class, null when it is of another class or for
    // another project.
    template <typename Command>
    static const Command *mergeCandidate(const Command *self, const QUndoCommand *other)
    {
        const auto *candidate = dynamic_cast<const Command *>(other);
        return candidate && self->sameProject(candidate) ? candidate : nullptr;
    }

private:
    QWeakPointer<WzObjectProject> m_project;
};
