// Hand-written translated code of the script audio filters.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

void ScriptTests_HalvingFilter__ctor(ScriptTests_HalvingFilter* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// int n = data.Length; for (int i = 0; i < n; ++i) data[i] *= 0.5f;
void ScriptTests_HalvingFilter_OnAudioFilterRead(ScriptTests_HalvingFilter*, KovraArray* data, int32_t, const KovraMethodInfo*)
{
    const int64_t n = int64_t(NullCheck(data)->length);
    for (int64_t i = 0; i < n; ++i)
        StoreValue<float>(data, i, LoadElement<float>(data, i) * 0.5f);
}

void ScriptTests_HumGenerator__ctor(ScriptTests_HumGenerator* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// int n = data.Length; for (int i = 0; i < n; ++i) data[i] = 0.25f;
void ScriptTests_HumGenerator_OnAudioFilterRead(ScriptTests_HumGenerator*, KovraArray* data, int32_t, const KovraMethodInfo*)
{
    const int64_t n = int64_t(NullCheck(data)->length);
    for (int64_t i = 0; i < n; ++i)
        StoreValue<float>(data, i, 0.25f);
}

void ScriptTests_ThrowingFilter__ctor(ScriptTests_ThrowingFilter* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// for (...) data[i] = 9; throw new InvalidOperationException("no filter");
void ScriptTests_ThrowingFilter_OnAudioFilterRead(ScriptTests_ThrowingFilter*, KovraArray* data, int32_t, const KovraMethodInfo*)
{
    for (int64_t i = 0; i < int64_t(NullCheck(data)->length); ++i)
        StoreValue<float>(data, i, 9.0f);
    auto* exception = As<System_InvalidOperationException>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_System_InvalidOperationException)));
    System_InvalidOperationException__ctor_String(exception, As<System_String>(Literal(kovra::ids::kLiteral_ThrowingFilterMessage)),
                                                 MethodOf(kovra::ids::kMethod_System_InvalidOperationException__ctor_String));
    kovra::vm::Exception::Raise(exception);
}
