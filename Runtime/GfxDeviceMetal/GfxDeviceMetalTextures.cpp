// Textures by id, their uploads, and the render surfaces over device textures.
#include <algorithm>
#include <vector>

#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/MetalFormats.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace mtl = plat::mtl;

namespace
{
// Bits of a surface's `flags`. NewSurfaceTexture reads the mip bit for colour and depth alike; the
// sRGB bit matters only to the pixel format picked in CreateColorSurfacePlatform.
constexpr uint32_t kSurfaceMipMaps = 0x2;
constexpr uint32_t kSurfaceSRGB = 0x4;

// An unchecked cast: null stays null, so callers test the result, and any other surface must
// really be a RenderSurfaceMetal.
RenderSurfaceMetal* AsMetalSurface(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceMetal*>(surface); }

// FindMetalTextureEntry casts the stored value back to MetalTextureEntry, so nothing of another
// type may be kept under these ids. The entry comes from the pool and goes back to it in
// RemoveMetalTextureEntry.
void StoreEntry(TextureID id, MetalTextureEntry* entry)
{
    GfxTextureMap* map = GetGfxTextureMap();
    if (map != nullptr)
        map->InsertOrAssign(id, entry);
}

// Converts or decompresses one slice into `scratch` in the upload format.
void PrepareSlice(int format, int uploadFormat, int width, int height, const uint8_t* source, uint8_t* scratch)
{
    if (IsCompressedTextureFormat(format))
    {
        // `uploadFormat` is not passed on here, so the decompressor's output must already have the
        // layout the caller chose, kTexFormatRGBA32 when the device lacks the format.
        DecompressTextureImage(format, width, height, source, width, height, scratch);
        return;
    }
    // Both images are tightly packed, their row stride being width times texel size. The
    // const_cast only suits the constructor: `from` serves as the source of the blit.
    ImageReference from(width, height, width * static_cast<int32_t>(GetBytesFromTextureFormat(format)), format, const_cast<uint8_t*>(source));
    ImageReference to(width, height, width * static_cast<int32_t>(GetBytesFromTextureFormat(uploadFormat)), uploadFormat, scratch);
    to.BlitImage(from, 0);
}

bool IsPVRTC(int format) { return format >= 30 && format <= 33; }

// Replaces the surface's texture with a new one of its current size and returns it as a borrowed
// pointer; the surface owns the reference. Without a device or with an empty size it returns null
// and leaves the old texture in place.
mtl::Texture* NewSurfaceTexture(RenderSurfaceMetal& surface, mtl::PixelFormat format)
{
    mtl::Device* device = GetMetalFrameState().device;
    if (device == nullptr || surface.width <= 0 || surface.height <= 0)
        return nullptr;
    mtl::TextureDescriptor desc;
    // The cube test comes first, so a cube surface never becomes a multisample texture, whatever
    // its sample count.
    desc.textureType = surface.dim == kTexDimCube ? mtl::TextureTypeCube
                       : surface.samples > 1      ? mtl::TextureType2DMultisample
                                                  : mtl::TextureType2D;
    desc.width = static_cast<uint32_t>(surface.width);
    desc.height = static_cast<uint32_t>(surface.height);
    desc.pixelFormat = format;
    desc.mipmapLevelCount = (surface.flags & kSurfaceMipMaps) ? static_cast<uint32_t>(CalculateMipMapCount3D(surface.width, surface.height, 1)) : 1;
    // Held to 1 to 4: a surface asking for 8 samples gets 4, one with 0 gets 1. `surface.samples`
    // itself is left as it was.
    desc.sampleCount = static_cast<uint32_t>(std::clamp(surface.samples, 1, 4));
    mtl::Ref<mtl::Texture> texture = device->newTextureWithDescriptor(desc);
    // The old texture goes even when the new one could not be made, so the surface then holds null
    // rather than a texture of an outdated size.
    if (surface.texture != nullptr)
        surface.texture->release();
    surface.texture = texture.detach();
    // The texture map takes a reference of its own, so lookups by id and the surface can drop the
    // texture independently.
    if (surface.texture != nullptr && surface.textureID != 0)
        RegisterMetalTexture(surface.textureID, surface.texture);
    return surface.texture;
}

// Makes a texture with the size and mip count of `texture` but another format. The caller owns the
// returned reference. The device is used unchecked, which holds because `texture` was just made by
// NewSurfaceTexture on that same device.
mtl::Texture* NewCompanionTexture(const mtl::Texture& texture, mtl::PixelFormat format, bool singleSample)
{
    mtl::TextureDescriptor desc = texture.descriptor();
    desc.pixelFormat = format;
    // Used for the resolved copy of a multisampled colour surface. The stencil companion skips
    // this and keeps the sample count of its depth texture, since Metal wants all attachments of a
    // pass to agree on it.
    if (singleSample)
    {
        desc.sampleCount = 1;
        desc.textureType = mtl::TextureType2D;
    }
    return GetMetalFrameState().device->newTextureWithDescriptor(desc).detach();
}
}

// Id 0 means no texture and is never looked up. The result is borrowed and stops being valid once
// RemoveMetalTextureEntry gives the entry back to the pool.
MetalTextureEntry* FindMetalTextureEntry(TextureID id)
{
    GfxTextureMap* map = GetGfxTextureMap();
    if (map == nullptr || id == 0)
        return nullptr;
    GfxTextureMap::Bucket* bucket = map->Find(id);
    return bucket != nullptr ? static_cast<MetalTextureEntry*>(bucket->value) : nullptr;
}

// Null both for an unknown id and for an entry registered without a texture. No reference is added
// for the caller.
mtl::Texture* GetMetalTexture(TextureID id)
{
    MetalTextureEntry* entry = FindMetalTextureEntry(id);
    return entry != nullptr ? entry->texture : nullptr;
}

// Points `id` at `texture` and takes a reference, leaving the caller's own untouched. An existing
// entry keeps its sampler key, so making a texture anew does not lose its filter and wrap
// settings. A null texture is accepted and leaves an entry with nothing to bind.
void RegisterMetalTexture(TextureID id, mtl::Texture* texture)
{
    // Retained before the old one is released: when both are the same texture holding its last
    // reference here, the other order would destroy it.
    if (texture != nullptr)
        texture->retain();
    if (MetalTextureEntry* entry = FindMetalTextureEntry(id))
    {
        if (entry->texture != nullptr)
            entry->texture->release();
        entry->texture = texture;
        return;
    }
    MetalTextureEntry* entry = GetMetalTextureEntryPool().Take();
    entry->texture = texture;
    // Pool entries are reused, so the key is reset or the new id would inherit the sampler
    // settings of an earlier texture.
    entry->key = MetalSamplerKey{};
    StoreEntry(id, entry);
}

// Drops the map's reference and recycles the entry. For an id without an entry there is nothing to
// release, so calling it twice is harmless.
void RemoveMetalTextureEntry(TextureID id)
{
    if (MetalTextureEntry* entry = FindMetalTextureEntry(id))
    {
        if (entry->texture != nullptr)
            entry->texture->release();
        // Cleared before the entry returns to the pool, so no released pointer travels with it to
        // the next id.
        entry->texture = nullptr;
        GetMetalTextureEntryPool().GiveBack(entry);
    }
    if (GfxTextureMap* map = GetGfxTextureMap())
        map->Erase(id);
}

// Creates or reuses the texture of `id` and fills its levels from `data`, laid out face by face,
// then level by level, then slice by slice, without gaps inside a face. `faceStride` is the
// distance between cube faces. A null `data` only allocates; an `available` of 0 means the size is
// unknown and skips the length check.
void UploadMetalTexture(TextureID id, int dimension, int format, const uint8_t* data, size_t faceStride, int width, int height, int depth,
                        int mipCount, int colorSpace, size_t available)
{
    mtl::Device* device = GetMetalFrameState().device;
    if (device == nullptr || width <= 0 || height <= 0 || depth <= 0)
        return;
    int32_t uploadFormat = format;
    mtl::PixelFormat pixelFormat;
    // A compressed format the device cannot sample is unpacked to RGBA32 on the CPU. Otherwise
    // GetMetalTextureFormat may still change `uploadFormat`, and any difference from `format`
    // turns on the conversion below.
    if (IsCompressedTextureFormat(format) && IsCompressedFormatUnsupportedByDevice(format))
    {
        PrintTextureDecompressionWarning(format);
        pixelFormat = colorSpace == 1 ? mtl::PixelFormatRGBA8Unorm_sRGB : mtl::PixelFormatRGBA8Unorm;
        uploadFormat = kTexFormatRGBA32;
    }
    else
        pixelFormat = GetMetalTextureFormat(format, colorSpace == 1, &uploadFormat);
    if (pixelFormat == mtl::PixelFormatInvalid)
        return;
    // Counted for the upload format, since that is what the device texture holds. A `mipCount` of
    // 0 or less is treated as one level.
    const int levels = MetalUploadLevelCount(dimension, uploadFormat, std::max(mipCount, 1));
    const mtl::TextureType type = dimension == kTexDim3D ? mtl::TextureType3D : dimension == kTexDimCube ? mtl::TextureTypeCube : mtl::TextureType2D;
    // Forced to 1 so the slice loop, the size check and the comparison with the existing texture
    // all treat other dimensions as flat.
    if (dimension != kTexDim3D)
        depth = 1;
    // A dimension other than 2D, 3D or cube gives 0 faces: the texture is still created, but the
    // upload loop does nothing.
    const int faces = dimension == kTexDimCube ? 6 : (dimension == kTexDim2D || dimension == kTexDim3D) ? 1 : 0;
    // The levels are read from the caller's bytes: never past what it handed over.
    size_t needed = 0;
    // Sized in the caller's `format`, not the upload format. A 4 x 4 x 4 volume at 4 bytes a texel
    // with 3 levels needs 4 * 64 + 2 * 16 + 1 * 4 = 292 bytes.
    for (int level = 0; level < levels; ++level)
        needed += size_t(CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format)) *
                  size_t(std::max(depth >> level, 1));
    // `needed` covers one face, so a cube is measured against its face stride and everything else
    // against the whole block.
    if (data != nullptr && available != 0 && (faces > 1 ? needed > faceStride : needed > available))
    {
        ErrorString("Metal: texture upload data too short for its levels: nothing uploaded");
        return;
    }

    MetalTextureEntry* entry = FindMetalTextureEntry(id);
    mtl::Texture* texture = entry != nullptr ? entry->texture : nullptr;
    // Another size, format or level count: the texture is made anew, so no upload writes outside it.
    if (texture != nullptr && (texture->width() != static_cast<uint32_t>(width) || texture->height() != static_cast<uint32_t>(height) ||
                               texture->depth() != static_cast<uint32_t>(depth) || texture->pixelFormat() != pixelFormat ||
                               texture->mipmapLevelCount() != static_cast<uint32_t>(levels) || texture->textureType() != type))
        texture = nullptr;
    if (texture == nullptr)
    {
        mtl::TextureDescriptor desc;
        desc.textureType = type;
        desc.pixelFormat = pixelFormat;
        desc.width = static_cast<uint32_t>(width);
        desc.height = static_cast<uint32_t>(height);
        desc.depth = static_cast<uint32_t>(depth);
        desc.mipmapLevelCount = static_cast<uint32_t>(levels);
        // The old texture stays registered until the new one exists; if that fails the entry is
        // removed, so the id does not go on showing a texture of the wrong shape.
        mtl::Ref<mtl::Texture> made = device->newTextureWithDescriptor(desc);
        if (!made)
        {
            RemoveMetalTextureEntry(id);
            return;
        }
        RegisterMetalTexture(id, made.get());
        // `made` gives up its reference at the end of this block. The pointer stays valid because
        // RegisterMetalTexture has retained it.
        texture = made.get();
    }
    if (data == nullptr)
        return;

    const bool convert = uploadFormat != format;
    std::vector<uint8_t> scratch;
    // Sized for one slice of level 0, the largest, and reused for every smaller slice. Each slice
    // must therefore be uploaded before the next is converted.
    if (convert)
        scratch.resize(CalculateImageSize(width, height, uploadFormat));
    // Every level in one visit to the layer's GL thread: each replace on its own would wait for
    // that thread once.
    device->runOnDevice([&]() {
        for (int face = 0; face < faces; ++face)
        {
            const uint8_t* source = data + static_cast<size_t>(face) * faceStride;
            for (int level = 0; level < levels; ++level)
            {
                const int w = std::max(width >> level, 1), h = std::max(height >> level, 1), d = std::max(depth >> level, 1);
                // The size of an image one texel high serves as the row stride. Strides follow the
                // upload format, while `sourceSlice` follows the caller's.
                const size_t rowBytes = CalculateImageSize(w, 1, uploadFormat);
                const size_t levelBytes = CalculateImageSize(w, h, uploadFormat);
                const size_t sourceSlice = CalculateImageSize(w, h, format);
                for (int slice = 0; slice < d; ++slice)
                {
                    const uint8_t* bytes = source;
                    if (convert)
                    {
                        PrepareSlice(format, uploadFormat, w, h, source, scratch.data());
                        bytes = scratch.data();
                    }
                    // Metal expects zero strides for PVRTC, whose data is not laid out in rows.
                    const bool pvrtc = IsPVRTC(uploadFormat);
                    texture->replaceRegion(mtl::Region::Make3D(0, 0, static_cast<uint32_t>(slice), static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1),
                                           static_cast<uint32_t>(level), static_cast<uint32_t>(face), bytes, pvrtc ? 0 : rowBytes,
                                           pvrtc ? 0 : levelBytes);
                    // Advances by the source size even when converted bytes were uploaded, and
                    // runs on across slices and levels until the next face resets it.
                    source += sourceSlice;
                }
            }
        }
    });
}

// Changes the sampler key of an existing entry; without one the call has no effect, so the texture
// must be registered first.
void SetMetalTextureSamplerParams(TextureID id, int filter, int wrap, int anisotropy, bool flag)
{
    if (MetalTextureEntry* entry = FindMetalTextureEntry(id))
    {
        // Scripts and damaged data can hand any value: clamped as textures clamp them on load.
        entry->key.filter = static_cast<uint8_t>(filter < 0 ? 0 : (filter > 2 ? 2 : filter));
        entry->key.wrap = static_cast<uint8_t>(wrap < 0 ? 0 : (wrap > 1 ? 1 : wrap));
        entry->key.anisotropy = static_cast<uint8_t>(anisotropy);
        // `flag` occupies bit 0 only; the other bits of the key's flags are preserved.
        entry->key.flags = static_cast<uint8_t>(flag ? (entry->key.flags | 1) : (entry->key.flags & ~1));
    }
}

// Gives `id` a shared 4 x 4 texture. The frame state keeps the creating reference, and each id
// adds its own, so removing one id leaves the placeholder alive for the rest.
void BindMetalPlaceholderTexture(TextureID id)
{
    MetalFrameState& state = GetMetalFrameState();
    if (state.placeholder == nullptr && state.device != nullptr)
        state.placeholder = state.device->newTextureWithDescriptor(mtl::TextureDescriptor::texture2DDescriptor(mtl::PixelFormatRGBA8Unorm, 4, 4, false))
                                .detach();  // kept for the process
    if (state.placeholder == nullptr)
        return;
    RegisterMetalTexture(id, state.placeholder);
    SetMetalTextureSamplerParams(id, 1, 1, 1, false);
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height, int format,
                                     int mipCount, uint32_t, int, int colorSpace)
{
    if (width == 0 || height == 0)
        return;
    // The face stride is 0 because a single face starts at `data`; the length check then uses
    // `dataSize`.
    UploadMetalTexture(texture, dimension, format, data, 0, width, height, 1, mipCount, colorSpace, dataSize);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, int format, int mipCount,
                                       uint32_t, int colorSpace)
{
    // The face size doubles as the stride, and each face must hold its full level chain.
    UploadMetalTexture(texture, kTexDimCube, format, data, faceDataSize, size, size, 1, mipCount, colorSpace, faceDataSize * 6);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, int format,
                                     int mipCount, uint32_t)
{
    // The colour space is fixed at 0, so volumes get a non-sRGB format.
    UploadMetalTexture(texture, kTexDim3D, format, data, 0, width, height, depth, mipCount, 0, dataSize);
}

// Writes a rectangle of level 0 in an existing texture; it never creates one. The bytes go up as
// they are, so `format` has to be the layout the texture holds. A `dataSize` of 0 skips the length
// check.
void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int, int x, int y, int width, int height,
                                            int format, int)
{
    mtl::Texture* metal = GetMetalTexture(texture);
    if (metal == nullptr || data == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0)
        return;
    if (dataSize != 0 && dataSize < CalculateImageSize(width, height, format))
    {
        ErrorString("Metal: texture region data too short: nothing uploaded");
        return;
    }
    metal->replaceRegion(mtl::Region::Make2D(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                                             static_cast<uint32_t>(height)),
                         0, data, CalculateImageSize(width, 1, format));
}

void GfxDeviceMetal::DeleteTexture(TextureID texture) { RemoveMetalTextureEntry(texture); }

// The map adds its own reference, so the native owner keeps and later releases its own.
// Unregistering drops only the map's.
void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, void* nativeTexture, int)
{
    RegisterMetalTexture(texture, static_cast<mtl::Texture*>(nativeTexture));
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture) { RemoveMetalTextureEntry(texture); }
void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture) { return GetMetalTexture(texture); }

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (mtl::Texture* metal = GetMetalTexture(texture))
        metal->setLabel(name != nullptr ? name : "");
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, int, int filter, int wrap, int anisoLevel, float, bool, int, int shadowSampling)
{
    // Any nonzero `shadowSampling` sets bit 0 of the key's flags.
    SetMetalTextureSamplerParams(texture, filter, wrap, anisoLevel, shadowSampling != 0);
}

// ---- render surfaces

void MetalSetSurfaceTextures(RenderSurfaceBase* surface, mtl::Texture* texture, mtl::Texture* secondTexture)
{
    RenderSurfaceMetal* metal = AsMetalSurface(surface);
    if (metal == nullptr)
        return;
    // Both new textures are retained before either old one is released, so passing the textures
    // the surface already holds keeps them alive.
    if (texture != nullptr)
        texture->retain();
    if (secondTexture != nullptr)
        secondTexture->retain();
    if (metal->texture != nullptr)
        metal->texture->release();
    if (metal->secondTexture != nullptr)
        metal->secondTexture->release();
    metal->texture = texture;
    metal->secondTexture = secondTexture;
}

// Makes the render texture and, with more than one sample, a single-sample second texture for the
// resolved image. The result is true even without a texture, so readers have to test the texture
// pointer itself.
bool GfxDeviceMetal::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    RenderSurfaceMetal* metal = AsMetalSurface(surface);
    if ((metal->flags & kSurfaceNoDeviceObject) != 0)
        return true;
    const mtl::PixelFormat pixelFormat = GetMetalRenderTextureFormat(format, (metal->flags & kSurfaceSRGB) != 0);
    mtl::Texture* texture = NewSurfaceTexture(*metal, pixelFormat);
    // The second texture matches the size and format of the previous main texture, so it is always
    // dropped and made again when needed.
    if (metal->secondTexture != nullptr)
        metal->secondTexture->release();
    metal->secondTexture = nullptr;
    if (texture != nullptr && metal->samples > 1)
        metal->secondTexture = NewCompanionTexture(*texture, pixelFormat, true);
    return true;
}

// Depth is stored as 32-bit float whatever `format` says. Format 0 creates nothing, and format 2
// adds a separate stencil texture in `secondTexture`.
bool GfxDeviceMetal::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    RenderSurfaceMetal* metal = AsMetalSurface(surface);
    if ((metal->flags & kSurfaceNoDeviceObject) != 0 || format == 0)
        return true;
    mtl::Texture* texture = NewSurfaceTexture(*metal, mtl::PixelFormatDepth32Float);
    if (metal->secondTexture != nullptr)
        metal->secondTexture->release();
    metal->secondTexture = nullptr;
    if (texture != nullptr && format == 2)
        metal->secondTexture = NewCompanionTexture(*texture, mtl::PixelFormatStencil8, false);
    return true;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // The id goes first, then the surface's own references; the texture is freed when the last
    // holder lets go.
    if (surface->textureID != 0)
    {
        GetRealGfxDevice().DeleteTexture(surface->textureID);
        RemoveMetalTextureEntry(surface->textureID);
    }
    MetalSetSurfaceTextures(surface, nullptr, nullptr);
}

// Makes the destination share the source's textures, with references of its own, and copies the
// common description, including the texture id.
void GfxDeviceMetal::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    const RenderSurfaceMetal* from = static_cast<const RenderSurfaceMetal*>(source);
    MetalSetSurfaceTextures(destination, from->texture, from->secondTexture);
    // Only the base part is copied. Members added by RenderSurfaceMetal are left alone, as a raw
    // copy of owned pointers would bypass the reference counts.
    std::memcpy(static_cast<void*>(destination), source, sizeof(RenderSurfaceBase));
}

// Encodes no GPU work: the destination simply takes over the source's single-sample texture as its
// own. A source without one, such as a surface with 1 sample, leaves the destination unchanged.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    RenderSurfaceMetal* from = AsMetalSurface(source);
    RenderSurfaceMetal* to = AsMetalSurface(destination);
    if (from == nullptr || to == nullptr || from->secondTexture == nullptr)
        return;
    // Retained first, because on a repeated resolve the destination already holds this very
    // texture.
    from->secondTexture->retain();
    if (to->texture != nullptr)
        to->texture->release();
    to->texture = from->secondTexture;
    // The id must follow the swap, or sampling by id would still reach the destination's former
    // texture.
    if (to->textureID != 0)
        RegisterMetalTexture(to->textureID, to->texture);
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    RenderSurfaceMetal* metal = AsMetalSurface(surface);
    if (metal == nullptr || (metal->flags & kSurfaceNoDeviceObject) != 0 || name == nullptr)
        return;
    if (metal->texture != nullptr)
        metal->texture->setLabel(name);
    if (metal->secondTexture != nullptr)
        metal->secondTexture->setLabel(name);
}

// Makes a surface that carries only a description. kSurfaceNoDeviceObject makes the platform
// create calls return early and the format queries answer invalid.
RenderSurfaceBase* MetalNewDummySurface(bool color, int width, int height, bool backBuffer)
{
    RenderSurfaceBase* surface = GetRealGfxDevice().AllocRenderSurface(color);
    surface->width = width;
    surface->height = height;
    surface->samples = 1;
    surface->dim = kTexDim2D;
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = backBuffer ? 1 : 0;
    surface->flags = kSurfaceNoDeviceObject;
    return surface;
}

// Reuses the surface's id, or creates one when it has none and there is a texture. A new id is
// returned, not written into the surface, so the caller has to keep it. With neither id nor
// texture the result is 0.
TextureID MetalRegisterSurfaceTexture(RenderSurfaceBase* surface, mtl::Texture* texture)
{
    TextureID id = surface != nullptr ? surface->textureID : 0;
    if (id == 0 && texture != nullptr)
        id = GetRealGfxDevice().CreateTextureID();
    if (id != 0)
        RegisterMetalTexture(id, texture);
    return id;
}

mtl::PixelFormat GetMetalSurfacePixelFormat(const RenderSurfaceBase* surface)
{
    const auto* metal = static_cast<const RenderSurfaceMetal*>(surface);
    if (metal == nullptr || (metal->flags & kSurfaceNoDeviceObject) != 0 || metal->texture == nullptr)
        return mtl::PixelFormatInvalid;
    return metal->texture->pixelFormat();
}

mtl::PixelFormat GetMetalSurfaceStencilPixelFormat(const RenderSurfaceBase* surface)
{
    const auto* metal = static_cast<const RenderSurfaceMetal*>(surface);
    // Colour surfaces are excluded because their second texture is the resolved image, not
    // stencil.
    if (metal == nullptr || metal->colorSurface || (metal->flags & kSurfaceNoDeviceObject) != 0 || metal->secondTexture == nullptr)
        return mtl::PixelFormatInvalid;
    return metal->secondTexture->pixelFormat();
}
