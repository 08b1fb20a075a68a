// Calls whose answer is fixed in this runtime: no platform security model, no symbol store, no
// stack frames above the translated code's own.
#include "KovraSet/InternalCalls.h"

namespace kovra::icalls::mscorlib::System::ConstantAnswers
{
    int32_t FalseForPathA(System_String*) { return 0; }
    int32_t FalseForPathB(System_String*) { return 0; }
    int32_t FalseForPathC(System_String*) { return 0; }
    int32_t FalseForPathD(System_String*) { return 0; }
    int32_t FalseForPathE(System_String*) { return 0; }
    int32_t FalseForObject(System_Object*) { return 0; }
    KovraArray* NullFrameList(int32_t) { return nullptr; }
    int32_t FalseFlag() { return 0; }
    System_Object* NullToken() { return nullptr; }
    System_String* NullTokenName(System_Object*) { return nullptr; }
}
