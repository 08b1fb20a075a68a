/*
 * Turns the engine's format numbers into Metal pixel formats and works out two sizes derived from
 * them or from memory. The two format lookups are separate switches over separate numberings, and
 * a number without a match comes back as Invalid rather than as an error. The texture lookup also
 * reports which engine format the data must be in before upload, and that is the format the level
 * count expects. Nothing here keeps state, so the functions can be called in any order.
 */
#include "Runtime/GfxDeviceMetal/MetalFormats.h"

#include <bit>

#include "Runtime/Graphics/TextureFormat.h"

namespace mtl = plat::mtl;

// The upload format starts as the format passed in and is changed by just four cases, so an
// unknown format still reports itself beside an Invalid result. The sRGB flag has no effect on
// formats without an sRGB twin here, such as the float ones.
mtl::PixelFormat GetMetalTextureFormat(int32_t format, bool srgb, int32_t* uploadFormat)
{
    int32_t upload = format;
    mtl::PixelFormat result = mtl::PixelFormatInvalid;
    auto pick = [srgb](mtl::PixelFormat linear, mtl::PixelFormat srgbFormat) { return srgb ? srgbFormat : linear; };
    switch (format)
    {
        case 1: result = mtl::PixelFormatA8Unorm; break;
        // Formats 2 and 13 share one pixel format, so data in format 2 has to be converted to 13
        // before it is uploaded.
        case 2: result = mtl::PixelFormatABGR4Unorm, upload = 13; break;
        // These three go up as format 4, which has the same pixel format; uploading their bytes
        // unconverted would not match four bytes per pixel in RGBA order.
        case 3: case 5: case 8: result = pick(mtl::PixelFormatRGBA8Unorm, mtl::PixelFormatRGBA8Unorm_sRGB), upload = 4; break;
        case 4: result = pick(mtl::PixelFormatRGBA8Unorm, mtl::PixelFormatRGBA8Unorm_sRGB); break;
        case 6: case 20: result = mtl::PixelFormatRGBA32Float; break;
        case 7: result = mtl::PixelFormatB5G6R5Unorm; break;
        case 9: result = mtl::PixelFormatR16Unorm; break;
        case 13: result = mtl::PixelFormatABGR4Unorm; break;
        case 14: result = pick(mtl::PixelFormatBGRA8Unorm, mtl::PixelFormatBGRA8Unorm_sRGB); break;
        case 15: result = mtl::PixelFormatR16Float; break;
        case 16: result = mtl::PixelFormatRG16Float; break;
        case 17: result = mtl::PixelFormatRGBA16Float; break;
        case 18: result = mtl::PixelFormatR32Float; break;
        case 19: result = mtl::PixelFormatRG32Float; break;
        case 30: result = pick(mtl::PixelFormatPVRTC_RGB_2BPP, mtl::PixelFormatPVRTC_RGB_2BPP_sRGB); break;
        case 31: result = pick(mtl::PixelFormatPVRTC_RGBA_2BPP, mtl::PixelFormatPVRTC_RGBA_2BPP_sRGB); break;
        case 32: result = pick(mtl::PixelFormatPVRTC_RGB_4BPP, mtl::PixelFormatPVRTC_RGB_4BPP_sRGB); break;
        case 33: result = pick(mtl::PixelFormatPVRTC_RGBA_4BPP, mtl::PixelFormatPVRTC_RGBA_4BPP_sRGB); break;
        case 41: result = mtl::PixelFormatEAC_R11Unorm; break;
        case 42: result = mtl::PixelFormatEAC_R11Snorm; break;
        case 43: result = mtl::PixelFormatEAC_RG11Unorm; break;
        case 44: result = mtl::PixelFormatEAC_RG11Snorm; break;
        case 45: result = pick(mtl::PixelFormatETC2_RGB8, mtl::PixelFormatETC2_RGB8_sRGB); break;
        case 46: result = pick(mtl::PixelFormatETC2_RGB8A1, mtl::PixelFormatETC2_RGB8A1_sRGB); break;
        case 47: result = pick(mtl::PixelFormatEAC_RGBA8, mtl::PixelFormatEAC_RGBA8_sRGB); break;
        default:
            if (format >= 48 && format <= 59)
            {
                static const mtl::PixelFormat kLinear[] = {mtl::PixelFormatASTC_4x4_LDR, mtl::PixelFormatASTC_5x5_LDR, mtl::PixelFormatASTC_6x6_LDR,
                                                      mtl::PixelFormatASTC_8x8_LDR, mtl::PixelFormatASTC_10x10_LDR, mtl::PixelFormatASTC_12x12_LDR};
                static const mtl::PixelFormat kSRGB[] = {mtl::PixelFormatASTC_4x4_sRGB, mtl::PixelFormatASTC_5x5_sRGB, mtl::PixelFormatASTC_6x6_sRGB,
                                                    mtl::PixelFormatASTC_8x8_sRGB, mtl::PixelFormatASTC_10x10_sRGB, mtl::PixelFormatASTC_12x12_sRGB};
                // For example 56 gives (56 - 48) % 6 = 2, the 6x6 entry, just as 50 does.
                const int block = (format - 48) % 6;  // 48..53 RGB, 54..59 RGBA: the same blocks
                result = srgb ? kSRGB[block] : kLinear[block];
            }
            break;
    }
    if (uploadFormat != nullptr)
        *uploadFormat = upload;
    return result;
}

mtl::PixelFormat GetMetalRenderTextureFormat(int32_t colorFormat, bool srgb)
{
    // These numbers are not texture formats: 4 is a 16-bit format here but RGBA8 in
    // GetMetalTextureFormat. The sRGB flag matters for 0, 20, 7 and 16 and is ignored by the rest.
    switch (colorFormat)
    {
        case 0: case 20: return srgb ? mtl::PixelFormatBGRA8Unorm_sRGB : mtl::PixelFormatBGRA8Unorm;
        case 2: return mtl::PixelFormatRGBA16Float;
        case 4: return mtl::PixelFormatB5G6R5Unorm;
        case 5: return mtl::PixelFormatABGR4Unorm;
        case 6: return mtl::PixelFormatA1BGR5Unorm;
        case 7: return srgb ? mtl::PixelFormatRGBA8Unorm_sRGB : mtl::PixelFormatRGBA8Unorm;
        case 8: return mtl::PixelFormatRGB10A2Unorm;
        case 9: return mtl::PixelFormatRG11B10Float;
        case 11: return mtl::PixelFormatRGBA32Float;
        case 12: return mtl::PixelFormatRG32Float;
        case 13: return mtl::PixelFormatRG16Float;
        case 14: return mtl::PixelFormatR32Float;
        case 15: return mtl::PixelFormatR16Float;
        case 16: return srgb ? mtl::PixelFormatR8Unorm_sRGB : mtl::PixelFormatR8Unorm;
        case 17: return mtl::PixelFormatRGBA32Uint;
        case 18: return mtl::PixelFormatRG32Uint;
        case 19: return mtl::PixelFormatR32Uint;
        default: return mtl::PixelFormatInvalid;  // 1, 3, 10, 21 and unknown formats
    }
}

int MetalUploadLevelCount(int dimension, int32_t uploadFormat, int mipCount)
{
    // `smallest` is the length of a full chain starting at the smallest edge, so smallest - 1
    // levels lie below that edge. For a PVRTC cube with edge 16 that chain has 5 levels: a
    // 256-pixel cube with 9 levels keeps 9 - 4 = 5, from 256 down to 16. A chain too short to lose
    // that many still keeps one level.
    const int edge = dimension == 4 && (uploadFormat == 32 || uploadFormat == 33) ? 16 : GetTextureFormatMinimumMipSize(uploadFormat);
    const int smallest = CalculateMipMapCount3D(edge, edge, 1);
    return mipCount > smallest - 1 ? mipCount - (smallest - 1) : 1;
}

float CalculateMetalVideoMemoryMB(uint32_t physicalMiB)
{
    // 1 and 0 have no next power of two here (the count of leading zeros of 0 is undefined, and 0
    // wraps below): no memory is reported rather than garbage.
    if (physicalMiB <= 1)
        return 0.0f;
    // Subtracting 1 first leaves exact powers as they are: 2048 stays 2048 and reports 512, while
    // 3000 rounds up to 4096 and reports 1024. The shift is done in 64 bits because inputs above
    // 2^31 give 2^32. The division is whole, so an input of 2 reports 0.
    const uint64_t power = uint64_t(1) << (32 - std::countl_zero(physicalMiB - 1));
    return static_cast<float>(power / 4);
}
