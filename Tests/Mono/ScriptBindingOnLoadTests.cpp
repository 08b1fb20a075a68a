/*
 * Checks that a script behaviour and the script stored beside it come out of a threaded load bound
 * to each other. The fixture writes both objects into a file named "bundle" and destroys the
 * originals; each test then loads that file and finds the objects again by local ID. Reading and
 * integrating are separate steps: a read object is reachable through FindLoadingObject first, and
 * through the object registry only after IntegrateAllThreadedObjects. Both tests end by failing on
 * each line still in the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"

// A script component is bound to its script when the persistent manager produces it, from the
// script object already read: a script stored in the same file as its behaviours is not loaded
// again from inside their reading.
namespace
{
class ScriptsInTheirFile : public ScriptingHostTestOn<PersistentManagerTest>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<PersistentManagerTest>::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // Messages from starting the manager are dropped, because the tests treat each remaining
        // line as a failure.
        LoggedLines().clear();
    }

    // "bundle": the script of ScriptTests.ProbeAsset and a scriptable object of it, at these local IDs.
    void WriteBundle(int64_t scriptID, int64_t assetID)
    {
        MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
        script->m_ClassName = "ProbeAsset";
        script->m_Namespace = "ScriptTests";
        script->m_AssemblyName = "ScriptTests.dll";
        script->SetName("ProbeAsset");
        MonoBehaviour* asset = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
        asset->SetScriptReference(script->GetInstanceID());
        asset->SetName("stored probe");
        SerializedFileWriter writer;
        writer.AddObject(*script, scriptID);
        writer.AddObject(*asset, assetID);
        writer.SetObjectScript(assetID, script->GetInstanceID(), Hash128());
        ASSERT_TRUE(writer.WriteToFile(JoinPath(data, "bundle")));
        // The originals go before any load, so the objects the tests find afterwards come from the
        // file.
        DestroyObjectLowLevel(asset);
        DestroyObjectLowLevel(script);
    }

    // Gives null while the object is not yet in the registry, so the tests call it for a live
    // object only after integration.
    Object* Loaded(int64_t localID) { return Object::IDToPointer(pm().LookupInstanceIDByPath("bundle", localID)); }
};

TEST_F(ScriptsInTheirFile, ABehaviourIsBoundToTheScriptReadBeforeItWithoutActivatingIt)
{
    WriteBundle(1, 2);
    // Read as the loading thread reads: nothing enters the object registry before integration.
    ASSERT_EQ(pm().LoadFileCompletelyThreaded("bundle", nullptr, nullptr, -1, 0, nullptr), 0);
    const int32_t scriptID = pm().LookupInstanceIDByPath("bundle", 1);
    const int32_t assetID = pm().LookupInstanceIDByPath("bundle", 2);
    EXPECT_EQ(Object::IDToPointer(scriptID), nullptr) << "the script was activated from inside the behaviour's reading";
    // The behaviour is still loading here, yet its script ID and class must already be set.
    auto* reading = static_cast<MonoBehaviour*>(pm().FindLoadingObject(assetID));
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->GetScriptInstanceID(), scriptID);
    EXPECT_EQ(reading->GetClass(), FindScriptingClass("ScriptTests.dll", "ScriptTests", "ProbeAsset"));

    pm().IntegrateAllThreadedObjects();
    MonoBehaviour* asset = static_cast<MonoBehaviour*>(Loaded(2));
    // Integration has to register the very object that was read, not a second copy.
    ASSERT_EQ(asset, reading);
    EXPECT_EQ(asset->GetScriptKind(), kScriptKindScriptableObject);
    EXPECT_NE(asset->GetInstance(), nullptr);
    EXPECT_EQ(static_cast<Object*>(asset->GetScript()), Loaded(1));
    for (const LoggedLine& line : LoggedLines())
        ADD_FAILURE() << line.message;
}

TEST_F(ScriptsInTheirFile, LoadingTheWholeFileOnAnotherThreadBindsItsBehaviours)
{
    WriteBundle(1, 2);
    std::thread loading([this] {
        // The thread enters the scripting domain before reading and leaves it afterwards. A failed
        // ASSERT returns from the lambda alone, so the checks after the join still run.
        ASSERT_NE(ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain()), nullptr);
        EXPECT_EQ(pm().LoadFileCompletelyThreaded("bundle", nullptr, nullptr, -1, 0, nullptr), 0);
        ScriptingThreadAttachScopeLeave();
    });
    // Integration runs on the test's own thread, and only once the reading has ended.
    loading.join();
    pm().IntegrateAllThreadedObjects();
    MonoBehaviour* asset = static_cast<MonoBehaviour*>(Loaded(2));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->GetClass(), FindScriptingClass("ScriptTests.dll", "ScriptTests", "ProbeAsset"));
    EXPECT_NE(asset->GetInstance(), nullptr);
    for (const LoggedLine& line : LoggedLines())
        ADD_FAILURE() << line.message;
}
}
