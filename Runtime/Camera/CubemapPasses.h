#pragma once

// Full-face shader passes over cube render textures: blending two cubemaps, and a blurred mip
// chain for glossy reflections. Faces are 0-5 in the order +X, -X, +Y, -Y, +Z, -Z; a face mask
// has bit i for face i.

#include <cstdint>

#include "Runtime/Graphics/ShaderPropertySheet.h"

class GfxDevice;
class Material;
class RenderTexture;
class Texture;
struct VertexChannelBindings;

// The per-draw properties, and the material whose first pass is applied.
class CubePassContext
{
public:
    explicit CubePassContext(GfxDevice& device) : m_Device(device) {}
    // Applies pass 0 of a material other than the current one.
    void SetMaterial(Material* material);
    ShaderPropertySheet& GetProperties() { return m_Properties; }
    const VertexChannelBindings* GetBindings() const { return m_Bindings; }
    GfxDevice& GetDevice() { return m_Device; }

private:
    GfxDevice& m_Device;
    ShaderPropertySheet m_Properties;
    Material* m_Material = nullptr;
    const VertexChannelBindings* m_Bindings = nullptr;
};

// One quad over the face at that mip, its texture coordinates the directions to the face's corners.
void DrawCubeFace(GfxDevice& device, CubePassContext& context, RenderTexture* texture, int mip, int face, float z);
// Every face and mip of the destination: A mixed with B by t (clamped to 0..1). False when the
// blend shader is missing.
bool CubeBlend(Texture* a, Texture* b, RenderTexture* destination, float t);
// The blurred mip chain of the first texture, the second used in turn as source and destination:
// -1 when a texture or a shader is missing, else 0 or (the chain finished) bit 5 of the mask.
int ConvolveCubemap(RenderTexture* first, RenderTexture* second, bool skipFirstCopy, uint32_t faceMask, int firstMip, int lastMip,
                    bool finalBlur);
