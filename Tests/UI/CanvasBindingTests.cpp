// The canvas module's internal calls through the runtime: properties set and read by managed code,
// object arguments and results, destroyed receivers, the vertex-stream conversions of the managed
// lists, the rect-transform calls, the text module's class record and the module's list entries.
#include <gtest/gtest.h>

#include "KovraSet/InternalCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/TextManagedClasses.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasFrame.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Mono/EngineCallTable.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "libkovra/vm/MetadataCache.h"

namespace canvas_binding_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;

using Vertices = System_Collections_Generic_List_1_PalvoEngine_UIVertex;
using Vector3s = System_Collections_Generic_List_1_PalvoEngine_Vector3;
using Vector2s = System_Collections_Generic_List_1_PalvoEngine_Vector2;
using Vector4s = System_Collections_Generic_List_1_PalvoEngine_Vector4;
using Colors = System_Collections_Generic_List_1_PalvoEngine_Color32;
using Ints = System_Collections_Generic_List_1_System_Int32;

// Shared fixture for tests that play the managed caller: they build native objects, pass the
// managed wrappers to the translated methods, then compare the result with the native object or
// with the managed list's own fields. The helpers below stand in for what managed code would do,
// so sizes and versions of lists are set or read directly.
class CanvasCalls : public EngineApiTest
{
protected:
    template<class T>
    T* Add(Palvo::GameObject& go)
    {
        // The component gets an instance ID when it is created, which the camera test needs for
        // its PPtr. It is attached before OnAfterLoad runs, so that call already finds the
        // component on its game object.
        T* component = NewObjectWithInstanceID<T>(kMemBaseObject);
        go.AddComponentInternal(component);
        component->OnAfterLoad(4);
        return component;
    }
    // Does the work of Add for canvases, with one more step: the mode is stored before the canvas
    // is attached and loaded, so both of those steps already see the final mode. With no parent
    // the canvas is a root; with another canvas's rect as parent it is nested.
    UI::Canvas* NewCanvas(const char* name, int mode, Transform* parent = nullptr)
    {
        UI::RectTransform* rect = NewRect(name, parent);
        UI::Canvas* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        canvas->SetStoredRenderMode(mode);
        rect->GetGameObject().AddComponentInternal(canvas);
        canvas->OnAfterLoad(4);
        return canvas;
    }

    // Lists made by their constructors with that capacity (a backing array of that length).
    template<class L>
    static L* NewList(int32_t type, void (*ctor)(L*, int32_t, const KovraMethodInfo*), uint32_t method, int32_t capacity)
    {
        // Allocation and construction are separate steps, as in translated managed code. The
        // compiler checks the constructor against L, but the type index and the method id are
        // plain numbers: all three must name the same list type, or the cast gives a list over the
        // wrong class.
        auto* list = reinterpret_cast<L*>(ScriptingObjectNew(kovra::vm::MetadataCache::GetClassFromTypeIndex(type)));
        ctor(list, capacity, MethodOf(method));
        return list;
    }
    // Binds the three matching names for one element type, as do the helpers after it. A capacity
    // of 0 gives a backing array too short for any vertex, which makes a later split or create
    // replace it.
    static Vertices* VertexList(int32_t capacity)
    {
        return NewList<Vertices>(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UIVertex, &System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor_Int32,
                                 ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor_Int32, capacity);
    }
    static Vector3s* Vector3List(int32_t capacity)
    {
        return NewList<Vector3s>(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector3, &System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor_Int32,
                                 ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor_Int32, capacity);
    }
    static Vector2s* Vector2List(int32_t capacity)
    {
        return NewList<Vector2s>(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector2, &System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor_Int32,
                                 ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor_Int32, capacity);
    }
    static Vector4s* Vector4List(int32_t capacity)
    {
        return NewList<Vector4s>(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector4, &System_Collections_Generic_List_1_PalvoEngine_Vector4__ctor_Int32,
                                 ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector4__ctor_Int32, capacity);
    }
    static Colors* ColorList(int32_t capacity)
    {
        return NewList<Colors>(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Color32, &System_Collections_Generic_List_1_PalvoEngine_Color32__ctor_Int32,
                               ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Color32__ctor_Int32, capacity);
    }
    static Ints* IntList(int32_t capacity)
    {
        return NewList<Ints>(ids::kType_System_Collections_Generic_List_1_System_Int32, &System_Collections_Generic_List_1_System_Int32__ctor_Int32,
                             ids::kMethod_System_Collections_Generic_List_1_System_Int32__ctor_Int32, capacity);
    }
    template<class T, class L>
    static T* Items(L* list)
    {
        // Points at element 0 of the backing array and goes past the list's own bookkeeping: _size
        // and _version stay as they are, and an index is not checked against the capacity. T must
        // be the array's element type, since sizeof(T) is the stride. Take the pointer again after
        // a call that may replace _items.
        return static_cast<T*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArray*>(list->_items), 0, sizeof(T)));
    }
    template<class L>
    static int32_t Length(L* list)
    {
        // This is the capacity, not the number of entries in use. A list made with capacity 10 and
        // holding 4 entries gives 10 here and 4 in _size.
        return ScriptingArrayLength(reinterpret_cast<ScriptingArray*>(list->_items));
    }
    // The downcast holds for game objects made through NewRect, whose transform is a
    // RectTransform. A plain game object, such as the camera's, must not be passed here.
    static UI::RectTransform& RectOf(const Palvo::Component& c) { return *static_cast<UI::RectTransform*>(c.GetGameObject().FindTransform()); }
    // The stream calls take their lists as plain objects, so the compiler no longer sees the
    // element type. The order of the arguments at each call has to be right by hand.
    static System_Object* O(void* list) { return static_cast<System_Object*>(list); }

    // Puts k into a different component of each channel, so a channel or component that is mixed
    // up shows as a wrong number. For k = 20 the position is (20, 21, 22), and normal.z, color.r,
    // uv0.x, uv1.y and tangent.w are 20.
    static PalvoEngine_UIVertex Vertex(float k)
    {
        PalvoEngine_UIVertex v{};
        v.position = {k, k + 1, k + 2};
        v.normal = {0, 0, k};
        // The red byte holds k itself, so k must stay within 0 to 255; a float outside that range
        // has no defined conversion to uint8_t.
        v.color = {static_cast<uint8_t>(k), 2, 3, 4};
        // The two uv sets carry k in opposite components, with different constants beside it.
        // Swapping uv0 and uv1 therefore cannot go unnoticed, although both are lists of the same
        // type.
        v.uv0 = {k, 0.5f};
        v.uv1 = {0.25f, k};
        v.tangent = {1, 0, 0, k};
        return v;
    }
    static void Fill(Vertices* list, int32_t n)
    {
        // Vertex i gets k = 10 (i + 1), so the first has 10 rather than 0 and differs from a
        // zeroed entry. The list needs a capacity of at least n, and n may be at most 25 for k to
        // fit the red byte.
        for (int32_t i = 0; i < n; ++i)
            Items<PalvoEngine_UIVertex>(list)[i] = Vertex(static_cast<float>(10 * (i + 1)));
        // Elements written through Items are not counted by the list, so the size is set by hand.
        // The version stays at 0, which lets a test tell a change made by a call from this setup.
        list->_size = n;
    }
};

TEST_F(CanvasCalls, EveryCallIsDeclaredAndRegistered)
{
    // The names are matched as text. Calls that pass structs appear with the INTERNAL_CALL_
    // prefix, while the tests below reach them through the unprefixed managed method, for example
    // SetColor, which takes its color by value.
    ExpectEngineCallsDeclaredAndRegistered({
        "PalvoEngine.Canvas::get_renderMode",
        "PalvoEngine.Canvas::get_isRootCanvas",
        "PalvoEngine.Canvas::get_worldCamera",
        "PalvoEngine.Canvas::get_scaleFactor",
        "PalvoEngine.Canvas::set_scaleFactor",
        "PalvoEngine.Canvas::get_referencePixelsPerUnit",
        "PalvoEngine.Canvas::set_referencePixelsPerUnit",
        "PalvoEngine.Canvas::get_pixelPerfect",
        "PalvoEngine.Canvas::get_renderOrder",
        "PalvoEngine.Canvas::get_overrideSorting",
        "PalvoEngine.Canvas::set_overrideSorting",
        "PalvoEngine.Canvas::get_sortingOrder",
        "PalvoEngine.Canvas::set_sortingOrder",
        "PalvoEngine.Canvas::get_targetDisplay",
        "PalvoEngine.Canvas::get_sortingLayerID",
        "PalvoEngine.Canvas::set_sortingLayerID",
        "PalvoEngine.Canvas::GetDefaultCanvasMaterial",
        "PalvoEngine.CanvasGroup::get_alpha",
        "PalvoEngine.CanvasGroup::set_alpha",
        "PalvoEngine.CanvasGroup::get_interactable",
        "PalvoEngine.CanvasGroup::get_blocksRaycasts",
        "PalvoEngine.CanvasGroup::get_ignoreParentGroups",
        "PalvoEngine.CanvasRenderer::INTERNAL_CALL_SetColor",
        "PalvoEngine.CanvasRenderer::INTERNAL_CALL_GetColor",
        "PalvoEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping",
        "PalvoEngine.CanvasRenderer::DisableRectClipping",
        "PalvoEngine.CanvasRenderer::set_hasPopInstruction",
        "PalvoEngine.CanvasRenderer::get_materialCount",
        "PalvoEngine.CanvasRenderer::set_materialCount",
        "PalvoEngine.CanvasRenderer::SetMaterial",
        "PalvoEngine.CanvasRenderer::set_popMaterialCount",
        "PalvoEngine.CanvasRenderer::SetPopMaterial",
        "PalvoEngine.CanvasRenderer::SetTexture",
        "PalvoEngine.CanvasRenderer::SetMesh",
        "PalvoEngine.CanvasRenderer::Clear",
        "PalvoEngine.CanvasRenderer::SplitUIVertexStreamsInternal",
        "PalvoEngine.CanvasRenderer::SplitIndiciesStreamsInternal",
        "PalvoEngine.CanvasRenderer::CreateUIVertexStreamInternal",
        "PalvoEngine.CanvasRenderer::get_cull",
        "PalvoEngine.CanvasRenderer::set_cull",
        "PalvoEngine.CanvasRenderer::get_absoluteDepth",
        "PalvoEngine.CanvasRenderer::get_hasMoved",
        "PalvoEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
        "PalvoEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
        "PalvoEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect",
    });
}

TEST_F(CanvasCalls, PropertiesSetByManagedCodeReadBack)
{
    UI::Canvas* root = NewCanvas("Root", UI::kCanvasOverlay);
    auto* managed = Wrapper<PalvoEngine_Canvas>(root);
    // The managed enum value for the overlay mode is 0; the camera test below reads 1 for the mode
    // in front of the camera.
    EXPECT_EQ(PalvoEngine_Canvas_get_renderMode(managed, nullptr), 0);
    EXPECT_TRUE(PalvoEngine_Canvas_get_isRootCanvas(managed, nullptr));
    // The setter takes an int, but the order is kept in 16 bits: 70000 - 65536 = 4464. The -3 read
    // back further down shows that these bits are signed.
    PalvoEngine_Canvas_set_sortingOrder(managed, 70000, nullptr);
    EXPECT_EQ(PalvoEngine_Canvas_get_sortingOrder(managed, nullptr), 4464) << "70000 in 16 bits";
    // 2.5 and 64 have exact float representations, so the comparisons can ask for equality instead
    // of a tolerance.
    PalvoEngine_Canvas_set_scaleFactor(managed, 2.5f, nullptr);
    EXPECT_EQ(PalvoEngine_Canvas_get_scaleFactor(managed, nullptr), 2.5f);
    PalvoEngine_Canvas_set_referencePixelsPerUnit(managed, 64.0f, nullptr);
    EXPECT_EQ(PalvoEngine_Canvas_get_referencePixelsPerUnit(managed, nullptr), 64.0f);
    PalvoEngine_Canvas_set_sortingLayerID(managed, 0, nullptr);
    EXPECT_EQ(PalvoEngine_Canvas_get_sortingLayerID(managed, nullptr), 0);
    EXPECT_FALSE(PalvoEngine_Canvas_get_pixelPerfect(managed, nullptr));
    EXPECT_EQ(PalvoEngine_Canvas_get_targetDisplay(managed, nullptr), 0);

    // A nested canvas reads its roots' values until it overrides the sorting.
    UI::Canvas* nested = NewCanvas("Nested", UI::kCanvasInWorld, &RectOf(*root));
    auto* inner = Wrapper<PalvoEngine_Canvas>(nested);
    EXPECT_FALSE(PalvoEngine_Canvas_get_isRootCanvas(inner, nullptr));
    // No scale was ever set on the nested canvas, so 2.5 can come only from the root. The sorting
    // order of 4464 is inherited in the same way.
    EXPECT_EQ(PalvoEngine_Canvas_get_scaleFactor(inner, nullptr), 2.5f);
    EXPECT_EQ(PalvoEngine_Canvas_get_sortingOrder(inner, nullptr), 4464);
    // The override has to be on before the nested canvas's own order is read back; while it is
    // off, the getter answers with the root's order.
    PalvoEngine_Canvas_set_overrideSorting(inner, true, nullptr);
    EXPECT_TRUE(PalvoEngine_Canvas_get_overrideSorting(inner, nullptr));
    PalvoEngine_Canvas_set_sortingOrder(inner, -3, nullptr);
    EXPECT_EQ(PalvoEngine_Canvas_get_sortingOrder(inner, nullptr), -3);
    // The write of -3 went to the nested canvas alone. Inheritance works on reading and does not
    // pass a value up to the root.
    EXPECT_EQ(PalvoEngine_Canvas_get_sortingOrder(managed, nullptr), 4464);

    UI::CanvasGroup* group = Add<UI::CanvasGroup>(root->GetGameObject());
    auto* managedGroup = Wrapper<PalvoEngine_CanvasGroup>(group);
    PalvoEngine_CanvasGroup_set_alpha(managedGroup, 0.25f, nullptr);
    EXPECT_EQ(PalvoEngine_CanvasGroup_get_alpha(managedGroup, nullptr), 0.25f);
    // These three flags were not set by the test, so they are the values a new group starts with:
    // interactable and blocking raycasts, and not ignoring its parent groups.
    EXPECT_TRUE(PalvoEngine_CanvasGroup_get_interactable(managedGroup, nullptr));
    EXPECT_TRUE(PalvoEngine_CanvasGroup_get_blocksRaycasts(managedGroup, nullptr));
    EXPECT_FALSE(PalvoEngine_CanvasGroup_get_ignoreParentGroups(managedGroup, nullptr));

    UI::CanvasRenderer* renderer = Add<UI::CanvasRenderer>(NewRect("Element", &RectOf(*root))->GetGameObject());
    auto* element = Wrapper<PalvoEngine_CanvasRenderer>(renderer);
    PalvoEngine_CanvasRenderer_set_materialCount(element, 2, nullptr);
    EXPECT_EQ(PalvoEngine_CanvasRenderer_get_materialCount(element, nullptr), 2);
    PalvoEngine_CanvasRenderer_set_cull(element, true, nullptr);
    EXPECT_TRUE(PalvoEngine_CanvasRenderer_get_cull(element, nullptr));
    // Quarter steps come back exactly, which rules out a color rounded to bytes on the way: 0.25
    // would be 64 of 255, or about 0.251.
    PalvoEngine_CanvasRenderer_SetColor(element, PalvoEngine_Color{0.25f, 0.5f, 0.75f, 1.0f}, nullptr);
    const PalvoEngine_Color color = PalvoEngine_CanvasRenderer_GetColor(element, nullptr);
    EXPECT_EQ(color.r, 0.25f);
    EXPECT_EQ(color.g, 0.5f);
    EXPECT_EQ(color.b, 0.75f);
    EXPECT_EQ(color.a, 1.0f);
    // The rect is given as x, y, width and height. The result is read from the native renderer,
    // because the calls offer a way to enable and disable clipping but no getter for it.
    PalvoEngine_Rect clip{1, 2, 30, 40};
    PalvoEngine_CanvasRenderer_EnableRectClipping(element, clip, nullptr);
    EXPECT_TRUE(renderer->IsClipping());
    EXPECT_EQ(renderer->GetClipRect(), Rectf(1, 2, 30, 40));
    PalvoEngine_CanvasRenderer_DisableRectClipping(element, nullptr);
    EXPECT_FALSE(renderer->IsClipping());
    // The pop instruction and the pop material count have setters without matching getters among
    // the registered calls, so the native object is asked here too.
    PalvoEngine_CanvasRenderer_set_hasPopInstruction(element, true, nullptr);
    EXPECT_TRUE(renderer->GetHasPopInstruction());
    PalvoEngine_CanvasRenderer_set_popMaterialCount(element, 1, nullptr);
    EXPECT_EQ(renderer->GetPopMaterialCount(), 1);
}

// Overlays are drawn by sorting order; a nested canvas is not in the list and reads its length.
TEST_F(CanvasCalls, RenderOrderFollowsTheSortingOrderOfOverlays)
{
    // The canvas that is drawn last is made first. If the render order followed creation instead
    // of sorting, the two results below would be swapped.
    auto* late = Wrapper<PalvoEngine_Canvas>(NewCanvas("Late", UI::kCanvasOverlay));
    PalvoEngine_Canvas_set_sortingOrder(late, 5, nullptr);
    UI::Canvas* early = NewCanvas("Early", UI::kCanvasOverlay);
    auto* managedEarly = Wrapper<PalvoEngine_Canvas>(early);
    PalvoEngine_Canvas_set_sortingOrder(managedEarly, -2, nullptr);
    // Render order is a position in the sorted list, not the sorting value: -2 and 5 become 0 and
    // 1.
    EXPECT_EQ(PalvoEngine_Canvas_get_renderOrder(managedEarly, nullptr), 0);
    EXPECT_EQ(PalvoEngine_Canvas_get_renderOrder(late, nullptr), 1);
    auto* nested = Wrapper<PalvoEngine_Canvas>(NewCanvas("Nested", UI::kCanvasInWorld, &RectOf(*early)));
    // With two overlays in the list its length is 2, and that is what the nested canvas reads, one
    // past the last valid position.
    EXPECT_EQ(PalvoEngine_Canvas_get_renderOrder(nested, nullptr), 2);
}

TEST_F(CanvasCalls, ANestedCanvasReturnsItsTopRootsCamera)
{
    Palvo::GameObject* eye = NewGameObject("Eye");
    Camera* camera = Add<Camera>(*eye);
    UI::Canvas* root = NewCanvas("Root", UI::kCanvasInFrontOfCamera);
    PPtr<Camera> reference;
    // The canvas refers to its camera through an instance ID, not through a pointer. The camera
    // must therefore have been made with an ID, as Add does.
    reference.SetInstanceID(camera->GetInstanceID());
    root->SetCameraReference(reference);
    UI::Canvas* nested = NewCanvas("Nested", UI::kCanvasInWorld, &RectOf(*root));
    // Two levels of nesting tell the top root from the direct parent. Only the root has a camera,
    // so the search must go from Deeper past Nested up to Root.
    UI::Canvas* deeper = NewCanvas("Deeper", UI::kCanvasInWorld, &RectOf(*nested));
    // Compares managed objects by identity: the call must return the very wrapper that already
    // belongs to this camera, not a second one for the same native object.
    EXPECT_EQ(PalvoEngine_Canvas_get_worldCamera(Wrapper<PalvoEngine_Canvas>(deeper), nullptr), Wrapper<PalvoEngine_Camera>(camera));
    // Deeper stores the in-world mode, yet it reads 1, the mode of the root in front of the
    // camera. The render mode is inherited like the camera.
    EXPECT_EQ(PalvoEngine_Canvas_get_renderMode(Wrapper<PalvoEngine_Canvas>(deeper), nullptr), 1);
    UI::Canvas* alone = NewCanvas("Alone", UI::kCanvasOverlay);
    EXPECT_EQ(PalvoEngine_Canvas_get_worldCamera(Wrapper<PalvoEngine_Canvas>(alone), nullptr), nullptr) << "none gives null";
}

TEST_F(CanvasCalls, SetTextureNullClearsTheIdAndTheAlphaOnlyFlag)
{
    UI::CanvasRenderer* renderer = Add<UI::CanvasRenderer>(NewRect("Element")->GetGameObject());
    Texture2D* mask = NewObjectWithInstanceID<Texture2D>(kMemBaseObject);
    mask->ResetToDefaults();
    // The rest of the test depends on the texture being alpha only, so a failed initialisation
    // ends it here.
    ASSERT_TRUE(mask->InitTexture(4, 4, 1, 0, 1, 1, nullptr)) << "format 1: alpha only";
    auto* element = Wrapper<PalvoEngine_CanvasRenderer>(renderer);
    // No device here gives the texture no id: the flag alone tells that it was taken.
    PalvoEngine_CanvasRenderer_SetTexture(element, Wrapper<PalvoEngine_Texture>(mask), nullptr);
    // The expected ID is taken from the mask itself, so the line holds with or without a graphics
    // device.
    EXPECT_EQ(renderer->GetTextureID(), static_cast<uint32_t>(mask->GetTextureID()));
    EXPECT_TRUE(renderer->IsAlphaOnlyTexture());
    // A null texture is a valid argument and not an error. It has to reset both the ID and the
    // flag, or the renderer would go on treating the missing texture as alpha only.
    PalvoEngine_CanvasRenderer_SetTexture(element, nullptr, nullptr);
    EXPECT_EQ(renderer->GetTextureID(), 0u);
    EXPECT_FALSE(renderer->IsAlphaOnlyTexture());
}

TEST_F(CanvasCalls, EveryInstanceCallOnADestroyedRendererRaisesNullReference)
{
    UI::CanvasRenderer* renderer = Add<UI::CanvasRenderer>(NewRect("Element")->GetGameObject());
    // The wrapper is fetched while the renderer is still alive. After the destruction the managed
    // object remains and can still be passed, but has no native renderer behind it, which is the
    // case under test.
    auto* e = Wrapper<PalvoEngine_CanvasRenderer>(renderer);
    DestroyObjectImmediate(renderer);
    PalvoEngine_Rect clip{0, 0, 1, 1};
    // Each lambda has a type of its own, so they are stored as std::function to share one array.
    // The last two entries pass a null receiver instead of a destroyed one and must raise the same
    // exception. Null arguments, as in SetTexture, do not matter here, since the receiver already
    // fails.
    const std::function<void()> calls[] = {
        [&] { PalvoEngine_CanvasRenderer_SetColor(e, PalvoEngine_Color{1, 1, 1, 1}, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_GetColor(e, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_EnableRectClipping(e, clip, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_DisableRectClipping(e, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_set_hasPopInstruction(e, true, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_get_materialCount(e, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_set_materialCount(e, 1, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_SetMaterial_Material_Int32(e, nullptr, 0, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_set_popMaterialCount(e, 1, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_SetPopMaterial(e, nullptr, 0, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_SetTexture(e, nullptr, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_SetMesh(e, nullptr, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_Clear(e, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_get_cull(e, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_set_cull(e, true, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_get_absoluteDepth(e, nullptr); },
        [&] { PalvoEngine_CanvasRenderer_get_hasMoved(e, nullptr); },
        [&] { PalvoEngine_Canvas_get_renderMode(nullptr, nullptr); },
        [&] { PalvoEngine_CanvasGroup_get_alpha(nullptr, nullptr); },
    };
    int i = 0;
    for (const auto& call : calls)
    {
        const Raised raised = RaisedBy(call);
        // The index printed on failure is the position in the array above, counted from 0.
        EXPECT_EQ(raised.className, "NullReferenceException") << i;
        // The exception carries an empty message, so this checks for exactly that and not for some
        // default text.
        EXPECT_EQ(raised.message, "") << i;
        ++i;
    }
}

TEST_F(CanvasCalls, SplittingAnEmptyListEmptiesEveryChannelAndBumpsItsVersion)
{
    Vertices* verts = VertexList(0);
    Vector3s* positions = Vector3List(3);
    Colors* colors = ColorList(3);
    Vector2s* uv0 = Vector2List(0);
    Vector2s* uv1 = Vector2List(0);
    Vector3s* normals = Vector3List(0);
    Vector4s* tangents = Vector4List(0);
    // Sizes are set by hand to make two channels non-empty, and to different lengths, before the
    // call. Both stay within the capacity of 3.
    positions->_size = 3;
    colors->_size = 2;
    const int32_t before = positions->_version;
    PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal(O(verts), O(positions), O(colors), O(uv0), O(uv1), O(normals), O(tangents), nullptr);
    for (int32_t size : {positions->_size, colors->_size, uv0->_size, uv1->_size, normals->_size, tangents->_size})
        EXPECT_EQ(size, 0);
    // Managed lists use the version to notice changes during enumeration, so emptying a list must
    // count as a change. The whole split adds one, not one per removed entry.
    EXPECT_EQ(positions->_version, before + 1);
    // This list was empty already and still goes from 0 to 1: the bump does not depend on whether
    // the size changed.
    EXPECT_EQ(tangents->_version, 1);
}

TEST_F(CanvasCalls, SplitKeepsAnArrayWithRoomAndReplacesAShortOneByExactlyN)
{
    Vertices* verts = VertexList(4);
    Fill(verts, 4);
    // The capacities cover the cases for n = 4: positions has room to spare, uv0 and tangents fit
    // exactly, colors and normals are too short, and uv1 has nothing.
    Vector3s* positions = Vector3List(10);
    // Kept to prove by address that the array with room is reused; an equal length alone would not
    // show it.
    KovraArray* roomy = positions->_items;
    Colors* colors = ColorList(2);
    Vector2s* uv0 = Vector2List(4);
    Vector2s* uv1 = Vector2List(0);
    Vector3s* normals = Vector3List(1);
    Vector4s* tangents = Vector4List(4);
    PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal(O(verts), O(positions), O(colors), O(uv0), O(uv1), O(normals), O(tangents), nullptr);
    EXPECT_EQ(positions->_items, roomy);
    EXPECT_EQ(Length(positions), 10);
    // The short arrays of 2, 0 and 1 entries are replaced by arrays of exactly 4, with no spare
    // room for later additions.
    EXPECT_EQ(Length(colors), 4);
    EXPECT_EQ(Length(uv1), 4);
    EXPECT_EQ(Length(normals), 4);
    // The size is n even where the array is longer: positions has 4 entries in an array of 10.
    EXPECT_EQ(positions->_size, 4);
    EXPECT_EQ(colors->_size, 4);
    // Vertex i holds k = 10 (i + 1).
    EXPECT_EQ(Items<PalvoEngine_Vector3>(positions)[2].y, 31.0f);
    // Vertex 3 has k = 40, which lands in red, while alpha keeps the constant 4 and so shows that
    // the byte order survived.
    EXPECT_EQ(Items<PalvoEngine_Color32>(colors)[3].r, 40);
    EXPECT_EQ(Items<PalvoEngine_Color32>(colors)[3].a, 4);
    EXPECT_EQ(Items<PalvoEngine_Vector2>(uv0)[1].x, 20.0f);
    EXPECT_EQ(Items<PalvoEngine_Vector2>(uv1)[1].y, 20.0f);
    EXPECT_EQ(Items<PalvoEngine_Vector3>(normals)[0].z, 10.0f);
    EXPECT_EQ(Items<PalvoEngine_Vector4>(tangents)[3].w, 40.0f);

    Ints* indices = IntList(2);
    PalvoEngine_CanvasRenderer_SplitIndiciesStreamsInternal(O(verts), O(indices), nullptr);
    // Checked with ASSERT because the loop below reads four elements without a bounds check of its
    // own.
    ASSERT_EQ(indices->_size, 4);
    EXPECT_EQ(Length(indices), 4);
    // The vertices of a stream are already laid out one after another, so the index of vertex i is
    // simply i.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Items<int32_t>(indices)[i], i);
}

TEST_F(CanvasCalls, SixIndicesOverFourPositionsMakeSixVerticesAndSplitBack)
{
    // Channels of 4 entries made by splitting 4 vertices.
    Vertices* four = VertexList(4);
    Fill(four, 4);
    Vector3s* positions = Vector3List(0);
    Colors* colors = ColorList(0);
    Vector2s* uv0 = Vector2List(0);
    Vector2s* uv1 = Vector2List(0);
    Vector3s* normals = Vector3List(0);
    Vector4s* tangents = Vector4List(0);
    PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal(O(four), O(positions), O(colors), O(uv0), O(uv1), O(normals), O(tangents), nullptr);
    Ints* indices = IntList(6);
    // Two triangles over four corners, with corners 0 and 2 used twice. This is what makes the
    // created stream longer than its channels.
    const int32_t quad[6] = {0, 1, 2, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i)
        Items<int32_t>(indices)[i] = quad[i];
    indices->_size = 6;

    Vertices* made = VertexList(0);
    PalvoEngine_CanvasRenderer_CreateUIVertexStreamInternal(O(made), O(positions), O(colors), O(uv0), O(uv1), O(normals), O(tangents), O(indices), nullptr);
    // One vertex is made per index, not per position: six indices over four positions give six
    // vertices.
    ASSERT_EQ(made->_size, 6);
    EXPECT_EQ(Length(made), 6);
    // The version rises once for the whole call, not once for each vertex added.
    EXPECT_EQ(made->_version, 1);
    // Fetched after the call, because the list began with an empty array that the call had to
    // replace.
    const PalvoEngine_UIVertex* v = Items<PalvoEngine_UIVertex>(made);
    // Expected k for each output vertex is 10 (quad[j] + 1). For j = 4 the index is 3, which gives
    // 40; for j = 5 the index is 0, which gives 10 again.
    const float k[6] = {10, 20, 30, 30, 40, 10};
    for (int32_t j = 0; j < 6; ++j)
    {
        EXPECT_EQ(v[j].position.x, k[j]) << j;
        EXPECT_EQ(v[j].normal.z, k[j]) << j;
        EXPECT_EQ(v[j].color.r, static_cast<uint8_t>(k[j])) << j;
        EXPECT_EQ(v[j].uv0.x, k[j]) << j;
        EXPECT_EQ(v[j].uv1.y, k[j]) << j;
        EXPECT_EQ(v[j].tangent.w, k[j]) << j;
    }

    // Split again: six entries per channel and indices 0 to 5.
    PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal(O(made), O(positions), O(colors), O(uv0), O(uv1), O(normals), O(tangents), nullptr);
    // The same channel lists are reused: their arrays of 4 are now too short for 6 entries and
    // have to be replaced.
    EXPECT_EQ(positions->_size, 6);
    EXPECT_EQ(tangents->_size, 6);
    // Vertex 5 was made from index 0, so it repeats the first position's x of 10.
    EXPECT_EQ(Items<PalvoEngine_Vector3>(positions)[5].x, 10.0f);
    // Splitting does not bring back the shared corners. The indices become 0 to 5 instead of 0, 1,
    // 2, 2, 3, 0, and the repeated vertices stay separate.
    PalvoEngine_CanvasRenderer_SplitIndiciesStreamsInternal(O(made), O(indices), nullptr);
    ASSERT_EQ(indices->_size, 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Items<int32_t>(indices)[i], i);
}

TEST_F(CanvasCalls, BadListsRaiseBeforeAnythingIsWritten)
{
    Vertices* four = VertexList(4);
    Fill(four, 4);
    Vector3s* positions = Vector3List(0);
    Colors* colors = ColorList(0);
    Vector2s* uv0 = Vector2List(0);
    Vector2s* uv1 = Vector2List(0);
    Vector3s* normals = Vector3List(0);
    Vector4s* tangents = Vector4List(0);
    Ints* indices = IntList(1);

    // The null list comes after several valid ones. If each list were checked only when its turn
    // to be filled came, positions would already hold four entries when the exception is raised.
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal(O(four), O(positions), O(colors), O(uv0), nullptr, O(normals), O(tangents), nullptr); })
                  .className,
              "ArgumentNullException");
    EXPECT_EQ(positions->_size, 0) << "nothing written";
    // The version also shows that positions was not emptied first, which the size of 0 could not
    // tell apart from its starting state.
    EXPECT_EQ(positions->_version, 0);
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_CanvasRenderer_SplitIndiciesStreamsInternal(O(four), nullptr, nullptr); }).className, "ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_CanvasRenderer_SplitIndiciesStreamsInternal(nullptr, O(indices), nullptr); }).className, "ArgumentNullException");
    EXPECT_EQ(indices->_version, 0);
    // Here the filled vertex list is the output. That its size is still 4 afterwards shows that
    // the null tangents are found before the output is cleared.
    EXPECT_EQ(RaisedBy([&] {
                  PalvoEngine_CanvasRenderer_CreateUIVertexStreamInternal(O(four), O(positions), O(colors), O(uv0), O(uv1), O(normals), nullptr, O(indices), nullptr);
              }).className,
              "ArgumentNullException");
    EXPECT_EQ(four->_size, 4);

    // Index 7 over channels of 4.
    PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal(O(four), O(positions), O(colors), O(uv0), O(uv1), O(normals), O(tangents), nullptr);
    // The index array has just one element, so the size is set to 1 afterwards. The channels were
    // filled first, so that 7 fails against their length of 4 and not against empty lists.
    Items<int32_t>(indices)[0] = 7;
    indices->_size = 1;
    Vertices* made = VertexList(0);
    EXPECT_EQ(RaisedBy([&] {
                  PalvoEngine_CanvasRenderer_CreateUIVertexStreamInternal(O(made), O(positions), O(colors), O(uv0), O(uv1), O(normals), O(tangents), O(indices), nullptr);
              }).className,
              "ArgumentOutOfRangeException");
    // An untouched size and version show that the index is checked before the output list is
    // resized or written.
    EXPECT_EQ(made->_size, 0);
    EXPECT_EQ(made->_version, 0);
}

TEST_F(CanvasCalls, RectCallsWithoutObjects)
{
    // Missing objects are not errors for these static calls, unlike a missing receiver: no
    // exception is raised, and each call returns a neutral result.
    EXPECT_FALSE(PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(nullptr, PalvoEngine_Vector2{0, 0}, nullptr, nullptr));
    const PalvoEngine_Rect r = PalvoEngine_RectTransformUtility_PixelAdjustRect(nullptr, nullptr, nullptr);
    EXPECT_EQ(r.m_XMin, 0.0f);
    EXPECT_EQ(r.m_YMin, 0.0f);
    EXPECT_EQ(r.m_Width, 0.0f);
    EXPECT_EQ(r.m_Height, 0.0f);
    const PalvoEngine_Vector2 p =
        PalvoEngine_RectTransformUtility_PixelAdjustPoint_Vector2_Transform_Canvas(PalvoEngine_Vector2{10.4f, 20.6f}, nullptr, nullptr, nullptr);
    // Without an element and a canvas there is nothing to snap to, so the point is returned
    // unrounded.
    EXPECT_EQ(p.x, 10.4f);
    EXPECT_EQ(p.y, 20.6f);
}

TEST_F(CanvasCalls, RectCallsReachTheModule)
{
    UI::Canvas* canvas = NewCanvas("Canvas", UI::kCanvasOverlay);
    UI::RectTransform& canvasRect = RectOf(*canvas);
    // Pivots and anchors at the lower left corner keep the numbers simple: the element spans 0 to
    // 40 across and 0 to 20 upwards, and the points below can be read against these edges
    // directly.
    canvasRect.SetPivot(Vector2f(0, 0));
    canvasRect.SetSizeDelta(Vector2f(100, 100));
    UI::RectTransform* element = NewRect("Element", &canvasRect);
    element->SetAnchorMin(Vector2f(0, 0));
    element->SetAnchorMax(Vector2f(0, 0));
    element->SetPivot(Vector2f(0, 0));
    element->SetAnchoredPosition(Vector2f(0, 0));
    element->SetSizeDelta(Vector2f(40, 20));
    auto* managedCanvas = Wrapper<PalvoEngine_Canvas>(canvas);
    auto* managedElement = Wrapper<PalvoEngine_RectTransform>(element);

    const PalvoEngine_Vector2 p =
        PalvoEngine_RectTransformUtility_PixelAdjustPoint_Vector2_Transform_Canvas(PalvoEngine_Vector2{10.4f, 20.6f}, managedElement, managedCanvas, nullptr);
    // Each coordinate goes to the nearest whole pixel, 10.4 down to 10 and 20.6 up to 21. This
    // happens although a canvas made by NewCanvas reads pixelPerfect as false, so the call does
    // not depend on that flag.
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.y, 21.0f);
    const PalvoEngine_Rect r = PalvoEngine_RectTransformUtility_PixelAdjustRect(managedElement, managedCanvas, nullptr);
    // Width and height are whole numbers already, so the adjustment leaves them at 40 and 20.
    EXPECT_EQ(r.m_Width, 40.0f);
    EXPECT_EQ(r.m_Height, 20.0f);
    // The far corner counts as inside, while 40.01 is already outside. The last argument before
    // the method is the camera, and none is given here.
    EXPECT_TRUE(PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(managedElement, PalvoEngine_Vector2{40, 20}, nullptr, nullptr));
    EXPECT_FALSE(PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(managedElement, PalvoEngine_Vector2{40.01f, 20}, nullptr, nullptr));

    // A destroyed canvas is none: the point comes back as it was.
    DestroyObjectImmediate(canvas);
    const PalvoEngine_Vector2 kept =
        PalvoEngine_RectTransformUtility_PixelAdjustPoint_Vector2_Transform_Canvas(PalvoEngine_Vector2{10.4f, 20.6f}, managedElement, managedCanvas, nullptr);
    EXPECT_EQ(kept.x, 10.4f);
    EXPECT_EQ(kept.y, 20.6f);
}

TEST_F(CanvasCalls, TheModulesThreeEntriesAreInTheirLists)
{
    // Startup runs before the lists are examined, so they are looked at in the state the player
    // loop works with. The shutdown at the end balances it, so later tests do not start with the
    // modules still started.
    RunModuleStartupCallbacks();
    const ModuleCallbacks& callbacks = GetModuleCallbacks();
    // Counts entries by function address. Comparing the count with 1 catches a missing
    // registration and a double one alike.
    auto entries = [](const CallbackArray<ModuleCallback>& list) {
        int n = 0;
        for (uint32_t i = 0; i < list.count; ++i)
            n += list.functions[i] == &UI::CanvasModuleCallback ? 1 : 0;
        return n;
    };
    // One and the same function serves three lists, so its presence in one of them says nothing
    // about the others.
    EXPECT_EQ(entries(callbacks.startup), 1);
    EXPECT_EQ(entries(callbacks.shutdown), 1);
    EXPECT_EQ(entries(callbacks.oneTimeInitialize), 1);
    EXPECT_EQ(entries(callbacks.unused), 0);
    RunModuleShutdownCallbacks();
}

TEST_F(CanvasCalls, TheTextClassRecordFindsItsClassesAndIsRefilled)
{
    // Lines logged during the fixture's setup are dropped, so the check for an empty log below
    // covers the reading of the record alone.
    LoggedLines().clear();
    const TextManagedClasses& classes = TextManagedClasses::Get();
    // Compared with a fresh lookup by name, which shows that the field holds the right class and
    // not merely some class.
    EXPECT_EQ(classes.uiVertex, FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "UIVertex"));
    EXPECT_NE(classes.uiVertex, nullptr);
    EXPECT_NE(classes.uiCharInfo, nullptr);
    EXPECT_NE(classes.uiLineInfo, nullptr);
    EXPECT_NE(classes.textGenerator, nullptr);
    EXPECT_NE(classes.invokeTextureRebuilt, nullptr);
    EXPECT_EQ(classes.characterInfo, nullptr) << "no class of that name";
    EXPECT_TRUE(LoggedLines().empty()) << "a missing class is missed quietly";
    // Clearing the caches stands for a reload of the managed side. The record has to be read
    // through Get again afterwards, and the lookup on the next lines must agree with what it then
    // holds.
    ClearScriptingCaches();
    const TextManagedClasses& again = TextManagedClasses::Get();
    EXPECT_EQ(again.uiVertex, FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "UIVertex"));
    EXPECT_NE(again.invokeTextureRebuilt, nullptr);
}
}  // namespace canvas_binding_tests

namespace canvas_binding_tests
{
// Without the engine assembly nothing of the record is found: the classes quietly, the font's
// method with one message however often the record is read.
class TextClassesWithoutTheEngine : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        // The base setup has to come first, because the manager is loaded into the scripting host
        // it prepares.
        ScriptingHostTest::SetUp();
        // The load may fill the record already (its refill is registered once a test read it).
        LoadManager({"ScriptTests.dll"});
    }
};

TEST_F(TextClassesWithoutTheEngine, MissingClassesAreNullAndTheMissingMethodIsLoggedOnce)
{
    // Get returns a usable record even when nothing could be found, so callers have to check the
    // single fields for null.
    const TextManagedClasses& classes = TextManagedClasses::Get();
    EXPECT_EQ(classes.uiVertex, nullptr);
    EXPECT_EQ(classes.textGenerator, nullptr);
    EXPECT_EQ(classes.invokeTextureRebuilt, nullptr);
    // A second read with nothing changed in between. If a failed lookup were tried again on each
    // read, this would add a second message.
    TextManagedClasses::Get();
    int messages = 0;
    // The log is not cleared beforehand, since the load in SetUp may already have written the
    // message. Filtering by the method's name keeps other lines from that load out of the count.
    for (const LoggedLine& line : LoggedLines())
        if (line.message.find("InvokeTextureRebuilt_Internal") != std::string::npos)
        {
            EXPECT_EQ(line.message, "Unable to find method InvokeTextureRebuilt_Internal in [PalvoEngine.dll]PalvoEngine.Font");
            ++messages;
        }
    // Exactly one message over the load and both reads: none would hide the missing method, and
    // more would repeat it with every use of the record.
    EXPECT_EQ(messages, 1);
}
}  // namespace canvas_binding_tests
