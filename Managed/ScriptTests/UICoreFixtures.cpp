// Hand-written translated code of the UI core's fixtures: their log is the probe lines.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <cstdio>
#include <string>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
// Logs the calls that the UI core makes on its fixtures, as probe lines that start with the
// fixture's id, so the order of the lines is the order of the calls. The rebuild probe can also
// act during one chosen phase, by raising an exception or by changing the rebuild queue. The
// listeners and clipping probes mostly write down the values they are given.
void Log(int32_t id, const std::string& what)
{
    ProbeLines().push_back(std::to_string(id) + " " + what);
}

// Six significant digits without trailing zeros: 0.25 stays "0.25", while 1234567 becomes
// "1.23457e+06". The longest such text fits in the 32 bytes.
std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Allocates the managed exception, runs its constructor and raises it, so control doesn't come
// back to the caller.
[[noreturn]] void RaiseInvalid()
{
    auto* e = As<System_InvalidOperationException>(NewObject(kovra::ids::kType_System_InvalidOperationException));
    System_InvalidOperationException__ctor_0(e, MethodOf(kovra::ids::kMethod_System_InvalidOperationException__ctor_0));
    Raise(e);
}

// Indexed by the number of the phase being executed, 0 to 4, so the order of the names matters.
const char* const kPhaseNames[] = {"prelayout", "layout", "postlayout", "prerender", "lateprerender"};
}

void ScriptTests_RebuildProbe__ctor(ScriptTests_RebuildProbe* __this, const KovraMethodInfo*)
{
    // No phase has the number -1, so a new probe only logs until actPhase is set. Left at zero it
    // would match "prelayout".
    __this->actPhase = -1;
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_RebuildProbe_Rebuild(ScriptTests_RebuildProbe* __this, int32_t executing, const KovraMethodInfo*)
{
    // Logged before the action, so the phase shows up even when the action raises. executing must
    // lie in 0 to 4, as it indexes the table unchecked.
    Log(__this->id, kPhaseNames[executing]);
    // The action belongs to a single phase; in the others the probe does no more than log.
    if (executing != __this->actPhase) return;
    switch (__this->action)
    {
    // Needs no break, as RaiseInvalid never returns.
    case 1: RaiseInvalid();
    // Registers the target while a rebuild is running, and the queue's answer becomes the next
    // line. With id 7 in the layout phase the lines are "7 layout" and then "7 added" or "7
    // refused".
    case 2: Log(__this->id, PalvoEngine_UI_CanvasRebuildQueue_TryRegisterForLayoutRebuild(__this->target, nullptr) ? "added" : "refused"); break;
    case 3: Log(__this->id, PalvoEngine_UI_CanvasRebuildQueue_TryRegisterForGraphicRebuild(__this->target, nullptr) ? "added" : "refused"); break;
    // Writes no line of its own, so its effect shows only in which calls follow.
    case 4: PalvoEngine_UI_CanvasRebuildQueue_UnregisterForRebuild(__this->target, nullptr); break;
    default: break;
    }
}

void ScriptTests_RebuildProbe_LayoutComplete(ScriptTests_RebuildProbe* __this, const KovraMethodInfo*)
{
    Log(__this->id, "layout-complete");
}

void ScriptTests_RebuildProbe_GraphicUpdateComplete(ScriptTests_RebuildProbe* __this, const KovraMethodInfo*)
{
    Log(__this->id, "graphic-complete");
}

// Answers from a field, so a live probe can report itself as destroyed.
bool ScriptTests_RebuildProbe_IsDestroyed(ScriptTests_RebuildProbe* __this, const KovraMethodInfo*)
{
    return __this->reportDestroyed;
}

void ScriptTests_UIListener__ctor(ScriptTests_UIListener* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_UIListener_OnColor(ScriptTests_UIListener* __this, PalvoEngine_Color c, const KovraMethodInfo*)
{
    // Components follow in the order red, green, blue, alpha, as in "color 1 0.5 0 1" after the
    // id.
    Log(__this->id, "color " + Number(c.r) + " " + Number(c.g) + " " + Number(c.b) + " " + Number(c.a));
}

void ScriptTests_UIListener_OnFloat(ScriptTests_UIListener* __this, float value, const KovraMethodInfo*)
{
    Log(__this->id, "float " + Number(value));
}

void ScriptTests_UIListener_OnVector(ScriptTests_UIListener* __this, PalvoEngine_Vector2 value, const KovraMethodInfo*)
{
    Log(__this->id, "vector " + Number(value.x) + " " + Number(value.y));
}

void ScriptTests_UIListener_OnInt(ScriptTests_UIListener* __this, int32_t value, const KovraMethodInfo*)
{
    Log(__this->id, "int " + std::to_string(value));
}

// This probe is a plain managed object and not a MonoBehaviour, so it chains to System_Object's
// constructor.
void ScriptTests_ClipperProbe__ctor(ScriptTests_ClipperProbe* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

void ScriptTests_ClipperProbe_PerformClipping(ScriptTests_ClipperProbe* __this, const KovraMethodInfo*)
{
    Log(__this->id, "clip");
}

void ScriptTests_ClippableProbe__ctor(ScriptTests_ClippableProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_ClippableProbe_RecalculateClipping(ScriptTests_ClippableProbe* __this, const KovraMethodInfo*)
{
    Log(__this->id, "recalculate");
}

// Looks the component up on each call and caches nothing. The cast is unchecked and relies on the
// type that was asked for.
PalvoEngine_RectTransform* ScriptTests_ClippableProbe_get_rectTransform(ScriptTests_ClippableProbe* __this, const KovraMethodInfo*)
{
    auto* type = As<System_Type>(TypeObject(kovra::ids::kType_PalvoEngine_RectTransform));
    return reinterpret_cast<PalvoEngine_RectTransform*>(PalvoEngine_Component_GetComponent_Type(__this, type, nullptr));
}

// The rectangle is left unnamed and unused; only its validity is logged.
void ScriptTests_ClippableProbe_Cull(ScriptTests_ClippableProbe* __this, PalvoEngine_Rect, bool validRect, const KovraMethodInfo*)
{
    Log(__this->id, std::string("cull ") + (validRect ? "valid" : "invalid"));
}

void ScriptTests_ClippableProbe_SetClipRect(ScriptTests_ClippableProbe* __this, PalvoEngine_Rect r, bool validRect, const KovraMethodInfo*)
{
    // Logs the minimum corner and then the size, not the maximum corner: a 100 by 50 rectangle at
    // (10, 20) gives "setclip 10 20 100 50 valid".
    Log(__this->id, "setclip " + Number(r.m_XMin) + " " + Number(r.m_YMin) + " " + Number(r.m_Width) + " " + Number(r.m_Height) + " " + (validRect ? "valid" : "invalid"));
}
