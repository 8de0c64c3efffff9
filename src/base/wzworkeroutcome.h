#pragma once

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

// What a job run on a worker thread hands back to the thread that waits for it: its value, or why
// it failed. A future rethrows what its job threw wherever its result is taken, the window's thread
// included, where nothing catches it and the program ends with whatever the user had not saved.
// Every job a worker runs is run through runCaught, on the worker, so that a failure there (memory
// that could not be had included) comes back as a reason to tell.
template <typename T>
struct WzWorkerOutcome
{
    std::optional<T> value;
    // Why the job failed; empty when it gave its value.
    QString failure;

    bool failed() const { return !value.has_value(); }
};

// The outcome of a job without a value.
struct WzWorkerDone
{
};

namespace WzWorker {

// Why a job ended with an exception, in the program's words.
inline QString failureOf(std::exception_ptr thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc &) {
        return QCoreApplication::translate("WzWorker", "there is not enough memory for it");
    } catch (const std::exception &error) {
        return QCoreApplication::translate("WzWorker", "it failed: %1").arg(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return QCoreApplication::translate("WzWorker", "it failed");
    }
}

// Runs the job on the calling thread (the worker's): its value, or the reason it failed.
template <typename Job>
auto runCaught(Job &&job)
{
    using Value = std::invoke_result_t<Job>;
    if constexpr (std::is_void_v<Value>) {
        try {
            std::forward<Job>(job)();
            return WzWorkerOutcome<WzWorkerDone>{WzWorkerDone{}, {}};
        } catch (...) {
            return WzWorkerOutcome<WzWorkerDone>{std::nullopt, failureOf(std::current_exception())};
        }
    } else {
        try {
            return WzWorkerOutcome<Value>{std::forward<Job>(job)(), {}};
        } catch (...) {
            return WzWorkerOutcome<Value>{std::nullopt, failureOf(std::current_exception())};
        }
    }
}

} // namespace WzWorker
