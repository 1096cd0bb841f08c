#pragma once
// Readers of outside data, each as a function of raw bytes. A target returns normally
// for any input; it aborts (through FUZZ_CHECK) only when a property it checks fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

using Target = int (*)(const uint8_t* data, size_t size);

struct NamedTarget
{
    const char* name;
    Target run;
};

// Every target, by the name used for its corpus folder and for scripts/fuzz.sh.
const NamedTarget* targets(size_t* count);
Target find(const char* name);

} // namespace fuzz

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)
