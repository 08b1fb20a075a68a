// The game-service probe's internal calls: what it read, printed as probe lines.
#include <cstdint>
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

namespace
{
// The list a print call reports, filled one entry at a time by the managed probe.
std::string s_List;

void Emit(const std::string& text)
{
    // The stored line lacks the "probe: " prefix that the printed one carries.
    ProbeLines().push_back("GameCenterProbe " + text);
    std::printf("probe: GameCenterProbe %s\n", text.c_str());
    // Flushed per line so that output is not left in the buffer if the process ends abruptly.
    std::fflush(stdout);
}

std::string Text(System_String* string)
{
    // A null managed string becomes empty text, so a missing name prints as ''.
    return string != nullptr ? ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(string)) : std::string();
}

const char* Bool(bool value)
{
    return value ? "True" : "False";
}

std::string Size(int32_t width, int32_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

void Append(const std::string& entry)
{
    s_List += (s_List.empty() ? "" : ", ") + entry;
}

void PrintList(const char* what, int32_t count)
{
    // The count comes from the caller, not from the list. Two friends give "friends 2: A 64x64, B
    // 0x0"; none gives "friends 0:" without a trailing space.
    Emit(std::string(what) + " " + std::to_string(count) + ":" + (s_List.empty() ? "" : " ") + s_List);
    // Friends and users share the list, so it must be emptied or the users line would begin with
    // the friends.
    s_List.clear();
}

void PrintFocus(int32_t focus)
{
    // Managed booleans arrive as 32-bit integers, and any nonzero value counts as true.
    Emit(std::string("focus ") + Bool(focus != 0));
}

void PrintSignIn(int32_t result, System_String* user, System_String* id, int32_t width, int32_t height)
{
    Emit(std::string("signed in ") + Bool(result != 0) + ", user '" + Text(user) + "' id '" + Text(id) + "', image " + Size(width, height));
}

void AddFriend(System_String* name, int32_t width, int32_t height)
{
    Append(Text(name) + " " + Size(width, height));
}

void PrintFriends(int32_t count)
{
    PrintList("friends", count);
}

void PrintProgress(System_String* id, int32_t percent, int32_t result)
{
    Emit("progress " + Text(id) + " " + std::to_string(percent) + " " + Bool(result != 0));
}

void PrintBoard(System_String* title, uint32_t maxRange, int64_t local, int32_t rank, int32_t count)
{
    // Without a local score the managed side passes -1 and rank 0.
    Emit("board '" + Text(title) + "' max range " + std::to_string(maxRange) + ", local " + std::to_string(local) + " rank " + std::to_string(rank) +
         ", scores " + std::to_string(count));
}

void AddUser(System_String* name, int32_t isFriend)
{
    Append(Text(name) + " friend " + Bool(isFriend != 0));
}

void PrintUsers(int32_t count)
{
    PrintList("users", count);
}

void RegisterGameCenterProbeCalls()
{
// PrintFocus, for example, registers "ScriptTests.GameCenterProbe::PrintFocus" with
// ScriptTests_GameCenterProbe_PrintFocus and the address of the PrintFocus above, so all three
// names must agree.
#define PROBE_CALL(name) ScriptingAddInternalCall("ScriptTests.GameCenterProbe::" #name, ScriptTests_GameCenterProbe_##name, &name)
    PROBE_CALL(PrintFocus);
    PROBE_CALL(PrintSignIn);
    PROBE_CALL(AddFriend);
    PROBE_CALL(PrintFriends);
    PROBE_CALL(PrintProgress);
    PROBE_CALL(PrintBoard);
    PROBE_CALL(AddUser);
    PROBE_CALL(PrintUsers);
#undef PROBE_CALL
}

// Constructed during static initialisation, which hands over the registration function without any
// explicit call in this code.
EngineCallRegistrar s_GameCenterProbeCalls(&RegisterGameCenterProbeCalls);
}  // namespace
