// Hand-written translated code of the contact probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Counts and forwards the physics messages a script receives. Each collision, trigger or joint
// break first raises m_Messages, then goes to a native print call with its details. Update counts
// frames in m_Updates and on the 120th prints both counters, which makes that line a total of the
// messages heard so far. The print calls take no instance, so the counters are handed over as
// plain values.
void ScriptTests_ContactProbe__ctor(ScriptTests_ContactProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// if (++m_Updates == 120) PrintCounts(m_Updates, m_Messages);
void ScriptTests_ContactProbe_Update(ScriptTests_ContactProbe* __this, const KovraMethodInfo*)
{
    // Counting comes before the comparison, so call 120 passes and the calls before and after it
    // return here. The counter keeps rising after that, so the totals are printed a single time.
    if (++NullCheck(__this)->m_Updates != 120)
        return;
    // The first number is therefore 120. Messages that arrive later still raise m_Messages and
    // print their own lines, but no total includes them.
    ScriptTests_ContactProbe_PrintCounts(__this->m_Updates, __this->m_Messages, MethodOf(kovra::ids::kMethod_ScriptTests_ContactProbe_PrintCounts));
}

// ++m_Messages; PrintCollision("OnCollisionEnter", collision);
void ScriptTests_ContactProbe_OnCollisionEnter(ScriptTests_ContactProbe* __this, PalvoEngine_Collision* collision, const KovraMethodInfo*)
{
    // The null check guards the only use of the instance here. Counting before the print keeps the
    // total independent of what the printer does with the collision.
    ++NullCheck(__this)->m_Messages;
    // The literal names the message, so one print function can serve enter, stay and exit.
    ScriptTests_ContactProbe_PrintCollision(As<System_String>(Literal(kovra::ids::kLiteral_ContactProbeCollisionEnter)), collision,
                                            MethodOf(kovra::ids::kMethod_ScriptTests_ContactProbe_PrintCollision));
}

// ++m_Messages; PrintCollision("OnCollisionStay", collision);
void ScriptTests_ContactProbe_OnCollisionStay(ScriptTests_ContactProbe* __this, PalvoEngine_Collision* collision, const KovraMethodInfo*)
{
    // Stay messages count one by one, so a lasting contact can make up a large part of the total.
    ++NullCheck(__this)->m_Messages;
    ScriptTests_ContactProbe_PrintCollision(As<System_String>(Literal(kovra::ids::kLiteral_ContactProbeCollisionStay)), collision,
                                            MethodOf(kovra::ids::kMethod_ScriptTests_ContactProbe_PrintCollision));
}

// ++m_Messages; PrintCollision("OnCollisionExit", collision);
void ScriptTests_ContactProbe_OnCollisionExit(ScriptTests_ContactProbe* __this, PalvoEngine_Collision* collision, const KovraMethodInfo*)
{
    ++NullCheck(__this)->m_Messages;
    ScriptTests_ContactProbe_PrintCollision(As<System_String>(Literal(kovra::ids::kLiteral_ContactProbeCollisionExit)), collision,
                                            MethodOf(kovra::ids::kMethod_ScriptTests_ContactProbe_PrintCollision));
}

// ++m_Messages; PrintTrigger("OnTriggerEnter", other);
void ScriptTests_ContactProbe_OnTriggerEnter(ScriptTests_ContactProbe* __this, PalvoEngine_Collider* other, const KovraMethodInfo*)
{
    // Trigger messages share the counter with collisions and joint breaks, so the total does not
    // tell them apart; the printed lines do.
    ++NullCheck(__this)->m_Messages;
    ScriptTests_ContactProbe_PrintTrigger(As<System_String>(Literal(kovra::ids::kLiteral_ContactProbeTriggerEnter)), other,
                                          MethodOf(kovra::ids::kMethod_ScriptTests_ContactProbe_PrintTrigger));
}

// ++m_Messages; PrintTrigger("OnTriggerStay", other);
void ScriptTests_ContactProbe_OnTriggerStay(ScriptTests_ContactProbe* __this, PalvoEngine_Collider* other, const KovraMethodInfo*)
{
    ++NullCheck(__this)->m_Messages;
    ScriptTests_ContactProbe_PrintTrigger(As<System_String>(Literal(kovra::ids::kLiteral_ContactProbeTriggerStay)), other,
                                          MethodOf(kovra::ids::kMethod_ScriptTests_ContactProbe_PrintTrigger));
}

// ++m_Messages; PrintTrigger("OnTriggerExit", other);
void ScriptTests_ContactProbe_OnTriggerExit(ScriptTests_ContactProbe* __this, PalvoEngine_Collider* other, const KovraMethodInfo*)
{
    ++NullCheck(__this)->m_Messages;
    // The collider goes on as received, and the printer writes "null" for a missing one.
    ScriptTests_ContactProbe_PrintTrigger(As<System_String>(Literal(kovra::ids::kLiteral_ContactProbeTriggerExit)), other,
                                          MethodOf(kovra::ids::kMethod_ScriptTests_ContactProbe_PrintTrigger));
}

// ++m_Messages; PrintJointBreak(breakForce);
void ScriptTests_ContactProbe_OnJointBreak(ScriptTests_ContactProbe* __this, float breakForce, const KovraMethodInfo*)
{
    ++NullCheck(__this)->m_Messages;
    // This printer takes just the force and no literal, since it has the message name in its own
    // format text.
    ScriptTests_ContactProbe_PrintJointBreak(breakForce, MethodOf(kovra::ids::kMethod_ScriptTests_ContactProbe_PrintJointBreak));
}
