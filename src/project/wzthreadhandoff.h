#pragma once

// Qt's thread pool hands work and results between threads with its own locks, which a race
// checker cannot see when Qt was built without it. These marks tell the checker what the
// pool already guarantees: everything written before publish(token) is visible after
// receive(token) in the thread that runs or waits for the job. They cost nothing otherwise.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
inline void handoffPublish(const void *token)
{
    __tsan_release(const_cast<void *>(token));
}
inline void handoffReceive(const void *token)
{
    __tsan_acquire(const_cast<void *>(token));
}
#else
inline void handoffPublish(const void *) {}
inline void handoffReceive(const void *) {}
#endif
