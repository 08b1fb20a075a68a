// Internal calls of PalvoEngine.Texture, Texture2D, RenderTexture, Sprite and Sprites.DataUtility.
// What is decided here: the readable check of pixel access with its exception, the mip-level range
// checks, creating a texture for the managed constructor, the depth-buffer mapping of temporaries
// and the rectangle-packing check of sprites. A pixel block is checked against its level before
// anything is allocated for it.
#include <cmath>
#include <cstdint>
#include <string>

#include "KovraSet/Layouts.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/GraphicsBindingSupport.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValues.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The cast is unchecked, so the caller answers for T: it has to be the managed layout that belongs
// to the object's native class, as PalvoEngine_Texture2D does for a Texture2D.
template<class T>
T* WrapperOf(Object* object)
{
    return static_cast<T*>(GetOrCreateManagedWrapper(object));
}

// ---------------------------------------------------------------------------------------------
// Texture

Texture& Self(PalvoEngine_Texture* self)
{
    return *ScriptingGetNativeOrThrow<Texture>(self);
}

// Texture2D_GetPixels32 sizes its array from the same two getters, so at level 0 a script's width
// times height equals the array's length as long as neither edge is below the format's minimum.
int32_t Texture_GetWidth(PalvoEngine_Texture* texture) { return Self(texture).GetDataWidth(); }
int32_t Texture_GetHeight(PalvoEngine_Texture* texture) { return Self(texture).GetDataHeight(); }
void Texture_SetFilterMode(PalvoEngine_Texture* self, int32_t mode) { Self(self).SetFilterMode(mode); }
void Texture_SetWrapMode(PalvoEngine_Texture* self, int32_t mode) { Self(self).SetWrapMode(mode); }

// The device's native object for the texture, as a number; 0 without a device.
int32_t Texture_GetNativeTextureID(PalvoEngine_Texture* self)
{
    // The texture is resolved before the device is asked for, so a wrapper without a native object
    // raises even where the answer would have been 0.
    Texture& texture = Self(self);
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return 0;
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(device->GetNativeTexturePointer(texture.GetTextureID())));
}

// ---------------------------------------------------------------------------------------------
// Texture2D

Texture2D& Self(PalvoEngine_Texture2D* self)
{
    // The overload is picked by the wrapper's static type, so the calls below write Self(self) and
    // get the Texture2D interface without a cast of their own.
    return *ScriptingGetNativeOrThrow<Texture2D>(self);
}

// Pixel access of a texture that is not readable raises before anything else.
Texture2D& Readable(PalvoEngine_Texture2D* self)
{
    Texture2D& texture = Self(self);
    // The raise leaves the function, so a caller that gets a reference back may go on to the
    // pixels without a test. Texture2D_GetFormat and Texture2D_Resize take Self instead and skip
    // this check.
    if (!texture.IsReadable())
        ScriptingRaisePalvoException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
                                     "readable in the Texture Import Settings.",
                                     texture.GetName());
    return texture;
}

// Builds the native texture for a wrapper the managed constructor already has. The order counts:
// defaults, storage, color space, then the link to the wrapper, and the awake call last, so that
// it sees a complete and connected object. The link is made only once the storage exists, so a
// failed constructor leaves the wrapper unconnected.
void Texture2D_InternalCreate(PalvoEngine_Texture2D* mono, int32_t width, int32_t height, int32_t format, int32_t mipmap, int32_t linear,
                              intptr_t nativeTexture)
{
    // Tested before the native object is made; a raise further down would leave behind a texture
    // that nothing refers to.
    ScriptingCheckNotNull(mono);
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemBaseObject);
    texture->ResetToDefaults();
    // Any non-zero mipmap asks for the chain and 0 passes no flags. A nativeTexture of 0 becomes a
    // null pointer.
    if (!texture->InitTexture(width, height, format, mipmap != 0 ? Texture2D::kMipChain : 0u, 1, -1, reinterpret_cast<void*>(nativeTexture)))
    {
        // No wrapper holds the texture yet, so it has to be destroyed by hand, and before the
        // raise, which ends the call. The lines below rely on that: they would otherwise work on a
        // destroyed object.
        DestroyObjectLowLevel(texture);
        ScriptingRaisePalvoException("Failed to create texture because of invalid parameters.");
    }
    // The flag turns over on the way: linear 1 stores color space 0, and linear 0 stores 1.
    texture->SetColorSpace(linear != 0 ? 0 : 1);
    ConnectManagedWrapper(mono, texture);
    texture->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// The shared data's format, else the stored one (ARGB32 while unset).
int32_t Texture2D_GetFormat(PalvoEngine_Texture2D* self)
{
    return Self(self).GetTextureFormat();
}

PalvoEngine_Texture2D* Texture2D_GetWhiteTexture()
{
    return WrapperOf<PalvoEngine_Texture2D>(GetBuiltinWhiteTexture());
}

void Texture2D_GetPixelBilinear(PalvoEngine_Texture2D* self, float u, float v, PalvoEngine_Color* value)
{
    Texture2D& texture = Readable(self);
    // The managed call has no mip level to pass, so the sample comes from level 0.
    ScriptingValueOut(ScriptingCheckNotNull(value), texture.GetPixelBilinear(0, u, v));
}

void Texture2D_SetPixels(PalvoEngine_Texture2D* self, int32_t x, int32_t y, int32_t width, int32_t height, KovraArray* colors, int32_t mipLevel)
{
    Texture2D& texture = Readable(self);
    // The count is the array's real length and not width times height, so the texture is given
    // both figures.
    const int32_t count = GetScriptingArraySize(colors);
    // An empty array passes null, so no element address is formed for an array that has no
    // elements.
    texture.SetPixels(x, y, width, height, count, count != 0 ? ValueArrayElements<ColorRGBAf>(colors) : nullptr, mipLevel, 0);
}

// The range the two 32-bit calls accept: 1 level without mip maps, else the chain of the edges.
bool CheckMipLevel(const Texture2D& texture, int32_t mipLevel, const char* message, int line)
{
    // The count is an exclusive bound. With 5 levels, 0 to 4 pass, while 5 and -1 are logged and
    // refused.
    const int count = texture.GetScriptMipCount();
    if (mipLevel >= 0 && mipLevel < count)
        return true;
    // The message needs exactly one integer placeholder, which the count fills. The line is the
    // caller's own, so the log entry points at the binding that refused the level and not at this
    // helper.
    LogBindingError(FormatString(message, count), line);
    return false;
}

void Texture2D_SetAllPixels32(PalvoEngine_Texture2D* self, KovraArray* colors, int32_t mipLevel)
{
    Texture2D& texture = Readable(self);
    // A bad level is logged and nothing is written; the script sees no exception, unlike with a
    // texture that is not readable.
    if (!CheckMipLevel(texture, mipLevel, "SetPixels32 failed: invalid miplevel, must be between 0 and %d", __LINE__))
        return;
    const int32_t count = GetScriptingArraySize(colors);
    texture.SetPixels32(mipLevel, count != 0 ? ValueArrayElements<ColorRGBA32>(colors) : nullptr, count);
}

// The block is checked against its level first: the array is only made for a block the level
// holds, so a huge or misplaced block logs the textures' message and answers an empty array.
KovraArray* Texture2D_GetPixels(PalvoEngine_Texture2D* self, int32_t x, int32_t y, int32_t width, int32_t height, int32_t mipLevel)
{
    Texture2D& texture = Readable(self);
    ScriptingClass* color = EngineValueClass("Color");
    // Made up front because the three early returns below share it: scripts get an array of length
    // 0 from them, not null. Texture2D_GetPixels32 differs and answers null for a bad level.
    ScriptingArray* empty = ScriptingArrayNew(color, sizeof(ColorRGBAf), 0);
    // A block without pixels is no error, so it answers silently whatever the position and level
    // are. Negative sizes are not caught here and go on to the checks below.
    if (width == 0 || height == 0)
        return empty;
    const SharedTextureData* shared = texture.GetSharedData();
    // The order of the tests counts: shared is compared with null before it is used, and mipLevel
    // is proved to lie in the chain before it serves as a shift count further down.
    const bool levelExists = shared != nullptr && shared->GetWidth() > 0 && shared->GetHeight() > 0 && mipLevel >= 0 &&
                             mipLevel < shared->GetMipCount() && shared->GetImageCount() > 0;
    if (!levelExists)
    {
        // The texture says why; it finds no level before it would write a pixel.
        texture.GetPixels(x, y, width, height, mipLevel, static_cast<ColorRGBAf*>(nullptr), 0);
        return empty;
    }
    // Every level halves the edges, and the maximum keeps the shorter one from vanishing: a 256 by
    // 4 texture at level 4 is 16 by 1, since 4 >> 4 gives 0.
    const int32_t levelWidth = std::max(1, shared->GetWidth() >> mipLevel);
    const int32_t levelHeight = std::max(1, shared->GetHeight() >> mipLevel);
    // Has to pass before the multiplication below. A block inside the level has no more pixels
    // than the level itself, so 100000 by 100000 asked of a 16 by 1 level ends here, before the
    // product could overflow an int.
    if (!CheckImagePixelRectangle(levelWidth, levelHeight, x, y, width, height))
        return empty;
    ScriptingArray* pixels = ScriptingArrayNew(color, sizeof(ColorRGBAf), width * height);
    // The pixels are written straight into the managed array, with no native buffer in between.
    texture.GetPixels(x, y, width, height, mipLevel, ValueArrayElements<ColorRGBAf>(pixels), 0);
    return pixels;
}

KovraArray* Texture2D_GetPixels32(PalvoEngine_Texture2D* self, int32_t mipLevel)
{
    Texture2D& texture = Readable(self);
    // This also guards the shifts below, which need a level that is not negative.
    if (!CheckMipLevel(texture, mipLevel, "GetPixels32 failed: invalid miplevel, must be between 0 and %d", __LINE__))
        return nullptr;
    // The smallest edge a level can have depends on the format, where Texture2D_GetPixels always
    // takes 1. With a minimum of 4, a 64 by 16 texture at level 3 is read as 8 by 4, because 16 >>
    // 3 is only 2, and the array gets 32 elements.
    const int edge = GetTextureFormatMinimumMipSize(texture.GetTextureFormat());
    const int32_t width = std::max(edge, texture.GetDataWidth() >> mipLevel);
    const int32_t height = std::max(edge, texture.GetDataHeight() >> mipLevel);
    ScriptingArray* pixels = ScriptingArrayNew(EngineValueClass("Color32"), sizeof(ColorRGBA32), width * height);
    // The count handed over is the length the array was made with; keep the two products equal,
    // since it tells the texture how much room there is.
    texture.GetPixels32(mipLevel, ValueArrayElements<ColorRGBA32>(pixels), width * height);
    return pixels;
}

void Texture2D_Apply(PalvoEngine_Texture2D* self, int32_t updateMipMaps, int32_t makeNoLongerReadable)
{
    // The managed booleans arrive as ints, and anything but 0 counts as true. A texture that is
    // not readable raises here before Apply is reached.
    Readable(self).Apply(updateMipMaps != 0, makeNoLongerReadable != 0);
}

int32_t Texture2D_Resize(PalvoEngine_Texture2D* self, int32_t width, int32_t height, int32_t format, int32_t mipMap)
{
    // A refusal by the texture comes back as 0 and does not raise, so the script has to look at
    // the result.
    return Self(self).Resize(width, height, format, mipMap != 0) ? 1 : 0;
}

// Float rectangle values to pixels, truncated; kept within ±2^30 so the sums the texture forms
// with them stay in range, and NaN reads as 0.
int32_t RectPixels(float value)
{
    // NaN is the one value that differs from itself. It has to be caught before the clamp: fmin
    // and fmax return their other operand for a NaN, so it would come out as the upper limit and
    // not as 0.
    if (!(value == value))
        return 0;
    const float limit = 1073741824.0f;
    // The clamp comes before the cast because converting a float that does not fit an int32 is
    // undefined. 3e9 gives 1073741824, and -2.7 gives -2, as the cast cuts toward zero.
    return static_cast<int32_t>(std::fmax(-limit, std::fmin(limit, value)));
}

// From the active target into level 0; rows flipped while the device flips projections. Without a
// device there is nothing to read.
void Texture2D_ReadPixels(PalvoEngine_Texture2D* self, PalvoEngine_Rect* source, int32_t destX, int32_t destY, int32_t recalculateMipMaps)
{
    Texture2D& texture = Readable(self);
    // Both script mistakes, an unreadable texture and a null rectangle, raise before the device is
    // looked at, so they show up without a device too.
    const Rectf rect = ScriptingValueIn<Rectf>(ScriptingCheckNotNull(source));
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    // Bit 0 asks for the flipped rows and bit 8 for new mip maps; with both wanted the flags are
    // 0x101.
    const uint32_t flags = (device->GetInvertProjectionMatrix() ? 1u : 0u) | (recalculateMipMaps != 0 ? 0x100u : 0u);
    // Position and size are cut separately. An x of 10.6 with a width of 5.8 reads 5 pixels from
    // 10 and ends at 15, although the float edge lies at 16.4.
    texture.ReadPixels(0, RectPixels(rect.x), RectPixels(rect.y), RectPixels(rect.width), RectPixels(rect.height), destX, destY, flags);
}

// ---------------------------------------------------------------------------------------------
// RenderTexture

// The depth bits give the depth format: none up to 0, 16-bit up to 16, 24-bit above.
PalvoEngine_RenderTexture* RenderTexture_GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, int32_t format, int32_t readWrite,
                                                      int32_t antiAliasing)
{
    return WrapperOf<PalvoEngine_RenderTexture>(GetTemporaryForScript(width, height, depthBuffer, format, readWrite, antiAliasing));
}

// Gives the native render texture or null and does not raise for a missing one, so its callers can
// treat null as an ordinary value. Use ScriptingGetNativeOrThrow where the call makes no sense
// without a texture, as the size getters do.
RenderTexture* OptionalRenderTexture(PalvoEngine_RenderTexture* texture)
{
    Object* native = ScriptingObjectGetCachedPtr(texture);
    // The cached pointer is typed only as Object, so the class is asked before the cast; an object
    // of another class counts as no render texture.
    return native != nullptr && native->IsDerivedFrom<RenderTexture>() ? static_cast<RenderTexture*>(native) : nullptr;
}

void RenderTexture_ReleaseTemporary(PalvoEngine_RenderTexture* texture)
{
    // A texture that is already gone is passed on as null and raises nothing here, so scripts may
    // release late.
    ReleaseTemporaryForScript(OptionalRenderTexture(texture));
}

// Asks for the render texture's own size, not the data size that Texture_GetWidth reports.
int32_t RenderTexture_GetWidth(PalvoEngine_RenderTexture* texture) { return ScriptingGetNativeOrThrow<RenderTexture>(texture)->GetWidth(); }
int32_t RenderTexture_GetHeight(PalvoEngine_RenderTexture* texture) { return ScriptingGetNativeOrThrow<RenderTexture>(texture)->GetHeight(); }

// Null activates the back buffer.
void RenderTexture_SetActive(PalvoEngine_RenderTexture* texture)
{
    // A wrapper whose native texture is gone also gives null here, and so ends at the back buffer
    // as well.
    RenderTexture::SetActive(OptionalRenderTexture(texture), 0, -1, 0);
}

// ---------------------------------------------------------------------------------------------
// Sprite and DataUtility

Sprite& Self(PalvoEngine_Sprite* self)
{
    // The DataUtility calls use this too, although their sprite is a plain argument and not the
    // object the method was called on; one without a native object raises in the same way.
    return *ScriptingGetNativeOrThrow<Sprite>(self);
}

// Both arguments can raise and C++ leaves their order open, so with a null value and a dead sprite
// either exception may come first.
void Sprite_GetRect(PalvoEngine_Sprite* self, PalvoEngine_Rect* value) { ScriptingValueOut(ScriptingCheckNotNull(value), Self(self).GetRect()); }
float Sprite_GetPixelsPerUnit(PalvoEngine_Sprite* self) { return Self(self).GetPixelsToUnits(); }

PalvoEngine_Texture2D* Sprite_GetTexture(PalvoEngine_Sprite* self)
{
    return WrapperOf<PalvoEngine_Texture2D>(static_cast<Texture2D*>(Self(self).GetRenderData().texture));
}

// A tightly packed sprite has no texture rectangle.
void Sprite_GetTextureRect(PalvoEngine_Sprite* self, PalvoEngine_Rect* value)
{
    SpriteRenderData& data = Self(self).GetRenderData();
    // Only the low two bits decide. A raw value of 5 masks to 1 and raises, 4 masks to 0 and
    // passes. The test stands before the write, so value is left untouched when it raises.
    if ((data.settingsRaw & 3u) == 1u)
        ScriptingRaisePalvoException("Sprite is not rectangle-packed. TextureRect is invalid.");
    ScriptingValueOut(ScriptingCheckNotNull(value), data.textureRect);
}

void Sprite_GetBorder(PalvoEngine_Sprite* self, PalvoEngine_Vector4* value) { ScriptingValueOut(ScriptingCheckNotNull(value), Self(self).GetBorder()); }

// The DataUtility calls make no packing check of their own, unlike Sprite_GetTextureRect, so a
// tightly packed sprite goes straight to its getter.
void DataUtility_GetInnerUV(PalvoEngine_Sprite* sprite, PalvoEngine_Vector4* value)
{
    ScriptingValueOut(ScriptingCheckNotNull(value), Self(sprite).GetInnerUV());
}

void DataUtility_GetOuterUV(PalvoEngine_Sprite* sprite, PalvoEngine_Vector4* value)
{
    ScriptingValueOut(ScriptingCheckNotNull(value), Self(sprite).GetOuterUV());
}

void DataUtility_GetPadding(PalvoEngine_Sprite* sprite, PalvoEngine_Vector4* value)
{
    ScriptingValueOut(ScriptingCheckNotNull(value), Self(sprite).GetPadding());
}

// Writes two floats where the three calls above write four; the managed side has to pass a
// Vector2.
void DataUtility_GetMinSize(PalvoEngine_Sprite* sprite, PalvoEngine_Vector2* output)
{
    ScriptingValueOut(ScriptingCheckNotNull(output), Self(sprite).GetMinSize());
}
}

// Ties each managed method name to its function above. The name is a plain string, so a typo in it
// is not caught by the compiler. A function's parameters have to follow the managed declaration,
// with booleans and enums taken as int32_t.
void RegisterTextureBindings()
{
    ScriptingAddInternalCall("PalvoEngine.Texture::Internal_GetWidth", PalvoEngine_Texture_Internal_GetWidth, &Texture_GetWidth);
    ScriptingAddInternalCall("PalvoEngine.Texture::Internal_GetHeight", PalvoEngine_Texture_Internal_GetHeight, &Texture_GetHeight);
    ScriptingAddInternalCall("PalvoEngine.Texture::set_filterMode", PalvoEngine_Texture_set_filterMode, &Texture_SetFilterMode);
    ScriptingAddInternalCall("PalvoEngine.Texture::set_wrapMode", PalvoEngine_Texture_set_wrapMode, &Texture_SetWrapMode);
    ScriptingAddInternalCall("PalvoEngine.Texture::GetNativeTextureID", PalvoEngine_Texture_GetNativeTextureID, &Texture_GetNativeTextureID);

    ScriptingAddInternalCall("PalvoEngine.Texture2D::Internal_Create", PalvoEngine_Texture2D_Internal_Create, &Texture2D_InternalCreate);
    ScriptingAddInternalCall("PalvoEngine.Texture2D::get_format", PalvoEngine_Texture2D_get_format, &Texture2D_GetFormat);
    ScriptingAddInternalCall("PalvoEngine.Texture2D::get_whiteTexture", PalvoEngine_Texture2D_get_whiteTexture, &Texture2D_GetWhiteTexture);
    ScriptingAddInternalCall("PalvoEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear", PalvoEngine_Texture2D_INTERNAL_CALL_GetPixelBilinear,
                             &Texture2D_GetPixelBilinear);
    ScriptingAddInternalCall("PalvoEngine.Texture2D::SetPixels", PalvoEngine_Texture2D_SetPixels_Int32_Int32_Int32_Int32_Color___Int32, &Texture2D_SetPixels);
    ScriptingAddInternalCall("PalvoEngine.Texture2D::SetAllPixels32", PalvoEngine_Texture2D_SetAllPixels32, &Texture2D_SetAllPixels32);
    ScriptingAddInternalCall("PalvoEngine.Texture2D::GetPixels", PalvoEngine_Texture2D_GetPixels_Int32_Int32_Int32_Int32_Int32, &Texture2D_GetPixels);
    ScriptingAddInternalCall("PalvoEngine.Texture2D::GetPixels32", PalvoEngine_Texture2D_GetPixels32_Int32, &Texture2D_GetPixels32);
    ScriptingAddInternalCall("PalvoEngine.Texture2D::Apply", PalvoEngine_Texture2D_Apply_Boolean_Boolean, &Texture2D_Apply);
    ScriptingAddInternalCall("PalvoEngine.Texture2D::Resize", PalvoEngine_Texture2D_Resize, &Texture2D_Resize);
    ScriptingAddInternalCall("PalvoEngine.Texture2D::INTERNAL_CALL_ReadPixels", PalvoEngine_Texture2D_INTERNAL_CALL_ReadPixels, &Texture2D_ReadPixels);

    // The name carries no parameter types, but the second argument spells them out: this is the
    // overload with all six, the format and read-write enums among them.
    ScriptingAddInternalCall("PalvoEngine.RenderTexture::GetTemporary",
                             PalvoEngine_RenderTexture_GetTemporary_Int32_Int32_Int32_RenderTextureFormat_RenderTextureReadWrite_Int32,
                             &RenderTexture_GetTemporary);
    ScriptingAddInternalCall("PalvoEngine.RenderTexture::ReleaseTemporary", PalvoEngine_RenderTexture_ReleaseTemporary, &RenderTexture_ReleaseTemporary);
    ScriptingAddInternalCall("PalvoEngine.RenderTexture::Internal_GetWidth", PalvoEngine_RenderTexture_Internal_GetWidth, &RenderTexture_GetWidth);
    ScriptingAddInternalCall("PalvoEngine.RenderTexture::Internal_GetHeight", PalvoEngine_RenderTexture_Internal_GetHeight, &RenderTexture_GetHeight);
    ScriptingAddInternalCall("PalvoEngine.RenderTexture::set_active", PalvoEngine_RenderTexture_set_active, &RenderTexture_SetActive);

    ScriptingAddInternalCall("PalvoEngine.Sprite::INTERNAL_get_rect", PalvoEngine_Sprite_INTERNAL_get_rect, &Sprite_GetRect);
    ScriptingAddInternalCall("PalvoEngine.Sprite::get_pixelsPerUnit", PalvoEngine_Sprite_get_pixelsPerUnit, &Sprite_GetPixelsPerUnit);
    ScriptingAddInternalCall("PalvoEngine.Sprite::get_texture", PalvoEngine_Sprite_get_texture, &Sprite_GetTexture);
    ScriptingAddInternalCall("PalvoEngine.Sprite::INTERNAL_get_textureRect", PalvoEngine_Sprite_INTERNAL_get_textureRect, &Sprite_GetTextureRect);
    ScriptingAddInternalCall("PalvoEngine.Sprite::INTERNAL_get_border", PalvoEngine_Sprite_INTERNAL_get_border, &Sprite_GetBorder);
    ScriptingAddInternalCall("PalvoEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV", PalvoEngine_Sprites_DataUtility_INTERNAL_CALL_GetInnerUV,
                             &DataUtility_GetInnerUV);
    ScriptingAddInternalCall("PalvoEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV", PalvoEngine_Sprites_DataUtility_INTERNAL_CALL_GetOuterUV,
                             &DataUtility_GetOuterUV);
    ScriptingAddInternalCall("PalvoEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding", PalvoEngine_Sprites_DataUtility_INTERNAL_CALL_GetPadding,
                             &DataUtility_GetPadding);
    ScriptingAddInternalCall("PalvoEngine.Sprites.DataUtility::Internal_GetMinSize", PalvoEngine_Sprites_DataUtility_Internal_GetMinSize,
                             &DataUtility_GetMinSize);
}
