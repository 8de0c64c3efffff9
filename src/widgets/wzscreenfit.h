#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// rect moved and, where it must, shrunk so that it lies inside available: a size stored on a
// larger screen, or a position near an edge, must not put a window's edges out of reach.
QRect fittedGeometry(QRect rect, const QRect &available);

// Moves and, where it must, shrinks a top-level window so that it and its frame (title bar,
// Close button) lie on the available area of its screen. A window the window system has not
// framed yet is given the frame of the program's other windows, or, before any of them has
// one, a little more than window managers draw. Maximised and full-screen windows are left
// alone.
void fitToAvailableScreen(QWidget *window);

// The size a top-level window's contents may take for the window and its frame to lie on the
// available area of its screen; empty without a screen.
QSize roomOnScreen(const QWidget *window);
