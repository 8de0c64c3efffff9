/*
 * Draws rich text through one text document that the label owns. New markup is shortened, parsed
 * into the document and followed by a request for layout and repaint. The document holds a single
 * text width, which the size queries change, so painting and link lookup first set it back to the
 * label's own width.
 */
#include "widgets/controls/wzdocumentlabel.h"

#include "base/wzrichtext.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <utility>

namespace {

// The most of a document's markup shown: far beyond any description a document needs, and laid
// out in a moment. Of markup of megabytes the label shows the start, as a label shows the start of
// a long text.
constexpr qsizetype MaxMarkupCharacters = 50000;

// The start of the markup within MaxMarkupCharacters, no character of two code units split.
QString boundedMarkup(const QString &markup)
{
    if (markup.size() <= MaxMarkupCharacters)
        return markup;
    // The size check above makes index 50000 valid. If a low surrogate stands there, its high half
    // is at 49999, so the cut moves down by one and drops the pair whole.
    qsizetype end = MaxMarkupCharacters;
    if (markup.at(end).isLowSurrogate())
        --end;
    return markup.left(end) + QChar(0x2026);
}

} // namespace

WzDocumentLabel::WzDocumentLabel(QWidget *parent)
    : QWidget(parent)
    , m_document(new WzRichText::Document(this))
{
    m_document->setDocumentMargin(0);
    m_document->setDefaultFont(font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // For the pointing hand over a link.
    setMouseTracking(true);
}

void WzDocumentLabel::showHtml(const QString &html)
{
    m_document->setInertHtml(boundedMarkup(html));
    shown();
}

void WzDocumentLabel::showMarkdown(const QString &markdown)
{
    m_document->setInertMarkdown(boundedMarkup(markdown));
    shown();
}

const QTextDocument &WzDocumentLabel::document() const
{
    return *m_document;
}

void WzDocumentLabel::shown()
{
    updateGeometry();
    update();
}

QSize WzDocumentLabel::sizeHint() const
{
    // A width of -1 turns wrapping off, so this is the size with no line broken for width. The
    // document stays unwrapped until the next caller sets a width.
    m_document->setTextWidth(-1);
    const QSizeF natural = m_document->size();
    return {qCeil(natural.width()), qCeil(natural.height())};
}

QSize WzDocumentLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

int WzDocumentLabel::heightForWidth(int width) const
{
    m_document->setTextWidth(width);
    return qCeil(m_document->size().height());
}

void WzDocumentLabel::changeEvent(QEvent *event)
{
    // The document keeps a default font of its own, so a new widget font must be passed on and the
    // size asked for again.
    if (event->type() == QEvent::FontChange) {
        m_document->setDefaultFont(font());
        shown();
    }
    QWidget::changeEvent(event);
}

void WzDocumentLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit mouseDoubleClick();
}

QString WzDocumentLabel::linkAt(const QPoint &point) const
{
    // The document is drawn from the label's origin, so a point of the label needs no conversion,
    // provided the layout has the width it was painted with.
    m_document->setTextWidth(width());
    return m_document->documentLayout()->anchorAt(point);
}

void WzDocumentLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (linkAt(event->position().toPoint()).isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void WzDocumentLabel::mousePressEvent(QMouseEvent *event)
{
    // A press of another button clears the link, so a left release after it activates nothing.
    m_pressedLink = event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : QString();
    QWidget::mousePressEvent(event);
}

void WzDocumentLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The member is emptied before the base class or a slot runs, so one press gives at most one
    // activation.
    const QString pressed = std::exchange(m_pressedLink, QString());
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && !pressed.isEmpty() && linkAt(event->position().toPoint()) == pressed)
        emit linkActivated(pressed);
}

void WzDocumentLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_document->setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The layout draws text without a colour of its own in the palette's Text colour, which is
    // replaced here by the widget's foreground colour.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = rect();
    m_document->documentLayout()->draw(&painter, context);
}
