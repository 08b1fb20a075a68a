#pragma once
// Which objects are reachable from the managed statics and from given roots, for the engine's
// unused-asset clean-up: a mark-and-report walk over the managed heap while every other thread is
// stopped, independent of the collector's own marking. Its mark is bit 0 of each visited object's
// class word, removed again by Finish.
#include <cstdint>

#include "libkovra/metadata/Records.h"

using KovraReachabilityReport = void (*)(void** objects, int32_t count, void* userData);
using KovraReachabilityHook = void (*)();

struct KovraReachabilityList
{
    void** items;
    int32_t count;
    int32_t capacity;
};

struct KovraReachabilityState
{
    int32_t firstUnreported;
    KovraReachabilityList visited;
    KovraClass* filter;
    KovraReachabilityList pending;
    void* userData;
    KovraReachabilityReport report;
    KovraReachabilityHook afterStart;
    KovraReachabilityHook beforeStop;
};

namespace kovra::vm::ReachabilityWalk
{
    constexpr int32_t kBatch = 64;

    // Creates the state, calls the before-stop hook and stops the world.
    KovraReachabilityState* Begin(KovraClass* filter, int32_t initialCount, KovraReachabilityReport report, void* userData,
                                  KovraReachabilityHook afterStart, KovraReachabilityHook beforeStop);
    KovraReachabilityState* InitState(KovraClass* filter, int32_t initialCount, KovraReachabilityReport report, void* userData,
                                      KovraReachabilityHook afterStart, KovraReachabilityHook beforeStop);
    // Walks from the static fields of every class outside the core library, then reports.
    void FromStatics(KovraReachabilityState* state);
    // Walks from what the object references (the root itself is not reported), then reports.
    void FromRoot(KovraObject* root, KovraReachabilityState* state);
    // Clears every mark, starts the world, calls the after-start hook, frees the state.
    void Finish(KovraReachabilityState* state);

    void AddObject(KovraReachabilityState* state, KovraObject* object);
    void ProcessObject(KovraReachabilityState* state, KovraObject* object);
    void TraverseArray(KovraReachabilityState* state, KovraArray* array);
    void TraverseFields(KovraReachabilityState* state, uint8_t* address, bool unboxed, KovraClass* klass);
    void ReportNew(KovraReachabilityState* state);
    void GrowWithWorldRunning(KovraReachabilityState* state, KovraReachabilityList& list);

    // The class of an object whose class word may carry the walk's mark.
    inline KovraClass* ClassOf(const KovraObject* object)
    {
        return reinterpret_cast<KovraClass*>(reinterpret_cast<uintptr_t>(object->klass) & ~uintptr_t(1));
    }
}

// The names the engine-side description uses.
namespace kovra::vm::ReachabilityScan
{
    inline KovraReachabilityState* Begin(KovraClass* filter, int32_t initialCount, KovraReachabilityReport report, void* userData,
                                         KovraReachabilityHook afterStart, KovraReachabilityHook beforeStop)
    {
        return ReachabilityWalk::Begin(filter, initialCount, report, userData, afterStart, beforeStop);
    }
    inline void ScanFromRoot(KovraObject* root, KovraReachabilityState* state) { ReachabilityWalk::FromRoot(root, state); }
    inline void ScanStatics(KovraReachabilityState* state) { ReachabilityWalk::FromStatics(state); }
    inline void End(KovraReachabilityState* state) { ReachabilityWalk::Finish(state); }
}
