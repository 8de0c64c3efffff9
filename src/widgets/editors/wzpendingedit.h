#pragma once

class QWidget;

// Hands what a text editor holds to its owner as the loss of focus would. Text fields report
// their edit only when the focus leaves them; a save, close or undo that runs while the cursor
// is still in one must not miss what was typed. Other widgets are left alone.
void commitPendingEdit(QWidget *editor);
