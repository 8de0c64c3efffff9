// Preloaded (LD_PRELOAD) into a program under test: the first time the program opens a file
// whose path ends with RTV_HOLD_OPEN (by open, openat or openat2, whose path is the part below
// the folder it starts from), it first waits until the named pipe RTV_HOLD_GATE can be read, that
// is until the test writes to it. The test meanwhile sees the program stand still at a known point
// of its work, and may signal it there.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

std::atomic<bool> held{false};

bool endsWith(const char *text, const char *end)
{
    const size_t textLength = std::strlen(text);
    const size_t endLength = std::strlen(end);
    return endLength > 0 && textLength >= endLength && std::strcmp(text + textLength - endLength, end) == 0;
}

using OpenAt = int (*)(int, const char *, int, ...);

OpenAt realOpenAt()
{
    static const auto real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat64"));
    return real;
}

void holdAt(const char *path)
{
    const char *name = getenv("RTV_HOLD_OPEN");
    const char *gate = getenv("RTV_HOLD_GATE");
    if (!path || !name || !gate || !endsWith(path, name) || held.exchange(true))
        return;
    // Errors are kept: the program goes on as if nothing had happened here.
    const int savedErrno = errno;
    const int fd = realOpenAt()(AT_FDCWD, gate, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char byte = 0;
        while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(fd);
    }
    errno = savedErrno;
}

// The descriptor of path, opened once the program may go on; the mode, where flags ask for one,
// is the next of the arguments.
int openOnceLetGo(int directory, const char *path, int flags, va_list arguments)
{
    const bool makes = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
    const mode_t mode = makes ? mode_t(va_arg(arguments, int)) : 0;
    holdAt(path);
    return realOpenAt()(directory, path, flags, mode);
}

} // namespace

extern "C" {

int openat64(int directory, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int descriptor = openOnceLetGo(directory, path, flags, arguments);
    va_end(arguments);
    return descriptor;
}

int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int descriptor = openOnceLetGo(AT_FDCWD, path, flags, arguments);
    va_end(arguments);
    return descriptor;
}

// The same calls under their other names: one file system interface on 64-bit systems.
int openat(int directory, const char *path, int flags, ...) __attribute__((alias("openat64")));
int open(const char *path, int flags, ...) __attribute__((alias("open64")));

// openat2 has no wrapper of its own in this C library: programs reach it through syscall, which
// takes up to six arguments whatever the call.
long syscall(long number, ...)
{
    using Syscall = long (*)(long, ...);
    static const auto real = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
    va_list arguments;
    va_start(arguments, number);
    long values[6];
    for (long &value : values)
        value = va_arg(arguments, long);
    va_end(arguments);
    if (number == SYS_openat2)
        holdAt(reinterpret_cast<const char *>(values[1]));
    return real(number, values[0], values[1], values[2], values[3], values[4], values[5]);
}
}
