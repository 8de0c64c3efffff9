/*
 * Guards the label with a mutex and folds step and value into one overall fraction.
 */
#include "skineditor/preview/previewprogress.h"

#include <QMutexLocker>

QString PreviewProgress::label() const
{
    QMutexLocker lock(&m_labelLock);
    return m_label;
}

void PreviewProgress::setLabel(const QString &label)
{
    QMutexLocker lock(&m_labelLock);
    m_label = label;
}

double PreviewProgress::fraction() const
{
    const int max = maximum() > 0 ? maximum() : 1;
    // Steps count from 0: value 50 of 100 in step 1 of 2 gives (0.5 + 1) / 2 = 0.75.
    return (double(value()) / max + step()) / stepCount();
}
