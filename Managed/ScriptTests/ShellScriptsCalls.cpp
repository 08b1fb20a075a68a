// ShellProbe's internal calls: what the application shell gives scripts, printed as probe lines.
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Platform/Application/SystemVersion.h"
#include "Platform/Fonts/SystemFonts.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
void Emit(const std::string& text)
{
    // The stored line has no "probe: " prefix; only the printed copy carries it. Code that
    // compares stored lines must match the text from "ShellProbe" on.
    ProbeLines().push_back("ShellProbe " + text);
    std::printf("probe: ShellProbe %s\n", text.c_str());
    std::fflush(stdout);
}

void PrintFlags()
{
    std::string line = "flags";
    // Each flag is tested by itself and the set ones are added in table order. With the first
    // three set the line is "flags 7.0 8.0 8.1"; with none set it is just "flags".
    const struct
    {
        bool set;
        const char* name;
    } kFlags[] = {{IsIOS70OrNewer, "7.0"}, {IsIOS80OrNewer, "8.0"}, {IsIOS81OrNewer, "8.1"},
                  {IsIOS82OrNewer, "8.2"}, {IsIOS90OrNewer, "9.0"}, {IsIOS91OrNewer, "9.1"}};
    for (const auto& flag : kFlags)
        if (flag.set)
            line += std::string(" ") + flag.name;
    Emit(line);
}

// "<path> <size>", with the text when asked for, or "<path> none".
std::string Describe(const char* path, bool withText)
{
    FileAccessor file;
    if (!file.Open(path, kReadPermission))
        return std::string(path) + " none";
    const uint64_t size = file.Size();
    std::string text = std::string(path) + " " + std::to_string(size);
    // The limit equals the size of the buffer below, so a larger file reports its size alone. A
    // failed read also leaves just the path and size.
    if (withText && size <= 64)
    {
        char bytes[64];
        uint64_t read = 0;
        // The buffer is not null-terminated, so the string is built from the count the read
        // reported. Five bytes "hello" give "res:hello.txt 5 'hello'".
        if (file.Read(size, bytes, &read))
            text += " '" + std::string(bytes, static_cast<size_t>(read)) + "'";
    }
    file.Close();
    return text;
}

void PrintCatalog()
{
    Emit(Describe("res:hello.txt", true) + ", " + Describe("res://hello.txt", false) + ", " + Describe("res:missing", false));
}

void PrintFont(System_String* family, int bold, int italic)
{
    // The UTF-8 string is a temporary that lives until the end of this statement, so its c_str()
    // is valid during the call but must not be kept.
    const SystemFontInfo info = GetSystemFontInfo(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(family)).c_str(), bold != 0, italic != 0);
    Emit("font " + (info.Empty() ? std::string("none") : info.fontName) + " bold " + (info.bold ? "True" : "False") + " italic " +
         (info.italic ? "True" : "False"));
}

// Turns a boxed value into text by its exact class and calls itself for array elements. An object
// array holding 1, "a" and null gives "[1, 'a', none]".
std::string Text(KovraObject* value, int depth)
{
    if (value == nullptr)
        return "none";
    const ScriptingCoreTypes& types = GetMonoManager().GetCoreTypes();
    ScriptingClass* klass = ScriptingObjectGetClass(value);
    if (klass == types.int32)
        return std::to_string(*static_cast<int32_t*>(ScriptingObjectUnbox(value)));
    if (klass == types.single)
    {
        char number[32];
        std::snprintf(number, sizeof(number), "%g", static_cast<double>(*static_cast<float*>(ScriptingObjectUnbox(value))));
        return number;
    }
    if (klass == types.string)
        return "'" + ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(value)) + "'";
    // Just one-dimensional object arrays are opened; others print as their class name. The depth
    // limit ends the recursion for an array that contains itself: levels 0 to 9 are opened, and an
    // array at level 10 prints as its class name.
    if (klass == ScriptingClassGetArrayClass(types.object, 1) && depth < 10)
    {
        ScriptingArray* array = reinterpret_cast<ScriptingArray*>(value);
        std::string text = "[";
        for (int32_t i = 0; i < ScriptingArrayLength(array); ++i)
            text += (i > 0 ? ", " : "") + Text(ScriptingArrayGetElement(array, i), depth + 1);
        return text + "]";
    }
    return std::string("<") + ScriptingClassGetName(klass) + ">";
}

void PrintMessage(System_Object* value)
{
    Emit("message " + Text(reinterpret_cast<KovraObject*>(value), 0));
}

void RegisterShellProbeCalls()
{
    // Each call ties the script-side name to the translated function and to its native body. The
    // native parameters must match what the translated caller passes.
    ScriptingAddInternalCall("ScriptTests.ShellProbe::PrintFlags", ScriptTests_ShellProbe_PrintFlags, &PrintFlags);
    ScriptingAddInternalCall("ScriptTests.ShellProbe::PrintCatalog", ScriptTests_ShellProbe_PrintCatalog, &PrintCatalog);
    ScriptingAddInternalCall("ScriptTests.ShellProbe::PrintFont", ScriptTests_ShellProbe_PrintFont, &PrintFont);
    ScriptingAddInternalCall("ScriptTests.ShellProbe::PrintMessage", ScriptTests_ShellProbe_PrintMessage, &PrintMessage);
}

EngineCallRegistrar s_ShellProbeCalls(&RegisterShellProbeCalls);
}
