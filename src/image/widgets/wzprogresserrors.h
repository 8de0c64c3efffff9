#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

// The error boxes and label texts shared by the progress displays.

// One modal warning with the text and an OK button.
void showProgressError(QWidget *parent, const QString &text);

// "%1 errors occurred." with every text on its own line in the details; false when there is none.
bool showCollectedProgressErrors(QWidget *parent, const QStringList &errors);

// Sets the text elided at the right to the label's width; the full text becomes the tooltip
// only when it had to be shortened.
void setElidedLabelText(QLabel *label, const QString &text);
