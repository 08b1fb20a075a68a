#pragma once
// The static events of the engine's classes, as their accessors are translated: the class library's
// combine or remove of the stored delegate with the handler, a checked cast of the result to the
// event's delegate class, and a compare-exchange store that starts again when another thread changed
// the event meanwhile.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

namespace palvo_events
{
using namespace kovra::vm::translated;

template<class Handler>
inline void ChangeStaticEvent(Handler** field, Handler* handler, int32_t delegateType, bool add)
{
    Handler* seen = __atomic_load_n(field, __ATOMIC_ACQUIRE);
    for (;;)
    {
        auto* current = reinterpret_cast<System_Delegate*>(seen);
        auto* value = reinterpret_cast<System_Delegate*>(handler);
        System_Delegate* changed = add ? System_Delegate_Combine(current, value, MethodOf(kovra::ids::kMethod_System_Delegate_Combine))
                                       : System_Delegate_Remove(current, value, MethodOf(kovra::ids::kMethod_System_Delegate_Remove));
        Handler* next = CastClass<Handler>(reinterpret_cast<KovraObject*>(changed), ClassOf(delegateType));
        if (__atomic_compare_exchange_n(field, &seen, next, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return;
    }
}
}
