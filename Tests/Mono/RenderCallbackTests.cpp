// The script host's entries that rendering calls: "OnRenderObject" of script behaviours from the
// camera registry, and a culling group's events through the common table's "SendEvents".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/TranslatedCode.h"

namespace render_callback_tests
{
// The script frame managers go in after the host and the assemblies are up and come out before the
// host is torn down, so they are never installed without a running host.
class RenderCallbackTest : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        managers.Install();
    }
    void TearDown() override
    {
        managers.Uninstall();
        ScriptingHostTest::TearDown();
    }
    ScriptingClass* Class(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }
    MonoBehaviour* AddScript(Palvo::GameObject& go, const char* className)
    {
        // The component is a native MonoBehaviour bound to the named script class. A failed bind
        // is reported through the error text, and the test carries on.
        std::string error;
        Palvo::Component* component = AddComponentWithScriptClass(go, MonoBehaviour::kClassID, Class(className), &error);
        EXPECT_TRUE(error.empty()) << error;
        return static_cast<MonoBehaviour*>(component);
    }
    ScriptFrameManagers managers;
};

// The table's entry of "CullingGroup"."SendEvents", to be pointed at a test method.
const void*& SendEventsSlot()
{
    // The table is handed out as const, so the cast is needed to write to it. The returned
    // reference points into the shared table itself: a write redirects the event for all users
    // until the old value is put back.
    CommonScriptingClasses& table = const_cast<CommonScriptingClasses&>(GetCommonScriptingClasses());
    for (int i = 0; i < CommonScriptingClasses::kEntryCount; ++i)
    {
        const CommonScriptingClasses::Entry& e = CommonScriptingClasses::kEntries[i];
        // Entries without a method name must be skipped first, since strcmp may not be given null.
        if (e.methodName != nullptr && std::strcmp(e.className, "CullingGroup") == 0 && std::strcmp(e.methodName, "SendEvents") == 0)
            return table.found[static_cast<size_t>(i)];
    }
    // A reference has to bind to something that outlives the call. The static null gives the
    // caller a harmless target, because ADD_FAILURE does not stop the test.
    static const void* none = nullptr;
    ADD_FAILURE() << "no SendEvents entry";
    return none;
}
}

using namespace render_callback_tests;
using namespace kovra::vm::translated;

TEST_F(RenderCallbackTest, TheRegistryCallsEveryEnabledRenderObjectBehaviour)
{
    auto* statics = StaticFields<ScriptTests_RenderObjectProbe_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_RenderObjectProbe));
    // Script statics belong to the class and not to an object, so the counter starts from a known
    // value here.
    statics->calls = 0;
    Palvo::GameObject* go = CreateGameObjectWithName("watcher");
    AddScript(*go, "RenderObjectProbe");
    MonoBehaviour* second = AddScript(*go, "RenderObjectProbe");
    AddScript(*go, "LifecycleProbe");  // has no OnRenderObject
    GetCameraRegistry().CallOnRenderObject();
    // Two of the three scripts have the method, so the first pass adds 2. With one disabled the
    // next adds 1 (3), with both enabled again 2 more (5), and after the object is destroyed
    // nothing is added.
    EXPECT_EQ(statics->calls, 2);
    second->SetEnabled(false);
    GetCameraRegistry().CallOnRenderObject();
    EXPECT_EQ(statics->calls, 3);
    second->SetEnabled(true);
    GetCameraRegistry().CallOnRenderObject();
    EXPECT_EQ(statics->calls, 5);
    DestroyObjectImmediate(go);
    GetCameraRegistry().CallOnRenderObject();
    EXPECT_EQ(statics->calls, 5);
}

TEST_F(RenderCallbackTest, CullingGroupEventsReachTheMethodInTheTablesSlot)
{
    // Held by reference, so the assignment below changes the table. The old pointer is kept to be
    // restored at the end.
    const void*& slot = SendEventsSlot();
    const void* saved = slot;
    slot = FindScriptingMethod("ScriptTests.dll", "ScriptTests", "CullingGroupReceiver", "SendEvents");
    ASSERT_NE(slot, nullptr);
    auto* statics = StaticFields<ScriptTests_CullingGroupReceiver_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_CullingGroupReceiver));
    statics->calls = 0;

    KovraObject* managed = ScriptingObjectNew(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "CullingGroup"));
    ASSERT_NE(managed, nullptr);
    // Planes of the half space x >= 0: the second sphere is in view.
    CullingParameters camera;
    // The normal is (1, 0, 0) with distance 0, so a sphere's signed distance is its x. At -5 with
    // radius 1 the first lies wholly outside, at 5 the second lies wholly inside.
    camera.planes[0] = Plane{Vector3f(1, 0, 0), 0.0f};
    camera.planeCount = 1;
    camera.paddedPlaneCount = PackPlanesForSimd(camera.planes, 1, camera.packedPlanes);
    const Vector4f spheres[] = {{-5, 0, 0, 1}, {5, 0, 0, 1}};
    CullingGroup group;
    // The group knows its managed object only through this handle, which also keeps the object
    // alive and in place while the group exists.
    group.scriptHandle = ScriptingGCHandleNewPinned(managed);
    // Matches the camera ID passed to ProcessCullingGroups below.
    group.targetCamera = 9;
    group.SetSpheres(spheres, 2);
    AddCullingGroupToList(group);
    ProcessCullingGroups(*GetCullingGroupList(), camera, 9);
    // Twice: the newly visible sphere, then the empty set of other changes.
    EXPECT_EQ(statics->calls, 2);
    // The last count comes from the second, empty call, while the first* fields still hold the
    // event of the first call: index 1, the sphere at x = 5.
    EXPECT_EQ(statics->lastCount, 0);
    EXPECT_EQ(statics->lastGroup, reinterpret_cast<PalvoEngine_CullingGroup*>(managed));
    EXPECT_EQ(statics->firstIndex, 1);
    EXPECT_EQ(statics->firstPrevious, 0);
    EXPECT_EQ(statics->firstCurrent, 0x80);
    // The static would otherwise go on referring to the managed object after the test.
    statics->lastGroup = nullptr;
    group.Destroy();  // frees the handle
    slot = saved;
}
