// Where a string's characters start, for the class library's unsafe string code.
#include "KovraSet/InternalCalls.h"

namespace kovra::icalls::mscorlib::System::Runtime::CompilerServices::StringLayout
{
    int32_t GetFirstCharacterOffset()
    {
        // The header (16 bytes) and the 32-bit length come first.
        return int32_t(sizeof(KovraObject) + sizeof(int32_t));
    }
}
