/*
 * Checks how the script manager opens a list of assemblies and finds classes, methods, class IDs
 * and internal calls. Except for the internal call test, each test starts with LoadManager, and
 * the order of the names it passes decides the assembly indices asked for later. Failed lookups
 * are judged by their null result and by the shared list of logged lines, which is cleared before
 * a step whose messages are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Mono/EngineCallTable.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/InternalCalls.h"

namespace
{
class ScriptManager : public ScriptingHostTest
{
};

int CountUnableToFind()
{
    int count = 0;
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    // The comparison adds 1 or 0; a message with the words further in is not counted.
    for (const LoggedLine& line : LoggedLines())
        count += line.message.rfind("Unable to find", 0) == 0;
    return count;
}

TEST_F(ScriptManager, OpensTheListedAssembliesAndKeepsEmptyAndUnknownNamesNull)
{
    // Each name keeps its slot even when nothing opens for it: the count is 4, slots 1 and 2 are
    // null, and ScriptTests stays at index 3 instead of moving up.
    MonoManager& manager = LoadManager({"PalvoEngine.dll", "", "Nope.dll", "ScriptTests"});
    ASSERT_EQ(manager.GetAssemblyCount(), 4);
    EXPECT_NE(manager.GetAssemblyImage(0), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(1), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(2), nullptr);
    // A name without extension is tried with ".dll".
    EXPECT_NE(manager.GetAssemblyImage(3), nullptr);
    EXPECT_NE(manager.GetAssemblyImage(0), manager.GetAssemblyImage(3));
    EXPECT_EQ(manager.GetAssemblyIndex(manager.GetAssemblyImage(3)), 3);
    // The core library is loaded but was not listed, so it has no index.
    EXPECT_EQ(manager.GetAssemblyIndex(kovra_core_library_image()), -1);
    // One past the last slot gives null, not a read outside the table.
    EXPECT_EQ(manager.GetAssemblyImage(4), nullptr);
}

TEST_F(ScriptManager, EveryRequiredEntryOfTheEngineAssemblyIsFound)
{
    LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
    EXPECT_EQ(CountUnableToFind(), 0);
    // The totals are part of the expected text, so a change in the number of required classes or
    // methods has to be made here as well.
    EXPECT_EQ(ScriptingReport(), "scripting: 2/2 assemblies, 38/38 required classes, 46/46 required methods, 0/0 scripts");
    const ScriptingCoreTypes& core = GetScriptingManager().GetCoreTypes();
    EXPECT_NE(core.ienumeratorMoveNext, nullptr);
    EXPECT_NE(core.idisposableDispose, nullptr);
    EXPECT_NE(core.hashtable, nullptr);
    EXPECT_NE(core.dateTime, nullptr);
    ASSERT_NE(core.floatArray, nullptr);
    EXPECT_EQ(core.engineImage, GetMonoManager().GetAssemblyImage(0));
}

TEST_F(ScriptManager, AMissingRequiredClassIsLoggedOnceAndAnOptionalOneNot)
{
    LoadManager({"PalvoEngine.dll"});
    // Loading may have logged something; without this the size and index 0 below would not belong
    // to the lookups.
    LoggedLines().clear();
    EXPECT_EQ(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "Nope"), nullptr);
    EXPECT_TRUE(LoggedLines().empty());
    // The same missing name as above: Find returned null in silence, Require returns null and logs
    // one error.
    EXPECT_EQ(RequireScriptingClass("PalvoEngine.dll", "PalvoEngine", "Nope"), nullptr);
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message, "Unable to find type [PalvoEngine.dll]PalvoEngine.Nope");
    EXPECT_EQ(LoggedLines()[0].mode, kLogError);
    LoggedLines().clear();
    // Camera itself is found, so the message names the method and not the type.
    EXPECT_EQ(RequireScriptingMethod("PalvoEngine.dll", "PalvoEngine", "Camera", "Nope"), nullptr);
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message, "Unable to find method Nope in [PalvoEngine.dll]PalvoEngine.Camera");
}

TEST_F(ScriptManager, ClassesAreLookedUpInTheCoreLibraryFirst)
{
    // The order is reversed against the other tests: ScriptTests.dll is index 0 here, which the
    // last check relies on.
    LoadManager({"ScriptTests.dll", "PalvoEngine.dll"});
    ScriptingClass* object = FindScriptingClass("PalvoEngine.dll", "System", "Object");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(kovra_image_of_class(object), kovra_core_library_image());
    // The assembly named is only for messages: the class is found in whichever image has it.
    ScriptingClass* probe = FindScriptingClass("PalvoEngine.dll", "ScriptTests", "Probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(kovra_image_of_class(probe), GetMonoManager().GetAssemblyImage(0));
}

TEST_F(ScriptManager, ClassTablesMapClassIDsToManagedClassesAndBack)
{
    MonoManager& manager = LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
    // The assembly name may be empty, since the namespace and the class name decide the result.
    ScriptingClass* engineObject = FindScriptingClass("", "PalvoEngine", "Object");
    ScriptingClass* component = FindScriptingClass("", "PalvoEngine", "Component");
    ScriptingClass* behaviour = FindScriptingClass("", "PalvoEngine", "Behaviour");
    ASSERT_NE(engineObject, nullptr);
    // ClassIDs from the engine's class table: 1 GameObject, 2 Component, 4 Transform, 8 Behaviour.
    ASSERT_GT(manager.GetClassIDTableSize(), 8u);
    EXPECT_EQ(manager.GetScriptingClassForClassID(0), engineObject);
    EXPECT_EQ(manager.GetScriptingClassForClassID(1), FindScriptingClass("", "PalvoEngine", "GameObject"));
    EXPECT_EQ(manager.GetScriptingClassForClassID(2), component);
    EXPECT_EQ(manager.GetScriptingClassForClassID(4), FindScriptingClass("", "PalvoEngine", "Transform"));
    EXPECT_EQ(manager.GetScriptingClassForClassID(78), engineObject);  // TagManager: its nearest ancestor's class
    EXPECT_EQ(manager.GetScriptingClassForClassID(8), behaviour);
    // The two directions are not exact inverses. IDs 0 and 78 both lead to the engine's Object
    // class, but that class leads back only to 0.
    EXPECT_EQ(manager.GetClassIDForScriptingClass(engineObject), 0);
    EXPECT_EQ(manager.GetClassIDForScriptingClass(component), 2);
    EXPECT_EQ(manager.GetClassIDForScriptingClass(behaviour), 8);
    // Simple value types have IDs in the same reverse lookup, far above the engine classes: int
    // 100000, bool 100001, float 100002.
    EXPECT_EQ(manager.GetClassIDForScriptingClass(manager.GetCoreTypes().single), 100002);
    EXPECT_EQ(manager.GetClassIDForScriptingClass(manager.GetCoreTypes().int32), 100000);
    EXPECT_EQ(manager.GetClassIDForScriptingClass(manager.GetCoreTypes().boolean), 100001);
    // A script class has no class ID of its own and gives -1, the same answer as null.
    EXPECT_EQ(manager.GetClassIDForScriptingClass(FindScriptingClass("", "ScriptTests", "Probe")), -1);
    EXPECT_EQ(manager.GetClassIDForScriptingClass(nullptr), -1);
    EXPECT_NE(manager.CreateObjectOfClass(component), nullptr);
    EXPECT_EQ(manager.CreateObjectOfClass(nullptr), nullptr);
}

TEST_F(ScriptManager, StartUpRegistersEveryInternalCallOfTheEngineAssembly)
{
    std::vector<std::string> engineCalls;
    // The name table ends with a null pointer, which is what stops the loop.
    for (const char* const* name = kovra::icalls::kInternalCallNames; *name != nullptr; ++name)
        if (std::string(*name).rfind("PalvoEngine.", 0) == 0)
            engineCalls.push_back(*name);
    // The families' own tests check their tables; these three are the script manager's.
    for (const char* own : {"PalvoEngine.Object::Destroy(PalvoEngine.Object,System.Single)", "PalvoEngine.Object::FindObjectsOfType(System.Type)",
                            "PalvoEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)"})
        EXPECT_NE(std::find(engineCalls.begin(), engineCalls.end(), own), engineCalls.end()) << own;
    for (const std::string& name : engineCalls)
    {
        // The waiting list is asked without the argument list:
        // "PalvoEngine.Object::Destroy(PalvoEngine.Object,System.Single)" is cut to
        // "PalvoEngine.Object::Destroy". One waiting entry therefore exempts every overload of
        // that name.
        if (IsWaitingEngineCall(name.substr(0, name.find('('))))
            continue;
        // Resolve gets the full name with its arguments, so each overload that is not waiting is
        // checked separately.
        EXPECT_NE(kovra::vm::InternalCalls::Resolve(name.c_str()), nullptr) << name;
    }
}
}
