/*
 * Builds a table of GL format rows from the device's capabilities, then creates, fills, configures
 * and deletes textures and samplers from it. Engine, render-texture and depth formats are first
 * reduced to a row number, and the row's flags choose between immutable storage, compressed and
 * plain GL calls. Allocation, region upload and mip generation bind the texture themselves and put
 * back the binding recorded in api.state. Level upload, parameter, swizzle and sparse calls take
 * no texture name and act on whatever is bound, so the caller must bind first. The table has to be
 * built before a row is read.
 */
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/GfxDeviceGLES/EnumTablesGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Engine texture format 0-61 -> row.
const uint8_t kTextureFormatRow[62] = {
    0,  13, 18, 1,  3,  9,  25, 15, 5,  14,  // 0-9
    33, 35, 37, 17, 7,  19, 20, 21, 22, 23,  // 10-19
    25, 0,  0,  24, 0,  0,  0,  0,  0,  0,   // 20-29
    39, 43, 41, 45, 49, 47, 48, 0,  0,  0,   // 30-39
    0,  57, 58, 59, 60, 51, 53, 55, 61, 63,  // 40-49
    65, 67, 69, 71, 61, 63, 65, 67, 69, 71,  // 50-59
    0,  0,                                   // 60-61
};

// Render-texture format 0-21 -> row; depth formats and the default format resolve earlier.
const uint8_t kRenderTextureFormatRow[22] = {3, 0, 21, 0, 15, 17, 16, 0, 11, 0, 0, 25, 23, 20, 22, 19, 12, 28, 27, 26, 7, 0};

// The sRGB twin of each row.
int SRGBTwin(int row)
{
    // Rows without a case, such as the float, integer and depth rows, come back unchanged, so an
    // sRGB request on them is silently linear. The twins themselves have no case either, which
    // makes a second call harmless: 3 gives 4, and 4 stays 4.
    switch (row)
    {
        case 1: return 2;
        case 3: return 4;
        case 5: return 6;
        case 7: return 8;
        case 9: return 10;
        case 33: return 34;
        case 35: return 36;
        case 37: return 38;
        case 39: return 40;
        case 41: return 42;
        case 43: return 44;
        case 45: return 46;
        case 49: return 50;
        case 51: return 52;
        case 53: return 54;
        case 55: return 56;
        case 61: return 62;
        case 63: return 64;
        case 65: return 66;
        case 67: return 68;
        case 69: return 70;
        case 71: return 72;
        default: return row;
    }
}

// Each entry lists what the shader's red, green, blue and alpha read from the stored texel. Kind 6
// swaps red and blue, for BGRA bytes stored as RGBA; kind 7 returns stored red as alpha with black
// colour, for alpha-only data kept in a red texture.
const GLint kSwizzles[9][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE}, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE},
};

GLenum Target(const ApiWrapperGLES& api, int dimension) { return TextureTargetGLES(*api.enums, dimension); }

// Needed by the glTexImage calls, because rows such as 1 and 3 hold sized formats even on ES 2.0;
// row 3 is then passed as GL_RGBA rather than GL_RGBA8. The glTexStorage calls bypass this and
// take desc.internalFormat, as they accept sized formats.
GLenum UploadInternalFormat(const FormatDescGLES& desc)
{
    // ES 2.0 takes unsized formats: the external format doubles as the internal one.
    return IsLevelES2(GetGraphicsCaps().gles.level) ? desc.externalFormat : desc.internalFormat;
}

// Wrap, filters and anisotropy, as textures and sampler objects both take them.
template <typename SetParameter>
void SetSampling(SetParameter set, int filter, int wrap, int anisotropy, bool hasMips)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const GLint wrapMode = static_cast<GLint>(WrapModeGLES(wrap));
    set(GL_TEXTURE_WRAP_S, wrapMode);
    set(GL_TEXTURE_WRAP_T, wrapMode);
    // The R coordinate exists just for volume textures; without them the enum would raise a GL
    // error.
    if (caps.has3DTextures)
        set(GL_TEXTURE_WRAP_R, wrapMode);
    set(GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilterGLES(filter)));
    set(GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilterGLES(hasMips, filter)));
    // Zero or a negative value leaves the object's current anisotropy as it is rather than
    // resetting it. Larger requests are capped: 16 on a device with a maximum of 8 sets 8.
    if (anisotropy > 0 && caps.hasAnisotropicFiltering)
        set(GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisotropy));
}

// The smallest edge a mip level may have in this format, which AllocateTextureGLES uses to cut the
// end off the chain. PVRTC at 2 bits per pixel needs 16; at 4 bits it needs 8 in 2D and 16
// elsewhere. Rows flagged as 4x4 blocks need 4, and the rest, including S3TC and ASTC, which lack
// that flag, keep 1.
int MinimumEdge(int row, int dimension, uint32_t flags)
{
    if (row == 39 || row == 40 || row == 43 || row == 44)
        return 16;
    if (row == 41 || row == 42 || row == 45 || row == 46)
        return dimension == kTexDim2D ? 8 : 16;
    return (flags & kFormatBlock4x4) != 0 ? 4 : 1;
}
}

void BuildFormatTableGLES(const GraphicsCapabilities& caps, FormatDescGLES rows[kFormatRowCountGLES])
{
    const GraphicsCapabilitiesGLES& g = caps.gles;
    const bool es2 = IsLevelES2(g.level);
    const bool storage = g.hasTextureStorage;
    // ES 2.0 without texture storage needs unsized internal formats; with storage, sized ones are
    // required there too.
    const bool sized = !es2 || storage;
    // Put on a row, this flag sends allocation through glTexStorage and level uploads through the
    // Sub calls, so both sides agree on how the texture was made.
    const uint32_t st = storage ? uint32_t(kFormatImmutable) : 0u;
    // The OES half-float enum has a different value from the core one, so the two cannot be
    // interchanged.
    const GLenum half = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const GLenum UB = GL_UNSIGNED_BYTE;
    const bool srgb = g.hasSRGB;

    // Clearing first leaves rows that are not set below, such as row 0, with zero formats and no
    // flags. Unknown engine formats map to row 0.
    for (int i = 0; i < kFormatRowCountGLES; ++i)
        rows[i] = FormatDescGLES{0, 0, 0, 0, 0};
    auto set = [&rows](int row, GLenum internal, GLenum external, GLenum type, uint32_t flags, uint32_t swizzle) {
        rows[row] = FormatDescGLES{internal, external, type, flags, swizzle};
    };

    // Without sRGB support the sRGB rows fall back to the linear format, so lookups still find a
    // usable row but no decoding happens. In the unsized case the external format must equal the
    // internal one, which is why it becomes the sRGB enum as well.
    const GLenum srgbRGB = srgb ? (sized ? GL_SRGB8 : GL_SRGB_EXT) : (sized ? GL_RGB8 : GL_RGB);
    const GLenum srgbRGBExternal = srgb && !sized ? GL_SRGB_EXT : GL_RGB;
    const GLenum srgbRGBA = srgb ? (sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT) : (sized ? GL_RGBA8 : GL_RGBA);
    const GLenum srgbRGBAExternal = srgb && !sized ? GL_SRGB_ALPHA_EXT : GL_RGBA;
    GLenum bgraInternal = sized ? GL_RGBA8 : GL_RGBA;
    GLenum bgraExternal = GL_RGBA;
    // In mode 1 GL takes BGRA bytes directly. Desktop core keeps RGBA8 inside and names BGRA just
    // as the external order, while ES wants a BGRA internal format, sized if storage is used. In
    // other modes the bytes go up as RGBA, and red and blue stay exchanged unless swizzle kind 6
    // is applied.
    if (g.colorSwizzleMode == 1)
    {
        bgraInternal = IsLevelCore(g.level) ? GL_RGBA8 : (storage ? GL_BGRA8_EXT : GL_BGRA_EXT);
        bgraExternal = GL_BGRA_EXT;
    }

    set(1, GL_RGB8, GL_RGB, UB, st, 3);
    set(2, srgbRGB, srgbRGBExternal, UB, st, 3);
    set(3, GL_RGBA8, GL_RGBA, UB, st, 4);
    set(4, srgbRGBA, srgbRGBAExternal, UB, st, 4);
    set(5, GL_RGB8, GL_RGB, UB, st, 5);
    set(6, srgbRGB, srgbRGBExternal, UB, st, 5);
    set(7, bgraInternal, bgraExternal, UB, st, 6);
    set(8, srgbRGBA, bgraExternal, UB, st, 6);
    set(9, GL_RGBA8, GL_RGBA, UB, st, 8);
    set(10, sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT, GL_RGBA, UB, st, 8);
    set(11, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, st, 4);
    set(12, GL_R8, GL_RED, UB, st, 1);
    // In mode 2 alpha-only textures are stored as single-channel red, and swizzle kind 7 brings
    // that channel back as alpha. Otherwise GL's own alpha format is used.
    const bool swizzle = g.colorSwizzleMode == 2;
    set(13, swizzle ? GL_R8 : GL_ALPHA, swizzle ? GL_RED : GL_ALPHA, UB, (!es2 && storage && g.colorSwizzleMode != 0) ? uint32_t(kFormatImmutable) : 0u,
        7);
    set(14, GL_R16, GL_RED, GL_UNSIGNED_SHORT, st, 7);
    set(15, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, st, 3);
    set(16, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, st, 4);
    set(17, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, st, 4);
    set(18, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, st, 6);
    set(19, GL_R16F, GL_RED, half, st | kFormatHalf, 1);
    set(20, GL_RG16F, GL_RG, half, st | kFormatHalf, 2);
    set(21, GL_RGBA16F, GL_RGBA, half, st | kFormatHalf, 4);
    set(22, GL_R32F, GL_RED, GL_FLOAT, st | kFormatFloat, 1);
    set(23, GL_RG32F, GL_RG, GL_FLOAT, st | kFormatFloat, 2);
    set(24, GL_RGB32F, GL_RGB, GL_FLOAT, st | kFormatFloat, 3);
    set(25, GL_RGBA32F, GL_RGBA, GL_FLOAT, st | kFormatFloat, 4);
    set(26, GL_R32I, GL_RED_INTEGER, GL_INT, st | kFormatInteger, 1);
    set(27, GL_RG32I, GL_RG_INTEGER, GL_INT, st | kFormatInteger, 2);
    set(28, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, st | kFormatInteger, 4);
    const GLenum depth16 = g.hasNVDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    set(29, depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, st | kFormatDepth, 4);
    // Without packed depth-stencil, row 30 holds a depth-only format, 24 bits if available and 16
    // otherwise. It keeps both flags, so IsDepthStencilFormatGLES still answers true for it;
    // stencil has its own format in row 31.
    if (g.hasPackedDepthStencil)
        set(30, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, st | kFormatDepth | kFormatStencil, 4);
    else
        set(30, g.hasDepth24 ? GL_DEPTH_COMPONENT24 : depth16, GL_DEPTH_COMPONENT, g.hasDepth24 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            st | kFormatDepth | kFormatStencil, 4);
    set(31, GL_STENCIL_INDEX8, 0, 0, st | kFormatStencil, 4);
    set(32, GL_COVERAGE_COMPONENT4_NV, 0, 0, st, 4);

    // Compressed rows leave external format and type at 0, since the compressed GL calls take a
    // byte size instead.
    const uint32_t compressed = st | kFormatCompressed;
    const bool s3tcSRGB = g.hasSRGBS3TC;
    set(33, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, compressed, 3);
    set(34, s3tcSRGB ? GL_COMPRESSED_SRGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, compressed, 3);
    set(35, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, compressed, 4);
    set(36, s3tcSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, compressed, 4);
    set(37, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, compressed, 4);
    set(38, s3tcSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, compressed, 4);

    const bool pvrtcSRGB = g.hasSRGBPVRTC;
    // The order fixes the row numbers: linear formats land on 39, 41, 43 and 45 and their sRGB
    // twins one above. Index 2, RGBA at 2 bits, becomes rows 43 and 44. MinimumEdge, SRGBTwin and
    // CompressedLevelSizeGLES hard-code these positions, so reordering means changing them too.
    const GLenum pvrtc[4] = {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,
                             GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG};
    const GLenum pvrtcSRGBFormats[4] = {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT,
                                        GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT};
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t swz = i < 2 ? 3 : 4;
        set(39 + 2 * i, pvrtc[i], 0, 0, compressed, swz);
        set(40 + 2 * i, pvrtcSRGB ? pvrtcSRGBFormats[i] : pvrtc[i], 0, 0, compressed, swz);
    }
    set(47, GL_ATC_RGB_AMD, 0, 0, compressed, 3);
    set(48, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, compressed, 4);

    // Where storage is unwanted for ETC, the rows lose the immutable flag and are allocated with
    // glCompressedTexImage2D. The block flag limits their mip chain to levels of at least 4x4. Row
    // 49 carries ETC1 data, which an ETC2 decoder also reads, hence its ETC2 enum outside ES 2.0.
    const uint32_t etc = (g.noTextureStorageForETC ? 0u : st) | kFormatCompressed | kFormatBlock4x4;
    set(49, es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2, 0, 0, etc, 3);
    set(50, GL_COMPRESSED_SRGB8_ETC2, 0, 0, etc, 3);
    set(51, GL_COMPRESSED_RGB8_ETC2, 0, 0, etc, 3);
    set(52, GL_COMPRESSED_SRGB8_ETC2, 0, 0, etc, 3);
    set(53, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, etc, 4);
    set(54, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, etc, 4);
    set(55, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, etc, 4);
    set(56, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, etc, 4);
    set(57, GL_COMPRESSED_R11_EAC, 0, 0, etc, 1);
    set(58, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, etc, 1);
    set(59, GL_COMPRESSED_RG11_EAC, 0, 0, etc, 2);
    set(60, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, etc, 2);

    // Ordered by block edge 4, 5, 6, 8, 10, 12, filling rows 61 to 72 with linear and sRGB
    // alternating. kEdges in CompressedLevelSizeGLES and kASTC in GetFormatRowFromGLFormatGLES
    // rely on the same order.
    const GLenum astc[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR,   GL_COMPRESSED_RGBA_ASTC_6x6_KHR,
                            GL_COMPRESSED_RGBA_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
    const GLenum astcSRGB[6] = {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
                                GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
                                GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
    for (int i = 0; i < 6; ++i)
    {
        set(61 + 2 * i, astc[i], 0, 0, compressed, 4);
        set(62 + 2 * i, astcSRGB[i], 0, 0, compressed, 4);
    }
}

int GetSRGBFormatRowGLES(int row) { return SRGBTwin(row); }

int GetFormatRowGLES(int textureFormat, bool sRGB)
{
    // Formats outside 0-61 give the empty row 0. For example, format 4 gives row 3, or row 4 when
    // sRGB is asked for, and format 12 gives 37 or 38.
    const int row = textureFormat >= 0 && textureFormat < 62 ? kTextureFormatRow[textureFormat] : 0;
    return sRGB ? SRGBTwin(row) : row;
}

const FormatDescGLES& GetFormatDescGLES(const ApiWrapperGLES& api, int textureFormat, bool sRGB)
{
    return FormatRowGLES(*api.enums, GetFormatRowGLES(textureFormat, sRGB));
}

int GetRenderTextureFormatRowGLES(int renderTextureFormat, bool sRGB)
{
    // Render format 0 gives row 3, or 4 with sRGB. Format 2 gives the half-float row 21 either
    // way, because that row has no twin.
    const int row = renderTextureFormat >= 0 && renderTextureFormat < 22 ? kRenderTextureFormatRow[renderTextureFormat] : 0;
    return sRGB ? SRGBTwin(row) : row;
}

const FormatDescGLES& GetRenderTextureFormatDescGLES(const ApiWrapperGLES& api, int renderTextureFormat, bool sRGB)
{
    return FormatRowGLES(*api.enums, GetRenderTextureFormatRowGLES(renderTextureFormat, sRGB));
}

int GetDepthFormatRowGLES(int depthFormat)
{
    // Depth format 0 means no depth buffer and gives the empty row, as do values out of range; 1
    // selects the 16-bit row and 2 the depth-stencil row.
    static const int kRows[3] = {0, 29, 30};
    return depthFormat >= 0 && depthFormat < 3 ? kRows[depthFormat] : 0;
}

// Goes from a GL internal format back to a row. Several rows can share one internal format, so the
// answer need not be the row a texture was created with: GL_RGB8 gives 1 although row 5 holds it
// too, and the ETC2 RGB format gives 51 although row 49 may hold it.
int GetFormatRowFromGLFormatGLES(GLenum f)
{
    switch (f)
    {
        case GL_RGB8: return 1;
        case GL_SRGB8: return 2;
        case GL_SRGB_ALPHA_EXT:
        case GL_SRGB8_ALPHA8: return 4;
        case GL_BGRA8_EXT: return 7;
        case GL_RGB10_A2: return 11;
        case GL_ALPHA:
        case GL_ALPHA8: return 13;
        case GL_ALPHA16: return 14;
        case GL_RGB565: return 15;
        case GL_RGB5_A1: return 16;
        case GL_RGBA4: return 17;
        case GL_R16:
        case GL_R16F: return 19;
        case GL_RG16F: return 20;
        case GL_RGBA16F: return 21;
        case GL_R32F: return 22;
        case GL_RG32F: return 23;
        case GL_RGB32F: return 24;
        case GL_RGBA32F: return 25;
        case GL_DEPTH_COMPONENT16:
        case GL_DEPTH_COMPONENT16_NONLINEAR_NV: return 29;
        // Both share row 30, because BuildFormatTableGLES puts one or the other there depending on
        // the device.
        case GL_DEPTH_COMPONENT24:
        case GL_DEPTH24_STENCIL8: return 30;
        case GL_COMPRESSED_RGB_S3TC_DXT1_EXT: return 33;
        case GL_COMPRESSED_SRGB_S3TC_DXT1_EXT: return 34;
        case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT: return 35;
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT: return 36;
        case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT: return 37;
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT: return 38;
        case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG: return 39;
        case GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT: return 40;
        case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG: return 41;
        case GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT: return 42;
        case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG: return 43;
        case GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT: return 44;
        case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG: return 45;
        case GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT: return 46;
        case GL_ATC_RGB_AMD: return 47;
        case GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD: return 48;
        case GL_ETC1_RGB8_OES: return 49;
        case GL_COMPRESSED_RGB8_ETC2: return 51;
        case GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2: return 53;
        case GL_COMPRESSED_RGBA8_ETC2_EAC: return 55;
        case GL_COMPRESSED_R11_EAC: return 57;
        case GL_COMPRESSED_SIGNED_R11_EAC: return 58;
        case GL_COMPRESSED_RG11_EAC: return 59;
        case GL_COMPRESSED_SIGNED_RG11_EAC: return 60;
        default: break;
    }
    // Linear and sRGB alternate as in the table, so the index is the offset from row 61: entry 3,
    // sRGB 5x5, is row 64.
    static const GLenum kASTC[12] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,          GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,
                                     GL_COMPRESSED_RGBA_ASTC_5x5_KHR,          GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
                                     GL_COMPRESSED_RGBA_ASTC_6x6_KHR,          GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,
                                     GL_COMPRESSED_RGBA_ASTC_8x8_KHR,          GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
                                     GL_COMPRESSED_RGBA_ASTC_10x10_KHR,        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR,
                                     GL_COMPRESSED_RGBA_ASTC_12x12_KHR,        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
    for (int i = 0; i < 12; ++i)
    {
        if (kASTC[i] == f)
            return 61 + i;
    }
    // GL_RGBA8 has no case of its own and gets its row here, as does every format not matched
    // above.
    return 3;
}

// Both bits are required, so plain 16-bit depth and plain stencil rows answer false.
bool IsDepthStencilFormatGLES(const FormatDescGLES& d) { return (d.flags & (kFormatDepth | kFormatStencil)) == (kFormatDepth | kFormatStencil); }
bool IsFloatFormatGLES(const FormatDescGLES& d) { return (d.flags & (kFormatFloat | kFormatHalf)) != 0; }
bool IsIntegerFormatGLES(const FormatDescGLES& d) { return (d.flags & kFormatInteger) != 0; }

// Byte size of one level of one face, for the compressed GL calls, which reject a size that does
// not match the dimensions. Partial blocks count as whole: a 5x5 DXT1 level has 2 x 2 blocks of 8
// bytes, 32 in all. Uncompressed rows give 0.
GLsizei CompressedLevelSizeGLES(int row, int width, int height)
{
    // Shifting a size down for a small mip can reach 0; it still occupies one block.
    const int w = std::max(width, 1), h = std::max(height, 1);
    auto blocks = [w, h](int edge) { return static_cast<GLsizei>(((w + edge - 1) / edge) * ((h + edge - 1) / edge)); };
    if (row == 33 || row == 34 || row == 47 || (row >= 49 && row <= 54) || row == 57 || row == 58)
        return 8 * blocks(4);
    if ((row >= 35 && row <= 38) || row == 48 || row == 55 || row == 56 || row == 59 || row == 60)
        return 16 * blocks(4);
    if (row >= 39 && row <= 46)
    {
        // PVRTC data never covers less than 16x8 texels at 2 bits or 8x8 at 4 bits. A 4x4 level
        // therefore takes 32 bytes in both: 16 x 8 x 2 / 8 or 8 x 8 x 4 / 8. Adding 7 rounds up to
        // whole bytes.
        const bool twoBpp = row <= 40 || row == 43 || row == 44;
        const int bw = twoBpp ? std::max(w, 16) : std::max(w, 8);
        return static_cast<GLsizei>((bw * std::max(h, 8) * (twoBpp ? 2 : 4) + 7) / 8);
    }
    if (row >= 61 && row <= 72)
    {
        // Every ASTC block is 16 bytes whatever its edge, and halving the offset gives a linear
        // row and its twin the same edge. Row 65 is 6x6, so a 16x16 level needs 3 x 3 blocks, 144
        // bytes.
        static const int kEdges[6] = {4, 5, 6, 8, 10, 12};
        return 16 * blocks(kEdges[(row - 61) / 2]);
    }
    return 0;
}

GLuint GenTextureGLES(ApiWrapperGLES& api)
{
    GLuint name = 0;
    api.glGenTextures(1, &name);
    return name;
}

// The caller owns the returned name and releases it with DeleteTextureGLES. The mip count that
// allocation settled on is not passed back here; a caller who needs it has to use
// AllocateTextureGLES.
GLuint CreateTextureGLES(ApiWrapperGLES& api, int dimension, int row, int mipCount, int width, int height, int depth, bool generateMips)
{
    const GLuint texture = GenTextureGLES(api);
    AllocateTextureGLES(api, texture, dimension, row, mipCount, width, height, depth, generateMips);
    return texture;
}

// Gives an existing texture name its storage and returns the number of levels used, which can be
// lower than requested. Later uploads must stay below that number.
int AllocateTextureGLES(ApiWrapperGLES& api, GLuint texture, int dimension, int row, int mipCount, int width, int height, int depth,
                        bool generateMips)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const FormatDescGLES& desc = FormatRowGLES(*api.enums, row);
    if (mipCount >= 2)
    {
        // Drops the levels smaller than the format's minimum edge. If c is 3, a request for 9
        // levels becomes 7, and a request for 2 becomes 1; the result is never below 1.
        const int edge = MinimumEdge(row, dimension, desc.flags);
        const int c = CalculateMipMapCount3D(edge, edge, depth);
        mipCount = c > mipCount ? 1 : mipCount + 1 - c;
    }

    // The recorded unit can be negative, so it is clamped before it indexes the binding arrays.
    const int unit = std::max(api.state.activeUnit, 0);
    const GLuint previousTexture = api.state.unitTexture[unit];
    const int previousDimension = api.state.unitDimension[unit];
    BindTextureGLES(api, texture, dimension);
    const GLenum target = Target(api, dimension);

    // Immutable storage cannot be specified twice; a second glTexStorage call would be a GL error.
    // An already allocated texture is kept as it is, without comparing its size or format with the
    // request, and the early return has to restore the binding too.
    if (caps.gles.hasTextureStorage)
    {
        GLint immutable = 0;
        api.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
        {
            BindTextureGLES(api, previousTexture, previousDimension);
            return mipCount;
        }
    }

    // GL's default minification filter expects mips, so a single-level texture would be incomplete
    // and sample as black. These are starting values, which SetTextureParamsGLES can replace.
    api.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    api.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (caps.gles.hasTextureBaseLevel)
        api.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // Tells GL where the chain ends, so that the levels dropped above do not make the texture
    // incomplete: 7 levels set a maximum level of 6.
    if (caps.hasTextureMaxLevel)
        api.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, mipCount - 1);

    const int faces = dimension == kTexDimCube ? 6 : 1;
    // The six cube face targets are consecutive enums, so adding the face index selects the face;
    // other dimensions use the texture's own target.
    auto faceTarget = [dimension, target](int face) {
        return dimension == kTexDimCube ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : target;
    };
    // One storage call allocates all levels, and all six faces of a cube. The branches after it
    // define level 0 alone, and for cubes they must do so face by face.
    if (desc.flags & kFormatImmutable)
    {
        if (dimension == kTexDim3D)
            api.glTexStorage3D(target, mipCount, desc.internalFormat, width, height, depth);
        else
            api.glTexStorage2D(target, mipCount, desc.internalFormat, width, height);
    }
    else if (desc.flags & kFormatCompressed)
    {
        // Drivers check the size against the dimensions even without data.
        const GLsizei size = CompressedLevelSizeGLES(row, width, height);
        for (int face = 0; face < faces; ++face)
            api.glCompressedTexImage2D(faceTarget(face), 0, desc.internalFormat, width, height, 0, size, nullptr);
    }
    else if (dimension == kTexDim3D)
    {
        api.glTexImage3D(target, 0, static_cast<GLint>(UploadInternalFormat(desc)), width, height, depth, 0, desc.externalFormat, desc.type,
                         nullptr);
    }
    else
    {
        for (int face = 0; face < faces; ++face)
            api.glTexImage2D(faceTarget(face), 0, static_cast<GLint>(UploadInternalFormat(desc)), width, height, 0, desc.externalFormat,
                             desc.type, nullptr);
    }

    // For uncompressed textures without immutable storage, this is what creates the levels above
    // 0. Immutable ones already have them and generate just on request.
    if (generateMips || (mipCount >= 2 && (desc.flags & kFormatImmutable) == 0))
        api.glGenerateMipmap(target);

    BindTextureGLES(api, previousTexture, previousDimension);
    return mipCount;
}

// Fills one whole level of the texture currently bound to the target; it neither binds nor
// restores anything. A negative face means the texture is not a cube. imageSize matters for
// compressed rows alone.
void UploadTextureLevelGLES(ApiWrapperGLES& api, int dimension, int face, int row, int level, int width, int height, int depth,
                            GLsizei imageSize, const void* data)
{
    const FormatDescGLES& desc = FormatRowGLES(*api.enums, row);
    const GLenum target = face >= 0 ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : Target(api, dimension);
    // Respecifying a level of an immutable texture is a GL error, so its contents are replaced
    // through the Sub calls. The other branches define the level and fill it at once, so that
    // level needs no earlier allocation.
    if (desc.flags & kFormatImmutable)
    {
        if (desc.flags & kFormatCompressed)
            api.glCompressedTexSubImage2D(target, level, 0, 0, width, height, desc.internalFormat, imageSize, data);
        else if (dimension == kTexDim3D)
            api.glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, desc.externalFormat, desc.type, data);
        else
            api.glTexSubImage2D(target, level, 0, 0, width, height, desc.externalFormat, desc.type, data);
    }
    else if (desc.flags & kFormatCompressed)
        api.glCompressedTexImage2D(target, level, desc.internalFormat, width, height, 0, imageSize, data);
    else if (dimension == kTexDim3D)
        api.glTexImage3D(target, level, static_cast<GLint>(UploadInternalFormat(desc)), width, height, depth, 0, desc.externalFormat,
                         desc.type, data);
    else
        api.glTexImage2D(target, level, static_cast<GLint>(UploadInternalFormat(desc)), width, height, 0, desc.externalFormat, desc.type,
                         data);
}

// Writes into a level that must already exist, whether its storage is immutable or not. For
// compressed rows the rectangle has to follow the format's block grid, and z and depth count just
// for uncompressed volumes.
void UploadTextureRegionGLES(ApiWrapperGLES& api, GLuint texture, int dimension, int row, int level, int x, int y, int z, int width,
                             int height, int depth, GLsizei imageSize, const void* data)
{
    const FormatDescGLES& desc = FormatRowGLES(*api.enums, row);
    const int unit = std::max(api.state.activeUnit, 0);
    const GLuint previousTexture = api.state.unitTexture[unit];
    const int previousDimension = api.state.unitDimension[unit];
    BindTextureGLES(api, texture, dimension);
    const GLenum target = Target(api, dimension);
    if (desc.flags & kFormatCompressed)
        api.glCompressedTexSubImage2D(target, level, x, y, width, height, desc.internalFormat, imageSize, data);
    else if (dimension == kTexDim3D)
        api.glTexSubImage3D(target, level, x, y, z, width, height, depth, desc.externalFormat, desc.type, data);
    else
        api.glTexSubImage2D(target, level, x, y, width, height, desc.externalFormat, desc.type, data);
    BindTextureGLES(api, previousTexture, previousDimension);
}

// Derives the smaller levels from the base level, so its contents must be uploaded first.
void GenerateMipmapsGLES(ApiWrapperGLES& api, GLuint texture, int dimension)
{
    const int unit = std::max(api.state.activeUnit, 0);
    const GLuint previousTexture = api.state.unitTexture[unit];
    const int previousDimension = api.state.unitDimension[unit];
    BindTextureGLES(api, texture, dimension);
    api.glGenerateMipmap(Target(api, dimension));
    BindTextureGLES(api, previousTexture, previousDimension);
}

void SetTextureParamsGLES(ApiWrapperGLES& api, int dimension, int filter, int wrap, int anisotropy, bool hasMips, int compareMode,
                          float bias, int sRGBDecode)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const GLenum target = Target(api, dimension);
    SetSampling([&api, target](GLenum name, GLint value) { api.glTexParameteri(target, name, value); }, filter, wrap, anisotropy,
                hasMips);
    if (caps.hasMipBias)
        api.glTexParameterf(target, GL_TEXTURE_LOD_BIAS, bias);
    if (caps.hasNativeShadowMaps)
    {
        // 0 turns depth comparison on, passing where the reference is less than or equal to the
        // stored depth, and 1 turns it off. Other values leave the texture's current mode
        // untouched.
        if (compareMode == 0)
        {
            api.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            api.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (compareMode == 1)
            api.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    if (caps.gles.hasSRGBDecode)
    {
        // 1 makes sampling return the stored sRGB values undecoded and 0 restores decoding; other
        // values change nothing.
        if (sRGBDecode == 1)
            api.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
        else if (sRGBDecode == 0)
            api.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GL_DECODE_EXT);
    }
}

void SetTextureSwizzleGLES(ApiWrapperGLES& api, int dimension, int swizzleKind)
{
    const GLenum target = Target(api, dimension);
    const GLint* s = kSwizzles[swizzleKind >= 0 && swizzleKind < 9 ? swizzleKind : 4];  // 4: as stored
    api.glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, s[0]);
    api.glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, s[1]);
    api.glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, s[2]);
    api.glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, s[3]);
}

// Deletes the name and marks the caller's variable as unknown, so a repeated call returns at once.
// Other copies of the name are not updated.
void DeleteTextureGLES(ApiWrapperGLES& api, GLuint& texture)
{
    if (texture == 0 || texture == kUnknownNameGLES)
        return;
    const int previousUnit = api.state.activeUnit;
    const int units = std::min<int>(GetGraphicsCaps().maxTextureUnits, kMaxTextureUnitsGLES);
    // GL may hand the same number out again for a new texture, and a unit record still holding it
    // would then describe the wrong one. Every tracked unit is therefore cleared before the
    // delete.
    for (int unit = 0; unit < units; ++unit)
    {
        if (api.state.unitTexture[unit] == texture)
            BindTextureToUnitGLES(api, unit, 0, api.state.unitDimension[unit]);
    }
    // Clearing other units can move the active one, so the earlier choice is put back, unless it
    // was unknown.
    if (previousUnit >= 0)
        SetActiveTextureGLES(api, previousUnit);
    api.glDeleteTextures(1, &texture);
    texture = kUnknownNameGLES;
}

GLuint CreateSamplerGLES(ApiWrapperGLES& api, int filter, int wrap, int anisotropy)
{
    GLuint sampler = 0;
    api.glGenSamplers(1, &sampler);
    // Passing false for mips gives the sampler a minification filter without mip levels, and while
    // bound it overrides the texture's own filter.
    SetSampling([&api, sampler](GLenum name, GLint value) { api.glSamplerParameteri(sampler, name, value); }, filter, wrap, anisotropy,
                false);
    return sampler;
}

void DeleteSamplerGLES(ApiWrapperGLES& api, GLuint& sampler)
{
    if (sampler == 0 || sampler == kUnknownNameGLES)
        return;
    api.glDeleteSamplers(1, &sampler);
    sampler = kUnknownNameGLES;
}

// Gives the bound texture sparse storage. The tile size is written even on failure, so the caller
// can see it, but sparseLevelsOut is set just on success.
bool CreateSparseTextureGLES(ApiWrapperGLES& api, int dimension, int row, int mipCount, int width, int height, int& tileWidthOut,
                             int& tileHeightOut, int& sparseLevelsOut)
{
    const FormatDescGLES& desc = FormatRowGLES(*api.enums, row);
    const GLenum target = Target(api, dimension);
    GLint tileWidth = 0, tileHeight = 0;
    // Without the extension the page-size queries are invalid enums: the tile stays 0 x 0, which no size fits.
    if (GetGraphicsCaps().hasSparseTextures && api.glGetInternalformativ != nullptr)
    {
        api.glGetInternalformativ(target, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_ARB, 1, &tileWidth);
        api.glGetInternalformativ(target, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_ARB, 1, &tileHeight);
    }
    tileWidthOut = tileWidth;
    tileHeightOut = tileHeight;
    // A tile of -1 accepts any size. Otherwise the size must be a whole number of tiles: with 128,
    // 256 fits and 300 does not. A tile of 0 accepts size 0 alone, which turns real textures away
    // when the query gave nothing.
    auto fits = [](int size, int tile) { return tile == -1 || (tile != 0 ? size % tile == 0 : size == 0); };
    if (!fits(width, tileWidth) || !fits(height, tileHeight))
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; trying to create "
                      "texture of size %ix%i",
                      tileWidth, tileHeight, width, height);
        LogDebugMessage(message, 0, "", 0, kLogError, 0, 0);
        return false;
    }
    // Must come before the storage call, which fixes the texture's layout for good.
    api.glTexParameteri(target, GL_TEXTURE_SPARSE_ARB, 1);
    api.glTexStorage2D(target, mipCount, desc.internalFormat, width, height);
    GLint levels = 0;
    api.glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_ARB, &levels);
    sparseLevelsOut = levels;
    // Levels from this one up form the mip tail, too small for tiles of their own, and GL commits
    // them as a unit. Doing it here lets them be uploaded like ordinary levels. With 4 sparse
    // levels, a 1024-wide texture commits a 64-wide level 4; the clamp keeps narrow sides at 1.
    if (levels < mipCount)
        CommitSparsePageGLES(api, dimension, levels, 0, 0, 0, std::max(width >> levels, 1), std::max(height >> levels, 1), 1, true);
    return true;
}

// Gives a region of the bound texture physical memory or takes it back; contents of a released
// region are lost. Offsets and sizes must be multiples of the tile size, except where the region
// reaches the level's edge. Without the entry point the call does nothing.
void CommitSparsePageGLES(ApiWrapperGLES& api, int dimension, int level, int x, int y, int z, int width, int height, int depth, bool commit)
{
    if (api.glTexPageCommitment == nullptr)
        return;
    api.glTexPageCommitment(Target(api, dimension), level, x, y, z, width, height, depth, commit ? GL_TRUE : GL_FALSE);
}
