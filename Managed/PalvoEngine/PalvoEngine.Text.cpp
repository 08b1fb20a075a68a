// Hand-written translated code of text generation and fonts beyond their internal calls (which
// kovragen wraps): the generator's cache of its last string and settings, the settings' comparison,
// the result records' defaults and the font's texture-rebuilt event.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "Managed/PalvoEngine/EventHelpers.h"
#include "Managed/PalvoEngine/ValueHelpers.h"
#include "libkovra/vm/Exception.h"

using namespace kovra::vm::translated;

namespace
{
// The single tolerance test behind the float, colour and vector comparisons of the settings below,
// so all of them agree on what counts as equal. Integers, flags and modes do not pass through
// here; they are compared exactly.
bool Approximately(float a, float b)
{
    // Runs before every comparison, so the callers need no Mathf preparation of their own.
    palvo_values::EnsureMathf();
    return PalvoEngine_Mathf_Approximately(a, b, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Approximately));
}

// Gives the address of the static event field, not its value: the add and remove accessors change
// the delegate in place through it, and the invoker loads it atomically from the same address.
System_Action_1_PalvoEngine_Font** TextureRebuiltField()
{
    return &StaticFields<PalvoEngine_Font_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Font))->textureRebuilt;
}
}

// ---- UIVertex ------------------------------------------------------------------------------------
// s_DefaultColor = new Color32(255, 255, 255, 255); s_DefaultTangent = new Vector4(1, 0, 0, -1);
// simpleVert = { position = Vector3.zero, normal = Vector3.back, tangent = s_DefaultTangent,
//                color = s_DefaultColor, uv0 = Vector2.zero, uv1 = Vector2.zero };
void PalvoEngine_UIVertex__cctor(const KovraMethodInfo*)
{
    // One pointer to the static storage serves all three fields. The two defaults must be written
    // through it before the vertex below reads them back.
    auto* statics = static_cast<PalvoEngine_UIVertex_StaticFields*>(StaticFieldData(ClassOf(kovra::ids::kType_PalvoEngine_UIVertex)));
    PalvoEngine_Color32__ctor(&statics->s_DefaultColor, 255, 255, 255, 255, MethodOf(kovra::ids::kMethod_PalvoEngine_Color32__ctor));
    PalvoEngine_Vector4__ctor(&statics->s_DefaultTangent, 1.0f, 0.0f, 0.0f, -1.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector4__ctor));
    // Value-initialised, so a member not assigned below stays zero. The vertex is put together in
    // a local and stored into the static only once it is complete.
    PalvoEngine_UIVertex vertex = {};
    vertex.position = PalvoEngine_Vector3_get_zero(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_get_zero));
    vertex.normal = PalvoEngine_Vector3_get_back(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_get_back));
    // Copies the (1, 0, 0, -1) written just above. Moved ahead of that constructor call, it would
    // copy the field's earlier contents instead.
    vertex.tangent = statics->s_DefaultTangent;
    vertex.color = statics->s_DefaultColor;
    vertex.uv0 = PalvoEngine_Vector2_get_zero(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_get_zero));
    vertex.uv1 = PalvoEngine_Vector2_get_zero(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_get_zero));
    statics->simpleVert = vertex;
}

// ---- TextGenerationSettings ----------------------------------------------------------------------
bool PalvoEngine_TextGenerationSettings_CompareColors(PalvoEngine_TextGenerationSettings*, PalvoEngine_Color left, PalvoEngine_Color right,
                                                      const KovraMethodInfo*)
{
    // Each channel is held to the tolerance on its own, so differences do not add up across
    // channels. The first channel that differs ends the test, and the receiver plays no part in
    // the result.
    return Approximately(left.r, right.r) && Approximately(left.g, right.g) && Approximately(left.b, right.b) && Approximately(left.a, right.a);
}

bool PalvoEngine_TextGenerationSettings_CompareVector2(PalvoEngine_TextGenerationSettings*, PalvoEngine_Vector2 left, PalvoEngine_Vector2 right,
                                                       const KovraMethodInfo*)
{
    // Same scheme as the colours: x and y are tested separately, and y only when x already
    // matches.
    return Approximately(left.x, right.x) && Approximately(left.y, right.y);
}

// Every setting but allowOutOfBounds, colours and floats within Approximately's tolerance, the
// fonts the same engine object.
bool PalvoEngine_TextGenerationSettings_Equals(PalvoEngine_TextGenerationSettings* __this, PalvoEngine_TextGenerationSettings other,
                                               const KovraMethodInfo*)
{
    // A reference to the receiver, not a copy, whereas other arrives by value. Nothing below
    // writes to either one.
    const PalvoEngine_TextGenerationSettings& s = *__this;
    // Colours are compared first; a mismatch returns before any of the other settings are looked
    // at.
    if (!PalvoEngine_TextGenerationSettings_CompareColors(__this, s.color, other.color, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerationSettings_CompareColors)))
        return false;
    // The font size is an integer and must match exactly, while the scale factor may differ within
    // the tolerance. Sizes 14 and 15 are therefore different at any scale.
    if (s.fontSize != other.fontSize || !Approximately(s.scaleFactor, other.scaleFactor))
        return false;
    if (s.bestFitMinSize != other.bestFitMinSize || s.bestFitMaxSize != other.bestFitMaxSize || !Approximately(s.lineSpacing, other.lineSpacing))
        return false;
    // Flags and modes have no tolerance: one differing value makes the settings unequal. Since
    // allowOutOfBounds is not among them, two settings that differ only there compare equal, and
    // Populate then answers from its cache. A setting added to the struct has to be added here too
    // if a change in it should cause a new generation.
    if (s.fontStyle != other.fontStyle || s.richText != other.richText || s.anchor != other.anchor || s.alignToGeometry != other.alignToGeometry ||
        s.bestFit != other.bestFit || s.bestFitMinSize != other.bestFitMinSize || s.bestFitMaxSize != other.bestFitMaxSize ||
        s.updateBounds != other.updateBounds || s.horizontalMode != other.horizontalMode || s.verticalMode != other.verticalMode)
        return false;
    // The box and the pivot go through the two-component comparison, so a tiny rounding difference
    // in a layout size does not by itself force a new generation.
    if (!PalvoEngine_TextGenerationSettings_CompareVector2(__this, s.extents, other.extents,
                                                           MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerationSettings_CompareVector2)) ||
        !PalvoEngine_TextGenerationSettings_CompareVector2(__this, s.pivot, other.pivot,
                                                           MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerationSettings_CompareVector2)))
        return false;
    // Reached only when all the values above match. The fonts are compared by the engine object's
    // own equality operator, not by comparing the two pointers here.
    return PalvoEngine_Object_op_Equality(s.font, other.font, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Equality));
}

// ---- TextGenerator -------------------------------------------------------------------------------
void PalvoEngine_TextGenerator__ctor_0(PalvoEngine_TextGenerator* __this, const KovraMethodInfo*)
{
    // The default capacity of 50 gives room for (50 + 1) * 4 = 204 vertices, 51 characters and 20
    // lines.
    PalvoEngine_TextGenerator__ctor_Int32(__this, 50, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator__ctor_Int32));
}

// The lists get room for the first generation of a string of initialCapacity characters.
void PalvoEngine_TextGenerator__ctor_Int32(PalvoEngine_TextGenerator* __this, int32_t initialCapacity, const KovraMethodInfo*)
{
    // The base constructor runs before any field of this object is written.
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    auto* verts = As<System_Collections_Generic_List_1_PalvoEngine_UIVertex>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_UIVertex));
    // Four vertices for each character plus one further group of four: a capacity of 10 reserves
    // 44. Because of the added one, a capacity of 0 still reserves 4.
    System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor_Int32(
        verts, (initialCapacity + 1) * 4, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor_Int32));
    __this->m_Verts = verts;
    auto* characters =
        As<System_Collections_Generic_List_1_PalvoEngine_UICharInfo>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_UICharInfo));
    // One entry more than the string has characters, matching the extra group of four in the
    // vertex list: a capacity of 10 reserves 11.
    System_Collections_Generic_List_1_PalvoEngine_UICharInfo__ctor_Int32(
        characters, initialCapacity + 1, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UICharInfo__ctor_Int32));
    __this->m_Characters = characters;
    auto* lines =
        As<System_Collections_Generic_List_1_PalvoEngine_UILineInfo>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_UILineInfo));
    // The line count does not follow initialCapacity. Twenty is only a starting size, since a List
    // grows when more entries are added.
    System_Collections_Generic_List_1_PalvoEngine_UILineInfo__ctor_Int32(
        lines, 20, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UILineInfo__ctor_Int32));
    __this->m_Lines = lines;
    // Comes last, so all three lists are already stored in the object when Init runs.
    PalvoEngine_TextGenerator_Init(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_Init));
}

// try { ((IDisposable)this).Dispose(); } finally { base.Finalize(); }
void PalvoEngine_TextGenerator_Finalize(PalvoEngine_TextGenerator* __this, const KovraMethodInfo*)
{
    // C++ has no finally, so the base finalizer is written out twice: once in the handler and once
    // after it. A change to one path must be made to the other as well.
    try
    {
        using Dispose = void (*)(void*, const KovraMethodInfo*);
        // Dispose is looked up through the IDisposable slot of the object's actual class, as the
        // cast in the managed source demands, and is not called directly on this class. A subclass
        // that implements the interface again is therefore reached.
        auto call = InterfaceCall<Dispose>(reinterpret_cast<KovraObject*>(__this), ClassOf(kovra::ids::kType_System_IDisposable),
                                           kovra::ids::kSlot_System_IDisposable_Dispose);
        call.function(call.receiver, call.method);
    }
    catch (const KovraExceptionWrapper& raised)
    {
        // The base finalizer has to run before the exception goes on, which is the order a finally
        // block gives.
        System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
        // Passes on the managed exception object taken from the wrapper, so the caller sees the
        // exception that Dispose raised.
        Raise(raised.exception());
    }
    // The path for a Dispose that returned normally.
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

// Goes straight to the engine call. The managed lists, the cache flags and the last string are
// left as they are.
void PalvoEngine_TextGenerator_Dispose(PalvoEngine_TextGenerator* __this, const KovraMethodInfo*)
{
    PalvoEngine_TextGenerator_Dispose_cpp(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_Dispose_cpp));
}

// A non-dynamic font keeps its own size and style and cannot fit the box: those settings are
// cleared, each with a warning, at every generation that asks for them.
PalvoEngine_TextGenerationSettings PalvoEngine_TextGenerator_ValidatedSettings(PalvoEngine_TextGenerator*, PalvoEngine_TextGenerationSettings settings,
                                                                               const KovraMethodInfo*)
{
    // The null test must come first, because the dynamic flag is read from the font itself. A null
    // font fails the condition and is treated like a non-dynamic one, so its size, style and best
    // fit are cleared below.
    if (PalvoEngine_Object_op_Inequality(settings.font, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Inequality)) &&
        PalvoEngine_Font_get_dynamic(settings.font, MethodOf(kovra::ids::kMethod_PalvoEngine_Font_get_dynamic)))
        return settings;
    // Either value is enough to clear both, with a single warning. Size 14 with style 0 logs once
    // and ends as 0 and 0; size 0 with style 0 logs nothing.
    if (settings.fontSize != 0 || settings.fontStyle != 0)
    {
        PalvoEngine_Debug_LogWarning_Object(As<System_Object>(Literal(kovra::ids::kLiteral_TextSizeNeedsDynamicFont)),
                                            MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogWarning_Object));
        settings.fontSize = 0;
        settings.fontStyle = 0;
    }
    // Tested apart from size and style, so one call can log two warnings. Only the flag is
    // cleared; bestFitMinSize and bestFitMaxSize keep their values.
    if (settings.bestFit)
    {
        PalvoEngine_Debug_LogWarning_Object(As<System_Object>(Literal(kovra::ids::kLiteral_TextBestFitNeedsDynamicFont)),
                                            MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogWarning_Object));
        settings.bestFit = false;
    }
    // The parameter is a copy, so the changes reach the caller only through this return value.
    // PopulateAlways relies on that to hold both the original and the validated settings.
    return settings;
}

void PalvoEngine_TextGenerator_Invalidate(PalvoEngine_TextGenerator* __this, const KovraMethodInfo*)
{
    // Clearing this one flag makes the next Populate generate even for the same string and
    // settings. The per-list flags stay set, so lists already fetched are still returned as they
    // are until that generation takes place.
    NullCheck(__this)->m_HasGenerated = false;
}

// Fills a list the caller supplies and leaves m_CachedCharacters alone. The characters property
// uses this same method to fill the generator's own list.
void PalvoEngine_TextGenerator_GetCharacters(PalvoEngine_TextGenerator* __this, System_Collections_Generic_List_1_PalvoEngine_UICharInfo* characters,
                                             const KovraMethodInfo*)
{
    PalvoEngine_TextGenerator_GetCharactersInternal(__this, As<System_Object>(characters),
                                                    MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_GetCharactersInternal));
}

// The counterpart for lines. Its signature has to stay the one CachedList expects of its fill
// function, as with the other two.
void PalvoEngine_TextGenerator_GetLines(PalvoEngine_TextGenerator* __this, System_Collections_Generic_List_1_PalvoEngine_UILineInfo* lines,
                                        const KovraMethodInfo*)
{
    PalvoEngine_TextGenerator_GetLinesInternal(__this, As<System_Object>(lines), MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_GetLinesInternal));
}

// Calls the engine each time it is used; only the verts property adds caching on top.
void PalvoEngine_TextGenerator_GetVertices(PalvoEngine_TextGenerator* __this, System_Collections_Generic_List_1_PalvoEngine_UIVertex* vertices,
                                           const KovraMethodInfo*)
{
    PalvoEngine_TextGenerator_GetVerticesInternal(__this, As<System_Object>(vertices),
                                                  MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_GetVerticesInternal));
}

// settings.horizontalMode = Overflow; settings.verticalMode = Overflow; settings.updateBounds = true;
// Populate(str, settings); return rectExtents.width;
float PalvoEngine_TextGenerator_GetPreferredWidth(PalvoEngine_TextGenerator* __this, System_String* str, PalvoEngine_TextGenerationSettings settings,
                                                  const KovraMethodInfo*)
{
    // The settings came by value, so forcing both modes to overflow does not alter the caller's
    // copy. With neither direction limited, the width measured is that of the unwrapped text.
    settings.horizontalMode = 1;
    settings.verticalMode = 1;
    // The result is read from rectExtents, so the generation is asked to update the bounds
    // whatever the caller had chosen.
    settings.updateBounds = true;
    // Measuring goes through the same cache as drawing. These altered settings become the last
    // ones, so a later Populate with the caller's own settings generates again if they differ, and
    // the lists are then refilled for it.
    PalvoEngine_TextGenerator_Populate(__this, str, settings, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_Populate));
    PalvoEngine_Rect extents = PalvoEngine_TextGenerator_get_rectExtents(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_get_rectExtents));
    return PalvoEngine_Rect_get_width(&extents, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_width));
}

float PalvoEngine_TextGenerator_GetPreferredHeight(PalvoEngine_TextGenerator* __this, System_String* str, PalvoEngine_TextGenerationSettings settings,
                                                   const KovraMethodInfo*)
{
    // Only the vertical limit is lifted. The horizontal mode stays the caller's, so the height
    // depends on how the text fits the given width. If that mode is already 1, a GetPreferredWidth
    // just before with the same string and settings leaves equal settings behind, and this call is
    // answered from the cache.
    settings.verticalMode = 1;
    settings.updateBounds = true;
    PalvoEngine_TextGenerator_Populate(__this, str, settings, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_Populate));
    PalvoEngine_Rect extents = PalvoEngine_TextGenerator_get_rectExtents(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_get_rectExtents));
    return PalvoEngine_Rect_get_height(&extents, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_height));
}

// if (m_HasGenerated && str == m_LastString && settings.Equals(m_LastSettings)) return m_LastValid;
// return PopulateAlways(str, settings);
bool PalvoEngine_TextGenerator_Populate(PalvoEngine_TextGenerator* __this, System_String* str, PalvoEngine_TextGenerationSettings settings,
                                        const KovraMethodInfo*)
{
    // Strings are compared by content, so an equal string in another object still hits the cache.
    // The settings are compared with the unvalidated ones of the last call. A generation that
    // returned false is remembered too: the same request returns that false again without calling
    // the engine.
    if (NullCheck(__this)->m_HasGenerated && System_String_op_Equality(str, __this->m_LastString, MethodOf(kovra::ids::kMethod_System_String_op_Equality)) &&
        PalvoEngine_TextGenerationSettings_Equals(&settings, __this->m_LastSettings, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerationSettings_Equals)))
        return __this->m_LastValid;
    // Taken before the first generation, after Invalidate, or when the string or a compared
    // setting has changed.
    return PalvoEngine_TextGenerator_PopulateAlways(__this, str, settings, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_PopulateAlways));
}

// The caller's settings are kept as the last ones, before validation changes them.
bool PalvoEngine_TextGenerator_PopulateAlways(PalvoEngine_TextGenerator* __this, System_String* str, PalvoEngine_TextGenerationSettings settings,
                                              const KovraMethodInfo*)
{
    // From here to m_LastSettings the cache is described for the new request, before the engine is
    // called. Populate compares its next request with exactly these values.
    NullCheck(__this)->m_LastString = str;
    __this->m_HasGenerated = true;
    // The three lists are kept, but marked as out of date. Each is refilled only when its property
    // is next read, so a generation whose lines are never read does not fetch them.
    __this->m_CachedVerts = false;
    __this->m_CachedCharacters = false;
    __this->m_CachedLines = false;
    // Storing the validated copy would defeat the cache for non-dynamic fonts: a request with size
    // 14 would be kept as 0, and the next identical request would compare 14 with 0 and generate
    // again.
    __this->m_LastSettings = settings;
    PalvoEngine_TextGenerationSettings s =
        PalvoEngine_TextGenerator_ValidatedSettings(__this, settings, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_ValidatedSettings));
    // Only the validated copy s goes to the engine. The colour is passed by address, while extents
    // and pivot are split into single floats. The vertical mode comes before the horizontal one
    // here, the reverse of their order in Equals.
    __this->m_LastValid = PalvoEngine_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
        __this, str, s.font, &s.color, s.fontSize, s.scaleFactor, s.lineSpacing, s.fontStyle, s.richText, s.bestFit, s.bestFitMinSize, s.bestFitMaxSize,
        s.verticalMode, s.horizontalMode, s.updateBounds, s.anchor, s.extents.x, s.extents.y, s.pivot.x, s.pivot.y, s.allowOutOfBounds,
        s.alignToGeometry, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp));
    return __this->m_LastValid;
}

namespace
{
// A result list, filled from the engine the first time it is asked for after a generation; always
// the same list.
template<class List>
List* CachedList(PalvoEngine_TextGenerator* self, bool PalvoEngine_TextGenerator::*cached, List* PalvoEngine_TextGenerator::*list,
                 void (*fill)(PalvoEngine_TextGenerator*, List*, const KovraMethodInfo*), uint32_t fillMethod)
{
    // The flag alone decides; m_HasGenerated is not consulted, so a list read before any Populate
    // also asks the engine. Two reads after one Populate fill the list once.
    if (!(NullCheck(self)->*cached))
    {
        // The flag is set only after the fill returns. If the fill raises an exception the flag
        // stays false, and the next read tries again.
        fill(self, self->*list, MethodOf(fillMethod));
        self->*cached = true;
    }
    // The caller receives the generator's own list, not a copy. What it changes there is seen by
    // later readers until the next fill.
    return self->*list;
}
}

// The flag, the list, the fill function and its method id must all belong to the same kind of
// result. A wrong flag would compile, yet leave this list stale or fetch it needlessly.
System_Collections_Generic_List_1_PalvoEngine_UIVertex* PalvoEngine_TextGenerator_get_verts(PalvoEngine_TextGenerator* __this, const KovraMethodInfo*)
{
    return CachedList(__this, &PalvoEngine_TextGenerator::m_CachedVerts, &PalvoEngine_TextGenerator::m_Verts, &PalvoEngine_TextGenerator_GetVertices,
                      kovra::ids::kMethod_PalvoEngine_TextGenerator_GetVertices);
}

// Has its own flag, so reading the characters does not fetch the vertices or the lines.
System_Collections_Generic_List_1_PalvoEngine_UICharInfo* PalvoEngine_TextGenerator_get_characters(PalvoEngine_TextGenerator* __this,
                                                                                                    const KovraMethodInfo*)
{
    return CachedList(__this, &PalvoEngine_TextGenerator::m_CachedCharacters, &PalvoEngine_TextGenerator::m_Characters,
                      &PalvoEngine_TextGenerator_GetCharacters, kovra::ids::kMethod_PalvoEngine_TextGenerator_GetCharacters);
}

// Also filled on first read after a generation, independently of the other two lists.
System_Collections_Generic_List_1_PalvoEngine_UILineInfo* PalvoEngine_TextGenerator_get_lines(PalvoEngine_TextGenerator* __this, const KovraMethodInfo*)
{
    return CachedList(__this, &PalvoEngine_TextGenerator::m_CachedLines, &PalvoEngine_TextGenerator::m_Lines, &PalvoEngine_TextGenerator_GetLines,
                      kovra::ids::kMethod_PalvoEngine_TextGenerator_GetLines);
}

// Four vertices a visible character, past the four that every generation starts with.
// return string.IsNullOrEmpty(m_LastString) ? 0 : Mathf.Min(m_LastString.Length, Mathf.Max(0, (vertexCount - 4) / 4));
int32_t PalvoEngine_TextGenerator_get_characterCountVisible(PalvoEngine_TextGenerator* __this, const KovraMethodInfo*)
{
    // This is the string of the last generation, even after Invalidate. A null or empty one
    // answers 0 without asking the engine for its vertex count.
    System_String* last = NullCheck(__this)->m_LastString;
    if (System_String_IsNullOrEmpty(last, MethodOf(kovra::ids::kMethod_System_String_IsNullOrEmpty)))
        return 0;
    const int32_t vertices = PalvoEngine_TextGenerator_get_vertexCount(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_get_vertexCount));
    // With 16 vertices this is (16 - 4) / 4 = 3. With none it is -4 / 4 = -1, which Max raises to
    // 0.
    const int32_t drawn = PalvoEngine_Mathf_Max_Int32_Int32(0, (vertices - 4) / 4, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Max_Int32_Int32));
    // The string length is the upper bound: 24 vertices stand for 5 characters, but for a string
    // of length 3 the result is 3.
    return PalvoEngine_Mathf_Min_Int32_Int32(System_String_get_Length(last, MethodOf(kovra::ids::kMethod_System_String_get_Length)), drawn,
                                             MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Min_Int32_Int32));
}

// ---- Font ----------------------------------------------------------------------------------------
void PalvoEngine_Font_add_textureRebuilt(System_Action_1_PalvoEngine_Font* value, const KovraMethodInfo*)
{
    // The last argument selects adding. The field's address is passed so that the helper can
    // replace the delegate stored there.
    palvo_events::ChangeStaticEvent(TextureRebuiltField(), value, kovra::ids::kType_System_Action_1_PalvoEngine_Font, true);
}

void PalvoEngine_Font_remove_textureRebuilt(System_Action_1_PalvoEngine_Font* value, const KovraMethodInfo*)
{
    // Same call with false, which selects removal.
    palvo_events::ChangeStaticEvent(TextureRebuiltField(), value, kovra::ids::kType_System_Action_1_PalvoEngine_Font, false);
}

// Action<Font> handler = textureRebuilt; if (handler != null) handler(font);
// if (font.m_FontTextureRebuildCallback != null) font.m_FontTextureRebuildCallback();
void PalvoEngine_Font_InvokeTextureRebuilt_Internal(PalvoEngine_Font* font, const KovraMethodInfo*)
{
    // The event is read once, with acquire ordering, into a local. The handler tested for null is
    // thus the one invoked, even if another thread changes the event in between.
    System_Action_1_PalvoEngine_Font* handler = __atomic_load_n(TextureRebuiltField(), __ATOMIC_ACQUIRE);
    if (handler != nullptr)
        System_Action_1_System_Object_Invoke(reinterpret_cast<System_Action_1_System_Object*>(handler), As<System_Object>(font),
                                             MethodOf(kovra::ids::kMethod_System_Action_1_System_Object_Invoke));
    // The font is checked for null only after the static event has been delivered, so with a null
    // font the event's handlers still run before the null check raises. The font's own callback
    // comes second and takes no argument.
    PalvoEngine_Font_FontTextureRebuildCallback* callback = NullCheck(font)->m_FontTextureRebuildCallback;
    if (callback != nullptr)
        PalvoEngine_Font_FontTextureRebuildCallback_Invoke(callback, MethodOf(kovra::ids::kMethod_PalvoEngine_Font_FontTextureRebuildCallback_Invoke));
}
