// The physics probe's internal calls print its query results as probe lines.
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
// Gives the physics probe's print methods their native bodies: they turn labels, flags, numbers
// and hits into one line of text, which is both kept in ProbeLines() and written to stdout. The
// small helpers fix the text format, so a change there alters several lines at once. The static
// registrar at the end hands over the function that binds the managed names to these bodies.
void EmitPhysicsLine(const std::string& text)
{
    ProbeLines().push_back("PhysicsProbe " + text);
    std::printf("probe: PhysicsProbe %s\n", text.c_str());
    // Flushed per line, so output already reported is not left in the buffer if a later probe step
    // ends the process.
    std::fflush(stdout);
}

// A null string becomes empty text. Only the address of the first character is passed, without a
// length, so the converter has to find the end by the terminator.
std::string Text(System_String* s)
{
    return s != nullptr ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&s->start_char)) : "";
}

// %g keeps six significant digits and drops trailing zeros: 4.0 prints as 4 and 4.5 as 4.5.
std::string Number(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
    return buffer;
}

// Rounds to one decimal, so 4.96 prints as 5.0 and a tiny negative such as -0.04 as -0.0.
std::string VectorText(const PalvoEngine_Vector3& v)
{
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "(%.1f, %.1f, %.1f)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    return buffer;
}

const char* Bool(bool value)
{
    return value ? "True" : "False";
}

// The name belongs to the native object behind the managed collider; without one, the word null is
// printed.
std::string ColliderName(PalvoEngine_Collider* collider)
{
    Object* native = ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(collider));
    return native != nullptr ? native->GetName() : "null";
}

void PhysicsProbe_PrintHit(System_String* label, PalvoEngine_RaycastHit hit)
{
    EmitPhysicsLine(Text(label) + " " + ColliderName(hit.m_Collider) + " " + VectorText(hit.m_Point) + " " + VectorText(hit.m_Normal) + " " +
                    Number(hit.m_Distance));
}

void PhysicsProbe_PrintNamed(System_String* label, PalvoEngine_RaycastHit hit)
{
    EmitPhysicsLine(Text(label) + " " + ColliderName(hit.m_Collider) + " " + Number(hit.m_Distance));
}

// Managed bools arrive as 32-bit integers here, and any nonzero value counts as True.
void PhysicsProbe_PrintFlags(System_String* first, int32_t a, System_String* second, int32_t b)
{
    EmitPhysicsLine(Text(first) + " " + Bool(a != 0) + ", " + Text(second) + " " + Bool(b != 0));
}

void PhysicsProbe_PrintAll(System_String* label, KovraArray* hits)
{
    const int32_t count = hits != nullptr ? ScriptingArrayLength(hits) : 0;
    std::string line = Text(label) + " " + std::to_string(count);
    // Element 0 is read only when there is one. For a null or empty array the line ends after the
    // label and 0.
    if (count > 0)
    {
        const auto& first = *static_cast<PalvoEngine_RaycastHit*>(ScriptingArrayElementAddress(hits, 0, sizeof(PalvoEngine_RaycastHit)));
        line += " " + ColliderName(first.m_Collider) + " " + Number(first.m_Distance);
    }
    EmitPhysicsLine(line);
}

void PhysicsProbe_PrintBarrel(int32_t hit, float distance, int32_t afterMesh)
{
    EmitPhysicsLine(std::string("barrel ") + Bool(hit != 0) + " " + Number(distance) + ", no mesh " + Bool(afterMesh != 0));
}

void PhysicsProbe_PrintZero(int32_t hit, int32_t count)
{
    EmitPhysicsLine(std::string("zero direction ") + Bool(hit != 0) + ", all " + std::to_string(count));
}

void RegisterPhysicsProbeCalls()
{
    // In a row, the managed name, the translated method and the native body belong together; a
    // changed parameter list has to be changed in all of them.
    ScriptingAddInternalCall("ScriptTests.PhysicsProbe::PrintHit", ScriptTests_PhysicsProbe_PrintHit, &PhysicsProbe_PrintHit);
    ScriptingAddInternalCall("ScriptTests.PhysicsProbe::PrintNamed", ScriptTests_PhysicsProbe_PrintNamed, &PhysicsProbe_PrintNamed);
    ScriptingAddInternalCall("ScriptTests.PhysicsProbe::PrintFlags", ScriptTests_PhysicsProbe_PrintFlags, &PhysicsProbe_PrintFlags);
    ScriptingAddInternalCall("ScriptTests.PhysicsProbe::PrintAll", ScriptTests_PhysicsProbe_PrintAll, &PhysicsProbe_PrintAll);
    ScriptingAddInternalCall("ScriptTests.PhysicsProbe::PrintBarrel", ScriptTests_PhysicsProbe_PrintBarrel, &PhysicsProbe_PrintBarrel);
    ScriptingAddInternalCall("ScriptTests.PhysicsProbe::PrintZero", ScriptTests_PhysicsProbe_PrintZero, &PhysicsProbe_PrintZero);
}

EngineCallRegistrar s_PhysicsProbeCalls(&RegisterPhysicsProbeCalls);
}  // namespace
