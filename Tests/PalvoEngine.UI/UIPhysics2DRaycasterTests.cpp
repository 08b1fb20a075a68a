// The 2D physics raycaster through the runtime over test boxes in the real 2D world: the hits in
// the world's order after the list's records, their sorting from a sprite renderer, their
// distance to the body's transform and their flattened point and normal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace ui_physics2d_raycaster_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Hit = PalvoEngine_UI_UIRaycastHit;
using HitList = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit;

class UIPhysics2DRaycaster : public ScriptingHostTestOn<Collider2DTestBase>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<Collider2DTestBase>::SetUp();
        LoadManager({"PalvoEngine.dll", "PalvoEngine.UI.dll", "ScriptTests.dll"});
        tags = static_cast<TagManager*>(Object::Produce(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        tags->ResetToDefaults();
        SetManagerByIndex(kTagManager, tags);
        SetScreenManagerFactory([]() -> ScreenManager* { return new ScreenManager(300, 400); });
        CreateScreenManager();
        GetCameraRegistry() = CameraRegistry();
        // The main camera at (-10, 0, 0) looking along +x: the ray through the screen's centre
        // runs along the 2D world's x axis.
        eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
        eye->SetTag(kMainCameraTag);
        eye->SetActive(false);
        eye->SetActive(true);
        TransformOf(eye).SetWorldPositionAndRotation(Vector3f(-10, 0, 0), Quaternionf(0, 0.70710678f, 0, 0.70710678f));
        static_cast<Camera*>(eye->FindComponentOfClass(Camera::kClassID))->SetCullingMask(0xFFFFFFFFu);
        std::string error;
        auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithScriptClass(
            *eye, MonoBehaviour::kClassID, FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", "Physics2DRaycaster"), &error));
        ASSERT_NE(behaviour, nullptr) << error;
        raycaster = reinterpret_cast<PalvoEngine_UI_Physics2DRaycaster*>(behaviour->GetInstance());
    }
    void TearDown() override
    {
        GetCameraRegistry() = CameraRegistry();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        SetManagerByIndex(kTagManager, nullptr);
        ScriptingHostTestOn<Collider2DTestBase>::TearDown();
    }

    Palvo::GameObject* Named(const char* name, const Vector3f& position)
    {
        Palvo::GameObject* go = MakeObject(position);
        go->SetName(name);
        return go;
    }
    static std::string NameOf(PalvoEngine_GameObject* go)
    {
        return go ? std::string(static_cast<Palvo::GameObject*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(go)))->GetName()) : "none";
    }
    HitList* Cast(float x, float y, int32_t records)
    {
        auto* hits = As<HitList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit));
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit__ctor(hits, nullptr);
        for (int32_t i = 0; i < records; ++i)
            System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(hits, Hit{}, nullptr);
        auto* p = As<PalvoEngine_UI_PointerEventInfo>(NewObject(ids::kType_PalvoEngine_UI_PointerEventInfo));
        PalvoEngine_UI_PointerEventInfo__ctor(p, nullptr, nullptr);
        p->position = PalvoEngine_Vector2{x, y};
        using F = void (*)(void*, PalvoEngine_UI_PointerEventInfo*, HitList*, const KovraMethodInfo*);
        auto call = VirtualCall<F>(raycaster, ids::kSlot_PalvoEngine_UI_RaycasterBase_Raycast);
        call.function(call.receiver, p, hits, call.method);
        return hits;
    }

    TagManager* tags = nullptr;
    Palvo::GameObject* eye = nullptr;
    PalvoEngine_UI_Physics2DRaycaster* raycaster = nullptr;
};

// Three unit boxes on the ray: a plain one at the origin, one with a sprite renderer (sorting
// layer id 7, order 3) at (4, 0) but 6 deep, and one carried by a body 5 deep above its collider
// at (8, 0). They come after the one record, nearest first as the world gives them.
TEST_F(UIPhysics2DRaycaster, HitsTakeTheSpriteRenderersSortingAndTheBodysDistance)
{
    AddCollider(Named("Plain", Vector3f(0, 0, 0)));
    Palvo::GameObject* drawn = Named("Drawn", Vector3f(4, 0, 6));
    AddCollider(drawn);
    auto* sprite = static_cast<SpriteRenderer*>(AddComponentByName(*drawn, "SpriteRenderer", nullptr));
    ASSERT_NE(sprite, nullptr);
    sprite->SetSortingLayerID(7);
    sprite->SetSorting(0, 3);
    Rigidbody2D* body = MakeBody(Vector3f(8, 0, 5), b2_kinematicBody);
    Palvo::GameObject* carried = Named("Carried", Vector3f(8, 0, 0));
    TransformOf(carried).SetParent(&TransformOf(&body->GetGameObject()));
    AddCollider(carried);

    HitList* hits = Cast(150, 200, 1);
    ASSERT_EQ(hits->_size, 4);
    const struct
    {
        const char* name;
        float distance, pointX;
        int32_t layer, order;
    } expected[] = {
        {"Plain", 10.0f, -0.5f, 0, 0},
        // sqrt(14² + 6²): to the transform, not to the hit point.
        {"Drawn", 15.231546f, 3.5f, 7, 3},
        // sqrt(18² + 5²): to the body's transform, not the collider's 18.
        {"Carried", 18.681542f, 7.5f, 0, 0},
    };
    for (int32_t i = 0; i < 3; ++i)
    {
        const auto& e = expected[i];
        const Hit h = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_get_Item(hits, i + 1, nullptr);
        EXPECT_EQ(NameOf(h.gameObject), e.name);
        EXPECT_EQ(h.index, float(i + 1)) << e.name;
        EXPECT_NEAR(h.distance, e.distance, 1e-4f) << e.name;
        EXPECT_NEAR(h.worldPosition.x, e.pointX, 1e-4f) << e.name;
        EXPECT_NEAR(h.worldPosition.y, 0.0f, 1e-4f) << e.name;
        EXPECT_EQ(h.worldPosition.z, 0.0f) << e.name;
        EXPECT_EQ(h.worldNormal.x, -1.0f) << e.name;
        EXPECT_EQ(h.worldNormal.y, 0.0f) << e.name;
        EXPECT_EQ(h.worldNormal.z, 0.0f) << e.name;
        EXPECT_EQ(h.sortingLayer, e.layer) << e.name;
        EXPECT_EQ(h.sortingOrder, e.order) << e.name;
        EXPECT_EQ(h.depth, 0) << e.name;
        EXPECT_EQ(h.module_, reinterpret_cast<PalvoEngine_UI_RaycasterBase*>(raycaster)) << e.name;
        EXPECT_EQ(h.screenPosition.x, 150.0f) << e.name;
        EXPECT_EQ(h.screenPosition.y, 200.0f) << e.name;
    }
}

// A box on a layer the camera does not draw is passed over, whatever the raycaster's own mask.
TEST_F(UIPhysics2DRaycaster, ALayerTheCameraDoesNotDrawIsPassedOver)
{
    Palvo::GameObject* hidden = Named("Hidden", Vector3f(0, 0, 0));
    hidden->SetLayer(8);
    AddCollider(hidden);
    AddCollider(Named("Shown", Vector3f(3, 0, 0)));
    static_cast<Camera*>(eye->FindComponentOfClass(Camera::kClassID))->SetCullingMask(~(1u << 8));
    PalvoEngine_UI_PhysicsRaycaster_set_eventMask(raycaster, PalvoEngine_LayerMask{1 << 8 | 1}, nullptr);
    HitList* hits = Cast(150, 200, 0);
    ASSERT_EQ(hits->_size, 1);
    EXPECT_EQ(NameOf(System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_get_Item(hits, 0, nullptr).gameObject), "Shown");
    EXPECT_EQ(System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_get_Item(hits, 0, nullptr).index, 0.0f);
}
} // namespace ui_physics2d_raycaster_tests
