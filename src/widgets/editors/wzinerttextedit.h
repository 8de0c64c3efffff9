#pragma once

#include <QTextEdit>
#include <QUrl>
#include <QVariant>

// A text edit that loads nothing its rich text names: what a document says, set or pasted as HTML
// or Markdown, shows without a file being read in its place (WzRichText).
class WzInertTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
