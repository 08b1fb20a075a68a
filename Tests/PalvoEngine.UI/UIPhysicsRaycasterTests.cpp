// The physics raycasters through the runtime: the camera they cast from, the layers they reach and
// the order and fields of the hits they append, over real colliders met by a cast double.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_physics_raycaster_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Hit = PalvoEngine_UI_UIRaycastHit;
using HitList = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit;

// Meets the listed colliders at their distances, in list order, as a real cast reports them
// (unsorted), skipping those whose layer the mask leaves out.
class CastDouble : public IRaycast
{
public:
    struct Target
    {
        Collider* collider;
        float distance;
    };
    int IntersectSegments(const RaycastSegment*, int, SegmentHit*, uint32_t, bool, int, int, bool) override { return 0; }
    bool Raycast(const Ray&, RaycastHit&, float, uint32_t, int) override { return false; }
    void RaycastAll(const Ray& ray, dynamic_array<RaycastHit, alignof(RaycastHit)>& hits, float maxDistance, uint32_t layerMask, int triggers) override
    {
        ++calls;
        lengths.push_back(maxDistance);
        modes.push_back(triggers);
        for (const Target& t : targets)
        {
            if (t.distance > maxDistance || (layerMask & (1u << t.collider->GetGameObject().GetLayer())) == 0) continue;
            RaycastHit hit{};
            hit.point = ray.m_Origin + ray.m_Direction * t.distance;
            hit.normal = Vector3f(0, 0, -1);
            hit.distance = t.distance;
            hit.collider = t.collider;
            hits.push_back(hit);
        }
    }
    Palvo::GameObject* GetHitGameObject(const RaycastHit& hit) override { return hit.collider ? &hit.collider->GetGameObject() : nullptr; }

    std::vector<Target> targets;
    std::vector<float> lengths;
    std::vector<int> modes;
    int calls = 0;
};

class UIPhysicsRaycaster : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        SetScreenManagerFactory([]() -> ScreenManager* { return new ScreenManager(300, 400); });
        CreateScreenManager();
        SetIRaycast(&cast);
        eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
        eye->SetTag(kMainCameraTag);
        eye->SetActive(false);
        eye->SetActive(true);
        camera = static_cast<Camera*>(eye->FindComponentOfClass(Camera::kClassID));
        raycaster = reinterpret_cast<PalvoEngine_UI_PhysicsRaycaster*>(NewScript(*eye, "PhysicsRaycaster", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    void TearDown() override
    {
        SetIRaycast(nullptr);
        GetCameraRegistry() = CameraRegistry();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        UITest::TearDown();
    }
    // A box collider on a new object of that layer, met by the cast at that distance.
    void Target(const char* name, float distance, int layer = 0)
    {
        Palvo::GameObject* go = CreateGameObject(name, "Transform", nullptr);
        go->SetLayer(uint32_t(layer));
        BoxCollider* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
        go->AddComponentInternal(box);
        cast.targets.push_back({box, distance});
    }
    static HitList* NewHits()
    {
        auto* list = As<HitList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit));
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit__ctor(list, nullptr);
        return list;
    }
    static Hit HitAt(HitList* list, int32_t i) { return System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_get_Item(list, i, nullptr); }
    static std::string NameOf(PalvoEngine_GameObject* go) { return go ? Text(PalvoEngine_Object_get_name(go, nullptr)) : std::string("none"); }
    HitList* Cast(float x, float y, HitList* into = nullptr)
    {
        auto* p = As<PalvoEngine_UI_PointerEventInfo>(NewObject(ids::kType_PalvoEngine_UI_PointerEventInfo));
        PalvoEngine_UI_PointerEventInfo__ctor(p, nullptr, nullptr);
        p->position = PalvoEngine_Vector2{x, y};
        HitList* hits = into ? into : NewHits();
        using F = void (*)(void*, PalvoEngine_UI_PointerEventInfo*, HitList*, const KovraMethodInfo*);
        auto call = VirtualCall<F>(raycaster, ids::kSlot_PalvoEngine_UI_RaycasterBase_Raycast);
        call.function(call.receiver, p, hits, call.method);
        return hits;
    }
    std::vector<std::string> Names(HitList* hits)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < hits->_size; ++i) names.push_back(NameOf(HitAt(hits, i).gameObject));
        return names;
    }
    int32_t EventMask() { return PalvoEngine_UI_PhysicsRaycaster_get_eventMask(raycaster, nullptr).m_Mask; }
    void SetEventMask(int32_t mask) { PalvoEngine_UI_PhysicsRaycaster_set_eventMask(raycaster, PalvoEngine_LayerMask{mask}, nullptr); }

    CastDouble cast;
    Palvo::GameObject* eye = nullptr;
    Camera* camera = nullptr;
    PalvoEngine_UI_PhysicsRaycaster* raycaster = nullptr;
};

// Its own camera gives the depth (truncated) and the mask; on an object without a camera it takes
// the main one; with no main camera either it reports the stand-in depth and mask and adds nothing.
TEST_F(UIPhysicsRaycaster, TheEventCameraIsItsOwnThenTheMainOneThenNone)
{
    EXPECT_EQ(EventMask(), -1) << "all layers by default";
    camera->SetDepth(3.7f);
    camera->SetCullingMask(0x0F);
    SetEventMask(0x3C);
    EXPECT_EQ(PalvoEngine_UI_PhysicsRaycaster_get_depth(raycaster, nullptr), 3);
    EXPECT_EQ(PalvoEngine_UI_PhysicsRaycaster_get_finalEventMask(raycaster, nullptr), 0x0C);
    EXPECT_EQ(PalvoEngine_UI_PhysicsRaycaster_get_eventCamera(raycaster, nullptr), Wrapper<PalvoEngine_Camera>(camera));

    raycaster = reinterpret_cast<PalvoEngine_UI_PhysicsRaycaster*>(NewScript(*CreateGameObject("Bare", "Transform", nullptr), "PhysicsRaycaster", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    EXPECT_EQ(PalvoEngine_UI_PhysicsRaycaster_get_eventCamera(raycaster, nullptr), Wrapper<PalvoEngine_Camera>(camera)) << "the main camera";
    Target("Wall", 5);
    EXPECT_EQ(Names(Cast(150, 200)), std::vector<std::string>{"Wall"});

    eye->SetTag(0);
    eye->SetActive(false);
    eye->SetActive(true);
    EXPECT_EQ(PalvoEngine_UI_PhysicsRaycaster_get_eventCamera(raycaster, nullptr), nullptr);
    EXPECT_EQ(PalvoEngine_UI_PhysicsRaycaster_get_depth(raycaster, nullptr), 0xFFFFFF);
    EXPECT_EQ(PalvoEngine_UI_PhysicsRaycaster_get_finalEventMask(raycaster, nullptr), -1);
    const int before = cast.calls;
    EXPECT_EQ(Cast(150, 200)->_size, 0);
    EXPECT_EQ(cast.calls, before) << "nothing is cast without a camera";
    EXPECT_EQ(ErrorCount(), 0);
}

// A layer the camera does not draw is never reached, whatever the raycaster's own mask says.
TEST_F(UIPhysicsRaycaster, ALayerOutsideTheCullingMaskIsNeverHit)
{
    Target("Hidden", 3, 8);
    camera->SetCullingMask(~(1u << 8));
    for (int32_t mask : {-1, 1 << 8, (1 << 8) | 1})
    {
        SetEventMask(mask);
        EXPECT_EQ(Cast(150, 200)->_size, 0) << "event mask " << mask;
    }
    camera->SetCullingMask(0xFFFFFFFFu);
    SetEventMask(1 << 8);
    EXPECT_EQ(Names(Cast(150, 200)), std::vector<std::string>{"Hidden"}) << "drawn and asked for";
    SetEventMask(1);
    EXPECT_EQ(Cast(150, 200)->_size, 0) << "drawn but not asked for";
}

// Hits reported at 5 then 2 are appended nearest first after what the list held, their indices
// counting on from it; the cast reaches far minus near with the settings' trigger rule.
TEST_F(UIPhysicsRaycaster, HitsAreAppendedNearestFirstAfterTheListsRecords)
{
    camera->SetNearClipPlane(0.5f);
    camera->SetFarClipPlane(40.0f);
    Target("Far", 5);
    Target("Near", 2);
    HitList* hits = NewHits();
    System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(hits, Hit{}, nullptr);
    System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(hits, Hit{}, nullptr);
    Cast(150, 200, hits);
    ASSERT_EQ(hits->_size, 4);
    ASSERT_EQ(cast.lengths.size(), 1u);
    EXPECT_FLOAT_EQ(cast.lengths[0], 39.5f);
    EXPECT_EQ(cast.modes[0], 0);
    const struct
    {
        int32_t at;
        const char* name;
        float distance;
    } expected[] = {{2, "Near", 2}, {3, "Far", 5}};
    for (const auto& e : expected)
    {
        Hit h = HitAt(hits, e.at);
        EXPECT_EQ(NameOf(h.gameObject), e.name);
        EXPECT_EQ(h.distance, e.distance) << e.name;
        EXPECT_EQ(h.index, float(e.at)) << e.name;
        EXPECT_EQ(h.module_, reinterpret_cast<PalvoEngine_UI_RaycasterBase*>(raycaster));
        EXPECT_EQ(h.screenPosition.x, 150);
        EXPECT_EQ(h.screenPosition.y, 200);
        EXPECT_EQ(h.worldNormal.z, -1) << e.name;
        EXPECT_EQ(h.depth, 0);
        EXPECT_EQ(h.sortingLayer, 0);
        EXPECT_EQ(h.sortingOrder, 0);
    }
    // The camera at the origin looks down +z: the centre ray meets the near one at z 0.5 + 2.
    EXPECT_NEAR(HitAt(hits, 2).worldPosition.z, 2.5f, 1e-5f);
}

// Clip planes that leave no length (equal, or far before near) cast nothing and add nothing.
TEST_F(UIPhysicsRaycaster, ClipPlanesWithoutLengthAddNothing)
{
    Target("Wall", 0);
    camera->SetNearClipPlane(1.0f);
    camera->SetFarClipPlane(1.0f);
    EXPECT_EQ(Cast(150, 200)->_size, 0);
    EXPECT_EQ(cast.calls, 0);
    EXPECT_EQ(ErrorCount(), 0);
}
} // namespace ui_physics_raycaster_tests
