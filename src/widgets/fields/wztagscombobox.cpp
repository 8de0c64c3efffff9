/*
 * Turns typed text into tags for the widget that holds this field. A space, comma, colon or
 * semicolon, or the loss of focus, sends the sanitized text out through tagAdded and empties the
 * line, while Return picks an existing entry when new tags are not allowed. Other keys go on to
 * QComboBox.
 */
#include "widgets/fields/wztagscombobox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

WzTagsCombobox::WzTagsCombobox(bool allowNewTags, QWidget *parent)
    : QComboBox(parent)
    , allowNewTags(allowNewTags)
{
    setEditable(true);
    setDuplicatesEnabled(false);
    setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    setMaximumWidth(250);
}

QString WzTagsCombobox::sanitize(const QString &text)
{
    static const QRegularExpression outside(QStringLiteral("[^\\w\\-=]"));
    QString clean = text;
    // For example "a+b=c" becomes "ab=c", and text without a single allowed character becomes
    // empty, which WzTagsWidget::tagAdded() ignores.
    clean.remove(outside);
    clean.remove(QLatin1Char(' '));
    return clean;
}

void WzTagsCombobox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Comma:
    case Qt::Key_Colon:
    case Qt::Key_Semicolon:
        emit tagAdded(sanitize(lineEdit()->text()));
        lineEdit()->clear();
        event->accept();
        return;
    case Qt::Key_Return:
        if (!allowNewTags) {
            const int index = findText(lineEdit()->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index >= 0) {
                const QString typed = lineEdit()->text();
                // The index is set before the signal because WzTagsWidget::tagSelected() reads
                // currentIndex() to learn which entry was meant.
                setCurrentIndex(index);
                emit textActivated(typed);
                event->accept();
                return;
            }
        }
        break;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
}

void WzTagsCombobox::focusOutEvent(QFocusEvent *event)
{
    if (!lineEdit()->text().isEmpty()) {
        emit tagAdded(sanitize(lineEdit()->text()));
        lineEdit()->clear();
        setFocus(Qt::OtherFocusReason);
    } else {
        update();
    }
    QComboBox::focusOutEvent(event);
}
