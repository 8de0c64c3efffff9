#pragma once

#include <QSet>
#include <QString>

// The files inside folder that some process of this user holds open for writing, as canonical
// paths. Linux lets anyone open a file that another program is still writing, so this is how a
// watched folder tells a file in transfer from a finished one. Processes of other users are not
// visible and count as not writing.
QSet<QString> filesOpenForWriting(const QString &folder);
