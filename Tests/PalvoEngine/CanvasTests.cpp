// The canvas family's managed side: screen rays and rectangle projections over real layout
// rectangles, layout flips, the will-render event, and the calls that combine canvas-module calls,
// which reach doubles registered under the module's names (registered after the module's own, they replace them).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KovraSet/InternalCalls.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace canvas_tests
{
using namespace kovra::vm::translated;
using Lines = std::vector<std::string>;

// What the doubles were asked, in order, and what they answer.
struct CanvasDoubles
{
    Lines calls;
    int32_t materialCount = 0;
    bool blocksRaycasts = false;
    bool contains = false;
    PalvoEngine_Vector2 adjustedPoint{};
    PalvoEngine_Rect adjustedRect{};
    std::vector<System_Object*> streams;
};
CanvasDoubles& Doubles()
{
    static CanvasDoubles doubles;
    return doubles;
}

std::string Name(PalvoEngine_Object* o)
{
    return o != nullptr ? std::to_string(o->m_InstanceID) : "null";
}

int32_t GetMaterialCount(PalvoEngine_CanvasRenderer*)
{
    Doubles().calls.push_back("get materialCount");
    return Doubles().materialCount;
}
void SetMaterialCount(PalvoEngine_CanvasRenderer*, int32_t count)
{
    Doubles().calls.push_back("set materialCount " + std::to_string(count));
    Doubles().materialCount = count;
}
void SetMaterial(PalvoEngine_CanvasRenderer*, PalvoEngine_Material* material, int32_t index)
{
    Doubles().calls.push_back("SetMaterial " + Name(material) + " " + std::to_string(index));
}
void SetTexture(PalvoEngine_CanvasRenderer*, PalvoEngine_Texture* texture)
{
    Doubles().calls.push_back("SetTexture " + Name(texture));
}
int32_t GetBlocksRaycasts(PalvoEngine_CanvasGroup*)
{
    return Doubles().blocksRaycasts ? 1 : 0;
}
int32_t RectangleContains(PalvoEngine_RectTransform*, PalvoEngine_Vector2* point, PalvoEngine_Camera* camera)
{
    Doubles().calls.push_back("contains " + std::to_string(int(point->x)) + " " + std::to_string(int(point->y)) + " " + Name(camera));
    point->x = -1.0f;  // the managed side passes a copy
    return Doubles().contains ? 1 : 0;
}
void PixelAdjustPoint(PalvoEngine_Vector2* point, PalvoEngine_Transform*, PalvoEngine_Canvas*, PalvoEngine_Vector2* output)
{
    Doubles().calls.push_back("adjust point " + std::to_string(int(point->x)) + " " + std::to_string(int(output->x)));
    *output = Doubles().adjustedPoint;
}
void PixelAdjustRect(PalvoEngine_RectTransform*, PalvoEngine_Canvas*, PalvoEngine_Rect* value)
{
    *value = Doubles().adjustedRect;
}
void SplitStreams(System_Object* a, System_Object* b, System_Object* c, System_Object* d, System_Object* e, System_Object* f, System_Object* g)
{
    Doubles().calls.push_back("split");
    Doubles().streams.insert(Doubles().streams.end(), {a, b, c, d, e, f, g});
}
void SplitIndices(System_Object* vertices, System_Object* indices)
{
    Doubles().calls.push_back("indices");
    Doubles().streams.insert(Doubles().streams.end(), {vertices, indices});
}
void CreateStream(System_Object* a, System_Object* b, System_Object* c, System_Object* d, System_Object* e, System_Object* f, System_Object* g,
                  System_Object* h)
{
    Doubles().calls.push_back("create");
    Doubles().streams.insert(Doubles().streams.end(), {a, b, c, d, e, f, g, h});
}

void RegisterCanvasDoubles()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::get_materialCount", PalvoEngine_CanvasRenderer_get_materialCount, &GetMaterialCount);
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::set_materialCount", PalvoEngine_CanvasRenderer_set_materialCount, &SetMaterialCount);
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::SetMaterial", PalvoEngine_CanvasRenderer_SetMaterial_Material_Int32, &SetMaterial);
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::SetTexture", PalvoEngine_CanvasRenderer_SetTexture, &SetTexture);
    ScriptingAddInternalCall("PalvoEngine.CanvasGroup::get_blocksRaycasts", PalvoEngine_CanvasGroup_get_blocksRaycasts, &GetBlocksRaycasts);
    ScriptingAddInternalCall("PalvoEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
                             PalvoEngine_RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint, &RectangleContains);
    ScriptingAddInternalCall("PalvoEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint", PalvoEngine_RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint,
                             &PixelAdjustPoint);
    ScriptingAddInternalCall("PalvoEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect", PalvoEngine_RectTransformUtility_INTERNAL_CALL_PixelAdjustRect,
                             &PixelAdjustRect);
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::SplitUIVertexStreamsInternal", PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal,
                             &SplitStreams);
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::SplitIndiciesStreamsInternal", PalvoEngine_CanvasRenderer_SplitIndiciesStreamsInternal,
                             &SplitIndices);
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::CreateUIVertexStreamInternal", PalvoEngine_CanvasRenderer_CreateUIVertexStreamInternal,
                             &CreateStream);
}
EngineCallRegistrar s_CanvasDoubles(&RegisterCanvasDoubles);

class ManagedCanvas : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        Doubles() = CanvasDoubles();
    }
    void TearDown() override
    {
        StaticFields<PalvoEngine_Canvas_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Canvas))->willRenderCanvases = nullptr;
        EngineApiTest::TearDown();
    }

    static PalvoEngine_RectTransform* Managed(UI::RectTransform* rect) { return Wrapper<PalvoEngine_RectTransform>(rect); }
    // A managed object standing for an engine object that the doubles take for the module's.
    template<class T>
    static T* Standing(int32_t type, int32_t instanceID)
    {
        auto* o = As<T>(NewObject(type));
        o->m_InstanceID = instanceID;
        o->m_CachedPtr = 1;
        return o;
    }
};

void ExpectVector2(const Vector2f& v, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
}

// The canvas family's calls as their documentation names them, parameter lists included.
TEST_F(ManagedCanvas, EveryCallIsDeclaredWithItsSignature)
{
    const char* const names[] = {
        "PalvoEngine.Canvas::get_renderMode()", "PalvoEngine.Canvas::get_isRootCanvas()", "PalvoEngine.Canvas::get_worldCamera()",
        "PalvoEngine.Canvas::get_scaleFactor()", "PalvoEngine.Canvas::set_scaleFactor(System.Single)", "PalvoEngine.Canvas::get_referencePixelsPerUnit()",
        "PalvoEngine.Canvas::set_referencePixelsPerUnit(System.Single)", "PalvoEngine.Canvas::get_pixelPerfect()", "PalvoEngine.Canvas::get_renderOrder()",
        "PalvoEngine.Canvas::get_overrideSorting()", "PalvoEngine.Canvas::set_overrideSorting(System.Boolean)", "PalvoEngine.Canvas::get_sortingOrder()",
        "PalvoEngine.Canvas::set_sortingOrder(System.Int32)", "PalvoEngine.Canvas::get_targetDisplay()", "PalvoEngine.Canvas::get_sortingLayerID()",
        "PalvoEngine.Canvas::set_sortingLayerID(System.Int32)", "PalvoEngine.Canvas::GetDefaultCanvasMaterial()", "PalvoEngine.CanvasGroup::get_alpha()",
        "PalvoEngine.CanvasGroup::set_alpha(System.Single)", "PalvoEngine.CanvasGroup::get_interactable()", "PalvoEngine.CanvasGroup::get_blocksRaycasts()",
        "PalvoEngine.CanvasGroup::get_ignoreParentGroups()", "PalvoEngine.CanvasRenderer::INTERNAL_CALL_SetColor(PalvoEngine.CanvasRenderer,PalvoEngine.Color&)",
        "PalvoEngine.CanvasRenderer::INTERNAL_CALL_GetColor(PalvoEngine.CanvasRenderer,PalvoEngine.Color&)",
        "PalvoEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(PalvoEngine.CanvasRenderer,PalvoEngine.Rect&)",
        "PalvoEngine.CanvasRenderer::DisableRectClipping()", "PalvoEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)",
        "PalvoEngine.CanvasRenderer::get_materialCount()", "PalvoEngine.CanvasRenderer::set_materialCount(System.Int32)",
        "PalvoEngine.CanvasRenderer::SetMaterial(PalvoEngine.Material,System.Int32)", "PalvoEngine.CanvasRenderer::set_popMaterialCount(System.Int32)",
        "PalvoEngine.CanvasRenderer::SetPopMaterial(PalvoEngine.Material,System.Int32)", "PalvoEngine.CanvasRenderer::SetTexture(PalvoEngine.Texture)",
        "PalvoEngine.CanvasRenderer::SetMesh(PalvoEngine.Mesh)", "PalvoEngine.CanvasRenderer::Clear()",
        "PalvoEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System."
        "Object)",
        "PalvoEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)",
        "PalvoEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System."
        "Object,System.Object)",
        "PalvoEngine.CanvasRenderer::get_cull()", "PalvoEngine.CanvasRenderer::set_cull(System.Boolean)", "PalvoEngine.CanvasRenderer::get_absoluteDepth()",
        "PalvoEngine.CanvasRenderer::get_hasMoved()",
        "PalvoEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(PalvoEngine.RectTransform,PalvoEngine.Vector2&,PalvoEngine.Camera)",
        "PalvoEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(PalvoEngine.Vector2&,PalvoEngine.Transform,PalvoEngine.Canvas,PalvoEngine.Vector2&)",
        "PalvoEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(PalvoEngine.RectTransform,PalvoEngine.Canvas,PalvoEngine.Rect&)",
    };
    std::set<std::string> declared;
    for (const char* const* name = kovra::icalls::kInternalCallNames; *name != nullptr; ++name)
        declared.insert(*name);
    for (const char* name : names)
        EXPECT_TRUE(declared.count(name) != 0) << "not declared: " << name;
}

// Without a camera a screen point is a ray from z -100 straight in; with one, the camera's own ray.
TEST_F(ManagedCanvas, ScreenRaysWithoutACameraStartBehindTheScreen)
{
    const PalvoEngine_Ray none = PalvoEngine_RectTransformUtility_ScreenPointToRay(nullptr, PalvoEngine_Vector2{10.0f, 20.0f}, nullptr);
    EXPECT_EQ((std::vector<float>{none.m_Origin.x, none.m_Origin.y, none.m_Origin.z, none.m_Direction.x, none.m_Direction.y, none.m_Direction.z}),
              (std::vector<float>{10.0f, 20.0f, -100.0f, 0.0f, 0.0f, 1.0f}));

    Palvo::GameObject* go = CreateGameObject("Eye", "Transform", "Camera", nullptr);
    auto* eye = Wrapper<PalvoEngine_Camera>(go->FindComponentOfExactClass(Camera::kClassID));
    const PalvoEngine_Ray own = PalvoEngine_Camera_ScreenPointToRay(eye, PalvoEngine_Vector3{10.0f, 20.0f, 0.0f}, nullptr);
    const PalvoEngine_Ray through = PalvoEngine_RectTransformUtility_ScreenPointToRay(eye, PalvoEngine_Vector2{10.0f, 20.0f}, nullptr);
    EXPECT_EQ(std::memcmp(&own, &through, sizeof(own)), 0);
}

// That ray meets an unturned rectangle at z 0 in (10, 20, 0): (6, 14) from a rectangle at (4, 6).
// Turned 90 degrees about y the rectangle lies along the ray, and one behind the ray's start is
// never met: false and a zero point.
TEST_F(ManagedCanvas, ScreenPointsProjectOntoTheRectanglesPlane)
{
    UI::RectTransform* rect = NewRect("Flat");
    rect->SetLocalPosition(Vector3f(4.0f, 6.0f, 0.0f));
    PalvoEngine_Vector3 world{9.0f, 9.0f, 9.0f};
    EXPECT_TRUE(PalvoEngine_RectTransformUtility_ScreenPointToWorldPointInRectangle(Managed(rect), PalvoEngine_Vector2{10.0f, 20.0f}, nullptr, &world,
                                                                                    nullptr));
    EXPECT_EQ((std::vector<float>{world.x, world.y, world.z}), (std::vector<float>{10.0f, 20.0f, 0.0f}));
    PalvoEngine_Vector2 local{9.0f, 9.0f};
    EXPECT_TRUE(PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(Managed(rect), PalvoEngine_Vector2{10.0f, 20.0f}, nullptr, &local,
                                                                                    nullptr));
    ExpectVector2(Vector2f(local.x, local.y), 6.0f, 14.0f, "local");

    // The quarter turn as written: normalised, its normal leans 6e-8 out of the screen plane and
    // the ray meets the plane 8e7 away.
    UI::RectTransform* turned = NewRect("Turned");
    turned->SetLocalRotationRaw(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    UI::RectTransform* behind = NewRect("Behind");
    behind->SetLocalPosition(Vector3f(0.0f, 0.0f, -200.0f));
    for (UI::RectTransform* missed : {turned, behind})
    {
        world = PalvoEngine_Vector3{9.0f, 9.0f, 9.0f};
        EXPECT_FALSE(PalvoEngine_RectTransformUtility_ScreenPointToWorldPointInRectangle(Managed(missed), PalvoEngine_Vector2{10.0f, 20.0f}, nullptr,
                                                                                         &world, nullptr));
        EXPECT_EQ((std::vector<float>{world.x, world.y, world.z}), (std::vector<float>{0.0f, 0.0f, 0.0f})) << missed->GetName();
        local = PalvoEngine_Vector2{9.0f, 9.0f};
        EXPECT_FALSE(PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(Managed(missed), PalvoEngine_Vector2{10.0f, 20.0f}, nullptr,
                                                                                         &local, nullptr));
        ExpectVector2(Vector2f(local.x, local.y), 0.0f, 0.0f, missed->GetName());
    }
    EXPECT_EQ(RaisedBy([&] {
                  PalvoEngine_RectTransformUtility_ScreenPointToWorldPointInRectangle(nullptr, PalvoEngine_Vector2{}, nullptr, &world, nullptr);
              }).className,
              "NullReferenceException");
}

// Pivot (0.2, 0.5), anchors (0, 0)-(0.3, 1), position (15, 5) flipped on x: pivot (0.8, 0.5),
// position (-15, 5), anchors (0.7, 0)-(1, 1). Keeping the positioning flips only the pivot;
// recursion flips layout children (not plain transforms) with their positioning; axis 2 raises.
TEST_F(ManagedCanvas, FlippingOnAnAxisMirrorsPivotPositionAndAnchors)
{
    auto make = [this](const char* name, Transform* parent) {
        UI::RectTransform* r = NewRect(name, parent);
        r->SetPivot(Vector2f(0.2f, 0.5f));
        r->SetAnchorMin(Vector2f(0.0f, 0.0f));
        r->SetAnchorMax(Vector2f(0.3f, 1.0f));
        r->SetAnchoredPosition(Vector2f(15.0f, 5.0f));
        return r;
    };
    UI::RectTransform* flipped = make("Flipped", nullptr);
    PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(Managed(flipped), 0, false, false, nullptr);
    ExpectVector2(flipped->GetPivot(), 0.8f, 0.5f, "pivot");
    ExpectVector2(flipped->GetAnchoredPosition(), -15.0f, 5.0f, "position");
    ExpectVector2(flipped->GetAnchorMin(), 0.7f, 0.0f, "anchor min");
    ExpectVector2(flipped->GetAnchorMax(), 1.0f, 1.0f, "anchor max");

    UI::RectTransform* kept = make("Kept", nullptr);
    UI::RectTransform* child = make("Child", kept);
    Transform* plain = static_cast<Transform*>(NewGameObject("Plain")->FindTransform());
    plain->SetParent(kept, kKeepLocalValues);
    PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(Managed(kept), 0, true, true, nullptr);
    ExpectVector2(kept->GetPivot(), 0.8f, 0.5f, "kept pivot");
    ExpectVector2(kept->GetAnchoredPosition(), 15.0f, 5.0f, "kept position");
    ExpectVector2(kept->GetAnchorMin(), 0.0f, 0.0f, "kept anchor min");
    ExpectVector2(child->GetAnchoredPosition(), -15.0f, 5.0f, "child positioning flipped");
    ExpectVector2(child->GetAnchorMax(), 1.0f, 1.0f, "child anchor max");

    EXPECT_EQ(RaisedText([&] { PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(Managed(flipped), 2, false, false, nullptr); }),
              "IndexOutOfRangeException: Invalid Vector2 index!");
    ExpectVector2(flipped->GetPivot(), 0.8f, 0.5f, "after axis 2");
    EXPECT_EQ(RaisedText([] { PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(nullptr, 0, false, true, nullptr); }), "");
}

// The axes swap pivot and size even when the positioning is kept; position and anchors only when not.
TEST_F(ManagedCanvas, FlippingTheAxesTransposes)
{
    for (bool keep : {true, false})
    {
        UI::RectTransform* r = NewRect("Swapped");
        r->SetPivot(Vector2f(0.2f, 0.6f));
        r->SetSizeDelta(Vector2f(30.0f, 70.0f));
        r->SetAnchorMin(Vector2f(0.1f, 0.4f));
        r->SetAnchorMax(Vector2f(0.3f, 0.9f));
        r->SetAnchoredPosition(Vector2f(5.0f, -8.0f));
        PalvoEngine_RectTransformUtility_FlipLayoutAxes(Managed(r), keep, false, nullptr);
        ExpectVector2(r->GetPivot(), 0.6f, 0.2f, "pivot");
        ExpectVector2(r->GetSizeDelta(), 70.0f, 30.0f, "size");
        ExpectVector2(r->GetAnchoredPosition(), keep ? 5.0f : -8.0f, keep ? -8.0f : 5.0f, "position");
        ExpectVector2(r->GetAnchorMin(), keep ? 0.1f : 0.4f, keep ? 0.4f : 0.1f, "anchor min");
        ExpectVector2(r->GetAnchorMax(), keep ? 0.3f : 0.9f, keep ? 0.9f : 0.3f, "anchor max");
    }
}

// No handler: nothing. One handler added twice runs twice per notification, forced or sent.
TEST_F(ManagedCanvas, AHandlerAddedTwiceRunsTwice)
{
    TakeProbeLines();
    PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
    EXPECT_TRUE(TakeProbeLines().empty());
    auto* handler = As<PalvoEngine_Canvas_WillRenderCanvases>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Canvas_WillRenderCanvases, nullptr, kovra::ids::kMethod_ScriptTests_EventRecorder_WillRender));
    PalvoEngine_Canvas_add_willRenderCanvases(handler, nullptr);
    PalvoEngine_Canvas_add_willRenderCanvases(handler, nullptr);
    PalvoEngine_Canvas_ForceUpdateCanvases(nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"will render", "will render"}));
    PalvoEngine_Canvas_add_willRenderCanvases(nullptr, nullptr);
    PalvoEngine_Canvas_remove_willRenderCanvases(handler, nullptr);
    PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"will render"}));
}

// The material count becomes at least 1 (read, then written back), then the material goes to slot
// 0 and the texture follows.
TEST_F(ManagedCanvas, SetMaterialWithATextureMakesRoomForOneMaterial)
{
    auto* renderer = Standing<PalvoEngine_CanvasRenderer>(kovra::ids::kType_PalvoEngine_CanvasRenderer, 5);
    auto* material = Standing<PalvoEngine_Material>(kovra::ids::kType_PalvoEngine_Material, 6);
    auto* texture = Standing<PalvoEngine_Texture>(kovra::ids::kType_PalvoEngine_Texture, 7);
    for (int32_t count : {0, 3})
    {
        Doubles() = CanvasDoubles();
        Doubles().materialCount = count;
        PalvoEngine_CanvasRenderer_SetMaterial_Material_Texture(renderer, material, texture, nullptr);
        EXPECT_EQ(Doubles().calls, (Lines{"get materialCount", "set materialCount " + std::to_string(count == 0 ? 1 : 3), "SetMaterial 6 0", "SetTexture 7"}));
    }
}

// The stream helpers hand on their lists in order: splitting also fills the indices, adding does
// not, creating takes all eight.
TEST_F(ManagedCanvas, StreamHelpersHandTheirListsOnInOrder)
{
    auto list = [](int32_t type) { return As<System_Object>(NewObject(type)); };
    System_Object* verts = list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_UIVertex);
    System_Object* positions = list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector3);
    System_Object* colors = list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Color32);
    System_Object* uv0 = list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector2);
    System_Object* uv1 = list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector2);
    System_Object* normals = list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector3);
    System_Object* tangents = list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector4);
    System_Object* indices = list(kovra::ids::kType_System_Collections_Generic_List_1_System_Int32);
#define PALVO_STREAM_LISTS                                                                                                                          \
    reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UIVertex*>(verts),                                                              \
        reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector3*>(positions),                                                      \
        reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Color32*>(colors),                                                         \
        reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector2*>(uv0), reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector2*>(uv1), \
        reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector3*>(normals),                                                        \
        reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector4*>(tangents)
    PalvoEngine_CanvasRenderer_SplitUIVertexStreams(PALVO_STREAM_LISTS, reinterpret_cast<System_Collections_Generic_List_1_System_Int32*>(indices), nullptr);
    PalvoEngine_CanvasRenderer_AddUIVertexStream(PALVO_STREAM_LISTS, nullptr);
    PalvoEngine_CanvasRenderer_CreateUIVertexStream(PALVO_STREAM_LISTS, reinterpret_cast<System_Collections_Generic_List_1_System_Int32*>(indices), nullptr);
#undef PALVO_STREAM_LISTS
    EXPECT_EQ(Doubles().calls, (Lines{"split", "indices", "split", "create"}));
    const std::vector<System_Object*> seven = {verts, positions, colors, uv0, uv1, normals, tangents};
    std::vector<System_Object*> expected = seven;
    expected.insert(expected.end(), {verts, indices});
    expected.insert(expected.end(), seven.begin(), seven.end());
    expected.insert(expected.end(), seven.begin(), seven.end());
    expected.push_back(indices);
    EXPECT_EQ(Doubles().streams, expected);
}

// The group's raycast answer is its blocks-raycasts flag, whatever the point and camera; the
// rectangle and pixel calls pass a copy of the point and give the module's answer.
TEST_F(ManagedCanvas, GroupsAndScreenRectanglesAnswerWhatTheModuleSays)
{
    auto* group = Standing<PalvoEngine_CanvasGroup>(kovra::ids::kType_PalvoEngine_CanvasGroup, 8);
    for (bool blocks : {true, false})
    {
        Doubles().blocksRaycasts = blocks;
        EXPECT_EQ(PalvoEngine_CanvasGroup_IsRaycastLocationValid(group, PalvoEngine_Vector2{1.0f, 2.0f}, nullptr, nullptr), blocks);
    }

    PalvoEngine_RectTransform* rect = Managed(NewRect("Target"));
    Doubles().contains = true;
    PalvoEngine_Vector2 point{30.0f, 40.0f};
    EXPECT_TRUE(PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(rect, point, nullptr, nullptr));
    Doubles().adjustedPoint = PalvoEngine_Vector2{3.0f, 4.0f};
    const PalvoEngine_Vector2 adjusted = PalvoEngine_RectTransformUtility_PixelAdjustPoint_Vector2_Transform_Canvas(point, rect, nullptr, nullptr);
    ExpectVector2(Vector2f(adjusted.x, adjusted.y), 3.0f, 4.0f, "adjusted point");
    EXPECT_EQ(Doubles().calls, (Lines{"contains 30 40 null", "adjust point 30 0"}));
    Doubles().adjustedRect = PalvoEngine_Rect{1.0f, 2.0f, 3.0f, 4.0f};
    const PalvoEngine_Rect snapped = PalvoEngine_RectTransformUtility_PixelAdjustRect(rect, nullptr, nullptr);
    EXPECT_EQ((std::vector<float>{snapped.m_XMin, snapped.m_YMin, snapped.m_Width, snapped.m_Height}), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
}
}
