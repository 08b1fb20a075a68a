/*
 * Explicitly instantiates the two allocator templates for LowLevelAllocator, which places their
 * member code in this unit.
 */
#include "Runtime/Core/Allocator/DynamicHeapAllocatorImpl.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/PalvoDefaultAllocatorImpl.h"

template class PalvoDefaultAllocator<LowLevelAllocator>;
template class DynamicHeapAllocator<LowLevelAllocator>;
