#pragma once

#include <QPalette>

// The three colour schemes of the program, each applied to a starting palette.
QPalette darkThemePalette(QPalette palette);
QPalette lightThemePalette(QPalette palette);
QPalette systemThemePalette(QPalette palette);
