/*
 * Renders the albedo or emission of a list of renderers into an RGBA8 image laid out by lightmap
 * coordinates, and can then grow and shrink that image for the caller. The two entry points at the
 * end share one path: draw the meta passes into a temporary target, read it back, then either copy
 * the image out or run the dilation and downsampling. Alpha ties the halves together: the target
 * is cleared to alpha 0, and the dilation treats alpha 0 as a texel nothing was drawn to. Drawing
 * goes through global shader properties and device matrices, so the matrices are saved and put
 * back around it.
 */
#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// The covered neighbours' colour weighted by their alpha, and their mean alpha; false when none
// is covered.
bool AverageCoveredNeighbours(const uint8_t* source, const int* offsets, int count, int at, const int32_t* chartMap, uint8_t out[4])
{
    // Colours are weighted by alpha, while the alpha written is the plain mean over the covered
    // neighbours. With reds 200 and 100 at alphas 255 and 128, red is (200 + 100 * 0.502) / 1.502,
    // cut to 166, and alpha is 191.
    float sum[3] = {0, 0, 0};
    float weight = 0.0f;
    int covered = 0;
    for (int i = 0; i < count; ++i)
    {
        const int n = at + offsets[i];
        // With a chart map, only neighbours of the same chart count, so colour does not bleed
        // between charts that lie side by side in the image.
        if (chartMap != nullptr && chartMap[n] != chartMap[at])
            continue;
        const uint8_t* p = source + static_cast<size_t>(n) * 4;
        if (p[3] == 0)
            continue;
        const float w = static_cast<float>(p[3]) / 255.0f;
        for (int k = 0; k < 3; ++k)
            sum[k] += static_cast<float>(p[k]) / 255.0f * w;
        weight += w;
        ++covered;
    }
    // Past this check weight is above zero, since each counted neighbour had an alpha of at least
    // 1, so the divisions below are defined.
    if (covered == 0)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<uint8_t>(static_cast<int>(sum[k] / weight * 255.0f));
    out[3] = static_cast<uint8_t>(static_cast<int>(weight / static_cast<float>(covered) * 255.0f));
    return true;
}
}  // namespace

// One pass grows the covered area by one texel. Source and destination must be different buffers:
// in place, texels filled earlier in the scan would count as covered for later ones. A texel
// without a covered neighbour is not written, so the destination must already hold something valid
// there.
void DilateImage(const uint8_t* source, uint8_t* destination, int width, int height, const int32_t* chartMap)
{
    const int W = width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int at = y * W + x;
            const uint8_t* s = source + static_cast<size_t>(at) * 4;
            uint8_t* d = destination + static_cast<size_t>(at) * 4;
            if (s[3] != 0)
            {
                std::memcpy(d, s, 4);
                continue;
            }
            // The 3 x 3 block, less the rows and columns outside the image.
            int offsets[9];
            int count = 0;
            // Offsets are linear, so the bounds are tested on x and y: at x = 0 an offset of -1
            // would otherwise reach the last texel of the row above. A corner gets 4 offsets, an
            // edge 6, the interior 9. The centre is among them but drops out, its alpha being 0
            // here.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height)
                        offsets[count++] = dy * W + dx;
            uint8_t texel[4];
            if (AverageCoveredNeighbours(source, offsets, count, at, chartMap, texel))
                std::memcpy(d, texel, 4);
        }
}

// Halves the image in place and packs the result at the start of the buffer with a row length of
// w. This works because each texel is written at or before the block it is read from, so later
// blocks are still intact. An odd last row or column is dropped.
void Downsample2x2(uint8_t* image, int width, int height)
{
    const int w = width / 2, h = height / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint8_t* a = image + (static_cast<size_t>(2 * y) * static_cast<size_t>(width) + static_cast<size_t>(2 * x)) * 4;
            const uint8_t* b = a + static_cast<size_t>(width) * 4;
            uint8_t* out = image + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            // A plain mean per channel, alpha included, rounded down: alphas 255, 255, 0, 0 give
            // 510 >> 2 = 127.
            for (int k = 0; k < 4; ++k)
                out[k] = static_cast<uint8_t>((a[k] + a[4 + k] + b[k] + b[4 + k]) >> 2);
        }
}

// The chart map is indexed at the full width and height, so dilation has to run before the size
// changes. The output needs room only for the reduced image: 64 x 32 with 2 downsamples writes 16
// x 8 texels, 512 bytes.
void DilateAndDownsample(const uint8_t* image, int width, int height, int downsamples, int dilations, uint8_t* output,
    const int32_t* chartMap)
{
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<uint8_t> first(bytes), second(bytes, 0);
    std::memcpy(first.data(), image, bytes);
    for (int i = 0; i < dilations; ++i)
    {
        DilateImage(first.data(), second.data(), width, height, chartMap);
        // After the swap the newest image is in first again, which also holds for zero dilations,
        // where first is still the copied input.
        std::swap(first, second);
    }
    for (int i = 0; i < downsamples; ++i)
    {
        Downsample2x2(first.data(), width, height);
        width /= 2;
        height /= 2;
    }
    std::memcpy(output, first.data(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

// ---- the meta pass

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GI/Enlighten/GIEnvironment.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// The meta pass of the material, or the default material's when it has none.
bool PassFor(Material* material, Material*& used, int& pass)
{
    pass = material != nullptr ? FindMetaPass(*material) : -1;
    used = material;
    if (pass >= 0)
        return true;
    used = Material::GetDefaultMaterial();
    pass = used != nullptr ? FindMetaPass(*used) : -1;
    return pass >= 0;
}
}  // namespace

// Searches the active subshader from its last pass to its first, so the last meta pass wins when
// there are several. The index is valid for that subshader only; -1 means no shader, no subshader
// or no such pass.
int FindMetaPass(Material& material)
{
    Shader* shader = material.GetShader();
    VozoreVar::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return -1;
    VozoreVar::SubShader& sub = runtime->GetActiveSubShader();
    for (int i = sub.GetPassCount() - 1; i >= 0; --i)
        if (sub.GetPass(i).GetState().lightMode == VozoreVar::kLightModeMeta)
            return i;
    return -1;
}

// Bit 4 of the material's flags vetoes emission whatever else is set. Otherwise bit 1 must meet a
// realtime request or bit 2 a baked one: a realtime request passes with flags 1 or 3, and fails
// with 2 or 5.
bool MetaPassEmits(int flags, uint32_t lightmapFlags)
{
    if ((lightmapFlags & 4u) != 0)
        return false;
    return ((flags & kGIMetaEmissionRealtime) != 0 && (lightmapFlags & 1u) != 0) ||
        ((flags & kGIMetaEmissionBaked) != 0 && (lightmapFlags & 2u) != 0);
}

void DrawMetaPassObjects(int flags, const std::vector<GIRendererEntry>& entries, int mode)
{
    // Names are looked up per draw: ids kept in statics would outlive the name table of an
    // engine that shut down and started again.
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& global = GetGlobalShaderState();
    const bool linear = GetActiveColorSpace() == 1;
    const LightmapSettings* lightmaps = GetLightmapSettings();
    const float boost = lightmaps != nullptr ? lightmaps->GetGISettings().m_AlbedoBoost : 1.0f;
    global.properties.SetVector(FastPropertyName::FromString("palvo_MetaVertexControl"),
        (flags & kGIMetaVertexControl) != 0 ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0));
    // The albedo mode switches the first component on even when the caller's flags lack the albedo
    // bit.
    global.properties.SetVector(FastPropertyName::FromString("palvo_MetaFragmentControl"),
        Vector4f((flags & kGIMetaAlbedo) != 0 || mode == kGIMetaModeAlbedo ? 1.0f : 0.0f,
            (flags & (kGIMetaEmissionRealtime | kGIMetaEmissionBaked)) != 0 ? 1.0f : 0.0f, 0, 0));
    // The shader gets the reciprocal, so a boost of 2 is passed as 0.5; a boost of 0 falls back to
    // 1 instead of dividing by zero.
    global.properties.SetFloat(FastPropertyName::FromString("palvo_OneOverOutputBoost"), boost != 0.0f ? 1.0f / boost : 1.0f);
    global.properties.SetFloat(FastPropertyName::FromString("palvo_MaxOutputValue"), 0.97f);
    global.properties.SetFloat(FastPropertyName::FromString("palvo_UseLinearSpace"), linear ? 1.0f : 0.0f);

    for (const GIRendererEntry& entry : entries)
    {
        Object* object = Object::IDToPointer(entry.instanceID);
        MeshRenderer* renderer = object != nullptr && object->GetClassID() == MeshRenderer::kClassID ? static_cast<MeshRenderer*>(object) : nullptr;
        // Terrains come from a module this engine does not have.
        if (renderer == nullptr)
            continue;
        Mesh* mesh = renderer->GetCachedMesh();
        if (mesh == nullptr || renderer->GetMaterialCount() == 0)
            continue;
        const Vector4f st(entry.scaleOffset[0], entry.scaleOffset[1], entry.scaleOffset[2], entry.scaleOffset[3]);
        // Set per renderer and before SetPass, as each entry has its own scale and offset in the
        // image. Both names get the same value.
        SetGIBuiltinVector(device, "palvo_LightmapST", st);
        SetGIBuiltinVector(device, "palvo_DynamicLightmapST", st);
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            Material* material = renderer->GetMaterial(slot);
            Material* used = nullptr;
            int pass = -1;
            if (!PassFor(material, used, pass))
            {
                ConsolePrintf("GI: material does not have Meta pass, and could not find default material. Object will not be affecting GI.\n");
                continue;
            }
            // The flags come from the slot's own material, not from the default one that may stand
            // in for it. An empty slot counts as flags 0, so it is skipped for emission but still
            // drawn for albedo.
            if (mode == kGIMetaModeEmission && !MetaPassEmits(flags, material != nullptr ? material->GetLightmapFlags() : 0u))
                continue;
            Shader* shader = used->GetShader();
            const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
            const VertexChannelBindings* bindings = used->SetPass(pass, global, subShader);
            if (bindings == nullptr)
                continue;
            // Slots beyond the last submesh draw that last submesh again: three materials on two
            // submeshes draw 0, 1, 1.
            const int subMesh = std::min(slot, std::max(0, static_cast<int>(mesh->GetSubMeshCount()) - 1));
            DrawMeshRaw(*bindings, *mesh, subMesh, renderer->GetAdditionalVertexStreams());
        }
    }
}

bool RenderMetaPass(int mode, int width, int height, const std::vector<GIRendererEntry>& entries, int flags, std::vector<uint8_t>& image)
{
    image.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    GfxDevice& device = GetGfxDevice();
    bool beganFrame = false;
    // A frame is opened only when none is running, and beganFrame makes each exit close just the
    // frame opened here.
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        beganFrame = true;
    }
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* target = pool != nullptr ? pool->GetTempBuffer(width, height, 0, 0, 0, mode == kGIMetaModeAlbedo ? 0 : 1, 1) : nullptr;
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    RenderTexture::SetActive(target);
    // Alpha 0 in the clear colour is what later marks texels no draw has touched.
    device.Clear(7, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);  // colour, depth, stencil

    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    const bool inverted = device.GetInvertProjectionMatrix();
    device.SetInvertProjectionMatrix(false);
    Matrix4x4f ortho;
    // The unit square fills the whole target, so coordinates from 0 to 1 span the image at any
    // size.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    DrawMetaPassObjects(flags, entries, mode);
    // Again in wireframe, so thin triangles still cover the texels they touch (no effect on GLES).
    const bool wire = device.GetWireframe();
    device.SetWireframe(true);
    DrawMetaPassObjects(flags, entries, mode);
    device.SetWireframe(wire);

    ImageReference read(width, height, width * 4, kTexFormatRGBA32, image.data());
    // The result is kept rather than returned at once, so that the matrices, the temporary target
    // and the frame are also put back when the readback fails.
    const bool ok = device.ReadbackImage(read, 0, 0, width, height, 0, 0);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    device.SetInvertProjectionMatrix(inverted);
    pool->ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();
    RenderTexture::SetActive(nullptr);
    // Read as R, G, B, A already: the image is what the A, R, G, B reorder would give.
    return ok;
}

namespace
{
bool RenderMetaPassInto(int mode, int width, int height, const std::vector<GIRendererEntry>& entries, uint8_t* output, int downsamples,
    int dilations, int flags, bool dilate, const int32_t* chartMap)
{
    std::vector<uint8_t> image;
    // On failure the output is left as the caller passed it.
    if (!RenderMetaPass(mode, width, height, entries, flags, image))
        return false;
    if (dilate)
        DilateAndDownsample(image.data(), width, height, downsamples, dilations, output, chartMap);
    else
        std::memcpy(output, image.data(), image.size());
    return true;
}
}  // namespace

bool RenderMetaPassAlbedo(int width, int height, const std::vector<GIRendererEntry>& entries, uint8_t* output, int downsamples,
    int dilations, int flags, bool dilate, const int32_t* chartMap)
{
    // The device is asked for its renderer only once it is known to exist.
    if (!IsGfxDevice() || GetGfxDevice().GetRenderer() == kRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderMetaPassInto(kGIMetaModeAlbedo, width, height, entries, output, downsamples, dilations, flags, dilate, chartMap);
}

// Slots that do not emit are not drawn, so where nothing else covers them their texels stay at
// alpha 0, and dilation may fill them from emitting neighbours.
bool RenderMetaPassEmission(int width, int height, const std::vector<GIRendererEntry>& entries, uint8_t* output, int downsamples,
    int dilations, int flags, bool dilate, const int32_t* chartMap)
{
    return RenderMetaPassInto(kGIMetaModeEmission, width, height, entries, output, downsamples, dilations, flags, dilate, chartMap);
}
