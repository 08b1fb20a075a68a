#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// One reflection a renderer samples: its box, cube texture and decode values.
struct ReflectionProbeEntry
{
    Vector3f boxCenter{0, 0, 0};
    Vector3f boxExtent{0, 0, 0};
    int32_t textureID = 0;
    Vector4f hdr{0, 0, 0, 0};
    Vector3f probePosition{0, 0, 0};
    float boxProjection = 0.0f;
};

// What a renderer receives: two reflections and the weight of the first.
struct ReflectionProbeBlendData
{
    ReflectionProbeEntry probes[2];
    float blendFactor = 0.0f;
};

// The reflection-probe manager. No probe component exists yet, so it holds only the scene's
// default reflection, which the render settings give it, and answers every renderer with it.
class ReflectionProbes
{
public:
    // Made and destroyed with the render settings' class.
    static void Create();
    static void Destroy();

    // Stores the default reflection (a texture's instance ID, 0 for none) and rebuilds.
    void SetDefaultReflection(int32_t textureInstanceID, float intensity);
    void Rebuild();

    ReflectionProbeBlendData GetDefaultReflectionData() const { return m_DefaultData; }
    // The default texture's instance ID when it resolves, else the built-in black cube's.
    int32_t GetDefaultReflectionTexture() const;
    Vector4f GetDefaultReflectionDecodeValues() const;
    int32_t GetDefaultReflectionTextureID() const { return m_DefaultTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultIntensity; }

private:
    int32_t m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
    ReflectionProbeBlendData m_DefaultData;
};

// The manager, or null outside the render settings' class set-up.
ReflectionProbes* GetReflectionProbes();

// Non-zero while a reflection probe is being rendered (never here: no probes render yet).
int GetReflectionProbeRenderDepth();
void SetReflectionProbeRenderDepth(int depth);
