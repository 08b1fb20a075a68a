// Internal calls of PalvoEngine.Canvas, CanvasGroup, CanvasRenderer and RectTransformUtility over the
// canvas module, and the vertex-stream conversions of the managed UI's lists.
#include <cstdarg>
#include <cstddef>
#include <cstring>

#include "KovraSet/Layouts.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/GraphicsBindingSupport.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValues.h"
#include "Runtime/Mono/TextManagedClasses.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransformUtility.h"

// Lets managed UI code drive native canvases, canvas groups, canvas renderers and rect-transform
// helpers through Mono internal calls. RegisterCanvasBindings ties managed method names to small
// functions that resolve the wrapper, convert the arguments and forward to the UI module. Instance
// calls turn self into its native object with a helper that throws, while object arguments may be
// none and then reach the engine as null. The stream functions work directly on the arrays inside
// managed lists: they check the lists, make room in the output, copy, and only then publish the
// new size. They rely on the managed and native vertex having one layout, which the assertions
// here enforce at compile time.
static_assert(sizeof(PalvoEngine_UIVertex) == sizeof(UI::UIVertex), "the managed UIVertex is the canvas vertex");
// Equal size alone would not notice two fields of the same type changing places, such as uv0 and
// uv1, so the offsets are compared as well. Vertex arrays are read and written in place as
// UI::UIVertex, so a mismatch would put data into the wrong fields without any error at run time.
static_assert(offsetof(PalvoEngine_UIVertex, normal) == offsetof(UI::UIVertex, normal) &&
                  offsetof(PalvoEngine_UIVertex, color) == offsetof(UI::UIVertex, color) &&
                  offsetof(PalvoEngine_UIVertex, uv0) == offsetof(UI::UIVertex, uv0) && offsetof(PalvoEngine_UIVertex, uv1) == offsetof(UI::UIVertex, uv1) &&
                  offsetof(PalvoEngine_UIVertex, tangent) == offsetof(UI::UIVertex, tangent),
              "the managed UIVertex's fields");

namespace
{
// An object argument that is null or whose engine object is gone is none.
template<class T>
T* NativeOrNone(ScriptingObject* object)
{
    // The cached pointer is first taken as an Object and then downcast, so the compiler can apply
    // any base-class offset; a null cached pointer stays null through the cast. Nothing checks the
    // dynamic type, so T must match what the managed parameter type guarantees.
    return object != nullptr ? static_cast<T*>(reinterpret_cast<Object*>(static_cast<PalvoEngine_Object*>(object)->m_CachedPtr)) : nullptr;
}

// The attribute sits on a separate declaration because GCC does not accept it in this position on
// a definition. It makes the compiler check the arguments from the third parameter on against the
// format string in the second. Being noreturn, the function lets callers go on after a failed
// check without a return of their own.
[[noreturn]] void RaiseSystemException(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
void RaiseSystemException(const char* name, const char* format, ...)
{
    // The arguments are handed on as a va_list, so the formatting is left to
    // ScriptingRaiseExceptionV; this function adds only the "System" namespace to the exception's
    // name.
    va_list args;
    va_start(args, format);
    ScriptingRaiseExceptionV("System", name, format, args);
}

// ---------------------------------------------------------------------------------------------
// Canvas

UI::Canvas* CanvasOf(PalvoEngine_Canvas* self) { return ScriptingGetNativeOrThrow<UI::Canvas>(self); }

// The accessors below share one shape: CanvasOf resolves self on each call and no native pointer
// is kept between calls, so a canvas destroyed in the meantime is noticed at the next access.
// Enumerations and flags cross the boundary as int32_t.
int32_t Canvas_GetRenderMode(PalvoEngine_Canvas* self) { return CanvasOf(self)->GetRenderMode(); }
int32_t Canvas_GetIsRootCanvas(PalvoEngine_Canvas* self) { return CanvasOf(self)->IsRootCanvas() ? 1 : 0; }
PalvoEngine_Camera* Canvas_GetWorldCamera(PalvoEngine_Canvas* self)
{
    // The camera is converted to Object first because the wrapper helper works on the common base.
    // The cast of its result to PalvoEngine_Camera is unchecked and holds because the native
    // object is a camera.
    return static_cast<PalvoEngine_Camera*>(GetOrCreateManagedWrapper(static_cast<Object*>(CanvasOf(self)->GetWorldCamera())));
}
float Canvas_GetScaleFactor(PalvoEngine_Canvas* self) { return CanvasOf(self)->GetScaleFactor(); }
void Canvas_SetScaleFactor(PalvoEngine_Canvas* self, float value) { CanvasOf(self)->SetScaleFactor(value); }
float Canvas_GetReferencePixelsPerUnit(PalvoEngine_Canvas* self) { return CanvasOf(self)->GetReferencePixelsPerUnit(); }
void Canvas_SetReferencePixelsPerUnit(PalvoEngine_Canvas* self, float value) { CanvasOf(self)->SetReferencePixelsPerUnit(value); }
// Flags go out as exactly 1 or 0, and the setters count any nonzero value as true, so a value of 2
// coming in would read back as 1 if the canvas stores it unchanged.
int32_t Canvas_GetPixelPerfect(PalvoEngine_Canvas* self) { return CanvasOf(self)->GetPixelPerfect() ? 1 : 0; }
int32_t Canvas_GetRenderOrder(PalvoEngine_Canvas* self) { return CanvasOf(self)->GetRenderOrder(); }
int32_t Canvas_GetOverrideSorting(PalvoEngine_Canvas* self) { return CanvasOf(self)->GetOverrideSorting() ? 1 : 0; }
void Canvas_SetOverrideSorting(PalvoEngine_Canvas* self, int32_t value) { CanvasOf(self)->SetOverrideSorting(value != 0); }
int32_t Canvas_GetSortingOrder(PalvoEngine_Canvas* self) { return CanvasOf(self)->GetSortingOrder(); }
void Canvas_SetSortingOrder(PalvoEngine_Canvas* self, int32_t value) { CanvasOf(self)->SetSortingOrder(value); }
int32_t Canvas_GetTargetDisplay(PalvoEngine_Canvas* self) { return CanvasOf(self)->GetTargetDisplay(); }
int32_t Canvas_GetSortingLayerID(PalvoEngine_Canvas* self) { return CanvasOf(self)->GetSortingLayerID(); }
void Canvas_SetSortingLayerID(PalvoEngine_Canvas* self, int32_t value) { CanvasOf(self)->SetSortingLayerID(value); }
// This one is static on the managed side, so it takes no self and has no instance to resolve.
PalvoEngine_Material* Canvas_GetDefaultCanvasMaterial()
{
    return static_cast<PalvoEngine_Material*>(GetOrCreateManagedWrapper(static_cast<Object*>(UI::Canvas::GetDefaultCanvasMaterial())));
}

// ---------------------------------------------------------------------------------------------
// CanvasGroup

UI::CanvasGroup* GroupOf(PalvoEngine_CanvasGroup* self) { return ScriptingGetNativeOrThrow<UI::CanvasGroup>(self); }

// The group accessors follow the canvas pattern, with GroupOf resolving self. Alpha is forwarded
// as given; any limit on its range would have to come from CanvasGroup itself.
float CanvasGroup_GetAlpha(PalvoEngine_CanvasGroup* self) { return GroupOf(self)->GetAlpha(); }
void CanvasGroup_SetAlpha(PalvoEngine_CanvasGroup* self, float value) { GroupOf(self)->SetAlpha(value); }
int32_t CanvasGroup_GetInteractable(PalvoEngine_CanvasGroup* self) { return GroupOf(self)->GetInteractable() ? 1 : 0; }
int32_t CanvasGroup_GetBlocksRaycasts(PalvoEngine_CanvasGroup* self) { return GroupOf(self)->GetBlocksRaycasts() ? 1 : 0; }
int32_t CanvasGroup_GetIgnoreParentGroups(PalvoEngine_CanvasGroup* self) { return GroupOf(self)->GetIgnoreParentGroups() ? 1 : 0; }

// ---------------------------------------------------------------------------------------------
// CanvasRenderer

UI::CanvasRenderer* RendererOf(PalvoEngine_CanvasRenderer* self) { return ScriptingGetNativeOrThrow<UI::CanvasRenderer>(self); }

void CanvasRenderer_SetColor(PalvoEngine_CanvasRenderer* self, PalvoEngine_Color* color)
{
    // Resolving the renderer in its own statement fixes the order: a bad self raises before the
    // colour pointer is read. Written as a single expression, older C++ rules would leave open
    // which of the two is evaluated first. The other setters that convert an argument do the same.
    UI::CanvasRenderer* renderer = RendererOf(self);
    renderer->SetColor(ScriptingValueIn<ColorRGBAf>(color));
}
// The colour is returned through a pointer supplied by the caller instead of as a return value,
// matching the INTERNAL_CALL form under which it is registered.
void CanvasRenderer_GetColor(PalvoEngine_CanvasRenderer* self, PalvoEngine_Color* value) { ScriptingValueOut(value, RendererOf(self)->GetColor()); }
void CanvasRenderer_EnableRectClipping(PalvoEngine_CanvasRenderer* self, PalvoEngine_Rect* rect)
{
    UI::CanvasRenderer* renderer = RendererOf(self);
    // The rectangle travels as a corner plus a size, not as two corners: a managed rect at (10,
    // 20) that is 100 wide and 50 high becomes Rectf(10, 20, 100, 50). PixelAdjustRect copies the
    // same four fields in the opposite direction.
    renderer->EnableRectClipping(Rectf(rect->m_XMin, rect->m_YMin, rect->m_Width, rect->m_Height));
}
void CanvasRenderer_DisableRectClipping(PalvoEngine_CanvasRenderer* self) { RendererOf(self)->DisableRectClipping(); }
void CanvasRenderer_SetHasPopInstruction(PalvoEngine_CanvasRenderer* self, int32_t value) { RendererOf(self)->SetHasPopInstruction(value != 0); }
int32_t CanvasRenderer_GetMaterialCount(PalvoEngine_CanvasRenderer* self) { return RendererOf(self)->GetMaterialCount(); }
void CanvasRenderer_SetMaterialCount(PalvoEngine_CanvasRenderer* self, int32_t count) { RendererOf(self)->SetMaterialCount(count); }
// Self must be alive, but the material need not be: a null reference and a wrapper whose native
// material is gone both arrive at the renderer as a null material for that index.
void CanvasRenderer_SetMaterial(PalvoEngine_CanvasRenderer* self, PalvoEngine_Material* material, int32_t index)
{
    UI::CanvasRenderer* renderer = RendererOf(self);
    renderer->SetMaterial(NativeOrNone<Material>(material), index);
}
void CanvasRenderer_SetPopMaterialCount(PalvoEngine_CanvasRenderer* self, int32_t count) { RendererOf(self)->SetPopMaterialCount(count); }
// Mirrors SetMaterial for the separate set of pop materials, whose count is set through its own
// call above, so an index here refers to that set and not to the ordinary materials.
void CanvasRenderer_SetPopMaterial(PalvoEngine_CanvasRenderer* self, PalvoEngine_Material* material, int32_t index)
{
    UI::CanvasRenderer* renderer = RendererOf(self);
    renderer->SetPopMaterial(NativeOrNone<Material>(material), index);
}
void CanvasRenderer_SetTexture(PalvoEngine_CanvasRenderer* self, PalvoEngine_Texture* texture)
{
    UI::CanvasRenderer* renderer = RendererOf(self);
    // Null is passed on instead of raising, so script code can hand over no texture; SetMesh
    // treats its mesh in the same way.
    renderer->SetTexture(NativeOrNone<Texture>(texture));
}
void CanvasRenderer_SetMesh(PalvoEngine_CanvasRenderer* self, PalvoEngine_Mesh* mesh)
{
    UI::CanvasRenderer* renderer = RendererOf(self);
    renderer->SetMesh(NativeOrNone<Mesh>(mesh));
}
void CanvasRenderer_Clear(PalvoEngine_CanvasRenderer* self) { RendererOf(self)->Clear(); }
int32_t CanvasRenderer_GetCull(PalvoEngine_CanvasRenderer* self) { return RendererOf(self)->GetCull() ? 1 : 0; }
// Cull and hasMoved use the same integer form for flags as the canvas accessors, so a new flag
// here should also be normalised with "!= 0" on the way in and "? 1 : 0" on the way out.
void CanvasRenderer_SetCull(PalvoEngine_CanvasRenderer* self, int32_t value) { RendererOf(self)->SetCull(value != 0); }
int32_t CanvasRenderer_GetAbsoluteDepth(PalvoEngine_CanvasRenderer* self) { return RendererOf(self)->GetAbsoluteDepth(); }
int32_t CanvasRenderer_GetHasMoved(PalvoEngine_CanvasRenderer* self) { return RendererOf(self)->HasMoved() ? 1 : 0; }

// ---------------------------------------------------------------------------------------------
// Vertex streams: managed List<T> arguments, read within their arrays and written by one rule.

typedef System_Collections_Generic_List_1_System_Object StreamList;

// Null, not a list, or items of another size raise before anything is written.
StreamList* CheckedStreamList(System_Object* list, const char* name, uint32_t elementSize)
{
    // This has to come first, because the class lookup that follows needs an actual object. The
    // name goes into the message so that script code can tell which of up to eight list arguments
    // was null.
    if (list == nullptr)
        RaiseSystemException("ArgumentNullException", "Value cannot be null.\nParameter name: %s", name);
    // The cast below is only meaningful for a List<T>, so any other object is turned away before
    // its memory is read as one.
    if (!ScriptingClassIsGenericList(ScriptingObjectGetClass(list)))
        ScriptingRaiseArgumentException("The list argument is not a List<T>.");
    // One struct serves every element type, since the fields used here, the array reference, the
    // size and the version, do not depend on T. The object-typed _items must therefore never be
    // indexed directly; the elements are reached through ValueArrayElements with the real type.
    auto* view = reinterpret_cast<StreamList*>(list);
    // Only the element size is compared, not the class, so two types of equal size are
    // interchangeable here: a list of 4-byte integers would pass as a colour list. A list without
    // an array passes too; it counts as empty when read and is given an array when written.
    if (view->_items != nullptr && ScriptingClassGetElementSize(ScriptingObjectGetClass(view->_items)) != elementSize)
        ScriptingRaiseArgumentException("The list's elements are not of the expected type.");
    return view;
}

// The list's count, never more than its items array holds.
int32_t StreamCount(const StreamList* view)
{
    // Covers a list that has no array yet as well as an empty one, so the array length is only
    // asked of an array that exists.
    if (view->_items == nullptr || view->_size <= 0)
        return 0;
    const int32_t length = ScriptingArrayLength(view->_items);
    // The smaller of the two wins: a size of 5 over an array of 8 gives 5, while a size of 9 over
    // the same array gives 8. This is what lets the copy loops trust the count without checking
    // bounds again.
    return view->_size < length ? view->_size : length;
}

template<class T>
const T* StreamElements(const StreamList* view)
{
    // The null result goes together with StreamCount returning 0 for the same list, so a loop
    // bounded by that count never dereferences it.
    return view->_items != nullptr ? ValueArrayElements<T>(view->_items) : nullptr;
}

// Room for n entries: a new array of exactly n only when the one held is shorter. An array kept
// must hold entries of T (one list passed for two channels of different types may not).
template<class T>
T* PrepareStreamWrite(StreamList* view, ScriptingClass* klass, int32_t n)
{
    // The old contents are not copied into a new array, because the callers overwrite entries 0 to
    // n-1. With n = 6, an array of 4 is replaced by one of 6, while an array of 8 is kept and its
    // last two entries stay behind the new size. A list with no array gets one even when n is 0.
    if (view->_items == nullptr || ScriptingArrayLength(view->_items) < n)
    {
        // The class matters only for allocating, so a missing one is an error only here; a list
        // whose array is long enough can still be written without it.
        if (klass == nullptr)
            ScriptingRaiseArgumentException("The list's element class is not loaded.");
        view->_items = ScriptingArrayNew(klass, static_cast<int32_t>(sizeof(T)), n);
    }
    else if (ScriptingClassGetElementSize(ScriptingObjectGetClass(view->_items)) != sizeof(T))
    {
        // The earlier check in CheckedStreamList cannot catch this case. If one list without an
        // array is passed as both positions and uv0, it gets a 12-byte element array for the
        // first, and the request for 8-byte elements then finds that array and stops here.
        ScriptingRaiseArgumentException("The list's elements are not of the expected type.");
    }
    return ValueArrayElements<T>(view->_items);
}

// Call this after the elements are written, so the size never covers entries still to be filled.
// Raising the version makes an enumerator running over the list fail at its next step, as it would
// after an ordinary change through List<T>.
void FinishStreamWrite(StreamList* view, int32_t n)
{
    view->_size = n;
    view->_version += 1;
}

// Holds list views that have passed CheckedStreamList, so code receiving this struct need not test
// for null or wrong element sizes. It owns nothing; the lists belong to the managed caller. Two
// members may point to the same list.
struct StreamChannels
{
    StreamList* positions;
    StreamList* colors;
    StreamList* uv0;
    StreamList* uv1;
    StreamList* normals;
    StreamList* tangents;
};

// The lists are checked in parameter order, so with several bad arguments the exception names the
// first. Both vertex conversions use it, which keeps their rules for the channels the same.
StreamChannels CheckedChannels(System_Object* positions, System_Object* colors, System_Object* uv0, System_Object* uv1, System_Object* normals,
                               System_Object* tangents)
{
    StreamChannels c;
    c.positions = CheckedStreamList(positions, "positions", sizeof(Vector3f));
    // A colour is four bytes, the same size as the uint32_t later used to reach the elements of
    // this list.
    c.colors = CheckedStreamList(colors, "colors", 4);
    c.uv0 = CheckedStreamList(uv0, "uv0S", sizeof(Vector2f));
    c.uv1 = CheckedStreamList(uv1, "uv1S", sizeof(Vector2f));
    c.normals = CheckedStreamList(normals, "normals", sizeof(Vector3f));
    c.tangents = CheckedStreamList(tangents, "tangents", sizeof(Vector4f));
    return c;
}

// Takes an array of whole vertices apart into six parallel lists, so that entry i of each channel
// comes from vertex i. CreateUIVertexStream is the reverse, and both use the same checks and
// helpers.
void CanvasRenderer_SplitUIVertexStreams(System_Object* verts, System_Object* positions, System_Object* colors, System_Object* uv0,
                                         System_Object* uv1, System_Object* normals, System_Object* tangents)
{
    // Every list is validated before PrepareStreamWrite touches the first one, so a null or
    // wrongly typed argument leaves all the outputs as they were.
    StreamList* vertexList = CheckedStreamList(verts, "verts", sizeof(UI::UIVertex));
    const StreamChannels c = CheckedChannels(positions, colors, uv0, uv1, normals, tangents);
    const int32_t n = StreamCount(vertexList);
    // This is null for a vertex list without an array; n is then 0 and the loop below does not
    // run.
    const UI::UIVertex* in = StreamElements<UI::UIVertex>(vertexList);
    // Room in every channel first, then one pass over the vertices. A list passed for two channels
    // ends with the later one, as if the channels were written one after the other.
    ScriptingClass* vector3 = EngineValueClass("Vector3");
    ScriptingClass* vector2 = EngineValueClass("Vector2");
    // A list given for two channels of the same type keeps one array: the first call makes it at
    // least n long, so the second finds it large enough and returns the same pointer. The pointer
    // obtained first therefore stays valid.
    Vector3f* outPositions = PrepareStreamWrite<Vector3f>(c.positions, vector3, n);
    // The elements are requested as uint32_t so that the helper's size check sees 4 bytes, and are
    // then viewed as bytes because the vertex stores its colour as a byte array.
    uint8_t* outColors = reinterpret_cast<uint8_t*>(PrepareStreamWrite<uint32_t>(c.colors, EngineValueClass("Color32"), n));
    Vector2f* outUv0 = PrepareStreamWrite<Vector2f>(c.uv0, vector2, n);
    Vector2f* outUv1 = PrepareStreamWrite<Vector2f>(c.uv1, vector2, n);
    Vector3f* outNormals = PrepareStreamWrite<Vector3f>(c.normals, vector3, n);
    Vector4f* outTangents = PrepareStreamWrite<Vector4f>(c.tangents, EngineValueClass("Vector4"), n);
    for (int32_t i = 0; i < n; ++i)
    {
        const UI::UIVertex& v = in[i];
        outPositions[i] = v.position;
        // Copying bytes keeps the component order as stored, whatever the byte order of the
        // machine; for i = 3 it fills bytes 12 to 15.
        std::memcpy(outColors + 4 * i, v.color, 4);
        outUv0[i] = v.uv0;
        outUv1[i] = v.uv1;
        // Normals are written after positions within each step, which is what makes a list shared
        // by those two channels end up holding normals.
        outNormals[i] = v.normal;
        outTangents[i] = v.tangent;
    }
    // With no vertices these calls still run and set each size to 0, so the outputs become empty
    // instead of keeping old entries, while their arrays remain for reuse.
    FinishStreamWrite(c.positions, n);
    FinishStreamWrite(c.colors, n);
    FinishStreamWrite(c.uv0, n);
    FinishStreamWrite(c.uv1, n);
    FinishStreamWrite(c.normals, n);
    FinishStreamWrite(c.tangents, n);
}

// Writes the trivial index list for vertices that are not shared: four vertices give 0, 1, 2, 3.
// The vertices themselves are never read, only counted. Feeding these indices and the split
// channels to CreateUIVertexStream yields the same vertices in the same order.
void CanvasRenderer_SplitIndicesStreams(System_Object* verts, System_Object* indices)
{
    StreamList* vertexList = CheckedStreamList(verts, "verts", sizeof(UI::UIVertex));
    StreamList* indexList = CheckedStreamList(indices, "indicies", sizeof(int32_t));
    const int32_t n = StreamCount(vertexList);
    // The element class comes from the core types because Int32 is a system type, unlike the
    // vector and colour classes looked up through EngineValueClass.
    int32_t* out = PrepareStreamWrite<int32_t>(indexList, GetMonoManager().GetCoreTypes().int32, n);
    for (int32_t i = 0; i < n; ++i)
        out[i] = i;
    FinishStreamWrite(indexList, n);
}

// Builds one full vertex per index, so shared entries are duplicated: the indices 0, 1, 2, 2, 3, 0
// over four channel entries give six vertices. Previous contents of verts are not used; that list
// is only the output.
void CanvasRenderer_CreateUIVertexStream(System_Object* verts, System_Object* positions, System_Object* colors, System_Object* uv0,
                                         System_Object* uv1, System_Object* normals, System_Object* tangents, System_Object* indices)
{
    StreamList* vertexList = CheckedStreamList(verts, "verts", sizeof(UI::UIVertex));
    const StreamChannels c = CheckedChannels(positions, colors, uv0, uv1, normals, tangents);
    StreamList* indexList = CheckedStreamList(indices, "indicies", sizeof(int32_t));
    // The index count alone sets the output length, so channel entries that no index names are
    // simply left out.
    const int32_t m = StreamCount(indexList);
    const int32_t* index = StreamElements<int32_t>(indexList);
    // Every index must name an entry of every channel: nothing is read past a list.
    const int32_t counts[6] = {StreamCount(c.positions), StreamCount(c.colors), StreamCount(c.uv0),
                               StreamCount(c.uv1),       StreamCount(c.normals), StreamCount(c.tangents)};
    // All indices are tested against all six channels before verts is touched, so a bad index
    // leaves the output unchanged. Channels may differ in length as long as each covers the
    // indices used: index 3 with only three normals raises and reports 3 entries. With no indices,
    // even empty channels are accepted.
    for (int32_t j = 0; j < m; ++j)
        for (int32_t count : counts)
            if (index[j] < 0 || index[j] >= count)
                RaiseSystemException("ArgumentOutOfRangeException", "Index %d is outside the channel lists (%d entries).\nParameter name: indicies",
                                     index[j], count);
    // These pointers may be null for channels without an array, but such a channel has a count of
    // 0, so the check above lets it through only when m is 0 and nothing is read.
    const Vector3f* p = StreamElements<Vector3f>(c.positions);
    const uint8_t* col = reinterpret_cast<const uint8_t*>(StreamElements<uint32_t>(c.colors));
    const Vector2f* t0 = StreamElements<Vector2f>(c.uv0);
    const Vector2f* t1 = StreamElements<Vector2f>(c.uv1);
    const Vector3f* nrm = StreamElements<Vector3f>(c.normals);
    const Vector4f* tan = StreamElements<Vector4f>(c.tangents);
    // Room is made only now, after the last check on the indices. The vertex class is needed only
    // when the array held by verts is shorter than m.
    UI::UIVertex* out = PrepareStreamWrite<UI::UIVertex>(vertexList, TextManagedClasses::Get().uiVertex, m);
    for (int32_t j = 0; j < m; ++j)
    {
        const int32_t k = index[j];
        UI::UIVertex& v = out[j];
        v.position = p[k];
        v.normal = nrm[k];
        // The colour channel is addressed in bytes, hence the factor of 4: entry k = 2 is read
        // from bytes 8 to 11. The other channels have typed pointers and use k directly.
        std::memcpy(v.color, col + 4 * k, 4);
        v.uv0 = t0[k];
        v.uv1 = t1[k];
        v.tangent = tan[k];
    }
    FinishStreamWrite(vertexList, m);
}

// ---------------------------------------------------------------------------------------------
// RectTransformUtility

int32_t RectTransformUtility_RectangleContainsScreenPoint(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2* screenPoint, PalvoEngine_Camera* camera)
{
    // This is a static utility, so no argument is a self that must be alive: a missing rect or
    // camera is passed on as null and is for RectTransformUtility to handle.
    return UI::RectTransformUtility::RectangleContainsScreenPoint(NativeOrNone<UI::RectTransform>(rect), ScriptingValueIn<Vector2f>(screenPoint),
                                                                 NativeOrNone<Camera>(camera))
               ? 1
               : 0;
}

void RectTransformUtility_PixelAdjustPoint(PalvoEngine_Vector2* point, PalvoEngine_Transform* transform, PalvoEngine_Canvas* canvas,
                                           PalvoEngine_Vector2* output)
{
    // The result is held in a local until the computation is done, so the caller may pass the same
    // vector as point and output.
    const Vector2f result =
        UI::RectTransformUtility::PixelAdjustPoint(ScriptingValueIn<Vector2f>(point), NativeOrNone<Transform>(transform), NativeOrNone<UI::Canvas>(canvas));
    ScriptingValueOut(output, result);
}

void RectTransformUtility_PixelAdjustRect(PalvoEngine_RectTransform* rect, PalvoEngine_Canvas* canvas, PalvoEngine_Rect* value)
{
    const Rectf r = UI::RectTransformUtility::PixelAdjustRect(NativeOrNone<UI::RectTransform>(rect), NativeOrNone<UI::Canvas>(canvas));
    // The four fields are written one by one in the corner-and-size form the managed Rect uses;
    // value is only written, so what it held before the call has no influence.
    value->m_XMin = r.x;
    value->m_YMin = r.y;
    value->m_Width = r.width;
    value->m_Height = r.height;
}
}  // namespace

// Each function from here on registers one call. The managed name, the PalvoEngine_ identifier and
// the function address must all mean the same method, and the native parameters must match the
// managed declaration, since Mono finds an internal call by its name.
void RegisterCanvas_get_renderMode()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::get_renderMode", PalvoEngine_Canvas_get_renderMode, &Canvas_GetRenderMode);
}

void RegisterCanvas_get_isRootCanvas()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::get_isRootCanvas", PalvoEngine_Canvas_get_isRootCanvas, &Canvas_GetIsRootCanvas);
}

void RegisterCanvas_get_worldCamera()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::get_worldCamera", PalvoEngine_Canvas_get_worldCamera, &Canvas_GetWorldCamera);
}

void RegisterCanvas_get_scaleFactor()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::get_scaleFactor", PalvoEngine_Canvas_get_scaleFactor, &Canvas_GetScaleFactor);
}

void RegisterCanvas_set_scaleFactor()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::set_scaleFactor", PalvoEngine_Canvas_set_scaleFactor, &Canvas_SetScaleFactor);
}

void RegisterCanvas_get_referencePixelsPerUnit()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::get_referencePixelsPerUnit", PalvoEngine_Canvas_get_referencePixelsPerUnit, &Canvas_GetReferencePixelsPerUnit);
}

void RegisterCanvas_set_referencePixelsPerUnit()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::set_referencePixelsPerUnit", PalvoEngine_Canvas_set_referencePixelsPerUnit, &Canvas_SetReferencePixelsPerUnit);
}

void RegisterCanvas_get_pixelPerfect()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::get_pixelPerfect", PalvoEngine_Canvas_get_pixelPerfect, &Canvas_GetPixelPerfect);
}

void RegisterCanvas_get_renderOrder()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::get_renderOrder", PalvoEngine_Canvas_get_renderOrder, &Canvas_GetRenderOrder);
}

void RegisterCanvas_get_overrideSorting()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::get_overrideSorting", PalvoEngine_Canvas_get_overrideSorting, &Canvas_GetOverrideSorting);
}

void RegisterCanvas_set_overrideSorting()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::set_overrideSorting", PalvoEngine_Canvas_set_overrideSorting, &Canvas_SetOverrideSorting);
}

void RegisterCanvas_get_sortingOrder()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::get_sortingOrder", PalvoEngine_Canvas_get_sortingOrder, &Canvas_GetSortingOrder);
}

void RegisterCanvas_set_sortingOrder()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::set_sortingOrder", PalvoEngine_Canvas_set_sortingOrder, &Canvas_SetSortingOrder);
}

void RegisterCanvas_get_targetDisplay()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::get_targetDisplay", PalvoEngine_Canvas_get_targetDisplay, &Canvas_GetTargetDisplay);
}

void RegisterCanvas_get_sortingLayerID()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::get_sortingLayerID", PalvoEngine_Canvas_get_sortingLayerID, &Canvas_GetSortingLayerID);
}

void RegisterCanvas_set_sortingLayerID()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::set_sortingLayerID", PalvoEngine_Canvas_set_sortingLayerID, &Canvas_SetSortingLayerID);
}

// Registered under a plain method name without a get_ prefix, because managed code declares it as
// a static method and not as a property.
void RegisterCanvas_GetDefaultCanvasMaterial()
{
    ScriptingAddInternalCall("PalvoEngine.Canvas::GetDefaultCanvasMaterial", PalvoEngine_Canvas_GetDefaultCanvasMaterial, &Canvas_GetDefaultCanvasMaterial);
}

void RegisterCanvasGroup_get_alpha()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasGroup::get_alpha", PalvoEngine_CanvasGroup_get_alpha, &CanvasGroup_GetAlpha);
}

void RegisterCanvasGroup_set_alpha()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasGroup::set_alpha", PalvoEngine_CanvasGroup_set_alpha, &CanvasGroup_SetAlpha);
}

void RegisterCanvasGroup_get_interactable()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasGroup::get_interactable", PalvoEngine_CanvasGroup_get_interactable, &CanvasGroup_GetInteractable);
}

void RegisterCanvasGroup_get_blocksRaycasts()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasGroup::get_blocksRaycasts", PalvoEngine_CanvasGroup_get_blocksRaycasts, &CanvasGroup_GetBlocksRaycasts);
}

void RegisterCanvasGroup_get_ignoreParentGroups()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasGroup::get_ignoreParentGroups", PalvoEngine_CanvasGroup_get_ignoreParentGroups, &CanvasGroup_GetIgnoreParentGroups);
}

// Calls carrying the INTERNAL_CALL_ prefix are those that pass a struct such as Color, Rect or
// Vector2 by pointer. Their native functions must keep pointer parameters; taking the struct by
// value would no longer match what the managed side passes.
void RegisterCanvasRenderer_INTERNAL_CALL_SetColor()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::INTERNAL_CALL_SetColor", PalvoEngine_CanvasRenderer_INTERNAL_CALL_SetColor, &CanvasRenderer_SetColor);
}

void RegisterCanvasRenderer_INTERNAL_CALL_GetColor()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::INTERNAL_CALL_GetColor", PalvoEngine_CanvasRenderer_INTERNAL_CALL_GetColor, &CanvasRenderer_GetColor);
}

void RegisterCanvasRenderer_INTERNAL_CALL_EnableRectClipping()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping", PalvoEngine_CanvasRenderer_INTERNAL_CALL_EnableRectClipping, &CanvasRenderer_EnableRectClipping);
}

void RegisterCanvasRenderer_DisableRectClipping()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::DisableRectClipping", PalvoEngine_CanvasRenderer_DisableRectClipping, &CanvasRenderer_DisableRectClipping);
}

void RegisterCanvasRenderer_set_hasPopInstruction()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::set_hasPopInstruction", PalvoEngine_CanvasRenderer_set_hasPopInstruction, &CanvasRenderer_SetHasPopInstruction);
}

void RegisterCanvasRenderer_get_materialCount()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::get_materialCount", PalvoEngine_CanvasRenderer_get_materialCount, &CanvasRenderer_GetMaterialCount);
}

void RegisterCanvasRenderer_set_materialCount()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::set_materialCount", PalvoEngine_CanvasRenderer_set_materialCount, &CanvasRenderer_SetMaterialCount);
}

// The string holds no parameter list, while the identifier in the second argument spells out the
// Material and Int32 parameters, so that argument is what names the particular overload.
void RegisterCanvasRenderer_SetMaterial()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::SetMaterial", PalvoEngine_CanvasRenderer_SetMaterial_Material_Int32, &CanvasRenderer_SetMaterial);
}

void RegisterCanvasRenderer_set_popMaterialCount()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::set_popMaterialCount", PalvoEngine_CanvasRenderer_set_popMaterialCount, &CanvasRenderer_SetPopMaterialCount);
}

void RegisterCanvasRenderer_SetPopMaterial()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::SetPopMaterial", PalvoEngine_CanvasRenderer_SetPopMaterial, &CanvasRenderer_SetPopMaterial);
}

void RegisterCanvasRenderer_SetTexture()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::SetTexture", PalvoEngine_CanvasRenderer_SetTexture, &CanvasRenderer_SetTexture);
}

void RegisterCanvasRenderer_SetMesh()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::SetMesh", PalvoEngine_CanvasRenderer_SetMesh, &CanvasRenderer_SetMesh);
}

void RegisterCanvasRenderer_Clear()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::Clear", PalvoEngine_CanvasRenderer_Clear, &CanvasRenderer_Clear);
}

void RegisterCanvasRenderer_SplitUIVertexStreamsInternal()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::SplitUIVertexStreamsInternal", PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal, &CanvasRenderer_SplitUIVertexStreams);
}

// The spelling "Indicies" is part of the managed method's name and has to stay as it is;
// correcting it in the string alone would break the match. The native function's own spelling is
// free to differ.
void RegisterCanvasRenderer_SplitIndiciesStreamsInternal()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::SplitIndiciesStreamsInternal", PalvoEngine_CanvasRenderer_SplitIndiciesStreamsInternal, &CanvasRenderer_SplitIndicesStreams);
}

void RegisterCanvasRenderer_CreateUIVertexStreamInternal()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::CreateUIVertexStreamInternal", PalvoEngine_CanvasRenderer_CreateUIVertexStreamInternal, &CanvasRenderer_CreateUIVertexStream);
}

void RegisterCanvasRenderer_get_cull()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::get_cull", PalvoEngine_CanvasRenderer_get_cull, &CanvasRenderer_GetCull);
}

void RegisterCanvasRenderer_set_cull()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::set_cull", PalvoEngine_CanvasRenderer_set_cull, &CanvasRenderer_SetCull);
}

void RegisterCanvasRenderer_get_absoluteDepth()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::get_absoluteDepth", PalvoEngine_CanvasRenderer_get_absoluteDepth, &CanvasRenderer_GetAbsoluteDepth);
}

void RegisterCanvasRenderer_get_hasMoved()
{
    ScriptingAddInternalCall("PalvoEngine.CanvasRenderer::get_hasMoved", PalvoEngine_CanvasRenderer_get_hasMoved, &CanvasRenderer_GetHasMoved);
}

void RegisterRectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint()
{
    ScriptingAddInternalCall("PalvoEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint", PalvoEngine_RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint, &RectTransformUtility_RectangleContainsScreenPoint);
}

void RegisterRectTransformUtility_INTERNAL_CALL_PixelAdjustPoint()
{
    ScriptingAddInternalCall("PalvoEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint", PalvoEngine_RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint, &RectTransformUtility_PixelAdjustPoint);
}

void RegisterRectTransformUtility_INTERNAL_CALL_PixelAdjustRect()
{
    ScriptingAddInternalCall("PalvoEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect", PalvoEngine_RectTransformUtility_INTERNAL_CALL_PixelAdjustRect, &RectTransformUtility_PixelAdjustRect);
}

// The single entry point for these bindings: a new Register function has no effect until it is
// also called here, and a managed call without a registration fails when it is first used. The
// calls pass nothing to one another; the list follows the order of the definitions above, which
// makes a gap easy to spot.
void RegisterCanvasBindings()
{
    RegisterCanvas_get_renderMode();
    RegisterCanvas_get_isRootCanvas();
    RegisterCanvas_get_worldCamera();
    RegisterCanvas_get_scaleFactor();
    RegisterCanvas_set_scaleFactor();
    RegisterCanvas_get_referencePixelsPerUnit();
    RegisterCanvas_set_referencePixelsPerUnit();
    RegisterCanvas_get_pixelPerfect();
    RegisterCanvas_get_renderOrder();
    RegisterCanvas_get_overrideSorting();
    RegisterCanvas_set_overrideSorting();
    RegisterCanvas_get_sortingOrder();
    RegisterCanvas_set_sortingOrder();
    RegisterCanvas_get_targetDisplay();
    RegisterCanvas_get_sortingLayerID();
    RegisterCanvas_set_sortingLayerID();
    RegisterCanvas_GetDefaultCanvasMaterial();
    RegisterCanvasGroup_get_alpha();
    RegisterCanvasGroup_set_alpha();
    RegisterCanvasGroup_get_interactable();
    RegisterCanvasGroup_get_blocksRaycasts();
    RegisterCanvasGroup_get_ignoreParentGroups();
    RegisterCanvasRenderer_INTERNAL_CALL_SetColor();
    RegisterCanvasRenderer_INTERNAL_CALL_GetColor();
    RegisterCanvasRenderer_INTERNAL_CALL_EnableRectClipping();
    RegisterCanvasRenderer_DisableRectClipping();
    RegisterCanvasRenderer_set_hasPopInstruction();
    RegisterCanvasRenderer_get_materialCount();
    RegisterCanvasRenderer_set_materialCount();
    RegisterCanvasRenderer_SetMaterial();
    RegisterCanvasRenderer_set_popMaterialCount();
    RegisterCanvasRenderer_SetPopMaterial();
    RegisterCanvasRenderer_SetTexture();
    RegisterCanvasRenderer_SetMesh();
    RegisterCanvasRenderer_Clear();
    RegisterCanvasRenderer_SplitUIVertexStreamsInternal();
    RegisterCanvasRenderer_SplitIndiciesStreamsInternal();
    RegisterCanvasRenderer_CreateUIVertexStreamInternal();
    RegisterCanvasRenderer_get_cull();
    RegisterCanvasRenderer_set_cull();
    RegisterCanvasRenderer_get_absoluteDepth();
    RegisterCanvasRenderer_get_hasMoved();
    RegisterRectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint();
    RegisterRectTransformUtility_INTERNAL_CALL_PixelAdjustPoint();
    RegisterRectTransformUtility_INTERNAL_CALL_PixelAdjustRect();
}
