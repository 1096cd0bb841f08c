#pragma once

// glibc keeps small freed blocks in "fast bins" and merges them all at the next large
// request: after a list of a million documents is replaced, that pass takes a fifth of
// loading the new one. Without fast bins the blocks are merged as they are freed and
// the per-thread cache still serves the small ones: a reload is about 28 % quicker.
// Called once at the start of each program; does nothing off glibc.
void tuneMallocForLargeLists();
