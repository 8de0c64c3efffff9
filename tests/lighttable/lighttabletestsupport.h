/*
 * Reads selection and file names back from a project's image list, as plain lists that tests can
 * compare.
 */
#pragma once

#include "support/mousepointer.h"
#include "support/paneltestsupport.h"

// The list indices of the selected images.
inline QList<int> selectedIndices(const WzObjectProject &project)
{
    QList<int> indices;
    for (int i = 0; i < project.imageList().size(); ++i) {
        if (project.imageAt(i)->isSelected())
            indices.append(i);
    }
    return indices;
}

// Names of the first count images, which the list must hold.
inline QStringList fileNames(const WzObjectProject &project, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(project.imageAt(i)->fileName());
    return names;
}
