/*
 * Shares out the lights that affect one renderer and appends the result to a byte buffer as a
 * header followed by light pointers. Going down the list by importance, a light becomes the main
 * light, a per-pixel light, one of up to four per-vertex lights, or part of the spherical
 * harmonics. The lights at the edge of the per-pixel and per-vertex groups get fade factors, so
 * that a change of order does not show as a jump. A vertex-lit pass skips all this and takes the
 * first eight lights.
 */
#include "Runtime/Lighting/ForwardLightList.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ObjectLightLists.h"
#include "Runtime/Lighting/RendererLightingInputs.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// Importance gaps this wide come from the render-mode biases: no cross-fade across them.
constexpr float kFadeGapLimit = 1000.0f;

// The reference lasts only until the next append, which may move the buffer; records are therefore
// kept by offset and looked up again.
ForwardLightList& Header(dynamic_array<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<ForwardLightList*>(buffer.data() + offset);
}

void AppendLight(dynamic_array<uint8_t>& buffer, const ActiveLight* light)
{
    buffer.append(reinterpret_cast<const uint8_t*>(&light), sizeof(light));
}

bool NodeUsesLightProbes(const ObjectLightNode& node, uint32_t flags)
{
    return node.renderer != nullptr && RendererUsesLightProbes(*node.renderer, (flags & kForwardLightsProbesHaveTetrahedra) != 0,
                                                               (flags & kForwardLightsProbesHavePositions) != 0);
}

// Tells how far light k stands above its successor, relative to the gap between its two
// neighbours. Importances 8, 5 and 4 give (5 - 4) / 4.001, about 0.25; as the light sinks to its
// successor's level, the fade reaches 0. At either end of the list a neighbour is lacking and the
// result is 1.
float CrossFade(const ObjectLightEntry* list, int32_t count, int32_t k)
{
    if (k < 1 || k >= count - 1)
        return 1.0f;
    const float gap = list[k - 1].importance - list[k + 1].importance;
    if (!(gap < kFadeGapLimit))
        return 1.0f;
    // The small addend keeps the division valid when all three importances are equal.
    const float v = (list[k].importance - list[k + 1].importance) / (gap + 0.001f);
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

void AddLightToSphericalHarmonics(const ObjectLightNode& node, const SharedLightData& light, SphericalHarmonicsL2& sh,
                                  float weight)
{
    const ColorRGBAf& c = light.m_FinalColor;
    if (light.m_Type == kLightDirectional)
    {
        const Vector3f dir = -light.m_LocalToWorld.GetAxisZ();
        sh.AddDirectionalLight(dir, ColorRGBAf(c.r * weight, c.g * weight, c.b * weight, c.a * weight));
        return;
    }
    // Other light types are treated as a directional light seen from the centre of the renderer's
    // bounds, dimmed by distance.
    const Vector3f p = light.m_LocalToWorld.GetPosition();
    const Vector3f centre = node.worldAABB.m_Center;
    const Vector3f toLight = p - centre;
    const float length = Magnitude(toLight);
    // A light at the very centre has no direction; the zero vector avoids a division by zero.
    const Vector3f dir = length > 1e-5f ? toLight / length : Vector3f(0, 0, 0);
    const float s2 = SqrMagnitude(node.localAABB.m_Extent);
    // The distance never counts as less than the box's half diagonal, so a light inside the bounds
    // does not flare up.
    const float d2 = std::max(length * length, s2);
    const float r2 = light.m_Range * light.m_Range;
    // At half the range this gives 1 / 7.25, about 0.14, and at the full range 1 / 26, about 0.04.
    float a = 1.0f / (1.0f + 25.0f * d2 / r2);
    // A light smaller than the object reaches only part of it: a squared half diagonal of 16
    // against a squared range of 4 cuts the result to a quarter.
    if (s2 > r2)
        a *= r2 / s2;
    const float f = a * weight;
    sh.AddDirectionalLight(dir, ColorRGBAf(c.r * f, c.g * f, c.b * f, c.a * f));
}

size_t BuildForwardLightList(dynamic_array<uint8_t>& buffer, const ObjectLightEntry* list, uint32_t listCount,
                             const ActiveLights& lights, const ObjectLightNode& node, const ForwardLightSettings& settings)
{
    const int32_t layer = node.layer;
    const uint32_t flags = settings.flags;
    const bool usesProbes = NodeUsesLightProbes(node, flags);
    const bool vertexLit = (flags & kForwardLightsVertexLitPass) != 0;
    const bool lightmapped = (flags & kForwardLightsLightmapped) != 0;
    const bool noAdditive = (flags & kForwardLightsNoAdditivePasses) != 0;

    // Off-screen lights only light the renderer through its own bounds test, never here.
    std::vector<ObjectLightEntry> filtered;
    if (!vertexLit && node.lightListFlag != 0)
    {
        filtered.reserve(listCount);
        for (uint32_t i = 0; i < listCount; ++i)
            if (!lights.lights[list[i].lightIndex].offScreen)
                filtered.push_back(list[i]);
        // From here on, list positions, including those given to CrossFade, refer to the filtered
        // copy, which is why it is declared outside this block.
        list = filtered.data();
        listCount = static_cast<uint32_t>(filtered.size());
    }
    const int32_t count = static_cast<int32_t>(listCount);

    const size_t offset = buffer.size();
    {
        // Reserves the header's place ahead of the pointers; the real values are written once the
        // lights are shared out. The vertex-lit path changes only the per-vertex count.
        ForwardLightList header;
        header.sh.SetZero();
        header.mainLight = nullptr;
        header.perPixelCount = 0;
        header.perVertexCount = 0;
        header.lastPixelLightFade = 1.0f;
        header.lastVertexLightFade = 1.0f;
        buffer.append(reinterpret_cast<const uint8_t*>(&header), sizeof(header));
    }

    if (vertexLit)
    {
        const int32_t n = std::min(count, 8);
        Header(buffer, offset).perVertexCount = n;
        for (int32_t i = 0; i < n; ++i)
            AppendLight(buffer, &lights.lights[list[i].lightIndex]);
        return offset;
    }

    const ActiveLight* mainLight = nullptr;
    if (lights.hasMainLight && !lights.lights.empty())
    {
        const ActiveLight& first = lights.lights[0];
        // Light 0 serves as main light only if its mask includes the renderer's layer; the & 31
        // keeps the shift within the 32-bit mask.
        if ((first.cullingMask & (1u << (layer & 31))) != 0 && !first.hasCookie && !(usesProbes && first.lightmapKind == 1))
            mainLight = &first;
    }

    SphericalHarmonicsL2 sh;
    // A renderer that uses probes starts from zero and gets its probe added later, in place of the
    // base coefficients.
    if (usesProbes)
        sh.SetZero();
    else
        sh = settings.base;

    int32_t pixelCount = 0;
    int32_t vertexCount = 0;
    int32_t budgetEdge = -1;
    // Per-pixel lights go straight after the header; per-vertex lights are collected apart and
    // placed after them at the end.
    const ActiveLight* vertexLights[5] = {};
    const ActiveLight* lastPixelLight = nullptr;
    for (int32_t j = 0; j < count; ++j)
    {
        const ActiveLight& r = lights.lights[list[j].lightIndex];
        const bool excluded = lightmapped && r.lightmapKind == 0;
        if (!excluded && list[j].lightIndex == 0 && mainLight != nullptr)
            continue;
        // Without a main light so far, the first suitable directional light in the list takes the
        // role and uses up none of the per-pixel budget.
        if (mainLight == nullptr && r.renderMode != kLightRenderModeNotImportant && r.type == kLightDirectional &&
            !r.hasCookie && !excluded)
        {
            mainLight = &r;
            continue;
        }
        // Important lights ignore the budget but still count towards it: with a limit of 4, three
        // of them ahead in the list leave room for one automatic light.
        const bool perPixel = !noAdditive && (r.renderMode == kLightRenderModeImportant ||
                                              (r.renderMode == kLightRenderModeAuto && pixelCount < settings.maxPixelLights));
        if (perPixel)
        {
            AppendLight(buffer, &r);
            lastPixelLight = &r;
            ++pixelCount;
            // Remembers the automatic light that took the last place in the budget, since it is
            // the one to cross-fade.
            if (r.renderMode == kLightRenderModeAuto && pixelCount == settings.maxPixelLights)
                budgetEdge = j;
            continue;
        }
        if (lightmapped)
            continue;
        // Directional lights, and whatever comes after four per-vertex lights, are folded into the
        // coefficients at full weight.
        if (r.type == kLightDirectional || vertexCount == 4)
            AddLightToSphericalHarmonics(node, *r.light, sh, 1.0f);
        else
            vertexLights[vertexCount++] = &r;
    }

    float pixelFade = 1.0f;
    bool heldAtFour = false;
    if (budgetEdge >= 1 && budgetEdge < count - 1)
    {
        const float gap = list[budgetEdge - 1].importance - list[budgetEdge + 1].importance;
        if (gap < kFadeGapLimit)
        {
            pixelFade = CrossFade(list, count, budgetEdge);
            if (!lightmapped)
            {
                const ActiveLight& edge = lights.lights[list[budgetEdge].lightIndex];
                // What the edge light loses per pixel is made up elsewhere: at a fade of 0.25, a
                // directional one adds 0.75 of its light to the coefficients.
                if (edge.type == kLightDirectional)
                    AddLightToSphericalHarmonics(node, *edge.light, sh, 1.0f - pixelFade);
                else
                {
                    // The ranges overlap, hence memmove, and the array's fifth slot takes the
                    // entry shifted out of a full set. The count then stays at four, so that entry
                    // is not written to the buffer.
                    std::memmove(vertexLights + 1, vertexLights, 4 * sizeof(vertexLights[0]));
                    vertexLights[0] = lastPixelLight;
                    if (vertexCount == 4)
                        heldAtFour = true;
                    else
                        ++vertexCount;
                }
            }
        }
    }

    float vertexFade = 1.0f;
    if (vertexCount >= 1)
    {
        int32_t k = pixelCount + vertexCount - 1;
        if (heldAtFour)
            --k;
        vertexFade = CrossFade(list, count, k);
    }

    if (usesProbes)
    {
        SphericalHarmonicsL2 probe;
        // Dereferencing the renderer is valid because usesProbes is true only for a non-null one.
        // If no probe is found, the coefficients stay as they are.
        if (GetRendererLightProbe(*node.renderer, node.worldAABB, probe))
            sh.Add(probe);
    }

    for (int32_t i = 0; i < vertexCount; ++i)
        AppendLight(buffer, vertexLights[i]);

    // Fetched after the last append, as an earlier reference could point into the buffer's old
    // memory.
    ForwardLightList& header = Header(buffer, offset);
    header.sh = sh;
    header.mainLight = mainLight;
    header.perPixelCount = pixelCount;
    header.perVertexCount = vertexCount;
    header.lastPixelLightFade = pixelFade;
    header.lastVertexLightFade = vertexFade;
    return offset;
}
