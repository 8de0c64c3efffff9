/*
 * Turns the show and hide events into signals and does nothing else with them.
 */
#include "widgets/editors/expertmodelineedit.h"

void ExpertModeLineEdit::showEvent(QShowEvent *)
{
    emit wasSetVisible();
}

void ExpertModeLineEdit::hideEvent(QHideEvent *)
{
    emit wasSetInvisible();
}
