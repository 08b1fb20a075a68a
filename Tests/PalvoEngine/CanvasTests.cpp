// The canvas family's managed side: screen rays and rectangle projections over real layout
// rectangles, layout flips, the will-render event, and the managed methods that combine or hand on
// the canvas module's calls, over real canvases, groups and renderers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KovraSet/InternalCalls.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace canvas_tests
{
using namespace kovra::vm::translated;
using Lines = std::vector<std::string>;

// Runs the managed canvas classes' translated methods against native rectangles, canvases, groups
// and renderers built by small helpers, then checks the state read back natively, the out values
// and the lists. Native objects cross to the managed side through wrappers, and errors the managed
// code raises are caught and compared by class or text. The tests share one piece of managed
// state, the static will-render delegate, which is cleared after each test. Managed lists and
// delegates are made by hand, so a list has to be constructed before it is used normally; one test
// skips that on purpose.
class ManagedCanvas : public EngineApiTest
{
protected:
    // The delegate is a static of the managed class and not part of a test's objects, so a handler
    // left in it would also run when a later test sends the event. It is cleared before the base
    // teardown, while the fixture that ClassOf and StaticFields work on is still set up.
    void TearDown() override
    {
        StaticFields<PalvoEngine_Canvas_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Canvas))->willRenderCanvases = nullptr;
        EngineApiTest::TearDown();
    }

    static PalvoEngine_RectTransform* Managed(UI::RectTransform* rect) { return Wrapper<PalvoEngine_RectTransform>(rect); }
    // Attaches a native component without going through the managed side. The order matters: the
    // component is on its game object before OnAfterLoad runs, so that call can already reach the
    // object and its other components.
    template<class T>
    static T* Add(Palvo::GameObject& go)
    {
        T* component = NewObjectWithInstanceID<T>(kMemBaseObject);
        go.AddComponentInternal(component);
        component->OnAfterLoad(4);
        return component;
    }
    // Repeats the steps of Add by hand because the render mode has to be stored between creating
    // the canvas and attaching it; attaching and loading then already see the wanted mode. The
    // game object comes from NewRect, so its transform is a RectTransform and callers may cast it
    // to one.
    static UI::Canvas* NewCanvas(const char* name, int mode)
    {
        UI::RectTransform* rect = NewRect(name);
        UI::Canvas* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        canvas->SetStoredRenderMode(mode);
        rect->GetGameObject().AddComponentInternal(canvas);
        canvas->OnAfterLoad(4);
        return canvas;
    }
};

// EXPECT_FLOAT_EQ allows four representable steps, so a computed 1 - 0.3 passes as 0.7 even if the
// last bit differs. Around an expected 0 that tolerance is practically nothing, so zeros have to
// come out as zeros. A mismatch is reported with the label and the test goes on.
void ExpectVector2(const Vector2f& v, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
}

// The canvas family's calls as their documentation names them, parameter lists included.
TEST_F(ManagedCanvas, EveryCallIsDeclaredWithItsSignature)
{
    // The names are compared as whole strings: full type names, commas without spaces, and & for a
    // by-reference parameter. The INTERNAL_CALL_ entries spell out the receiver as their first
    // parameter. Where a literal is split over two lines the compiler joins the halves, so
    // "System." and "Object)" form one name without a gap.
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
    // The table of declared names ends with a null pointer, which is what stops the loop. The
    // check goes one way only: each name listed above must be declared, while further declared
    // names do not fail the test.
    std::set<std::string> declared;
    for (const char* const* name = kovra::icalls::kInternalCallNames; *name != nullptr; ++name)
        declared.insert(*name);
    // EXPECT rather than ASSERT, so a single run reports every missing name and not just the
    // first.
    for (const char* name : names)
        EXPECT_TRUE(declared.count(name) != 0) << "not declared: " << name;
}

// Without a camera a screen point is a ray from z -100 straight in; with one, the camera's own ray.
TEST_F(ManagedCanvas, ScreenRaysWithoutACameraStartBehindTheScreen)
{
    // The null first argument is the camera. The screen point goes unchanged into the origin's x
    // and y. Exact comparison is fine here because 10, 20, -100, 0 and 1 all have exact float
    // forms.
    const PalvoEngine_Ray none = PalvoEngine_RectTransformUtility_ScreenPointToRay(nullptr, PalvoEngine_Vector2{10.0f, 20.0f}, nullptr);
    EXPECT_EQ((std::vector<float>{none.m_Origin.x, none.m_Origin.y, none.m_Origin.z, none.m_Direction.x, none.m_Direction.y, none.m_Direction.z}),
              (std::vector<float>{10.0f, 20.0f, -100.0f, 0.0f, 0.0f, 1.0f}));

    Palvo::GameObject* go = CreateGameObject("Eye", "Transform", "Camera", nullptr);
    auto* eye = Wrapper<PalvoEngine_Camera>(go->FindComponentOfExactClass(Camera::kClassID));
    // The camera's own method takes three components and the utility only two, so the explicit z
    // of 0 here states what the utility has to add to the point before asking the camera.
    const PalvoEngine_Ray own = PalvoEngine_Camera_ScreenPointToRay(eye, PalvoEngine_Vector3{10.0f, 20.0f, 0.0f}, nullptr);
    const PalvoEngine_Ray through = PalvoEngine_RectTransformUtility_ScreenPointToRay(eye, PalvoEngine_Vector2{10.0f, 20.0f}, nullptr);
    // A byte comparison is stricter than comparing floats, as it would even tell 0 from -0. It
    // holds when the utility hands on the camera's result without recomputing it.
    EXPECT_EQ(std::memcmp(&own, &through, sizeof(own)), 0);
}

// That ray meets an unturned rectangle at z 0 in (10, 20, 0): (6, 14) from a rectangle at (4, 6).
// Turned 90 degrees about y the rectangle lies along the ray, and one behind the ray's start is
// never met: false and a zero point.
TEST_F(ManagedCanvas, ScreenPointsProjectOntoTheRectanglesPlane)
{
    UI::RectTransform* rect = NewRect("Flat");
    rect->SetLocalPosition(Vector3f(4.0f, 6.0f, 0.0f));
    // The out value starts at 9, 9, 9, which is neither the expected hit nor the zero of a miss,
    // so a call that returned without writing it would be noticed.
    PalvoEngine_Vector3 world{9.0f, 9.0f, 9.0f};
    // The ray starts at (10, 20, -100) and runs along (0, 0, 1), so it reaches the plane z = 0
    // after 100 units, at (10, 20, 0).
    EXPECT_TRUE(PalvoEngine_RectTransformUtility_ScreenPointToWorldPointInRectangle(Managed(rect), PalvoEngine_Vector2{10.0f, 20.0f}, nullptr, &world,
                                                                                    nullptr));
    EXPECT_EQ((std::vector<float>{world.x, world.y, world.z}), (std::vector<float>{10.0f, 20.0f, 0.0f}));
    PalvoEngine_Vector2 local{9.0f, 9.0f};
    // The local answer is the same world point seen from the rectangle: 10 - 4 = 6 and 20 - 6 =
    // 14. The rectangle is neither turned nor scaled, so a subtraction is all there is.
    EXPECT_TRUE(PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(Managed(rect), PalvoEngine_Vector2{10.0f, 20.0f}, nullptr, &local,
                                                                                    nullptr));
    ExpectVector2(Vector2f(local.x, local.y), 6.0f, 14.0f, "local");

    // The quarter turn as written: normalised, its normal leans 6e-8 out of the screen plane and
    // the ray meets the plane 8e7 away.
    UI::RectTransform* turned = NewRect("Turned");
    // Equal y and w are the sine and cosine of 45 degrees, half of the 90 degree turn. The normal
    // (0, 0, 1) becomes (1, 0, 0), whose dot product with the ray's direction is 0, so there is no
    // distance at which they meet. The raw setter keeps the components exactly as given, which
    // this exact zero depends on.
    turned->SetLocalRotationRaw(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    UI::RectTransform* behind = NewRect("Behind");
    // This plane is parallel to the screen but lies at z -200 while the ray starts at -100 and
    // runs towards positive z. The distance would be -100, and a negative distance counts as a
    // miss.
    behind->SetLocalPosition(Vector3f(0.0f, 0.0f, -200.0f));
    for (UI::RectTransform* missed : {turned, behind})
    {
        // Both out values are reset for each rectangle. Without that, the zeros written for the
        // first miss would still be there for the second and hide a call that wrote nothing.
        world = PalvoEngine_Vector3{9.0f, 9.0f, 9.0f};
        EXPECT_FALSE(PalvoEngine_RectTransformUtility_ScreenPointToWorldPointInRectangle(Managed(missed), PalvoEngine_Vector2{10.0f, 20.0f}, nullptr,
                                                                                         &world, nullptr));
        EXPECT_EQ((std::vector<float>{world.x, world.y, world.z}), (std::vector<float>{0.0f, 0.0f, 0.0f})) << missed->GetName();
        local = PalvoEngine_Vector2{9.0f, 9.0f};
        EXPECT_FALSE(PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(Managed(missed), PalvoEngine_Vector2{10.0f, 20.0f}, nullptr,
                                                                                         &local, nullptr));
        ExpectVector2(Vector2f(local.x, local.y), 0.0f, 0.0f, missed->GetName());
    }
    // A null rectangle is an error here and not a miss: the call raises instead of returning
    // false. Only the exception's class is compared, so its message may vary.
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
    // Gives each rectangle the same starting layout. The y pivot of 0.5 and the y anchors 0 to 1
    // are their own mirror images, so the position's y of 5 is the value that would show a flip
    // reaching the wrong axis.
    auto make = [this](const char* name, Transform* parent) {
        UI::RectTransform* r = NewRect(name, parent);
        r->SetPivot(Vector2f(0.2f, 0.5f));
        r->SetAnchorMin(Vector2f(0.0f, 0.0f));
        r->SetAnchorMax(Vector2f(0.3f, 1.0f));
        r->SetAnchoredPosition(Vector2f(15.0f, 5.0f));
        return r;
    };
    UI::RectTransform* flipped = make("Flipped", nullptr);
    // The arguments after the rectangle are the axis, whether to keep the positioning, and whether
    // to recurse. The pivot becomes 1 - 0.2 = 0.8 and the position changes sign.
    PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(Managed(flipped), 0, false, false, nullptr);
    ExpectVector2(flipped->GetPivot(), 0.8f, 0.5f, "pivot");
    ExpectVector2(flipped->GetAnchoredPosition(), -15.0f, 5.0f, "position");
    // Mirroring also exchanges the two anchors, so that min stays below max: the new min is 1 -
    // 0.3 = 0.7, from the old max, and the new max is 1 - 0 = 1, from the old min.
    ExpectVector2(flipped->GetAnchorMin(), 0.7f, 0.0f, "anchor min");
    ExpectVector2(flipped->GetAnchorMax(), 1.0f, 1.0f, "anchor max");

    UI::RectTransform* kept = make("Kept", nullptr);
    UI::RectTransform* child = make("Child", kept);
    // A child with only a plain Transform sits beside the layout child, so the recursion has to
    // pass over it. It has no expectation of its own; the call getting through both children is
    // what counts.
    Transform* plain = static_cast<Transform*>(NewGameObject("Plain")->FindTransform());
    plain->SetParent(kept, kKeepLocalValues);
    // Keeping the positioning applies to the rectangle passed in and not to its children. The
    // parent therefore changes only its pivot, while the child, which began with the same values,
    // also ends at position -15 with its anchors mirrored.
    PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(Managed(kept), 0, true, true, nullptr);
    ExpectVector2(kept->GetPivot(), 0.8f, 0.5f, "kept pivot");
    ExpectVector2(kept->GetAnchoredPosition(), 15.0f, 5.0f, "kept position");
    ExpectVector2(kept->GetAnchorMin(), 0.0f, 0.0f, "kept anchor min");
    ExpectVector2(child->GetAnchoredPosition(), -15.0f, 5.0f, "child positioning flipped");
    ExpectVector2(child->GetAnchorMax(), 1.0f, 1.0f, "child anchor max");

    // The exception comes from indexing a two-component vector with 2, before anything is stored.
    // The pivot is still the 0.8 left by the first flip; another flip on x would have brought it
    // back to 0.2.
    EXPECT_EQ(RaisedText([&] { PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(Managed(flipped), 2, false, false, nullptr); }),
              "IndexOutOfRangeException: Invalid Vector2 index!");
    ExpectVector2(flipped->GetPivot(), 0.8f, 0.5f, "after axis 2");
    // Unlike the projection calls, a flip quietly ignores a null rectangle, even with recursion
    // asked for; the empty text means that nothing was raised.
    EXPECT_EQ(RaisedText([] { PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(nullptr, 0, false, true, nullptr); }), "");
}

// The axes swap pivot and size even when the positioning is kept; position and anchors only when not.
TEST_F(ManagedCanvas, FlippingTheAxesTransposes)
{
    // Each round builds a new rectangle, because the first transposition would otherwise feed into
    // the second. In each pair the x and y values differ, so a swap that was left out cannot pass
    // unnoticed.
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
        // With the positioning kept, the position stays (5, -8); without it, it becomes (-8, 5).
        // The anchors follow the same choice: min (0.1, 0.4) either stays or becomes (0.4, 0.1).
        ExpectVector2(r->GetAnchoredPosition(), keep ? 5.0f : -8.0f, keep ? -8.0f : 5.0f, "position");
        ExpectVector2(r->GetAnchorMin(), keep ? 0.1f : 0.4f, keep ? 0.4f : 0.1f, "anchor min");
        ExpectVector2(r->GetAnchorMax(), keep ? 0.3f : 0.9f, keep ? 0.9f : 0.3f, "anchor max");
    }
}

// No handler: nothing. One handler added twice runs twice per notification, forced or sent.
TEST_F(ManagedCanvas, AHandlerAddedTwiceRunsTwice)
{
    // Drops any lines recorded earlier, so the empty result below speaks for this notification
    // alone.
    TakeProbeLines();
    PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
    EXPECT_TRUE(TakeProbeLines().empty());
    auto* handler = As<PalvoEngine_Canvas_WillRenderCanvases>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Canvas_WillRenderCanvases, nullptr, kovra::ids::kMethod_ScriptTests_EventRecorder_WillRender));
    // Adding combines delegates and does not look for duplicates, so the same handler makes two
    // entries in the invocation list. Forcing an update sends the event once, which gives one line
    // per entry.
    PalvoEngine_Canvas_add_willRenderCanvases(handler, nullptr);
    PalvoEngine_Canvas_add_willRenderCanvases(handler, nullptr);
    PalvoEngine_Canvas_ForceUpdateCanvases(nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"will render", "will render"}));
    // Adding null leaves the list as it was, and removing a handler takes out one occurrence, not
    // all equal ones. Two entries less one leaves the single line expected below.
    PalvoEngine_Canvas_add_willRenderCanvases(nullptr, nullptr);
    PalvoEngine_Canvas_remove_willRenderCanvases(handler, nullptr);
    PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"will render"}));
}

// The material count becomes at least 1 and is otherwise kept, then the material goes to slot 0
// and the texture follows.
TEST_F(ManagedCanvas, SetMaterialWithATextureMakesRoomForOneMaterial)
{
    Material* material = NewObjectWithInstanceID<Material>(kMemBaseObject);
    Texture2D* mask = NewObjectWithInstanceID<Texture2D>(kMemBaseObject);
    mask->ResetToDefaults();
    // The texture has to be initialised as alpha only, since that property is what the renderer's
    // flag reports at the end. ASSERT stops the test here, because without the format the later
    // check would mean nothing.
    ASSERT_TRUE(mask->InitTexture(4, 4, 1, 0, 1, 1, nullptr)) << "format 1: alpha only";
    // The two counts cover both outcomes of taking the larger of the count and 1: 0 becomes 1,
    // while 3 stays 3 and is not cut down to the one material being set.
    for (int32_t count : {0, 3})
    {
        UI::CanvasRenderer* renderer = Add<UI::CanvasRenderer>(NewRect("Element")->GetGameObject());
        renderer->SetMaterialCount(count);
        PalvoEngine_CanvasRenderer_SetMaterial_Material_Texture(Wrapper<PalvoEngine_CanvasRenderer>(renderer), Wrapper<PalvoEngine_Material>(material),
                                                                Wrapper<PalvoEngine_Texture>(mask), nullptr);
        EXPECT_EQ(renderer->GetMaterialCount(), count == 0 ? 1 : 3) << count;
        EXPECT_EQ(renderer->GetMaterialID(0), material->GetInstanceID()) << count;
        // No device here gives the texture no id: the alpha-only flag tells that it was taken.
        EXPECT_TRUE(renderer->IsAlphaOnlyTexture()) << count;
    }
}

// The stream helpers hand on their lists in order: splitting fills every channel from its own field
// and the indices, adding fills the channels and leaves the indices, creating takes all eight.
TEST_F(ManagedCanvas, StreamHelpersHandTheirListsOnInOrder)
{
    // NewObject only allocates and runs no constructor, so each list made through this helper has
    // its constructor called separately before use.
    auto list = [](int32_t type) { return As<System_Object>(NewObject(type)); };
    auto* verts = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UIVertex*>(list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_UIVertex));
    System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor(verts, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor));
    for (float k : {1.0f, 2.0f})
    {
        // Vertex k puts k into a different component for position (x), normal (y) and tangent (w),
        // with zeros elsewhere. If positions and normals were exchanged, the reads would give 0
        // instead of k. The uv y values, 10 and 20, tell apart the two coordinate sets, whose x
        // values are equal.
        PalvoEngine_UIVertex v{};
        v.position = {k, 0, 0};
        v.normal = {0, k, 0};
        v.color = {static_cast<uint8_t>(k), 0, 0, 0};
        v.uv0 = {k, 10};
        v.uv1 = {k, 20};
        v.tangent = {0, 0, 0, k};
        System_Collections_Generic_List_1_PalvoEngine_UIVertex_Add(verts, v, nullptr);
    }
    // Holds pointers only, so a copy refers to the same lists and a const Channels still allows
    // its lists to grow. Positions and normals share a type, as do uv0 and uv1, so the compiler
    // would not notice two of them being exchanged in a call; the values have to show it.
    struct Channels
    {
        System_Collections_Generic_List_1_PalvoEngine_Vector3* positions;
        System_Collections_Generic_List_1_PalvoEngine_Color32* colors;
        System_Collections_Generic_List_1_PalvoEngine_Vector2* uv0;
        System_Collections_Generic_List_1_PalvoEngine_Vector2* uv1;
        System_Collections_Generic_List_1_PalvoEngine_Vector3* normals;
        System_Collections_Generic_List_1_PalvoEngine_Vector4* tangents;
        System_Collections_Generic_List_1_System_Int32* indices;
    };
    // Every call makes seven new, constructed and empty lists, so what the split writes cannot be
    // mistaken for what the later add writes.
    auto channels = [&list] {
        Channels c;
        c.positions = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector3*>(list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector3));
        System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor(c.positions, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor));
        c.colors = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Color32*>(list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Color32));
        System_Collections_Generic_List_1_PalvoEngine_Color32__ctor(c.colors, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Color32__ctor));
        c.uv0 = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector2*>(list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector2));
        System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor(c.uv0, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor));
        c.uv1 = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector2*>(list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector2));
        System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor(c.uv1, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor));
        c.normals = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector3*>(list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector3));
        System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor(c.normals, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor));
        c.tangents = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector4*>(list(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector4));
        System_Collections_Generic_List_1_PalvoEngine_Vector4__ctor(c.tangents, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector4__ctor));
        c.indices = reinterpret_cast<System_Collections_Generic_List_1_System_Int32*>(list(kovra::ids::kType_System_Collections_Generic_List_1_System_Int32));
        System_Collections_Generic_List_1_System_Int32__ctor(c.indices, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Int32__ctor));
        return c;
    };
    // Each channel's entry i read as floats: position x, colour r, uv0 x, uv1 x, normal y, tangent w.
    auto fields = [](const Channels& c, int32_t i) {
        return std::vector<float>{System_Collections_Generic_List_1_PalvoEngine_Vector3_get_Item(c.positions, i, nullptr).x,
                                  float(System_Collections_Generic_List_1_PalvoEngine_Color32_get_Item(c.colors, i, nullptr).r),
                                  System_Collections_Generic_List_1_PalvoEngine_Vector2_get_Item(c.uv0, i, nullptr).x,
                                  System_Collections_Generic_List_1_PalvoEngine_Vector2_get_Item(c.uv1, i, nullptr).x,
                                  System_Collections_Generic_List_1_PalvoEngine_Vector3_get_Item(c.normals, i, nullptr).y,
                                  System_Collections_Generic_List_1_PalvoEngine_Vector4_get_Item(c.tangents, i, nullptr).w};
    };

    const Channels split = channels();
    PalvoEngine_CanvasRenderer_SplitUIVertexStreams(verts, split.positions, split.colors, split.uv0, split.uv1, split.normals, split.tangents, split.indices,
                                                    nullptr);
    EXPECT_EQ(fields(split, 0), (std::vector<float>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(fields(split, 1), (std::vector<float>{2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(System_Collections_Generic_List_1_PalvoEngine_Vector2_get_Item(split.uv1, 1, nullptr).y, 20.0f) << "uv1 is the second coordinate set";
    // Splitting also writes one index per vertex, each equal to its position: 0, 1. The count is
    // asserted first because reading item 1 makes sense only if it exists.
    ASSERT_EQ(System_Collections_Generic_List_1_System_Int32_get_Count(split.indices, nullptr), 2);
    EXPECT_EQ(System_Collections_Generic_List_1_System_Int32_get_Item(split.indices, 1, nullptr), 1);

    const Channels added = channels();
    // The 7 is a marker: had adding cleared the list or appended indices as splitting does, either
    // the count of 1 or this value would have changed.
    System_Collections_Generic_List_1_System_Int32_Add(added.indices, 7, nullptr);
    PalvoEngine_CanvasRenderer_AddUIVertexStream(verts, added.positions, added.colors, added.uv0, added.uv1, added.normals, added.tangents, nullptr);
    EXPECT_EQ(fields(added, 1), (std::vector<float>{2, 2, 2, 2, 2, 2}));
    ASSERT_EQ(System_Collections_Generic_List_1_System_Int32_get_Count(added.indices, nullptr), 1) << "adding leaves the indices";
    EXPECT_EQ(System_Collections_Generic_List_1_System_Int32_get_Item(added.indices, 0, nullptr), 7);

    // The indices 1, 0, 1 over the split channels: the second vertex, the first, the second.
    for (int32_t index : {0, 1})
        System_Collections_Generic_List_1_System_Int32_Add(added.indices, index, nullptr);
    // The list is 7, 0, 1 at this point, the marker followed by the two indices just added.
    // Setting item 0 to 1 replaces the marker, and with item 2 at 1 the result is 1, 0, 1.
    System_Collections_Generic_List_1_System_Int32_set_Item(added.indices, 0, 1, nullptr);
    System_Collections_Generic_List_1_System_Int32_set_Item(added.indices, 2, 1, nullptr);
    // The source list of the earlier calls is now the destination and still holds its two
    // vertices. A count of 3 afterwards shows that the contents are replaced; appending would have
    // given 5.
    PalvoEngine_CanvasRenderer_CreateUIVertexStream(verts, split.positions, split.colors, split.uv0, split.uv1, split.normals, split.tangents, added.indices,
                                                    nullptr);
    ASSERT_EQ(System_Collections_Generic_List_1_PalvoEngine_UIVertex_get_Count(verts, nullptr), 3);
    for (int32_t j = 0; j < 3; ++j)
    {
        const PalvoEngine_UIVertex v = System_Collections_Generic_List_1_PalvoEngine_UIVertex_get_Item(verts, j, nullptr);
        // Output 1 comes from index 0, the vertex with k = 1; outputs 0 and 2 come from index 1,
        // with k = 2. The expected vector uses parentheses to mean six copies of k, where braces
        // would make a list of the two values 6 and k.
        const float k = j == 1 ? 1.0f : 2.0f;
        EXPECT_EQ((std::vector<float>{v.position.x, float(v.color.r), v.uv0.x, v.uv1.x, v.normal.y, v.tangent.w}), (std::vector<float>(6, k))) << j;
    }
}

// A list that was never constructed has no items array, so its element type shows only once it
// gets one: handed as both the positions and the tangents, the array made for the positions is
// refused for the tangents instead of being written past (4-float entries into 3-float ones).
TEST_F(ManagedCanvas, AListHandedForTwoChannelsOfDifferentTypesIsNotWrittenPast)
{
    namespace ids = kovra::ids;
    using Vector3s = System_Collections_Generic_List_1_PalvoEngine_Vector3;
    using Vector2s = System_Collections_Generic_List_1_PalvoEngine_Vector2;
    auto* verts = As<System_Collections_Generic_List_1_PalvoEngine_UIVertex>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UIVertex));
    System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor(verts, MethodOf(ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor));
    // Two vertices, so that there is data to write: as tangents they need 2 x 16 = 32 bytes, while
    // an array made for two positions has room for 24.
    for (int i = 0; i < 2; ++i)
        System_Collections_Generic_List_1_PalvoEngine_UIVertex_Add(verts, PalvoEngine_UIVertex{}, nullptr);
    // Its constructor is deliberately not called, unlike those of the lists below. That leaves it
    // without an items array, so the element type cannot be checked from the list at the start of
    // the call.
    auto* shared = As<Vector3s>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector3));
    auto* normals = As<Vector3s>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector3));
    System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor(normals, MethodOf(ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor));
    auto* colors = As<System_Collections_Generic_List_1_PalvoEngine_Color32>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Color32));
    System_Collections_Generic_List_1_PalvoEngine_Color32__ctor(colors, MethodOf(ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Color32__ctor));
    auto* uv = As<Vector2s>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector2));
    System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor(uv, MethodOf(ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor));
    auto o = [](void* list) { return static_cast<System_Object*>(list); };
    // The internal method takes plain objects, which is what lets one list stand for two channels
    // of different types. Passing uv twice is no obstacle, as both channels hold Vector2; the
    // repeated Vector3 list as tangents is what gets refused.
    EXPECT_EQ(RaisedText([&] {
                  PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal(o(verts), o(shared), o(colors), o(uv), o(uv), o(normals), o(shared),
                                                                          MethodOf(ids::kMethod_PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal));
              }),
              "ArgumentException: The list's elements are not of the expected type.");
    // Normals come before tangents in the argument order, so filling channel by channel would
    // already have written here. Size and version both still 0 show that the refusal comes before
    // any data is stored.
    EXPECT_EQ(normals->_size, 0) << "nothing written";
    EXPECT_EQ(normals->_version, 0);
}

// The group's raycast answer is its blocks-raycasts flag, whatever the point and camera; the
// rectangle and pixel calls give the module's answers for the point passed.
TEST_F(ManagedCanvas, GroupsAndScreenRectanglesAnswerWhatTheModuleSays)
{
    UI::CanvasGroup* group = Add<UI::CanvasGroup>(*NewGameObject("Group"));
    for (bool blocks : {true, false})
    {
        group->SetStoredBlocksRaycasts(blocks);
        EXPECT_EQ(PalvoEngine_CanvasGroup_IsRaycastLocationValid(Wrapper<PalvoEngine_CanvasGroup>(group), PalvoEngine_Vector2{1.0f, 2.0f}, nullptr, nullptr),
                  blocks);
    }

    // An overlay canvas with its rectangle at the origin and an element 40 x 20 from (0, 0) in it.
    UI::Canvas* canvas = NewCanvas("Canvas", UI::kCanvasOverlay);
    // The cast holds because NewCanvas builds its game object through NewRect. With the pivot at
    // (0, 0), the canvas rectangle extends right and up from its origin, which keeps the element's
    // coordinates easy to follow.
    auto* canvasRect = static_cast<UI::RectTransform*>(canvas->GetGameObject().FindTransform());
    canvasRect->SetPivot(Vector2f(0, 0));
    canvasRect->SetSizeDelta(Vector2f(100, 100));
    UI::RectTransform* element = NewRect("Target", canvasRect);
    // With both anchors in the same corner the element does not stretch with its parent, so the
    // size delta set below is its actual size, 40 x 20.
    element->SetAnchorMin(Vector2f(0, 0));
    element->SetAnchorMax(Vector2f(0, 0));
    element->SetPivot(Vector2f(0, 0));
    element->SetSizeDelta(Vector2f(40, 20));
    PalvoEngine_RectTransform* rect = Managed(element);
    // The element covers x 0 to 40 and y 0 to 20. Both points have x = 30, inside; y = 10 is
    // inside and y = 40 is above the top edge, so y alone decides.
    EXPECT_TRUE(PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(rect, PalvoEngine_Vector2{30.0f, 10.0f}, nullptr, nullptr));
    EXPECT_FALSE(PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(rect, PalvoEngine_Vector2{30.0f, 40.0f}, nullptr, nullptr));
    auto* managedCanvas = Wrapper<PalvoEngine_Canvas>(canvas);
    // Each component goes to the nearest whole pixel: 10.4 down to 10 and 20.6 up to 21. One value
    // on each side of the half tells rounding from cutting off.
    const PalvoEngine_Vector2 adjusted =
        PalvoEngine_RectTransformUtility_PixelAdjustPoint_Vector2_Transform_Canvas(PalvoEngine_Vector2{10.4f, 20.6f}, rect, managedCanvas, nullptr);
    ExpectVector2(Vector2f(adjusted.x, adjusted.y), 10.0f, 21.0f, "adjusted point");
    // Moved by (0.4, 0.3) in the canvas, the rectangle snaps back onto whole pixels.
    element->SetAnchoredPosition(Vector2f(0.4f, 0.3f));
    // The result is relative to the element's pivot. In the canvas the corners (0.4, 0.3) and
    // (40.4, 20.3) round to (0, 0) and (40, 20); taking the pivot's place away again leaves a
    // minimum of (-0.4, -0.3) and the size unchanged.
    const PalvoEngine_Rect snapped = PalvoEngine_RectTransformUtility_PixelAdjustRect(rect, managedCanvas, nullptr);
    // Floats near 40 are about 4e-6 apart, so going to canvas coordinates and back can lose that
    // much. The fixed tolerance of 1e-5 allows for it, while the four-step tolerance used by
    // ExpectVector2 would be far too tight at 0.4.
    EXPECT_NEAR(snapped.m_XMin, -0.4f, 1e-5f);
    EXPECT_NEAR(snapped.m_YMin, -0.3f, 1e-5f);
    EXPECT_NEAR(snapped.m_Width, 40.0f, 1e-5f);
    EXPECT_NEAR(snapped.m_Height, 20.0f, 1e-5f);
}
}
