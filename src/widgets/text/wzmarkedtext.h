#pragma once

#include <QString>

// A stored text is plain, or Markdown behind one of these markers.
inline constexpr char16_t markdownMarker[] = u"<!-- /md -->";
inline constexpr char16_t visualMarkdownMarker[] = u"<!-- /mv -->";

// Whether the value starts with a marker of any kind ("<!-- /").
bool hasTextMarker(const QString &value);
// The value after its marker: everything up to and including the first "-->" goes. A
// value without "-->" is kept whole rather than losing characters the user wrote; a
// value without a marker is returned as it is.
QString removeTextMarker(const QString &value);
