/*
 * Holds the attenuation curve of the kit's lights and adds one light's irradiance to a caller's
 * running rgb. AddDirectLight finds the direction to the light and a scale, which
 * FalloffTable::Evaluate and the spot cone set for local lights. It returns early when the light
 * cannot contribute, and traces the shadow ray last. Because it adds to rgb, the caller clears rgb
 * and can sum several lights into it.
 */
#include "Platform/Radiosity/RadiosityLights.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Radiosity/RadiosityRays.h"

namespace Radiosity
{
const float kFalloffSampleDistances[kFalloffTableSize] = {1.0f, 1.0f, 0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f,
    0.32732683f, 0.2857143f, 0.25f, 0.21821789f, 0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.07142857f, 0.0f};

FalloffTable::FalloffTable()
{
    values[0] = 0.0f;
    for (int i = 1; i < kFalloffTableSize - 1; ++i)
    {
        const float d = kFalloffSampleDistances[i];
        // Entry 1 also stands for distance 1, where the formula would give 1/26, so it is forced
        // to 0 for the light to fade out fully at its range.
        values[i] = i == 1 ? 0.0f : 1.0f / (1.0f + 25.0f * d * d);
    }
    values[kFalloffTableSize - 1] = 1.0f;
}

float FalloffTable::Evaluate(float t) const
{
    if (!(t < 1.0f))
        return 0.0f;  // past the range, or NaN
    if (t <= 0.0f)
        return values[kFalloffTableSize - 1];
    // Distances fall with the index: find the first entry at or nearer than t.
    for (int i = 1; i < kFalloffTableSize; ++i)
    {
        const float d1 = kFalloffSampleDistances[i];
        if (d1 > t)
            continue;
        const float d0 = kFalloffSampleDistances[i - 1];
        if (d0 <= d1)
            return values[i];
        // For t = 0.3 the loop stops at entry 7 (0.2857); f is about 0.66 between 0.272 and 0.329,
        // giving about 0.309.
        const float f = (d0 - t) / (d0 - d1);
        return values[i - 1] + (values[i] - values[i - 1]) * f;
    }
    return values[kFalloffTableSize - 1];
}

namespace
{
float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
}  // namespace

void AddDirectLight(const InputLight& light, const float point[3], const float normal[3], const RayScene* occluders, float rgb[3])
{
    if (light.enabled == 0)
        return;
    float toLight[3];
    float far = 0.0f;
    float scale = 1.0f;
    if (light.type == DirectionalLight)
    {
        const float l = std::sqrt(Dot3(light.direction, light.direction));
        if (!(l > 0.0f))
            return;
        for (int k = 0; k < 3; ++k)
            toLight[k] = -light.direction[k] / l;
        far = std::numeric_limits<float>::infinity();
    }
    else
    {
        float v[3] = {light.position[0] - point[0], light.position[1] - point[1], light.position[2] - point[2]};
        const float d = std::sqrt(Dot3(v, v));
        if (!(d > 0.0f) || !(light.range > 0.0f))
            return;
        for (int k = 0; k < 3; ++k)
            toLight[k] = v[k] / d;
        scale = light.falloff.Evaluate(d / light.range);
        far = d;
        if (light.type == Spotlight)
        {
            const float l = std::sqrt(Dot3(light.direction, light.direction));
            if (!(l > 0.0f))
                return;
            const float cosAngle = -Dot3(toLight, light.direction) / l;
            const float cosOuter = std::cos(light.coneAngle * 0.5f);
            const float cosInner = std::cos(light.innerAngle * 0.5f);
            // The fade is linear in the cosine, not the angle: with cosOuter 0.5 and cosInner 1, a
            // cosine of 0.75 gives 0.5. An inner angle not below the outer one leaves a hard edge
            // and avoids the division by zero.
            float cone = cosAngle >= cosInner ? 1.0f : (cosInner > cosOuter ? (cosAngle - cosOuter) / (cosInner - cosOuter) : 0.0f);
            scale *= std::min(1.0f, std::max(0.0f, cone));
        }
    }
    const float cosine = Dot3(normal, toLight);
    if (!(cosine > 0.0f) || !(scale > 0.0f))
        return;
    if (occluders != nullptr)
    {
        // Starting just off the surface and ending short of the light keeps geometry at either end
        // from counting as a shadow.
        const float start[3] = {point[0] + normal[0] * 1e-3f, point[1] + normal[1] * 1e-3f, point[2] + normal[2] * 1e-3f};
        if (occluders->Occluded(start, toLight, std::isinf(far) ? far : far - 2e-3f))
            return;
    }
    for (int k = 0; k < 3; ++k)
        rgb[k] += light.colour[k] * scale * cosine;
}
}  // namespace Radiosity
