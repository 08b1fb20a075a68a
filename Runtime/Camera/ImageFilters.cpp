/*
 * Runs a camera's image-filter callbacks as chains over temporary textures, and supplies the
 * full-screen blits. Prepare takes a pair of targets, DoRender with opaquePass set runs the opaque
 * list, and DoRender without it runs the final list and gives the targets back, so the calls
 * belong in that order. File-wide state records the ends of the running chain; target set-up reads
 * it to decide whose depth surface to bind, so a blit made inside a callback can bind differently
 * from one made outside. The hook at the end feeds script behaviours into the cameras' lists.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// The chain being run; saved and restored around each chain so that chains nest.
struct FilterState
{
    bool inProgress = false;
    // The chain's first input, not the current filter's: it does not move on as the chain
    // advances.
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
};
FilterState s_Filter;
int32_t s_BlitCopyMaterialID = 0;
bool s_CapabilityErrorLogged = false;

void ForgetBlitCopyMaterial(void*)
{
    // Clearing the ID makes the next blit after a clean-up look the shader up again instead of
    // relying on the old material's ID.
    s_BlitCopyMaterialID = 0;
}
InitCleanupRegistrar s_BlitCleanup(nullptr, &ForgetBlitCopyMaterial);

int32_t MainTexName()
{
    return FastPropertyName::FromString("_MainTex");
}

bool CanRenderFilters()
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.npotRenderTextureSupport != 0;
}

TempBufferPool* Pool()
{
    return GetTempBufferPool();
}

void GiveBackToPool(RenderTexture* texture)
{
    if (texture != nullptr && Pool() != nullptr)
        Pool()->ReleaseTempBuffer(texture);
}

// The surfaces a target is drawn into: inside a chain, a destination of the source's size
// keeps the source's depth; null is the back buffer. False when the texture cannot be made.
bool GetTargetSurfaces(RenderTexture* target, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    GfxDevice& device = GetGfxDevice();
    if (target == nullptr)
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return true;
    }
    if (!target->Create())
        return false;
    color = target->GetColorSurface();
    depth = target->GetDepthSurface();
    // Only the chain's final destination qualifies; intermediate textures keep their own depth
    // surface. Sharing lets drawing into that destination go on using the depth the chain started
    // with.
    RenderTexture* source = s_Filter.source;
    if (s_Filter.inProgress && target == s_Filter.destination && source != nullptr && target->GetWidth() == source->GetWidth() &&
        target->GetHeight() == source->GetHeight())
        depth = source->GetDepthSurface();
    return true;
}


void LoadFullScreenOrtho(GfxDevice& device)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetWorldMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(projection);
}

int ComponentIndexOf(const void* component, Palvo::GameObject* go)
{
    if (go == nullptr)
        return -1;
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (static_cast<const void*>(&go->GetComponentAtIndex(i)) == component)
            return i;
    return -1;
}

// The script host hands each behaviour with an image-filter method to the camera beside it.
class ImageEffectsHook : public IImageEffects
{
public:
    void AddImageEffect(Object* object, const ImageEffectRecord& effect) override
    {
        if (object == nullptr || !object->IsDerivedFrom<Camera>())
            return;
        Camera& camera = *static_cast<Camera*>(object);
        camera.AddImageFilter(
            ImageFilter{effect.behaviour, effect.callback, ComponentIndexOf(effect.behaviour, camera.GetGameObjectPtr()), effect.transformsToLDR, effect.opaque});
    }
    // The host names only the behaviour: each of its entries goes, with its own callback.
    void RemoveImageEffect(Object* object, void* behaviour) override
    {
        if (object == nullptr || !object->IsDerivedFrom<Camera>())
            return;
        Camera& camera = *static_cast<Camera*>(object);
        const ImageFilters& filters = *GetRenderLoopImageFilters(*camera.GetRenderLoop());
        // Matches are copied out first, since removing a filter changes the lists being walked.
        std::vector<ImageFilter> entries;
        for (const std::vector<ImageFilter>* list : {&filters.GetOpaqueFilters(), &filters.GetFinalFilters()})
            for (const ImageFilter& filter : *list)
                if (filter.component == behaviour)
                    entries.push_back(filter);
        for (const ImageFilter& filter : entries)
            camera.RemoveImageFilter(filter);
    }
};
ImageEffectsHook s_Hook;
}

// --- Filter lists ---

// Targets still out stay in the pool's taken set, which destroys them with everything else.
ImageFilters::~ImageFilters() = default;

void ImageFilters::GiveBack(RenderTexture*& texture)
{
    GiveBackToPool(texture);
    texture = nullptr;
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.opaque ? m_OpaqueFilters : m_FinalFilters;
    // Searching from the back puts a filter after its equals: adding index 3 to 1, 3, 5 lands just
    // before the 5, so two filters of one component keep the order they were added in. When every
    // stored index is greater, at stays 0 and the filter goes to the front.
    size_t at = 0;
    for (size_t i = list.size(); i > 0; --i)
        if (list[i - 1].componentIndex <= filter.componentIndex)
        {
            at = i;
            break;
        }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    // Both lists are searched, and the opaque flag and component index passed in need not match
    // the stored entry.
    for (std::vector<ImageFilter>* list : {&m_OpaqueFilters, &m_FinalFilters})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&](const ImageFilter& f) { return f.component == filter.component && f.callback == filter.callback; }),
                    list->end());
}

void ImageFilters::RemoveComponent(const void* component)
{
    for (std::vector<ImageFilter>* list : {&m_OpaqueFilters, &m_FinalFilters})
        list->erase(std::remove_if(list->begin(), list->end(), [&](const ImageFilter& f) { return f.component == component; }), list->end());
}

void ImageFilters::Prepare(bool force, bool hdr, int antiAliasing)
{
    if (IsEmpty() && !force)
        return;
    if (!CanRenderFilters())
    {
        if (!s_CapabilityErrorLogged)
        {
            s_CapabilityErrorLogged = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    m_FirstTarget = GetImageEffectTemp(true, hdr, antiAliasing, false, false);
    // The second target can receive the opaque chain's result, so one converting filter anywhere
    // in that chain is enough to make it LDR.
    bool hdr2 = hdr;
    for (const ImageFilter& filter : m_OpaqueFilters)
        hdr2 = hdr2 && !filter.transformsToLDR;
    m_SecondTarget = GetImageEffectTemp(false, hdr2, antiAliasing, false, false);
}

RenderTexture* ImageFilters::OpaqueDestination(RenderTexture* finalDestination, bool usesOpaqueTarget, bool grabbed) const
{
    // The conditional binds last: the opaque result goes to the second target if the caller uses
    // the opaque target, or if final filters exist and the image has not been grabbed.
    return usesOpaqueTarget || (!m_FinalFilters.empty() && !grabbed) ? m_SecondTarget : finalDestination;
}

RenderTexture* ImageFilters::GetSourceAfterOpaque(bool usesOpaqueTarget, bool grabbed) const
{
    // Mirrors the condition in OpaqueDestination and must change with it. With no opaque filters
    // nothing was written to the second target by a chain, so the image is still in the first.
    return !m_OpaqueFilters.empty() && (usesOpaqueTarget || (!m_FinalFilters.empty() && !grabbed)) ? m_SecondTarget : m_FirstTarget;
}

// Filters bounce between two textures. With three filters and no switch to LDR, the first reads
// the source S and writes a temporary T, the second reads T and writes S, and the third reads S
// and writes the destination. The chain's own input is therefore overwritten on the way, and
// callers must not count on it afterwards.
void ImageFilters::DoRender(RenderTexture* finalDestination, bool usesOpaqueTarget, bool opaquePass, bool grabbed, bool hdr)
{
    if (!CanRenderFilters())
        return;
    m_LastTarget = RenderTexture::GetActive(0);
    RenderTexture* source = opaquePass ? m_FirstTarget : GetSourceAfterOpaque(usesOpaqueTarget, grabbed);
    RenderTexture* const destination = opaquePass ? OpaqueDestination(finalDestination, usesOpaqueTarget, grabbed) : finalDestination;

    const FilterState saved = s_Filter;
    s_Filter = FilterState{false, source, destination};

    // Callbacks may add or remove filters while the chain runs.
    const std::vector<ImageFilter> chain = opaquePass ? m_OpaqueFilters : m_FinalFilters;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* spare = nullptr;
    bool stillHDR = hdr;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const ImageFilter& filter = chain[i];
        const bool last = i + 1 == chain.size();
        RenderTexture* target = destination;
        if (!last)
        {
            // A converting filter gets an LDR target, so an HDR spare is swapped for a new
            // texture. Members that pointed at the old spare are moved to the replacement, or they
            // would still name a texture already given back.
            if (filter.transformsToLDR && stillHDR)
            {
                RenderTexture* ldr = nullptr;
                if (spare != nullptr)
                {
                    GiveBackToPool(spare);
                    ldr = GetImageEffectTemp(false, false, 1, false, false);
                    if (spare == m_FirstTarget)
                        m_FirstTarget = ldr;
                    if (spare == m_SecondTarget)
                        m_SecondTarget = ldr;
                }
                spare = ldr;
                stillHDR = false;
            }
            if (spare == nullptr)
                spare = GetImageEffectTemp(false, stillHDR, 1, false, false);
            target = spare;
        }

        // Must be set before GetTargetSurfaces, which shares the source's depth only while a
        // filter is in progress.
        s_Filter.inProgress = true;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        if (GetTargetSurfaces(target, color, depth))
        {
            if (color != nullptr && !color->backBuffer)
                device.DiscardContents(color);
            if (depth != nullptr)
            {
                // Depth that belongs to the chain's source or to the back buffer may still be
                // needed, so its contents are not discarded; other depth surfaces hold nothing
                // this filter has to keep.
                if (s_Filter.source != nullptr && (s_Filter.source->GetDepthSurface() == depth || depth->backBuffer))
                    device.ResetSurfaceFlag(depth);
                else
                    device.DiscardContents(depth);
            }
            filter.callback(filter.component, source, target);
        }
        s_Filter.inProgress = false;

        // After the switch to LDR, the converting filter's source is not kept as the next spare.
        // It goes back now, and the members are cleared so that the end of the final pass does not
        // release it again.
        if (filter.transformsToLDR && source != nullptr && hdr && !stillHDR)
        {
            if (source == m_FirstTarget)
                m_FirstTarget = nullptr;
            if (source == m_SecondTarget)
                m_SecondTarget = nullptr;
            GiveBackToPool(source);
            source = nullptr;
        }
        // A negative vertical texel size makes BlitMaterial flip the picture, so the sign is reset
        // before the texture is used again.
        if (source != nullptr)
            source->SetTexelSizeYSign(1);
        if (!last)
        {
            spare = source;
            source = target;
        }
    }

    bool produced = !chain.empty();
    // With no final filters the image is still in a temporary, so it has to be copied to the
    // destination here.
    if (usesOpaqueTarget && !opaquePass && chain.empty())
    {
        Graphics::Blit(source, finalDestination);
        produced = true;
    }

    // Puts the source's depth back under the current colour target for whatever is drawn next.
    // Width, height and sample count must all agree, as surfaces bound together have to match;
    // with no active depth the size counts as 0 by 0, so a real surface is not rebound.
    if (s_Filter.source != nullptr && s_Filter.destination != nullptr && s_Filter.source->GetDepthSurface() != nullptr)
    {
        RenderSurfaceBase* sourceDepth = s_Filter.source->GetDepthSurface();
        RenderSurfaceBase* active = device.GetActiveRenderDepthSurface();
        const int width = active != nullptr ? active->width : 0;
        const int height = active != nullptr ? active->height : 0;
        const int samples = active != nullptr ? active->samples : 1;
        if (sourceDepth != active && sourceDepth->width == width && sourceDepth->height == height && sourceDepth->samples == samples)
        {
            RenderSurfaceBase* color0 = device.GetActiveRenderColorSurface(0);
            RenderTexture::SetRenderTargets(1, &color0, sourceDepth, RenderTexture::GetActive(0), 0, -1, 0);
        }
    }

    if (produced)
        m_LastTarget = finalDestination;
    if (source != m_FirstTarget && source != m_SecondTarget)
        GiveBackToPool(source);
    // Textures held by the members are not returned here, and the last test keeps one that is both
    // source and spare from going back twice.
    if (spare != m_FirstTarget && spare != m_SecondTarget && spare != source)
        GiveBackToPool(spare);
    if (!opaquePass)
    {
        // The second target is about to be returned, so m_LastTarget must not go on pointing at
        // it.
        if (m_LastTarget != nullptr && m_LastTarget == m_SecondTarget)
            m_LastTarget = nullptr;
        GiveBack(m_FirstTarget);
        GiveBack(m_SecondTarget);
    }
    s_Filter = saved;
}

// --- Temporaries and blits ---

RenderTexture* GetImageEffectTemp(bool withDepth, bool hdr, int antiAliasing, bool halfWidth, bool halfHeight)
{
    TempBufferPool* pool = Pool();
    if (pool == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    RenderTexture* texture = pool->GetTempBuffer(halfWidth ? -2 : -1, halfHeight ? -2 : -1, withDepth ? 2 : 0, format, 0, 0, antiAliasing);
    if (texture != nullptr)
    {
        texture->SetTexelSizeYSign(1);
        texture->SetName("ImageEffects Temp");
    }
    return texture;
}

Material* GetBlitCopyMaterial()
{
    if (s_BlitCopyMaterialID != 0)
        if (Object* cached = Object::IDToPointer(s_BlitCopyMaterialID); cached != nullptr && cached->IsDerivedFrom<Material>())
            return static_cast<Material*>(cached);
    Shader* shader = ScriptMapper::FindShader("Hidden/BlitCopy");
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, 61);
    s_BlitCopyMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void Graphics::Blit(Texture* source, RenderTexture* destination)
{
    // A null source means the picture being rendered: the current camera's viewport is grabbed, or
    // an area of the destination's size when no camera is current. With both arguments null the
    // call goes on to draw with the material instead.
    if (source == nullptr && destination != nullptr)
    {
        Rectf rect(0.0f, 0.0f, static_cast<float>(destination->GetWidth()), static_cast<float>(destination->GetHeight()));
        if (Camera* camera = GetCameraRegistry().GetCurrentCamera())
            rect = camera->GetScreenViewportRect();
        const RectInt pixels = RectfToRectInt(rect);
        destination->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
        return;
    }
    if (Material* material = GetBlitCopyMaterial())
        BlitMaterial(source, destination, material, -1, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void Graphics::BlitMaterial(Texture* source, RenderTexture* destination, Material* material, int pass, bool setRenderTarget, int cubeFace,
                            const Vector2f& textureScale, const Vector2f& textureOffset)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = RenderTexture::GetActive(0);
    const bool msaa = active != nullptr && active->GetAntiAliasing() > 1;
    // With setRenderTarget false the bound target is kept, unless it is multisampled or
    // random-write targets are set.
    if (msaa || setRenderTarget || device.HasRandomWriteTargets())
    {
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        if (!GetTargetSurfaces(destination, color, depth))
        {
            // A texture that cannot be created falls back to the back buffer; destination is
            // nulled too, so that the surfaces and the target passed on agree.
            color = device.GetBackBufferColorSurface();
            depth = device.GetBackBufferDepthSurface();
            destination = nullptr;
        }
        RenderTexture::SetRenderTargets(1, &color, depth, destination, 0, cubeFace, msaa ? 2u : 0u);
    }

    float uScale = 1.0f;
    float vScale = 1.0f;
    bool flip = false;
    bool hadMainTex = false;
    const int32_t mainTex = MainTexName();
    if (source != nullptr)
    {
        if (material->HasProperty(mainTex))
        {
            material->SetTexture(mainTex, source);
            material->SetTextureScaleAndOffset(mainTex, textureScale, textureOffset);
            hadMainTex = true;
        }
        flip = source->GetTexelSizeY() < 0.0f;
        // Padded data covers only part of the device texture.
        if (source->GetLightmapFormat() == 6 && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
        {
            // Data 640 wide in a 1024-wide texture gives 0.625, which limits the quad to the
            // filled part; the test above keeps zero sizes out of the division.
            uScale = static_cast<float>(source->GetDataWidth()) / static_cast<float>(source->GetGLWidth());
            vScale = static_cast<float>(source->GetDataHeight()) / static_cast<float>(source->GetGLHeight());
        }
    }

    {
        // Held in its own block, so the caller's matrices return on leaving it, whichever branch
        // runs.
        GfxDeviceMatricesScope matrices(device);
        LoadFullScreenOrtho(device);
        const int passCount = material->GetPassCount();
        GlobalShaderState& state = GetGlobalShaderState();
        // Pass -1 draws all passes in order, each over the last. With 3 passes, 0 to 2 can be
        // drawn singly, while 3 is reported and draws nothing.
        if (pass == -1)
        {
            for (int i = 0; i < passCount; ++i)
                DrawQuadImmediate(device, material->SetPass(i, state), flip, uScale, vScale);
        }
        else if (pass >= 0 && pass < passCount)
        {
            DrawQuadImmediate(device, material->SetPass(pass, state), flip, uScale, vScale);
        }
        else
        {
            char message[512];
            std::snprintf(message, sizeof(message), "Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass, material->GetName(),
                          passCount);
            ErrorString(message);
        }
    }
    // Leaves no reference to the source in the material, which may outlive a temporary source.
    if (hadMainTex)
        material->SetTexture(mainTex, nullptr);
}

bool IsImageFilterInProgress()
{
    return s_Filter.inProgress;
}

// --- Cameras' lists ---

ImageFilters* FindCameraImageFilters(int32_t cameraInstanceID)
{
    Object* object = cameraInstanceID != 0 ? Object::IDToPointer(cameraInstanceID) : nullptr;
    if (object == nullptr || !object->IsDerivedFrom<Camera>())
        return nullptr;
    return GetRenderLoopImageFilters(*static_cast<Camera*>(object)->GetRenderLoop());
}

// --- The script host's hook ---

void InstallImageEffectsHook()
{
    SetIImageEffects(&s_Hook);
}

void UninstallImageEffectsHook()
{
    // A hook installed by someone else is left in place.
    if (GetIImageEffects() == &s_Hook)
        SetIImageEffects(nullptr);
}
