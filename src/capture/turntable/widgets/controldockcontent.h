#pragma once

class QDockWidget;
class QScrollArea;
class QWidget;

// Makes content the widget of a control dock, inside a scroll area that resizes it and shows
// scroll bars only where the dock is smaller than the content.
QScrollArea *setScrolledContent(QDockWidget *dock, QWidget *content);

// Widens the dock where its content asks for more width than it has, so that nothing is cut at
// first sight; a dock wide enough keeps its size.
void widenToContent(QDockWidget *dock, QScrollArea *scroll);
