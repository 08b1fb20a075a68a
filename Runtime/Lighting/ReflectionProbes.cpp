#include "Runtime/Lighting/ReflectionProbes.h"

#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureDecodeValues.h"

namespace
{
ReflectionProbes* s_ReflectionProbes = nullptr;
int s_ReflectionProbeRenderDepth = 0;

Texture* ResolveReflectionTexture(int32_t instanceID)
{
    PPtr<Texture> texture;
    texture.SetInstanceID(instanceID);
    return texture;
}

// A missing texture decodes as a plain gamma one; otherwise its encoding, its colour space only
// when rendering is linear, scaled by the intensity.
Vector4f ReflectionDecodeValues(const Texture* texture, float intensity)
{
    if (texture == nullptr)
        return GetTextureDecodeValues(0, false);
    const bool linear = GetActiveColorSpace() == 1 && texture->GetStoredColorSpace() != 0;
    return GetTextureDecodeValuesWithIntensity(texture->GetLightmapFormat(), linear, intensity);
}
}  // namespace

void ReflectionProbes::Create()
{
    if (s_ReflectionProbes == nullptr)
        s_ReflectionProbes = PALVO_NEW(ReflectionProbes, kMemDefault);
    s_ReflectionProbeRenderDepth = 0;
    s_ReflectionProbes->Rebuild();
}

void ReflectionProbes::Destroy()
{
    PALVO_DELETE(s_ReflectionProbes, kMemDefault);
    s_ReflectionProbes = nullptr;
}

ReflectionProbes* GetReflectionProbes() { return s_ReflectionProbes; }

void ReflectionProbes::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultTexture = textureInstanceID;
    m_DefaultIntensity = intensity;
    Rebuild();
}

void ReflectionProbes::Rebuild()
{
    const float inf = std::numeric_limits<float>::infinity();
    const Texture* texture = ResolveReflectionTexture(m_DefaultTexture);
    ReflectionProbeEntry entry;
    entry.boxExtent = Vector3f(inf, inf, inf);
    entry.textureID = texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackCubeTextureID();
    entry.hdr = ReflectionDecodeValues(texture, m_DefaultIntensity);
    m_DefaultData = ReflectionProbeBlendData();
    m_DefaultData.probes[0] = entry;
    m_DefaultData.probes[1] = entry;
}

int32_t ReflectionProbes::GetDefaultReflectionTexture() const
{
    if (ResolveReflectionTexture(m_DefaultTexture) != nullptr)
        return m_DefaultTexture;
    const Cubemap* black = GetBuiltinBlackCubeTexture();
    return black != nullptr ? black->GetInstanceID() : 0;
}

Vector4f ReflectionProbes::GetDefaultReflectionDecodeValues() const
{
    return ReflectionDecodeValues(ResolveReflectionTexture(m_DefaultTexture), m_DefaultIntensity);
}

int GetReflectionProbeRenderDepth() { return s_ReflectionProbeRenderDepth; }
void SetReflectionProbeRenderDepth(int depth) { s_ReflectionProbeRenderDepth = depth; }
