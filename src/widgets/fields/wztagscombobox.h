#pragma once

#include <QComboBox>

// The editable field of a tag editor: a separator key or leaving the field turns the
// typed text into a tag.
class WzTagsCombobox : public QComboBox
{
    Q_OBJECT
public:
    explicit WzTagsCombobox(bool allowNewTags, QWidget *parent = nullptr);

    // The typed text with everything but ASCII letters, digits, "_", "-" and "=" removed.
    static QString sanitize(const QString &text);

    bool allowNewTags;

signals:
    void tagAdded(const QString &tag);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
