// Hand-written translated code of System.dll: the parts the runtime recognises by name and regular
// expressions.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

// Writes no field and calls no base constructor, so the object stays just as it was allocated; the
// two socket constructors below do the same.
void System_Diagnostics_Process__ctor(System_Diagnostics_Process*, const KovraMethodInfo*)
{
}

void System_Net_Sockets_Socket__ctor(System_Net_Sockets_Socket*, const KovraMethodInfo*)
{
}

void System_Net_Sockets_Socket_SocketAsyncResult__ctor(System_Net_Sockets_Socket_SocketAsyncResult*, const KovraMethodInfo*)
{
}

namespace
{
// Builds the exception through its string constructor, with the literal as the parameter name.
// Raise must not return, since the function is declared noreturn and its caller has no path after
// it.
[[noreturn]] void RaiseArgumentNull(int32_t parameter)
{
    using namespace kovra::vm::translated;
    auto* e = As<System_ArgumentNullException>(NewObject(kovra::ids::kType_System_ArgumentNullException));
    System_ArgumentNullException__ctor_String(e, As<System_String>(Literal(parameter)),
                                              MethodOf(kovra::ids::kMethod_System_ArgumentNullException__ctor_String));
    Raise(e);
}
}

System_String* System_Text_RegularExpressions_Regex_Replace(System_String* input, System_String* pattern, System_String* replacement,
                                                           const KovraMethodInfo*)
{
    using namespace kovra::vm::translated;
    // The checks run in parameter order, so with both input and replacement null the exception
    // names input. ReplaceMatches therefore receives three strings that are not null.
    if (!input) RaiseArgumentNull(kovra::ids::kLiteral_SystemInput);
    if (!pattern) RaiseArgumentNull(kovra::ids::kLiteral_SystemPattern);
    if (!replacement) RaiseArgumentNull(kovra::ids::kLiteral_SystemReplacement);
    return System_Text_RegularExpressions_Regex_ReplaceMatches(input, pattern, replacement,
                                                               MethodOf(kovra::ids::kMethod_System_Text_RegularExpressions_Regex_ReplaceMatches));
}
