// The 2D contact and query probes' internal calls print what they hear and find, with the managed
// objects' fields, as probe lines.
#include <cstdint>
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "libkovra/utils/StringUtils.h"

namespace
{
// Turns the managed objects handed over by the 2D probes into text lines, each stored in the
// shared ProbeLines list, printed with a "probe: " prefix and flushed at once. The small text
// helpers give null, destroyed and unknown objects a readable form, so the print functions can
// join their results without further checks. A registration function, passed to a static
// registrar, binds the four print functions to their managed names.
void Emit(const char* probe, const std::string& text)
{
    ProbeLines().push_back(std::string(probe) + " " + text);
    std::printf("probe: %s %s\n", probe, text.c_str());
    std::fflush(stdout);
}

// A null string becomes an empty text. The converter gets a pointer without a length, so the
// characters must end with a zero.
std::string Text(System_String* s)
{
    return s != nullptr ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&s->start_char)) : "";
}

// Two decimals keep small numeric noise out of the lines: (0.004, -1) prints as "(0.00, -1.00)". A
// text longer than the buffer is cut by snprintf.
std::string VectorText(const PalvoEngine_Vector2& v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "(%.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y));
    return buffer;
}

// Tells two kinds of missing object apart: "null" is no managed object at all, "destroyed" is a
// managed object whose native pointer is gone.
std::string WrapperName(void* wrapper)
{
    if (wrapper == nullptr)
        return "null";
    Object* native = ScriptingObjectGetCachedPtr(static_cast<ScriptingObject*>(wrapper));
    return native != nullptr ? native->GetName() : "destroyed";
}

// Contacts hold instance IDs, not references. An ID that no longer leads to an object is printed
// as its number, so the line still shows it.
std::string IDName(int32_t id)
{
    Object* object = Object::IDToPointer(id);
    return object != nullptr ? object->GetName() : std::to_string(id);
}

// "<message> <collider>", then the fields: body, relative velocity, enabled, and the first
// contact's colliders, point and normal.
void Contact2DProbe_PrintCollision(System_String* message, PalvoEngine_Collision2D* collision)
{
    const std::string name = Text(message);
    if (collision == nullptr)
    {
        Emit("Contact2DProbe", name + " null");
        return;
    }
    // The message and collider get a line of their own; the indented fields follow as a second
    // line.
    Emit("Contact2DProbe", name + " " + WrapperName(collision->m_Collider));
    std::string fields = "  body " + WrapperName(collision->m_Rigidbody) + " relative " + VectorText(collision->m_RelativeVelocity) + " enabled " +
                         (collision->m_Enabled ? "True" : "False");
    KovraArray* contacts = collision->m_Contacts;
    // A missing contact array counts as 0, so it prints the same as an empty one.
    const int32_t count = contacts != nullptr ? ScriptingArrayLength(contacts) : 0;
    fields += " contacts " + std::to_string(count);
    if (count > 0)
    {
        // The element size must be that of the managed struct, as it sets the stride within the
        // array.
        const auto& first = *static_cast<PalvoEngine_ContactPoint2D*>(ScriptingArrayElementAddress(contacts, 0, sizeof(PalvoEngine_ContactPoint2D)));
        fields += " collider " + IDName(first.m_Collider) + " other " + IDName(first.m_OtherCollider) + " point " + VectorText(first.m_Point) +
                  " normal " + VectorText(first.m_Normal);
    }
    Emit("Contact2DProbe", fields);
}

void Contact2DProbe_PrintTrigger(System_String* message, PalvoEngine_Collider2D* other)
{
    Emit("Contact2DProbe", Text(message) + " " + WrapperName(other));
}

// "all <count>", then each hit's collider and fraction in order.
void Contact2DProbe_PrintHits(KovraArray* hits)
{
    // A null array prints "all -1" and an empty one "all 0". The loop runs for neither.
    const int32_t count = hits != nullptr ? ScriptingArrayLength(hits) : -1;
    std::string text = "all " + std::to_string(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const auto& hit = *static_cast<PalvoEngine_RaycastHit2D*>(ScriptingArrayElementAddress(hits, i, sizeof(PalvoEngine_RaycastHit2D)));
        char fraction[32];
        std::snprintf(fraction, sizeof(fraction), "%.3f", static_cast<double>(hit.m_Fraction));
        text += " " + WrapperName(hit.m_Collider) + " " + fraction;
    }
    Emit("Contact2DProbe", text);
}

// The flag arrives as an integer and any value but 0 prints True, as in "Physics2DProbe <first>
// True, <second> 3".
void Physics2DProbe_PrintResult(System_String* first, int32_t flag, System_String* second, int32_t count)
{
    Emit("Physics2DProbe", Text(first) + " " + (flag != 0 ? "True" : "False") + ", " + Text(second) + " " + std::to_string(count));
}

void RegisterContact2DProbeCalls()
{
    // The name must match the managed class and method, and the native parameters must match the
    // declaration without its method descriptor.
    ScriptingAddInternalCall("ScriptTests.Contact2DProbe::PrintCollision", ScriptTests_Contact2DProbe_PrintCollision, &Contact2DProbe_PrintCollision);
    ScriptingAddInternalCall("ScriptTests.Contact2DProbe::PrintTrigger", ScriptTests_Contact2DProbe_PrintTrigger, &Contact2DProbe_PrintTrigger);
    ScriptingAddInternalCall("ScriptTests.Contact2DProbe::PrintHits", ScriptTests_Contact2DProbe_PrintHits, &Contact2DProbe_PrintHits);
    ScriptingAddInternalCall("ScriptTests.Physics2DProbe::PrintResult", ScriptTests_Physics2DProbe_PrintResult, &Physics2DProbe_PrintResult);
}

EngineCallRegistrar s_Contact2DProbeCalls(&RegisterContact2DProbeCalls);
}  // namespace
