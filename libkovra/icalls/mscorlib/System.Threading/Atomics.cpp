#include "KovraSet/InternalCalls.h"

namespace kovra::icalls::mscorlib::System::Threading::Atomics
{
    int32_t CompareExchange32(int32_t* location, int32_t value, int32_t comparand)
    {
        __atomic_compare_exchange_n(location, &comparand, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
        return comparand;
    }
}
