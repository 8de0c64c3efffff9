#pragma once

#include <QString>

#include <utility>

// The name of the root element of skin XML (the clipboard's, say) and how many elements it holds
// right under it, read in one pass within the bounds of parseSkinXml() and within MaxSkinText
// characters, building nothing; an empty name for a text that is no document or beyond them.
std::pair<QString, int> skinXmlRoot(const QString &xml);
