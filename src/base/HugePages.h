#pragma once
#include <cstddef>

// Asks the kernel to back a large block with 2 MiB pages where it can: filling a
// block of hundreds of MB (a million loaded documents) otherwise costs one page
// fault per 4 KiB, which on a virtual machine takes longer than the filling itself.
// Does nothing for small blocks or where the system has no such pages.
void preferHugePages(void* block, std::size_t bytes);
