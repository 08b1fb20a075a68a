/*
 * Maps Metal-style pixel formats, textures, render passes and blits onto OpenGL ES. A texture
 * request is checked against the format table, its GL storage is made on the device's thread, and
 * reads and uploads go through the same region checks. Encoders issue no GL calls themselves: they
 * record closures that replay later in recorded order, so a pass's begin must come before its
 * viewport, scissor and end. Framebuffers are cached by the textures attached to them and dropped
 * when such a texture dies. Multisampled passes are drawn upside down, which viewports, scissors,
 * resolves and texture copies all have to undo.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Metal/PlatformMetalInternal.h"

namespace plat::mtl
{
namespace
{
constexpr GLenum kGLR16 = 0x822A;  // GL_R16_EXT
// One row for each block size from 4x4 to 12x12, in the order the format table uses them; column 0
// is the linear format and column 1 the sRGB one.
constexpr GLenum kASTC[6][2] = {{0x93B0, 0x93D0}, {0x93B2, 0x93D2}, {0x93B4, 0x93D4},
                                {0x93B7, 0x93D7}, {0x93BB, 0x93DB}, {0x93BD, 0x93DD}};

#define PALVO_MTL_UB GL_UNSIGNED_BYTE
// The numbers in a row are bytes per block, block width and block height, with uncompressed
// formats counting as 1x1 blocks. Rows with 0 for the upload format and type are either sent as
// compressed data or, for PVRTC, decoded to RGBA8 first, so a PVRTC row's 8 bytes describe the
// caller's data and not the GL storage. BGRA rows are stored as RGBA, and their kind makes uploads
// and reads swap red and blue.
const MetalGLFormat kMetalFormats[] = {
    {PixelFormatA8Unorm, GL_R8, GL_RED, PALVO_MTL_UB, 1, 1, 1, kMetalKindAlpha8, false},
    {PixelFormatR8Unorm, GL_R8, GL_RED, PALVO_MTL_UB, 1, 1, 1, kMetalKindUnorm8, false},
    {PixelFormatR16Unorm, kGLR16, GL_RED, GL_UNSIGNED_SHORT, 2, 1, 1, kMetalKindUnorm16, false},
    {PixelFormatR16Float, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, 1, 1, kMetalKindHalf, false},
    {PixelFormatRG8Unorm, GL_RG8, GL_RG, PALVO_MTL_UB, 2, 1, 1, kMetalKindUnorm8, false},
    {PixelFormatB5G6R5Unorm, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 1, 1, kMetalKindPacked16, false},
    {PixelFormatA1BGR5Unorm, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2, 1, 1, kMetalKindPacked16, false},
    {PixelFormatABGR4Unorm, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, 1, 1, kMetalKindPacked16, false},
    {PixelFormatR32Uint, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4, 1, 1, kMetalKindUint, false},
    {PixelFormatR32Float, GL_R32F, GL_RED, GL_FLOAT, 4, 1, 1, kMetalKindFloat, false},
    {PixelFormatRG16Float, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, 1, 1, kMetalKindHalf, false},
    {PixelFormatRGBA8Unorm, GL_RGBA8, GL_RGBA, PALVO_MTL_UB, 4, 1, 1, kMetalKindUnorm8, false},
    {PixelFormatRGBA8Unorm_sRGB, GL_SRGB8_ALPHA8, GL_RGBA, PALVO_MTL_UB, 4, 1, 1, kMetalKindUnorm8, true},
    {PixelFormatBGRA8Unorm, GL_RGBA8, GL_RGBA, PALVO_MTL_UB, 4, 1, 1, kMetalKindSwapRB8, false},
    {PixelFormatBGRA8Unorm_sRGB, GL_SRGB8_ALPHA8, GL_RGBA, PALVO_MTL_UB, 4, 1, 1, kMetalKindSwapRB8, true},
    {PixelFormatRGB10A2Unorm, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, 1, 1, kMetalKindRGB10A2, false},
    {PixelFormatRG11B10Float, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 4, 1, 1, kMetalKindPackedFloat, false},
    {PixelFormatRG32Uint, GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 8, 1, 1, kMetalKindUint, false},
    {PixelFormatRG32Float, GL_RG32F, GL_RG, GL_FLOAT, 8, 1, 1, kMetalKindFloat, false},
    {PixelFormatRGBA16Float, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, 1, 1, kMetalKindHalf, false},
    {PixelFormatRGBA32Uint, GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 16, 1, 1, kMetalKindUint, false},
    {PixelFormatRGBA32Float, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, 1, 1, kMetalKindFloat, false},
    {PixelFormatPVRTC_RGB_2BPP, GL_RGBA8, 0, 0, 8, 8, 4, kMetalKindPVRTC, false},
    {PixelFormatPVRTC_RGB_2BPP_sRGB, GL_SRGB8_ALPHA8, 0, 0, 8, 8, 4, kMetalKindPVRTC, true},
    {PixelFormatPVRTC_RGB_4BPP, GL_RGBA8, 0, 0, 8, 4, 4, kMetalKindPVRTC, false},
    {PixelFormatPVRTC_RGB_4BPP_sRGB, GL_SRGB8_ALPHA8, 0, 0, 8, 4, 4, kMetalKindPVRTC, true},
    {PixelFormatPVRTC_RGBA_2BPP, GL_RGBA8, 0, 0, 8, 8, 4, kMetalKindPVRTC, false},
    {PixelFormatPVRTC_RGBA_2BPP_sRGB, GL_SRGB8_ALPHA8, 0, 0, 8, 8, 4, kMetalKindPVRTC, true},
    {PixelFormatPVRTC_RGBA_4BPP, GL_RGBA8, 0, 0, 8, 4, 4, kMetalKindPVRTC, false},
    {PixelFormatPVRTC_RGBA_4BPP_sRGB, GL_SRGB8_ALPHA8, 0, 0, 8, 4, 4, kMetalKindPVRTC, true},
    {PixelFormatEAC_R11Unorm, GL_COMPRESSED_R11_EAC, 0, 0, 8, 4, 4, kMetalKindCompressed, false},
    {PixelFormatEAC_R11Snorm, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, 8, 4, 4, kMetalKindCompressed, false},
    {PixelFormatEAC_RG11Unorm, GL_COMPRESSED_RG11_EAC, 0, 0, 16, 4, 4, kMetalKindCompressed, false},
    {PixelFormatEAC_RG11Snorm, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, 16, 4, 4, kMetalKindCompressed, false},
    {PixelFormatEAC_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, 16, 4, 4, kMetalKindCompressed, false},
    {PixelFormatEAC_RGBA8_sRGB, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, 16, 4, 4, kMetalKindCompressed, true},
    {PixelFormatETC2_RGB8, GL_COMPRESSED_RGB8_ETC2, 0, 0, 8, 4, 4, kMetalKindCompressed, false},
    {PixelFormatETC2_RGB8_sRGB, GL_COMPRESSED_SRGB8_ETC2, 0, 0, 8, 4, 4, kMetalKindCompressed, true},
    {PixelFormatETC2_RGB8A1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, 8, 4, 4, kMetalKindCompressed, false},
    {PixelFormatETC2_RGB8A1_sRGB, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, 8, 4, 4, kMetalKindCompressed, true},
    {PixelFormatASTC_4x4_LDR, kASTC[0][0], 0, 0, 16, 4, 4, kMetalKindCompressed, false},
    {PixelFormatASTC_5x5_LDR, kASTC[1][0], 0, 0, 16, 5, 5, kMetalKindCompressed, false},
    {PixelFormatASTC_6x6_LDR, kASTC[2][0], 0, 0, 16, 6, 6, kMetalKindCompressed, false},
    {PixelFormatASTC_8x8_LDR, kASTC[3][0], 0, 0, 16, 8, 8, kMetalKindCompressed, false},
    {PixelFormatASTC_10x10_LDR, kASTC[4][0], 0, 0, 16, 10, 10, kMetalKindCompressed, false},
    {PixelFormatASTC_12x12_LDR, kASTC[5][0], 0, 0, 16, 12, 12, kMetalKindCompressed, false},
    {PixelFormatASTC_4x4_sRGB, kASTC[0][1], 0, 0, 16, 4, 4, kMetalKindCompressed, true},
    {PixelFormatASTC_5x5_sRGB, kASTC[1][1], 0, 0, 16, 5, 5, kMetalKindCompressed, true},
    {PixelFormatASTC_6x6_sRGB, kASTC[2][1], 0, 0, 16, 6, 6, kMetalKindCompressed, true},
    {PixelFormatASTC_8x8_sRGB, kASTC[3][1], 0, 0, 16, 8, 8, kMetalKindCompressed, true},
    {PixelFormatASTC_10x10_sRGB, kASTC[4][1], 0, 0, 16, 10, 10, kMetalKindCompressed, true},
    {PixelFormatASTC_12x12_sRGB, kASTC[5][1], 0, 0, 16, 12, 12, kMetalKindCompressed, true},
    // Depth32Float keeps a stencil plane: Mesa refuses a separate depth and stencil texture in one
    // framebuffer, so a Stencil8 texture attached beside it moves into that plane.
    {PixelFormatDepth32Float, GL_DEPTH32F_STENCIL8, GL_DEPTH_COMPONENT, GL_FLOAT, 4, 1, 1, kMetalKindDepth, false},
    {PixelFormatStencil8, GL_STENCIL_INDEX8, GL_STENCIL_INDEX_OES, PALVO_MTL_UB, 1, 1, 1, kMetalKindStencil, false},
    {PixelFormatDepth32Float_Stencil8, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 8, 1, 1,
     kMetalKindDepthStencil, false},
};
#undef PALVO_MTL_UB

// Halves once per level and stops at 1: a size of 5 gives 2 at level 1 and 1 at level 2, and still
// 1 at level 3 where the shift gives 0. A shift of 32 or more is undefined, so the level must be
// checked by the caller first.
uint32_t MetalLevelSize(uint32_t size, uint32_t level) { return std::max<uint32_t>(1, size >> level); }

// Gives the upper bound for a slice index. A 3D texture has one slice here, because its planes are
// chosen by the z of the region's origin instead.
uint32_t MetalFaceCount(const TextureDescriptor& d)
{
    if (d.textureType == TextureTypeCube)
        return 6;
    if (d.textureType == TextureType2DArray)
        return d.arrayLength;
    return 1;
}

// 0 stands for a texture type with no GL counterpart here, which newTextureWithDescriptor refuses.
GLenum MetalGLTarget(TextureType type)
{
    switch (type)
    {
        case TextureType2D: return GL_TEXTURE_2D;
        case TextureType2DArray: return GL_TEXTURE_2D_ARRAY;
        case TextureType2DMultisample: return GL_TEXTURE_2D_MULTISAMPLE;
        case TextureTypeCube: return GL_TEXTURE_CUBE_MAP;
        case TextureType3D: return GL_TEXTURE_3D;
        default: return 0;
    }
}

// IEEE half from float, rounding to nearest even.
uint16_t MetalFloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // All exponent bits set means infinity or NaN. Infinity keeps a zero mantissa; any NaN becomes
    // one with just the top mantissa bit set, so that dropping low bits cannot turn it into
    // infinity.
    if (exponent == 0xFF)
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));
    // Moves the exponent from a bias of 127 to one of 15: 1.0f has exponent 127, so e is 15 and
    // the result is 0x3C00.
    int e = static_cast<int>(exponent) - 127 + 15;
    // 65536.0f has exponent 143, so e is 31, one past the largest finite half, and the result is
    // infinity with the same sign.
    if (e >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    // The value is below the smallest normal half and must be written as a multiple of 2^-24.
    // Below 2^-25 (e under -10) even rounding gives zero, so just the sign is kept.
    if (e <= 0)
    {
        if (e < -10)
            return static_cast<uint16_t>(sign);
        // A float's leading 1 is implied, but a half this small has none, so it must be put back
        // before shifting. For 2^-15, e is 0, the shift is 14 and 0x800000 becomes 0x200, which is
        // 512 times 2^-24.
        mantissa |= 0x800000u;
        const uint32_t shift = static_cast<uint32_t>(14 - e);
        uint32_t half = mantissa >> shift;
        // The bits shifted out decide the rounding; an exact tie goes up just when the result is
        // odd. For 2^-25 the shift is 24, rest equals halfway and half is 0, so it stays 0.
        const uint32_t rest = mantissa & ((1u << shift) - 1u), halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1u)))
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    // The 23 mantissa bits lose their lowest 13, which are then rounded on. Just below 2.0f this
    // gives 0x3FFF with all 13 lost bits set, and the increment makes 0x4000, which is 2.0.
    uint32_t half = (static_cast<uint32_t>(e) << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half;  // a carry into the exponent is the right answer too
    return static_cast<uint16_t>(sign | half);
}

// Scales 0..255 to 0..max and rounds to nearest; 0 stays 0 and 255 gives max. For 128 and a max of
// 31: 3968 + 127 = 4095, divided by 255 is 16.
uint32_t MetalScale(uint8_t value, uint32_t max) { return (value * max + 127u) / 255u; }

// Region checks shared by replace, read and copies. Writes the rows of blocks into `rows`.
bool MetalCheckRegion(const Texture& texture, const Region& region, uint32_t level, uint32_t slice, const char* what)
{
    const TextureDescriptor& d = texture.descriptor();
    // The result is used without a null test, which relies on newTextureWithDescriptor having
    // refused formats that are not in the table.
    const MetalGLFormat* f = FindMetalGLFormat(d.pixelFormat);
    // This must come before the level sizes are worked out, since they shift by the level.
    if (level >= d.mipmapLevelCount || slice >= MetalFaceCount(d))
    {
        MetalMessage("%s: level %u or slice %u outside the texture", what, level, slice);
        return false;
    }
    const uint32_t w = MetalLevelSize(d.width, level), h = MetalLevelSize(d.height, level);
    const uint32_t depth = d.textureType == TextureType3D ? MetalLevelSize(d.depth, level) : 1;
    const Region& r = region;
    // Each origin is tested before it is subtracted, so the differences cannot wrap, and no sum of
    // origin and size is formed that could overflow. On a 64 wide level, an origin of 60 leaves 4,
    // so a width of 8 is refused. Empty regions are refused too, which lets later code subtract 1
    // from a row or plane count.
    if (r.size.width == 0 || r.size.height == 0 || r.size.depth == 0 || r.origin.x >= w || r.origin.y >= h ||
        r.origin.z >= depth || r.size.width > w - r.origin.x || r.size.height > h - r.origin.y ||
        r.size.depth > depth - r.origin.z)
    {
        MetalMessage("%s: region (%u, %u, %u) size %u x %u x %u outside level %u (%u x %u x %u)", what, r.origin.x,
                     r.origin.y, r.origin.z, r.size.width, r.size.height, r.size.depth, level, w, h, depth);
        return false;
    }
    // A region starts on a block edge and ends on one or at the edge of the level, where the last
    // block may be partly outside. With 4x4 blocks on a 10 wide level, x 8 with width 2 is
    // accepted because it ends at 10, while x 4 with width 2 ends at 6 and is refused.
    if (f->blockWidth > 1 && (r.origin.x % f->blockWidth != 0 || r.origin.y % f->blockHeight != 0 ||
                              ((r.origin.x + r.size.width) % f->blockWidth != 0 && r.origin.x + r.size.width != w) ||
                              ((r.origin.y + r.size.height) % f->blockHeight != 0 && r.origin.y + r.size.height != h)))
    {
        MetalMessage("%s: region not on block edges", what);
        return false;
    }
    return true;
}

// Bytes of one tight row of blocks, with a partly used block counted whole: 10 texels in 4 wide
// blocks of 16 bytes are 3 blocks, or 48 bytes.
size_t MetalRowBytes(const MetalGLFormat& f, uint32_t width)
{
    return static_cast<size_t>((width + f.blockWidth - 1) / f.blockWidth) * f.bytesPerBlock;
}
// Counts rows of blocks, not texels, so a height of 10 with 4 high blocks gives 3. For
// uncompressed formats it is the height itself.
size_t MetalRowCount(const MetalGLFormat& f, uint32_t height) { return (height + f.blockHeight - 1) / f.blockHeight; }

// Binds `storage` level/slice/plane to the bound draw framebuffer's attachment point.
void MetalAttach(GLenum point, const Texture::Storage& storage, uint32_t level, uint32_t slice, uint32_t plane)
{
    const MetalGL& gl = GetMetalGL();
    const GLint lv = static_cast<GLint>(level);
    switch (storage.target)
    {
        // The six face targets are consecutive values starting at positive X, so the slice can be
        // added to the first.
        case GL_TEXTURE_CUBE_MAP:
            gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, point, GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice, storage.name, lv);
            break;
        case GL_TEXTURE_3D:
            gl.FramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, point, storage.name, lv, static_cast<GLint>(plane));
            break;
        // The same GL call as for 3D, but the layer comes from the slice here and from the depth
        // plane there; mixing them up would attach the wrong image.
        case GL_TEXTURE_2D_ARRAY:
            gl.FramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, point, storage.name, lv, static_cast<GLint>(slice));
            break;
        // Plain 2D and multisampled textures have one image per level, so slice and plane are
        // ignored.
        default: gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, point, storage.target, storage.name, lv); break;
    }
}
}  // namespace

// The returned pointer refers to the static table and stays valid for the whole run, which is why
// storages and queued uploads can hold on to it. Null means the format is not supported.
const MetalGLFormat* FindMetalGLFormat(PixelFormat format)
{
    for (const MetalGLFormat& f : kMetalFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

// When the format is unknown, returns false and leaves info as it was.
bool GetPixelFormatInfo(PixelFormat format, PixelFormatInfo& info)
{
    const MetalGLFormat* f = FindMetalGLFormat(format);
    if (f == nullptr)
        return false;
    info.blockWidth = f->blockWidth;
    info.blockHeight = f->blockHeight;
    info.bytesPerBlock = f->bytesPerBlock;
    // PVRTC counts as compressed here although GL holds it decoded, because callers lay out their
    // data in its blocks.
    info.compressed = f->kind == kMetalKindCompressed || f->kind == kMetalKindPVRTC;
    info.depth = f->kind == kMetalKindDepth || f->kind == kMetalKindDepthStencil;
    info.stencil = f->kind == kMetalKindStencil || f->kind == kMetalKindDepthStencil;
    info.integer = f->kind == kMetalKindUint;
    info.srgb = f->srgb;
    return true;
}

// With mipmaps, asks for the full chain down to 1x1. Nothing is checked here;
// newTextureWithDescriptor does that when the descriptor is used.
TextureDescriptor TextureDescriptor::texture2DDescriptor(PixelFormat format, uint32_t width, uint32_t height, bool mipmapped)
{
    TextureDescriptor d;
    d.pixelFormat = format;
    d.width = width;
    d.height = height;
    if (mipmapped)
    {
        uint32_t levels = 1;
        // Follows the longer side: for 256 x 64 it goes 256, 128 and so on to 1, which is 9
        // levels.
        for (uint32_t size = std::max(width, height); size > 1; size >>= 1)
            ++levels;
        d.mipmapLevelCount = levels;
    }
    return d;
}

Texture::Storage::~Storage()
{
    // Both are set once GL has accepted the texture, so a storage whose creation failed has
    // nothing to delete.
    if (name != 0 && device)
    {
        // Copied out because this object is gone by the time the queued work runs.
        GLuint texture = name;
        // GL names are deleted on the device's thread, whichever thread drops the texture.
        device->postToDevice([texture, framebuffers = device->internals().framebuffers]() {
            // Cached framebuffers are keyed by GL name, and GL may hand a deleted name out again.
            // Left in the map, such an entry would match a new texture of the same name and draw
            // into a framebuffer made for the old one.
            ForgetFramebuffersOf(*framebuffers, texture);
            GetMetalGL().DeleteTextures(1, &texture);
        });
    }
}

// The storage is still empty after this; newTextureWithDescriptor fills it before handing the
// texture out, and the other methods use it without a test.
Texture::Texture(Device* device, const TextureDescriptor& desc) : Resource(device), m_Desc(desc) {}
Texture::~Texture() = default;

// Checks the whole descriptor on the caller's thread, then creates the storage on the device's
// thread and wraps it. Each refusal logs a message and returns an empty Ref.
Ref<Texture> Device::newTextureWithDescriptor(const TextureDescriptor& desc)
{
    const MetalGLFormat* f = FindMetalGLFormat(desc.pixelFormat);
    const GLenum target = MetalGLTarget(desc.textureType);
    if (f == nullptr || target == 0)
    {
        MetalMessage("newTexture: pixel format %u or texture type %u not supported", desc.pixelFormat, desc.textureType);
        return Ref<Texture>();
    }
    const bool is3D = desc.textureType == TextureType3D;
    // Only 3D textures may have a depth other than 1, and cube faces must be square.
    if (desc.width == 0 || desc.height == 0 || desc.depth == 0 || desc.arrayLength == 0 || (!is3D && desc.depth != 1) ||
        (desc.textureType == TextureTypeCube && desc.width != desc.height))
    {
        MetalMessage("newTexture: size %u x %u x %u not valid", desc.width, desc.height, desc.depth);
        return Ref<Texture>();
    }
    // The longest side sets the limit, and depth counts for 3D alone since array layers do not
    // shrink with the level. A 2D texture of 64 x 16 may have up to 7 levels.
    uint32_t maxLevels = 1;
    for (uint32_t size = std::max({desc.width, desc.height, is3D ? desc.depth : 1u}); size > 1; size >>= 1)
        ++maxLevels;
    const bool multisample = desc.textureType == TextureType2DMultisample;
    // More than one level and more than one sample exclude each other: multisampled textures have
    // exactly one level and all other types exactly one sample.
    if (desc.mipmapLevelCount == 0 || desc.mipmapLevelCount > maxLevels || (multisample && desc.mipmapLevelCount != 1) ||
        desc.sampleCount == 0 || (!multisample && desc.sampleCount != 1) || desc.sampleCount > maxSamples())
    {
        MetalMessage("newTexture: %u levels or %u samples not valid", desc.mipmapLevelCount, desc.sampleCount);
        return Ref<Texture>();
    }
    // PVRTC data is decoded at upload, so without a decoder the texture could never be filled; it
    // is refused now rather than at the first replaceRegion.
    if (f->kind == kMetalKindPVRTC && GetDecompressTextureImage() == nullptr)
    {
        MetalMessage("newTexture: no decoder for pixel format %u", desc.pixelFormat);
        return Ref<Texture>();
    }
    if ((f->kind == kMetalKindCompressed || f->kind == kMetalKindPVRTC) && (multisample || is3D))
    {
        MetalMessage("newTexture: compressed formats are 2D or cube only");
        return Ref<Texture>();
    }
    auto storage = std::make_shared<Texture::Storage>();
    storage->target = target;
    storage->format = f;
    bool created = false;
    // The closure captures locals by reference and created is read right after, so this relies on
    // runOnDevice returning after the closure has run.
    runOnDevice([&]() {
        const MetalGL& gl = GetMetalGL();
        // Takes off an error left by earlier calls, which the check below would otherwise read as
        // a refusal of this texture.
        gl.GetError();
        GLuint name = 0;
        gl.GenTextures(1, &name);
        gl.BindTexture(target, name);
        const GLsizei w = static_cast<GLsizei>(desc.width), h = static_cast<GLsizei>(desc.height);
        const GLsizei levels = static_cast<GLsizei>(desc.mipmapLevelCount);
        // The last argument asks for the same sample positions in every texel. A 3D texture and an
        // array share one GL call and differ in whether depth or arrayLength is the third size; a
        // cube goes through the 2D call, which allocates all six faces.
        if (multisample)
            gl.TexStorage2DMultisample(target, static_cast<GLsizei>(desc.sampleCount), f->internalFormat, w, h, GL_TRUE);
        else if (is3D)
            gl.TexStorage3D(target, levels, f->internalFormat, w, h, static_cast<GLsizei>(desc.depth));
        else if (desc.textureType == TextureType2DArray)
            gl.TexStorage3D(target, levels, f->internalFormat, w, h, static_cast<GLsizei>(desc.arrayLength));
        else
            gl.TexStorage2D(target, levels, f->internalFormat, w, h);
        // Alpha is stored in the red channel of an R8 texture. The swizzle makes shaders read it
        // as (0, 0, 0, alpha).
        if (f->kind == kMetalKindAlpha8)
        {
            gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_R, GL_ZERO);
            gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_G, GL_ZERO);
            gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_B, GL_ZERO);
            gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_RED);
        }
        gl.BindTexture(target, 0);
        // On an error the name is deleted here and not put into the storage, so the storage's
        // destructor has nothing left to do.
        if (gl.GetError() != GL_NO_ERROR)
        {
            gl.DeleteTextures(1, &name);
            return;
        }
        storage->name = name;
        created = true;
    });
    if (!created)
    {
        MetalMessage("newTexture: the driver refused pixel format %u at %u x %u", desc.pixelFormat, desc.width, desc.height);
        return Ref<Texture>();
    }
    // Set after success, and as a counted reference, so the device outlives the storage whose
    // destructor posts work to it.
    storage->device = Ref<Device>::retained(this);
    Ref<Texture> texture(new Texture(this, desc));
    texture->m_Storage = std::move(storage);
    return texture;
}

bool Texture::replaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow,
                            size_t bytesPerImage)
{
    // Checks the region and the caller's row layout, then takes one of two routes: tight bytes
    // needing no change are uploaded before returning, while others are repacked here and uploaded
    // later. True means that the bytes were accepted; a GL error during the upload is logged and
    // does not change the result.
    const MetalGLFormat& f = *m_Storage->format;
    if (bytes == nullptr || !MetalCheckRegion(*this, region, level, slice, "replaceRegion"))
        return false;
    if (m_Desc.textureType == TextureType2DMultisample || f.kind == kMetalKindDepth || f.kind == kMetalKindStencil ||
        f.kind == kMetalKindDepthStencil)
    {
        MetalMessage("replaceRegion: pixel format %u cannot be written from memory", m_Desc.pixelFormat);
        return false;
    }
    // Both count blocks: 8 x 8 texels of 4x4 blocks with 16 bytes each give 32 bytes per row and 2
    // rows.
    const size_t rowBytes = MetalRowBytes(f, region.size.width), rows = MetalRowCount(f, region.size.height);
    const bool pvrtc = f.kind == kMetalKindPVRTC;
    // For PVRTC a row stride of 0 stands for tight rows. With other formats 0 fails the next
    // check.
    if (pvrtc && bytesPerRow == 0)
        bytesPerRow = rowBytes;
    if (bytesPerRow < rowBytes)
    {
        MetalMessage("replaceRegion: %zu bytes per row, a row needs %zu", bytesPerRow, rowBytes);
        return false;
    }
    // The last row needs no padding after it: 10 rows of 40 bytes with a stride of 64 need 64 * 9
    // + 40 = 616 bytes. rows is at least 1 because empty regions were refused above.
    const size_t imageBytes = bytesPerRow * (rows - 1) + rowBytes;
    // The image stride matters from the second plane on, so a single plane may pass any value, 0
    // included.
    if (region.size.depth > 1 && bytesPerImage < imageBytes)
    {
        MetalMessage("replaceRegion: %zu bytes per image, an image needs %zu", bytesPerImage, imageBytes);
        return false;
    }
    DecompressTextureImageFn decode = GetDecompressTextureImage();
    if (pvrtc && decode == nullptr)
    {
        MetalMessage("replaceRegion: no decoder for pixel format %u", m_Desc.pixelFormat);
        return false;
    }
    const TextureType type = m_Desc.textureType;
    const PixelFormat pixelFormat = m_Desc.pixelFormat;
    const uint32_t depth = region.size.depth;
    // Tight rows that need no change go to GL straight from the caller's memory (one copy, in the
    // driver), waiting for the device's thread.
    const bool direct = !pvrtc && f.kind != kMetalKindSwapRB8 && bytesPerRow == rowBytes && (depth == 1 || bytesPerImage == rowBytes * rows);
    // The closure may run after this method has returned. It therefore shares ownership of the
    // storage, which keeps the GL name alive, and takes plain values for the rest; the one
    // reference, to the format, points into the static table. The bytes passed in must be tight,
    // with imageBytes between planes.
    auto upload = [storage = m_Storage, region, level, slice, type, pixelFormat, pvrtc, &f](const uint8_t* base, size_t imageBytes) {
        const MetalGL& gl = GetMetalGL();
        gl.BindTexture(storage->target, storage->name);
        const GLint x = static_cast<GLint>(region.origin.x), y = static_cast<GLint>(region.origin.y);
        const GLsizei w = static_cast<GLsizei>(region.size.width), h = static_cast<GLsizei>(region.size.height);
        const GLint lv = static_cast<GLint>(level);
        // PVRTC arrives here already decoded, so it is sent as RGBA bytes instead of with the
        // zeros from its table row.
        const GLenum upFormat = pvrtc ? GL_RGBA : f.uploadFormat, upType = pvrtc ? GL_UNSIGNED_BYTE : f.uploadType;
        for (uint32_t z = 0; z < region.size.depth; ++z)
        {
            GLint layer = -1;  // 2D upload unless a layer is named
            GLenum target = storage->target;
            // A cube is bound as a whole, but each upload names a single face as its target.
            if (type == TextureTypeCube)
                target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice;
            else if (type == TextureType3D)
                layer = static_cast<GLint>(region.origin.z + z);
            else if (type == TextureType2DArray)
                layer = static_cast<GLint>(slice);
            const uint8_t* data = base + z * imageBytes;
            if (f.kind == kMetalKindCompressed)
            {
                // GL wants the exact size of the compressed data, which imageBytes is because
                // compressed images are tight by now.
                const GLsizei size = static_cast<GLsizei>(imageBytes);
                if (layer >= 0)
                    gl.CompressedTexSubImage3D(target, lv, x, y, layer, w, h, 1, f.internalFormat, size, data);
                else
                    gl.CompressedTexSubImage2D(target, lv, x, y, w, h, f.internalFormat, size, data);
            }
            else if (layer >= 0)
                gl.TexSubImage3D(target, lv, x, y, layer, w, h, 1, upFormat, upType, data);
            else
                gl.TexSubImage2D(target, lv, x, y, w, h, upFormat, upType, data);
        }
        gl.BindTexture(storage->target, 0);
        if (GLenum error = gl.GetError(); error != GL_NO_ERROR)
            MetalMessage("replaceRegion: GL error 0x%04X, pixel format %u not written", error, pixelFormat);
    };
    if (direct)
    {
        // The caller's memory is read directly, so this has to finish before returning; a queued
        // upload could read it after the caller has freed it.
        m_Device->runOnDevice([&]() { upload(static_cast<const uint8_t*>(bytes), rowBytes * rows); });
        return true;
    }
    // Other bytes are packed on the caller's thread in one pass (rows made tight, R and B swapped
    // where the storage is RGBA, PVRTC decoded); the GL upload is queued on the device's thread,
    // which runs every later use of the texture after it, so the replace acts at once for every
    // reader of the texture.
    const size_t tightImage = rowBytes * rows;
    // The size of one plane as GL gets it. For 8 x 8 texels of 4BPP PVRTC the caller's plane is 4
    // blocks of 8 bytes, 32 in all, while the decoded one is 8 * 8 * 4 = 256.
    const size_t packedImage = pvrtc ? size_t(region.size.width) * region.size.height * 4 : tightImage;
    // Left uninitialised: every byte is written below.
    std::shared_ptr<uint8_t[]> packed(new uint8_t[packedImage * depth]);
    // Holds one PVRTC plane with its padding removed, because the decoder is given no row stride.
    // It is reused for each plane and stays empty for other formats.
    std::vector<uint8_t> tight(pvrtc ? tightImage : 0);
    for (uint32_t z = 0; z < depth; ++z)
    {
        const uint8_t* src = static_cast<const uint8_t*>(bytes) + z * bytesPerImage;
        uint8_t* dst = pvrtc ? tight.data() : packed.get() + z * packedImage;
        for (size_t row = 0; row < rows; ++row)
        {
            const uint8_t* from = src + row * bytesPerRow;
            uint8_t* to = dst + row * rowBytes;
            if (f.kind == kMetalKindSwapRB8)
            {
                for (size_t i = 0; i < rowBytes; i += 4)
                {
                    uint32_t v;
                    // Copied through a local variable because the caller's rows need not be
                    // aligned to 4 bytes.
                    std::memcpy(&v, from + i, 4);
                    // The first mask keeps green and alpha in place while bytes 0 and 2 change
                    // places: 0x11223344 becomes 0x11443322.
                    v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
                    std::memcpy(to + i, &v, 4);
                }
            }
            else
                std::memcpy(to, from, rowBytes);
        }
        // Nothing has been queued yet, so when the decoder fails on any plane the texture keeps
        // its old contents in full.
        if (pvrtc && !decode(pixelFormat, tight.data(), region.size.width, region.size.height, packed.get() + z * packedImage))
        {
            MetalMessage("replaceRegion: pixel format %u not written", pixelFormat);
            return false;
        }
    }
    // The closure's copy of packed keeps the pixels alive until the upload has run.
    m_Device->postToDevice([upload, packed, packedImage]() { upload(packed.get(), packedImage); });
    return true;
}

bool ReadTextureGL(const Texture& texture, void* bytes, size_t bytesPerRow, size_t bytesPerImage, const Region& region,
                   uint32_t level, uint32_t slice)
{
    // Has to run on the device's thread, and after MetalCheckRead, since nothing is checked again
    // here. It attaches the image to a temporary framebuffer, reads it in a wide format and
    // narrows each pixel to the texture's own layout. It returns false on an incomplete
    // framebuffer or a GL error.
    const MetalGL& gl = GetMetalGL();
    const Texture::Storage& storage = *texture.storage();
    const MetalGLFormat& f = *FindMetalGLFormat(texture.pixelFormat());  // a shared plane reads as its own format
    // Colour is read as four channels whatever the texture has, so readPixel is often larger than
    // the texture's own pixel: an RG8 pixel takes 4 bytes in the read buffer, of which 2 are
    // copied out.
    GLenum point = GL_COLOR_ATTACHMENT0, readFormat = GL_RGBA, readType = GL_UNSIGNED_BYTE;
    size_t readPixel = 4;
    switch (f.kind)
    {
        case kMetalKindUnorm16: readType = GL_UNSIGNED_SHORT; readPixel = 8; break;
        case kMetalKindRGB10A2: readType = GL_UNSIGNED_INT_2_10_10_10_REV; break;
        // Half floats are read as 32-bit floats, 16 bytes for each pixel, and converted back
        // below.
        case kMetalKindHalf:
        case kMetalKindFloat: readType = GL_FLOAT; readPixel = 16; break;
        case kMetalKindUint: readFormat = GL_RGBA_INTEGER; readType = GL_UNSIGNED_INT; readPixel = 16; break;
        case kMetalKindDepth: point = GL_DEPTH_ATTACHMENT; readFormat = GL_DEPTH_COMPONENT; readType = GL_FLOAT; break;
        case kMetalKindStencil: point = GL_STENCIL_ATTACHMENT; readFormat = GL_STENCIL_INDEX_OES; readPixel = 1; break;
        default: break;
    }
    GLuint fbo = 0;
    gl.GenFramebuffers(1, &fbo);
    // Binds for drawing and reading at once; MetalAttach works on the draw binding, while the
    // status check and ReadPixels use the read binding.
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    const uint32_t w = region.size.width, h = region.size.height;
    // Room for one plane, overwritten on each turn of the loop.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * readPixel);
    bool ok = true;
    for (uint32_t z = 0; z < region.size.depth && ok; ++z)
    {
        MetalAttach(point, storage, level, slice, region.origin.z + z);
        // Depth and stencil reads do not go through a colour read buffer, so there is none to
        // select.
        if (point == GL_COLOR_ATTACHMENT0)
            gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
        if (gl.CheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            MetalMessage("getBytes: pixel format %u cannot be read", texture.pixelFormat());
            ok = false;
            break;
        }
        gl.ReadPixels(static_cast<GLint>(region.origin.x), static_cast<GLint>(region.origin.y), static_cast<GLsizei>(w),
                      static_cast<GLsizei>(h), readFormat, readType, pixels.data());
        uint8_t* image = static_cast<uint8_t*>(bytes) + z * bytesPerImage;
        for (uint32_t y = 0; y < h; ++y)
        {
            uint8_t* out = image + y * bytesPerRow;
            const uint8_t* in = pixels.data() + static_cast<size_t>(y) * w * readPixel;
            for (uint32_t x = 0; x < w; ++x, in += readPixel)
            {
                // Writes go pixel by pixel at the caller's strides, so padding between rows and
                // images is left untouched.
                switch (f.kind)
                {
                    case kMetalKindUnorm8:
                    case kMetalKindUint:
                    case kMetalKindFloat:
                    case kMetalKindUnorm16:
                    case kMetalKindRGB10A2:
                    case kMetalKindDepth:
                    case kMetalKindStencil:
                        // The wanted channels come first in what was read, so copying the
                        // texture's own pixel size drops the extra ones: R8 takes 1 byte of 4 and
                        // RG32Float 8 of 16.
                        std::memcpy(out, in, f.bytesPerBlock);
                        break;
                    case kMetalKindAlpha8: out[0] = in[0]; break;
                    case kMetalKindSwapRB8:
                        // Undoes the storage order: GL holds RGBA, but the caller expects BGRA.
                        out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
                        break;
                    case kMetalKindHalf:
                        // Two bytes per channel, so RG16Float with 4 bytes runs this twice and
                        // RGBA16Float four times.
                        for (uint32_t c = 0; c < f.bytesPerBlock / 2; ++c)
                        {
                            float v;
                            std::memcpy(&v, in + 4 * c, 4);
                            const uint16_t half = MetalFloatToHalf(v);
                            std::memcpy(out + 2 * c, &half, 2);
                        }
                        break;
                    case kMetalKindPacked16:
                    {
                        uint16_t v = 0;
                        // Read as 8 bits per channel and packed again with the first channel in
                        // the highest bits: pure red in 5-6-5 is 31 << 11, or 0xF800. The last
                        // branch is 5-5-5-1 with alpha in the lowest bit, where an alpha of 128
                        // gives 1 and 127 gives 0.
                        if (f.internalFormat == GL_RGB565)
                            v = static_cast<uint16_t>(MetalScale(in[0], 31) << 11 | MetalScale(in[1], 63) << 5 | MetalScale(in[2], 31));
                        else if (f.internalFormat == GL_RGBA4)
                            v = static_cast<uint16_t>(MetalScale(in[0], 15) << 12 | MetalScale(in[1], 15) << 8 |
                                                      MetalScale(in[2], 15) << 4 | MetalScale(in[3], 15));
                        else
                            v = static_cast<uint16_t>(MetalScale(in[0], 31) << 11 | MetalScale(in[1], 31) << 6 |
                                                      MetalScale(in[2], 31) << 1 | MetalScale(in[3], 1));
                        std::memcpy(out, &v, 2);
                        break;
                    }
                    default: break;
                }
                out += f.bytesPerBlock;
            }
        }
    }
    // The failure above leaves the loop instead of returning, so the temporary framebuffer is
    // deleted on that path as well.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &fbo);
    if (GLenum error = gl.GetError(); error != GL_NO_ERROR)
    {
        MetalMessage("getBytes: GL error 0x%04X reading pixel format %u", error, texture.pixelFormat());
        ok = false;
    }
    return ok;
}

namespace
{
bool MetalCheckRead(const Texture& texture, size_t bytesPerRow, size_t bytesPerImage, const Region& region, uint32_t level,
                    uint32_t slice, const char* what)
{
    // Shared by getBytes and the copy into a buffer. It leaves just the cases ReadTextureGL can
    // handle, so a format kind added to the table needs either a branch there or a refusal here.
    const MetalGLFormat& f = *FindMetalGLFormat(texture.pixelFormat());
    if (!MetalCheckRegion(texture, region, level, slice, what))
        return false;
    if (f.kind == kMetalKindCompressed || f.kind == kMetalKindPVRTC || f.kind == kMetalKindPackedFloat ||
        f.kind == kMetalKindDepthStencil || texture.textureType() == TextureType2DMultisample)
    {
        MetalMessage("%s: pixel format %u cannot be read", what, texture.pixelFormat());
        return false;
    }
    const size_t rowBytes = MetalRowBytes(f, region.size.width);
    if (bytesPerRow < rowBytes)
    {
        MetalMessage("%s: %zu bytes per row, a row needs %zu", what, bytesPerRow, rowBytes);
        return false;
    }
    // Texel rows can be used as they are, since formats with larger blocks were refused above. The
    // last row again needs no padding.
    if (region.size.depth > 1 && bytesPerImage < bytesPerRow * (region.size.height - 1) + rowBytes)
    {
        MetalMessage("%s: %zu bytes per image too few", what, bytesPerImage);
        return false;
    }
    return true;
}
}  // namespace

bool Texture::getBytes(void* bytes, size_t bytesPerRow, size_t bytesPerImage, const Region& region, uint32_t level,
                       uint32_t slice) const
{
    if (bytes == nullptr || !MetalCheckRead(*this, bytesPerRow, bytesPerImage, region, level, slice, "getBytes"))
        return false;
    bool ok = false;
    // The closure writes into the caller's memory and into ok, both by reference, so the call has
    // to wait for it.
    m_Device->runOnDevice([&]() { ok = ReadTextureGL(*this, bytes, bytesPerRow, bytesPerImage, region, level, slice); });
    return ok;
}

// ---- render passes

void ForgetFramebuffersOf(std::map<MetalFramebufferKey, GLuint>& framebuffers, GLuint texture)
{
    // Makes GL calls and changes the shared map, so it belongs on the device's thread, where the
    // storage destructor posts it.
    const MetalGL& gl = GetMetalGL();
    for (auto it = framebuffers.begin(); it != framebuffers.end();)
    {
        if (it->first.Uses(texture))
        {
            gl.DeleteFramebuffers(1, &it->second);
            // erase returns the next entry, so the iterator moves on by itself here and is
            // advanced by hand in the other branch.
            it = framebuffers.erase(it);
        }
        else
            ++it;
    }
}

namespace
{
MetalFramebufferKey FramebufferKeyOf(const RenderPassDescriptor& pass)
{
    // Four numbers describe each attachment: GL name, level, slice and depth plane. Colours come
    // first, then depth, then stencil. Load actions and clear values are left out, so passes that
    // differ just in those share one framebuffer.
    MetalFramebufferKey key;
    auto put = [&key](int point, const RenderPassAttachmentDescriptor& a) {
        if (!a.texture)
            return;
        uint32_t* p = key.parts + point * 4;
        p[0] = a.texture->storage()->name;
        p[1] = a.level;
        p[2] = a.slice;
        p[3] = a.depthPlane;
    };
    for (int i = 0; i < RenderPassDescriptor::kMaxColorAttachments; ++i)
        put(i, pass.colorAttachments[i]);
    put(RenderPassDescriptor::kMaxColorAttachments, pass.depthAttachment);
    put(RenderPassDescriptor::kMaxColorAttachments + 1, pass.stencilAttachment);
    const Texture* depth = pass.depthAttachment.texture.get();
    const Texture* stencil = pass.stencilAttachment.texture.get();
    // The last entry tells a combined depth and stencil attachment from two separate ones, as the
    // two are attached in different ways.
    key.parts[(RenderPassDescriptor::kMaxColorAttachments + 2) * 4] = depth != nullptr && stencil != nullptr && depth->storage() == stencil->storage();
    return key;
}

// Takes the device of the first attachment found, which assumes that all attachments belong to one
// device. Null means a pass with no attachments, whose framebuffer is not cached.
Device* PassDevice(const RenderPassDescriptor& pass)
{
    for (const auto& a : pass.colorAttachments)
        if (a.texture)
            return a.texture->device();
    if (pass.depthAttachment.texture)
        return pass.depthAttachment.texture->device();
    return pass.stencilAttachment.texture ? pass.stencilAttachment.texture->device() : nullptr;
}
}

void ReplayRenderPassBegin(const RenderPassDescriptor& pass, MetalRenderPassGL*& state)
{
    const MetalGL& gl = GetMetalGL();
    // Allocated here and freed by ReplayRenderPassEnd. It keeps its own copy of the pass, which
    // the end needs for store actions and resolves.
    state = new MetalRenderPassGL{0, pass, MetalReplayCache{}, 0, MetalDrawState{}};
    // A pass over the attachments of an earlier one takes its framebuffer again.
    Device* device = PassDevice(pass);
    // The key is built at replay time, so it holds the GL names the textures have now.
    const MetalFramebufferKey key = FramebufferKeyOf(pass);
    GLuint cached = 0;
    if (device != nullptr)
    {
        auto found = device->internals().framebuffers->find(key);
        if (found != device->internals().framebuffers->end())
            cached = found->second;
    }
    if (cached != 0)
        state->fbo = cached;
    else
        gl.GenFramebuffers(1, &state->fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, state->fbo);
    GLenum drawBuffers[RenderPassDescriptor::kMaxColorAttachments];
    int drawCount = 0;
    uint32_t width = 0, height = 0;
    // This loop runs for a cached framebuffer as well: the attaching is skipped, but the load
    // actions and the viewport still need drawCount and the size.
    for (int i = 0; i < RenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const auto& a = pass.colorAttachments[i];
        drawBuffers[i] = GL_NONE;
        if (!a.texture)
            continue;
        if (cached == 0)
            MetalAttach(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), *a.texture->storage(), a.level, a.slice, a.depthPlane);
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        // Gaps count too, since a draw buffer's index must match its attachment. With colours 0
        // and 2 set, the list is attachment 0, none, attachment 2, and the count is 3.
        drawCount = i + 1;
        // The first colour attachment sets the size of the pass, taken at its own level: 256 wide
        // at level 2 gives 64.
        if (width == 0)
            width = MetalLevelSize(a.texture->width(), a.level), height = MetalLevelSize(a.texture->height(), a.level);
    }
    const Texture* depth = pass.depthAttachment.texture.get();
    const Texture* stencil = pass.stencilAttachment.texture.get();
    // A framebuffer from the cache already has its depth and stencil attached.
    if (cached != 0)
    {
    }
    else if (depth != nullptr && stencil != nullptr && depth->storage() == stencil->storage())
        MetalAttach(GL_DEPTH_STENCIL_ATTACHMENT, *depth->storage(), pass.depthAttachment.level, pass.depthAttachment.slice, 0);
    else
    {
        if (depth != nullptr)
            MetalAttach(GL_DEPTH_ATTACHMENT, *depth->storage(), pass.depthAttachment.level, pass.depthAttachment.slice, 0);
        if (stencil != nullptr)
            MetalAttach(GL_STENCIL_ATTACHMENT, *stencil->storage(), pass.stencilAttachment.level, pass.stencilAttachment.slice, 0);
    }
    // Without a colour attachment the pass takes its size from the depth texture, or else from the
    // stencil one.
    const Texture* sized = depth != nullptr ? depth : stencil;
    if (width == 0 && sized != nullptr)
        width = MetalLevelSize(sized->width(), 0), height = MetalLevelSize(sized->height(), 0);
    if (cached == 0)
    {
        // Draw buffers are part of the framebuffer's own state, so a cached one still has them.
        gl.DrawBuffers(drawCount, drawBuffers);
        // The state stays allocated with fbo 0. Viewport and scissor closures test for that and do
        // nothing, and the end just frees the state.
        if (GLenum status = gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER); status != GL_FRAMEBUFFER_COMPLETE)
        {
            MetalMessage("render pass: framebuffer incomplete (0x%04X), pass skipped", status);
            gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
            gl.DeleteFramebuffers(1, &state->fbo);
            state->fbo = 0;
            return;
        }
        // Stored after the completeness check, so a framebuffer found in the cache has passed it
        // once. From here on the map owns it.
        if (device != nullptr)
            (*device->internals().framebuffers)[key] = state->fbo;
    }
    // Load actions: clears cover whole attachments, whatever scissor the last pass left.
    gl.Disable(GL_SCISSOR_TEST);
    // Write masks apply to clears as well, so a mask left by an earlier draw would let old
    // contents show through.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.DepthMask(GL_TRUE);
    gl.StencilMask(0xFFu);
    std::vector<GLenum> discard;
    for (int i = 0; i < drawCount; ++i)
    {
        const auto& a = pass.colorAttachments[i];
        if (!a.texture)
            continue;
        if (a.loadAction == LoadActionClear)
        {
            const ClearColor& c = a.clearColor;
            // Integer attachments need the unsigned integer clear; GL leaves the result of a float
            // clear on them undefined.
            if (a.texture->storage()->format->kind == kMetalKindUint)
            {
                const GLuint v[4] = {static_cast<GLuint>(c.red), static_cast<GLuint>(c.green), static_cast<GLuint>(c.blue),
                                     static_cast<GLuint>(c.alpha)};
                gl.ClearBufferuiv(GL_COLOR, i, v);
            }
            else
            {
                const GLfloat v[4] = {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                                      static_cast<float>(c.alpha)};
                // The index is that of the draw buffer, which equals the attachment's because of
                // how drawBuffers was filled.
                gl.ClearBufferfv(GL_COLOR, i, v);
            }
        }
        else if (a.loadAction == LoadActionDontCare)
            discard.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
    }
    if (depth != nullptr && pass.depthAttachment.loadAction == LoadActionClear)
    {
        const GLfloat d = static_cast<float>(pass.depthAttachment.clearDepth);
        gl.ClearBufferfv(GL_DEPTH, 0, &d);
    }
    if (stencil != nullptr && pass.stencilAttachment.loadAction == LoadActionClear)
    {
        // The stencil has 8 bits, so a clear value of 0x1FF is used as 0xFF.
        const GLint s = static_cast<GLint>(pass.stencilAttachment.clearStencil & 0xFFu);
        gl.ClearBufferiv(GL_STENCIL, 0, &s);
    }
    // Tells the driver that the old contents are not needed, which can spare it loading them.
    if (!discard.empty())
        gl.InvalidateFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLsizei>(discard.size()), discard.data());
    // A pass starts with the full area. The scissor test stays on from here, so setScissorRect has
    // to change just the rectangle.
    gl.Viewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    gl.Scissor(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    gl.Enable(GL_SCISSOR_TEST);
    const Texture* first = sized;
    for (const auto& a : pass.colorAttachments)
        if (a.texture)
        {
            first = a.texture.get();
            break;
        }
    // Multisampled passes switch to lower-left clip control, which lays their rows bottom-up. A
    // flipHeight other than 0 marks this and is what the viewport, the scissor and the pass end
    // test.
    if (first != nullptr && first->sampleCount() > 1)
    {
        state->flipHeight = static_cast<GLint>(height);
        gl.ClipControlEXT(GL_LOWER_LEFT_EXT, GL_ZERO_TO_ONE_EXT);
    }
}

namespace
{
// A single-sampled framebuffer of the format and size, kept for the next resolve of that kind.
GLuint ResolveScratchFramebuffer(Device::Internals& in, GLenum internalFormat, GLsizei w, GLsizei h)
{
    // Format and size must match exactly, because the resolve blits the full area without scaling.
    for (const Device::Internals::ResolveScratch& s : in.resolveScratch)
        if (s.internalFormat == internalFormat && s.width == w && s.height == h)
            return s.framebuffer;
    const MetalGL& gl = GetMetalGL();
    // A few kinds at most (the screen's, a render target's): the oldest goes beyond four.
    if (in.resolveScratch.size() >= 4)
    {
        // Entries are added at the back, so the front is the one created first, whether or not it
        // was used lately. Its framebuffer and texture go together.
        gl.DeleteFramebuffers(1, &in.resolveScratch.front().framebuffer);
        gl.DeleteTextures(1, &in.resolveScratch.front().texture);
        in.resolveScratch.erase(in.resolveScratch.begin());
    }
    Device::Internals::ResolveScratch s{internalFormat, w, h, 0, 0};
    gl.GenTextures(1, &s.texture);
    gl.BindTexture(GL_TEXTURE_2D, s.texture);
    gl.TexStorage2D(GL_TEXTURE_2D, 1, internalFormat, w, h);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.GenFramebuffers(1, &s.framebuffer);
    // The scratch framebuffer stays bound for drawing when it is new, but not when it is found in
    // the list, so the caller binds it in either case.
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, s.framebuffer);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
    in.resolveScratch.push_back(s);
    return s.framebuffer;
}
}

void ReplayRenderPassEnd(MetalRenderPassGL*& state)
{
    const MetalGL& gl = GetMetalGL();
    // A pipeline in the cache means that the pass drew something and left a vertex array bound.
    if (state->cache.pipeline != nullptr)
        gl.BindVertexArray(0);  // the draws kept theirs bound
    // 0 means that the begin found the framebuffer incomplete, so there is nothing to resolve or
    // to restore.
    if (state->fbo != 0)
    {
        const RenderPassDescriptor& pass = state->pass;
        std::vector<GLenum> discard;
        // The scissor also cuts blits, so a rectangle left by the last draw would crop the
        // resolve.
        gl.Disable(GL_SCISSOR_TEST);
        for (int i = 0; i < RenderPassDescriptor::kMaxColorAttachments; ++i)
        {
            const auto& a = pass.colorAttachments[i];
            if (!a.texture)
                continue;
            const GLenum point = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
            const bool resolve = a.storeAction == StoreActionMultisampleResolve || a.storeAction == StoreActionStoreAndMultisampleResolve;
            if (resolve && a.resolveTexture)
            {
                // The resolve texture gets a temporary framebuffer of its own, which is deleted
                // again below and not put into the cache.
                GLuint target = 0;
                gl.GenFramebuffers(1, &target);
                gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
                MetalAttach(GL_COLOR_ATTACHMENT0, *a.resolveTexture->storage(), a.resolveLevel, a.resolveSlice, a.resolveDepthPlane);
                const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
                gl.DrawBuffers(1, &drawBuffer);
                gl.BindFramebuffer(GL_READ_FRAMEBUFFER, state->fbo);
                // Selects which colour attachment the blit reads; without it a second attachment
                // would resolve from the wrong one.
                gl.ReadBuffer(point);
                const GLint w = static_cast<GLint>(MetalLevelSize(a.texture->width(), a.level));
                const GLint h = static_cast<GLint>(MetalLevelSize(a.texture->height(), a.level));
                Device* device = a.texture->device();
                if (state->flipHeight != 0 && device != nullptr)
                {
                    // A multisample resolve cannot mirror: it resolves as it lies, a second blit flips the rows.
                    const GLuint scratch = ResolveScratchFramebuffer(device->internals(), a.texture->storage()->format->internalFormat, w, h);
                    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, scratch);
                    gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, scratch);
                    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
                    // The destination's top and bottom are exchanged, so row 0 of the scratch
                    // lands in row h - 1 of the resolve texture. This works because the scratch is
                    // single-sampled by now.
                    gl.BlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                }
                else
                    gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                // Back to the pass's framebuffer, since the invalidation below must act on it and
                // not on a resolve target.
                gl.BindFramebuffer(GL_FRAMEBUFFER, state->fbo);
                gl.DeleteFramebuffers(1, &target);
            }
            // With a plain resolve the samples themselves are not kept, just the resolved image.
            // The invalidation waits until after the loop, when each resolve has read its samples.
            if (a.storeAction == StoreActionDontCare || a.storeAction == StoreActionMultisampleResolve)
                discard.push_back(point);
        }
        if (pass.depthAttachment.texture && pass.depthAttachment.storeAction == StoreActionDontCare)
            discard.push_back(GL_DEPTH_ATTACHMENT);
        if (pass.stencilAttachment.texture && pass.stencilAttachment.storeAction == StoreActionDontCare)
            discard.push_back(GL_STENCIL_ATTACHMENT);
        if (!discard.empty())
            gl.InvalidateFramebuffer(GL_FRAMEBUFFER, static_cast<GLsizei>(discard.size()), discard.data());
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        // Puts back the clip control that single-sampled passes rely on; they do not set it
        // themselves.
        if (state->flipHeight != 0)
            gl.ClipControlEXT(GL_UPPER_LEFT_EXT, GL_ZERO_TO_ONE_EXT);
        // Kept for the next pass over the same attachments (see ForgetFramebuffersOf).
        Device* device = PassDevice(pass);
        // Without a device the framebuffer was not put into the cache, so it ends with its pass.
        if (device == nullptr)
            gl.DeleteFramebuffers(1, &state->fbo);
    }
    delete state;
    // The encoder's closures share this pointer, and null tells them that the pass is over.
    state = nullptr;
}

// A multisampled pass counts from the bottom: in one 720 high, a viewport at y 100 with height 200
// starts at 720 - 300 = 420.
void ApplyViewportGL(const MetalRenderPassGL& pass, const Viewport& v)
{
    // Upper-left clip control: the framebuffer's row 0 is the viewport's top, as the caller means it;
    // a multisampled pass lies the other way up.
    const double y = pass.flipHeight != 0 ? pass.flipHeight - (v.originY + v.height) : v.originY;
    GetMetalGL().Viewport(static_cast<GLint>(v.originX), static_cast<GLint>(y), static_cast<GLsizei>(v.width),
                          static_cast<GLsizei>(v.height));
}

void ApplyScissorGL(const MetalRenderPassGL& pass, const ScissorRect& r)
{
    // Worked out in signed 64 bits because the rectangle's fields would wrap as unsigned values: y
    // 700 with height 40 in a pass 720 high gives -20.
    const int64_t y = pass.flipHeight != 0 ? static_cast<int64_t>(pass.flipHeight) - static_cast<int64_t>(r.y) - static_cast<int64_t>(r.height)
                                           : static_cast<int64_t>(r.y);
    GetMetalGL().Scissor(static_cast<GLint>(r.x), static_cast<GLint>(y), static_cast<GLsizei>(r.width), static_cast<GLsizei>(r.height));
}

// ---- encoders

Ref<RenderCommandEncoder> CommandBuffer::renderCommandEncoderWithDescriptor(const RenderPassDescriptor& descriptor)
{
    if (!beginEncoder())
        return Ref<RenderCommandEncoder>();
    // A copy, because a stencil texture that cannot be paired is taken out of it below.
    RenderPassDescriptor pass = descriptor;
    Texture* depth = pass.depthAttachment.texture.get();
    Texture* stencil = pass.stencilAttachment.texture.get();
    if (depth != nullptr && stencil != nullptr && depth->storage() != stencil->storage())
    {
        // The pair shares one GL texture: a Stencil8 texture moves into the depth texture's
        // stencil plane the first time it is attached beside it (its contents before are lost).
        const bool pairable = depth->pixelFormat() == PixelFormatDepth32Float && stencil->pixelFormat() == PixelFormatStencil8 &&
                              stencil->storage()->format->kind == kMetalKindStencil && stencil->width() == depth->width() &&
                              stencil->height() == depth->height() && stencil->sampleCount() == depth->sampleCount() &&
                              stencil->textureType() == depth->textureType();
        // Once shared, both textures return the same storage, which the replay takes as the sign
        // to attach them as one. A stencil texture that already lives in another depth texture no
        // longer has stencil storage of its own, so it is refused here.
        if (pairable)
            stencil->shareStorage(depth->storage());
        else
        {
            MetalMessage("render pass: stencil texture \"%s\" beside another depth texture is refused", stencil->label().c_str());
            // The pass goes ahead without a stencil attachment instead of failing as a whole.
            pass.stencilAttachment.texture = Ref<Texture>();
        }
    }
    for (auto& a : pass.colorAttachments)
        keep(a.texture.get()), keep(a.resolveTexture.get());
    keep(pass.depthAttachment.texture.get());
    keep(pass.stencilAttachment.texture.get());
    m_Passes.push_back(pass);
    Ref<RenderCommandEncoder> encoder(new RenderCommandEncoder(this));
    // A shared cell that holds null while commands are recorded. ReplayRenderPassBegin fills it,
    // and the closures for viewport, scissor and end look through the same cell when they run.
    encoder->m_Pass = std::make_shared<MetalRenderPassGL*>(nullptr);
    record([pass, state = encoder->m_Pass]() { ReplayRenderPassBegin(pass, *state); });
    m_OpenEncoder = encoder;
    return encoder;
}

Ref<BlitCommandEncoder> CommandBuffer::blitCommandEncoder()
{
    // Blits need no begin or end in GL; each copy records its own closure, so this just claims the
    // command buffer's single open encoder.
    if (!beginEncoder())
        return Ref<BlitCommandEncoder>();
    Ref<BlitCommandEncoder> encoder(new BlitCommandEncoder(this));
    m_OpenEncoder = encoder;
    return encoder;
}

bool CommandBuffer::beginEncoder()
{
    if (status() != CommandBufferStatusNotEnqueued)
    {
        MetalMessage("command buffer already committed: no encoder");
        return false;
    }
    // One encoder may be open at a time. Ending the old one here records its closing commands
    // before any of the new encoder's, so the passes do not interleave.
    if (m_OpenEncoder)
    {
        MetalMessage("an encoder of this command buffer is still open: ended first");
        m_OpenEncoder->endEncoding();
    }
    return true;
}

void CommandEncoder::endEncoding()
{
    if (m_Ended)
        return;
    // Set before onEnd, so that the end is recorded once even if this is called again.
    m_Ended = true;
    onEnd();
    // This stays the last step: the command buffer may hold the last reference, and dropping it
    // can destroy this encoder.
    if (m_Buffer->m_OpenEncoder.get() == this)
        m_Buffer->m_OpenEncoder = Ref<CommandEncoder>();
}

RenderCommandEncoder::RenderCommandEncoder(CommandBuffer* buffer) : CommandEncoder(buffer), m_State(std::make_unique<MetalDrawState>()) {}
RenderCommandEncoder::~RenderCommandEncoder() = default;

void RenderCommandEncoder::onEnd()
{
    // The cell is looked at when this runs, not now, since the begin has not been replayed yet.
    m_Buffer->record([state = m_Pass]() {
        if (*state != nullptr)
            ReplayRenderPassEnd(*state);
    });
}

void RenderCommandEncoder::setViewport(const Viewport& viewport)
{
    // Ignored once the encoder has ended. The fbo test at replay keeps a skipped pass from
    // changing the viewport.
    if (!m_Ended)
        m_Buffer->record([viewport, state = m_Pass]() {
            if (*state != nullptr && (*state)->fbo != 0)
                ApplyViewportGL(**state, viewport);
        });
}

void RenderCommandEncoder::setScissorRect(const ScissorRect& rect)
{
    // Works like setViewport; the flip for multisampled passes is left to replay because
    // flipHeight is not known until the begin has run.
    if (!m_Ended)
        m_Buffer->record([rect, state = m_Pass]() {
            if (*state != nullptr && (*state)->fbo != 0)
                ApplyScissorGL(**state, rect);
        });
}

void BlitCommandEncoder::copyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, Origin sourceOrigin,
                                         Size size, Texture* destination, uint32_t destinationSlice, uint32_t destinationLevel,
                                         Origin destinationOrigin)
{
    // One size serves both sides, as nothing is scaled, and each side is checked against its own
    // level.
    const Region from{sourceOrigin, size}, to{destinationOrigin, size};
    if (m_Ended || source == nullptr || destination == nullptr ||
        !MetalCheckRegion(*source, from, sourceLevel, sourceSlice, "copyFromTexture") ||
        !MetalCheckRegion(*destination, to, destinationLevel, destinationSlice, "copyFromTexture"))
        return;
    // GL copies the raw bits without converting, so the block sizes must agree but not the
    // formats: R32Float to RGBA8Unorm passes with 4 bytes each.
    if (source->storage()->format->bytesPerBlock != destination->storage()->format->bytesPerBlock ||
        source->sampleCount() != destination->sampleCount())
    {
        MetalMessage("copyFromTexture: pixel formats %u and %u do not match", source->pixelFormat(), destination->pixelFormat());
        return;
    }
    m_Buffer->keep(source);
    m_Buffer->keep(destination);
    // GL uses one coordinate for planes, layers and cube faces, so it is the origin's z for a 3D
    // texture and the slice for the others.
    auto z = [](const Texture* t, uint32_t slice, uint32_t originZ) {
        return static_cast<GLint>(t->textureType() == TextureType3D ? originZ : slice);
    };
    const GLint sz = z(source, sourceSlice, sourceOrigin.z), dz = z(destination, destinationSlice, destinationOrigin.z);
    // Multisampled textures hold their rows bottom-up (see MetalRenderPassGL).
    auto row = [&size](const Texture* t, uint32_t level, uint32_t y) {
        // Rows counted from the top are turned into rows from the bottom: in a texture 720 high, y
        // 100 with height 200 becomes 420. The sample counts were found equal, so both sides flip
        // or neither does, and the image keeps its direction.
        return static_cast<GLint>(t->sampleCount() > 1 ? MetalLevelSize(t->height(), level) - y - size.height : y);
    };
    const GLint sy = row(source, sourceLevel, sourceOrigin.y), dy = row(destination, destinationLevel, destinationOrigin.y);
    // Holds shared ownership of both storages, so the copy works on the GL textures the two had
    // when it was recorded, even if one is given another storage later.
    m_Buffer->record([src = source->storage(), dst = destination->storage(), sourceLevel, destinationLevel, sourceOrigin,
                      destinationOrigin, size, sz, dz, sy, dy]() {
        GetMetalGL().CopyImageSubData(src->name, src->target, static_cast<GLint>(sourceLevel), static_cast<GLint>(sourceOrigin.x),
                                      sy, sz, dst->name, dst->target,
                                      static_cast<GLint>(destinationLevel), static_cast<GLint>(destinationOrigin.x),
                                      dy, dz, static_cast<GLsizei>(size.width),
                                      static_cast<GLsizei>(size.height), static_cast<GLsizei>(size.depth));
    });
}

void BlitCommandEncoder::copyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, Origin sourceOrigin,
                                         Size size, Buffer* destination, size_t destinationOffset, size_t bytesPerRow,
                                         size_t bytesPerImage)
{
    const Region from{sourceOrigin, size};
    if (m_Ended || source == nullptr || destination == nullptr ||
        !MetalCheckRead(*source, bytesPerRow, bytesPerImage, from, sourceLevel, sourceSlice, "copyFromTexture"))
        return;
    const size_t rowBytes = MetalRowBytes(*FindMetalGLFormat(source->pixelFormat()), size.width);
    // Bytes from the first to the last one written, with no padding at the end: one plane of 4
    // rows with 40 bytes each and a stride of 256 needs 256 * 3 + 40 = 808.
    const size_t need = bytesPerImage * (size.depth - 1) + bytesPerRow * (size.height - 1) + rowBytes;
    // The offset is tested first so that the subtraction cannot wrap.
    if (destinationOffset > destination->length() || need > destination->length() - destinationOffset)
    {
        MetalMessage("copyFromTexture: %zu bytes at offset %zu do not fit a buffer of %zu", need, destinationOffset,
                     destination->length());
        return;
    }
    // The closure holds plain pointers, so these two calls are what keeps the texture and the
    // buffer alive until the replay.
    m_Buffer->keep(source);
    m_Buffer->keep(destination);
    m_Buffer->record([source, sourceSlice, sourceLevel, from, destination, destinationOffset, bytesPerRow, bytesPerImage]() {
        // The buffer's address is asked for at replay, when the bytes are really written; they are
        // not there yet when this method returns.
        ReadTextureGL(*source, static_cast<uint8_t*>(destination->contents()) + destinationOffset, bytesPerRow, bytesPerImage,
                      from, sourceLevel, sourceSlice);
    });
}

void BlitCommandEncoder::generateMipmapsForTexture(Texture* texture)
{
    if (m_Ended || texture == nullptr)
        return;
    m_Buffer->keep(texture);
    m_Buffer->record([storage = texture->storage()]() {
        const MetalGL& gl = GetMetalGL();
        gl.BindTexture(storage->target, storage->name);
        // Works on the whole bound texture, filling the smaller levels from level 0, so level 0
        // must have been written by commands that run before this one.
        gl.GenerateMipmap(storage->target);
        gl.BindTexture(storage->target, 0);
        if (GLenum error = gl.GetError(); error != GL_NO_ERROR)
            MetalMessage("generateMipmaps: GL error 0x%04X", error);
    });
}
}  // namespace plat::mtl
