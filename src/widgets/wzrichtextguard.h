#pragma once

// What the windows show of a document as rich text loads nothing it names (WzRichText): message
// boxes show their texts as plain text unless the code that made one asked for rich text (a box
// often quotes a file name, a title, an element's id, and Qt takes a text whose first line holds a
// tag for rich text), and a tool tip that Qt would take for rich text, a widget's or an item's,
// shows without the pictures, style sheets and backgrounds it names. Installed once the
// application object exists, for every window of the program.
namespace WzRichTextGuard {

// Watches the application's message boxes and tool tips. The library does this by itself when
// the application object is made; the program calls it as well, so that a build that links
// statically has it too.
void install();

} // namespace WzRichTextGuard
