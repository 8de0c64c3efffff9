#pragma once
// Ids and file names from the service or from disk become parts of request paths only through
// these functions: each segment is percent-encoded on its own, so a "/", "?" or "#" in an id
// cannot reach another path or the query, and names that climb out of a project are refused.
#include <QString>

namespace NimbraPaths {

// One path segment for an id; empty when the id is empty, "." or "..".
QString segment(const QString &id);
// A file name relative to a project ("tiles/0/1_2.jpg"), each segment encoded and joined by
// "/"; empty when the name is absolute or has an empty, "." or ".." segment.
QString relativeName(const QString &name);

} // namespace NimbraPaths
