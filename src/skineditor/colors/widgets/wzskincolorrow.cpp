/*
 * Builds the rows of the colour list and the scrolling area around them. A press on a row's arrow
 * flips the button's own state and reaches the row through toggleOpen, which shows or hides the
 * lines of the colour kinds. Clicks and colour edits travel upward: the row repeats the signals of
 * its swatches as its own, so a listener connects to the row and not to each swatch. Presses that
 * no swatch or arrow takes end in the scroll area, which asks for the selection to be cleared.
 */
#include "skineditor/colors/widgets/wzskincolorrow.h"

#include "skin/colors/wzskincolor.h"
#include "skineditor/colors/widgets/dlgskincolors.h"
#include "skineditor/colors/widgets/wzskincolorwidget.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTransform>

namespace {

constexpr int arrowSize = 26;
constexpr int rowSpacing = 10;
constexpr int lineMargin = 2;
constexpr qreal quarterTurn = 90;

QPixmap arrowPixmap(const QPixmap &source)
{
    return source.scaled(arrowSize, arrowSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Clockwise on screen, since y runs downward: a right-pointing arrow comes out pointing down.
QPixmap turnedQuarter(const QPixmap &source)
{
    return source.transformed(QTransform().rotate(quarterTurn), Qt::SmoothTransformation);
}

} // namespace

CollapseColorRowButton::CollapseColorRowButton(QWidget *parent)
    : QLabel(parent)
{
    const QPixmap arrow(QStringLiteral(":/images/arrow_right.png"));
    closedPixmap = arrowPixmap(arrow);
    openPixmap = arrowPixmap(turnedQuarter(arrow));
    // In a right-to-left layout the closed arrow points left: the open one, turned once more, goes
    // from down to left.
    if (QApplication::layoutDirection() == Qt::RightToLeft)
        closedPixmap = turnedQuarter(openPixmap);
    setPixmap(closedPixmap);
    setFixedSize(arrowSize, arrowSize);
}

void CollapseColorRowButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Flipped before the signal, so that receivers get the new state.
    open = !open;
    emit toggleOpen(open);
    setPixmap(open ? openPixmap : closedPixmap);
    update();
}

WzSkinColorRow::WzSkinColorRow(const QList<WzSkinColorWidget *> &swatches, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setSpacing(rowSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    // The list must contain a ColorMaster swatch, because mainSwatch is dereferenced below.
    for (WzSkinColorWidget *swatch : swatches) {
        if (swatch->skinColor->kind == ColorMaster)
            mainSwatch = swatch;
        else
            kindSwatches.append(swatch);
    }

    auto *arrow = new CollapseColorRowButton;
    layout->addWidget(arrow, 0, 0, Qt::AlignVCenter);
    layout->setColumnMinimumWidth(0, arrowSize);
    layout->setColumnStretch(0, 0);
    connect(arrow, &CollapseColorRowButton::toggleOpen, this, &WzSkinColorRow::rowOpenToggled);

    auto *colors = new QWidget;
    auto *colorsLayout = new QHBoxLayout(colors);
    colorsLayout->setContentsMargins(lineMargin, lineMargin, lineMargin, lineMargin);
    // Shares the main swatch's colour object but, not being editable, paints originalColor.
    colorsLayout->addWidget(new WzSkinColorWidget(nullptr, mainSwatch->skinColor, false));
    colorsLayout->addWidget(mainSwatch);
    layout->addWidget(colors, 0, 1);

    // Grid row 0 holds the arrow and the colour pair, so two kinds take rows 1 and 2.
    int line = 1;
    for (WzSkinColorWidget *swatch : std::as_const(kindSwatches)) {
        auto *container = new QWidget;
        auto *lineLayout = new QHBoxLayout(container);
        lineLayout->setContentsMargins(lineMargin, lineMargin, lineMargin, lineMargin);
        auto *labelLayout = new QHBoxLayout;
        labelLayout->addWidget(new QLabel(DlgSkinColors::colorKindLabel(swatch->skinColor->kind)));
        labelLayout->addStretch();
        lineLayout->addLayout(labelLayout);
        lineLayout->addWidget(swatch);
        // Hidden explicitly, or the line would appear together with the row although open starts
        // as false.
        container->hide();
        layout->addWidget(container, line++, 1);
        kindLines.append(container);
    }

    for (WzSkinColorWidget *swatch : swatches) {
        connect(swatch, &WzSkinColorWidget::colorClicked, this, &WzSkinColorRow::emitColorClicked);
        connect(swatch, &WzSkinColorWidget::colorChanged, this, &WzSkinColorRow::emitColorChanged);
    }
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

void WzSkinColorRow::emitColorClicked(WzSkinColorWidget *skinColor, bool ctrl)
{
    emit colorClicked(skinColor, ctrl);
}

// The signal carries the colour alone, not the swatch it came from.
void WzSkinColorRow::emitColorChanged(QColor newColor)
{
    emit colorChanged(newColor);
}

void WzSkinColorRow::rowOpenToggled(bool isOpen)
{
    open = isOpen;
    for (QWidget *line : std::as_const(kindLines))
        line->setVisible(isOpen);
}

ScrollAreaColors::ScrollAreaColors(QWidget *parent)
    : QScrollArea(parent)
{
}

void ScrollAreaColors::mousePressEvent(QMouseEvent *event)
{
    // Plain widgets and labels ignore presses, so one on the gaps of a row ends here too.
    if (!event->modifiers().testFlag(Qt::ControlModifier))
        emit deselectColors();
}
