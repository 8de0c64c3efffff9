#pragma once
// What the published page keeps of a text it shows as HTML (a hotspot's title or description, a
// skin's text, the project's information), and what it leaves out: the web player puts such a text
// into the page through its allow-list (resources/player/src/markup.js), which keeps formatting,
// links to web addresses and the output's own pictures, and drops everything else. The same
// allow-list is written here, so that an export and an editor can name to the user what a text
// loses; a test holds the two alike.
#include <QString>
#include <QStringList>

namespace WzPageMarkup {

// What the page leaves out of the text, each part named once for the user, in the order met
// ("the element <script>", "the attribute onclick", "the picture https://…"); empty when it
// keeps all of it. With most given, the first that many parts only, found without reading on.
QStringList dropped(const QString &html, qsizetype most = -1);

// The allow-list, as the player has it.
const QStringList &allowedTags();
const QStringList &allowedAttributes();
// Whether a style property only formats, as the player reads it.
bool isFormattingStyle(const QString &property);
// Whether a picture's address is one of the output's own pictures: relative to the page, below
// its folder, with nothing a browser reads as a separator, a scheme or a dot once decoded.
bool isOwnPicture(const QString &address);

// The player tells on the console what its allow-list left out of a text the page wrote while it
// ran, a line a part: "rotavista-left-out", the id of the skin element that shows the text (empty
// when it tells none), the kind of part (element, attribute, link, picture, style) and the part,
// separated by tabs. The line as the user reads it ("The page leaves out of the text of 'caption':
// the attribute onclick"); empty for any other line. The page's script may write such lines
// itself: they are read as text and name no more than a part each.
QString toldLeftOut(const QString &consoleLine);

} // namespace WzPageMarkup
