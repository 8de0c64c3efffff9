/*
 * Turns raw mouse, key and drop events into signals that a panel row can listen to. The setters
 * for keys and images take a flag that decides whether the change is reported, so filling a field
 * from code need not look like an edit. The drop field gets its address from droppedAddress and
 * reports it through the same signal as typing.
 */
#include "skineditor/panel/skinpropertywidgets.h"

#include "config/vocabulary/skinvocabulary.h"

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
    , m_selectTimer(new QTimer(this))
{
    setContextMenuPolicy(Qt::NoContextMenu);
    m_selectTimer->setSingleShot(true);
    // A mouse click gives the focus first and then places the cursor, which clears a selection
    // made at once; the delay lets the click finish.
    m_selectTimer->setInterval(SelectDelayMs);
    connect(m_selectTimer, &QTimer::timeout, this, &QLineEdit::selectAll);
}

void KeycodeLineEdit::setKey(int code, const QString &text, bool emitEdited)
{
    m_keyCode = code;
    m_keyText = skinBrowserKeyNames.contains(code) ? skinBrowserKeyNames.value(code) : text;
    // Meta alone is stored but not shown: it is no key a page can see on every system.
    if (code == Qt::Key_Meta)
        return;
    switch (code) {
    // -1 is the no-key value that m_keyCode starts with; it empties the field.
    case -1:
        setText(QString());
        break;
    case Qt::Key_Shift:
        setText(QStringLiteral("Shift"));
        break;
    case Qt::Key_Control:
        setText(QStringLiteral("Ctrl"));
        break;
    case Qt::Key_Alt:
        setText(QStringLiteral("Alt"));
        break;
    case Qt::Key_AltGr:
        setText(QStringLiteral("AltGr"));
        break;
    default:
        // NativeText follows the platform's notation, while the modifier names above read the same
        // on every system.
        setText(QKeySequence(code).toString(QKeySequence::NativeText));
        break;
    }
    if (emitEdited)
        emit keyEdited();
}

bool KeycodeLineEdit::event(QEvent *event)
{
    // Tab and Backtab would move the focus before keyPressEvent sees them.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void KeycodeLineEdit::keyPressEvent(QKeyEvent *event)
{
    // Held modifiers are not part of key(), so Ctrl+A arrives as two calls, first Ctrl and then A,
    // and A is what stays.
    setKey(event->key(), event->text(), true);
    event->accept();
}

void KeycodeLineEdit::focusInEvent(QFocusEvent *)
{
    m_selectTimer->start();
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
    // HTML alone is not enough: a drop without URLs gives an empty address even if it holds a
    // picture.
    if (!mime->hasUrls() || mime->urls().isEmpty())
        return {};
    static const QString imageSource = QStringLiteral("img src=\"");
    const QString html = mime->hasHtml() ? mime->html() : QString();
    if (html.contains(QLatin1String("img src="))) {
        const qsizetype start = html.indexOf(imageSource, 0, Qt::CaseInsensitive);
        if (start >= 0) {
            // In <img src="a.png"> the match starts at 1 and is 9 long, so from is 10, end is 15
            // and the result is a.png. Without a closing quote, end is -1 and the first URL is
            // used.
            const qsizetype from = start + imageSource.size();
            const qsizetype end = html.indexOf(QLatin1Char('"'), from);
            if (end >= from)
                return html.mid(from, end - from);
        }
    }
    return mime->urls().first().toString();
}

UrlDropLineEdit::UrlDropLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAcceptDrops(true);
}

void UrlDropLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    // Only addresses: a plain text drag is refused, not typed into the field.
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
        return;
    }
    event->ignore();
}

void UrlDropLineEdit::dropEvent(QDropEvent *event)
{
    const QString address = droppedAddress(event->mimeData());
    if (address.isEmpty()) {
        QLineEdit::dropEvent(event);
        return;
    }
    event->setDropAction(Qt::LinkAction);
    event->accept();
    setText(address);
    // setText emits only textChanged, so textEdited is sent by hand for listeners that react to
    // user edits.
    emit textEdited(address);
}
