#pragma once
// 32-bit handles through which native code holds or watches managed objects:
// (slot << 3) | (kind + 1); 0 is never a valid handle.
#include <cstdint>

namespace kovra::gc
{
enum GCHandleKind : int32_t
{
    kHandleWeak = 0,
    kHandleWeakTrackResurrection = 1,
    kHandleNormal = 2,
    kHandlePinned = 3,
};

class GCHandle
{
public:
    static uint32_t New(void* object, bool pinned);
    // Kinds 0-3 allocate a new handle; -1 replaces the target of the given handle; others give 0.
    static uint32_t GetTargetHandle(void* object, uint32_t handle, int32_t kind);
    static void* GetTarget(uint32_t handle);
    static void Free(uint32_t handle);
    static int32_t GetHandleType(uint32_t handle) { return static_cast<int32_t>(handle & 7) - 1; }
    // Slots of a kind's table (0 before its first handle).
    static uint32_t SlotCount(int32_t kind);
    // Runtime shutdown: every handle goes, with the tables. The objects of a runtime that has
    // stopped must not stay rooted (their classes went with it); a later start begins with
    // empty tables, and an old handle value names nothing until its slot is handed out again.
    static void ReleaseTables();
};
}
