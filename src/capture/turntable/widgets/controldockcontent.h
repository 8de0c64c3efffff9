#pragma once

class QDockWidget;
class QWidget;

// Makes content the widget of a control dock, inside a scroll area that resizes it and shows
// scroll bars only where the dock is smaller than the content.
void setScrolledContent(QDockWidget *dock, QWidget *content);
