#pragma once

#include <cstdlib>

// A fuzz target's own assertion: a broken promise ends the run, so the fuzzer keeps the input.
inline void check(bool condition)
{
    if (!condition)
        abort();
}
