/*
 * Paints one colour as a swatch and turns mouse and menu actions on it into signals. The swatch
 * reads its WzSkinColor but does not write to it: a picked or pasted colour, an exposure or a new
 * title leaves as a signal, and the receiver has to store it. Pending hue, saturation and
 * lightness deltas live in the swatch; updateTransformPreview makes a preview colour of them,
 * which painting then prefers to the new colour. The exposure entries of the menu need the dialog,
 * as its colour collection supplies the known titles.
 */
#include "skineditor/colors/widgets/wzskincolorwidget.h"

#include "skin/colors/wzskincolors.h"
#include "skineditor/colors/widgets/dlgskincolors.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int swatchHeight = 32;
constexpr int checkerSize = 32;
constexpr int checkerSquare = 16;
constexpr int checkMarkRightOffset = 25;
constexpr int checkMarkTop = 6;
constexpr int checkMarkSize = 20;
constexpr int titleLeft = 10;
constexpr int titleRightSpace = 30;
// A title starts at 10 and is cut to width - 40, so it ends at width - 30 at the latest, 5 pixels
// before the check mark at width - 25.
constexpr int titleElideSpace = 40;
constexpr int titleHeightMargin = 15;
constexpr int darkValueLimit = 127;
constexpr int fullCircle = 360;
constexpr float percent = 100.0f;

// A component (0 to 1) moved toward 0 (negative delta) or toward 1 (positive), by |delta| percent.
float shiftedComponent(float value, int delta)
{
    const float share = float(std::abs(delta)) / percent;
    // 0.4 becomes 0.2 with a delta of -50 and 0.7 with 50. Deltas from -100 to 100 keep the result
    // within 0 to 1, the range fromHslF accepts.
    return delta < 0 ? value - value * share : value + (1.0f - value) * share;
}

QPixmap makeCheckerPixmap()
{
    QPixmap pixmap(checkerSize, checkerSize);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    // Two grey squares on the diagonal, so that the tile repeats without a seam as a brush.
    painter.fillRect(0, 0, checkerSquare, checkerSquare, Qt::lightGray);
    painter.fillRect(checkerSquare, checkerSquare, checkerSquare, checkerSquare, Qt::lightGray);
    return pixmap;
}

} // namespace

// The colour must not be null, since the tooltip reads it at once. The dialog may be: colorsDialog
// is then null as well, and the menu leaves out the exposure entries. colorsDialog is kept apart
// from the widget parent because adding the swatch to a row's layout changes that parent.
WzSkinColorWidget::WzSkinColorWidget(QWidget *dialog, WzSkinColor *color, bool editable)
    : QWidget(dialog)
    , skinColor(color)
    , colorsDialog(qobject_cast<DlgSkinColors *>(dialog))
    , editable(editable)
    , checkerPixmap(makeCheckerPixmap())
    , checkPixmap(QStringLiteral(":/images/actions/check.png"))
{
    setFixedHeight(swatchHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(color->originalColor.name(QColor::HexRgb));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &WzSkinColorWidget::showContextMenu);
}

QColor WzSkinColorWidget::transformedColor(const QColor &color, int hueDelta, int saturationDelta, int lightnessDelta)
{
    // All three in the HSL model, at full precision: no shift keeps the colour exactly.
    const QColor hsl = color.toHsl();
    float hue = hsl.hslHueF();
    if (hue < 0) // a grey has no hue
        hue = 0;
    // The hue wraps around the circle: 350 degrees plus 20 gives 10. std::fmod keeps the sign, so
    // 10 degrees minus 20 gives -10, which the next step lifts to 350.
    hue = std::fmod(hue + float(hueDelta) / float(fullCircle), 1.0f);
    if (hue < 0)
        hue += 1.0f;
    // Alpha passes through unchanged. A grey comes in with hue 0, so raising its saturation tints
    // it red.
    QColor result = QColor::fromHslF(hue, shiftedComponent(hsl.hslSaturationF(), saturationDelta),
                                     shiftedComponent(hsl.lightnessF(), lightnessDelta), hsl.alphaF());
    return result.toRgb();
}

void WzSkinColorWidget::updateTransformPreview()
{
    // Starts from newColor and not from the last preview, so repeated slider moves do not add up.
    previewColor = transformedColor(skinColor->newColor, hueDelta, saturationDelta, lightnessDelta);
    setToolTip(previewColor.name(QColor::HexRgb));
}

QColor WzSkinColorWidget::shownColor() const
{
    if (!editable)
        return skinColor->originalColor;
    // A valid preview hides newColor, so a changed newColor shows only after the preview is
    // computed again or made invalid.
    return previewColor.isValid() ? previewColor : skinColor->newColor;
}

void WzSkinColorWidget::mousePressEvent(QMouseEvent *event)
{
    // Not passed on: a press on a swatch must not reach the list, which would deselect.
    if (editable)
        emit colorClicked(this, event->modifiers().testFlag(Qt::ControlModifier));
}

void WzSkinColorWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Ctrl and Shift are left out so that quick clicks with a modifier held do not open the colour
    // dialog.
    if (event->button() == Qt::RightButton || !editable
        || (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        return;
    QColorDialog dialog(this);
    dialog.setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
    dialog.setCurrentColor(skinColor->newColor);
    // The round trip through rgba() yields a plain 8-bit RGB colour with its alpha, whatever
    // colour model the dialog's colour uses.
    if (dialog.exec() == QDialog::Accepted)
        emit colorChanged(QColor::fromRgba(dialog.currentColor().rgba()));
}

void WzSkinColorWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The checkerboard goes first: the colour is blended over it, so it shows through as far as
    // the colour is transparent.
    painter.fillRect(rect(), QBrush(checkerPixmap));
    const QColor color = shownColor();
    painter.fillRect(rect(), color);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, width(), height());
    if (selected)
        painter.drawPixmap(QRect(width() - checkMarkRightOffset, checkMarkTop, checkMarkSize, checkMarkSize),
                           checkPixmap);
    if (editable && skinColor->exposed && skinColor->exposedHere) {
        QString title = skinColor->exposedTitle;
        if (skinColor->exposedPartly)
            title += QLatin1Char('*');
        QFont font = painter.font();
        // 17 pixels at the fixed height of 32.
        font.setPixelSize(height() - titleHeightMargin);
        painter.setFont(font);
        // value() is the largest of red, green and blue, not the perceived brightness: (100, 20,
        // 20) has 100 and gets white text, while pure blue has 255 and gets black. Alpha does not
        // count.
        painter.setPen(color.value() <= darkValueLimit ? Qt::white : Qt::black);
        const QString elided = painter.fontMetrics().elidedText(title, Qt::ElideRight, width() - titleElideSpace);
        painter.drawText(QRect(titleLeft, 0, width() - titleRightSpace, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         elided);
    }
}

void WzSkinColorWidget::fillContextMenu(QMenu &menu)
{
    // Copied with alpha first, so half-transparent red becomes "#80ff0000", a form
    // QColor::fromString reads back in full. A pending preview is not copied.
    QAction *copy = menu.addAction(QIcon(QStringLiteral(":/images/copy.png")), tr("Copy Color"));
    connect(copy, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(skinColor->newColor.name(QColor::HexArgb)); });
    const QString clipboardText = QApplication::clipboard()->text();
    // Read when the menu is filled and captured by value: the entry pastes this colour even if the
    // clipboard changes while the menu is open. Colour names such as "red" count too.
    const QColor pasted = QColor::fromString(clipboardText);
    if (!clipboardText.isEmpty() && pasted.isValid()) {
        QAction *paste = menu.addAction(QIcon(QStringLiteral(":/images/paste.png")), tr("Paste Color"));
        connect(paste, &QAction::triggered, this, [this, pasted] {
            emit colorChanged(pasted);
            update();
        });
    }
    if (!colorsDialog)
        return;
    menu.addSeparator();
    // A colour exposed here can only be withdrawn or renamed; the entries for a new title appear
    // once it is no longer exposed.
    if (skinColor->exposed && skinColor->exposedHere) {
        // The same signal as for exposing, with no on/off flag: the receiver has to tell from the
        // colour's state which one is meant.
        connect(menu.addAction(tr("Do not expose color")), &QAction::triggered, this,
                [this] { emit externalizeColor(skinColor, skinColor->exposedTitle, skinColor->exposedWithAlpha); });
        connect(menu.addAction(tr("Rename exposed color")), &QAction::triggered, this, [this] {
            bool ok = false;
            const QString title = QInputDialog::getText(this, tr("Rename Exposed color"), tr("New Title:"),
                                                        QLineEdit::Normal, skinColor->exposedTitle, &ok);
            if (ok)
                emit renameExternalizedColor(skinColor->exposedTitle, title);
        });
        return;
    }
    QMenu *expose = menu.addMenu(tr("Expose Color As"));
    // The dialog must have its colorCollection by now. Each lambda copies its title, as the loop's
    // reference would not outlive the loop.
    for (const QString &title : std::as_const(colorsDialog->colorCollection->exposedTitles)) {
        connect(expose->addAction(title), &QAction::triggered, this,
                [this, title] { emit externalizeColor(skinColor, title, false); });
    }
    expose->addSeparator();
    connect(expose->addAction(tr("New...")), &QAction::triggered, this, &WzSkinColorWidget::askNewExposure);
}

void WzSkinColorWidget::showContextMenu(QPoint pos)
{
    // exec() blocks until the menu closes, so the menu and its actions can live on the stack.
    QMenu menu;
    fillContextMenu(menu);
    menu.exec(mapToGlobal(pos));
}

void WzSkinColorWidget::askNewExposure()
{
    QDialog dialog;
    dialog.setWindowTitle(tr("Expose Color"));
    auto *layout = new QGridLayout(&dialog);
    // Created without a parent; the layout hands them to the dialog, which deletes them on return.
    // Their values must therefore be read before this method ends.
    auto *title = new QLineEdit;
    auto *withAlpha = new QCheckBox(tr("With Alpha"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(new QLabel(tr("Title:")), 0, 0);
    layout->addWidget(title, 0, 1);
    layout->addWidget(withAlpha, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (title->text().isEmpty()) {
        QMessageBox::warning(this, tr("Warning"), tr("The title for the exposed color must not be empty!"),
                             QMessageBox::Ok);
        return;
    }
    emit externalizeColor(skinColor, title->text(), withAlpha->isChecked());
}
