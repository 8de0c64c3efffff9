// The main of a folder's test program: "tests_<folder> tst_<topic> [Qt Test arguments]" runs that
// test as its own program would, in this process alone.
#include "support/testprogram.h"
#include "support/testregistration.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, TestProgram::Entry> &registeredTests()
{
    static std::map<std::string, TestProgram::Entry> tests;
    return tests;
}

QString currentTest;

} // namespace

TestProgram::Registration::Registration(const char *name, Entry entry)
{
    registeredTests().emplace(name, entry);
}

QStringList TestProgram::argumentsForItself(const QStringList &arguments)
{
    return QStringList{currentTest} + arguments;
}

int main(int argc, char **argv)
{
    const auto test = argc > 1 ? registeredTests().find(argv[1]) : registeredTests().end();
    if (test == registeredTests().end()) {
        std::fprintf(stderr, "Usage: %s <test> [Qt Test arguments]\nThe tests of this program:\n", argv[0]);
        for (const auto &[name, entry] : registeredTests())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    currentTest = QString::fromLocal8Bit(argv[1]);
    // The test sees its own arguments only, as when it was a program of its own.
    for (int i = 1; i < argc; ++i)
        argv[i] = argv[i + 1];
    return test->second(argc - 1, argv);
}
