// The camera registry's lists, current camera and renderables, the render-object call through
// the script host's entry, and the culling groups a camera's cull tests.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Tests/Camera/CameraTestSupport.h"

namespace camera_registry_tests
{
class NullRenderable : public Renderable
{
public:
    void RenderRenderable(const CullResults&, GlobalShaderState&) override {}
};

int& RenderObjectCalls()
{
    static int calls = 0;
    return calls;
}
void CountRenderObjectCalls() { ++RenderObjectCalls(); }

struct SentGroupEvents
{
    uint32_t handle;
    std::vector<int32_t> indices;
};
std::vector<SentGroupEvents>& GroupEvents()
{
    static std::vector<SentGroupEvents> sent;
    return sent;
}
void RecordGroupEvents(uint32_t handle, const void* records, int32_t count)
{
    SentGroupEvents s{handle, {}};
    for (int32_t i = 0; i < count; ++i)
        s.indices.push_back(static_cast<const CullingGroupEvent*>(records)[i].index);
    GroupEvents().push_back(s);
}

class CameraRegistryTest : public CameraSceneTest
{
protected:
    void TearDown() override
    {
        SetScriptingHooks(nullptr);
        CameraSceneTest::TearDown();
    }
    std::vector<int32_t> IDs(std::initializer_list<Camera*> cameras)
    {
        std::vector<int32_t> ids;
        for (Camera* c : cameras)
            ids.push_back(c->GetInstanceID());
        return ids;
    }
    ScriptingHooks hooks{};
};
}

using namespace camera_registry_tests;

TEST_F(CameraRegistryTest, EqualDepthsKeepTheOrderTheyWereAddedIn)
{
    Camera* first = MakeCamera("First", 1.0f);
    Camera* zero = MakeCamera("Zero", 0.0f);
    Camera* second = MakeCamera("Second", 1.0f);
    EXPECT_EQ(GetCameraRegistry().GetOnscreenCameras(), IDs({zero, first, second}));
}

TEST_F(CameraRegistryTest, RemovingTheCurrentCameraMakesTheFirstScreenCameraCurrent)
{
    Camera* a = MakeCamera("A", 0.0f);
    Camera* b = MakeCamera("B", 1.0f);
    CameraRegistry& registry = GetCameraRegistry();
    registry.SetCurrentCamera(b);
    a->SetEnabled(false);  // not the current one: it stays
    EXPECT_EQ(registry.GetCurrentCamera(), b);
    a->SetEnabled(true);
    b->SetEnabled(false);
    EXPECT_EQ(registry.GetCurrentCamera(), a);
    a->SetEnabled(false);
    EXPECT_EQ(registry.GetCurrentCamera(), nullptr) << "no screen camera is left";
    EXPECT_TRUE(registry.GetOnscreenCameras().empty());
}

TEST_F(CameraRegistryTest, RenderablesInQueueOrder)
{
    CameraRegistry& registry = GetCameraRegistry();
    NullRenderable projector, halo, early;
    registry.AddRenderable(&projector, 2501);
    registry.AddRenderable(&halo, 3000);
    registry.AddRenderable(&projector, 2501);
    registry.AddRenderable(&early, 2000);
    std::vector<std::pair<int32_t, Renderable*>> seen(registry.GetRenderables().begin(), registry.GetRenderables().end());
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, Renderable*>>{{2000, &early}, {2501, &projector}, {2501, &projector}, {3000, &halo}}));
    registry.RemoveRenderable(&projector);
    seen.assign(registry.GetRenderables().begin(), registry.GetRenderables().end());
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, Renderable*>>{{2000, &early}, {3000, &halo}}));
}

TEST_F(CameraRegistryTest, OnRenderObjectGoesThroughTheScriptHost)
{
    RenderObjectCalls() = 0;
    GetCameraRegistry().CallOnRenderObject();  // no script host: nothing to call
    hooks.callRenderObjectBehaviours = &CountRenderObjectCalls;
    SetScriptingHooks(&hooks);
    GetCameraRegistry().CallOnRenderObject();
    GetCameraRegistry().InvokeOnRenderObject();
    EXPECT_EQ(RenderObjectCalls(), 2);
}

TEST_F(CameraRegistryTest, ACamerasCullTestsTheCullingGroupsAndReportsToTheOnesItTargets)
{
    hooks.sendCullingGroupEvents = &RecordGroupEvents;
    SetScriptingHooks(&hooks);
    GroupEvents().clear();
    // The default camera at the origin looks along +z: (0, 0, 10) is in view, (0, 0, -10) behind.
    Camera* camera = MakeCamera("Main Camera");
    Camera* other = MakeCamera("Other", 1.0f);
    const Vector4f spheres[] = {{0, 0, -10, 1}, {0, 0, 10, 1}};
    CullingGroup mine, theirs;
    mine.scriptHandle = 21;
    mine.targetCamera = camera->GetInstanceID();
    mine.SetSpheres(spheres, 2);
    theirs.scriptHandle = 22;
    theirs.targetCamera = other->GetInstanceID();
    theirs.SetSpheres(spheres, 2);
    AddCullingGroupToList(mine);
    AddCullingGroupToList(theirs);

    CullResults results;
    camera->Cull(results);
    ASSERT_EQ(GroupEvents().size(), 2u) << "two sets for the targeted group only";
    EXPECT_EQ(GroupEvents()[0].handle, 21u);
    EXPECT_EQ(GroupEvents()[0].indices, (std::vector<int32_t>{1}));
    EXPECT_TRUE(GroupEvents()[1].indices.empty());
    EXPECT_EQ(mine.currentStates, (std::vector<uint8_t>{0, kCullingGroupVisible}));
    EXPECT_EQ(theirs.currentStates, (std::vector<uint8_t>{0, 0}));
    mine.Destroy();
    theirs.Destroy();
}

TEST_F(CameraRegistryTest, ACameraCullsItsOwnIntermediateRenderersButNotAnothersOrThoseOutOfView)
{
    Camera* camera = MakeCamera("Main Camera");
    Camera* other = MakeCamera("Other");
    const AABB unit(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    struct Drawless : IntermediateRenderer
    {
        void Render(int, const VertexChannelBindings&) override {}
    };
    auto make = [&](Camera* owner, float z) {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(0, 0, z));
        IntermediateRenderer* r = new Drawless();
        r->Initialize(matrix, unit, 0, 0, 1, 1);
        owner->GetIntermediateRenderers().push_back(r);
        return r;
    };
    IntermediateRenderer* inView = make(camera, 10.0f);
    make(camera, -10.0f);  // behind the camera
    make(other, 10.0f);
    CullResults results;
    camera->Cull(results);
    ASSERT_TRUE(results.valid);
    EXPECT_EQ(results.visibleCounts[kRendererListIntermediateCamera], 1u);
    ASSERT_EQ(results.visibleNodes.size(), 1u);
    EXPECT_EQ(results.visibleNodes[0].renderer, inView);
    camera->ClearIntermediateRenderers(0);
    other->ClearIntermediateRenderers(0);
}
