// Masking through the runtime on real objects: the counted stencil materials, the stencil masks'
// depths and materials, the maskable graphics below them, and the rectangle masks' clipping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_mask_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Lines = std::vector<std::string>;
using Entry = PalvoEngine_UI_StencilMaterialEntry;
using palvo_ui::IsLive;

constexpr int32_t kKeep = 0, kZero = 1, kReplace = 2, kEqual = 3, kAlways = 8;

// The UI shader's six stencil properties, its colour mask and alpha clip, with their defaults; the
// materials carry them in their own property sheets (the tests run without a graphics device).
const std::vector<std::pair<const char*, float>> kStencilProperties = {
    {"_StencilCompare", 8}, {"_StencilRef", 0}, {"_StencilPass", 0}, {"_StencilWriteMask", 255}, {"_StencilReadMask", 255}, {"_ColorWriteMask", 15}, {"_UseAlphaClip", 0},
};

class UIMasks : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        PalvoEngine_UI_StencilMaterial_ClearAll(nullptr);
        Frame();
        Dispatched().clear();
        canvas = NewCanvas("UI");
        canvasRect = static_cast<UI::RectTransform*>(ListenerObject(canvas).FindTransform());
        base = NewMaterial("Base");
    }
    void TearDown() override
    {
        PalvoEngine_UI_StencilMaterial_ClearAll(nullptr);
        UITest::TearDown();
    }

    static PalvoEngine_Material* NewMaterial(const char* name, const char* without = "")
    {
        Material* material = Material::CreateMaterialObject(4, kMemBaseObject);
        material->SetName(name);
        for (const auto& [property, value] : kStencilProperties)
            if (std::string(property) != without) material->SetFloat(FastPropertyName::FromString(property), value);
        return reinterpret_cast<PalvoEngine_Material*>(GetOrCreateManagedWrapper(material));
    }
    static Material& Native(PalvoEngine_Material* m) { return *static_cast<Material*>(ScriptingObjectGetCachedPtr(m)); }
    static float Property(PalvoEngine_Material* m, const char* name) { return Native(m).GetFloat(FastPropertyName::FromString(name)); }

    static PalvoEngine_Material* Add(PalvoEngine_Material* m, int32_t id, int32_t op, int32_t compare, int32_t colour, int32_t read = 255, int32_t write = 255)
    {
        return PalvoEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask_Int32_Int32(m, id, op, compare, colour, read, write, nullptr);
    }
    static void Remove(PalvoEngine_Material* m) { PalvoEngine_UI_StencilMaterial_Remove(m, nullptr); }

    static System_Collections_Generic_List_1_System_Object* Entries()
    {
        auto* statics = StaticFields<PalvoEngine_UI_StencilMaterial_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_StencilMaterial));
        return reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(statics->m_List);
    }
    static int32_t EntryCount() { return Entries()->_size; }
    static Entry* EntryOf(PalvoEngine_Material* m)
    {
        for (int32_t i = 0; i < EntryCount(); ++i)
        {
            auto* e = reinterpret_cast<Entry*>(System_Collections_Generic_List_1_System_Object_get_Item(Entries(), i, nullptr));
            if (e->customMaterial == m) return e;
        }
        return nullptr;
    }
    // ref, operation, comparison, read mask, write mask, colour mask.
    static std::vector<int32_t> Settings(PalvoEngine_Material* m)
    {
        Entry* e = EntryOf(m);
        if (!e) return {};
        return {e->stencilId, e->operation, e->compareFunction, e->readMask, e->writeMask, e->colorMask};
    }

    // An image on a rect (anchors and pivot at the corner) under `parent` (the canvas by default),
    // with its canvas renderer and the test's base material.
    PalvoEngine_UI_Image* NewImage(const char* name, Transform* parent = nullptr, bool withMask = false)
    {
        UI::RectTransform* rect = NewRect(name, parent ? parent : canvasRect);
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(0, 0));
        rect->SetPivot(Vector2f(0, 0));
        rect->SetSizeDelta(Vector2f(100, 100));
        auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
        rect->GetGameObject().AddComponentInternal(renderer);
        renderer->OnAfterLoad(4);
        auto* image = reinterpret_cast<PalvoEngine_UI_Image*>(NewScript(rect->GetGameObject(), "Image", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        PalvoEngine_UI_Graphic_set_material(image, base, nullptr);
        if (withMask) NewScript(rect->GetGameObject(), "Mask", "PalvoEngine.UI.dll", "PalvoEngine.UI");
        return image;
    }
    static Transform* TransformOf(void* component) { return static_cast<Transform*>(ListenerObject(component).FindTransform()); }
    static PalvoEngine_UI_Mask* MaskOf(void* component)
    {
        Palvo::GameObject& go = ListenerObject(component);
        for (int32_t i = 0; i < go.GetComponentCount(); ++i)
        {
            auto* behaviour = dynamic_cast<MonoBehaviour*>(&go.GetComponentAtIndex(i));
            if (behaviour && behaviour->GetInstance() && behaviour->GetInstance()->klass == ClassOf(ids::kType_PalvoEngine_UI_Mask))
                return reinterpret_cast<PalvoEngine_UI_Mask*>(behaviour->GetInstance());
        }
        return nullptr;
    }
    static void SetEnabled(void* component, bool enabled)
    {
        static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(static_cast<ScriptingObject*>(component)))->SetEnabled(enabled);
    }
    static PalvoEngine_Material* Rendering(void* graphic)
    {
        return PalvoEngine_UI_Graphic_get_materialForRendering(static_cast<PalvoEngine_UI_Graphic*>(graphic), nullptr);
    }
    static UI::CanvasRenderer* RendererOf(void* component)
    {
        return static_cast<UI::CanvasRenderer*>(ListenerObject(component).FindComponentOfClass(UI::CanvasRenderer::kClassID));
    }

    PalvoEngine_Canvas* canvas = nullptr;
    UI::RectTransform* canvasRect = nullptr;
    PalvoEngine_Material* base = nullptr;
};

// Only an id of 0 or less together with all four channels skips creation; the base material
// handed back to Remove matches no entry.
TEST_F(UIMasks, TheCacheHandsBackTheBaseWhenNoStencilIsNeeded)
{
    EXPECT_EQ(Add(base, 0, kKeep, kAlways, 15), base);
    EXPECT_EQ(Add(base, -3, kReplace, kEqual, 15), base);
    EXPECT_EQ(EntryCount(), 0);
    Remove(base);
    EXPECT_TRUE(IsLive(base));

    PalvoEngine_Material* colourless = Add(base, 0, kKeep, kAlways, 0);
    ASSERT_NE(colourless, base);
    EXPECT_EQ(EntryCount(), 1);
    EXPECT_EQ(Property(colourless, "_ColorWriteMask"), 0.0f);
    EXPECT_EQ(Add(nullptr, 1, kReplace, kAlways, 15), nullptr);
}

// A new material is a copy of the base with the settings in its properties and a name that lists
// them; equal requests share it, the second Remove destroys it.
TEST_F(UIMasks, EqualRequestsShareOneCountedMaterial)
{
    PalvoEngine_Material* a = Add(base, 1, kReplace, kAlways, 15);
    ASSERT_NE(a, base);
    EXPECT_EQ(Property(a, "_StencilRef"), 1.0f);
    EXPECT_EQ(Property(a, "_StencilPass"), 2.0f);
    EXPECT_EQ(Property(a, "_StencilCompare"), 8.0f);
    EXPECT_EQ(Property(a, "_StencilReadMask"), 255.0f);
    EXPECT_EQ(Property(a, "_StencilWriteMask"), 255.0f);
    EXPECT_EQ(Property(a, "_ColorWriteMask"), 15.0f);
    EXPECT_EQ(Property(a, "_UseAlphaClip"), 1.0f);
    EXPECT_EQ(Native(a).GetName(), std::string("Stencil Id:1, Op:Replace, Comp:Always, WriteMask:255, ReadMask:255, ColorMask:All, AlphaClip:True (Base)"));
    EXPECT_EQ(Native(a).GetHideFlags(), 61);

    PalvoEngine_Material* b = Add(base, 1, kReplace, kAlways, 15);
    EXPECT_EQ(b, a);
    EXPECT_EQ(EntryCount(), 1);
    EXPECT_EQ(EntryOf(a)->referenceCount, 2);
    Remove(a);
    EXPECT_EQ(EntryOf(a)->referenceCount, 1);
    Remove(a);
    EXPECT_EQ(EntryCount(), 0);
    Frame();
    EXPECT_FALSE(IsLive(a));
    Remove(a);
    EXPECT_EQ(EntryCount(), 0);
}

TEST_F(UIMasks, ReadMaskOrColourMaskAloneMakeAnotherMaterial)
{
    PalvoEngine_Material* first = Add(base, 1, kKeep, kEqual, 15, 1, 0);
    EXPECT_NE(Add(base, 1, kKeep, kEqual, 15, 3, 0), first);
    EXPECT_NE(Add(base, 1, kKeep, kEqual, 0, 1, 0), first);
    EXPECT_EQ(Add(base, 1, kKeep, kEqual, 15, 1, 0), first);
    EXPECT_EQ(EntryCount(), 3);
}

// Alpha clip only where a passing pixel writes something.
TEST_F(UIMasks, AlphaClipNeedsAnOperationAndAWriteMask)
{
    struct Case
    {
        int32_t op, write;
        bool clip;
    } cases[] = {{kKeep, 255, false}, {kReplace, 0, false}, {kReplace, 255, true}, {kZero, 1, true}};
    for (const Case& c : cases)
    {
        PalvoEngine_Material* m = Add(base, 2, c.op, kAlways, 15, 255, c.write);
        ASSERT_NE(EntryOf(m), nullptr);
        EXPECT_EQ(EntryOf(m)->useAlphaClip, c.clip) << c.op << " " << c.write;
        EXPECT_EQ(Property(m, "_UseAlphaClip"), c.clip ? 1.0f : 0.0f) << c.op << " " << c.write;
    }
}

TEST_F(UIMasks, ABaseWithoutTheWriteMaskIsRefusedWithAWarning)
{
    PalvoEngine_Material* plain = NewMaterial("Plain", "_StencilWriteMask");
    EXPECT_EQ(Add(plain, 1, kReplace, kAlways, 15), plain);
    EXPECT_EQ(EntryCount(), 0);
    EXPECT_EQ(Dispatched(), (Lines{"2 Material Plain has no _StencilWriteMask property"}));
}

// Canvas > A (mask) > B (mask) > C: C tests the low two bits; B writes bit 1 where bit 0 is set
// and restores bit 0 after its children; A writes bit 0 and clears after its children.
TEST_F(UIMasks, NestedMasksWriteAndTestTheirBits)
{
    PalvoEngine_UI_Image* a = NewImage("A", nullptr, true);
    PalvoEngine_UI_Image* b = NewImage("B", TransformOf(a), true);
    PalvoEngine_UI_Image* c = NewImage("C", TransformOf(b));

    PalvoEngine_Material* testing = Rendering(c);
    EXPECT_EQ(Settings(testing), (std::vector<int32_t>{3, kKeep, kEqual, 3, 0, 15}));

    PalvoEngine_Material* writeB = Rendering(b);
    EXPECT_EQ(Settings(writeB), (std::vector<int32_t>{3, kReplace, kEqual, 1, 3, 15}));
    PalvoEngine_UI_Mask* maskB = MaskOf(b);
    ASSERT_NE(maskB, nullptr);
    EXPECT_EQ(Settings(maskB->m_StencilRestoreMaterial), (std::vector<int32_t>{1, kReplace, kEqual, 1, 3, 0}));

    PalvoEngine_UI_Mask_set_showMaskGraphic(MaskOf(a), false, nullptr);
    PalvoEngine_Material* writeA = Rendering(a);
    EXPECT_EQ(Settings(writeA), (std::vector<int32_t>{1, kReplace, kAlways, 255, 255, 0}));
    EXPECT_EQ(Settings(MaskOf(a)->m_StencilRestoreMaterial), (std::vector<int32_t>{1, kZero, kAlways, 255, 255, 0}));

    // A graphic carrying its own mask gets no testing material from itself.
    EXPECT_EQ(PalvoEngine_UI_MaskableGraphic_GetModifiedMaterial(b, base, nullptr), base);

    // Asking again keeps one reference each.
    Rendering(c);
    EXPECT_EQ(EntryOf(testing)->referenceCount, 1);

    // Disabling releases the testing material.
    SetEnabled(c, false);
    EXPECT_EQ(EntryOf(testing), nullptr);
}

// A disabled mask does not count; masks above a canvas with its own sorting do not count.
TEST_F(UIMasks, DepthSkipsDisabledMasksAndStopsAtSortingCanvases)
{
    PalvoEngine_UI_Image* a = NewImage("A", nullptr, true);
    PalvoEngine_UI_Image* b = NewImage("B", TransformOf(a), true);
    PalvoEngine_UI_Image* c = NewImage("C", TransformOf(b));
    SetEnabled(MaskOf(b), false);
    EXPECT_EQ(Settings(Rendering(c)), (std::vector<int32_t>{1, kKeep, kEqual, 1, 0, 15}));

    PalvoEngine_Canvas* inner = NewCanvas("Inner", TransformOf(a));
    PalvoEngine_Canvas_set_overrideSorting(inner, true, nullptr);
    PalvoEngine_UI_Image* d = NewImage("D", TransformOf(inner));
    EXPECT_EQ(Rendering(d), base);
    EXPECT_EQ(PalvoEngine_UI_MaskUtilities_GetStencilDepth(PalvoEngine_Component_get_transform(d, nullptr),
                                                           PalvoEngine_UI_MaskUtilities_FindRootSortOverrideCanvas(PalvoEngine_Component_get_transform(d, nullptr), nullptr),
                                                           nullptr),
              0);
}

// Eight masks nest; a ninth logs the limit and draws with its base material.
TEST_F(UIMasks, ANinthNestedMaskLogsTheLimit)
{
    Transform* parent = nullptr;
    PalvoEngine_UI_Image* last = nullptr;
    for (int32_t i = 0; i < 9; ++i)
    {
        last = NewImage("Level", parent, true);
        parent = TransformOf(last);
    }
    Dispatched().clear();
    EXPECT_EQ(PalvoEngine_UI_Mask_GetModifiedMaterial(MaskOf(last), base, nullptr), base);
    EXPECT_EQ(Dispatched(), (Lines{"0 Attempting to use a stencil mask with depth > 8"}));
}

class UIRectMasks : public UIMasks
{
protected:
    PalvoEngine_UI_RectMask2D* NewRectMask(const char* name, float x, float y, float w, float h, Transform* parent = nullptr)
    {
        UI::RectTransform* rect = NewRect(name, parent ? parent : canvasRect);
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(0, 0));
        rect->SetPivot(Vector2f(0, 0));
        rect->SetAnchoredPosition(Vector2f(x, y));
        rect->SetSizeDelta(Vector2f(w, h));
        return reinterpret_cast<PalvoEngine_UI_RectMask2D*>(NewScript(rect->GetGameObject(), "RectMask2D", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    static int32_t ClippableCount(PalvoEngine_UI_RectMask2D* m) { return reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(m->m_Clippables)->_size; }
};

// The compound of two rectangles that only touch is empty: invalid, and the graphic is culled.
TEST_F(UIRectMasks, TouchingOrSeparateNestedMasksCullTheirChildren)
{
    for (float innerX : {100.0f, 300.0f})
    {
        PalvoEngine_UI_RectMask2D* outer = NewRectMask("Outer", 0, 0, 100, 100);
        PalvoEngine_UI_RectMask2D* inner = NewRectMask("Inner", innerX, 0, 50, 50, TransformOf(outer));
        PalvoEngine_UI_Image* g = NewImage("G", TransformOf(inner));
        EXPECT_EQ(ClippableCount(inner), 1);
        TransformOf(g)->SetLocalPosition(Vector3f(1, 1, 0));
        ASSERT_TRUE(RendererOf(g)->HasMoved());
        PalvoEngine_UI_RectMask2D_PerformClipping(inner, nullptr);
        EXPECT_FALSE(inner->m_LastClipRectValid) << innerX;
        EXPECT_TRUE(PalvoEngine_CanvasRenderer_get_cull(PalvoEngine_UI_Graphic_get_canvasRenderer(g, nullptr), nullptr)) << innerX;
        PalvoEngine_Object_DestroyImmediate_Object(reinterpret_cast<PalvoEngine_Object*>(PalvoEngine_Component_get_gameObject(outer, nullptr)), nullptr);
    }
}

// The rectangle reaches a clippable once while it stays; culling is asked on every pass. A second
// Add keeps one entry and hands the rectangle over again. The canvas is 100 x 100 about its
// centre, so the mask at (10, 20) from its corner is at (-40, -30) in canvas space.
TEST_F(UIRectMasks, ClipRectsOnChangeCullingEveryPass)
{
    PalvoEngine_UI_RectMask2D* mask = NewRectMask("Mask", 10, 20, 100, 50);
    auto* probe = reinterpret_cast<ScriptTests_ClippableProbe*>(NewScript(*NewRect("Probe", TransformOf(mask))->GetGameObjectPtr(), "ClippableProbe"));
    probe->id = 7;
    TakeProbeLines();
    PalvoEngine_UI_RectMask2D_AddClippable(mask, probe, nullptr);
    PalvoEngine_UI_RectMask2D_AddClippable(mask, probe, nullptr);
    EXPECT_EQ(ClippableCount(mask), 1);
    EXPECT_EQ(TakeProbeLines(), (Lines{"7 setclip 0 0 0 0 invalid", "7 cull invalid", "7 setclip 0 0 0 0 invalid", "7 cull invalid"}));

    PalvoEngine_UI_RectMask2D_PerformClipping(mask, nullptr);
    PalvoEngine_UI_RectMask2D_PerformClipping(mask, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"7 setclip -40 -30 100 50 valid", "7 cull valid", "7 cull valid"}));

    PalvoEngine_UI_RectMask2D_RemoveClippable(mask, probe, nullptr);
    EXPECT_EQ(ClippableCount(mask), 0);
    EXPECT_EQ(TakeProbeLines(), (Lines{"7 setclip 0 0 0 0 invalid"}));
}

// A renderer that has not moved keeps its cull flag, even when the rectangle turns invalid.
TEST_F(UIRectMasks, CullWaitsForTheRendererToMove)
{
    PalvoEngine_UI_Image* g = NewImage("G");
    UI::CanvasRenderer* renderer = RendererOf(g);
    renderer->SyncToCanvas();
    ASSERT_FALSE(renderer->HasMoved());
    PalvoEngine_UI_MaskableGraphic_Cull(g, Rect(0, 0, 10, 10), false, nullptr);
    EXPECT_FALSE(renderer->GetCull());

    RendererOf(g)->SetCull(false);
    TransformOf(g)->SetLocalPosition(Vector3f(5, 0, 0));
    ASSERT_TRUE(renderer->HasMoved());
    PalvoEngine_UI_MaskableGraphic_Cull(g, Rect(0, 0, 10, 10), false, nullptr);
    EXPECT_TRUE(renderer->GetCull());
    PalvoEngine_UI_MaskableGraphic_Cull(g, Rect(0, 0, 10, 10), true, nullptr);
    EXPECT_FALSE(renderer->GetCull());
}
}
