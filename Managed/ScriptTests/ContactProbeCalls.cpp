// The contact probe's internal calls print the messages it hears, with the managed objects'
// fields, as probe lines.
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
// Writes the physics messages of the contact probe as text lines, kept in the shared ProbeLines
// list and printed with a "probe: " prefix. Helpers turn strings, vectors, object wrappers and
// instance IDs into text, with fixed words for missing objects, and the print functions assemble
// lines from them. A static registrar receives the function that binds these print functions to
// their managed names. Each line is flushed when written, so the earlier lines survive if a later
// step ends the process.
void EmitContactLine(const std::string& text)
{
    ProbeLines().push_back("ContactProbe " + text);
    std::printf("probe: ContactProbe %s\n", text.c_str());
    std::fflush(stdout);
}

// Reads from the first character up to the closing zero, as no length is passed. Null gives an
// empty text.
std::string ContactText(System_String* s)
{
    return s != nullptr ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&s->start_char)) : "";
}

std::string ContactVector(const PalvoEngine_Vector3& v)
{
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    return buffer;
}

// The cached native pointer is looked up only for a non-null wrapper. A wrapper that has outlived
// its native object gives "destroyed".
std::string WrapperName(void* wrapper)
{
    if (wrapper == nullptr)
        return "null";
    Object* native = ScriptingObjectGetCachedPtr(static_cast<ScriptingObject*>(wrapper));
    return native != nullptr ? native->GetName() : "destroyed";
}

// Falls back to the number itself if the ID leads to no object, so an ID of 42 without an object
// prints "42".
std::string IDName(int32_t id)
{
    Object* object = Object::IDToPointer(id);
    return object != nullptr ? object->GetName() : std::to_string(id);
}

// "<message> <collider>", then the fields: impulse, relative velocity, body, and each contact's
// colliders and normal.
void ContactProbe_PrintCollision(System_String* message, PalvoEngine_Collision* collision)
{
    // The name is converted before the null test because both outcomes print it.
    const std::string name = ContactText(message);
    if (collision == nullptr)
    {
        EmitContactLine(name + " null");
        return;
    }
    EmitContactLine(name + " " + WrapperName(collision->m_Collider));
    std::string fields = "  impulse " + ContactVector(collision->m_Impulse) + " relative " + ContactVector(collision->m_RelativeVelocity) +
                         " body " + WrapperName(collision->m_Rigidbody);
    KovraArray* contacts = collision->m_Contacts;
    // The count covers the whole array, and a null array gives 0, which also keeps the element
    // access below from running.
    const int32_t count = contacts != nullptr ? ScriptingArrayLength(contacts) : 0;
    fields += " contacts " + std::to_string(count);
    if (count > 0)
    {
        // Only the first contact is written out, so the line stays the same length however many
        // there are. The reference points into the managed array and is used at once.
        const auto& first = *static_cast<PalvoEngine_ContactPoint*>(ScriptingArrayElementAddress(contacts, 0, sizeof(PalvoEngine_ContactPoint)));
        fields += " this " + IDName(first.m_ThisColliderInstanceID) + " other " + IDName(first.m_OtherColliderInstanceID) + " normal " +
                  ContactVector(first.m_Normal);
    }
    EmitContactLine(fields);
}

void ContactProbe_PrintTrigger(System_String* message, PalvoEngine_Collider* other)
{
    EmitContactLine(ContactText(message) + " " + WrapperName(other));
}

void ContactProbe_PrintJointBreak(float force)
{
    char buffer[64];
    // One decimal is kept, so a force of 12.34 prints as "OnJointBreak 12.3".
    std::snprintf(buffer, sizeof(buffer), "OnJointBreak %.1f", static_cast<double>(force));
    EmitContactLine(buffer);
}

// Both numbers come from the script's counters; 120 and 7 give "120 updates, 7 messages".
void ContactProbe_PrintCounts(int32_t updates, int32_t messages)
{
    EmitContactLine(std::to_string(updates) + " updates, " + std::to_string(messages) + " messages");
}

void RegisterContactProbeCalls()
{
    // A new print call needs an entry here as well as its managed declaration, since the name text
    // is what links the two.
    ScriptingAddInternalCall("ScriptTests.ContactProbe::PrintCollision", ScriptTests_ContactProbe_PrintCollision, &ContactProbe_PrintCollision);
    ScriptingAddInternalCall("ScriptTests.ContactProbe::PrintTrigger", ScriptTests_ContactProbe_PrintTrigger, &ContactProbe_PrintTrigger);
    ScriptingAddInternalCall("ScriptTests.ContactProbe::PrintJointBreak", ScriptTests_ContactProbe_PrintJointBreak, &ContactProbe_PrintJointBreak);
    ScriptingAddInternalCall("ScriptTests.ContactProbe::PrintCounts", ScriptTests_ContactProbe_PrintCounts, &ContactProbe_PrintCounts);
}

// Built during static initialisation, so no other code in this file has to call the registration
// function.
EngineCallRegistrar s_ContactProbeCalls(&RegisterContactProbeCalls);
}  // namespace
