#pragma once

class QLabel;
class QPoint;
class QString;
class QWidget;

// Every text the windows show is plain text unless the program's own code marks it as its rich
// text. Qt takes a text whose first line holds a tag for rich text, and its rich text reads any
// picture, style sheet or background it names from a local path: a title, a file name, a
// device's name or a service's message holding <img src="/dev/zero"> would end the program, a
// pipe would hold it, a secret picture would show. So every label, including those of message
// boxes and item views' and widgets' tool tips, has Qt's guess turned off when it is first
// polished: a label whose code set no format shows its text as written. A document's own rich
// text is shown through WzDocumentLabel, parsed once into a document that loads nothing.
// Installed once the application object exists, for every window of the program.
namespace WzRichTextGuard {

// Watches the application's labels. The library does this by itself when the application object
// is made; the program calls it as well, so that a build that links statically has it too.
void install();

// Marks the label's text as the program's own markup (a link, a bold word, a table). Whatever it
// quotes of a document, a file name, a device or a service the caller escapes
// (QString::toHtmlEscaped), so that none of it becomes markup.
void markOwnRichText(QLabel *label);

// Cuts a plain label's text to what it shows now, for code that measures the label itself
// (heightForWidth, sizeHint) right after giving it a text, before the label is laid out or painted.
void boundLabelText(QLabel *label);

// Shows the tool tip a widget works out for itself, as plain text like every tool tip.
void showToolTip(const QPoint &globalPosition, const QString &text, QWidget *widget);

} // namespace WzRichTextGuard
