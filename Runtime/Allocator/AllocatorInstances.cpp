/*
 * Emits the member code of both allocator templates for LowLevelAllocator in this translation
 * unit.
 */
#include "Runtime/Allocator/DynamicHeapAllocatorImpl.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/PalvoDefaultAllocatorImpl.h"

template class PalvoDefaultAllocator<LowLevelAllocator>;
template class DynamicHeapAllocator<LowLevelAllocator>;
