#pragma once

#include <cstddef>

// Two-level segregated-fit pools: constant-time allocation and free inside one region.
// 8-byte alignment, 32 second-level lists per first level, 25 first levels (blocks < 2^32 bytes).
namespace tlsf
{
struct Control;

constexpr size_t kBlockSizeMin = 24;
// Bytes a region needs before its first usable byte: the control and the first and last headers.
size_t PoolOverhead();
// Smallest region over which a pool can be created.
size_t MinimumRegionSize();

// Creates a pool over the region; none (with a message) when the region is too small or too large.
Control* Create(void* region, size_t bytes);
void* MemAlign(Control* control, size_t alignment, size_t size);
void* Malloc(Control* control, size_t size);
void Free(Control* control, void* block);
void* Realloc(Control* control, void* block, size_t alignment, size_t size);
size_t BlockSize(const void* block);
// True while the block's header says it is in use (used to catch double frees).
bool IsUsedBlock(const void* block);
// Number of inconsistencies found (0 when sound).
int Check(Control* control);

typedef void (*Walker)(void* block, size_t size, int used, void* user);
// Visits every block of the region; without a walker each block is printed.
void WalkPool(Control* control, Walker walker, void* user);
}
