/*
 * Answers the document's resource requests by name through WzRichText, ignoring the type, in place
 * of QTextEdit's own lookup.
 */
#include "widgets/editors/wzinerttextedit.h"

#include "base/wzrichtext.h"

QVariant WzInertTextEdit::loadResource(int, const QUrl &name)
{
    return WzRichText::resource(name);
}
