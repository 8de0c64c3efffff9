#pragma once

class QDockWidget;
class QScrollArea;
class QWidget;

// A scroll area around content that resizes it and shows scroll bars only where it is smaller
// than the content.
QScrollArea *scrolledContent(QWidget *content);
// Makes content the widget of a control dock, inside such a scroll area.
QScrollArea *setScrolledContent(QDockWidget *dock, QWidget *content);

// Grows the dock where its content asks for more room than it has (up to the screen), so that
// nothing is cut or hidden behind scroll bars at first sight; a dock large enough keeps its size.
void fitToContent(QDockWidget *dock, QScrollArea *scroll);
