// The libFuzzer entry points of one target, SHELL_FUZZ_TARGET (a namespace of fuzz_targets.h).
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SHELL_FUZZ_TARGET::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SHELL_FUZZ_TARGET::Run(data, size);
    return 0;
}
