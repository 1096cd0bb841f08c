/*
 * Holds the program's one scan function, empty until set; setting replaces it.
 */
#include "ui/dialogs/ScanProvider.h"

namespace {
ScanProvider& provider()
{
    static ScanProvider p;
    return p;
}
} // namespace

void setScanProvider(ScanProvider p)
{
    provider() = std::move(p);
}

const ScanProvider& scanProvider()
{
    return provider();
}
