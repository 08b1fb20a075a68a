/*
 * Renders into cubemap faces and mips with full-screen quads, to blend two cubes or to build a
 * chain of blurred mips. The public functions fetch a cached material, set it on a CubePassContext
 * and draw face by face through DrawCubeFace. That function clears the context's property sheet
 * after applying it, so values must be set again before each face. ConvolveCubemap alternates
 * between its two textures, because each blurred level is made from the previous one, and then
 * gathers the results in the first.
 */
#include "Runtime/Camera/CubemapPasses.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// The directions to each face's corners: c0 at (0, 0), c1 at (1, 0), c2 at (1, 1), c3 at (0, 1).
const Vector3f kFaceCorners[6][4] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};
// This is 65535 / 65536, one step below 1; passes that lower z give each face its own depth.
constexpr float kFirstFaceDepth = 0.99998474f;
constexpr float kFaceDepthStep = 1.0f / 65536.0f;

struct CubeNames
{
    FastPropertyName mainTex, texel, level, scale, radius, texA, texB, value;
};
// Resolved on first use after each start: the property-name table is rebuilt when the engine
// starts again, and ids of the last start would name other properties.
CubeNames s_CubeNames;
CubeNames& Names()
{
    CubeNames& names = s_CubeNames;
    // The first name stands for the whole set, so a name added to the struct must also be
    // initialised in this block.
    if (names.mainTex.index == -1)
    {
        names.mainTex.Init("_MainTex");
        names.texel.Init("_Texel");
        names.level.Init("_Level");
        names.scale.Init("_Scale");
        names.radius.Init("_Radius");
        names.texA.Init("_TexA");
        names.texB.Init("_TexB");
        names.value.Init("_value");
    }
    return names;
}

// The pass materials, made on first use and kept; forgotten with the engine that made them.
int32_t s_MaterialIDs[3] = {};
// Indexed by CubeMaterial, as is s_MaterialIDs, so the order and the count of all three must
// agree.
const char* const kShaderNames[3] = {"Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur"};
enum CubeMaterial
{
    kBlend = 0,
    kCopy = 1,
    kBlur = 2,
};
void ForgetCubeMaterials(void*)
{
    for (int32_t& id : s_MaterialIDs)
        id = 0;
    // Resetting to default-built names makes the test in Names() resolve them again after a
    // restart.
    s_CubeNames = CubeNames();
}
InitCleanupRegistrar s_CubeCleanup(nullptr, &ForgetCubeMaterials);

Material* GetCubeMaterial(CubeMaterial which)
{
    // The id may outlive its material or come to name something else, so both existence and type
    // are checked before the cast; otherwise a new material is made.
    if (Object* cached = s_MaterialIDs[which] != 0 ? Object::IDToPointer(s_MaterialIDs[which]) : nullptr)
        if (cached->IsDerivedFrom<Material>())
            return static_cast<Material*>(cached);
    // Nothing is cached when the shader is missing, so the next call looks for it again.
    Shader* shader = ScriptMapper::FindShader(kShaderNames[which]);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kHideFlagsHideAndDontSave);
    s_MaterialIDs[which] = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

int MipLevelsOf(const RenderTexture& texture)
{
    int levels = 1;
    // Width 8 gives 4 levels: 8, 4, 2 and 1, ending when 8 >> 4 is 0.
    if (texture.GetMipMap())
        while ((texture.GetWidth() >> levels) > 0)
            ++levels;
    return levels;
}

// Draws the faces of the mask into the destination's mip, z lowered after every face.
void DrawMaskedFaces(CubePassContext& context, RenderTexture* destination, int mip, uint32_t faceMask, float& z,
                     void (*setProperties)(ShaderPropertySheet&, const void*), const void* data)
{
    // A level the destination does not have is skipped and z stays unchanged.
    if (mip >= MipLevelsOf(*destination))
        return;
    for (int face = 0; face < 6; ++face)
    {
        // Bit n selects face n, so a mask of 0x21 draws faces 0 and 5.
        if ((faceMask & (1u << face)) == 0)
            continue;
        // The callback casts data to its own struct, so function and struct must be passed as a
        // matching pair.
        setProperties(context.GetProperties(), data);
        DrawCubeFace(context.GetDevice(), context, destination, mip, face, z);
        z -= kFaceDepthStep;
    }
}

struct CopyValues
{
    Texture* source;
    float level;
};
void SetCopyValues(ShaderPropertySheet& sheet, const void* data)
{
    const CopyValues& v = *static_cast<const CopyValues*>(data);
    sheet.SetTexture(Names().mainTex.index, v.source);
    sheet.SetFloat(Names().level.index, v.level);
}

struct BlurValues
{
    Texture* source;
    float texel;
    float level;
};
void SetBlurValues(ShaderPropertySheet& sheet, const void* data)
{
    const BlurValues& v = *static_cast<const BlurValues*>(data);
    sheet.SetTexture(Names().mainTex.index, v.source);
    sheet.SetFloat(Names().texel.index, v.texel);
    sheet.SetFloat(Names().scale.index, 1.0f);
    sheet.SetFloat(Names().radius.index, 3.0f);
    sheet.SetFloat(Names().level.index, v.level);
}

void Copy(CubePassContext& context, Material* copy, Texture* source, float level, RenderTexture* destination, int mip, uint32_t mask, float& z)
{
    context.SetMaterial(copy);
    const CopyValues values{source, level};
    DrawMaskedFaces(context, destination, mip, mask, z, &SetCopyValues, &values);
}

// The mip level whose blur matches a gloss of k / 6 for a cube of that width.
float ReflectionLevel(int width, int k)
{
    // For width 128 and k = 3, g is 0.5 and b is 0.268 * 256, about 68.6. The largest power of two
    // not above that is 64, so e is 6 and the result is 5 + 4.6 / 64, about 5.07. At k = 6, b is
    // 256 and the result is 7, the same value the early return gives for mips smaller than 2.
    const float g = static_cast<float>(k) / 6.0f;
    float b = std::pow(g, 1.9f);
    if ((width >> k) < 2)
        return 7.0f;
    b *= 2.0f * static_cast<float>(width);
    int e = 8;
    while (e > 0 && std::ldexp(1.0f, e) > b)
        --e;
    const float low = std::ldexp(1.0f, e), high = std::ldexp(1.0f, e + 1);
    return static_cast<float>(e - 1) + (b - low) / (high - low);
}
}

void CubePassContext::SetMaterial(Material* material)
{
    // The pass is not set again for the same material, so properties stored on the material itself
    // must be in place before this call, as in CubeBlend.
    if (material == m_Material)
        return;
    m_Material = material;
    m_Bindings = material != nullptr && material->GetPassCount() > 0 ? material->SetPass(0, GetGlobalShaderState()) : nullptr;
}

void DrawCubeFace(GfxDevice& device, CubePassContext& context, RenderTexture* texture, int mip, int face, float z)
{
    // The target comes first because the projection loaded below reads the device's viewport and
    // active colour surface for its half-texel shift.
    RenderTexture::SetActive(texture, mip, face);
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (caps.clearBeforeCubeFaceDraw || caps.clearBeforeCubeMipDraw)
        device.Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
    device.ApplyShaderProperties(context.GetProperties());
    // Clearing keeps one face's values from leaking into the next draw.
    context.GetProperties().Clear(true);
    const Vector3f* c = kFaceCorners[face];
    device.ImmediateBegin(2, context.GetBindings());
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // The quad runs (0, 0), (0, 1), (1, 1), (1, 0), while the corner table runs the other way
    // round. This order pairs them: the second vertex, (0, 1), takes corner 3.
    const int order[4] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& d = c[order[i]];
        device.ImmediateTexCoordAll(d.x, d.y, d.z);
        device.ImmediateVertex(corners[i][0], corners[i][1], z);
    }
    device.ImmediateEnd();
}

bool CubeBlend(Texture* a, Texture* b, RenderTexture* destination, float t)
{
    Material* material = GetCubeMaterial(kBlend);
    if (material == nullptr || destination == nullptr || !IsGfxDevice())
        return false;
    // The material is shared between calls, so both textures and the weight are set anew each
    // time; t is held to 0..1.
    material->SetTexture(Names().texA.index, a);
    material->SetTexture(Names().texB.index, b);
    material->SetFloat(Names().value.index, std::clamp(t, 0.0f, 1.0f));
    GfxDevice& device = GetGfxDevice();
    CubePassContext context(device);
    context.SetMaterial(material);
    // The destination's own levels only: a texture without mips has one.
    const int levels = MipLevelsOf(*destination);
    for (int mip = 0; mip < levels && (destination->GetWidth() >> mip) > 0; ++mip)
        for (int face = 0; face < 6; ++face)
        {
            // Set inside the face loop because DrawCubeFace empties the sheet.
            context.GetProperties().SetFloat(Names().level.index, static_cast<float>(mip));
            DrawCubeFace(device, context, destination, mip, face, kFirstFaceDepth);
        }
    RenderTexture::SetActive(nullptr);
    return true;
}

// Returns -1 if nothing could be done, otherwise 0 or 1. A result of 1 needs face 5 in the mask,
// so a cube can be processed over several calls, with the last face marking the end.
int ConvolveCubemap(RenderTexture* t1, RenderTexture* t2, bool skipFirstCopy, uint32_t mask, int firstMip, int lastMip, bool finalBlur)
{
    if (t1 == nullptr || t2 == nullptr || !IsGfxDevice())
        return -1;
    Material* copy = GetCubeMaterial(kCopy);
    Material* blur = GetCubeMaterial(kBlur);
    if (copy == nullptr || blur == nullptr)
        return -1;
    t1->SetFilterMode(0);
    t2->SetFilterMode(0);
    GfxDevice& device = GetGfxDevice();
    int result = 0;
    bool beganFrame = false;
    {
        // Every face overwrites the projection and view; this scope puts the caller's matrices
        // back when the block ends.
        GfxDeviceMatricesScope matrices(device);
        // A frame is begun only if none is open, and only a frame begun here is ended below.
        if (!device.IsInsideFrame())
        {
            device.BeginFrame();
            beganFrame = true;
        }
        CubePassContext context(device);
        float z = kFirstFaceDepth;
        const int width = t1->GetWidth();
        const bool differ = t1 != t2;
        bool reachedOne = false;
        if (width >= 2)
        {
            // One texel of mip i, doubled at each level: for width 128 it is 1/64 at mip 1 and
            // 1/32 at mip 2. It must advance on skipped levels too, which is why the update sits
            // in the loop header.
            float texel = 1.0f / static_cast<float>(width / 2);
            for (int i = 1; (width >> i) >= 1; ++i, texel *= 2.0f)
            {
                if (i < firstMip)
                {
                    // An even first mip reads its predecessor from t2, where it has not been drawn
                    // yet. With firstMip 2, level 1 is copied from t1 to t2 so that the blur into
                    // t1's mip 2 has a source. The caller can turn this off with skipFirstCopy.
                    if (differ && i == firstMip - 1 && (i & 1) != 0 && !skipFirstCopy)
                        Copy(context, copy, t1, static_cast<float>(firstMip - 1), t2, firstMip - 1, mask, z);
                }
                else if (i <= lastMip)
                {
                    context.SetMaterial(blur);
                    const bool odd = (i & 1) != 0;
                    // Odd levels read t1 and write t2, even levels the reverse. Each blur thus
                    // reads the level just made, and with two distinct textures it does not sample
                    // the one it renders to.
                    const BlurValues values{odd ? static_cast<Texture*>(t1) : static_cast<Texture*>(t2), texel, static_cast<float>(i - 1)};
                    DrawMaskedFaces(context, odd ? t2 : t1, i, mask, z, &SetBlurValues, &values);
                }
                reachedOne = (width >> i) == 1;
            }
        }
        if (reachedOne && finalBlur)
        {
            // Collects in t2 what only t1 holds: the untouched levels below firstMip and the even
            // blurred ones. The odd blurred levels are already there.
            for (int j = 0; (width >> j) >= 1; ++j)
                if (j < firstMip || (j & 1) == 0)
                    Copy(context, copy, t1, static_cast<float>(j), t2, j, mask, z);
            // The next copies read fractional levels from ReflectionLevel, so the filter mode is
            // changed before them. Mip 0 of t1 is not rewritten.
            t2->SetFilterMode(2);
            for (int k = 1; (width >> k) >= 1; ++k)
                Copy(context, copy, t2, ReflectionLevel(width, k), t1, k, mask, z);
            result = static_cast<int>((mask >> 5) & 1u);
        }
        else if (differ && width >= 2)
        {
            bool sizeOne = false;
            int size = width >> 1;
            // Only odd levels were blurred into t2, so only they are copied back. For width 128, i
            // takes 1, 3, 5 and 7 with sizes 64, 16, 4 and 1.
            for (int i = 1; size > 0; i += 2, size /= 4)
            {
                if (i >= firstMip && i <= lastMip)
                    Copy(context, copy, t2, static_cast<float>(i), t1, i, mask, z);
                sizeOne = sizeOne || size == 1;
            }
            result = sizeOne ? static_cast<int>((mask >> 5) & 1u) : 0;
        }
        RenderTexture::SetActive(nullptr);
        // Until a call returns 1, t1 keeps the filter mode set at the start.
        if (result == 1)
            t1->SetFilterMode(2);
        if (beganFrame)
            device.EndFrame();
    }
    return result;
}
