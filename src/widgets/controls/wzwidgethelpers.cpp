/*
 * Free functions that work on the widget they are given and keep nothing between calls. The two
 * spin box setters have an order: decimals first, then the value, because the value is rounded to
 * the decimals the box has at that moment. The one object that stays behind is the event filter of
 * setFlatShowingFocus(), which the button owns.
 */
#include "widgets/controls/wzwidgethelpers.h"

#include "config/configenumerations.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <cstdint>

namespace {
// The integer part as a 32-bit integer; values beyond that range saturate instead of
// being undefined.
std::int32_t truncate32(double value)
{
    // The negated comparison is also true for NaN, which therefore gives INT32_MIN and never
    // reaches the cast.
    if (!(value > double(INT32_MIN)))
        return INT32_MIN;
    if (!(value < double(INT32_MAX)))
        return INT32_MAX;
    return static_cast<std::int32_t>(value);
}
} // namespace

void setSpinBoxDecimals(QDoubleSpinBox *box, int decimals)
{
    if (box->decimals() != decimals)
        box->setDecimals(decimals);
}

void setSpinBoxValue(QDoubleSpinBox *box, double value)
{
    const double factor = std::pow(10.0, box->decimals());
    // Adding or taking 0.5 before the cut rounds away from zero: with 2 decimals, 1.239 becomes
    // 124.4, is cut to 124 and gives 1.24; -1.239 gives -1.24.
    const double scaled = value > 0 ? factor * value + 0.5 : factor * value - 0.5;
    const double rounded = double(truncate32(scaled)) / factor;
    // Both values are compared as whole counts of the last decimal, so a difference too small to
    // show sets nothing.
    if (truncate32(box->value() * factor) != truncate32(factor * rounded))
        box->setValue(rounded);
}

QString labelTextOrEmpty(const QLabel *label)
{
    const QString text = label->text();
    return text == QLatin1String("-") ? QString() : text;
}

QString placeholderToolTip(int placeholder)
{
    return QCoreApplication::translate("Placeholder Tooltip", "Placeholder: $(%1)")
        .arg(enumKeyword(WzConfigEnum::Placeholder, placeholder));
}

QWidget *indentedLabel(const QString &text)
{
    // The row has no parent yet; the layout makes the label its child, so deleting the row deletes
    // both.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(20);
    layout->addWidget(new QLabel(text));
    return row;
}

void clampToScreen(const QScreen *screen, int &x, int &y, int width, int height, int margin)
{
    if (!screen)
        return;
    const QSize area = screen->geometry().size();
    if (x >= area.width())
        return;
    // On a screen 1920 wide, a popup 300 wide with a margin of 10 moves from x 1800 to 1610, while
    // one at 1000 stays.
    x = std::min(x, area.width() - width - margin);
    y = std::min(y, area.height() - height - margin);
}

void applyToolTipLook(QFrame *frame)
{
    QPalette palette = frame->palette();
    // Qt draws tool tips with the inactive colour group, so the colours are taken from there.
    QColor base = palette.color(QPalette::Inactive, QPalette::ToolTipBase);
    // Full alpha keeps what lies behind the frame from showing through a translucent tool tip
    // colour.
    base.setAlpha(255);
    const QColor text = palette.color(QPalette::Inactive, QPalette::ToolTipText);
    palette.setColor(QPalette::All, QPalette::Window, base);
    palette.setColor(QPalette::All, QPalette::WindowText, text);
    frame->setPalette(palette);
    frame->setFrameStyle(QFrame::Panel);
}

namespace {

class FlatUnlessFocused : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A button going away loses its focus once it is no push button any more.
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            button->setFlat(event->type() == QEvent::FocusOut);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void setFlatShowingFocus(QPushButton *button)
{
    // The filter sees only later focus changes, so the present state is set here.
    button->setFlat(!button->hasFocus());
    // As a child of the button, the filter is deleted with it.
    button->installEventFilter(new FlatUnlessFocused(button));
}
