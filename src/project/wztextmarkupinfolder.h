#pragma once

#include <QString>

// processTextMarkup (project/wzproject.h) for a text without project, a skin's: includes are taken
// only from inside the folder; an empty folder expands none.
QString processTextMarkupInFolder(const QString &text, const QString &folder);
