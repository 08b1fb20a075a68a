// Hand-written translated code of the 2D physics probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Casts one downward 2D ray on Start, first for a single hit and then for all hits, and prints
// both outcomes in one call. The two queries share origin, direction, length and mask, so their
// results can be compared directly.
void ScriptTests_Physics2DProbe__ctor(ScriptTests_Physics2DProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Vector2 origin = new Vector2(0f, 5f);
// Vector2 down = new Vector2(0f, -1f);
// RaycastHit2D hit = Physics2D.Raycast(origin, down, 100f, -1);
// PrintResult("raycast collider null", (object)hit.collider == null, "all", Physics2D.RaycastAll(origin, down, 100f, -1).Length);
void ScriptTests_Physics2DProbe_Start(ScriptTests_Physics2DProbe*, const KovraMethodInfo*)
{
    const KovraMethodInfo* vector = MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2__ctor);
    PalvoEngine_Vector2 origin;
    PalvoEngine_Vector2__ctor(&origin, 0.0f, 5.0f, vector);
    PalvoEngine_Vector2 down;
    PalvoEngine_Vector2__ctor(&down, 0.0f, -1.0f, vector);
    // The ray starts at (0, 5) and runs 100 units down, to y = -95. A mask of -1 has all 32 bits
    // set, so no layer is filtered out.
    PalvoEngine_RaycastHit2D hit = PalvoEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32(
        origin, down, 100.0f, -1, MethodOf(kovra::ids::kMethod_PalvoEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32));
    PalvoEngine_Collider2D* collider = PalvoEngine_RaycastHit2D_get_collider(&hit, MethodOf(kovra::ids::kMethod_PalvoEngine_RaycastHit2D_get_collider));
    KovraArray* all = PalvoEngine_Physics2D_RaycastAll(origin, down, 100.0f, -1, MethodOf(kovra::ids::kMethod_PalvoEngine_Physics2D_RaycastAll));
    // The collider test is a plain pointer comparison, matching the cast to object in the C# line,
    // so no overloaded equality runs. The array is null-checked before its length is read, so no
    // hits must arrive as an empty array.
    ScriptTests_Physics2DProbe_PrintResult(As<System_String>(Literal(kovra::ids::kLiteral_Physics2DProbeRaycast)), collider == nullptr,
                                           As<System_String>(Literal(kovra::ids::kLiteral_Physics2DProbeAll)), static_cast<int32_t>(NullCheck(all)->length),
                                           MethodOf(kovra::ids::kMethod_ScriptTests_Physics2DProbe_PrintResult));
}
