/*
 * Checks which native assets survive CollectUnusedAssets, with and without managed references
 * counted. The fixture loads the engine and script test assemblies; the tests then create native
 * objects, hand them to managed code through their wrappers and run the collection. Results are
 * read in two ways: IsAlive for the objects, and the lines printed by the managed probes for the
 * callbacks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/GameCode/GameCodeTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/TranslatedCode.h"

// Unused-asset collection keeps what managed code references: from a script's field, from a static
// field and from a running coroutine's enumerator.
namespace
{
class ScriptLiveness : public ScriptingHostTestOn<GameCodeTest>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<GameCodeTest>::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        SetManagerByIndex(kDelayedCallManager, NewObjectWithInstanceID<DelayedCallManager>(kMemBaseObject));
        ProbeLines().clear();
    }

    ScriptingClass* Class(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }

    MonoBehaviour* AddScript(Palvo::GameObject& go, const char* className)
    {
        // The error text is dropped, so a failed add shows only in the returned pointer.
        std::string error;
        return static_cast<MonoBehaviour*>(AddComponentWithScriptClass(go, MonoBehaviour::kClassID, Class(className), &error));
    }

    // Returns the ID and not the pointer: the collection may delete the asset, and an ID can still
    // be asked about afterwards.
    int32_t MakeAsset(const char* name)
    {
        TestAsset* asset = NewObjectWithInstanceID<TestAsset>(kMemBaseObject);
        asset->SetName(name);
        return asset->GetInstanceID();
    }

    // Goes from the ID back to the object, so it is called only before the collection, while the
    // asset still exists.
    static ScriptingObject* Wrapper(int32_t id) { return GetOrCreateManagedWrapper(Object::IDToPointer(id)); }
};

TEST_F(ScriptLiveness, AssetsThatManagedCodeReferencesStayAndTheOthersGo)
{
    // Each pass makes its own four assets and overwrites the static, so what the first pass kept
    // alive does not touch the checks of the second. With true three assets stay and one goes;
    // with false all four go.
    for (bool includeManaged : {true, false})
    {
        const int32_t inField = MakeAsset("in a field");
        const int32_t inStatic = MakeAsset("in a static");
        const int32_t inEnumerator = MakeAsset("in an enumerator");
        const int32_t unreferenced = MakeAsset("unreferenced");
        Palvo::GameObject* go = MakeGameObject("keeper");
        MonoBehaviour* keeper = AddScript(*go, "AssetKeeper");
        ASSERT_NE(keeper, nullptr);
        static_cast<ScriptTests_AssetKeeper*>(keeper->GetInstance())->kept = static_cast<PalvoEngine_Object*>(Wrapper(inField));
        kovra::vm::translated::StaticFields<ScriptTests_AssetKeeper_StaticFields>(Class("AssetKeeper"))->keptInStatic =
            static_cast<PalvoEngine_Object*>(Wrapper(inStatic));
        // A coroutine that yielded: its enumerator holds the asset among the items it steps through.
        auto* list = static_cast<ScriptTests_YieldList*>(ScriptingObjectNew(Class("YieldList")));
        list->name = reinterpret_cast<System_String*>(ScriptingStringNew("Keep"));
        ScriptingObject* item = Wrapper(inEnumerator);
        // The path the collection has to follow is coroutine, list, items array, wrapper.
        list->items = reinterpret_cast<KovraArray*>(ScriptingArrayFromObjects(&item, 1, ScriptingClassFromName(ScriptingGetCorlib(), "System", "Object")));
        MonoBehaviour* runner = AddScript(*go, "CallProbe");
        ASSERT_NE(runner->StartCoroutineManaged(list), nullptr);
        // Gives the asset a wrapper that nothing refers to: having a wrapper is not enough to be
        // kept.
        Wrapper(unreferenced);

        CollectUnusedAssets(includeManaged);
        // Without managed references counted, the script's field (not a serialized one), the static
        // and the enumerator keep nothing.
        EXPECT_EQ(IsAlive(inField), includeManaged);
        EXPECT_EQ(IsAlive(inStatic), includeManaged);
        EXPECT_EQ(IsAlive(inEnumerator), includeManaged);
        EXPECT_FALSE(IsAlive(unreferenced));
        // The holder itself survives both passes, so assets lost with false are not lost because
        // their script went first.
        EXPECT_TRUE(IsAlive(keeper->GetInstanceID()));
        DestroyObjectImmediate(go);
    }
}

TEST_F(ScriptLiveness, AnUnusedScriptableObjectHearsOnDisableBeforeItIsUnloaded)
{
    MonoScript::CreateForClass(Class("AssetProbe"));
    MonoBehaviour* asset = CreateScriptableObjectFromClass(Class("AssetProbe"));
    ASSERT_NE(asset, nullptr);
    const int32_t id = asset->GetInstanceID();
    // Drops what creating the object printed, so the list below holds only what the collection
    // caused.
    ProbeLines().clear();
    // Managed references count here and the asset still goes: the native pointer in this test does
    // not hold it.
    CollectUnusedAssets(true);
    EXPECT_FALSE(IsAlive(id));
    // Deleted in a batch: OnDestroy is not called.
    EXPECT_EQ(TakeProbeLines(), (std::vector<std::string>{"AssetProbe OnDisable"}));
}
}
