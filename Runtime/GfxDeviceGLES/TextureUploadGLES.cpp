/*
 * Moves CPU texel data into GL textures, converting or decompressing it first when GL cannot take
 * the format as it is. Full uploads walk the faces and mip levels of packed data, region uploads
 * replace a rectangle of one level, and sparse uploads commit and fill single tiles.
 * GetUploadFormatGLES decides the conversion for the full and region paths: a result different
 * from the input format sends the data through a scratch buffer. The sparse functions share a map
 * keyed by texture id, filled on creation and consulted for each tile.
 */
#include "Runtime/GfxDeviceGLES/TextureUploadGLES.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Sparse textures by texture id: made empty before main, emptied at engine clean-up.
std::map<TextureID, SparseTextureInfoGLES> s_SparseTextures;
void ClearSparseTextures(void*) { s_SparseTextures.clear(); }
InitCleanupRegistrar s_SparseTexturesCleanup(nullptr, &ClearSparseTextures);

bool IsSwizzledFormat(int format) { return format == 1 || format == 8 || format == 9 || format == 14; }

// Decodes or converts depth images of one level into the scratch buffer.
void PrepareLevel(int format, int uploadFormat, int width, int height, int depth, const uint8_t* source, uint8_t* scratch)
{
    if (IsCompressedTextureFormat(format))
    {
        // Source and destination slices differ in size, so each has its own step: an 8x8 image in
        // 4x4 blocks of 8 bytes takes 32 bytes, its RGBA32 form 256.
        const size_t sourceSlice = CalculateImageSize(width, height, format);
        const size_t destinationSlice = CalculateImageSize(width, height, uploadFormat);
        for (int z = 0; z < depth; ++z)
            DecompressTextureImage(format, width, height, source + z * sourceSlice, width, height, scratch + z * destinationSlice);
    }
    else
        ConvertImagesGLES(format, uploadFormat, width, height, depth, source, scratch);
}
}

int GetUploadFormatGLES(int format)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    // Tested before the switch, so a compressed format the device lacks becomes RGBA32 whatever
    // the cases below say.
    if (IsUnsupportedCompressedFormat(format))
        return kTexFormatRGBA32;
    switch (format)
    {
        // Core profiles have no alpha-only textures. Unless swizzle mode 2 can remap the channels,
        // the data is widened to RGBA32.
        case kTexFormatAlpha8: return caps.gles.colorSwizzleMode != 2 && IsLevelCore(caps.gles.level) ? kTexFormatRGBA32 : format;
        case kTexFormatARGB4444: return kTexFormatRGBA4444;
        case kTexFormatARGB32: return kTexFormatRGBA32;
        case kTexFormatARGBFloat:
        case kTexFormatBGRA32: return caps.supportsTextureFormat[format] ? format : kTexFormatRGBA32;
        case kTexFormatBGR24: return kTexFormatRGB24;
        default: return format;
    }
}

void ConvertImagesGLES(int fromFormat, int toFormat, int width, int height, int count, const uint8_t* source, uint8_t* destination)
{
    const int32_t sourceRow = width * static_cast<int32_t>(GetBytesFromTextureFormat(fromFormat));
    const int32_t destinationRow = width * static_cast<int32_t>(GetBytesFromTextureFormat(toFormat));
    // Images are packed back to back on both sides, each side with its own size: a 4x4 Alpha8
    // image is 16 bytes, its RGBA32 form 64.
    const size_t sourceImage = CalculateImageSize(width, height, fromFormat), destinationImage = CalculateImageSize(width, height, toFormat);
    for (int i = 0; i < count; ++i)
    {
        // The cast is needed because ImageReference takes a writable pointer; this image serves
        // just as the source of the blit.
        ImageReference from(width, height, sourceRow, fromFormat, const_cast<uint8_t*>(source));
        ImageReference to(width, height, destinationRow, toFormat, destination);
        to.BlitImage(from, 0);
        source += sourceImage;
        destination += destinationImage;
    }
}

// Returns the bytes counted in the upload format, not in the source format, or 0 when the texture
// has no record or the size is not positive. With null data the same levels are visited with null
// pixels and still counted.
size_t UploadTextureGLES(GfxDeviceGLES& device, TextureID texture, int dimension, int format, const uint8_t* data, size_t faceStride, int width,
                         int height, int depth, int mipCount, bool sRGB)
{
    const TextureRecordGLES* record = FindTextureRecordGLES(texture);
    if (record == nullptr || width <= 0 || height <= 0)
        return 0;
    ApiWrapperGLES& api = device.GetApi();
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    // The depth argument counts for 3D textures alone; other dimensions are handled as a single
    // slice.
    depth = dimension == kTexDim3D ? std::max(depth, 1) : 1;
    // Bound first because the swizzle and the level uploads below are addressed by dimension, not
    // by texture name.
    device.DeviceSetTexture(record->name, dimension, 0, 4);
    const int uploadFormat = GetUploadFormatGLES(format);
    // Texels converted on upload are already in the GL order: swizzling them too would swap channels back.
    if (caps.gles.colorSwizzleMode == 2 && IsSwizzledFormat(format) && uploadFormat == format)
        SetTextureSwizzleGLES(api, dimension, static_cast<int>(FormatRowGLES(*api.enums, GetFormatRowGLES(format, sRGB)).swizzle));

    const int row = GetFormatRowGLES(uploadFormat, sRGB);
    const bool decompress = uploadFormat != format && IsCompressedTextureFormat(format);
    if (decompress)
        PrintTextureDecompressionWarning(format);

    int levels = std::max(mipCount, 1);
    // Immutable storage must exist before texels are written, and the level count returned by the
    // allocation replaces the requested one as the loop bound.
    if (FormatRowGLES(*api.enums, row).flags & kFormatImmutable)
        levels = AllocateTextureGLES(api, record->name, dimension, row, levels, width, height, depth, false);

    std::vector<uint8_t> scratch;
    if (uploadFormat != format && data != nullptr)
    {
        // A block decoder writes whole blocks even for tiny levels, so each side is raised to the
        // format's minimum. A 2x2 image with a minimum of 4 gets 4x4 texels, 64 bytes in RGBA32.
        // Sized for level 0, the buffer serves the smaller levels too.
        const int edge = GetTextureFormatMinimumMipSize(format);
        scratch.resize(static_cast<size_t>(depth) * CalculateImageSize(std::max(width, edge), std::max(height, edge), uploadFormat));
    }

    const int faces = dimension == kTexDimCube ? 6 : 1;
    size_t total = 0;
    for (int face = 0; face < faces; ++face)
    {
        // Each face starts at its own stride, independent of how far the previous face's levels
        // advanced.
        const uint8_t* source = data != nullptr ? data + face * faceStride : nullptr;
        for (int level = 0; level < levels; ++level)
        {
            // Sides halve, rounding down, and stop at 1: a width of 5 gives 5, 2, 1, 1.
            const int w = std::max(width >> level, 1), h = std::max(height >> level, 1), d = std::max(depth >> level, 1);
            const size_t uploadSize = static_cast<size_t>(CalculateImageSize(w, h, uploadFormat)) * d;
            const uint8_t* pixels = source;
            if (source != nullptr && uploadFormat != format)
            {
                // The scratch buffer is overwritten for each level, which works because GL has
                // taken the texels by the time the upload call returns.
                PrepareLevel(format, uploadFormat, w, h, d, source, scratch.data());
                pixels = scratch.data();
            }
            UploadTextureLevelGLES(api, dimension, dimension == kTexDimCube ? face : -1, row, level, w, h, d, static_cast<GLsizei>(uploadSize),
                                   pixels);
            // The source advances by its own format's size, while the total grows by the upload
            // size; mixing them up would misplace the next level of converted data.
            if (source != nullptr)
                source += static_cast<size_t>(CalculateImageSize(w, h, format)) * d;
            total += uploadSize;
        }
    }
    return total;
}

void UploadTextureRegionDataGLES(GfxDeviceGLES& device, TextureID texture, int format, const uint8_t* data, int mipLevel, int x, int y, int width,
                                 int height, bool sRGB)
{
    const TextureRecordGLES* record = FindTextureRecordGLES(texture);
    // Unlike the full upload, null data ends the call here, since there is no storage to set up.
    if (record == nullptr || data == nullptr || width <= 0 || height <= 0)
        return;
    ApiWrapperGLES& api = device.GetApi();
    device.DeviceSetTexture(record->name, kTexDim2D, 0, 4);
    const int uploadFormat = GetUploadFormatGLES(format);
    const int row = GetFormatRowGLES(uploadFormat, sRGB);
    const uint8_t* pixels = data;
    std::vector<uint8_t> scratch;
    if (uploadFormat != format)
    {
        const int edge = GetTextureFormatMinimumMipSize(format);
        // Sized for whole blocks, as in the full upload, because the region may be smaller than
        // one.
        scratch.resize(CalculateImageSize(std::max(width, edge), std::max(height, edge), uploadFormat));
        PrepareLevel(format, uploadFormat, width, height, 1, data, scratch.data());
        pixels = scratch.data();
    }
    UploadTextureRegionGLES(api, record->name, kTexDim2D, row, mipLevel, x, y, 0, width, height, 1,
                            static_cast<GLsizei>(CalculateImageSize(width, height, uploadFormat)), pixels);
}

SparseTextureInfo CreateSparseTextureForIdGLES(GfxDeviceGLES& device, TextureID texture, int width, int height, int format, int mipCount,
                                               bool sRGB)
{
    // The old entry goes first, so if creation fails the id is no longer known as sparse and
    // UploadSparseTileGLES ignores it. Failure is reported as a 1x1 tile.
    s_SparseTextures.erase(texture);
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(texture);
    if (record == nullptr)
        return SparseTextureInfo{1, 1};
    // An existing GL name is kept; a new one is generated just for a record without a known name.
    if (record->name == 0 || record->name == kUnknownNameGLES)
    {
        record->name = GenTextureGLES(device.GetApi());
        record->dimension = kTexDim2D;
    }
    const GfxTextureBinding binding{0, 0, texture};
    // CreateSparseTextureGLES receives no name, so the texture has to be bound before the call.
    device.SetTextures(0, 1, &binding);
    int tileWidth = 0, tileHeight = 0, tailLevel = 0;
    if (!CreateSparseTextureGLES(device.GetApi(), kTexDim2D, GetFormatRowGLES(format, sRGB), std::max(mipCount, 1), width, height, tileWidth,
                                 tileHeight, tailLevel))
        return SparseTextureInfo{1, 1};
    s_SparseTextures[texture] = SparseTextureInfoGLES{width, height, tileWidth, tileHeight, tailLevel, format};
    return SparseTextureInfo{tileWidth, tileHeight};
}

void UploadSparseTileGLES(GfxDeviceGLES& device, TextureID texture, int tileX, int tileY, int mipLevel, const uint8_t* data)
{
    const auto it = s_SparseTextures.find(texture);
    if (it == s_SparseTextures.end())
        return;
    const SparseTextureInfoGLES& info = it->second;
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(texture);
    if (record == nullptr)
        return;
    const GfxTextureBinding binding{0, 0, texture};
    device.SetTextures(0, 1, &binding);
    // Tile coordinates become texel coordinates: tile 2 with a tile width of 128 starts at 256.
    const int x = tileX * info.tileWidth, y = tileY * info.tileHeight;
    // Levels in the mip tail are not committed tile by tile. Elsewhere the page is committed when
    // data is given and released when it is null. The commit precedes the upload because texels
    // written to an uncommitted page are lost.
    if (mipLevel < info.mipTailLevel)
        CommitSparsePageGLES(device.GetApi(), kTexDim2D, mipLevel, x, y, 0, info.tileWidth, info.tileHeight, 1, data != nullptr);
    if (data == nullptr)
        return;
    const int levelWidth = std::max(info.width >> mipLevel, 1), levelHeight = std::max(info.height >> mipLevel, 1);
    // Tiles at the edge are cut to the level: with a level 300 wide and tiles of 128, tile 2
    // starts at 256 and keeps 44 texels.
    const int width = std::min(info.tileWidth, levelWidth - x), height = std::min(info.tileHeight, levelHeight - y);
    if (width <= 0 || height <= 0)
        return;
    UploadTextureRegionGLES(device.GetApi(), record->name, kTexDim2D, GetFormatRowGLES(info.format, false), mipLevel, x, y, 0, width, height, 1,
                            static_cast<GLsizei>(CalculateImageSize(width, height, info.format)), data);
}

// Drops the bookkeeping entry without touching the GL texture; false means the id was not
// registered as sparse.
bool ForgetSparseTextureGLES(TextureID texture) { return s_SparseTextures.erase(texture) != 0; }

const SparseTextureInfoGLES* FindSparseTextureGLES(TextureID texture)
{
    const auto it = s_SparseTextures.find(texture);
    // The pointer leads into the map. It survives changes to other ids but dies when this id is
    // forgotten or created again, or when the clean-up empties the map.
    return it != s_SparseTextures.end() ? &it->second : nullptr;
}
