#include "Runtime/Hooks/GlobalCallbacks.h"

#include <cstddef>
#include <type_traits>

static_assert(std::is_trivial_v<GlobalCallbacks>, "the table is zeroed static storage");
static_assert(offsetof(GlobalCallbacks, logCallbacks) == 37 * sizeof(CallbackArray<GlobalCallbackVoid>));
static_assert(offsetof(GlobalCallbacks, clearIntermediateRenderers) == 22 * sizeof(CallbackArray<GlobalCallbackVoid>));
static_assert(offsetof(GlobalCallbacks, cullingFinished) == 23 * sizeof(CallbackArray<GlobalCallbackVoid>));
static_assert(sizeof(GlobalCallbacks) == 40 * sizeof(CallbackArray<GlobalCallbackVoid>));

GlobalCallbacks& GetGlobalCallbacks()
{
    // Zero-initialised static storage: usable from any file initialiser.
    static GlobalCallbacks s_Callbacks;
    // The logger reads its callbacks from here; anyone registering one came through this call.
    static const bool s_LogCallbacksHandedOver = (SetLogEntryCallbacks(&s_Callbacks.logCallbacks), true);
    (void)s_LogCallbacksHandedOver;
    return s_Callbacks;
}
