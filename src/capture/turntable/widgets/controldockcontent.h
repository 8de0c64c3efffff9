#pragma once

class QDockWidget;
class QScrollArea;
class QWidget;

// Makes content the widget of a control dock, inside a scroll area that resizes it and shows
// scroll bars only where the dock is smaller than the content.
QScrollArea *setScrolledContent(QDockWidget *dock, QWidget *content);
