// Hand-written translated code of immediate drawing beyond its internal calls and struct forms:
// the clears, whose depth defaults to 1.0.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

void PalvoEngine_GL_Clear_Boolean_Boolean_Color_Single(bool clearDepth, bool clearColor, PalvoEngine_Color backgroundColor, float depth,
                                                       const KovraMethodInfo*)
{
    PalvoEngine_GL_Internal_Clear(clearDepth, clearColor, backgroundColor, depth, MethodOf(kovra::ids::kMethod_PalvoEngine_GL_Internal_Clear));
}

void PalvoEngine_GL_Clear_Boolean_Boolean_Color(bool clearDepth, bool clearColor, PalvoEngine_Color backgroundColor, const KovraMethodInfo*)
{
    PalvoEngine_GL_Internal_Clear(clearDepth, clearColor, backgroundColor, 1.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_GL_Internal_Clear));
}
