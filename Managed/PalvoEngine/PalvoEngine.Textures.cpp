// Hand-written translated code of the texture family beyond its internal calls and struct forms:
// sizes through the overridable accessors, the overloads that fill in defaults, and the culling
// group's event delivery.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
using SizeGetter = int32_t (*)(void*, const KovraMethodInfo*);

// this.width / this.height: overridable, so a render texture answers its own.
int32_t VirtualSize(PalvoEngine_Texture* texture, uint16_t slot)
{
    // The slot is resolved against the object's actual class. It must belong to a method that
    // takes no arguments and returns int32_t, since SizeGetter fixes the signature of the call.
    auto call = VirtualCall<SizeGetter>(reinterpret_cast<KovraObject*>(texture), slot);
    return call.function(call.receiver, call.method);
}

// Math.Max(1, size >> miplevel): the shift takes the level modulo 32.
int32_t LevelSize(int32_t size, int32_t miplevel)
{
    // Each level halves the size, rounding down: 256 at level 3 gives 32, and 5 at level 1 gives
    // 2. Level 32 shifts by 0 and so gives the full size again.
    const int32_t shifted = ShiftRight(size, miplevel);
    // A level is at least one pixel in each direction: 64 at level 7 shifts to 0 and becomes 1.
    // Zero and negative sizes also end as 1.
    return shifted > 1 ? shifted : 1;
}
}

// ---- Texture -------------------------------------------------------------------------------------

int32_t PalvoEngine_Texture_get_width(PalvoEngine_Texture* __this, const KovraMethodInfo*)
{
    // The answer for textures that do not override the getter. VirtualSize arrives here through
    // the width slot.
    return PalvoEngine_Texture_Internal_GetWidth(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture_Internal_GetWidth));
}

int32_t PalvoEngine_Texture_get_height(PalvoEngine_Texture* __this, const KovraMethodInfo*)
{
    // The height counterpart, reached through its own slot.
    return PalvoEngine_Texture_Internal_GetHeight(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture_Internal_GetHeight));
}

// ---- RenderTexture -------------------------------------------------------------------------------

int32_t PalvoEngine_RenderTexture_get_width(PalvoEngine_RenderTexture* __this, const KovraMethodInfo*)
{
    // Asks the render texture's own internal call, not the one the base getter uses, so code that
    // goes through the width slot gets this value for a render texture.
    return PalvoEngine_RenderTexture_Internal_GetWidth(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_RenderTexture_Internal_GetWidth));
}

int32_t PalvoEngine_RenderTexture_get_height(PalvoEngine_RenderTexture* __this, const KovraMethodInfo*)
{
    // Has to be overridden along with the width, or the two sizes would come from different engine
    // calls.
    return PalvoEngine_RenderTexture_Internal_GetHeight(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_RenderTexture_Internal_GetHeight));
}

// GetTemporary(width, height, depthBuffer, RenderTextureFormat.Default, RenderTextureReadWrite.Default, 1)
PalvoEngine_RenderTexture* PalvoEngine_RenderTexture_GetTemporary_Int32_Int32_Int32(int32_t width, int32_t height, int32_t depthBuffer, const KovraMethodInfo*)
{
    // The enums travel as plain integers: 7 is the default format and 0 the default read-write
    // mode.
    return PalvoEngine_RenderTexture_GetTemporary_Int32_Int32_Int32_RenderTextureFormat_RenderTextureReadWrite_Int32(
        width, height, depthBuffer, 7, 0, 1,
        MethodOf(kovra::ids::kMethod_PalvoEngine_RenderTexture_GetTemporary_Int32_Int32_Int32_RenderTextureFormat_RenderTextureReadWrite_Int32));
}

PalvoEngine_RenderTexture* PalvoEngine_RenderTexture_GetTemporary_Int32_Int32(int32_t width, int32_t height, const KovraMethodInfo*)
{
    // Adds a depth buffer of 0 and leaves the rest to the three-argument overload, so 256 by 128
    // ends up as (256, 128, 0, 7, 0, 1). A change to the defaults there applies here too.
    return PalvoEngine_RenderTexture_GetTemporary_Int32_Int32_Int32(width, height, 0,
                                                                    MethodOf(kovra::ids::kMethod_PalvoEngine_RenderTexture_GetTemporary_Int32_Int32_Int32));
}

// ---- Texture2D -----------------------------------------------------------------------------------

// : base() { Internal_Create(this, width, height, TextureFormat.ARGB32, true, false, IntPtr.Zero); }
void PalvoEngine_Texture2D__ctor_Int32_Int32(PalvoEngine_Texture2D* __this, int32_t width, int32_t height, const KovraMethodInfo*)
{
    // The base part is constructed first; the engine texture is then created for this same object.
    PalvoEngine_Texture__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture__ctor));
    // 5 stands for ARGB32, and the closing 0 is the null native pointer.
    PalvoEngine_Texture2D_Internal_Create(__this, width, height, 5, true, false, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture2D_Internal_Create));
}

void PalvoEngine_Texture2D__ctor_Int32_Int32_TextureFormat_Boolean(PalvoEngine_Texture2D* __this, int32_t width, int32_t height, int32_t format, bool mipmap,
                                                                  const KovraMethodInfo*)
{
    PalvoEngine_Texture__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture__ctor));
    // Format and mipmap choice are the caller's and are passed on as given. The last two values
    // are fixed to the same false and 0 as in the shorter constructor.
    PalvoEngine_Texture2D_Internal_Create(__this, width, height, format, mipmap, false, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture2D_Internal_Create));
}

void PalvoEngine_Texture2D_SetPixels_Color__(PalvoEngine_Texture2D* __this, KovraArray* colors, const KovraMethodInfo*)
{
    // Level 0 is the full size, as a shift by 0 leaves width and height unchanged.
    PalvoEngine_Texture2D_SetPixels_Color___Int32(__this, colors, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture2D_SetPixels_Color___Int32));
}

// SetPixels(0, 0, w, h, colors, miplevel) over the level's size.
void PalvoEngine_Texture2D_SetPixels_Color___Int32(PalvoEngine_Texture2D* __this, KovraArray* colors, int32_t miplevel, const KovraMethodInfo*)
{
    // The size comes through the overridable getter and is then reduced to the level. A texture of
    // 256 by 64 at level 7 gives w = 2 and h = 1, the height being held at one pixel.
    const int32_t w = LevelSize(VirtualSize(__this, kovra::ids::kSlot_PalvoEngine_Texture_get_width), miplevel);
    const int32_t h = LevelSize(VirtualSize(__this, kovra::ids::kSlot_PalvoEngine_Texture_get_height), miplevel);
    // The block starts at the origin and covers the whole level. The array is handed on without
    // its length being compared with w * h here.
    PalvoEngine_Texture2D_SetPixels_Int32_Int32_Int32_Int32_Color___Int32(
        __this, 0, 0, w, h, colors, miplevel, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture2D_SetPixels_Int32_Int32_Int32_Int32_Color___Int32));
}

void PalvoEngine_Texture2D_SetPixels32_Color32__(PalvoEngine_Texture2D* __this, KovraArray* colors, const KovraMethodInfo*)
{
    // Unlike SetPixels, no block size is worked out on this side: the internal call receives only
    // the array and the level, here 0.
    PalvoEngine_Texture2D_SetAllPixels32(__this, colors, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture2D_SetAllPixels32));
}

void PalvoEngine_Texture2D_SetPixels32_Color32___Int32(PalvoEngine_Texture2D* __this, KovraArray* colors, int32_t miplevel, const KovraMethodInfo*)
{
    // The same internal call with the caller's level, passed on unchanged.
    PalvoEngine_Texture2D_SetAllPixels32(__this, colors, miplevel, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture2D_SetAllPixels32));
}

KovraArray* PalvoEngine_Texture2D_GetPixels_0(PalvoEngine_Texture2D* __this, const KovraMethodInfo*)
{
    // Reads the full-size level by way of the overload below.
    return PalvoEngine_Texture2D_GetPixels_Int32(__this, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture2D_GetPixels_Int32));
}

// GetPixels(0, 0, w, h, miplevel) over the level's size.
KovraArray* PalvoEngine_Texture2D_GetPixels_Int32(PalvoEngine_Texture2D* __this, int32_t miplevel, const KovraMethodInfo*)
{
    // The size is worked out exactly as in SetPixels, so an array read from one level covers the
    // same block when written back to that level. Keep the two calculations in step.
    const int32_t w = LevelSize(VirtualSize(__this, kovra::ids::kSlot_PalvoEngine_Texture_get_width), miplevel);
    const int32_t h = LevelSize(VirtualSize(__this, kovra::ids::kSlot_PalvoEngine_Texture_get_height), miplevel);
    // Again the whole level from the origin. Note that the level is the last argument here, with
    // no array before it.
    return PalvoEngine_Texture2D_GetPixels_Int32_Int32_Int32_Int32_Int32(
        __this, 0, 0, w, h, miplevel, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture2D_GetPixels_Int32_Int32_Int32_Int32_Int32));
}

KovraArray* PalvoEngine_Texture2D_GetPixels32_0(PalvoEngine_Texture2D* __this, const KovraMethodInfo*)
{
    // Supplies level 0 and returns what that overload returns.
    return PalvoEngine_Texture2D_GetPixels32_Int32(__this, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture2D_GetPixels32_Int32));
}

void PalvoEngine_Texture2D_Apply_0(PalvoEngine_Texture2D* __this, const KovraMethodInfo*)
{
    // The defaults are true for the first flag and false for the second; callers who need others
    // use the two-flag overload directly.
    PalvoEngine_Texture2D_Apply_Boolean_Boolean(__this, true, false, MethodOf(kovra::ids::kMethod_PalvoEngine_Texture2D_Apply_Boolean_Boolean));
}

// ---- CullingGroup --------------------------------------------------------------------------------

PalvoEngine_CullingGroup_StateChanged* PalvoEngine_CullingGroup_get_onStateChanged(PalvoEngine_CullingGroup* __this, const KovraMethodInfo*)
{
    // Returns the stored delegate itself, which is null when no handler is set.
    return NullCheck(__this)->m_OnStateChanged;
}

void PalvoEngine_CullingGroup_set_onStateChanged(PalvoEngine_CullingGroup* __this, PalvoEngine_CullingGroup_StateChanged* value, const KovraMethodInfo*)
{
    // Replaces the earlier handler instead of adding to it, unlike the font's event. Setting null
    // makes SendEvents return at once.
    NullCheck(__this)->m_OnStateChanged = value;
}

// if (group.m_OnStateChanged == null || count <= 0) return;
// for (int i = 0; i < count; i++) group.m_OnStateChanged(events[i]);
// The handler is read again for every event: one that removed itself stops the delivery with a
// null reference at the next event.
void PalvoEngine_CullingGroup_SendEvents(PalvoEngine_CullingGroup* cullingGroup, intptr_t eventsPtr, int32_t count, const KovraMethodInfo*)
{
    // The group is checked for null before anything else. With no handler or a count of 0 or less,
    // eventsPtr is not touched, so its value does not matter in that case.
    if (NullCheck(cullingGroup)->m_OnStateChanged == nullptr || count <= 0)
        return;
    // The address is read as count event structs laid end to end, so the struct's layout must
    // match what the sender wrote. The memory is only read and is not released here.
    const auto* events = reinterpret_cast<const PalvoEngine_CullingGroupEvent*>(eventsPtr);
    // Events are delivered in the order of the array. A handler that installs another one while
    // handling events[0] of 3 leaves events[1] and events[2] to the new handler.
    for (int32_t i = 0; i < count; ++i)
        PalvoEngine_CullingGroup_StateChanged_Invoke(cullingGroup->m_OnStateChanged, events[i],
                                                     MethodOf(kovra::ids::kMethod_PalvoEngine_CullingGroup_StateChanged_Invoke));
}
