// One libFuzzer program per target: FUZZ_TARGET names it at compile time.
#include "FuzzTargets.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::Target target = fuzz::find(FUZZ_TARGET);
    return target(data, size);
}
