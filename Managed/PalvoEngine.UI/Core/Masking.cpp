// Hand-written translated code of masking: the counted stencil materials, the stencil mask that
// writes its graphic into the stencil and restores it after its children, the rectangle mask that
// clips without the stencil, the searches they share, and the maskable graphic they cut.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
namespace ids = kovra::ids;

namespace
{
using Entry = PalvoEngine_UI_StencilMaterialEntry;
using ObjectList = System_Collections_Generic_List_1_System_Object;
using Maskable = PalvoEngine_UI_MaskableGraphic;

// These values are boxed as StencilOp and written to the material as plain integers, so they must
// stay equal to the engine's enum numbers.
constexpr int32_t kKeep = 0, kZero = 1, kReplace = 2;
// Same rule for CompareFunction: equal passes where the masked stencil value matches the masked
// reference, always passes everywhere.
constexpr int32_t kEqual = 3, kAlways = 8;
// Four set bits, one per colour channel. Add treats this value with no stencil id as a request
// that changes nothing, and 0 as drawing no colour at all.
constexpr int32_t kAllChannels = 15;
constexpr int32_t kHideAndDontSave = 61;

// Looks the slot up on the object's own class, so overrides are honoured. The function pointer
// type is built from the deduced argument types, and no conversion to the callee's parameters
// takes place. An argument must therefore already have the exact parameter type, for example a
// bool and not an int.
template <typename R = void, typename... A>
R Virtual(KovraObject* o, uint16_t slot, A... args)
{
    using F = R (*)(void*, A..., const KovraMethodInfo*);
    auto call = VirtualCall<F>(o, slot);
    return call.function(call.receiver, args..., call.method);
}

// As Virtual, but the slot counts within the interface, so the interface type and the slot must
// belong together. Arguments are taken by value, so a field such as m_LastClipRect is copied
// before the call.
template <typename R = void, typename... A>
R Interface(KovraObject* o, int32_t interfaceType, uint16_t slot, A... args)
{
    using F = R (*)(void*, A..., const KovraMethodInfo*);
    auto call = InterfaceCall<F>(o, ClassOf(interfaceType), slot);
    return call.function(call.receiver, args..., call.method);
}

System_Type* TypeOf(int32_t type)
{
    return As<System_Type>(TypeObject(type));
}

int32_t Count(ObjectList* list)
{
    return System_Collections_Generic_List_1_System_Object_get_Count(list, nullptr);
}

KovraObject* At(ObjectList* list, int32_t i)
{
    return System_Collections_Generic_List_1_System_Object_get_Item(list, i, nullptr);
}

void Append(ObjectList* list, KovraObject* item)
{
    System_Collections_Generic_List_1_System_Object_Add(list, As<System_Object>(item), MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
}

void ClearList(ObjectList* list)
{
    System_Collections_Generic_List_1_System_Object_Clear(list, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object_Clear));
}

// The object gets the concrete list class from listType, while the constructor that runs is the
// shared one for object references.
ObjectList* NewList(int32_t listType)
{
    auto* list = As<ObjectList>(NewObject(listType));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    return list;
}

// The components of a type on the component's own game object, into a pooled list.
ObjectList* ComponentsOn(PalvoEngine_Component* c, int32_t type)
{
    // The caller holds this list until it passes it to ReleaseComponentList, and has to do so on
    // early returns as well.
    ObjectList* list = GetComponentList();
    PalvoEngine_Component_GetComponents_Type_List_1_PalvoEngine_Component_(c, TypeOf(type), reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Component*>(list),
                                                                           nullptr);
    return list;
}

// The result may be missing, so callers test it with IsLive or filter it through AsInstance before
// use.
PalvoEngine_Component* FindOn(PalvoEngine_Component* c, int32_t type)
{
    return PalvoEngine_Component_GetComponent_Type(c, TypeOf(type), nullptr);
}

// The slot is UIComponent's, so the object must derive from that class. Another class would have a
// different method, or none, at this position.
bool IsActiveComponent(KovraObject* uiComponent)
{
    return Virtual<bool>(uiComponent, ids::kSlot_PalvoEngine_UI_UIComponent_IsActive);
}

PalvoEngine_Transform* TransformOf(PalvoEngine_Component* c)
{
    return PalvoEngine_Component_get_transform(c, nullptr);
}

PalvoEngine_Transform* Parent(PalvoEngine_Transform* t)
{
    return PalvoEngine_Transform_get_parent(t, nullptr);
}

// Asks the engine's equality operator instead of comparing pointers, so the engine's notion of
// identity decides.
bool Same(KovraObject* a, KovraObject* b)
{
    return PalvoEngine_Object_op_Equality(reinterpret_cast<PalvoEngine_Object*>(a), reinterpret_cast<PalvoEngine_Object*>(b), nullptr);
}

// One static list serves all masks and maskable graphics. That is what lets unrelated graphics
// share a material copy.
ObjectList* Entries()
{
    auto* statics = StaticFields<PalvoEngine_UI_StencilMaterial_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_StencilMaterial));
    return reinterpret_cast<ObjectList*>(statics->m_List);
}

// The type matters as well as the number: a value boxed as an enum is formatted by name, one boxed
// as Int32 by its digits.
KovraObject* Boxed(int32_t type, int32_t value)
{
    return BoxValue(ClassOf(type), value);
}

void SetProperty(PalvoEngine_Material* m, int32_t literal, int32_t value)
{
    PalvoEngine_Material_SetInt(m, Text(literal), value, nullptr);
}

// A copy returned from here carries one counted reference for the caller, who must give it back
// through StencilMaterial_Remove.
PalvoEngine_Material* AddStencil(PalvoEngine_Material* base, int32_t id, int32_t op, int32_t compare, int32_t colorMask, int32_t readMask, int32_t writeMask)
{
    return PalvoEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask_Int32_Int32(base, id, op, compare, colorMask, readMask, writeMask,
                                                                                                                  nullptr);
}

// Raises when the graphic has no renderer. Mask_OnDisable fetches the renderer itself instead,
// because there a missing one is tolerated.
PalvoEngine_CanvasRenderer* RendererOf(PalvoEngine_UI_Graphic* g)
{
    return NullCheck(PalvoEngine_UI_Graphic_get_canvasRenderer(g, nullptr));
}

// Each component of the object and its children but those on the object itself, by interface.
void NotifyBelow(PalvoEngine_Component* mask, int32_t interfaceType, uint16_t slot)
{
    // The false leaves inactive children out. A MaskableGraphic among them catches up in its own
    // OnEnable, which marks its depth dirty and looks for its rectangle mask again.
    KovraArray* components = PalvoEngine_Component_GetComponentsInChildren_Type_Boolean(NullCheck(mask), TypeOf(ids::kType_PalvoEngine_Component), false, nullptr);
    if (!components) return;
    PalvoEngine_GameObject* own = PalvoEngine_Component_get_gameObject(mask, nullptr);
    KovraClass* wanted = ClassOf(interfaceType);
    for (uint32_t i = 0; i < components->length; ++i)
    {
        auto* c = reinterpret_cast<PalvoEngine_Component*>(LoadElement<KovraObject*>(components, i));
        // Liveness is tested inside the loop because an earlier callback may have destroyed a
        // later component. The mask's own object is skipped since a mask does not cut itself: both
        // depth and clip searches start at the parent.
        if (!IsLive(c) || Same(PalvoEngine_Component_get_gameObject(c, nullptr), own)) continue;
        // Filters out components without the interface, so that the slot lookup below is made only
        // on classes that implement it.
        if (!AsInstance<KovraObject>(c, wanted)) continue;
        Interface(c, interfaceType, slot);
    }
}
}

// ---- StencilMaterial -----------------------------------------------------------------------------
void PalvoEngine_UI_StencilMaterialEntry__ctor(Entry* __this, const KovraMethodInfo*)
{
    // Zeroed memory would not mean "always", so the default is set explicitly, ahead of the base
    // constructor as C# field initialisers run. Add overwrites it straight afterwards.
    __this->compareFunction = kAlways;
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

void PalvoEngine_UI_StencilMaterial__cctor(const KovraMethodInfo*)
{
    auto* statics = StaticFields<PalvoEngine_UI_StencilMaterial_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_StencilMaterial));
    // Add, Remove and ClearAll use this list without testing for null, so it has to exist before
    // the first of them runs.
    statics->m_List = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_StencilMaterialEntry*>(
        NewList(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_StencilMaterialEntry));
}

// Retired: scripts calling it are refused; nothing is made.
PalvoEngine_Material* PalvoEngine_UI_StencilMaterial_Add_Material_Int32(PalvoEngine_Material*, int32_t, const KovraMethodInfo*)
{
    return nullptr;
}

// Reads and writes all eight stencil bits. A request made here shares its entry with a request to
// the longer overload that passes 255 for both masks.
PalvoEngine_Material* PalvoEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask(PalvoEngine_Material* baseMat, int32_t stencilID, int32_t operation,
                                                                                                                int32_t compareFunction, int32_t colorWriteMask, const KovraMethodInfo*)
{
    return AddStencil(baseMat, stencilID, operation, compareFunction, colorWriteMask, 255, 255);
}

// Returns either the base material itself, when there is nothing to do or a property is missing,
// or a shared counted copy. Callers need not tell the two apart: Remove looks the material up in
// the list and ignores one that is not there.
PalvoEngine_Material* PalvoEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask_Int32_Int32(PalvoEngine_Material* baseMat, int32_t stencilID,
                                                                                                                            int32_t operation, int32_t compareFunction,
                                                                                                                            int32_t colorWriteMask, int32_t readMask,
                                                                                                                            int32_t writeMask, const KovraMethodInfo*)
{
    // An id of 0 with colour mask 15 gives back the base. An id of 0 with colour mask 0 still goes
    // on to make a copy, because turning colour off is a change in itself.
    if ((stencilID <= 0 && colorWriteMask == kAllChannels) || !IsLive(baseMat)) return baseMat;

    // Pairs of a shader property and the warning text for its absence. They are literal numbers,
    // turned into strings by Text at the point of use. The order decides which missing property
    // gets reported.
    static const int32_t kProperties[6][2] = {
        {ids::kLiteral_UIStencilRef, ids::kLiteral_UIStencilMissingRef},
        {ids::kLiteral_UIStencilPass, ids::kLiteral_UIStencilMissingPass},
        {ids::kLiteral_UIStencilCompare, ids::kLiteral_UIStencilMissingCompare},
        {ids::kLiteral_UIStencilReadMask, ids::kLiteral_UIStencilMissingReadMask},
        {ids::kLiteral_UIStencilWriteMask, ids::kLiteral_UIStencilMissingWriteMask},
        {ids::kLiteral_UIColorWriteMask, ids::kLiteral_UIStencilMissingColorMask},
    };
    // The shader must have all six properties before a copy is made. The first one missing ends
    // the call with one warning and the unmodified base, so the graphic still draws, but without
    // stencil.
    for (const auto& property : kProperties)
        if (!PalvoEngine_Material_HasProperty_String(baseMat, Text(property[0]), nullptr))
        {
            System_String* name = PalvoEngine_Object_get_name(baseMat, nullptr);
            System_String* message = System_String_Concat_String_String(
                System_String_Concat_String_String(Text(ids::kLiteral_UIStencilMissingPrefix), name, nullptr), Text(property[1]), nullptr);
            PalvoEngine_Debug_LogWarning_Object_Object(As<System_Object>(message), baseMat, MethodOf(ids::kMethod_PalvoEngine_Debug_LogWarning_Object_Object));
            return baseMat;
        }

    ObjectList* entries = Entries();
    for (int32_t i = 0; i < Count(entries); ++i)
    {
        auto* e = As<Entry>(At(entries, i));
        // All seven values form the key. If one were left out, two users wanting different stencil
        // behaviour would receive the same material.
        if (Same(e->baseMaterial, baseMat) && e->stencilId == stencilID && e->operation == operation && e->compareFunction == compareFunction &&
            e->readMask == readMask && e->writeMask == writeMask && e->colorMask == colorWriteMask)
        {
            // Two images with the same base under the same mask ask for equal values: the first
            // creates the entry with count 1, the second raises it to 2 and gets the same copy.
            ++e->referenceCount;
            return e->customMaterial;
        }
    }

    auto* e = As<Entry>(NewObject(ids::kType_PalvoEngine_UI_StencilMaterialEntry));
    PalvoEngine_UI_StencilMaterialEntry__ctor(e, nullptr);
    e->referenceCount = 1;
    e->baseMaterial = baseMat;
    auto* custom = As<PalvoEngine_Material>(NewObject(ids::kType_PalvoEngine_Material));
    PalvoEngine_Material__ctor_Material(custom, baseMat, nullptr);
    // The copy belongs to the entry, not to a scene or to the graphic using it, and it lives until
    // Remove or ClearAll destroys it.
    PalvoEngine_Object_set_hideFlags(custom, kHideAndDontSave, nullptr);
    e->customMaterial = custom;
    e->stencilId = stencilID;
    e->operation = operation;
    e->compareFunction = compareFunction;
    e->readMask = readMask;
    e->writeMask = writeMask;
    e->colorMask = colorWriteMask;
    // True for materials that alter the stencil. A mask's write material at depth 0 (replace,
    // write mask 255) gets it, while masked content (keep, write mask 0) does not. It lets the
    // shader drop transparent pixels, so that they leave no mark in the stencil.
    e->useAlphaClip = operation != kKeep && writeMask > 0;

    // The order must follow the placeholders of the format string. Note that the write mask comes
    // before the read mask here, the reverse of the parameter order.
    KovraArray* args = NewArray(ClassOf(ids::kType_System_Object), 8);
    StoreReference(args, 0, Boxed(ids::kType_System_Int32, stencilID));
    StoreReference(args, 1, Boxed(ids::kType_PalvoEngine_Rendering_StencilOp, operation));
    StoreReference(args, 2, Boxed(ids::kType_PalvoEngine_Rendering_CompareFunction, compareFunction));
    StoreReference(args, 3, Boxed(ids::kType_System_Int32, writeMask));
    StoreReference(args, 4, Boxed(ids::kType_System_Int32, readMask));
    StoreReference(args, 5, Boxed(ids::kType_PalvoEngine_Rendering_ColorWriteMask, colorWriteMask));
    StoreReference(args, 6, BoxValue(ClassOf(ids::kType_System_Boolean), e->useAlphaClip));
    StoreReference(args, 7, reinterpret_cast<KovraObject*>(PalvoEngine_Object_get_name(baseMat, nullptr)));
    PalvoEngine_Object_set_name(custom, System_String_Format(Text(ids::kLiteral_UIStencilMaterialName), args, MethodOf(ids::kMethod_System_String_Format)), nullptr);

    // These six settings must equal the fields stored in the entry, since the search above trusts
    // the fields and does not read the material back.
    SetProperty(custom, ids::kLiteral_UIStencilRef, stencilID);
    SetProperty(custom, ids::kLiteral_UIStencilPass, operation);
    SetProperty(custom, ids::kLiteral_UIStencilCompare, compareFunction);
    SetProperty(custom, ids::kLiteral_UIStencilReadMask, readMask);
    SetProperty(custom, ids::kLiteral_UIStencilWriteMask, writeMask);
    SetProperty(custom, ids::kLiteral_UIColorWriteMask, colorWriteMask);
    // The copy has the base's shader, so the base tells whether the shader has the property.
    if (PalvoEngine_Material_HasProperty_String(baseMat, Text(ids::kLiteral_UIUseAlphaClip), nullptr))
        SetProperty(custom, ids::kLiteral_UIUseAlphaClip, e->useAlphaClip ? 1 : 0);
    // The keyword is switched off explicitly as well, because the copy may start with it on if the
    // base had it.
    if (e->useAlphaClip)
        PalvoEngine_Material_EnableKeyword(custom, Text(ids::kLiteral_UIAlphaClipKeyword), nullptr);
    else
        PalvoEngine_Material_DisableKeyword(custom, Text(ids::kLiteral_UIAlphaClipKeyword), nullptr);

    // Added last, so an entry becomes findable only once its copy is fully set up.
    Append(entries, e);
    return custom;
}

// Gives back one reference. With two users the count goes from 2 to 1 and the copy stays; the
// second call brings it to 0 and destroys it. A null or destroyed material, or one that Add
// returned unchanged, alters no count.
void PalvoEngine_UI_StencilMaterial_Remove(PalvoEngine_Material* customMat, const KovraMethodInfo*)
{
    if (!IsLive(customMat)) return;
    ObjectList* entries = Entries();
    for (int32_t i = 0; i < Count(entries); ++i)
    {
        auto* e = As<Entry>(At(entries, i));
        if (!Same(e->customMaterial, customMat)) continue;
        if (--e->referenceCount == 0)
        {
            PalvoEngine_UI_DestroyHelper_DestroyImmediate(e->customMaterial, nullptr);
            e->baseMaterial = nullptr;
            // Removing shifts the later entries down, which does no harm because the method
            // returns right after. One copy belongs to one entry, so there is nothing further to
            // look for.
            System_Collections_Generic_List_1_System_Object_RemoveAt(entries, i, nullptr);
        }
        return;
    }
}

// Ignores the reference counts: copies still in use are destroyed too. A later Remove for such a
// copy finds no entry and changes nothing.
void PalvoEngine_UI_StencilMaterial_ClearAll(const KovraMethodInfo*)
{
    ObjectList* entries = Entries();
    for (int32_t i = 0; i < Count(entries); ++i)
    {
        auto* e = As<Entry>(At(entries, i));
        PalvoEngine_UI_DestroyHelper_DestroyImmediate(e->customMaterial, nullptr);
        e->baseMaterial = nullptr;
    }
    // Cleared in one step after the loop, so that the indices stay valid while the copies are
    // being destroyed.
    ClearList(entries);
}

// ---- DestroyHelper -------------------------------------------------------------------------------
void PalvoEngine_UI_DestroyHelper_Destroy(PalvoEngine_Object* o, const KovraMethodInfo*)
{
    if (!IsLive(o)) return;
    // Outside play mode the object is destroyed at once, so the detaching below is not needed.
    if (!PalvoEngine_Application_get_isPlaying(nullptr))
    {
        PalvoEngine_Object_DestroyImmediate_Object(o, nullptr);
        return;
    }
    // Exactly a game object: it leaves its parent's children in this frame.
    if (reinterpret_cast<KovraObject*>(o)->klass == ClassOf(ids::kType_PalvoEngine_GameObject))
    {
        // The ordinary destroy further down takes effect later. Without detaching first, code that
        // walks the parent's children in the meantime would still meet this object.
        PalvoEngine_Transform* t = PalvoEngine_GameObject_get_transform(reinterpret_cast<PalvoEngine_GameObject*>(o), nullptr);
        PalvoEngine_Transform_set_parent(t, nullptr, nullptr);
    }
    PalvoEngine_Object_Destroy_Object(o, nullptr);
}

// Immediate only in the editor. In a built player this is the ordinary deferred destroy, so a
// stencil copy can outlive its entry for a short while. The test is for the editor, not for play
// mode as in Destroy.
void PalvoEngine_UI_DestroyHelper_DestroyImmediate(PalvoEngine_Object* o, const KovraMethodInfo*)
{
    if (!IsLive(o)) return;
    if (PalvoEngine_Application_get_isEditor(nullptr))
        PalvoEngine_Object_DestroyImmediate_Object(o, nullptr);
    else
        PalvoEngine_Object_Destroy_Object(o, nullptr);
}

// ---- MaskUtilities -------------------------------------------------------------------------------
void PalvoEngine_UI_MaskUtilities__ctor(PalvoEngine_UI_MaskUtilities* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

// A MaskableGraphic answers by running UpdateClipParent, which moves it to whichever rectangle
// mask now applies.
void PalvoEngine_UI_MaskUtilities_Notify2DMaskStateChanged(PalvoEngine_Component* mask, const KovraMethodInfo*)
{
    NotifyBelow(mask, ids::kType_PalvoEngine_UI_IClippable, ids::kSlot_PalvoEngine_UI_IClippable_RecalculateClipping);
}

// A MaskableGraphic answers by marking its cached depth stale. The depth itself is counted later,
// in GetModifiedMaterial.
void PalvoEngine_UI_MaskUtilities_NotifyStencilStateChanged(PalvoEngine_Component* mask, const KovraMethodInfo*)
{
    NotifyBelow(mask, ids::kType_PalvoEngine_UI_IMaskable, ids::kSlot_PalvoEngine_UI_IMaskable_RecalculateMasking);
}

// The nearest canvas with its own sorting, or else the top-most canvas.
PalvoEngine_Transform* PalvoEngine_UI_MaskUtilities_FindRootSortOverrideCanvas(PalvoEngine_Transform* start, const KovraMethodInfo*)
{
    if (!IsLive(start)) return nullptr;
    PalvoEngine_Transform* top = nullptr;
    // The walk includes the start itself, so a canvas on the same object counts. The result is the
    // canvas's transform, or null when no canvas is found on the way up.
    for (PalvoEngine_Transform* t = start; IsLive(t); t = Parent(t))
    {
        auto* c = reinterpret_cast<PalvoEngine_Canvas*>(FindOn(t, ids::kType_PalvoEngine_Canvas));
        if (!IsLive(c)) continue;
        if (PalvoEngine_Canvas_get_overrideSorting(c, nullptr)) return t;
        // A higher canvas replaces a lower one. With canvas A above canvas B above a mask, the
        // result is A, unless B overrides sorting, in which case the walk has already returned B.
        top = t;
    }
    return top;
}

// Levels above the transform with an active mask whose graphic is active, up to and with `stop`.
int32_t PalvoEngine_UI_MaskUtilities_GetStencilDepth(PalvoEngine_Transform* transform, PalvoEngine_Transform* stopAfter, const KovraMethodInfo*)
{
    // An object that is itself the root has depth 0, whatever masks lie above it.
    if (Same(transform, stopAfter)) return 0;
    int32_t depth = 0;
    // Starting at the parent keeps an object's own Mask out of its depth. For a canvas with a
    // mask, a child with a mask and an image below that, the image gets 2 and the child gets 1.
    for (PalvoEngine_Transform* t = Parent(NullCheck(transform)); IsLive(t); t = Parent(t))
    {
        ObjectList* masks = ComponentsOn(t, ids::kType_PalvoEngine_UI_Mask);
        for (int32_t i = 0; i < Count(masks); ++i)
        {
            auto* m = reinterpret_cast<PalvoEngine_UI_Mask*>(At(masks, i));
            // A mask counts only if it really writes a bit. Mask_GetModifiedMaterial does nothing
            // without a graphic, so counting such a mask would make children test for a bit that
            // is never set.
            if (!IsLive(m) || !IsActiveComponent(m)) continue;
            PalvoEngine_UI_Graphic* g = PalvoEngine_UI_Mask_get_graphic(m, nullptr);
            if (IsLive(g) && IsActiveComponent(g))
            {
                ++depth;
                // One level adds at most 1, even if several masks sit on the same object, since
                // they share a graphic.
                break;
            }
        }
        ReleaseComponentList(masks);
        // Tested after counting, so a mask on the root canvas's own object is included.
        if (Same(t, stopAfter)) break;
    }
    return depth;
}

// Never the clippable's own object: the search starts at its parent and ends at a canvas.
PalvoEngine_UI_RectMask2D* PalvoEngine_UI_MaskUtilities_GetRectMaskForClippable(KovraObject* clippable, const KovraMethodInfo*)
{
    auto* rect = Interface<PalvoEngine_RectTransform*>(NullCheck(clippable), ids::kType_PalvoEngine_UI_IClippable, ids::kSlot_PalvoEngine_UI_IClippable_get_rectTransform);
    if (!IsLive(rect)) return nullptr;
    // The nearest active mask wins. Masks further up are not lost: GetRectMasksForClip gathers
    // them when the nearest one computes its rectangle.
    for (PalvoEngine_Transform* t = Parent(rect); IsLive(t); t = Parent(t))
    {
        ObjectList* masks = ComponentsOn(t, ids::kType_PalvoEngine_UI_RectMask2D);
        for (int32_t i = 0; i < Count(masks); ++i)
        {
            KovraObject* m = At(masks, i);
            if (IsLive(m) && IsActiveComponent(m))
            {
                // The pooled list goes back before this early return as well; m was read out
                // beforehand.
                ReleaseComponentList(masks);
                return reinterpret_cast<PalvoEngine_UI_RectMask2D*>(m);
            }
        }
        ReleaseComponentList(masks);
        // Checked after the masks of this level, so a mask on the canvas's own object still
        // applies. A canvas of any kind ends the search, with or without its own sorting.
        if (IsLive(FindOn(t, ids::kType_PalvoEngine_Canvas))) break;
    }
    return nullptr;
}

void PalvoEngine_UI_MaskUtilities_GetRectMasksForClip(PalvoEngine_UI_RectMask2D* clipper, System_Collections_Generic_List_1_PalvoEngine_UI_RectMask2D* masks,
                                                       const KovraMethodInfo*)
{
    // The list is the caller's and is refilled from scratch, so entries from an earlier hierarchy
    // do not linger.
    auto* out = reinterpret_cast<ObjectList*>(NullCheck(masks));
    ClearList(out);
    // Unlike the search for a clippable, this one starts on the clipper's own object, so its own
    // rectangle is part of the result. For mask B inside mask A under one canvas the list becomes
    // B, A. It ends at the first canvas, as the other search does.
    for (PalvoEngine_Transform* t = TransformOf(NullCheck(clipper)); IsLive(t); t = Parent(t))
    {
        ObjectList* found = ComponentsOn(t, ids::kType_PalvoEngine_UI_RectMask2D);
        for (int32_t i = 0; i < Count(found); ++i)
        {
            KovraObject* m = At(found, i);
            if (IsLive(m) && IsActiveComponent(m)) Append(out, m);
        }
        ReleaseComponentList(found);
        if (IsLive(FindOn(t, ids::kType_PalvoEngine_Canvas))) break;
    }
}

// ---- Mask ----------------------------------------------------------------------------------------
void PalvoEngine_UI_Mask__ctor(PalvoEngine_UI_Mask* __this, const KovraMethodInfo*)
{
    __this->m_ShowMaskGraphic = true;
    PalvoEngine_UI_UIComponent__ctor(__this, nullptr);
}

// Looked up once and kept. The test is for a null pointer, so the lookup is repeated only while
// nothing has been found.
PalvoEngine_RectTransform* PalvoEngine_UI_Mask_get_rectTransform(PalvoEngine_UI_Mask* __this, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_RectTransform)
        __this->m_RectTransform = AsInstance<PalvoEngine_RectTransform>(FindOn(__this, ids::kType_PalvoEngine_RectTransform), ClassOf(ids::kType_PalvoEngine_RectTransform));
    return __this->m_RectTransform;
}

// Tests for liveness, not just null, so a destroyed graphic is replaced by one added later. A mask
// may have no graphic at all; callers must accept a missing result.
PalvoEngine_UI_Graphic* PalvoEngine_UI_Mask_get_graphic(PalvoEngine_UI_Mask* __this, const KovraMethodInfo*)
{
    if (!IsLive(NullCheck(__this)->m_Graphic))
        __this->m_Graphic = AsInstance<PalvoEngine_UI_Graphic>(FindOn(__this, ids::kType_PalvoEngine_UI_Graphic), ClassOf(ids::kType_PalvoEngine_UI_Graphic));
    return __this->m_Graphic;
}

bool PalvoEngine_UI_Mask_get_showMaskGraphic(PalvoEngine_UI_Mask* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_ShowMaskGraphic;
}

// The flag becomes the colour mask of the write material, 15 or 0, so a change requires the
// graphic's material to be rebuilt. An equal value returns early and spares that work.
void PalvoEngine_UI_Mask_set_showMaskGraphic(PalvoEngine_UI_Mask* __this, bool value, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_ShowMaskGraphic == value) return;
    __this->m_ShowMaskGraphic = value;
    PalvoEngine_UI_Graphic* g = PalvoEngine_UI_Mask_get_graphic(__this, nullptr);
    if (IsLive(g)) Virtual(g, ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
}

// Raises NotSupportedException on every call and never returns a value.
bool PalvoEngine_UI_Mask_MaskEnabled(PalvoEngine_UI_Mask*, const KovraMethodInfo*)
{
    auto* e = As<System_NotSupportedException>(NewObject(ids::kType_System_NotSupportedException));
    System_NotSupportedException__ctor_0(e, MethodOf(ids::kMethod_System_NotSupportedException__ctor_0));
    Raise(e);
}

// A disabled mask filters nothing and so accepts any point. An enabled one tests its rectangle
// only; the shape or transparency of the graphic plays no part.
bool PalvoEngine_UI_Mask_IsRaycastLocationValid(PalvoEngine_UI_Mask* __this, PalvoEngine_Vector2 sp, PalvoEngine_Camera* eventCamera, const KovraMethodInfo*)
{
    if (!PalvoEngine_Behaviour_get_isActiveAndEnabled(NullCheck(__this), nullptr)) return true;
    return PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(PalvoEngine_UI_Mask_get_rectTransform(__this, nullptr), sp, eventCamera, nullptr);
}

// Depth 0 fills bit 0 and clears to 0 after the children; depth d draws where bits 0..d-1 are set,
// sets bit d, and afterwards writes those pixels back to bits 0..d-1.
PalvoEngine_Material* PalvoEngine_UI_Mask_GetModifiedMaterial(PalvoEngine_UI_Mask* __this, PalvoEngine_Material* baseMaterial, const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic* g = PalvoEngine_UI_Mask_get_graphic(__this, nullptr);
    // Without a graphic there is nothing to draw into the stencil, so the material passes through
    // unchanged. GetStencilDepth leaves such a mask out for the same reason.
    if (!IsLive(g)) return baseMaterial;
    PalvoEngine_Transform* own = TransformOf(__this);
    PalvoEngine_Transform* root = PalvoEngine_UI_MaskUtilities_FindRootSortOverrideCanvas(own, nullptr);
    int32_t depth = PalvoEngine_UI_MaskUtilities_GetStencilDepth(own, root, nullptr);
    // The stencil has eight bits, so the deepest usable depth is 7, where the new bit is 128 and
    // the full value 255. Depth 8 would need bit 256.
    if (depth >= 8)
    {
        PalvoEngine_Debug_LogError_Object_Object(As<System_Object>(Text(ids::kLiteral_UIStencilDepthLimit)), PalvoEngine_Component_get_gameObject(__this, nullptr),
                                                 MethodOf(ids::kMethod_PalvoEngine_Debug_LogError_Object_Object));
        return baseMaterial;
    }
    // With colour mask 0 the graphic is invisible but still marks the stencil, so its children
    // remain masked.
    int32_t colorMask = __this->m_ShowMaskGraphic ? kAllChannels : 0;
    PalvoEngine_CanvasRenderer* renderer = RendererOf(g);
    PalvoEngine_Material* write;
    PalvoEngine_Material* restore;
    if (depth == 0)
    {
        // Compares with "always" and writes all eight bits, so the value becomes exactly 1
        // whatever was there before.
        write = AddStencil(baseMaterial, 1, kReplace, kAlways, colorMask, 255, 255);
        // The zero operation ignores the reference; the id of 1 is there because Add would treat 0
        // as no stencil id. Colour stays off, so this second drawing is not seen.
        restore = AddStencil(baseMaterial, 1, kZero, kAlways, 0, 255, 255);
    }
    else
    {
        // For depth 2 the bit is 4 and bit - 1 is 3, which covers the two enclosing masks.
        int32_t bit = ShiftLeft(1, depth);
        // At depth 2: reference 7, read mask 3, write mask 7. The test compares only the low two
        // bits, so it passes where both outer masks drew, and there the stencil goes from 3 to 7.
        // Bits above the write mask are left alone.
        write = AddStencil(baseMaterial, bit | (bit - 1), kReplace, kEqual, colorMask, bit - 1, bit | (bit - 1));
        PalvoEngine_CanvasRenderer_set_hasPopInstruction(renderer, true, nullptr);
        // At depth 2: reference 3, read mask 3, write mask 7. Pixels holding 7 pass the test on
        // the low two bits and are set back to 3, so siblings drawn later see the outer masks
        // only.
        restore = AddStencil(baseMaterial, bit - 1, kReplace, kEqual, 0, bit - 1, bit | (bit - 1));
    }
    // The new copies are taken before the old ones are given back. If the request is unchanged,
    // the count goes from 1 to 2 and back to 1 and the copy survives. In the other order it would
    // reach 0, destroying a copy just to build it again.
    PalvoEngine_UI_StencilMaterial_Remove(__this->m_StencilWriteMaterial, nullptr);
    __this->m_StencilWriteMaterial = write;
    PalvoEngine_UI_StencilMaterial_Remove(__this->m_StencilRestoreMaterial, nullptr);
    __this->m_StencilRestoreMaterial = restore;
    // The count has to make room for slot 0 before the restore material is put there.
    PalvoEngine_CanvasRenderer_set_popMaterialCount(renderer, 1, nullptr);
    PalvoEngine_CanvasRenderer_SetPopMaterial(renderer, restore, 0, nullptr);
    return write;
}

void PalvoEngine_UI_Mask_OnEnable(PalvoEngine_UI_Mask* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnEnable(__this, nullptr);
    PalvoEngine_UI_Graphic* g = PalvoEngine_UI_Mask_get_graphic(__this, nullptr);
    if (IsLive(g))
    {
        // Tells the renderer that a second drawing follows the children. The material for it
        // arrives when the rebuild requested on the next line reaches GetModifiedMaterial.
        PalvoEngine_CanvasRenderer_set_hasPopInstruction(RendererOf(g), true, nullptr);
        Virtual(g, ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
    }
    // The children are told as well, since their depth has just grown by this mask.
    PalvoEngine_UI_MaskUtilities_NotifyStencilStateChanged(__this, nullptr);
}

void PalvoEngine_UI_Mask_OnDisable(PalvoEngine_UI_Mask* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnDisable(__this, nullptr);
    PalvoEngine_UI_Graphic* g = PalvoEngine_UI_Mask_get_graphic(__this, nullptr);
    if (IsLive(g))
    {
        Virtual(g, ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
        PalvoEngine_CanvasRenderer* renderer = PalvoEngine_UI_Graphic_get_canvasRenderer(g, nullptr);
        // The renderer may already be gone when the object is being torn down, hence the liveness
        // test instead of RendererOf.
        if (IsLive(renderer))
        {
            PalvoEngine_CanvasRenderer_set_hasPopInstruction(renderer, false, nullptr);
            PalvoEngine_CanvasRenderer_set_popMaterialCount(renderer, 0, nullptr);
        }
    }
    PalvoEngine_UI_StencilMaterial_Remove(__this->m_StencilWriteMaterial, nullptr);
    // Cleared so that a second disable or a later rebuild cannot give the same reference back
    // twice. The copy may be shared, and an extra Remove would take it from another mask.
    __this->m_StencilWriteMaterial = nullptr;
    PalvoEngine_UI_StencilMaterial_Remove(__this->m_StencilRestoreMaterial, nullptr);
    __this->m_StencilRestoreMaterial = nullptr;
    // Children only mark their depth stale here and count it again when their material is next
    // requested, by which time a mask that is no longer active is skipped.
    PalvoEngine_UI_MaskUtilities_NotifyStencilStateChanged(__this, nullptr);
}

// ---- MaskableGraphic -----------------------------------------------------------------------------
void PalvoEngine_UI_MaskableGraphic__ctor(Maskable* __this, const KovraMethodInfo*)
{
    // Starts stale, so the first GetModifiedMaterial counts the depth instead of trusting the zero
    // in the field.
    __this->m_StencilDirty = true;
    __this->m_Maskable = true;
    // Room for the four corners of a rectangle. GetCanvasRect reuses it, which avoids an
    // allocation per call.
    __this->m_CornerBuffer = NewArray(ClassOf(ids::kType_PalvoEngine_Vector3), 4);
    PalvoEngine_UI_Graphic__ctor(__this, nullptr);
}

bool PalvoEngine_UI_MaskableGraphic_get_maskable(Maskable* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Maskable;
}

void PalvoEngine_UI_MaskableGraphic_set_maskable(Maskable* __this, bool value, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Maskable == value) return;
    __this->m_Maskable = value;
    // The flag feeds into the cached depth, which is 0 for a graphic that is not maskable, so the
    // old depth no longer holds.
    __this->m_StencilDirty = true;
    Virtual(__this, ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
}

PalvoEngine_Events_ListenerDelegate_1_System_Boolean* PalvoEngine_UI_MaskableGraphic_get_onCullStateChanged(Maskable* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_CullStateChangedEvent;
}

void PalvoEngine_UI_MaskableGraphic_set_onCullStateChanged(Maskable* __this, PalvoEngine_Events_ListenerDelegate_1_System_Boolean* value, const KovraMethodInfo*)
{
    // Null is allowed and means no listener; Cull tests for it before invoking.
    NullCheck(__this)->m_CullStateChangedEvent = value;
}

PalvoEngine_Material* PalvoEngine_UI_MaskableGraphic_GetModifiedMaterial(Maskable* __this, PalvoEngine_Material* baseMaterial, const KovraMethodInfo*)
{
    // Counting masks walks up the hierarchy, so the result is kept until something marks it stale:
    // a mask being switched, a new parent, a canvas change, or this component being enabled or
    // disabled.
    if (NullCheck(__this)->m_StencilDirty)
    {
        PalvoEngine_Transform* own = TransformOf(__this);
        PalvoEngine_Transform* root = PalvoEngine_UI_MaskUtilities_FindRootSortOverrideCanvas(own, nullptr);
        __this->m_StencilDepth = __this->m_Maskable ? PalvoEngine_UI_MaskUtilities_GetStencilDepth(own, root, nullptr) : 0;
        __this->m_StencilDirty = false;
    }
    // A graphic with a Mask on the same object is left out, because the mask builds that graphic's
    // stencil material and accounts for the depth itself.
    if (__this->m_StencilDepth >= 1 && !IsLive(FindOn(__this, ids::kType_PalvoEngine_UI_Mask)))
    {
        // One bit for each enclosing mask: depth 3 gives 8 - 1 = 7, so the graphic is drawn only
        // where bits 0, 1 and 2 are all set.
        int32_t bits = ShiftLeft(1, __this->m_StencilDepth) - 1;
        // Keep and write mask 0 leave the stencil as it is, so siblings meet the same values. The
        // new copy is again taken before the old one is given back, so an unchanged request does
        // not destroy it.
        PalvoEngine_Material* masking = AddStencil(baseMaterial, bits, kKeep, kEqual, kAllChannels, bits, 0);
        PalvoEngine_UI_StencilMaterial_Remove(__this->m_MaskingMaterial, nullptr);
        __this->m_MaskingMaterial = masking;
        return masking;
    }
    return baseMaterial;
}

// Reached through IMaskable when a mask above is switched. It only sets the flag and asks for a
// rebuild, so several notifications in a row cost one count.
void PalvoEngine_UI_MaskableGraphic_RecalculateMasking(Maskable* __this, const KovraMethodInfo*)
{
    NullCheck(__this)->m_StencilDirty = true;
    Virtual(__this, ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
}

void PalvoEngine_UI_MaskableGraphic_RecalculateClipping(Maskable* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_MaskableGraphic_UpdateClipParent(__this, nullptr);
}

// The entry for the interface, through which GetRectMaskForClippable finds where to start its
// search.
PalvoEngine_RectTransform* PalvoEngine_UI_MaskableGraphic_PalvoEngine_UI_IClippable_get_rectTransform(Maskable* __this, const KovraMethodInfo*)
{
    return PalvoEngine_UI_Graphic_get_rectTransform(__this, nullptr);
}

void PalvoEngine_UI_MaskableGraphic_Cull(Maskable* __this, PalvoEngine_Rect clipRect, bool validRect, const KovraMethodInfo*)
{
    PalvoEngine_CanvasRenderer* renderer = RendererOf(__this);
    // A renderer that has not moved keeps its last decision, which spares working out its canvas
    // rectangle on each clipping pass.
    if (!PalvoEngine_CanvasRenderer_get_hasMoved(renderer, nullptr)) return;
    // An invalid clip rectangle means there is no visible area, so the graphic is culled without
    // comparing rectangles.
    bool cull = !validRect;
    if (validRect)
    {
        PalvoEngine_Rect canvasRect = PalvoEngine_UI_MaskableGraphic_GetCanvasRect(__this, nullptr);
        cull = !PalvoEngine_Rect_Overlaps_Rect_Boolean(&clipRect, canvasRect, true, nullptr);
    }
    bool previous = PalvoEngine_CanvasRenderer_get_cull(renderer, nullptr);
    // Set before the event is raised, so a listener that reads the renderer sees the new state.
    PalvoEngine_CanvasRenderer_set_cull(renderer, cull, nullptr);
    // Listeners and the vertex rebuild are triggered by a change of state, not by each pass.
    if (previous == cull) return;
    if (__this->m_CullStateChangedEvent)
        PalvoEngine_Events_ListenerDelegate_1_System_Boolean_Invoke(__this->m_CullStateChangedEvent, cull, nullptr);
    Virtual(__this, ids::kSlot_PalvoEngine_UI_Graphic_SetVerticesDirty);
}

void PalvoEngine_UI_MaskableGraphic_SetClipRect(Maskable* __this, PalvoEngine_Rect clipRect, bool validRect, const KovraMethodInfo*)
{
    PalvoEngine_CanvasRenderer* renderer = RendererOf(__this);
    // An invalid rectangle turns clipping off instead of clipping to nothing; hiding the graphic
    // is the work of Cull. RemoveClippable relies on this to free a graphic from its mask.
    if (validRect)
        PalvoEngine_CanvasRenderer_EnableRectClipping(renderer, clipRect, nullptr);
    else
        PalvoEngine_CanvasRenderer_DisableRectClipping(renderer, nullptr);
}

// Corners 0 and 2 in the canvas's space, or in the world without a canvas.
PalvoEngine_Rect PalvoEngine_UI_MaskableGraphic_GetCanvasRect(Maskable* __this, const KovraMethodInfo*)
{
    // The shared buffer is overwritten on each call, so its contents must not be kept beyond it.
    KovraArray* corners = NullCheck(__this)->m_CornerBuffer;
    PalvoEngine_RectTransform_GetWorldCorners(NullCheck(PalvoEngine_UI_Graphic_get_rectTransform(__this, nullptr)), corners,
                                              MethodOf(ids::kMethod_PalvoEngine_RectTransform_GetWorldCorners));
    PalvoEngine_Canvas* c = PalvoEngine_UI_Graphic_get_canvas(__this, nullptr);
    if (IsLive(c))
    {
        PalvoEngine_Transform* ct = TransformOf(c);
        // Converted in place, so the code below reads the same two elements whether or not there
        // is a canvas.
        for (int32_t i = 0; i < 4; ++i)
            StoreValue<PalvoEngine_Vector3>(corners, i, PalvoEngine_Transform_InverseTransformPoint(ct, LoadElement<PalvoEngine_Vector3>(corners, i), nullptr));
    }
    PalvoEngine_Vector3 c0 = LoadElement<PalvoEngine_Vector3>(corners, 0);
    PalvoEngine_Vector3 c2 = LoadElement<PalvoEngine_Vector3>(corners, 2);
    PalvoEngine_Rect r;
    // With corner 0 at (10, 20) and corner 2 at (110, 70) the result starts at (10, 20) with width
    // 100 and height 50. A mirrored object gives a negative width or height.
    r.m_XMin = c0.x;
    r.m_YMin = c0.y;
    r.m_Width = c2.x - c0.x;
    r.m_Height = c2.y - c0.y;
    return r;
}

// Moves the graphic from its old rectangle mask to the one that applies now. A graphic that is
// inactive or not maskable gets no parent, so the same path also detaches it.
void PalvoEngine_UI_MaskableGraphic_UpdateClipParent(Maskable* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_RectMask2D* parent = nullptr;
    if (NullCheck(__this)->m_Maskable && IsActiveComponent(__this)) parent = PalvoEngine_UI_MaskUtilities_GetRectMaskForClippable(__this, nullptr);
    // The old mask may have been destroyed already, in which case there is no list left to leave.
    if (!Same(parent, __this->m_ParentRectMask) && IsLive(__this->m_ParentRectMask))
        PalvoEngine_UI_RectMask2D_RemoveClippable(__this->m_ParentRectMask, __this, nullptr);
    // Also called when the parent is the same, which is needed: a mask empties its list when
    // disabled, and its children must join again. AddClippable does not store duplicates and sends
    // the current rectangle anew.
    if (IsLive(parent)) PalvoEngine_UI_RectMask2D_AddClippable(parent, __this, nullptr);
    __this->m_ParentRectMask = parent;
}

void PalvoEngine_UI_MaskableGraphic_OnEnable(Maskable* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic_OnEnable(__this, nullptr);
    // The hierarchy may have changed while the component was off, so neither the depth nor the
    // parent mask is taken over from before.
    __this->m_StencilDirty = true;
    PalvoEngine_UI_MaskableGraphic_UpdateClipParent(__this, nullptr);
    Virtual(__this, ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
}

void PalvoEngine_UI_MaskableGraphic_OnDisable(Maskable* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic_OnDisable(__this, nullptr);
    __this->m_StencilDirty = true;
    Virtual(__this, ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
    // Comes after the base class has run. Once the component no longer counts as active, this
    // finds no parent and takes it off its mask's list.
    PalvoEngine_UI_MaskableGraphic_UpdateClipParent(__this, nullptr);
    PalvoEngine_UI_StencilMaterial_Remove(__this->m_MaskingMaterial, nullptr);
    // Cleared so that this reference cannot be given back again when the component is next enabled
    // and its material rebuilt.
    __this->m_MaskingMaterial = nullptr;
}

// A new parent can change both the number of stencil masks above and the nearest rectangle mask,
// so both are worked out again.
void PalvoEngine_UI_MaskableGraphic_OnTransformParentChanged(Maskable* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic_OnTransformParentChanged(__this, nullptr);
    __this->m_StencilDirty = true;
    PalvoEngine_UI_MaskableGraphic_UpdateClipParent(__this, nullptr);
    Virtual(__this, ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
}

// Canvases bound both searches: one ends the stencil count, another the search for a rectangle
// mask. A change among them can alter either result without any change of parent.
void PalvoEngine_UI_MaskableGraphic_OnCanvasHierarchyChanged(Maskable* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic_OnCanvasHierarchyChanged(__this, nullptr);
    __this->m_StencilDirty = true;
    PalvoEngine_UI_MaskableGraphic_UpdateClipParent(__this, nullptr);
    Virtual(__this, ids::kSlot_PalvoEngine_UI_Graphic_SetMaterialDirty);
}

// ---- RectMask2D ----------------------------------------------------------------------------------
void PalvoEngine_UI_RectMask2D__ctor(PalvoEngine_UI_RectMask2D* __this, const KovraMethodInfo*)
{
    auto* calculator = As<PalvoEngine_UI_CanvasRectCalculator>(NewObject(ids::kType_PalvoEngine_UI_CanvasRectCalculator));
    PalvoEngine_UI_CanvasRectCalculator__ctor(calculator, nullptr);
    __this->m_CanvasRectCalculator = calculator;
    // The graphics this mask currently clips, kept by AddClippable and RemoveClippable.
    __this->m_Clippables = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_IClippable*>(NewList(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_IClippable));
    // This mask and the active ones above it, up to the nearest canvas. The list object is emptied
    // and refilled, never replaced, so PerformClipping may fetch it before the refresh.
    __this->m_RectMaskChain = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_RectMask2D*>(NewList(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_RectMask2D));
    PalvoEngine_UI_UIComponent__ctor(__this, nullptr);
}

// Without a canvas above there is no canvas space: an empty rectangle.
PalvoEngine_Rect PalvoEngine_UI_RectMask2D_get_canvasRect(PalvoEngine_UI_RectMask2D* __this, const KovraMethodInfo*)
{
    KovraArray* canvases = PalvoEngine_GameObject_GetComponentsInParent_Type_Boolean(PalvoEngine_Component_get_gameObject(NullCheck(__this), nullptr),
                                                                                    TypeOf(ids::kType_PalvoEngine_Canvas), false, nullptr);
    if (!canvases || canvases->length == 0)
    {
        PalvoEngine_Rect empty{};
        return empty;
    }
    // The first canvas found gives the space in which the rectangle is expressed.
    auto* c = reinterpret_cast<PalvoEngine_Canvas*>(LoadElement<KovraObject*>(canvases, 0));
    return PalvoEngine_UI_CanvasRectCalculator_GetCanvasRect(__this->m_CanvasRectCalculator, PalvoEngine_UI_RectMask2D_get_rectTransform(__this, nullptr), c, nullptr);
}

PalvoEngine_RectTransform* PalvoEngine_UI_RectMask2D_get_rectTransform(PalvoEngine_UI_RectMask2D* __this, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_RectTransform)
        __this->m_RectTransform = AsInstance<PalvoEngine_RectTransform>(FindOn(__this, ids::kType_PalvoEngine_RectTransform), ClassOf(ids::kType_PalvoEngine_RectTransform));
    return __this->m_RectTransform;
}

// Rectangles reach the renderers only when they change; culling is decided on every pass.
void PalvoEngine_UI_RectMask2D_PerformClipping(PalvoEngine_UI_RectMask2D* __this, const KovraMethodInfo*)
{
    auto* chain = reinterpret_cast<ObjectList*>(NullCheck(__this)->m_RectMaskChain);
    // The chain is rebuilt only after being enabled or after a change of parent or canvas, as it
    // means walking the hierarchy.
    if (__this->m_ShouldRecalculateClipRects)
    {
        PalvoEngine_UI_MaskUtilities_GetRectMasksForClip(__this, __this->m_RectMaskChain, nullptr);
        __this->m_ShouldRecalculateClipRects = false;
    }
    // The rectangles, unlike the chain, are computed on each pass, because a mask can move or
    // change size without setting any flag.
    KovraArray* rects = NewArray(ClassOf(ids::kType_PalvoEngine_Rect), Count(chain));
    for (int32_t i = 0; i < Count(chain); ++i)
        StoreValue<PalvoEngine_Rect>(rects, i, PalvoEngine_UI_RectMask2D_get_canvasRect(reinterpret_cast<PalvoEngine_UI_RectMask2D*>(At(chain, i)), nullptr));
    bool valid = false;
    PalvoEngine_Rect rect = PalvoEngine_UI_ClipRectHelper_ComputeCompoundClipRect(rects, &valid, nullptr);
    auto* clippables = reinterpret_cast<ObjectList*>(__this->m_Clippables);
    // A reference to the field, not a copy: after the assignment below it shows the new rectangle.
    const PalvoEngine_Rect& last = __this->m_LastClipRect;
    // Compared exactly, so even a tiny movement is passed on, while a still mask costs its
    // clippables no SetClipRect call.
    if (rect.m_XMin != last.m_XMin || rect.m_YMin != last.m_YMin || rect.m_Width != last.m_Width || rect.m_Height != last.m_Height)
    {
        for (int32_t i = 0; i < Count(clippables); ++i)
            Interface(At(clippables, i), ids::kType_PalvoEngine_UI_IClippable, ids::kSlot_PalvoEngine_UI_IClippable_SetClipRect, rect, valid);
        __this->m_LastClipRect = rect;
        __this->m_LastClipRectValid = valid;
    }
    // Runs even with an unchanged rectangle, because the graphics themselves may have moved in or
    // out of it.
    for (int32_t i = 0; i < Count(clippables); ++i)
        Interface(At(clippables, i), ids::kType_PalvoEngine_UI_IClippable, ids::kSlot_PalvoEngine_UI_IClippable_Cull, __this->m_LastClipRect, __this->m_LastClipRectValid);
}

// Can be called again for a clippable already listed: it is not stored twice, but it still
// receives the rectangle.
void PalvoEngine_UI_RectMask2D_AddClippable(PalvoEngine_UI_RectMask2D* __this, KovraObject* clippable, const KovraMethodInfo*)
{
    if (!clippable) return;
    auto* clippables = reinterpret_cast<ObjectList*>(NullCheck(__this)->m_Clippables);
    if (!System_Collections_Generic_List_1_System_Object_Contains(clippables, As<System_Object>(clippable),
                                                                  MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object_Contains)))
        Append(clippables, clippable);
    // The rectangle has to be handed over here. PerformClipping sends it only when it changes, so
    // a graphic joining a mask at rest would otherwise stay unclipped.
    Interface(clippable, ids::kType_PalvoEngine_UI_IClippable, ids::kSlot_PalvoEngine_UI_IClippable_SetClipRect, __this->m_LastClipRect, __this->m_LastClipRectValid);
    Interface(clippable, ids::kType_PalvoEngine_UI_IClippable, ids::kSlot_PalvoEngine_UI_IClippable_Cull, __this->m_LastClipRect, __this->m_LastClipRectValid);
}

void PalvoEngine_UI_RectMask2D_RemoveClippable(PalvoEngine_UI_RectMask2D* __this, KovraObject* clippable, const KovraMethodInfo*)
{
    if (!clippable) return;
    PalvoEngine_Rect none{};
    // Passing false makes the graphic drop its clipping, so the empty rectangle is not used as a
    // clip area. This happens even if the clippable is no longer in the list.
    Interface(clippable, ids::kType_PalvoEngine_UI_IClippable, ids::kSlot_PalvoEngine_UI_IClippable_SetClipRect, none, false);
    System_Collections_Generic_List_1_System_Object_Remove(reinterpret_cast<ObjectList*>(NullCheck(__this)->m_Clippables), As<System_Object>(clippable),
                                                           MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object_Remove));
}

// As for Mask, a disabled component accepts any point. Only this mask's own rectangle is tested,
// not the whole chain.
bool PalvoEngine_UI_RectMask2D_IsRaycastLocationValid(PalvoEngine_UI_RectMask2D* __this, PalvoEngine_Vector2 sp, PalvoEngine_Camera* eventCamera, const KovraMethodInfo*)
{
    if (!PalvoEngine_Behaviour_get_isActiveAndEnabled(NullCheck(__this), nullptr)) return true;
    return PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(PalvoEngine_UI_RectMask2D_get_rectTransform(__this, nullptr), sp, eventCamera, nullptr);
}

// The flag is set before registering, so the first clipping pass rebuilds the chain. The children
// are told last; they find this mask and add themselves through AddClippable.
void PalvoEngine_UI_RectMask2D_OnEnable(PalvoEngine_UI_RectMask2D* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnEnable(__this, nullptr);
    __this->m_ShouldRecalculateClipRects = true;
    PalvoEngine_UI_ClipperRegistry_Register(__this, nullptr);
    PalvoEngine_UI_MaskUtilities_Notify2DMaskStateChanged(__this, nullptr);
}

void PalvoEngine_UI_RectMask2D_OnDisable(PalvoEngine_UI_RectMask2D* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnDisable(__this, nullptr);
    // Emptied before the children are told. Each of them then looks for another mask and, on
    // leaving this one, still has its clipping switched off by RemoveClippable, though the list no
    // longer holds it.
    ClearList(reinterpret_cast<ObjectList*>(__this->m_Clippables));
    ClearList(reinterpret_cast<ObjectList*>(__this->m_RectMaskChain));
    PalvoEngine_UI_ClipperRegistry_Unregister(__this, nullptr);
    PalvoEngine_UI_MaskUtilities_Notify2DMaskStateChanged(__this, nullptr);
}

void PalvoEngine_UI_RectMask2D_OnTransformParentChanged(PalvoEngine_UI_RectMask2D* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnTransformParentChanged(__this, nullptr);
    // Only sets the flag; the chain is collected again in the next PerformClipping, so several
    // moves in a row cost one walk.
    __this->m_ShouldRecalculateClipRects = true;
}

void PalvoEngine_UI_RectMask2D_OnCanvasHierarchyChanged(PalvoEngine_UI_RectMask2D* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnCanvasHierarchyChanged(__this, nullptr);
    // A canvas added or removed above can shorten or lengthen the chain, since the walk ends at
    // the first one.
    __this->m_ShouldRecalculateClipRects = true;
}
