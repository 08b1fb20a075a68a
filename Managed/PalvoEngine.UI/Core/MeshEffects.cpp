// Hand-written translated code of the mesh effects. A shadow turns each record of the triangle
// list into an offset copy in the effect's colour and appends the unshifted record, so the canvas
// draws the copies first; an outline does so four times. The record list comes from the pool and
// grows as records are appended (the class library's list has no capacity setter to raise it ahead).
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
namespace ids = kovra::ids;

namespace
{
using VertexList = System_Collections_Generic_List_1_PalvoEngine_UIVertex;
using Helper = PalvoEngine_UI_VertexHelper;
using Shadow = PalvoEngine_UI_Shadow;

// The argument types are deduced from the call site and become the signature of the function
// pointer, so each value passed must already have the type the target takes. The method info found
// together with the function goes last, as each translated function expects.
template <typename R = void, typename... A>
R Virtual(KovraObject* o, uint16_t slot, A... args)
{
    using F = R (*)(void*, A..., const KovraMethodInfo*);
    auto call = VirtualCall<F>(o, slot);
    return call.function(call.receiver, args..., call.method);
}

void DirtyGraphic(PalvoEngine_UI_BaseMeshEffect* effect)
{
    PalvoEngine_UI_Graphic* g = PalvoEngine_UI_BaseMeshEffect_get_graphic(effect, nullptr);
    // An effect with no live graphic beside it marks nothing, so the setters and life-cycle
    // methods can call this without a test of their own.
    if (IsLive(g)) Virtual(g, ids::kSlot_PalvoEngine_UI_Graphic_SetVerticesDirty);
}

bool Active(KovraObject* component)
{
    // Asked through the virtual slot, so a derived class that overrides the answer is respected.
    return Virtual<bool>(component, ids::kSlot_PalvoEngine_UI_UIComponent_IsActive);
}

int32_t Count(VertexList* list)
{
    return System_Collections_Generic_List_1_PalvoEngine_UIVertex_get_Count(list, nullptr);
}

// Borrows a list from the pool and fills it with the helper's triangle records. Each list taken
// here has to reach WriteBack, which is where it is returned to the pool.
VertexList* Stream(Helper* vh)
{
    VertexList* list = PalvoEngine_UI_ListPool_1_PalvoEngine_UIVertex_Get(MethodOf(ids::kMethod_PalvoEngine_UI_ListPool_1_PalvoEngine_UIVertex_Get));
    PalvoEngine_UI_VertexHelper_GetUIVertexStream(vh, list, nullptr);
    return list;
}

void WriteBack(Helper* vh, VertexList* list)
{
    // Clearing comes first because the list already holds the unshifted records as well as the
    // copies; adding them to the old content would draw the originals twice. The list belongs to
    // the pool again after the release, so callers must not touch it once WriteBack returns.
    PalvoEngine_UI_VertexHelper_Clear(vh, nullptr);
    PalvoEngine_UI_VertexHelper_AddUIVertexTriangleStream(vh, list, nullptr);
    PalvoEngine_UI_ListPool_1_PalvoEngine_UIVertex_Release(list, MethodOf(ids::kMethod_PalvoEngine_UI_ListPool_1_PalvoEngine_UIVertex_Release));
}

float Clamp600(float v)
{
    // For example, -750 becomes -600, 750 becomes 600 and 20 stays 20.
    return v < -600.0f ? -600.0f : v > 600.0f ? 600.0f : v;
}
}

// ---- BaseMeshEffect ------------------------------------------------------------------------------
void PalvoEngine_UI_BaseMeshEffect__ctor(PalvoEngine_UI_BaseMeshEffect* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent__ctor(__this, nullptr);
}

PalvoEngine_UI_Graphic* PalvoEngine_UI_BaseMeshEffect_get_graphic(PalvoEngine_UI_BaseMeshEffect* __this, const KovraMethodInfo*)
{
    // The graphic is looked up once and kept. The search is repeated when the kept one is no
    // longer live, or when none was found before, so the result can still be null and callers have
    // to test it.
    if (!IsLive(NullCheck(__this)->m_Graphic))
    {
        auto* found = PalvoEngine_Component_GetComponent_Type(__this, As<System_Type>(TypeObject(ids::kType_PalvoEngine_UI_Graphic)), nullptr);
        __this->m_Graphic = AsInstance<PalvoEngine_UI_Graphic>(found, ClassOf(ids::kType_PalvoEngine_UI_Graphic));
    }
    return __this->m_Graphic;
}

void PalvoEngine_UI_BaseMeshEffect_OnEnable(PalvoEngine_UI_BaseMeshEffect* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnEnable(__this, nullptr);
    // Marked so that the graphic rebuilds its vertices and this effect gets its turn in
    // ModifyMesh.
    DirtyGraphic(__this);
}

void PalvoEngine_UI_BaseMeshEffect_OnDisable(PalvoEngine_UI_BaseMeshEffect* __this, const KovraMethodInfo*)
{
    // The graphic must rebuild on disabling too, or the copies already in its mesh would stay;
    // Shadow and Outline add nothing once inactive.
    DirtyGraphic(__this);
    PalvoEngine_UI_UIComponent_OnDisable(__this, nullptr);
}

void PalvoEngine_UI_BaseMeshEffect_OnDidApplyAnimationProperties(PalvoEngine_UI_BaseMeshEffect* __this, const KovraMethodInfo*)
{
    // An animation writes the fields without passing through the setters, so the mark they would
    // have made is made here.
    DirtyGraphic(__this);
    PalvoEngine_UI_UIComponent_OnDidApplyAnimationProperties(__this, nullptr);
}

// The helper is disposed also when the effect raises; the error goes on.
void PalvoEngine_UI_BaseMeshEffect_ModifyMesh_Mesh(PalvoEngine_UI_BaseMeshEffect* __this, PalvoEngine_Mesh* mesh, const KovraMethodInfo*)
{
    auto* vh = As<Helper>(NewObject(ids::kType_PalvoEngine_UI_VertexHelper));
    PalvoEngine_UI_VertexHelper__ctor_Mesh(vh, mesh, nullptr);
    try
    {
        // The slot selects the ModifyMesh of the actual effect class. The mesh is filled only
        // after that call returns, so an effect that raises leaves this step undone.
        Virtual(__this, ids::kSlot_PalvoEngine_UI_BaseMeshEffect_ModifyMesh_VertexHelper, vh);
        PalvoEngine_UI_VertexHelper_FillMesh(vh, mesh, nullptr);
    }
    catch (const KovraExceptionWrapper& e)
    {
        PalvoEngine_UI_VertexHelper_Dispose(vh, nullptr);
        // Control leaves the method here, which is why this path disposes of the helper itself
        // before raising; the call after the block serves the normal path.
        Raise(e.exception());
    }
    PalvoEngine_UI_VertexHelper_Dispose(vh, nullptr);
}

// ---- Shadow --------------------------------------------------------------------------------------
void PalvoEngine_UI_Shadow__ctor(Shadow* __this, const KovraMethodInfo*)
{
    // The defaults give a half-transparent black shadow one unit to the right and one unit down.
    __this->m_EffectColor = PalvoEngine_Color{0.0f, 0.0f, 0.0f, 0.5f};
    __this->m_EffectDistance = PalvoEngine_Vector2{1.0f, -1.0f};
    __this->m_UseGraphicAlpha = true;
    PalvoEngine_UI_BaseMeshEffect__ctor(__this, nullptr);
}

PalvoEngine_Color PalvoEngine_UI_Shadow_get_effectColor(Shadow* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_EffectColor; }

void PalvoEngine_UI_Shadow_set_effectColor(Shadow* __this, PalvoEngine_Color value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_EffectColor = value;
    DirtyGraphic(__this);
}

PalvoEngine_Vector2 PalvoEngine_UI_Shadow_get_effectDistance(Shadow* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_EffectDistance; }

// Kept within 600 units each way; a value about equal to the stored one changes nothing.
void PalvoEngine_UI_Shadow_set_effectDistance(Shadow* __this, PalvoEngine_Vector2 value, const KovraMethodInfo*)
{
    PalvoEngine_Vector2 clamped{Clamp600(value.x), Clamp600(value.y)};
    // The comparison uses the clamped value. With 600 stored, asking for 900 clamps to 600 and
    // returns without marking the graphic.
    if (PalvoEngine_Vector2_op_Equality(NullCheck(__this)->m_EffectDistance, clamped, nullptr)) return;
    __this->m_EffectDistance = clamped;
    DirtyGraphic(__this);
}

bool PalvoEngine_UI_Shadow_get_useGraphicAlpha(Shadow* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_UseGraphicAlpha; }

void PalvoEngine_UI_Shadow_set_useGraphicAlpha(Shadow* __this, bool value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_UseGraphicAlpha = value;
    DirtyGraphic(__this);
}

// Works on the records from start up to but not including end. These become the copies in place,
// and the same number of untouched records is added at the end of the list. The end is fixed by
// the caller, so the records added here are not visited in the same pass.
void PalvoEngine_UI_Shadow_ApplyShadowZeroAlloc(Shadow* __this, VertexList* verts, PalvoEngine_Color32 color, int32_t start, int32_t end, float x, float y,
                                                const KovraMethodInfo*)
{
    NullCheck(verts);
    for (int32_t i = start; i < end; ++i)
    {
        PalvoEngine_UIVertex v = System_Collections_Generic_List_1_PalvoEngine_UIVertex_get_Item(verts, i, nullptr);
        // The record is added before it is changed, so the tail keeps the original position and
        // colour that a later pass may need.
        System_Collections_Generic_List_1_PalvoEngine_UIVertex_Add(verts, v, nullptr);
        uint8_t sourceAlpha = v.color.a;
        v.position.x += x;
        v.position.y += y;
        v.color = color;
        // The source alpha is saved before the colour is replaced. An effect alpha of 128 over a
        // vertex alpha of 128 gives 128 * 128 / 255 = 64, so a faded graphic casts an equally
        // faded shadow. The product is computed as an int and does not overflow the byte.
        if (NullCheck(__this)->m_UseGraphicAlpha) v.color.a = static_cast<uint8_t>(color.a * sourceAlpha / 255);
        System_Collections_Generic_List_1_PalvoEngine_UIVertex_set_Item(verts, i, v, nullptr);
    }
}

void PalvoEngine_UI_Shadow_ApplyShadow(Shadow* __this, VertexList* verts, PalvoEngine_Color32 color, int32_t start, int32_t end, float x, float y, const KovraMethodInfo*)
{
    PalvoEngine_UI_Shadow_ApplyShadowZeroAlloc(__this, verts, color, start, end, x, y, nullptr);
}

void PalvoEngine_UI_Shadow_ModifyMesh(Shadow* __this, Helper* vh, const KovraMethodInfo*)
{
    // Tested before a list is borrowed, so this early return has nothing to give back.
    if (!Active(__this)) return;
    VertexList* list = Stream(vh);
    PalvoEngine_Color32 c = PalvoEngine_Color32_op_Implicit_Color(__this->m_EffectColor, nullptr);
    // The count is read before the call starts adding. With 6 records, 0 to 5 become the shadow
    // and 6 to 11 hold the originals.
    PalvoEngine_UI_Shadow_ApplyShadow(__this, list, c, 0, Count(list), __this->m_EffectDistance.x, __this->m_EffectDistance.y, nullptr);
    WriteBack(vh, list);
}

// ---- Outline -------------------------------------------------------------------------------------
void PalvoEngine_UI_Outline__ctor(PalvoEngine_UI_Outline* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Shadow__ctor(__this, nullptr);
}

// Four copies, (dx, dy), (dx, -dy), (-dx, dy), (-dx, -dy), then the unshifted records.
void PalvoEngine_UI_Outline_ModifyMesh(PalvoEngine_UI_Outline* __this, Helper* vh, const KovraMethodInfo*)
{
    if (!Active(__this)) return;
    VertexList* list = Stream(vh);
    // The original count is kept because each pass lengthens the list by this much. With 6 records
    // the list ends at 30: four sets of copies in 0 to 23 and the originals in 24 to 29.
    int32_t n = Count(list);
    PalvoEngine_Color32 c = PalvoEngine_Color32_op_Implicit_Color(__this->m_EffectColor, nullptr);
    float dx = __this->m_EffectDistance.x, dy = __this->m_EffectDistance.y;
    const float offsets[4][2] = {{dx, dy}, {dx, -dy}, {-dx, dy}, {-dx, -dy}};
    // Pass k works on the untouched records that pass k - 1 added, so the offsets and alpha
    // factors do not build up from one copy to the next. The ranges must follow each other without
    // a gap for this to hold.
    for (int32_t k = 0; k < 4; ++k)
        PalvoEngine_UI_Shadow_ApplyShadowZeroAlloc(__this, list, c, k * n, (k + 1) * n, offsets[k][0], offsets[k][1], nullptr);
    WriteBack(vh, list);
}

// ---- PositionAsUV1 -------------------------------------------------------------------------------
void PalvoEngine_UI_PositionAsUV1__ctor(PalvoEngine_UI_PositionAsUV1* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_BaseMeshEffect__ctor(__this, nullptr);
}

// Also while disabled: this effect does not ask whether it is active.
void PalvoEngine_UI_PositionAsUV1_ModifyMesh(PalvoEngine_UI_PositionAsUV1*, Helper* vh, const KovraMethodInfo*)
{
    int32_t n = PalvoEngine_UI_VertexHelper_get_currentVertCount(vh, nullptr);
    for (int32_t i = 0; i < n; ++i)
    {
        PalvoEngine_UIVertex v{};
        PalvoEngine_UI_VertexHelper_PopulateUIVertex(vh, &v, i, nullptr);
        // Only x and y are stored; z is dropped. The values are those the vertex has at this
        // moment, so effects that ran earlier are included.
        v.uv1 = PalvoEngine_Vector2{v.position.x, v.position.y};
        // Each vertex is written back at its own index and the count does not change, so the
        // helper needs no clearing and its triangles keep their indices.
        PalvoEngine_UI_VertexHelper_SetUIVertex(vh, v, i, nullptr);
    }
}
