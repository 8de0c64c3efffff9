// How a test joins its folder's test program: its entry file, which rtv_add_test makes, registers it.
#pragma once

namespace TestProgram {

using Entry = int (*)(int argc, char **argv);

// Makes the test known to the program it is linked into (tests/support/testregistration.cpp).
struct Registration
{
    Registration(const char *name, Entry entry);
};

} // namespace TestProgram
