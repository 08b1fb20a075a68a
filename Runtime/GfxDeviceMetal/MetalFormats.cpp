#include "Runtime/GfxDeviceMetal/MetalFormats.h"

#include <bit>

#include "Runtime/Textures/TextureFormat.h"

using namespace plat::mtl;

PixelFormat GetMetalTextureFormat(int32_t format, bool srgb, int32_t* uploadFormat)
{
    int32_t upload = format;
    PixelFormat result = PixelFormatInvalid;
    auto pick = [srgb](PixelFormat linear, PixelFormat srgbFormat) { return srgb ? srgbFormat : linear; };
    switch (format)
    {
        case 1: result = PixelFormatA8Unorm; break;
        case 2: result = PixelFormatABGR4Unorm, upload = 13; break;
        case 3: case 5: case 8: result = pick(PixelFormatRGBA8Unorm, PixelFormatRGBA8Unorm_sRGB), upload = 4; break;
        case 4: result = pick(PixelFormatRGBA8Unorm, PixelFormatRGBA8Unorm_sRGB); break;
        case 6: case 20: result = PixelFormatRGBA32Float; break;
        case 7: result = PixelFormatB5G6R5Unorm; break;
        case 9: result = PixelFormatR16Unorm; break;
        case 13: result = PixelFormatABGR4Unorm; break;
        case 14: result = pick(PixelFormatBGRA8Unorm, PixelFormatBGRA8Unorm_sRGB); break;
        case 15: result = PixelFormatR16Float; break;
        case 16: result = PixelFormatRG16Float; break;
        case 17: result = PixelFormatRGBA16Float; break;
        case 18: result = PixelFormatR32Float; break;
        case 19: result = PixelFormatRG32Float; break;
        case 30: result = pick(PixelFormatPVRTC_RGB_2BPP, PixelFormatPVRTC_RGB_2BPP_sRGB); break;
        case 31: result = pick(PixelFormatPVRTC_RGBA_2BPP, PixelFormatPVRTC_RGBA_2BPP_sRGB); break;
        case 32: result = pick(PixelFormatPVRTC_RGB_4BPP, PixelFormatPVRTC_RGB_4BPP_sRGB); break;
        case 33: result = pick(PixelFormatPVRTC_RGBA_4BPP, PixelFormatPVRTC_RGBA_4BPP_sRGB); break;
        case 41: result = PixelFormatEAC_R11Unorm; break;
        case 42: result = PixelFormatEAC_R11Snorm; break;
        case 43: result = PixelFormatEAC_RG11Unorm; break;
        case 44: result = PixelFormatEAC_RG11Snorm; break;
        case 45: result = pick(PixelFormatETC2_RGB8, PixelFormatETC2_RGB8_sRGB); break;
        case 46: result = pick(PixelFormatETC2_RGB8A1, PixelFormatETC2_RGB8A1_sRGB); break;
        case 47: result = pick(PixelFormatEAC_RGBA8, PixelFormatEAC_RGBA8_sRGB); break;
        default:
            if (format >= 48 && format <= 59)
            {
                static const PixelFormat kLinear[] = {PixelFormatASTC_4x4_LDR, PixelFormatASTC_5x5_LDR, PixelFormatASTC_6x6_LDR,
                                                      PixelFormatASTC_8x8_LDR, PixelFormatASTC_10x10_LDR, PixelFormatASTC_12x12_LDR};
                static const PixelFormat kSRGB[] = {PixelFormatASTC_4x4_sRGB, PixelFormatASTC_5x5_sRGB, PixelFormatASTC_6x6_sRGB,
                                                    PixelFormatASTC_8x8_sRGB, PixelFormatASTC_10x10_sRGB, PixelFormatASTC_12x12_sRGB};
                const int block = (format - 48) % 6;  // 48..53 RGB, 54..59 RGBA: the same blocks
                result = srgb ? kSRGB[block] : kLinear[block];
            }
            break;
    }
    if (uploadFormat != nullptr)
        *uploadFormat = upload;
    return result;
}

PixelFormat GetMetalRenderTextureFormat(int32_t colorFormat, bool srgb)
{
    switch (colorFormat)
    {
        case 0: case 20: return srgb ? PixelFormatBGRA8Unorm_sRGB : PixelFormatBGRA8Unorm;
        case 2: return PixelFormatRGBA16Float;
        case 4: return PixelFormatB5G6R5Unorm;
        case 5: return PixelFormatABGR4Unorm;
        case 6: return PixelFormatA1BGR5Unorm;
        case 7: return srgb ? PixelFormatRGBA8Unorm_sRGB : PixelFormatRGBA8Unorm;
        case 8: return PixelFormatRGB10A2Unorm;
        case 9: return PixelFormatRG11B10Float;
        case 11: return PixelFormatRGBA32Float;
        case 12: return PixelFormatRG32Float;
        case 13: return PixelFormatRG16Float;
        case 14: return PixelFormatR32Float;
        case 15: return PixelFormatR16Float;
        case 16: return srgb ? PixelFormatR8Unorm_sRGB : PixelFormatR8Unorm;
        case 17: return PixelFormatRGBA32Uint;
        case 18: return PixelFormatRG32Uint;
        case 19: return PixelFormatR32Uint;
        default: return PixelFormatInvalid;  // 1, 3, 10, 21 and unknown formats
    }
}

int MetalUploadLevelCount(int dimension, int32_t uploadFormat, int mipCount)
{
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
    const uint64_t power = uint64_t(1) << (32 - std::countl_zero(physicalMiB - 1));
    return static_cast<float>(power / 4);
}
