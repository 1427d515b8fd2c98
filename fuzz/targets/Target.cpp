// One libFuzzer program per harness: the build names the harness through
// QUORVEL_FUZZ_ENTRY (see fuzz/CMakeLists.txt).
#include "fuzz/Harnesses.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Prepare();
    // The application object lives to the end: leave without running the
    // static destructors that would outlive it. libFuzzer reports findings
    // through its own exit, never through this one.
    std::atexit([] { std::_Exit(0); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::QUORVEL_FUZZ_ENTRY(data, size);
}
