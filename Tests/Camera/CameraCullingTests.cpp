// Camera culling: guards and notifications, culling parameters and per-layer distances, the
// per-node tests, the registry's frame culling, and a large scene culled by the job system.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Tests/Camera/CameraTestSupport.h"

namespace
{
// The message handlers are static functions without captures, so a test hands them its lambda
// through this slot. The lambda may refer to locals of the test, which is why SetUp and TearDown
// both empty the slots.
std::function<void(Palvo::Component&)>& PreCullAction()
{
    static std::function<void(Palvo::Component&)> action;
    return action;
}

std::function<void(Palvo::Component&)>& WillRenderAction()
{
    static std::function<void(Palvo::Component&)> action;
    return action;
}

int s_BecameVisible = 0;
int s_BecameInvisible = 0;

std::function<void(Palvo::Component&)>& BecameVisibleAction()
{
    static std::function<void(Palvo::Component&)> action;
    return action;
}

// Runs the test's actions on "OnPreCull" and "OnWillRenderObject" of its game object.
class CullListener : public Palvo::Component
{
    PALVO_DECLARE_CLASS(CullListener, Palvo::Component, 317)
public:
    CullListener(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    static void OnPreCull(void* r, int, MessageData&)
    {
        // An empty slot is normal, and calling an empty std::function throws, hence the test
        // first.
        if (PreCullAction())
            PreCullAction()(*static_cast<Palvo::Component*>(r));
    }
    static void OnWillRender(void* r, int, MessageData&)
    {
        if (WillRenderAction())
            WillRenderAction()(*static_cast<Palvo::Component*>(r));
    }
    static void OnBecameVisible(void* r, int, MessageData&)
    {
        ++s_BecameVisible;
        if (BecameVisibleAction())
            BecameVisibleAction()(*static_cast<Palvo::Component*>(r));
    }
    static void OnBecameInvisible(void*, int, MessageData&) { ++s_BecameInvisible; }
    static void InitializeClass()
    {
        RegisterClassMessage(kClassID, kOnPreCull, &OnPreCull, 0);
        RegisterClassMessage(kClassID, kOnWillRenderObject, &OnWillRender, 0);
        RegisterClassMessage(kClassID, kOnBecameVisible, &OnBecameVisible, 0);
        RegisterClassMessage(kClassID, kOnBecameInvisible, &OnBecameInvisible, 0);
    }
};

// A renderer component with a unit box around its transform's position.
class UnitRenderer : public Renderer
{
    PALVO_DECLARE_CLASS(UnitRenderer, Renderer, 325)
public:
    UnitRenderer(int32_t label, ObjectCreationMode mode) : Renderer(kRendererKindMesh, label, mode) {}
    void UpdateLocalAABB() override { SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f))); }
    void Render(int, const VertexChannelBindings&) override {}
};

class CameraCullingTest : public CameraSceneTest
{
protected:
    void RegisterTestClasses() override
    {
        CameraSceneTest::RegisterTestClasses();
        RegisterClassIDFor<CullListener>();
        RegisterClassIDFor<UnitRenderer>();
    }
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        PreCullAction() = nullptr;
        WillRenderAction() = nullptr;
        s_BecameVisible = s_BecameInvisible = 0;
        BecameVisibleAction() = nullptr;
    }
    void TearDown() override
    {
        // By now the locals captured by the lambdas are gone, so the slots are emptied before the
        // base tears down, in case that still sends a message to a listener.
        BecameVisibleAction() = nullptr;
        PreCullAction() = nullptr;
        WillRenderAction() = nullptr;
        CameraSceneTest::TearDown();
    }
};

// The camera at the origin looking along +z (60 degrees, aspect 1).
Camera* PointForward(Camera* camera)
{
    // Only the aspect is set here: position, direction and angle are those the camera was made
    // with, so a camera that was moved or turned is not brought back.
    camera->SetAspect(1.0f);
    return camera;
}
}

TEST_F(CameraCullingTest, CullingFromInsideItsOwnPreCullIsRefusedOnce)
{
    Camera* camera = PointForward(MakeCamera("Main Camera"));
    camera->GetGameObject().AddComponentInternal(NewObjectWithInstanceID<CullListener>(kMemBaseObject));
    AddBox(Vector3f(0, 0, 10));
    int calls = 0;
    CullResults inner;
    PreCullAction() = [&](Palvo::Component&) {
        ++calls;
        // Runs while the outer cull of the same camera is sending OnPreCull. The refusal has to
        // come before a second OnPreCull is sent, or this action would call itself without end.
        camera->Cull(inner);
    };
    LoggedLines().clear();
    CullResults outer;
    camera->Cull(outer);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(inner.valid);
    EXPECT_TRUE(inner.visibleNodes.size() == 0);
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Recursive culling with the same camera is not possible."}));
    EXPECT_TRUE(outer.valid);
    EXPECT_EQ(outer.visibleNodes.size(), 1u);
}

TEST_F(CameraCullingTest, LayerDistancesPlanarAndSpherical)
{
    Camera* camera = PointForward(MakeCamera("Main Camera"));
    camera->SetLayerCullDistance(3, 50.0f);
    AddBox(Vector3f(0, 0, 40), 0.25f, 3);   // 0: within 50 on layer 3
    AddBox(Vector3f(0, 0, 60), 0.25f, 3);   // 1: beyond 50 on layer 3
    AddBox(Vector3f(0, 0, 60), 0.25f, 0);   // 2: layer 0 reaches the far plane
    AddBox(Vector3f(0, 0, 50), 0.0f, 3);    // 3: centre exactly at the distance
    // At depth 45 the half width of the view is 45 x tan(30) = 25.98, so the centre at x 26 lies
    // just outside and the box counts as in view through its extent.
    AddBox(Vector3f(26, 0, 45), 0.25f, 3);  // 4: 45 along the view, 51.98 from the camera

    CullResults planar;
    camera->Cull(planar);
    ASSERT_TRUE(planar.valid);
    EXPECT_EQ(planar.parameters.layerCullMode, kLayerCullPlanar);
    // Planar mode resolves a missing limit to the far plane, here 1000, so a layer without its own
    // distance is compared like the others.
    EXPECT_FLOAT_EQ(planar.parameters.layerFarDistances[0], 1000.0f);
    EXPECT_FLOAT_EQ(planar.parameters.layerFarDistances[3], 50.0f);
    EXPECT_EQ(VisibleBoxes(planar), (std::set<size_t>{0, 2, 3, 4}));

    camera->SetLayerCullSpherical(true);
    CullResults spherical;
    camera->Cull(spherical);
    EXPECT_EQ(spherical.parameters.layerCullMode, kLayerCullSpherical);
    EXPECT_FLOAT_EQ(spherical.parameters.layerFarDistances[0], 0.0f);  // as stored: 0 never culls
    EXPECT_FLOAT_EQ(spherical.parameters.layerFarDistances[3], 50.0f);
    // Box 4 drops out: 26 x 26 + 45 x 45 = 2701 is more than 50 x 50 = 2500, although its depth of
    // 45 passed in planar mode. Box 3, exactly at 50, passes in both.
    EXPECT_EQ(VisibleBoxes(spherical), (std::set<size_t>{0, 2, 3}));
}

TEST_F(CameraCullingTest, PlanesOfAnImplicitAndACustomWorldToCameraMatrix)
{
    Camera* camera = PointForward(MakeCamera("Main Camera"));
    GetTransform(*camera).SetLocalPosition(Vector3f(0, 0, 5));
    CullingParameters p;
    camera->CalculateCullingParameters(p);
    // Rebuilt from the transform: near at z 5.3 facing +z, far at z 1005 facing -z.
    ExpectNear(p.planes[4].normal, Vector3f(0, 0, 1));
    // A plane's distance is minus the dot product of its normal and a point on it: the near plane
    // passes through z 5 + 0.3, giving -5.3, and the far plane faces back from 5 + 1000, giving
    // 1005.
    EXPECT_NEAR(p.planes[4].distance, -5.3f, 1e-4f);
    ExpectNear(p.planes[5].normal, Vector3f(0, 0, -1));
    EXPECT_NEAR(p.planes[5].distance, 1005.0f, 1e-3f);
    EXPECT_EQ(p.planeCount, 6);
    EXPECT_EQ(p.cullingMask, 0xFFFFFFFFu);
    EXPECT_EQ(p.viewportHeight, 400);

    Matrix4x4f view;
    // Maps world z to 2 - z: the point at z 2 lands on 0 and z 10 on -8, which is in front, since
    // view space looks down -z.
    view.SetScale(Vector3f(1, 1, -1));
    view.Get(2, 3) = 2.0f;  // camera at z 2 looking along +z
    // From here on the view matrix is no longer derived from the transform, which still sits at z
    // 5. Planes taken from the transform would therefore fail the comparison with those extracted
    // from the matrix.
    camera->SetWorldToCameraMatrix(view);
    camera->CalculateCullingParameters(p);
    Plane extracted[6];
    ExtractFrustumPlanes(camera->GetWorldToClipMatrix(), extracted);
    for (int i = 0; i < 6; ++i)
    {
        ExpectNear(p.planes[i].normal, extracted[i].normal);
        EXPECT_FLOAT_EQ(p.planes[i].distance, extracted[i].distance) << i;
    }
    // The far base is the far plane's distance minus far: layer 0's plane is the far plane.
    EXPECT_NEAR(p.layerFarDistances[0], extracted[5].distance, 1e-3f);
}

TEST_F(CameraCullingTest, ARendererMovedBeforeRenderingIsCopiedWithItsNewPlace)
{
    Camera* camera = PointForward(MakeCamera("Main Camera"));
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    t->ResetToDefaults();
    t->SetLocalPosition(Vector3f(0, 0, 10));
    go->AddComponentInternal(t);
    UnitRenderer* renderer = NewObjectWithInstanceID<UnitRenderer>(kMemBaseObject);
    go->AddComponentInternal(renderer);
    go->AddComponentInternal(NewObjectWithInstanceID<CullListener>(kMemBaseObject));
    go->Activate();
    renderer->OnAfterLoad(0);
    UpdateAllRenderers();
    ASSERT_NE(renderer->GetSceneHandle(), -1);
    GetRendererScene().GetNodes()[renderer->GetSceneHandle()].messageFlag = 1;
    // Moves the renderer inside the cull, when it has already been found visible at z 10. The
    // results have to carry the matrix and bounds of the new place, not those the visibility test
    // used.
    WillRenderAction() = [&](Palvo::Component&) { t->SetLocalPosition(Vector3f(1, 2, 12)); };

    CullResults results;
    camera->Cull(results);
    ASSERT_EQ(results.visibleNodes.size(), 1u);
    ASSERT_EQ(results.willRender.size(), 1u);
    const VisibleNode& node = results.visibleNodes[0];
    EXPECT_EQ(node.renderer, static_cast<BaseRenderer*>(renderer));
    ExpectNear(node.worldMatrix.GetPosition(), Vector3f(1, 2, 12));
    ExpectNear(node.worldAABB.m_Center, Vector3f(1, 2, 12));
    ExpectNear(node.localAABB.m_Extent, Vector3f(0.5f, 0.5f, 0.5f));
    // The lists per kind hold indices into visibleNodes, so the single visible renderer is entry
    // 0.
    EXPECT_EQ(results.visibleByKind[kRendererKindMesh], (std::vector<int32_t>{0}));
}

TEST_F(CameraCullingTest, ASeenRendererHearsItBecameVisibleOnceAndInvisibleAFrameAfterItWasLastSeen)
{
    Camera* camera = PointForward(MakeCamera("Main Camera"));
    // Each renderer gets a listener on its own game object, because the visibility messages are
    // sent to that object. OnAfterLoad and the later UpdateAllRenderers come before the first cull
    // so that the renderer is in the scene by then.
    auto place = [](const Vector3f& position) {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        t->SetLocalPosition(position);
        go->AddComponentInternal(t);
        UnitRenderer* renderer = NewObjectWithInstanceID<UnitRenderer>(kMemBaseObject);
        go->AddComponentInternal(renderer);
        go->AddComponentInternal(NewObjectWithInstanceID<CullListener>(kMemBaseObject));
        go->Activate();
        renderer->OnAfterLoad(0);
        return renderer;
    };
    UnitRenderer* seen = place(Vector3f(0, 0, 10));
    UnitRenderer* behind = place(Vector3f(0, 0, -10));
    UpdateAllRenderers();
    RendererScene& scene = GetRendererScene();
    scene.EndFrameVisibility();  // the frame starts

    CullResults first, second;
    camera->Cull(first);
    camera->Cull(second);  // a second camera pass in the same frame
    EXPECT_EQ(s_BecameVisible, 1) << "once, for the renderer in view only";
    EXPECT_TRUE(seen->IsVisible());
    EXPECT_FALSE(behind->IsVisible());
    EXPECT_FALSE(scene.IsLocked());

    scene.EndFrameVisibility();
    CullResults next;
    camera->Cull(next);
    EXPECT_EQ(s_BecameVisible, 1) << "still in view: nothing new";
    EXPECT_EQ(s_BecameInvisible, 0);

    // A renderer turns invisible when a whole frame passes without a cull seeing it. This call
    // closes the frame of the third cull, in which it was seen; the next closes an empty one and
    // sends the message.
    scene.EndFrameVisibility();  // a frame without a camera
    EXPECT_EQ(s_BecameInvisible, 0) << "seen in the frame that just ended";
    scene.EndFrameVisibility();
    EXPECT_EQ(s_BecameInvisible, 1);
    EXPECT_FALSE(seen->IsVisible());
}

TEST_F(CameraCullingTest, ARendererDestroyedByABecameVisibleScriptIsLeftOutOfTheResults)
{
    Camera* camera = PointForward(MakeCamera("Main Camera"));
    auto place = [](const Vector3f& position) {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        t->SetLocalPosition(position);
        go->AddComponentInternal(t);
        UnitRenderer* renderer = NewObjectWithInstanceID<UnitRenderer>(kMemBaseObject);
        go->AddComponentInternal(renderer);
        go->AddComponentInternal(NewObjectWithInstanceID<CullListener>(kMemBaseObject));
        go->Activate();
        renderer->OnAfterLoad(0);
        return renderer;
    };
    UnitRenderer* renderers[2] = {place(Vector3f(0, 0, 10)), place(Vector3f(1, 0, 10))};
    UpdateAllRenderers();
    // The first one told destroys the other one at once, before it is told.
    UnitRenderer* kept = nullptr;
    // Which renderer is told first is left open: the action finds out by comparing game objects
    // and destroys the other. The early return stops a second message from destroying the one that
    // was kept.
    BecameVisibleAction() = [&](Palvo::Component& listener) {
        if (kept != nullptr)
            return;
        const int self = &renderers[0]->GetGameObject() == &listener.GetGameObject() ? 0 : 1;
        kept = renderers[self];
        // Destroyed while the cull is still going on. The node does not leave the scene at this
        // point; it is counted as pending until ApplyPendingRemovals takes it out.
        DestroyObjectImmediate(&renderers[1 - self]->GetGameObject());
    };
    CullResults results;
    camera->Cull(results);
    // The destroyed renderer is not told it became visible, and visibleNodes closes up so that the
    // kept one is entry 0 whichever of the two it was.
    EXPECT_EQ(s_BecameVisible, 1);
    ASSERT_EQ(results.visibleNodes.size(), 1u);
    EXPECT_EQ(results.visibleNodes[0].renderer, static_cast<BaseRenderer*>(kept));
    EXPECT_EQ(results.visibleByKind[kRendererKindMesh], (std::vector<int32_t>{0}));
    RendererScene& scene = GetRendererScene();
    EXPECT_EQ(scene.GetPendingRemovalCount(), 1u);
    scene.ApplyPendingRemovals();
    EXPECT_EQ(scene.GetCount(), 1u);
}

TEST_F(CameraCullingTest, ASkinnedRendererInViewJoinsTheFrameSkinList)
{
    Camera* camera = PointForward(MakeCamera("Main Camera"));
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
    const Vector3f corners[3] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(corners, 3);
    const uint16_t indices[3] = {0, 1, 2};
    mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    t->ResetToDefaults();
    t->SetLocalPosition(Vector3f(0, 0, 10));
    go->AddComponentInternal(t);
    SkinnedMeshRenderer* skinned = NewObjectWithInstanceID<SkinnedMeshRenderer>(kMemBaseObject);
    go->AddComponentInternal(skinned);
    skinned->SetMesh(mesh);
    go->Activate();
    skinned->OnAfterLoad(0);
    UpdateAllRenderers();
    ASSERT_NE(skinned->GetSceneHandle(), -1);
    EXPECT_FALSE(skinned->IsInSkinList());

    CullResults results;
    camera->Cull(results);
    ASSERT_EQ(results.visibleNodes.size(), 1u);
    EXPECT_TRUE(skinned->IsInSkinList());
    RendererScene& scene = GetRendererScene();
    // The first call closes the frame in which it was seen, the second a frame without a cull,
    // after which it leaves the list.
    scene.EndFrameVisibility();
    scene.EndFrameVisibility();
    EXPECT_FALSE(skinned->IsInSkinList()) << "out of the list once no camera saw it for a frame";
}

TEST_F(CameraCullingTest, DisabledAndInvalidCamerasCullOnlyWhenAskedExplicitly)
{
    Camera* camera = PointForward(MakeCamera("Main Camera"));
    AddBox(Vector3f(0, 0, 10));
    camera->SetEnabled(false);
    CullResults plain;
    camera->Cull(plain);
    EXPECT_FALSE(plain.valid);
    CullRequest request;
    request.camera = camera;
    // The flag lets a disabled camera be culled through CustomCull, which Cull above declined. It
    // does not lift the check of the clip planes, as the last cull of this test shows.
    request.flags = kCullExplicitRender;
    CullResults explicitCull;
    camera->CustomCull(request, explicitCull);
    EXPECT_TRUE(explicitCull.valid);
    EXPECT_EQ(explicitCull.visibleNodes.size(), 1u);
    // Only a cull that needs lighting lists lights.
    EXPECT_EQ(explicitCull.activeLights, nullptr);

    CullResults standalone;
    camera->CullForStandaloneRender(1234, "RenderType", standalone);
    EXPECT_TRUE(standalone.valid);
    EXPECT_EQ(standalone.replacementShaderID, 1234);
    EXPECT_EQ(standalone.replacementTag, VozoreVar::GetShaderTagID("RenderType"));
    // Without this check the one above would pass even if both sides had failed to find the tag.
    EXPECT_NE(standalone.replacementTag, -1);
    CullResults noTag;
    camera->CullForStandaloneRender(1234, "", noTag);
    EXPECT_EQ(noTag.replacementTag, -1);

    camera->SetFarClipPlane(0.3f);  // far = near: invalid, even explicitly
    CullResults invalid;
    camera->CustomCull(request, invalid);
    EXPECT_FALSE(invalid.valid);
}

TEST_F(CameraCullingTest, NodeTests)
{
    CullingParameters p;
    p.cullingMask = ~(1u << 5);
    // One byte per LOD group with a bit for each level shown: group 0 shows level 0, group 1
    // levels 1 and 2 (0x6).
    const uint8_t groupMasks[2] = {0x1, 0x6};
    const uint8_t* managers[1] = {groupMasks};
    p.lodMasks = managers;
    p.lodManagerCount = 1;
    BoxRenderer renderer(Vector3f(0, 0, 0), 1, 0);
    struct Case
    {
        int32_t layer;
        bool present;
        uint8_t removal;
        uint16_t group;
        uint32_t lodMask;
        bool visible;
    } cases[] = {
        {0, true, 0, 0, 0, true},    {5, true, 0, 0, 0, false},   {0, false, 0, 0, 0, false}, {0, true, 1, 0, 0, false},
        {0, true, 0, 0, 0x1, true},  {0, true, 0, 0, 0x2, false}, {0, true, 0, 1, 0x2, true}, {0, true, 0, 1, 0x9, false},
    };
    // A node with LOD mask 0 passes whatever its group shows. Otherwise its mask must share a bit
    // with the group's: 0x2 against 0x1 for group 0 fails, 0x2 against 0x6 for group 1 passes, 0x9
    // against 0x6 fails.
    for (const Case& c : cases)
    {
        SceneNode node = {};
        node.renderer = c.present ? &renderer : nullptr;
        node.layer = c.layer;
        node.removalPending = c.removal;
        node.lodGroupIndex = c.group;
        node.lodMask = c.lodMask;
        EXPECT_EQ(IsNodeVisible(node, p), c.visible) << c.layer << " " << c.present << " " << int(c.removal) << " " << c.group << " " << c.lodMask;
    }

    // Spherical mode: distance 0 never culls; a centre exactly at the distance passes.
    p.layerCullMode = kLayerCullSpherical;
    p.position = Vector3f(0, 0, 0);
    // (6, 8, 0) is exactly 10 away and passes; (6, 8.01, 0) gives 36 + 64.16 = 100.16 against 100
    // and fails. Both boxes have no extent, so the centre decides.
    p.layerFarDistances[1] = 10.0f;
    SceneNode node = {};
    node.renderer = &renderer;
    EXPECT_TRUE(IsWithinLayerCullDistance(node, AABB(Vector3f(0, 0, 1e6f), Vector3f(0, 0, 0)), p));
    node.layer = 1;
    EXPECT_TRUE(IsWithinLayerCullDistance(node, AABB(Vector3f(6, 8, 0), Vector3f(0, 0, 0)), p));
    EXPECT_FALSE(IsWithinLayerCullDistance(node, AABB(Vector3f(6, 8.01f, 0), Vector3f(0, 0, 0)), p));

    // Without the clear flag a bit outside stays.
    p.planes[0] = Plane{Vector3f(1, 0, 0), 0.0f};
    // The plane keeps x >= 0, so the sphere at x 1 is inside and the one at x -5 with radius 0.5
    // is outside. The packed copy is made again because it does not follow a change to planes.
    p.paddedPlaneCount = PackPlanesForSimd(p.planes, 1, p.packedPlanes);
    const Vector4f spheres[2] = {{1, 0, 0, 0.5f}, {-5, 0, 0, 0.5f}};
    // 0x80 is the bit under test, and 0x01 is an unrelated one that has to survive: clearing turns
    // 0x81 into 0x01, not into 0.
    uint8_t bits[2] = {0x80, 0x81};
    UpdateSphereVisibilityBits(spheres, 0, 2, bits, p, 0x80, false);
    EXPECT_EQ(bits[0], 0x80);
    EXPECT_EQ(bits[1], 0x81);
    bits[0] = 0;
    UpdateSphereVisibilityBits(spheres, 0, 2, bits, p, 0x80, true);
    EXPECT_EQ(bits[0], 0x80);
    EXPECT_EQ(bits[1], 0x01);

    int32_t empty[1] = {7};
    // A count of 0 has to return before the bounds are read, as the pointer is null.
    EXPECT_EQ(FilterNodesByFrustum(empty, 0, nullptr, p), 0u);
}

TEST_F(CameraCullingTest, RegistryDefersChangesMadeWhileItRenders)
{
    Camera* a = MakeCamera("A", 0.0f);
    Camera* b = MakeCamera("B", 1.0f);
    Camera* c = MakeCamera("C", 2.0f);
    c->SetEnabled(false);
    a->GetGameObject().AddComponentInternal(NewObjectWithInstanceID<CullListener>(kMemBaseObject));
    CameraRegistry& registry = GetCameraRegistry();
    std::vector<std::vector<int32_t>> seen;
    PreCullAction() = [&](Palvo::Component&) {
        // Both changes arrive in the middle of the loop over the cameras. The list stays A, B
        // until the loop ends, then becomes A, C. B is skipped since it is disabled by its turn,
        // and C is not rendered in this pass.
        b->SetEnabled(false);
        c->SetEnabled(true);
        seen.push_back(registry.GetOnscreenCameras());
    };
    registry.RenderCamerasForDisplay(0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<int32_t>{a->GetInstanceID(), b->GetInstanceID()}));
    EXPECT_EQ(registry.GetOnscreenCameras(), (std::vector<int32_t>{a->GetInstanceID(), c->GetInstanceID()}));
    EXPECT_FALSE(registry.IsRendering());
    EXPECT_EQ(registry.GetCurrentCamera(), a);  // the last rendered; B was disabled before its turn
}

TEST_F(CameraCullingTest, ShadowCasterTests)
{
    ShadowCullData data;
    data.shadowCullDistances[2] = 20.0f;
    data.shadowRangePlane = Plane{Vector3f(0, 0, -1), 0.0f};  // distances along +z from the origin
    ShadowCasterCullInput input;
    // input keeps a pointer, so layerSpherical can be changed in data for each case below and is
    // seen through input.
    input.data = &data;
    struct Case
    {
        int32_t layer;
        uint8_t cast;
        uint16_t lightmap;
        // With excludeLightmapped set, 0xFFFF passes while both 5 and 0xFFFE are turned away; with
        // it clear, 5 passes too.
        bool excludeLightmapped;
        uint32_t mask;
        bool spherical;
        Vector3f center;
        bool candidate;
    } cases[] = {
        {0, 1, 0xFFFF, false, ~0u, false, Vector3f(0, 0, 1000), true},    // distance 0: no limit
        {2, 1, 0xFFFF, false, ~0u, false, Vector3f(0, 0, 10), true},
        {2, 1, 0xFFFF, false, ~0u, false, Vector3f(0, 0, 30), false},
        {0, 0, 0xFFFF, false, ~0u, false, Vector3f(0, 0, 1), false},      // casts no shadows
        {0, 1, 5, true, ~0u, false, Vector3f(0, 0, 1), false},
        {0, 1, 0xFFFE, true, ~0u, false, Vector3f(0, 0, 1), false},
        {0, 1, 0xFFFF, true, ~0u, false, Vector3f(0, 0, 1), true},
        {0, 1, 5, false, ~0u, false, Vector3f(0, 0, 1), true},
        {0, 1, 0xFFFF, false, ~1u, false, Vector3f(0, 0, 1), false},      // layer not in the mask
        {2, 1, 0xFFFF, false, ~0u, true, Vector3f(12, 0, 16), true},      // exactly 20 away
        {2, 1, 0xFFFF, false, ~0u, true, Vector3f(12, 0, 16.1f), false},
    };
    // In planar mode the depth along +z counts: 10 is within layer 2's limit of 20, 30 is not. In
    // spherical mode 12 x 12 + 16 x 16 = 400 equals 20 x 20 and passes, while 16.1 gives 403.21
    // and fails.
    for (const Case& c : cases)
    {
        BoxRenderer renderer(c.center, 0.5f, c.layer);
        renderer.SetShadowFields(c.cast, c.lightmap);
        SceneNode node = {};
        node.renderer = &renderer;
        node.layer = c.layer;
        input.excludeLightmapped = c.excludeLightmapped;
        input.casterLayerMask = c.mask;
        data.layerSpherical = c.spherical;
        EXPECT_EQ(IsShadowCasterCandidate(input, node, AABB(c.center, Vector3f(0.5f, 0.5f, 0.5f))), c.candidate)
            << c.layer << " " << int(c.cast) << " " << c.lightmap << " " << c.center.z;
    }

    ShadowCullData range;
    range.useSphere = true;
    range.sphereRadius = 10.0f;
    // An inner radius of 2, squared. The centre at 1 lies within it and the one at 9.5 between it
    // and the outer 10, both in range; 10.5 is beyond, as these boxes have no extent to reach
    // back.
    range.sphereInnerRadiusSqr = 4.0f;
    EXPECT_TRUE(IsInShadowRange(range, AABB(Vector3f(1, 0, 0), Vector3f(0, 0, 0))));
    EXPECT_TRUE(IsInShadowRange(range, AABB(Vector3f(9.5f, 0, 0), Vector3f(0, 0, 0))));
    EXPECT_FALSE(IsInShadowRange(range, AABB(Vector3f(10.5f, 0, 0), Vector3f(0, 0, 0))));
    range.useSphere = false;
    // At x 10.5 the centre is 0.5 behind the plane but the extent of 1 reaches across; at 11.5 it
    // is 1.5 behind and the box lies wholly outside.
    range.shadowRangePlane = Plane{Vector3f(-1, 0, 0), 10.0f};
    EXPECT_TRUE(IsInShadowRange(range, AABB(Vector3f(10.5f, 0, 0), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInShadowRange(range, AABB(Vector3f(11.5f, 0, 0), Vector3f(1, 1, 1))));

    // Point and spot lights at the origin; the spot looks down -z with 90 degrees up to 20.
    std::vector<std::unique_ptr<BoxRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    for (const Vector3f& c : {Vector3f(0, 0, -3), Vector3f(0, 0, -8), Vector3f(0, 0, 5), Vector3f(10, 0, -5)})
    {
        renderers.push_back(std::make_unique<BoxRenderer>(c, 0.5f, 0));
        SceneNode node = {};
        node.renderer = renderers.back().get();
        nodes.push_back(node);
        bounds.push_back(AABB(c, Vector3f(0.5f, 0.5f, 0.5f)));
    }
    // The case loop left layerSpherical at true in the shared data; data and input are brought
    // back to values that by themselves keep none of the four boxes out.
    data.layerSpherical = false;
    input.excludeLightmapped = false;
    input.casterLayerMask = ~0u;
    input.lightRadius = 5.0f;
    int32_t indices[4] = {0, 1, 2, 3};
    // The filters move the indices they keep to the front, in order, and return how many there
    // are. Within radius 5, boxes 0 and 2 are 3 and 5 away, while box 1 begins at 7.5.
    EXPECT_EQ(FilterPointShadowCasters(indices, 4, nodes.data(), bounds.data(), input), 2u);  // -3 and 5
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 2);

    input.spotA.SetIdentity();
    input.spotB.SetPerspective(90, 1, 0.1f, 20);
    // Taking the planes from spotB alone works because spotA is the identity. At 90 degrees the
    // half width equals the depth, so box 3, which begins at x 9.5 around depth 5, is outside, and
    // box 2 at z 5 is behind the light.
    ExtractFrustumPlanes(input.spotB, input.spotPlanes);
    int32_t spot[4] = {0, 1, 2, 3};
    EXPECT_EQ(FilterSpotShadowCasters(spot, 4, nodes.data(), bounds.data(), input), 2u);  // -3 and -8
    EXPECT_EQ(spot[0], 0);
    EXPECT_EQ(spot[1], 1);
    EXPECT_EQ(FilterDirectionalShadowCasters(spot, 0, nodes.data(), bounds.data(), input), 0u);
}

TEST_F(CameraCullingTest, TheLODManagerMeasuresEachCulledCameraAndForgetsADestroyedOne)
{
    // A manager that exists already is used and left in place at the end; one made here is
    // destroyed here.
    const bool made = GetLODGroupManagerPtr() == nullptr;
    if (made)
        CreateLODGroupManager();
    LODGroupManager& manager = *GetLODGroupManager();
    const size_t groups = manager.GetGroupCount();
    LODGroupRecord record;
    record.lodCount = 1;
    record.switchDistances[0] = 100.0f;
    manager.AddGroup(record);
    Camera* camera = PointForward(MakeCamera("Main Camera"));

    CullResults results;
    camera->Cull(results);
    ASSERT_TRUE(results.valid);
    ASSERT_GT(results.lodMasks.size(), manager.GetManagerIndex());
    EXPECT_EQ(results.lodMasks[manager.GetManagerIndex()].size(), groups + 1);
    EXPECT_EQ(results.lodFades[manager.GetManagerIndex()].size(), groups + 1);
    ASSERT_EQ(manager.GetCameraData().size(), 1u);
    EXPECT_EQ(manager.GetCameraData()[0]->camera, camera);

    // The manager's data holds a pointer to the camera, so the entry has to go when the camera
    // does.
    DestroyObjectImmediate(camera);
    EXPECT_TRUE(manager.GetCameraData().empty());
    if (made)
        DestroyLODGroupManager();
}

// Two levels of one group mid-fade: 60 degrees give a measured distance of 2 tan(30) x 10 =
// 11.547 for the reference point 10 ahead; level 0 switches at 12.547 with a fade width of 4, so
// both levels show and the group fades at (12.547 - 11.547) / 4 = 0.25. The finer level's
// renderer takes 0.25, the coarser one's the complement, 0.75.
TEST_F(CameraCullingTest, TwoLODLevelsMidFadeEachGetTheirOwnSideOfTheCrossFade)
{
    const bool made = GetLODGroupManagerPtr() == nullptr;
    if (made)
        CreateLODGroupManager();
    LODGroupManager& manager = *GetLODGroupManager();
    LODGroupRecord record;
    record.worldReferencePoint = Vector3f(0, 0, 10);
    record.cullingDistance = 1000.0f;
    record.lodCount = 2;
    record.switchDistances[0] = 2.0f * std::tan(30.0f * 3.14159265f / 180.0f) * 10.0f + 1.0f;
    record.switchDistances[1] = 100.0f;
    record.fadeParameters[0] = 4.0f;
    const uint32_t group = manager.AddGroup(record);
    const int32_t fine = AddBox(Vector3f(0, 0, 10));
    const int32_t coarse = AddBox(Vector3f(0.5f, 0, 10));
    SceneNode* nodes = GetRendererScene().GetNodes();
    // Table index, group and level mask are written straight into the nodes, with mask 1 for level
    // 0 and mask 2 for level 1.
    for (const auto& [handle, mask] : {std::pair<int32_t, uint32_t>{fine, 1u}, {coarse, 2u}})
    {
        nodes[handle].lodTableIndex = static_cast<uint16_t>(manager.GetManagerIndex());
        nodes[handle].lodGroupIndex = static_cast<uint16_t>(group);
        nodes[handle].lodMask = mask;
    }
    Camera* camera = PointForward(MakeCamera("Main Camera"));
    // A camera's first measure waits for more than 1 ms since start-up (its data starts at time 0).
    while (PalvoGetTimeSinceStartup() <= 0.002)
        std::this_thread::yield();
    CullResults results;
    camera->Cull(results);
    ASSERT_TRUE(results.valid);
    EXPECT_EQ(results.lodMasks[manager.GetManagerIndex()][group], 3u);
    EXPECT_NEAR(results.lodFades[manager.GetManagerIndex()][group], 0.25f, 1e-4f);
    ASSERT_EQ(results.visibleNodes.size(), 2u);
    // The two shares add up to 1: 0.25 and 1 - 0.25. boxes[0] is the fine box, added first.
    for (const VisibleNode& visible : results.visibleNodes)
        EXPECT_NEAR(visible.lodFade, visible.renderer == boxes[0].get() ? 0.25f : 0.75f, 1e-4f);
    // The camera goes before the manager, so that the manager is still there to drop the data it
    // holds for it.
    DestroyObjectImmediate(camera);
    if (made)
        DestroyLODGroupManager();
}
