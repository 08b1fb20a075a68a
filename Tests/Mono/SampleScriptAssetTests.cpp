// The sample's scriptable object: loaded by path beside its script, and found by type.
#include <algorithm>
#include <string>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "Tests/SceneManager/SampleSceneTestSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

using kovra::vm::translated::MethodOf;

namespace
{
std::vector<std::string>& LoggedMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

void RecordMessage(const char* message, const char*, int, bool)
{
    LoggedMessages().push_back(message);
}

// The runtime starts before the sample loads, as in the player: scripts resolve their classes and
// script components bind while the files are read.
class SampleScriptAssets : public SampleSceneTest
{
protected:
    void BeforeLoading() override
    {
        const char* argv[] = {""};
        ASSERT_TRUE(InitializeScriptingRuntime(PALVO_PRODUCT_DATA, PALVO_PRODUCT_DATA, 1, argv));
        LoggedMessages().clear();
        GetGlobalCallbacks().logCallbacks.Register(&RecordMessage);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().logCallbacks.Unregister(&RecordMessage);
        SampleSceneTest::TearDown();
        CleanupScriptingRuntime();
    }

};

TEST_F(SampleScriptAssets, FindObjectsOfTypeGivesScriptableObjectsInSceneModeAndAssetsOnlyWithThem)
{
    ASSERT_TRUE(IsScriptingRuntimeInitialized());
    ScriptingClass* probeAsset = FindScriptingClass("ScriptTests.dll", "ScriptTests", "ProbeAsset");
    ASSERT_NE(probeAsset, nullptr);
    KovraObject* type = ScriptingClassGetTypeObject(probeAsset);
    // Stored beside its script in the managers' assets file.
    PalvoEngine_Object* loaded = PalvoEngine_Resources_Load(Str(kProbeAssetResourcePath), reinterpret_cast<System_Type*>(type),
                                                            MethodOf(kovra::ids::kMethod_PalvoEngine_Resources_Load));
    ASSERT_NE(loaded, nullptr);
    auto* stored = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPtr(loaded));
    EXPECT_TRUE(stored->IsPersistent());
    EXPECT_EQ(stored->GetClass(), probeAsset);
    ScriptingObject* made = NewScriptableObjectOfType(type, true);
    ASSERT_NE(made, nullptr);

    EXPECT_EQ(InstanceIDsOf(FindObjectsOfTypeImplementation(type, 1)), std::vector<int32_t>{ScriptingObjectGetInstanceID(made)});
    std::vector<int32_t> both = {ScriptingObjectGetInstanceID(made), ScriptingObjectGetInstanceID(loaded)};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(InstanceIDsOf(FindObjectsOfTypeImplementation(type, 0)), both);
    // Nothing was loaded again from inside a read (the script of the stored probe is its neighbour).
    for (const std::string& message : LoggedMessages())
        ADD_FAILURE() << message;
}
}
