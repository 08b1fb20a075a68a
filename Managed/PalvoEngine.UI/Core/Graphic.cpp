// Hand-written translated code of the graphic base and the two widgets the application reaches. A
// graphic only marks itself dirty and queues itself; the rebuild queue's pre-render phase builds
// its mesh in the one shared vertex helper and work mesh and hands it to the canvas renderer.
// Calls of code that is not shared pass no method record: this runs per element every frame.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;

namespace
{
using Graphic = PalvoEngine_UI_Graphic;

// The static block is looked up by type id on every call, so methods that use it more than once
// fetch it into a local first.
PalvoEngine_UI_Graphic_StaticFields* Statics()
{
    return StaticFields<PalvoEngine_UI_Graphic_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_UI_Graphic));
}

// A call through the graphic's table of virtual operations.
template <typename R = void, typename... A>
R Virtual(KovraObject* o, uint16_t slot, A... args)
{
    using F = R (*)(void*, A..., const KovraMethodInfo*);
    // The slot is resolved on the object's own class, so an override in a derived widget is the
    // one that runs. Its method record is passed on here because the target is only known at run
    // time.
    auto call = VirtualCall<F>(o, slot);
    return call.function(call.receiver, args..., call.method);
}

bool Active(Graphic* g)
{
    return Virtual<bool>(g, kovra::ids::kSlot_PalvoEngine_UI_UIComponent_IsActive);
}

System_Type* TypeOf(int32_t type)
{
    return As<System_Type>(TypeObject(type));
}

// Returns the base component type. The property getters narrow the result with AsInstance before
// caching it.
PalvoEngine_Component* Find(Graphic* g, int32_t type)
{
    return PalvoEngine_Component_GetComponent_Type(g, TypeOf(type), nullptr);
}

// The components of this game object implementing an interface, into a pooled list.
System_Collections_Generic_List_1_System_Object* Implementing(Graphic* g, int32_t interfaceType)
{
    // The list comes from a pool, so whoever calls this must hand it back with
    // ReleaseComponentList once the walk is over. The cast works because the list holds plain
    // object references whatever its element type is.
    System_Collections_Generic_List_1_System_Object* list = GetComponentList();
    PalvoEngine_Component_GetComponents_Type_List_1_PalvoEngine_Component_(g, TypeOf(interfaceType), reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Component*>(list),
                                                                           nullptr);
    return list;
}

int32_t Count(System_Collections_Generic_List_1_System_Object* list)
{
    return System_Collections_Generic_List_1_System_Object_get_Count(list, nullptr);
}

KovraObject* At(System_Collections_Generic_List_1_System_Object* list, int32_t i)
{
    return System_Collections_Generic_List_1_System_Object_get_Item(list, i, nullptr);
}

void MarkLayout(PalvoEngine_RectTransform* rect)
{
    PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(rect, nullptr);
}

void Notify(PalvoEngine_Events_ListenerDelegate* callback)
{
    if (callback) PalvoEngine_Events_ListenerDelegate_Invoke(callback, nullptr);
}

// Goes through the canvas getter, so a cached canvas that has been destroyed is searched for again
// before the graphic is registered.
void Register(Graphic* g)
{
    PalvoEngine_UI_GraphicRegistry_RegisterGraphicForCanvas(PalvoEngine_UI_Graphic_get_canvas(g, nullptr), g,
                                                            nullptr);
}

// The canvas is a parameter and not read from the graphic, because OnCanvasHierarchyChanged has to
// leave the previous canvas after m_Canvas already holds the new one.
void Unregister(Graphic* g, PalvoEngine_Canvas* c)
{
    PalvoEngine_UI_GraphicRegistry_UnregisterGraphicForCanvas(c, g, nullptr);
}

// One helper serves every graphic, so its contents belong to a graphic only from its populate step
// until FillMesh has copied them into a mesh. Nothing may be kept in it between two rebuilds.
PalvoEngine_UI_VertexHelper* SharedHelper()
{
    return Statics()->s_VertexHelper;
}

// Only a negative size or a dead transform fails. A rectangle of 0 by 10 passes and is populated
// as usual, while -5 by 10 does not. A NaN size fails too, since its comparison is false.
bool DrawsSomething(PalvoEngine_RectTransform* rt)
{
    if (!IsLive(rt)) return false;
    PalvoEngine_Rect r = PalvoEngine_RectTransform_get_rect(rt, nullptr);
    return r.m_Width >= 0 && r.m_Height >= 0;
}

// Delegates are immutable, so the combined or reduced list is a new value that must be written
// back through the field's address. Adding to an empty field stores the action itself, and
// removing the last action stores null, which Notify tests for.
void Combine(PalvoEngine_Events_ListenerDelegate** field, PalvoEngine_Events_ListenerDelegate* action, bool add)
{
    auto* a = reinterpret_cast<System_Delegate*>(*field);
    auto* b = reinterpret_cast<System_Delegate*>(action);
    System_Delegate* result = add ? System_Delegate_Combine(a, b, nullptr)
                                  : System_Delegate_Remove(a, b, nullptr);
    *field = CastClass<PalvoEngine_Events_ListenerDelegate>(result, ClassOf(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate));
}
}

// ---- construction and cached references ----------------------------------------------------------
void PalvoEngine_UI_Graphic__cctor(const KovraMethodInfo*)
{
    // The helper is the one shared object made up front. The default material, the work mesh and
    // the white texture are filled later, on first need.
    auto* helper = As<PalvoEngine_UI_VertexHelper>(NewObject(kovra::ids::kType_PalvoEngine_UI_VertexHelper));
    PalvoEngine_UI_VertexHelper__ctor_0(helper, nullptr);
    Statics()->s_VertexHelper = helper;
}

void PalvoEngine_UI_Graphic__ctor(Graphic* __this, const KovraMethodInfo*)
{
    // Opaque white, so an untouched graphic shows its texture without a tint. The field defaults
    // are written before the base constructor runs.
    __this->m_Color = PalvoEngine_Color{1.0f, 1.0f, 1.0f, 1.0f};
    __this->m_RaycastTarget = true;
    PalvoEngine_UI_UIComponent__ctor(__this, nullptr);
    auto* runner = As<PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween>(NewObject(kovra::ids::kType_PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween));
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween__ctor(runner, nullptr);
    // CrossFadeColor uses this runner without a null test, so each graphic must get its own one
    // here.
    __this->m_ColorTweenRunner = runner;
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween_Init(runner, __this, nullptr);
    // New graphics take the mesh-based path in UpdateGeometry. A widget that wants the vertex
    // helper path has to set this to false after this constructor.
    __this->m_UseLegacyMeshGeneration = true;
}

PalvoEngine_Material* PalvoEngine_UI_Graphic_get_defaultGraphicMaterial(const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic_StaticFields* statics = Statics();
    // The engine's liveness test is used, since a destroyed material leaves a reference that is
    // not null. In that case the default is fetched again and the cache replaced.
    if (!IsLive(statics->s_DefaultUIMaterial))
        statics->s_DefaultUIMaterial = PalvoEngine_Canvas_GetDefaultCanvasMaterial(nullptr);
    return statics->s_DefaultUIMaterial;
}

PalvoEngine_Color PalvoEngine_UI_Graphic_get_color(Graphic* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Color;
}

// The colour lives in the vertices: the material is not touched. A NaN channel is always a change.
void PalvoEngine_UI_Graphic_set_color(Graphic* __this, PalvoEngine_Color value, const KovraMethodInfo*)
{
    // The helper receives the field's address and both compares and stores, so there is no
    // separate assignment. Setting the colour already held queues no rebuild.
    if (PalvoEngine_UI_SetPropertyUtility_SetColor(&NullCheck(__this)->m_Color, value, nullptr))
        Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetVerticesDirty);
}

bool PalvoEngine_UI_Graphic_get_raycastTarget(Graphic* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_RaycastTarget; }
// A plain store that marks nothing dirty. Raycast in this class does not read the flag, so it has
// no effect on that method's answer.
void PalvoEngine_UI_Graphic_set_raycastTarget(Graphic* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_RaycastTarget = value; }
bool PalvoEngine_UI_Graphic_get_useLegacyMeshGeneration(Graphic* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_UseLegacyMeshGeneration; }
// Takes effect the next time UpdateGeometry runs. Changing it does not queue a rebuild by itself.
void PalvoEngine_UI_Graphic_set_useLegacyMeshGeneration(Graphic* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_UseLegacyMeshGeneration = value; }

// The depth is the renderer's and is not cached here. A graphic without a canvas renderer raises
// at the null check.
int32_t PalvoEngine_UI_Graphic_get_depth(Graphic* __this, const KovraMethodInfo*)
{
    return PalvoEngine_CanvasRenderer_get_absoluteDepth(NullCheck(PalvoEngine_UI_Graphic_get_canvasRenderer(__this, nullptr)),
                                                        nullptr);
}

// Filled on first use: a reference test, not the engine's (the rect transform lives as long as the
// graphic's game object).
PalvoEngine_RectTransform* PalvoEngine_UI_Graphic_get_rectTransform(Graphic* __this, const KovraMethodInfo*)
{
    // A failed lookup is not remembered: the field stays null and the next call searches again.
    if (!NullCheck(__this)->m_RectTransform)
        __this->m_RectTransform = AsInstance<PalvoEngine_RectTransform>(Find(__this, kovra::ids::kType_PalvoEngine_RectTransform), ClassOf(kovra::ids::kType_PalvoEngine_RectTransform));
    return __this->m_RectTransform;
}

PalvoEngine_Canvas* PalvoEngine_UI_Graphic_get_canvas(Graphic* __this, const KovraMethodInfo*)
{
    // Only a missing or destroyed canvas triggers a new search. One that has merely been switched
    // off is still returned until CacheCanvas runs again, which the enable, parent and canvas
    // hierarchy messages take care of.
    if (!IsLive(NullCheck(__this)->m_Canvas)) PalvoEngine_UI_Graphic_CacheCanvas(__this, nullptr);
    return __this->m_Canvas;
}

PalvoEngine_CanvasRenderer* PalvoEngine_UI_Graphic_get_canvasRenderer(Graphic* __this, const KovraMethodInfo*)
{
    // The result can still be null when the object has no renderer. Callers either null-check and
    // raise, as Rebuild does, or test for it and skip the work, as OnDisable and the fades do.
    if (!IsLive(NullCheck(__this)->m_CanvasRenderer))
        __this->m_CanvasRenderer = AsInstance<PalvoEngine_CanvasRenderer>(Find(__this, kovra::ids::kType_PalvoEngine_CanvasRenderer), ClassOf(kovra::ids::kType_PalvoEngine_CanvasRenderer));
    return __this->m_CanvasRenderer;
}

PalvoEngine_Mesh* PalvoEngine_UI_Graphic_get_workMesh(const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic_StaticFields* statics = Statics();
    // A destroyed mesh is replaced like one that was never made. All graphics share the result, so
    // its contents are valid only for the graphic being rebuilt at that moment.
    if (!IsLive(statics->s_WorkMesh))
    {
        auto* mesh = As<PalvoEngine_Mesh>(NewObject(kovra::ids::kType_PalvoEngine_Mesh));
        PalvoEngine_Mesh__ctor(mesh, nullptr);
        PalvoEngine_Object_set_name(mesh, Text(kovra::ids::kLiteral_UIWorkMeshName), nullptr);
        PalvoEngine_Object_set_hideFlags(mesh, 61, nullptr);
        // Stored last, so a raise during set-up leaves no half-prepared mesh in the cache.
        statics->s_WorkMesh = mesh;
    }
    return statics->s_WorkMesh;
}

// The nearest active and enabled canvas above; when every one is off, the last one found stays.
void PalvoEngine_UI_Graphic_CacheCanvas(Graphic* __this, const KovraMethodInfo*)
{
    KovraArray* canvases = PalvoEngine_Component_GetComponentsInParent_Type_Boolean(NullCheck(__this), TypeOf(kovra::ids::kType_PalvoEngine_Canvas), false,
                                                                                   nullptr);
    // With no canvas found the cached one is dropped. This differs from finding only canvases that
    // are off, where the loop below ends without writing the field.
    if (!canvases || canvases->length == 0)
    {
        __this->m_Canvas = nullptr;
        return;
    }
    for (uint32_t i = 0; i < canvases->length; ++i)
    {
        // The array was requested for the canvas type, so its elements are cast without a check.
        auto* c = reinterpret_cast<PalvoEngine_Canvas*>(LoadElement<KovraObject*>(canvases, i));
        // The first match ends the search. With an inner canvas that is disabled and an outer one
        // that is enabled, the outer one is stored.
        if (PalvoEngine_Behaviour_get_isActiveAndEnabled(c, nullptr))
        {
            __this->m_Canvas = c;
            return;
        }
    }
}

// ---- dirtying ------------------------------------------------------------------------------------
void PalvoEngine_UI_Graphic_SetAllDirty(Graphic* __this, const KovraMethodInfo*)
{
    // The three calls go through virtual slots so that derived widgets can extend each kind of
    // dirtying. Each setter tests for an active graphic itself, so an inactive one passes through
    // here unchanged.
    Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetLayoutDirty);
    Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetVerticesDirty);
    Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
}

void PalvoEngine_UI_Graphic_SetLayoutDirty(Graphic* __this, const KovraMethodInfo*)
{
    // Layout has no flag in the graphic: the request goes straight to the layout rebuilder, and
    // Rebuild never looks at it.
    if (!Active(__this)) return;
    MarkLayout(PalvoEngine_UI_Graphic_get_rectTransform(__this, nullptr));
    Notify(__this->m_OnDirtyLayoutCallback);
}

// An inactive graphic leaves its flag as it was; enabling marks everything again.
void PalvoEngine_UI_Graphic_SetVerticesDirty(Graphic* __this, const KovraMethodInfo*)
{
    if (!Active(__this)) return;
    // The flag is set before queueing because it is what tells Rebuild which half of the work to
    // do. The callback comes last, so a listener already finds the graphic marked and queued, and
    // one that raises does not undo that.
    __this->m_VertsDirty = true;
    PalvoEngine_UI_CanvasRebuildQueue_RegisterForGraphicRebuild(__this, nullptr);
    Notify(__this->m_OnDirtyVertsCallback);
}

void PalvoEngine_UI_Graphic_SetMaterialDirty(Graphic* __this, const KovraMethodInfo*)
{
    if (!Active(__this)) return;
    // Kept apart from the vertex flag, so that a changed material does not regenerate the mesh.
    // Both setters register with the same queue.
    __this->m_MaterialDirty = true;
    PalvoEngine_UI_CanvasRebuildQueue_RegisterForGraphicRebuild(__this, nullptr);
    Notify(__this->m_OnDirtyMaterialCallback);
}

// ---- materials and textures ----------------------------------------------------------------------
PalvoEngine_Material* PalvoEngine_UI_Graphic_get_defaultMaterial(Graphic*, const KovraMethodInfo*)
{
    // The instance form exists so that a derived widget can supply its own default. get_material
    // reaches it through the virtual slot.
    return PalvoEngine_UI_Graphic_get_defaultGraphicMaterial(nullptr);
}

PalvoEngine_Material* PalvoEngine_UI_Graphic_get_material(Graphic* __this, const KovraMethodInfo*)
{
    // A material that was destroyed after being assigned counts as none, and the default takes its
    // place.
    if (IsLive(NullCheck(__this)->m_Material)) return __this->m_Material;
    return Virtual<PalvoEngine_Material*>(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_get_defaultMaterial);
}

void PalvoEngine_UI_Graphic_set_material(Graphic* __this, PalvoEngine_Material* value, const KovraMethodInfo*)
{
    // The engine's equality decides, not a pointer comparison. Assigning null is allowed and
    // returns the graphic to its default material, because get_material then falls through.
    if (PalvoEngine_Object_op_Equality(NullCheck(__this)->m_Material, value, nullptr)) return;
    __this->m_Material = value;
    Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
}

// Each material modifier of the game object, in component order, sees the previous one's result.
PalvoEngine_Material* PalvoEngine_UI_Graphic_get_materialForRendering(Graphic* __this, const KovraMethodInfo*)
{
    // With modifiers A and B in that order, the result is B applied to the result of A applied to
    // the graphic's material. With no modifiers the material comes back unchanged. No enabled test
    // is made here, so whatever the lookup returns is called.
    System_Collections_Generic_List_1_System_Object* modifiers = Implementing(__this, kovra::ids::kType_PalvoEngine_UI_IMaterialModifier);
    PalvoEngine_Material* current = Virtual<PalvoEngine_Material*>(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_get_material);
    for (int32_t i = 0; i < Count(modifiers); ++i)
    {
        using F = PalvoEngine_Material* (*)(void*, PalvoEngine_Material*, const KovraMethodInfo*);
        // The method is resolved for each element, since modifiers may be of different classes
        // that share only the interface.
        auto call = InterfaceCall<F>(At(modifiers, i), ClassOf(kovra::ids::kType_PalvoEngine_UI_IMaterialModifier), kovra::ids::kSlot_PalvoEngine_UI_IMaterialModifier_GetModifiedMaterial);
        current = call.function(call.receiver, current, call.method);
    }
    ReleaseComponentList(modifiers);
    return current;
}

PalvoEngine_Texture* PalvoEngine_UI_Graphic_get_mainTexture(Graphic*, const KovraMethodInfo*)
{
    // Filled by OnEnable, so this is null until some graphic has been enabled. Derived widgets
    // replace it through the slot that UpdateMaterial uses.
    return Statics()->s_WhiteTexture;
}

// ---- the rebuild ---------------------------------------------------------------------------------
// A culled renderer keeps the flags for the first rebuild after it is shown again. The phase is
// asked first: the other phases do nothing, so a graphic without its renderer raises once a frame.
void PalvoEngine_UI_Graphic_Rebuild(Graphic* __this, int32_t update, const KovraMethodInfo*)
{
    if (update != 3) return;
    PalvoEngine_CanvasRenderer* renderer = PalvoEngine_UI_Graphic_get_canvasRenderer(__this, nullptr);
    if (PalvoEngine_CanvasRenderer_get_cull(NullCheck(renderer), nullptr)) return;
    if (__this->m_VertsDirty)
    {
        // The flag is cleared only after the update returns, so an update that raises leaves it
        // set and a later rebuild tries again.
        Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_UpdateGeometry);
        __this->m_VertsDirty = false;
    }
    // Tested separately from the vertices: a graphic with only its material dirty keeps the mesh
    // it handed over earlier.
    if (__this->m_MaterialDirty)
    {
        Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_UpdateMaterial);
        __this->m_MaterialDirty = false;
    }
}

void PalvoEngine_UI_Graphic_LayoutComplete(Graphic*, const KovraMethodInfo*) {}
void PalvoEngine_UI_Graphic_GraphicUpdateComplete(Graphic*, const KovraMethodInfo*) {}

void PalvoEngine_UI_Graphic_UpdateMaterial(Graphic* __this, const KovraMethodInfo*)
{
    // When this returns early, Rebuild still clears the material flag. Nothing is lost, since
    // OnEnable marks everything dirty again.
    if (!Active(__this)) return;
    PalvoEngine_CanvasRenderer* renderer = NullCheck(PalvoEngine_UI_Graphic_get_canvasRenderer(__this, nullptr));
    // One material slot is set up before index 0 is written.
    PalvoEngine_CanvasRenderer_set_materialCount(renderer, 1, nullptr);
    // The slot runs the whole chain: the graphic's own material or the default, then each modifier
    // in turn.
    PalvoEngine_CanvasRenderer_SetMaterial_Material_Int32(renderer, Virtual<PalvoEngine_Material*>(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_get_materialForRendering), 0,
                                                          nullptr);
    PalvoEngine_CanvasRenderer_SetTexture(renderer, Virtual<PalvoEngine_Texture*>(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_get_mainTexture),
                                          nullptr);
}

void PalvoEngine_UI_Graphic_UpdateGeometry(Graphic* __this, const KovraMethodInfo*)
{
    // Both paths end with the work mesh on the renderer. They differ in what the modifiers
    // receive: the mesh itself on the legacy path, the vertex helper on the other.
    if (NullCheck(__this)->m_UseLegacyMeshGeneration)
        PalvoEngine_UI_Graphic_DoLegacyMeshGeneration(__this, nullptr);
    else
        PalvoEngine_UI_Graphic_DoMeshGeneration(__this, nullptr);
}

// A negative size draws nothing, but the modifiers still run on the empty helper. A fill that
// raises leaves the renderer's previous mesh: the hand-over never runs.
void PalvoEngine_UI_Graphic_DoMeshGeneration(Graphic* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_VertexHelper* helper = SharedHelper();
    // The helper still holds what the previous graphic put there. An override of the populate
    // method must therefore clear it first, as the base version does, or it would add to another
    // graphic's vertices.
    if (DrawsSomething(PalvoEngine_UI_Graphic_get_rectTransform(__this, nullptr)))
        Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_OnPopulateMesh_VertexHelper, helper);
    else
        PalvoEngine_UI_VertexHelper_Clear(helper, nullptr);
    // Modifiers run before FillMesh, so they edit vertices while these are still in the helper and
    // the mesh is written just once.
    System_Collections_Generic_List_1_System_Object* modifiers = Implementing(__this, kovra::ids::kType_PalvoEngine_UI_IMeshModifier);
    for (int32_t i = 0; i < Count(modifiers); ++i)
    {
        using F = void (*)(void*, PalvoEngine_UI_VertexHelper*, const KovraMethodInfo*);
        auto call = InterfaceCall<F>(At(modifiers, i), ClassOf(kovra::ids::kType_PalvoEngine_UI_IMeshModifier), kovra::ids::kSlot_PalvoEngine_UI_IMeshModifier_ModifyMesh_VertexHelper);
        call.function(call.receiver, helper, call.method);
    }
    ReleaseComponentList(modifiers);
    PalvoEngine_Mesh* mesh = PalvoEngine_UI_Graphic_get_workMesh(nullptr);
    // From here on the helper is free for the next graphic. The mesh is shared as well, so it is
    // handed to the renderer at once, before another rebuild can overwrite it.
    PalvoEngine_UI_VertexHelper_FillMesh(helper, mesh, nullptr);
    PalvoEngine_CanvasRenderer_SetMesh(NullCheck(PalvoEngine_UI_Graphic_get_canvasRenderer(__this, nullptr)), mesh, nullptr);
}

void PalvoEngine_UI_Graphic_DoLegacyMeshGeneration(Graphic* __this, const KovraMethodInfo*)
{
    // Fetched first because populating, clearing and modifying all act directly on this shared
    // mesh here.
    PalvoEngine_Mesh* mesh = PalvoEngine_UI_Graphic_get_workMesh(nullptr);
    if (DrawsSomething(PalvoEngine_UI_Graphic_get_rectTransform(__this, nullptr)))
        Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_OnPopulateMesh_Mesh, mesh);
    else
        PalvoEngine_Mesh_Clear_0(mesh, nullptr);
    // The same components as on the other path, called through their mesh overload. They see the
    // finished mesh, so their changes need no further fill.
    System_Collections_Generic_List_1_System_Object* modifiers = Implementing(__this, kovra::ids::kType_PalvoEngine_UI_IMeshModifier);
    for (int32_t i = 0; i < Count(modifiers); ++i)
    {
        using F = void (*)(void*, PalvoEngine_Mesh*, const KovraMethodInfo*);
        auto call = InterfaceCall<F>(At(modifiers, i), ClassOf(kovra::ids::kType_PalvoEngine_UI_IMeshModifier), kovra::ids::kSlot_PalvoEngine_UI_IMeshModifier_ModifyMesh_Mesh);
        call.function(call.receiver, mesh, call.method);
    }
    ReleaseComponentList(modifiers);
    PalvoEngine_CanvasRenderer_SetMesh(NullCheck(PalvoEngine_UI_Graphic_get_canvasRenderer(__this, nullptr)), mesh, nullptr);
}

void PalvoEngine_UI_Graphic_OnFillVBO(Graphic*, System_Collections_Generic_List_1_PalvoEngine_UIVertex*, const KovraMethodInfo*) {}

void PalvoEngine_UI_Graphic_OnPopulateMesh_Mesh(Graphic* __this, PalvoEngine_Mesh* m, const KovraMethodInfo*)
{
    // Bridges the two paths: the vertices are produced by the helper overload and then copied into
    // the mesh. A widget that overrides only the helper version therefore works with either
    // setting of the legacy flag.
    PalvoEngine_UI_VertexHelper* helper = SharedHelper();
    Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_OnPopulateMesh_VertexHelper, helper);
    PalvoEngine_UI_VertexHelper_FillMesh(helper, m, nullptr);
}

// One quad over the pixel-adjusted rectangle, in the graphic's colour.
void PalvoEngine_UI_Graphic_OnPopulateMesh_VertexHelper(Graphic* __this, PalvoEngine_UI_VertexHelper* vh, const KovraMethodInfo*)
{
    // A rectangle with minimum (-50, -20) and size 100 by 40 gives x0 = -50, y0 = -20, x1 = 50 and
    // y1 = 20.
    PalvoEngine_Rect r = PalvoEngine_UI_Graphic_GetPixelAdjustedRect(__this, nullptr);
    float x0 = r.m_XMin, y0 = r.m_YMin, x1 = r.m_XMin + r.m_Width, y1 = r.m_YMin + r.m_Height;
    PalvoEngine_Color32 c = PalvoEngine_Color32_op_Implicit_Color(__this->m_Color, nullptr);
    // Besides dropping the previous graphic's vertices, this makes the next vertex number 0, which
    // the fixed triangle indices below rely on.
    PalvoEngine_UI_VertexHelper_Clear(vh, nullptr);
    const KovraMethodInfo* add = nullptr;
    // The corners go in the order lower left, upper left, upper right, lower right, and the
    // texture coordinates run from 0 to 1 along the same edges. Changing this order means changing
    // the triangle indices too.
    PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, PalvoEngine_Vector3{x0, y0, 0.0f}, c, PalvoEngine_Vector2{0.0f, 0.0f}, add);
    PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, PalvoEngine_Vector3{x0, y1, 0.0f}, c, PalvoEngine_Vector2{0.0f, 1.0f}, add);
    PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, PalvoEngine_Vector3{x1, y1, 0.0f}, c, PalvoEngine_Vector2{1.0f, 1.0f}, add);
    PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, PalvoEngine_Vector3{x1, y0, 0.0f}, c, PalvoEngine_Vector2{1.0f, 0.0f}, add);
    const KovraMethodInfo* triangle = nullptr;
    // The two triangles share the diagonal from corner 0 to corner 2 and run round the quad in the
    // same direction, so both face the same way.
    PalvoEngine_UI_VertexHelper_AddTriangle(vh, 0, 1, 2, triangle);
    PalvoEngine_UI_VertexHelper_AddTriangle(vh, 2, 3, 0, triangle);
}

void PalvoEngine_UI_Graphic_SetNativeSize(Graphic*, const KovraMethodInfo*) {}

// Every raycast filter from this object up to the root may veto the point. The nearest canvas
// group is always asked; one that ignores its parent groups stops the groups above from being
// asked, not the other filters.
bool PalvoEngine_UI_Graphic_Raycast(Graphic* __this, PalvoEngine_Vector2 sp, PalvoEngine_Camera* eventCamera, const KovraMethodInfo*)
{
    // A disabled graphic is never hit, and its parents are not examined.
    if (!PalvoEngine_Behaviour_get_isActiveAndEnabled(NullCheck(__this), nullptr)) return false;
    KovraClass* filter = ClassOf(kovra::ids::kType_PalvoEngine_IRaycastLocationFilter);
    KovraClass* group = ClassOf(kovra::ids::kType_PalvoEngine_CanvasGroup);
    // One pooled list serves every level of the walk and is refilled for each object. Both ways
    // out after this point must release it.
    System_Collections_Generic_List_1_System_Object* list = GetComponentList();
    bool ignoreParentGroups = false;
    // Starts at the graphic's own transform, so filters on the same object are asked before those
    // of its parents. The walk ends when there is no live parent left.
    for (PalvoEngine_Transform* t = PalvoEngine_Component_get_transform(__this, nullptr); IsLive(t); t = PalvoEngine_Transform_get_parent(t, nullptr))
    {
        // Only the filters, in component order: an object with none is answered from its memo.
        PalvoEngine_Component_GetComponents_Type_List_1_PalvoEngine_Component_(t, TypeOf(kovra::ids::kType_PalvoEngine_IRaycastLocationFilter),
                                                                               reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Component*>(list), nullptr);
        for (int32_t i = 0; i < Count(list); ++i)
        {
            KovraObject* c = At(list, i);
            if (!c || !AsInstance<KovraObject>(c, filter)) continue;
            // An exact class comparison: only the canvas group class itself takes part in the
            // ignore rule.
            if (c->klass == group)
            {
                // Say the object has group G1 and its parent has group G2 and a mask. If G1
                // ignores parent groups, G1 is asked, G2 is skipped and the mask is still asked.
                // If G1 does not, G2 is asked too, and its own setting decides for the groups
                // above it.
                if (ignoreParentGroups) continue;
                ignoreParentGroups = PalvoEngine_CanvasGroup_get_ignoreParentGroups(reinterpret_cast<PalvoEngine_CanvasGroup*>(c), nullptr);
            }
            using F = bool (*)(void*, PalvoEngine_Vector2, PalvoEngine_Camera*, const KovraMethodInfo*);
            auto call = InterfaceCall<F>(c, filter, kovra::ids::kSlot_PalvoEngine_IRaycastLocationFilter_IsRaycastLocationValid);
            // One refusal settles the answer, and no further filter is called.
            if (!call.function(call.receiver, sp, eventCamera, call.method))
            {
                ReleaseComponentList(list);
                return false;
            }
        }
    }
    ReleaseComponentList(list);
    return true;
}

void PalvoEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean(Graphic* __this, PalvoEngine_Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha,
                                                                        const KovraMethodInfo*)
{
    // The shorter overload always fades the colour channels. Its useAlpha argument only decides
    // whether alpha joins in.
    PalvoEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean_Boolean(__this, targetColor, duration, ignoreTimeScale, useAlpha, true, nullptr);
}

// The canvas renderer's colour fades; the graphic's colour and mesh stay. A target equal to the
// present colour starts nothing, and a running fade goes on.
void PalvoEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean_Boolean(Graphic* __this, PalvoEngine_Color targetColor, float duration, bool ignoreTimeScale,
                                                                                bool useAlpha, bool useRGB, const KovraMethodInfo*)
{
    PalvoEngine_CanvasRenderer* renderer = PalvoEngine_UI_Graphic_get_canvasRenderer(__this, nullptr);
    // A graphic without a renderer is passed over quietly, and so is a request that fades no
    // channel. The second test also ensures that the mode chosen below is one of its three cases.
    if (!IsLive(renderer) || (!useRGB && !useAlpha)) return;
    PalvoEngine_Color current = PalvoEngine_CanvasRenderer_GetColor(renderer, nullptr);
    // All four channels are compared exactly, including those that will not be faded.
    // CrossFadeAlpha to 1 on a white opaque renderer has the target (0, 0, 0, 1), which differs
    // from (1, 1, 1, 1), so a tween starts although alpha stays at 1.
    if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b && current.a == targetColor.a) return;
    PalvoEngine_UI_ColorTween tween{};
    // Starting from the renderer's present colour, not from m_Color, lets a new fade continue from
    // wherever an earlier one had got to.
    tween.m_StartColor = PalvoEngine_CanvasRenderer_GetColor(renderer, nullptr);
    tween.m_TargetColor = targetColor;
    tween.m_Duration = duration;
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    // Mode 0 fades everything, 1 only the colour channels and 2 only alpha.
    tween.m_TweenMode = useRGB && useAlpha ? 0 : useRGB ? 1 : 2;
    // The delegate is bound to the renderer's own setter, so the tween's colours reach the
    // renderer without marking the graphic dirty or rebuilding its mesh.
    auto* setter = As<PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_Color>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_Color, renderer, kovra::ids::kMethod_PalvoEngine_CanvasRenderer_SetColor));
    PalvoEngine_UI_ColorTween_AddOnChangedCallback(&tween, setter, nullptr);
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween_StartTween(__this->m_ColorTweenRunner, tween, nullptr);
}

void PalvoEngine_UI_Graphic_CrossFadeAlpha(Graphic* __this, float alpha, float duration, bool ignoreTimeScale, const KovraMethodInfo*)
{
    // The helper's colour has black in its RGB channels, which must not reach the renderer.
    // Passing useRGB as false selects the alpha-only mode, so just the alpha is used.
    PalvoEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean_Boolean(__this, PalvoEngine_UI_Graphic_CreateColorFromAlpha(alpha, nullptr), duration, ignoreTimeScale,
                                                                                true, false, nullptr);
}

PalvoEngine_Color PalvoEngine_UI_Graphic_CreateColorFromAlpha(float alpha, const KovraMethodInfo*)
{
    return PalvoEngine_Color{0.0f, 0.0f, 0.0f, alpha};
}

PalvoEngine_Rect PalvoEngine_UI_Graphic_GetPixelAdjustedRect(Graphic* __this, const KovraMethodInfo*)
{
    PalvoEngine_Canvas* c = PalvoEngine_UI_Graphic_get_canvas(__this, nullptr);
    PalvoEngine_RectTransform* rt = PalvoEngine_UI_Graphic_get_rectTransform(__this, nullptr);
    // Pixel adjustment needs a live canvas that asks for it. In any other case the transform's
    // plain rectangle is used.
    if (IsLive(c) && PalvoEngine_Canvas_get_pixelPerfect(c, nullptr))
        return PalvoEngine_RectTransformUtility_PixelAdjustRect(rt, c, nullptr);
    return PalvoEngine_RectTransform_get_rect(NullCheck(rt), nullptr);
}

PalvoEngine_Vector2 PalvoEngine_UI_Graphic_PixelAdjustPoint(Graphic* __this, PalvoEngine_Vector2 point, const KovraMethodInfo*)
{
    PalvoEngine_Canvas* c = PalvoEngine_UI_Graphic_get_canvas(__this, nullptr);
    // Without a live, pixel-perfect canvas the point comes back as it was given.
    if (!IsLive(c) || !PalvoEngine_Canvas_get_pixelPerfect(c, nullptr)) return point;
    return PalvoEngine_RectTransformUtility_PixelAdjustPoint_Vector2_Transform_Canvas(
        point, PalvoEngine_Component_get_transform(__this, nullptr), c,
        nullptr);
}

// ---- messages ------------------------------------------------------------------------------------
void PalvoEngine_UI_Graphic_OnEnable(Graphic* __this, const KovraMethodInfo*)
{
    // The canvas is looked up afresh because the graphic may have been moved while inactive, when
    // OnTransformParentChanged returns early. It has to happen before Register, which files the
    // graphic under the cached canvas.
    PalvoEngine_UI_Graphic_CacheCanvas(__this, nullptr);
    Register(__this);
    PalvoEngine_UI_Graphic_StaticFields* statics = Statics();
    // Shared by all graphics and fetched once. This is a plain reference test, unlike the liveness
    // test used for the default material.
    if (!statics->s_WhiteTexture) statics->s_WhiteTexture = PalvoEngine_Texture2D_get_whiteTexture(nullptr);
    Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetAllDirty);
}

void PalvoEngine_UI_Graphic_OnDisable(Graphic* __this, const KovraMethodInfo*)
{
    // Leaves the canvas registry first and then the rebuild queue, so a graphic that was queued
    // while active is not rebuilt after being disabled.
    Unregister(__this, PalvoEngine_UI_Graphic_get_canvas(__this, nullptr));
    PalvoEngine_UI_CanvasRebuildQueue_UnregisterForRebuild(__this, nullptr);
    PalvoEngine_CanvasRenderer* renderer = PalvoEngine_UI_Graphic_get_canvasRenderer(__this, nullptr);
    // Takes the graphic's content off the renderer. OnEnable marks everything dirty, and that
    // brings it back.
    if (IsLive(renderer)) PalvoEngine_CanvasRenderer_Clear(renderer, nullptr);
    // Calls the rebuilder directly because SetLayoutDirty returns early for an inactive graphic,
    // and the layout around it still has to close the gap.
    MarkLayout(PalvoEngine_UI_Graphic_get_rectTransform(__this, nullptr));
}

// A size change made by the layout pass starts no other layout pass.
void PalvoEngine_UI_Graphic_OnRectTransformDimensionsChange(Graphic* __this, const KovraMethodInfo*)
{
    PalvoEngine_GameObject* go = PalvoEngine_Component_get_gameObject(__this, nullptr);
    if (!PalvoEngine_GameObject_get_activeInHierarchy(go, nullptr)) return;
    // The vertices are marked in either case, since the mesh is built from the rectangle. Only the
    // layout request depends on this answer.
    bool layouting = PalvoEngine_UI_CanvasRebuildQueue_IsRebuildingLayout(nullptr);
    Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetVerticesDirty);
    if (!layouting) Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetLayoutDirty);
}

void PalvoEngine_UI_Graphic_OnBeforeTransformParentChanged(Graphic* __this, const KovraMethodInfo*)
{
    // Must happen before the move, while the cached canvas is still the one the graphic is
    // registered with. OnTransformParentChanged then replaces the cache and registers again.
    Unregister(__this, PalvoEngine_UI_Graphic_get_canvas(__this, nullptr));
    MarkLayout(PalvoEngine_UI_Graphic_get_rectTransform(__this, nullptr));
}

void PalvoEngine_UI_Graphic_OnTransformParentChanged(Graphic* __this, const KovraMethodInfo*)
{
    // An inactive graphic stays unregistered after the move, and OnEnable does the same steps
    // later.
    if (!Active(__this)) return;
    PalvoEngine_UI_Graphic_CacheCanvas(__this, nullptr);
    Register(__this);
    Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetAllDirty);
}

void PalvoEngine_UI_Graphic_OnCanvasHierarchyChanged(Graphic* __this, const KovraMethodInfo*)
{
    // Saved first because CacheCanvas overwrites the field, and the old value is needed both for
    // the comparison and for leaving the old registry entry.
    PalvoEngine_Canvas* previous = NullCheck(__this)->m_Canvas;
    PalvoEngine_UI_Graphic_CacheCanvas(__this, nullptr);
    // When the same canvas is found again, the registration stays as it is. No dirtying takes
    // place here in either case.
    if (PalvoEngine_Object_op_Inequality(previous, __this->m_Canvas, nullptr))
    {
        Unregister(__this, previous);
        Register(__this);
    }
}

void PalvoEngine_UI_Graphic_OnDidApplyAnimationProperties(Graphic* __this, const KovraMethodInfo*)
{
    // Animation may write fields without passing through setters such as set_color, so nothing
    // here tells which part changed and all three kinds are marked.
    Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetAllDirty);
}

void PalvoEngine_UI_Graphic_RegisterDirtyLayoutCallback(Graphic* __this, PalvoEngine_Events_ListenerDelegate* action, const KovraMethodInfo*)
{
    // Registering the same action twice makes it run twice for each layout request, and each
    // unregister call removes one of them.
    Combine(&NullCheck(__this)->m_OnDirtyLayoutCallback, action, true);
}

void PalvoEngine_UI_Graphic_UnregisterDirtyLayoutCallback(Graphic* __this, PalvoEngine_Events_ListenerDelegate* action, const KovraMethodInfo*)
{
    // Removing an action that was never registered leaves the list as it was.
    Combine(&NullCheck(__this)->m_OnDirtyLayoutCallback, action, false);
}

void PalvoEngine_UI_Graphic_RegisterDirtyVerticesCallback(Graphic* __this, PalvoEngine_Events_ListenerDelegate* action, const KovraMethodInfo*)
{
    // These listeners run at the end of SetVerticesDirty, when the graphic is marked and not yet
    // rebuilt, so they cannot read the new mesh. An inactive graphic does not call them.
    Combine(&NullCheck(__this)->m_OnDirtyVertsCallback, action, true);
}

void PalvoEngine_UI_Graphic_UnregisterDirtyVerticesCallback(Graphic* __this, PalvoEngine_Events_ListenerDelegate* action, const KovraMethodInfo*)
{
    Combine(&NullCheck(__this)->m_OnDirtyVertsCallback, action, false);
}

void PalvoEngine_UI_Graphic_RegisterDirtyMaterialCallback(Graphic* __this, PalvoEngine_Events_ListenerDelegate* action, const KovraMethodInfo*)
{
    // Runs on each SetMaterialDirty of an active graphic, even when the flag was already set.
    Combine(&NullCheck(__this)->m_OnDirtyMaterialCallback, action, true);
}

void PalvoEngine_UI_Graphic_UnregisterDirtyMaterialCallback(Graphic* __this, PalvoEngine_Events_ListenerDelegate* action, const KovraMethodInfo*)
{
    Combine(&NullCheck(__this)->m_OnDirtyMaterialCallback, action, false);
}
