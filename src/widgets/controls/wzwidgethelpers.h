#pragma once

#include <QString>

class QDoubleSpinBox;
class QFrame;
class QPushButton;
class QLabel;
class QScreen;
class QWidget;

// Small helpers that keep the fields of every panel behaving alike.

// Sets the decimals only when they differ, sparing the box a needless update.
void setSpinBoxDecimals(QDoubleSpinBox *box, int decimals);
// Sets the value rounded half away from zero to the box's decimals, only when it differs
// at that precision; the box reports a change only then.
void setSpinBoxValue(QDoubleSpinBox *box, double value);
// The label's text, or empty when it shows "-" for nothing.
QString labelTextOrEmpty(const QLabel *label);
// "Placeholder: $(keyword)" for a text placeholder id.
QString placeholderToolTip(int placeholder);
// A new row holding the text behind a 20-pixel indent; the caller owns it.
QWidget *indentedLabel(const QString &text);
// Keeps a popup of the given size inside the screen's width and height, with a margin;
// a position already right of the screen is left alone.
void clampToScreen(const QScreen *screen, int &x, int &y, int width, int height, int margin);
// Gives a frame the colours and panel of a tool tip.
void applyToolTipLook(QFrame *frame);
// Makes the button flat, drawn without its frame, but while it has the keyboard focus: a flat
// button shows no focus, so Tab would seem to go nowhere.
void setFlatShowingFocus(QPushButton *button);
