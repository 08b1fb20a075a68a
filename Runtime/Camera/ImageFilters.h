#pragma once

// Post-processing of a camera's picture by script components, run as a chain through temporary
// render textures, and the blit primitives filters, render loops and command buffers use.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"

class Material;
class Object;
class RenderTexture;
class Texture;

// The callback gets (component, source, destination).
typedef void (*ImageFilterCallback)(void* component, Object* source, Object* destination);

struct ImageFilter
{
    void* component;  // identity for ordering and removal
    ImageFilterCallback callback;
    int32_t componentIndex;  // place on the component's game object, -1 unknown
    bool transformsToLDR;
    bool opaque;
};

// One camera's two filter lists and the targets of the frame being rendered. The lists own
// nothing; the targets come from the temporary pool and go back to it.
class ImageFilters
{
public:
    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;
    ~ImageFilters();

    // Inserted in component order; a later component of the same index goes after the earlier.
    void AddImageFilter(const ImageFilter& filter);
    // Removes every entry of that component and callback from both lists.
    void RemoveImageFilter(const ImageFilter& filter);
    // Removes every entry of that component.
    void RemoveComponent(const void* component);

    // Takes this frame's first and second targets when filters exist (or force).
    void Prepare(bool force, bool hdr, int antiAliasing);
    // Runs one list as a chain ending in finalDestination (null: the back buffer).
    void DoRender(RenderTexture* finalDestination, bool usesOpaqueTarget, bool opaquePass, bool grabbed, bool hdr);
    RenderTexture* GetSourceAfterOpaque(bool usesOpaqueTarget, bool grabbed) const;

    RenderTexture* GetFirstTarget() const { return m_FirstTarget; }
    RenderTexture* GetSecondTarget() const { return m_SecondTarget; }
    RenderTexture* GetLastTarget() const { return m_LastTarget; }
    const std::vector<ImageFilter>& GetOpaqueFilters() const { return m_OpaqueFilters; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_FinalFilters; }
    bool IsEmpty() const { return m_OpaqueFilters.empty() && m_FinalFilters.empty(); }

private:
    RenderTexture* OpaqueDestination(RenderTexture* finalDestination, bool usesOpaqueTarget, bool grabbed) const;
    void GiveBack(RenderTexture*& texture);

    std::vector<ImageFilter> m_OpaqueFilters;
    std::vector<ImageFilter> m_FinalFilters;
    RenderTexture* m_FirstTarget = nullptr;
    RenderTexture* m_SecondTarget = nullptr;
    RenderTexture* m_LastTarget = nullptr;
};

// One temporary for a filter chain, camera sized (half on request), flipped like a render target.
RenderTexture* GetImageEffectTemp(bool withDepth, bool hdr, int antiAliasing, bool halfWidth, bool halfHeight);

// The material of "Hidden/BlitCopy", made on first use; null (and an error) while the shader is missing.
Material* GetBlitCopyMaterial();

namespace Graphics
{
// Copies source into destination with the copy material; without a source, grabs the current
// camera's rectangle of the current target into destination.
void Blit(Texture* source, RenderTexture* destination);
// Draws full-screen quads with the material's pass (-1: every pass) reading source as "_MainTex".
void BlitMaterial(Texture* source, RenderTexture* destination, Material* material, int pass, bool setRenderTarget, int cubeFace,
                  const Vector2f& textureScale, const Vector2f& textureOffset);
}

// Whether a filter callback is running now.
bool IsImageFilterInProgress();

// The filter lists of the camera with that instance ID; null when there is no such camera.
ImageFilters* FindCameraImageFilters(int32_t cameraInstanceID);
// Installs the hook through which the script host adds and removes the filters of the camera
// beside a behaviour.
void InstallImageEffectsHook();
void UninstallImageEffectsHook();
