// The platform-services probe's internal calls: what it read, printed as probe lines.
#include <cstdint>
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

namespace
{
// Turns the values a managed platform probe hands over into text lines, one line per call. The
// Print functions render integers as True or False where they stand for flags, convert managed
// strings to UTF-8, and pass the joined text to this function. It adds the common prefix, appends
// the line to the list shared through ProbeLines() and prints the same line to stdout, flushed at
// once. RegisterPlatformProbeCalls ties each function to its managed name and is handed to a
// static registrar object.
void Emit(const std::string& text)
{
    ProbeLines().push_back("PlatformProbe " + text);
    std::printf("probe: PlatformProbe %s\n", text.c_str());
    std::fflush(stdout);
}

// The null test comes before the conversion, so a null reference prints as the word null.
std::string Text(System_String* string)
{
    return string != nullptr ? ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(string)) : std::string("null");
}

const char* Bool(bool value)
{
    return value ? "True" : "False";
}

// The second address stands in single quotes, so an empty one still shows: index 1, port 0 and an
// empty address give "1 at '':0".
void PrintNetwork(PalvoEngine_NetworkPlayer own, System_String* ownIP, int32_t ownPort, System_String* ownGuid, PalvoEngine_NetworkPlayer other,
                  System_String* otherIP, int32_t otherPort, System_String* otherGuid, System_String* view)
{
    Emit("network " + std::to_string(own.index) + " at " + Text(ownIP) + ":" + std::to_string(ownPort) + " guid " + Text(ownGuid) + ", " +
         std::to_string(other.index) + " at '" + Text(otherIP) + "':" + std::to_string(otherPort) + " guid " + Text(otherGuid) + ", view " + Text(view));
}

// Flags arrive as 32-bit integers, and a nonzero value of either one counts as True.
void PrintKeyboard(int32_t supported, System_String* text, int32_t active)
{
    Emit(std::string("keyboard supported ") + Bool(supported != 0) + ", text " + Text(text) + ", active " + Bool(active != 0));
}

void PrintNotification(int64_t ticks, int32_t alertNull)
{
    Emit("notification ticks " + std::to_string(ticks) + ", alert null " + Bool(alertNull != 0));
}

void PrintAchievements(int32_t count)
{
    Emit("achievements before sign-in " + std::to_string(count));
}

// A null user or id prints as nothing between its quotes, not as the word null: a result of 0 with
// both null and underage 0 gives "signed in False, user '' id '' underage False".
void PrintSignIn(int32_t result, System_String* user, System_String* id, int32_t underage)
{
    Emit(std::string("signed in ") + Bool(result != 0) + ", user '" + (user != nullptr ? Text(user) : std::string()) + "' id '" +
         (id != nullptr ? Text(id) : std::string()) + "' underage " + Bool(underage != 0));
}

// A null array counts as empty and gives "friends False, 0:" for a result of 0; names A and B with
// result 1 give "friends True, 2: A B".
void PrintFriends(int32_t result, KovraArray* names)
{
    auto* array = reinterpret_cast<ScriptingArray*>(names);
    const int32_t count = array != nullptr ? ScriptingArrayLength(array) : 0;
    std::string text = std::string("friends ") + Bool(result != 0) + ", " + std::to_string(count) + ":";
    for (int32_t i = 0; i < count; ++i)
        text += " " + Text(reinterpret_cast<System_String*>(ScriptingArrayGetElement(array, i)));
    Emit(text);
}

void PrintScore(int32_t result)
{
    Emit(std::string("score reported ") + Bool(result != 0));
}

void PrintDisplays(int32_t count, int32_t width, int32_t height)
{
    Emit("displays " + std::to_string(count) + ", second " + std::to_string(width) + "x" + std::to_string(height));
}

void RegisterPlatformProbeCalls()
{
// The first argument is used twice, as the text of the managed method name and as the tail of the
// wrapper's symbol, so it must match both.
#define PROBE_CALL(name, function) ScriptingAddInternalCall("ScriptTests.PlatformProbe::" #name, ScriptTests_PlatformProbe_##name, &function)
    PROBE_CALL(PrintNetwork, PrintNetwork);
    PROBE_CALL(PrintKeyboard, PrintKeyboard);
    PROBE_CALL(PrintNotification, PrintNotification);
    PROBE_CALL(PrintAchievements, PrintAchievements);
    PROBE_CALL(PrintSignIn, PrintSignIn);
    PROBE_CALL(PrintFriends, PrintFriends);
    PROBE_CALL(PrintScore, PrintScore);
    PROBE_CALL(PrintDisplays, PrintDisplays);
#undef PROBE_CALL
}

EngineCallRegistrar s_PlatformProbeCalls(&RegisterPlatformProbeCalls);
}  // namespace
