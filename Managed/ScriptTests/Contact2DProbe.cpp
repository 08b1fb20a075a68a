// Hand-written translated code of the 2D contact probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Passes 2D physics messages to native print calls and casts one ray late in the run. Each
// collision or trigger message sends a literal with its own name and the object it received,
// without touching any instance state. Update counts its calls in m_Updates and prints the ray's
// hits on the 100th. The print calls take no instance, just their arguments and a method
// descriptor.
void ScriptTests_Contact2DProbe__ctor(ScriptTests_Contact2DProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// if (++m_Updates == 100)
//     PrintHits(Physics2D.RaycastAll(new Vector2(100f, 20f), new Vector2(0f, -1f), 100f, -1));
void ScriptTests_Contact2DProbe_Update(ScriptTests_Contact2DProbe* __this, const KovraMethodInfo*)
{
    // The counter rises before the comparison, so the first call sees 1 and the cast happens on
    // call 100 alone. Later calls still count but return here. An equality test, unlike a
    // greater-than test, keeps the hits from being printed again.
    if (++NullCheck(__this)->m_Updates != 100)
        return;
    // Both vectors use the same constructor, so its descriptor is fetched once.
    const KovraMethodInfo* vector = MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2__ctor);
    PalvoEngine_Vector2 origin;
    // The constructor fills a local value in place, so origin and down need no managed allocation.
    PalvoEngine_Vector2__ctor(&origin, 100.0f, 20.0f, vector);
    PalvoEngine_Vector2 down;
    PalvoEngine_Vector2__ctor(&down, 0.0f, -1.0f, vector);
    // The ray starts at (100, 20) and points straight down the y axis. The array goes to the
    // printer unchecked, which reports a null array as a count of -1.
    KovraArray* hits = PalvoEngine_Physics2D_RaycastAll(origin, down, 100.0f, -1, MethodOf(kovra::ids::kMethod_PalvoEngine_Physics2D_RaycastAll));
    ScriptTests_Contact2DProbe_PrintHits(hits, MethodOf(kovra::ids::kMethod_ScriptTests_Contact2DProbe_PrintHits));
}

// PrintCollision("OnCollisionEnter2D", collision);
void ScriptTests_Contact2DProbe_OnCollisionEnter2D(ScriptTests_Contact2DProbe*, PalvoEngine_Collision2D* collision, const KovraMethodInfo*)
{
    // The collision is passed on without a null check because the printer has a line of its own
    // for null.
    ScriptTests_Contact2DProbe_PrintCollision(As<System_String>(Literal(kovra::ids::kLiteral_Contact2DProbeCollisionEnter)), collision,
                                              MethodOf(kovra::ids::kMethod_ScriptTests_Contact2DProbe_PrintCollision));
}

// PrintCollision("OnCollisionStay2D", collision);
void ScriptTests_Contact2DProbe_OnCollisionStay2D(ScriptTests_Contact2DProbe*, PalvoEngine_Collision2D* collision, const KovraMethodInfo*)
{
    ScriptTests_Contact2DProbe_PrintCollision(As<System_String>(Literal(kovra::ids::kLiteral_Contact2DProbeCollisionStay)), collision,
                                              MethodOf(kovra::ids::kMethod_ScriptTests_Contact2DProbe_PrintCollision));
}

// PrintCollision("OnCollisionExit2D", collision);
void ScriptTests_Contact2DProbe_OnCollisionExit2D(ScriptTests_Contact2DProbe*, PalvoEngine_Collision2D* collision, const KovraMethodInfo*)
{
    ScriptTests_Contact2DProbe_PrintCollision(As<System_String>(Literal(kovra::ids::kLiteral_Contact2DProbeCollisionExit)), collision,
                                              MethodOf(kovra::ids::kMethod_ScriptTests_Contact2DProbe_PrintCollision));
}

// PrintTrigger("OnTriggerEnter2D", other);
void ScriptTests_Contact2DProbe_OnTriggerEnter2D(ScriptTests_Contact2DProbe*, PalvoEngine_Collider2D* other, const KovraMethodInfo*)
{
    // A trigger message carries just the other collider, so it goes to PrintTrigger, which prints
    // one line where a non-null collision gives two.
    ScriptTests_Contact2DProbe_PrintTrigger(As<System_String>(Literal(kovra::ids::kLiteral_Contact2DProbeTriggerEnter)), other,
                                            MethodOf(kovra::ids::kMethod_ScriptTests_Contact2DProbe_PrintTrigger));
}

// PrintTrigger("OnTriggerStay2D", other);
void ScriptTests_Contact2DProbe_OnTriggerStay2D(ScriptTests_Contact2DProbe*, PalvoEngine_Collider2D* other, const KovraMethodInfo*)
{
    ScriptTests_Contact2DProbe_PrintTrigger(As<System_String>(Literal(kovra::ids::kLiteral_Contact2DProbeTriggerStay)), other,
                                            MethodOf(kovra::ids::kMethod_ScriptTests_Contact2DProbe_PrintTrigger));
}

// PrintTrigger("OnTriggerExit2D", other);
void ScriptTests_Contact2DProbe_OnTriggerExit2D(ScriptTests_Contact2DProbe*, PalvoEngine_Collider2D* other, const KovraMethodInfo*)
{
    ScriptTests_Contact2DProbe_PrintTrigger(As<System_String>(Literal(kovra::ids::kLiteral_Contact2DProbeTriggerExit)), other,
                                            MethodOf(kovra::ids::kMethod_ScriptTests_Contact2DProbe_PrintTrigger));
}
