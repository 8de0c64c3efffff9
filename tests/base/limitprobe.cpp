// What a program run under WzLimitedProcess may do, by its first argument: "echo" copies its
// input to its output and exits with the code its second argument gives; "allocate" takes and
// touches memory without end (stopping by itself at 4 GB, should no limit stop it first);
// "spin" computes without end; "sleep" writes its process id and a line end to the file its
// second argument names and waits without end; "flood" writes without end.
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Chunk = 16 << 20;
constexpr std::size_t Unlimited = std::size_t(4) << 30;
constexpr int UnlimitedExit = 9;

int echo(int code)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(0, buffer.data(), buffer.size());
        if (n <= 0)
            return code;
        if (::write(1, buffer.data(), std::size_t(n)) != n)
            return 1;
    }
}

int allocate()
{
    std::vector<char *> taken;
    for (std::size_t total = 0; total < Unlimited; total += Chunk) {
        taken.push_back(new char[Chunk]);
        std::memset(taken.back(), 1, Chunk);
    }
    return UnlimitedExit;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "echo")
        return echo(argc > 2 ? std::atoi(argv[2]) : 0);
    if (mode == "allocate")
        return allocate();
    if (mode == "spin") {
        volatile unsigned long turns = 0;
        for (;;)
            turns = turns + 1;
    }
    if (mode == "sleep" && argc > 2) {
        std::ofstream(argv[2]) << ::getpid() << std::endl;
        for (;;)
            ::pause();
    }
    if (mode == "flood") {
        const std::vector<char> block(1 << 16, 'x');
        while (::write(1, block.data(), block.size()) > 0) {
        }
        return 0;
    }
    return 2;
}
