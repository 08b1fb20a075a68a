/*
 * Keeps the shader values that differ between objects in step with the draws a batcher has
 * collected. Each setter writes a starting value when it is built and flushes before every write,
 * since collected objects must be drawn with the values they were added under. The harmonics and
 * probe setters write on every call, so avoiding needless writes is left to the caller.
 * ObjectDrawState takes a snapshot of a record, and comparing two snapshots tells a loop when the
 * next object needs a new batch. Probe blocks start from zeroed bytes because they are compared as
 * bytes.
 */
#include "Runtime/RenderLoops/ObjectShaderParams.h"

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RendererLightingInputs.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"

namespace
{
const Vector4f kDefaultScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
}

SetupObjectLightmapST::SetupObjectLightmapST(DrawCallBatcher& batcher) : m_Batcher(batcher)
{
    WriteDefaults();
}

void SetupObjectLightmapST::WriteDefaults()
{
    m_Batcher.Flush();
    m_Batcher.SetBuiltinVector(kBuiltinVectorLightmapST, kDefaultScaleOffset);
    m_Batcher.SetBuiltinVector(kBuiltinVectorDynamicLightmapST, kDefaultScaleOffset);
    m_DefaultsInPlace = true;
}

void SetupObjectLightmapST::Setup(const BaseRenderer& renderer, bool staticallyBatched)
{
    // Either a static or a dynamic index below 0xFFFE is enough: index 3 takes this branch, 0xFFFE
    // and 0xFFFF the other. Statically batched objects use the defaults even when lightmapped, so
    // a run of them is not split here.
    if (!staticallyBatched && (renderer.GetLightmapIndex() < kLightmapIndexNone || renderer.GetLightmapIndexDynamic() < kLightmapIndexNone))
    {
        // The values are not compared with the last ones, so each object that comes through here
        // starts a new batch, even with an equal scale and offset.
        m_Batcher.Flush();
        m_Batcher.SetBuiltinVector(kBuiltinVectorLightmapST, renderer.GetLightmapST());
        m_Batcher.SetBuiltinVector(kBuiltinVectorDynamicLightmapST, renderer.GetLightmapSTDynamic());
        m_DefaultsInPlace = false;
    }
    else if (!m_DefaultsInPlace)
    {
        WriteDefaults();
    }
}

void ConvertSHToShaderVectors(const SphericalHarmonicsL2& sh, Vector4f out[7])
{
    for (int c = 0; c < 3; ++c)
    {
        const float* k = sh.sh + c * SphericalHarmonicsL2::kCoeffCount;
        // The k6 term has the form k6 * (3 z*z - 1): its constant part is folded into w here, and
        // 3 k6 goes with z*z below. With k0 = 1 and k6 = 0.25 both become 0.75, so z = 1 gives 1.5
        // either way.
        out[c] = Vector4f(k[3], k[1], k[2], k[0] - k[6]);
        out[3 + c] = Vector4f(k[4], k[5], 3.0f * k[6], k[7]);
    }
    out[6] = Vector4f(sh.sh[8], sh.sh[17], sh.sh[26], 1.0f);
}

SetupObjectSH::SetupObjectSH(DrawCallBatcher& batcher) : m_Batcher(batcher)
{
    SphericalHarmonicsL2 zero;
    zero.SetZero();
    Set(zero);
}

void SetupObjectSH::Set(const SphericalHarmonicsL2& sh)
{
    m_Batcher.Flush();
    Vector4f vectors[7];
    ConvertSHToShaderVectors(sh, vectors);
    for (int i = 0; i < 7; ++i)
        m_Batcher.SetBuiltinVector(kBuiltinVectorSHAr + i, vectors[i]);
}

SetupObjectReflectionProbes::SetupObjectReflectionProbes(DrawCallBatcher& batcher) : m_Batcher(batcher)
{
    Set(MakeEmptyReflectionProbes());
}

void SetupObjectReflectionProbes::Set(const ReflectionProbeBlock& block)
{
    m_Batcher.Flush();
    for (int p = 0; p < 2; ++p)
    {
        const ReflectionProbeData& probe = block.probes[p];
        // Each probe takes four ids in a row, 107 to 110 and 111 to 114; the offsets below depend
        // on that order.
        const int base = p == 0 ? kBuiltinVectorSpecCube0HDR : kBuiltinVectorSpecCube1HDR;
        const Vector3f max = probe.boxCenter + probe.boxExtent;
        const Vector3f min = probe.boxCenter - probe.boxExtent;
        m_Batcher.SetBuiltinTexture(p == 0 ? kBuiltinTexEnvSpecCube0 : kBuiltinTexEnvSpecCube1, probe.cubeTexture, kTexDimCube);
        m_Batcher.SetBuiltinVector(base + 0, probe.hdr);
        m_Batcher.SetBuiltinVector(base + 1, Vector4f(max.x, max.y, max.z, 1.0f));
        m_Batcher.SetBuiltinVector(base + 2, Vector4f(min.x, min.y, min.z, p == 0 ? block.blend : 1.0f));
        m_Batcher.SetBuiltinVector(base + 3, probe.position);
    }
}

void ObjectDrawState::Fill(const DrawRecord& record)
{
    material = record.material;
    shader = record.shader;
    // Needs a node with a renderer, as the pointer is not tested. Custom properties are kept by
    // hash, so objects compare by that value and not by the address of their sheet.
    const ShaderPropertySheet* custom = record.node->renderer->GetCustomProperties();
    customPropertiesHash = custom != nullptr ? custom->GetHash() : 0;
    subShaderAndWinding = record.subShaderAndWinding;
    lightmapIndices = record.lightmapIndices;
    lodFade = record.node->lodFade;
}

bool LODFadesEqual(float a, float b)
{
    // Equal finite fades (most often both 0) agree on every rule below.
    if (a == b && std::isfinite(a))
        return true;
    // A NaN gets sign 0, passes the sign test against 0 or another NaN, and then fails the floor
    // comparison, so it equals nothing.
    const int signA = a < 0.0f ? -1 : (a > 0.0f ? 1 : 0);
    const int signB = b < 0.0f ? -1 : (b > 0.0f ? 1 : 0);
    if (signA != signB)
        return false;
    if (signA < 0)
        return std::fabs(a - b) <= 1e-6f;
    // Steps of one sixteenth: 0.50 and 0.55 both give 8 and are equal, while 0.57 gives 9 and
    // differs.
    return std::floor(16.0f * a) == std::floor(16.0f * b);
}

bool ObjectDrawStateBaseEquals(const ObjectDrawState& a, const ObjectDrawState& b)
{
    // The winding is part of subShaderAndWinding, so mirrored and unmirrored objects never count
    // as equal. A NaN fade makes a state unequal even to itself, which splits the batch at that
    // object.
    return a.material == b.material && a.shader == b.shader && a.subShaderAndWinding == b.subShaderAndWinding &&
           a.customPropertiesHash == b.customPropertiesHash && a.lightmapIndices == b.lightmapIndices && LODFadesEqual(a.lodFade, b.lodFade);
}

ReflectionProbeBlock MakeEmptyReflectionProbes()
{
    ReflectionProbeBlock block;
    std::memset(static_cast<void*>(&block), 0, sizeof(block));
    return block;
}

ReflectionProbeBlock MakeReflectionProbeBlock(const ReflectionProbeBlendData& data)
{
    ReflectionProbeBlock block = MakeEmptyReflectionProbes();
    for (int p = 0; p < 2; ++p)
    {
        const ReflectionProbeEntry& entry = data.probes[p];
        ReflectionProbeData& probe = block.probes[p];
        probe.boxCenter = entry.boxCenter;
        probe.boxExtent = entry.boxExtent;
        probe.cubeTexture = entry.textureID;
        probe.hdr = entry.hdr;
        probe.position = Vector4f(entry.probePosition.x, entry.probePosition.y, entry.probePosition.z, entry.boxProjection);
    }
    block.blend = data.blendFactor;
    return block;
}

ReflectionProbeBlock GetDefaultReflectionProbes()
{
    const ReflectionProbes* manager = GetReflectionProbes();
    if (manager == nullptr)
        return MakeEmptyReflectionProbes();
    return MakeReflectionProbeBlock(manager->GetDefaultReflectionData());
}

bool UsesDefaultReflectionProbes(const VisibleNode& node)
{
    const ReflectionProbes* manager = GetReflectionProbes();
    // Without cube probes every blend answers the default data.
    return manager == nullptr || node.renderer == nullptr || node.renderer->GetReflectionProbeUsage() < 1 || manager->GetCubeData().empty();
}

ReflectionProbeBlock GetObjectReflectionProbes(const VisibleNode& node, const ReflectionProbeBlock& defaultBlock)
{
    // Past this test the manager and the renderer are known not to be null, which the dereferences
    // below rely on.
    if (UsesDefaultReflectionProbes(node))
        return defaultBlock;
    const ReflectionProbes* manager = GetReflectionProbes();
    ReflectionProbeBlendData data;
    GetRendererReflectionProbes(*node.renderer, node.worldAABB, manager->GetDefaultReflectionData(), data);
    return MakeReflectionProbeBlock(data);
}
