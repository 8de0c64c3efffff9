#pragma once

#include "image/wzprogress.h"

#include <atomic>
#include <QMutex>

// The progress a preview worker reports into while the preview window reads it and sets its
// cancellation from the GUI thread: every field is atomic, the label guarded by a lock.
class PreviewProgress : public WzProgress
{
    Q_OBJECT
public:
    PreviewProgress() = default;

    int maximum() const override { return m_atomicMaximum; }
    void setMaximum(int maximum) override { m_atomicMaximum = maximum; }
    QString label() const override;
    void setLabel(const QString &label) override;
    bool isCanceled() const override { return m_atomicCanceled; }
    void setCanceled(bool canceled) override { m_atomicCanceled = canceled; }
    int value() const override { return m_atomicValue; }
    void setValue(int value) override { m_atomicValue = value; }
    int step() const override { return m_atomicStep; }
    void setStep(int step) override { m_atomicStep = step; }
    int stepCount() const override { return m_atomicStepCount; }
    void setStepCount(int stepCount) override { m_atomicStepCount = stepCount > 0 ? stepCount : 1; }
    void increment() override { ++m_atomicValue; }
    void start() override { m_atomicRunning = true; }
    void finish() override { m_atomicRunning = false; }
    bool isRunning() const override { return m_atomicRunning; }
    double fraction() const override;

private:
    std::atomic<int> m_atomicMaximum{100};
    std::atomic<int> m_atomicValue{0};
    std::atomic<int> m_atomicStep{0};
    std::atomic<int> m_atomicStepCount{1};
    std::atomic<bool> m_atomicCanceled{false};
    std::atomic<bool> m_atomicRunning{false};
    mutable QMutex m_labelLock;
};
