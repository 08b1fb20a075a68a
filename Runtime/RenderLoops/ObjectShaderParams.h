#pragma once

// The built-in values that change from object to object within one pass (lightmap scale and
// offset, ambient harmonics, reflection probes), written into a batcher's sheet only on change
// and only after the objects collected with the old values are drawn; and the part of an
// object's state that decides whether it may join the batch of the one before.

#include <cstdint>
#include <cstring>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

class BaseRenderer;
class DrawCallBatcher;
class Shader;
struct DrawRecord;
struct VisibleNode;

// What the reflection probes give a renderer: two probes and the blend between them.
struct ReflectionProbeData
{
    Vector3f boxCenter;
    Vector3f boxExtent;
    int32_t cubeTexture;
    Vector4f hdr;
    Vector4f position;
};

struct ReflectionProbeBlock
{
    ReflectionProbeData probes[2];
    float blend;

    // Bit for bit: a NaN equals itself, -0 differs from 0.
    bool operator==(const ReflectionProbeBlock& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
    bool operator!=(const ReflectionProbeBlock& other) const { return !(*this == other); }
};
static_assert(sizeof(ReflectionProbeBlock) == 2 * 60 + 4, "no padding: blocks compare bytes");

// Both probes zero.
ReflectionProbeBlock MakeEmptyReflectionProbes();
// The probe manager's default block (the scene's default reflection in an unbounded box); the
// empty block without a manager.
ReflectionProbeBlock GetDefaultReflectionProbes();
// True when a drawn node takes the default block: its renderer uses no reflection probes, or the
// scene has none to blend.
bool UsesDefaultReflectionProbes(const VisibleNode& node);
// A drawn node's block: its renderer's blend of the reflection probes, or the default block when
// it takes that.
ReflectionProbeBlock GetObjectReflectionProbes(const VisibleNode& node, const ReflectionProbeBlock& defaultBlock);

enum
{
    kBuiltinVectorLightmapST = 61,
    kBuiltinVectorDynamicLightmapST = 62,
    kBuiltinVectorSHAr = 63,
    kBuiltinVectorSHC = 69,
    kBuiltinVectorSpecCube0HDR = 107,
    kBuiltinVectorSpecCube1HDR = 111,
    kBuiltinTexEnvSpecCube0 = 19,
    kBuiltinTexEnvSpecCube1 = 20,
};

// Lightmap indices of 0xFFFE and above mean none.
constexpr uint16_t kLightmapIndexNone = 0xFFFE;

class SetupObjectLightmapST
{
public:
    explicit SetupObjectLightmapST(DrawCallBatcher& batcher);
    void Setup(const BaseRenderer& renderer, bool staticallyBatched);

private:
    void WriteDefaults();

    DrawCallBatcher& m_Batcher;
    bool m_DefaultsInPlace = false;
};

class SetupObjectSH
{
public:
    // Starts with all coefficients zero.
    explicit SetupObjectSH(DrawCallBatcher& batcher);
    void Set(const SphericalHarmonicsL2& sh);

private:
    DrawCallBatcher& m_Batcher;
};

class SetupObjectReflectionProbes
{
public:
    // Starts with the empty block.
    explicit SetupObjectReflectionProbes(DrawCallBatcher& batcher);
    void Set(const ReflectionProbeBlock& block);

private:
    DrawCallBatcher& m_Batcher;
};

// The seven harmonics vectors of 27 coefficients: per channel (k3, k1, k2, k0 - k6) and
// (k4, k5, 3 k6, k7), then (k8 of each channel, 1).
void ConvertSHToShaderVectors(const SphericalHarmonicsL2& sh, Vector4f out[7]);

// The part of an object's state that the batch depends on.
struct ObjectDrawState
{
    const void* material = nullptr;
    const Shader* shader = nullptr;
    uint32_t customPropertiesHash = 0;
    uint16_t subShaderAndWinding = 0;
    uint32_t lightmapIndices = 0;
    float lodFade = 0.0f;

    void Fill(const DrawRecord& record);
};

// Fades differ when their signs differ (0 counts as its own sign); negative fades when they are
// more than 1e-6 apart; others when floor(16 fade) differs.
bool LODFadesEqual(float a, float b);
bool ObjectDrawStateBaseEquals(const ObjectDrawState& a, const ObjectDrawState& b);
