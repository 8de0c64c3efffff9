#pragma once

#include <QString>

#include <functional>

class QByteArray;
class QXmlStreamReader;
class WzReadCap;

// What a walk over a document as it streams does after a token: go on, pass over the element the
// reader stands on with all it holds, or end.
enum class WzXmlStep { Next, SkipElement, Stop };

// Walks the text once as it streams, as a renderer reads it (names as written, a document type and
// all), within the bytes of its kind (base/wzreaderkinds.h), handing every token to visit, the
// parser's error included; nothing is built, and visit bounds how deep it follows. For a reader
// that must see a document as another program reads it (a picture's SVG), which the limits of
// base/wzxmllimits.h would refuse whole. False with the reason for text beyond the bytes or that
// the parser finds malformed.
bool walkXmlStream(const QByteArray &xml, const WzReadCap &cap,
                   const std::function<WzXmlStep(const QXmlStreamReader &)> &visit, QString *reason = nullptr);
