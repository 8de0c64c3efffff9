#include "skineditor/panel/skinpropertywidgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMimeData>

ResetLabel::ResetLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setToolTip(tr("Double-click to reset property."));
    setCursor(Qt::PointingHandCursor);
}

void ResetLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

KeycodeLineEdit::KeycodeLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
}

void KeycodeLineEdit::setKey(int code, const QString &text, bool emitEdited)
{
    m_keyCode = code;
    setText(text);
    if (emitEdited)
        emit keyEdited();
}

void KeycodeLineEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Modifiers alone are no shortcut; Tab moves on as in every other field.
    const bool modifierOnly = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
                              || key == Qt::Key_Meta || key == Qt::Key_unknown;
    if (modifierOnly || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    setKey(key, QKeySequence(key).toString(QKeySequence::NativeText), true);
    event->accept();
}

ImageLabel::ImageLabel(QWidget *parent)
    : QLabel(parent)
{
    setFixedHeight(Height);
    setMinimumWidth(Height);
}

void ImageLabel::setImage(const QPixmap &pixmap, bool emitChanged)
{
    setPixmap(pixmap);
    if (emitChanged)
        emit signalImageChanged();
}

QString droppedAddress(const QMimeData *mime)
{
    static const QString imageSource = QStringLiteral("img src=\"");
    if (mime->hasHtml()) {
        const QString html = mime->html();
        const qsizetype start = html.indexOf(imageSource);
        if (start >= 0) {
            const qsizetype from = start + imageSource.size();
            const qsizetype end = html.indexOf(QLatin1Char('"'), from);
            if (end > from)
                return html.mid(from, end - from);
        }
    }
    return mime->hasUrls() && !mime->urls().isEmpty() ? mime->urls().first().toString() : QString();
}

UrlDropLineEdit::UrlDropLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAcceptDrops(true);
}

void UrlDropLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void UrlDropLineEdit::dropEvent(QDropEvent *event)
{
    const QString address = droppedAddress(event->mimeData());
    if (address.isEmpty()) {
        QLineEdit::dropEvent(event);
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setText(address);
    emit textEdited(address);
}
