/*
 * Computes small textures texel by texel and hands their IDs to the device and the table of
 * defaults per dimension. InitializeBuiltinTextures drives the work: the Make functions create
 * hidden texture objects and return instance IDs, which s_Refs keeps. Later uses turn those IDs
 * back into objects through Resolve, so a texture that could not be built reads as null or ID 0.
 * Defaults are registered before the property values that use them, and the device slots are
 * filled last.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureIds.h"

namespace
{
constexpr int kFormatR16 = 9;
bool s_Done;

struct BuiltinRefs
{
    int32_t normalMap, white, black, randomRotation, red, grey, grayscaleRamp, halo, attenuation, blackCube, default2D, default3D,
        defaultCube, ditherMask2D, ditherMask3D, nhxRoughness;
};
BuiltinRefs s_Refs;
TexturePropertyValue s_DefaultTexEnvs[6];

// Built-ins sample without anisotropy; the texture's settings record is written in place.
void SetNoAniso(Texture& texture)
{
    const_cast<GLTextureSettings&>(texture.GetSettings()).m_Aniso = 0;
    texture.ApplySettings();
}

// Looks the object up on each call; the dynamic_cast gives null for an ID that belongs to another
// type.
template<class T>
T* Resolve(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(Object::IDToPointer(instanceID)) : nullptr;
}

TextureID IDOf(int32_t instanceID)
{
    Texture* texture = Resolve<Texture>(instanceID);
    return texture != nullptr ? texture->GetTextureID() : 0;
}

int DimensionOf(int32_t instanceID)
{
    Texture* texture = Resolve<Texture>(instanceID);
    return texture != nullptr ? texture->GetDimension() : 0;
}

uint8_t ToByte(float v)
{
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint8_t>(std::floor(v * 255.0f + 0.5f));
}

typedef void (*FillFunction)(uint8_t* texel, int x, int y, int width, int height, int format, const void* context);

// Copies four bytes whatever the format, so it suits only four-byte texels.
void FillConstant(uint8_t* texel, int, int, int, int, int, const void* context) { std::memcpy(texel, context, 4); }

// Xorshift generator with a fixed start state, so each initialisation makes the same noise. An
// all-zero state would yield nothing but zeros.
struct XorShift128
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

// Stores a random 2x2 rotation as cos, -sin, sin, cos, each moved from -1..1 to 0..1; angle 0
// gives 255, 128, 128, 255. The context is the generator itself, advanced once per texel, so the
// pattern depends on the order in which Make2D visits texels.
void FillRandomRotation(uint8_t* texel, int, int, int, int, int, const void* context)
{
    XorShift128& random = *static_cast<XorShift128*>(const_cast<void*>(context));
    const float angle = static_cast<float>(random.Next() & 0x7FFFFF) / 8388607.0f * 6.2831853f;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    texel[0] = ToByte(c * 0.5f + 0.5f);
    texel[1] = ToByte(0.5f - s * 0.5f);
    texel[2] = ToByte(s * 0.5f + 0.5f);
    texel[3] = texel[0];
}

// memset keeps the low byte of x, so a width of 256 gives each grey level one column.
void FillRamp(uint8_t* texel, int x, int, int, int, int, const void*)
{
    std::memset(texel, x, 4);
}

void FillHalo(uint8_t* texel, int x, int y, int width, int height, int, const void*)
{
    const float hw = static_cast<float>(width / 2);
    const float hh = static_cast<float>(height / 2);
    // The half-texel shift puts the centre between the two middle texels: at width 64, x = 31 and
    // x = 32 give -0.5/32 and 0.5/32, which keeps the halo symmetric.
    const float dx = (static_cast<float>(x) - hw + 0.5f) / hw;
    const float dy = (static_cast<float>(y) - hh + 0.5f) / hh;
    const float r2 = dx * dx + dy * dy;
    // Corners lie outside the unit circle (r2 is about 1.94 at 0, 0); without the test a negative
    // value would be converted to an unsigned byte.
    texel[0] = r2 > 1.0f ? 0 : static_cast<uint8_t>(std::floor((1.0f - r2) * 255.0f + 0.5f));
}

// Does not clamp, so v must already be within 0..1.
void StoreUnit(uint8_t* texel, int format, float v)
{
    if (format == kFormatR16)
    {
        const uint16_t value = static_cast<uint16_t>(std::floor(v * 65535.0f + 0.5f));
        std::memcpy(texel, &value, 2);
    }
    else
        texel[0] = static_cast<uint8_t>(std::floor(v * 255.0f + 0.5f));
}

void FillAttenuation(uint8_t* texel, int x, int, int width, int, int format, const void*)
{
    StoreUnit(texel, format, LightAttenuationFalloff(static_cast<float>(x) / static_cast<float>(width)));
}

// The sRGB curve up to 1 and a plain power above it; the exact test for 1 keeps full intensity
// free of pow rounding.
float LinearToGamma(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    if (v <= 0.0031308f)
        return 12.92f * v;
    if (v < 1.0f)
        return 1.055f * std::pow(v, 0.4166667f) - 0.055f;
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 0.45454547f);
}

// Tabulates a scaled power lobe, nh to the power p: the column chooses nh and the row chooses r,
// which sets p.
void FillNHxRoughness(uint8_t* texel, int x, int y, int, int, int format, const void*)
{
    const float nh = std::pow(static_cast<float>(x) / 255.0f, 0.25f);
    const float r = static_cast<float>(y) / (64.0f - 0.5f);
    // The logarithm's argument stays between 0.03 and 0.998, so it never yields 0 to divide by.
    // Its negative sign disappears when l is squared: row 0 gives p near 3 million, row 63 about
    // 1.1.
    const float l = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
    const float p = l * l * 0.25f;
    float v = (p + 2.0f) / 6.2831853f * std::pow(nh, p) / 445.72195f;
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    v = LinearToGamma(v);
    // In the last column nh is 1, so the power is 1 for any p and the lowest rows would stay at
    // full brightness. Rows 0 to 3 are scaled down instead, row 0 to nothing and row 1 to about
    // 0.315.
    if (x == 255 && r <= 0.05f)
        v *= r / 0.05f;
    StoreUnit(texel, format, v);
}

void MakeDitherPatterns(uint8_t out[256])
{
    // Ranks 0 to 7 cover one half of a 4x4 checkerboard. The 9s fill the other half and are never
    // below i, so they light up only in the inverted patterns.
    const int order[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 16; ++j)
        {
            // Pattern i lights i texels and pattern 15 - i is its exact inverse: for i = 3,
            // pattern 3 has 3 lit texels and pattern 12 has 13. The count rises from 0 to 16,
            // stepping from 7 straight to 9.
            out[16 * i + j] = order[j] < i ? 255 : 0;
            out[16 * (15 - i) + j] = order[j] >= i ? 255 : 0;
        }
}

// With a width of 4 the index walks all 256 pattern bytes, stacking the sixteen patterns down the
// strip; the volume takes the same bytes as depth slices.
void FillDither(uint8_t* texel, int x, int y, int width, int, int, const void* context)
{
    texel[0] = static_cast<const uint8_t*>(context)[y * width + x];
}

// Returns the instance ID, or 0 after destroying the object when its storage could not be set up.
// The fill writes the top level only; smaller levels are derived from it when mips is set.
int32_t Make2D(const char* name, int width, int height, int format, FillFunction fill, const void* context, int colorSpace, bool mips)
{
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    texture->SetHideFlags(kHideFlagsHideAndDontSave);
    if (!texture->InitTexture(width, height, format, mips ? Texture2D::kMipChain : 0u, 1, -1, nullptr))
    {
        DestroyObjectLowLevel(texture);
        return 0;
    }
    texture->SetColorSpace(colorSpace);
    texture->SetName(name);
    SetNoAniso(*texture);
    texture->UnshareTextureData();
    const uint32_t bpp = GetBytesFromTextureFormat(format);
    uint8_t* data = texture->GetSharedData()->GetData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            fill(data + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * bpp, x, y, width, height, format, context);
    if (mips)
        texture->UpdateImageDataAndMipMaps();
    else
        texture->UpdateImageData();
    return texture->GetInstanceID();
}

// One RGBA32 texel per face, all six alike; GetImageSize is the distance in the data from one face
// to the next.
int32_t MakeCube(const char* name, const uint8_t color[4])
{
    Cubemap* cube = NewObjectWithInstanceID<Cubemap>(kMemTexture);
    cube->SetHideFlags(kHideFlagsHideAndDontSave);
    if (!cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, -1, nullptr))
    {
        DestroyObjectLowLevel(cube);
        return 0;
    }
    cube->SetColorSpace(1);
    cube->SetName(name);
    cube->UnshareTextureData();
    SharedTextureData* data = cube->GetSharedData();
    for (int face = 0; face < 6; ++face)
        std::memcpy(data->GetData() + static_cast<size_t>(data->GetImageSize()) * static_cast<size_t>(face), color, 4);
    cube->UpdateImageData();
    cube->SetWrapMode(1);
    cube->ApplySettings();
    return cube->GetInstanceID();
}

// The copy relies on size matching the volume: 4 * 4 * 16 one-byte texels make 256 for the dither
// mask.
int32_t Make3D(const char* name, int width, int height, int depth, int format, const uint8_t* bytes, size_t size, int colorSpace)
{
    Texture3D* volume = NewObjectWithInstanceID<Texture3D>(kMemTexture);
    volume->SetHideFlags(kHideFlagsHideAndDontSave);
    if (!volume->InitTexture(width, height, depth, format, false))
    {
        DestroyObjectLowLevel(volume);
        return 0;
    }
    volume->SetColorSpace(colorSpace);
    volume->SetName(name);
    std::memcpy(volume->GetData(), bytes, size);
    volume->Apply(false);
    return volume->GetInstanceID();
}

void Clamp(int32_t instanceID)
{
    if (Texture* texture = Resolve<Texture>(instanceID))
        texture->SetWrapMode(1);
}

// Dither texels are either 0 or 255, and blending neighbours would produce values in between.
void PointAndNoAniso(int32_t instanceID)
{
    if (Texture* texture = Resolve<Texture>(instanceID))
    {
        texture->SetFilterMode(0);
        SetNoAniso(*texture);
    }
}

void SetBuiltinTexEnvTextures()
{
    if (!IsGfxDevice())
        return;
    // The position in this list is the device's texture slot, so the order must not change on its
    // own. A missing texture puts ID 0 and dimension 0 in its slot.
    const int32_t order[20] = {s_Refs.white,         s_Refs.black,         s_Refs.red,          s_Refs.grey,         s_Refs.grey,
                               s_Refs.grayscaleRamp, s_Refs.grayscaleRamp, s_Refs.normalMap,    s_Refs.blackCube,    s_Refs.black,
                               s_Refs.black,         s_Refs.black,         s_Refs.black,        s_Refs.black,        s_Refs.black,
                               s_Refs.ditherMask3D,  s_Refs.ditherMask2D,  s_Refs.randomRotation, s_Refs.nhxRoughness, s_Refs.blackCube};
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int i = 0; i < 20; ++i)
    {
        values.GetTexEnv(i).values[0] = IDOf(order[i]);
        values.GetTexEnv(i).values[1] = DimensionOf(order[i]);
    }
}
}

// For example, x = 0 gives 1, x = 0.5 gives 1 / 13.5 or about 0.074, and x = 0.82 gives half of 1
// / 21.5, about 0.023.
float LightAttenuationFalloff(float x)
{
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (!(x >= 0.64000005f))
        return a;
    if (x > 1.0f)
        return 0.0f;
    return a * (1.0f - (x - 0.64000005f) / 0.35999995f);
}

void InitializeBuiltinTextures()
{
    if (s_Done)
        return;
    // Set before the work, so a texture that fails to build is not tried again until
    // CleanupBuiltinTextures clears the flag.
    s_Done = true;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const int unitFormat = caps.supportsTextureFormat[kFormatR16] ? kFormatR16 : kTexFormatAlpha8;

    const uint8_t normal[4] = {127, 127, 255, 127}, white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 0}, red[4] = {255, 0, 0, 0},
                  grey[4] = {127, 127, 127, 127}, mid[4] = {128, 128, 128, 128};
    // Colour space 0 goes to textures that hold data, such as normals, noise and masks; the plain
    // colours take 1.
    s_Refs.normalMap = Make2D("PalvoNormalMap", 4, 4, kTexFormatRGBA32, &FillConstant, normal, 0, false);
    s_Refs.white = Make2D("PalvoWhite", 4, 4, kTexFormatRGBA32, &FillConstant, white, 1, false);
    s_Refs.black = Make2D("PalvoBlack", 4, 4, kTexFormatRGBA32, &FillConstant, black, 1, false);
    XorShift128 random;
    s_Refs.randomRotation = Make2D("PalvoRandomRotation", 16, 16, kTexFormatRGBA32, &FillRandomRotation, &random, 0, false);
    s_Refs.red = Make2D("PalvoRed", 4, 4, kTexFormatRGBA32, &FillConstant, red, 1, true);
    s_Refs.grey = Make2D("PalvoGrey", 4, 4, kTexFormatRGBA32, &FillConstant, grey, 1, false);
    s_Refs.grayscaleRamp = Make2D("PalvoGrayscaleRamp", 256, 2, kTexFormatRGBA32, &FillRamp, nullptr, 0, false);
    Clamp(s_Refs.grayscaleRamp);
    s_Refs.halo = Make2D("PalvoHalo", 64, 64, kTexFormatAlpha8, &FillHalo, nullptr, 0, false);
    Clamp(s_Refs.halo);
    s_Refs.attenuation = Make2D("PalvoAttenuation", 1024, 1, unitFormat, &FillAttenuation, nullptr, 0, false);
    Clamp(s_Refs.attenuation);
    s_Refs.blackCube = MakeCube("PalvoBlackCube", black);

    s_Refs.default2D = Make2D("PalvoDefault2D", 16, 16, kTexFormatRGBA32, &FillConstant, mid, 1, false);
    SetDefaultTextureIdForDimension(kTexDim2D, IDOf(s_Refs.default2D));
    if (caps.has3DTextures)
        s_Refs.default3D = Make3D("PalvoDefault3D", 1, 1, 1, kTexFormatRGBA32, mid, 4, 1);
    SetDefaultTextureIdForDimension(kTexDim3D, IDOf(s_Refs.default3D));
    s_Refs.defaultCube = MakeCube("PalvoDefaultCube", mid);
    SetDefaultTextureIdForDimension(kTexDimCube, IDOf(s_Refs.defaultCube));
    const FastPropertyName defaultName{FastPropertyName::FromString("default TexEnvs")};
    // Needs the 2D, volume and cube defaults registered above. The one for dimension 5 is
    // registered only after this loop, which is why entry 5 has no texture.
    for (int dimension = 0; dimension < 6; ++dimension)
    {
        TexturePropertyValue& value = s_DefaultTexEnvs[dimension];
        std::memset(&value, 0, sizeof(value));
        value.requiredDimension = 5;
        value.defaultName = -1;
        value.scaleOffset = value.texelSizeOffset = value.hdrOffset = -1;
        TexturePropertyValue::SetTexture(value, GetDefaultTextureIdForDimension(dimension), dimension, defaultName.index);
    }

    uint8_t dither[256];
    MakeDitherPatterns(dither);
    s_Refs.ditherMask2D = Make2D("PalvoDitherMask2D", 4, 64, kTexFormatAlpha8, &FillDither, dither, 0, false);
    PointAndNoAniso(s_Refs.ditherMask2D);
    if (caps.has3DTextures)
    {
        s_Refs.ditherMask3D = Make3D("PalvoDitherMask3D", 4, 4, 16, kTexFormatAlpha8, dither, sizeof(dither), 0);
        PointAndNoAniso(s_Refs.ditherMask3D);
    }
    s_Refs.nhxRoughness = Make2D("PalvoNHxRoughness", 256, 64, unitFormat, &FillNHxRoughness, nullptr, 0, false);
    Clamp(s_Refs.nhxRoughness);
    SetDefaultTextureIdForDimension(5, IDOf(s_Refs.default2D));

    SetBuiltinTexEnvTextures();
}

void CleanupBuiltinTextures()
{
    s_Refs = BuiltinRefs();
    std::memset(s_DefaultTexEnvs, 0, sizeof(s_DefaultTexEnvs));
    for (int dimension = 0; dimension < 6; ++dimension)
        SetDefaultTextureIdForDimension(dimension, 0);
    s_Done = false;
}

// These getters return null before initialisation, after cleanup and when the texture could not be
// made.
Texture2D* GetBuiltinWhiteTexture() { return Resolve<Texture2D>(s_Refs.white); }
Texture2D* GetBuiltinBlackTexture() { return Resolve<Texture2D>(s_Refs.black); }
Texture2D* GetBuiltinAttenuationTexture() { return Resolve<Texture2D>(s_Refs.attenuation); }
Texture2D* GetBuiltinHaloTexture() { return Resolve<Texture2D>(s_Refs.halo); }
Cubemap* GetBuiltinBlackCubeTexture() { return Resolve<Cubemap>(s_Refs.blackCube); }
TextureID GetBuiltinBlackTextureID() { return IDOf(s_Refs.black); }
TextureID GetBuiltinBlackCubeTextureID() { return IDOf(s_Refs.blackCube); }
TextureID GetDefaultTextureID(int dimension) { return GetDefaultTextureIdForDimension(dimension); }

const TexturePropertyValue& GetDefaultTexEnv(int dimension)
{
    // Static because callers receive a reference to it for dimensions outside 0 to 5.
    static TexturePropertyValue none = {0, 0, 5, -1, -1, -1, -1};
    return dimension >= 0 && dimension < 6 ? s_DefaultTexEnvs[dimension] : none;
}
