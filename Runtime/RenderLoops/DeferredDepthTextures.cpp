/*
 * Makes the extra depth textures of the deferred loops in pool buffers and publishes those it
 * takes itself in the loop's built-in texture slots. The producers take their buffer through one
 * helper, so a refused buffer ends as a null result or, for the GLES copy, as untouched output
 * arguments. On success the texture is handed on still held, and releasing it is left to whoever
 * receives it. The leftover pass works differently: it takes no buffer and draws into the surfaces
 * it is given. The drawing functions leave their own render target bound, so code that runs after
 * them cannot count on the earlier one.
 */
#include "Runtime/RenderLoops/DeferredDepthTextures.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/RenderLoopHelpers.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Slot numbers for RenderLoop::SetBuiltinTexture; code that looks a texture up has to use the same
// number.
constexpr int kBuiltinDepthNormals = 4;
constexpr int kBuiltinDeferredDepth = 5;
constexpr int kBuiltinBasePassDepth = 6;

// A camera-sized texture of the pool, named, point-filtered and created; null when refused.
RenderTexture* TakeDepthTexture(const char* name, int depthFormat, int colorFormat, uint32_t flags)
{
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(-1, -1, depthFormat, colorFormat, flags, 1, 1) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(0);
    // A buffer that fails to create goes back to the pool here, because the caller sees just null
    // and would have nothing to release.
    if (!texture->Create())
    {
        pool->ReleaseTempBuffer(texture);
        return nullptr;
    }
    return texture;
}

// Returns a reference so that the caller can fill the slot. The static keeps the material between
// calls, and it is built once rather than per frame.
PPtr<Material>& CombineMaterialSlot()
{
    static PPtr<Material> s_Material;
    return s_Material;
}
}  // namespace

// The three outputs are written together and last. On another renderer, or when no buffer is had,
// the caller keeps its old depth, ID and flag. On success the old pointer is overwritten without
// being released, and ownDepth tells the caller that the new one is a pool buffer to give back.
void ResolveDeferredDepth(GfxDevice& device, RenderLoop& loop, int depthFormat, RenderTexture*& depth, TextureID& depthID, bool& ownDepth)
{
    const int renderer = device.GetRenderer();
    if (renderer != kRendererOpenGLES2 && renderer != kRendererOpenGLES3)
        return;
    RenderTexture* copy = TakeDepthTexture("Deferred Depth", depthFormat, 1, kTempBufferDepthOption);
    if (copy == nullptr)
        return;
    RenderLoop::SetBuiltinTexture(loop, kBuiltinDeferredDepth, copy);
    // The device copies the active depth into the surface given first: the copy's depth.
    device.ResolveDepthIntoTexture(copy->GetDepthSurface(), copy->GetColorSurface());
    depth = copy;
    depthID = copy->GetTextureID();
    ownDepth = true;
}

// Draws the records a second time, with their pre-pass base passes, into a buffer of its own. Null
// comes back before any target or matrix has changed.
RenderTexture* RenderPrePassBaseDepth(RenderLoop& loop, DrawRecordArray& records, GlobalShaderState& state)
{
    RenderTexture* texture = TakeDepthTexture("Deferred BasePassDepth", 2, 1, 0);
    if (texture == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture, 0, -1, 0);
    RenderLoop::SetBuiltinTexture(loop, kBuiltinBasePassDepth, texture);
    GraphicsHelper::Clear(7, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    // The view is the same for all records and set once; the world matrix follows per draw. The
    // projection is not set here.
    device.SetViewMatrix(loop.context.worldToCamera);
    for (DrawRecord& record : records)
    {
        const int subShader = record.shader != nullptr ? record.shader->GetPrePassSubShaderIndex() : -1;
        VozoreVar::RuntimeShader* runtime = record.shader != nullptr ? record.shader->GetRuntimeShader() : nullptr;
        // Skips records that cannot take part: no shader, no pre-pass sub-shader (-1), no runtime
        // shader, or an index past the end. With two sub-shaders, 0 and 1 are accepted and 2 is
        // not.
        if (subShader < 0 || runtime == nullptr || subShader >= runtime->GetSubShaderCount())
            continue;
        // Has to precede ApplyPass, which reads the keywords this call is given to change.
        SetLODFade(device, state.keywords, record.node->lodFade);
        SetWorldTransformSign(device, record.IsMirrored());
        VozoreVar::SubShader& sub = runtime->GetSubShader(subShader);
        // Walks the whole sub-shader rather than one chosen pass, so a record is drawn once for
        // each pass with the matching light mode.
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            VozoreVar::Pass& pass = sub.GetPass(p);
            if (pass.GetState().lightMode != VozoreVar::kLightModePrepassBase)
                continue;
            const VertexChannelBindings* channels = record.material->ApplyPass(pass, state, record.shader, p);
            // Without channels there is no vertex layout to draw with, so the pass is skipped and
            // the next one tried.
            if (channels == nullptr)
                continue;
            SetDeviceWorldMatrixAndType(record.node->worldMatrix, record.node->transformType);
            record.node->renderer->Render(record.subsetIndex, *channels);
        }
    }
    return texture;
}

// With allRecords the whole list is drawn; otherwise just the records that receive shadows and
// have a forward sub-shader. If nothing qualifies, the function returns before it touches the
// render target.
void RenderLeftoverDepth(RenderLoop& loop, RenderTexture* target, const DrawRecordArray& leftovers, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                         bool allRecords)
{
    (void)loop;
    if (leftovers.empty())
        return;
    DrawRecordArray receivers(kMemTempAlloc);
    if (!allRecords)
    {
        // A starting guess, not a limit: 100 leftovers reserve room for 25 receivers, and the
        // array grows if more qualify.
        receivers.reserve(leftovers.size() / 4);
        for (const DrawRecord& record : leftovers)
            if (record.node->renderer->GetReceiveShadows() != 0 && record.shader != nullptr && record.shader->GetForwardSubShaderIndex() != -1)
                receivers.push_back(record);
        if (receivers.empty())
            return;
    }
    RenderTexture::SetActiveMultiple(1, &color, depth, &target, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    RenderDepthPassForRecords(allRecords ? leftovers : receivers, ReplacementData(), true, GetGlobalShaderState());
    // Leaves the global bias at zero, so that later draws start without one whatever the depth
    // pass used.
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

RenderTexture* RenderDepthNormalsFromGBuffer(RenderLoop& loop)
{
    Material* material = CombineMaterialSlot();
    if (material == nullptr)
    {
        Shader* shader = ScriptMapper::FindShader("Hidden/Internal-CombineDepthNormals");
        if (shader == nullptr)
            return nullptr;
        material = Material::CreateMaterial(shader, kHideFlagsHideAndDontSave);
        // Stored before the null check: a failed creation leaves the slot empty, and the next call
        // tries again.
        CombineMaterialSlot() = material;
        if (material == nullptr)
            return nullptr;
    }
    RenderTexture* texture = TakeDepthTexture("Camera DepthNormals", 0, 0, 0);
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture, 0, -1, 0);
    GraphicsHelper::Clear(1, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    // The blit gets no source texture, so the pass has to find its input among properties that are
    // already bound.
    Graphics::BlitMaterial(nullptr, texture, material, 0, false, -1, Vector2f(1, 1), Vector2f(0, 0));
    RenderLoop::SetBuiltinTexture(loop, kBuiltinDepthNormals, texture);
    GlobalShaderState& state = GetGlobalShaderState();
    // Both names and the built-in slot refer to the same pool buffer, which must stay held as long
    // as any of them may be read.
    state.properties.SetTexture(FastPropertyName::FromString("_CameraDepthNormalsTexture"), texture);
    state.properties.SetTexture(FastPropertyName::FromString("_LastCameraDepthNormalsTexture"), texture);
    return texture;
}
