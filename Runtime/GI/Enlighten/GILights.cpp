/*
 * Chooses the lights the GI solver should see and turns each into a solver record. CollectGILights
 * filters the light manager's list, ComputeGILightHash condenses a light's GI parameters into 128
 * bits, and BuildGIInputLight writes the record with that hash as its guid. EnqueueGILight passes
 * the finished record to the update manager. The hash and the falloff table come from the caller,
 * so the table has to be filled by InitGIFalloffTable first and the hash has to match the light's
 * present state.
 */
#include "Runtime/GI/Enlighten/GILights.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/PalvoGPUTexture.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const float kPi = 3.14159265358979f;

int32_t QuantiseToInt(float v)
{
    // The cast drops the fraction, so 1.2346 becomes 1235.1 and then 1235. Float noise well below
    // a thousandth therefore rarely changes a matrix's hash.
    const double q = static_cast<double>(v) * 1000.0 + 0.5;
    // NaN is tested first because both range comparisons are false for it and it would reach the
    // cast.
    if (std::isnan(q))
        return 0;
    if (q >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (q <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(q);
}

Transform* LightTransform(const Light& light)
{
    Palvo::GameObject* go = light.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
}

Hash128 SpookyOf(const void* data, size_t length)
{
    Hash128 h;
    SpookyHashInto(h, data, length);
    return h;
}
}  // namespace

void CollectGILights(int mask, std::vector<Light*>& out)
{
    // Emptied before the manager is looked up, so without a manager the caller gets no lights
    // instead of the previous list.
    out.clear();
    LightManager* lights = GetLightManager();
    if (lights == nullptr)
        return;
    for (Light& light : *lights)
    {
        if (light.IsPersistent() || !light.GetEnabled())
            continue;
        Palvo::GameObject* go = light.GetGameObjectPtr();
        if (go == nullptr || !go->IsActiveInHierarchy())
            continue;
        // Every bit of v must lie inside the mask. With mask 4, v = 4 leaves nothing and passes,
        // while an area light's 2 leaves 2 and is skipped. A v of 0 passes under any mask.
        const int32_t v = light.GetType() == kLightArea ? 2 : light.GetLightData().m_Lightmapping;
        if ((v & ~mask) != 0)
            continue;
        out.push_back(&light);
    }
}

Hash128 QuantisedMatrixHash(const float matrix[16])
{
    int32_t q[16];
    for (int i = 0; i < 16; ++i)
        q[i] = QuantiseToInt(matrix[i]);
    return SpookyOf(q, sizeof(q));
}

void GetGILightHashInputs(const Light& light, GILightHashInputs& out)
{
    const SharedLightData& d = light.GetLightData();
    std::memcpy(out.matrix, d.m_LocalToWorld.m_Data, sizeof(out.matrix));
    out.type = d.m_Type;
    out.range = d.m_Range;
    out.spotAngle = d.m_SpotAngle;
    std::memcpy(out.colour, &d.m_Color, 16);
    out.intensity = d.m_Intensity;
    out.bounce = light.GetBounceIntensity();
    out.shadows = d.m_Shadows.m_Type;
}

Hash128 ComputeGILightHash(const GILightHashInputs& inputs)
{
    float matrix[16];
    std::memcpy(matrix, inputs.matrix, sizeof(matrix));
    if (inputs.type == kLightDirectional)
    {
        // The translation is dropped, so moving a directional light without turning it keeps its
        // hash. BuildGIInputLight zeroes the position of such lights to match.
        matrix[12] = matrix[13] = matrix[14] = 0.0f;
        matrix[15] = 1.0f;
    }
    // The inputs in order as one message: the streamed hash of them all.
    struct
    {
        // The struct is hashed as raw bytes, so field order, sizes and the zero tail are all part
        // of the hash. The sizes add up to 4 + 16 + 8 + 16 + 8 + 4 + 16 = 72, which leaves no room
        // for padding. Only the matrix is quantised; the smallest bit change in range, colour or
        // intensity gives a new hash.
        int32_t type;
        uint8_t matrix[16];
        float range, spotAngle;
        float colour[4];
        float intensity, bounce;
        int32_t shadows;
        uint8_t zeros[16];
    } in;
    static_assert(sizeof(in) == 72, "the light hash's inputs are packed");
    std::memset(&in, 0, sizeof(in));
    in.type = inputs.type;
    const Hash128 m = QuantisedMatrixHash(matrix);
    std::memcpy(in.matrix, m.bytes, 16);
    in.range = inputs.range;
    in.spotAngle = inputs.spotAngle;
    std::memcpy(in.colour, inputs.colour, 16);
    in.intensity = inputs.intensity;
    in.bounce = inputs.bounce;
    in.shadows = inputs.shadows;
    return SpookyOf(&in, sizeof(in));
}

Hash128 ComputeGILightHash(const Light& light)
{
    GILightHashInputs inputs;
    GetGILightHashInputs(light, inputs);
    return ComputeGILightHash(inputs);
}

ColorRGBAf GILightColor(const Light& light)
{
    const SharedLightData& d = light.GetLightData();
    // The scale is applied before the conversion, so the linear result does not grow in proportion
    // to the intensity. Alpha is scaled but not converted.
    const float k = d.m_Intensity * light.GetBounceIntensity();
    return ColorRGBAf(GammaToLinearSpace(k * d.m_Color.r), GammaToLinearSpace(k * d.m_Color.g), GammaToLinearSpace(k * d.m_Color.b),
        k * d.m_Color.a);
}

void GILightDirection(const Light& light, float out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (light.GetType() == kLightPoint)
        return;
    Transform* t = LightTransform(light);
    const Quaternionf q = t != nullptr ? t->GetWorldRotation() : Quaternionf();
    // This is the third column of the rotation matrix of a unit quaternion. A quarter turn about y
    // (y = w = 0.7071) gives (1, 0, 0). The fourth component stays 0.
    out[0] = 2.0f * (q.x * q.z + q.w * q.y);
    out[1] = 2.0f * (q.y * q.z - q.w * q.x);
    out[2] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
}

void InitGIFalloffTable(Radiosity::FalloffTable& table)
{
    table = Radiosity::FalloffTable();
    table.values[0] = table.values[1] = 0.0f;
    for (int i = 2; i <= 14; ++i)
    {
        const float d = Radiosity::kFalloffSampleDistances[i];
        table.values[i] = LightAttenuationFalloff(d * d);
    }
}

bool BuildGIInputLight(const Hash128& hash, const Light& light, const Radiosity::FalloffTable& falloff, Radiosity::InputLight& out)
{
    static const int32_t kKinds[3] = {Radiosity::Spotlight, Radiosity::DirectionalLight, Radiosity::PointLight};
    const SharedLightData& d = light.GetLightData();
    // The type indexes kKinds, so it is checked first. A false return leaves out untouched.
    if (d.m_Type < 0 || d.m_Type > 2)
        return false;
    if (light.GetBounceIntensity() == 0.0f)
        return false;
    out = Radiosity::InputLight();
    out.type = kKinds[d.m_Type];
    const ColorRGBAf colour = GILightColor(light);
    out.colour[0] = colour.r;
    out.colour[1] = colour.g;
    out.colour[2] = colour.b;
    out.colour[3] = colour.a;
    const Vector3f p = d.m_LocalToWorld.GetPosition();
    out.position[0] = p.x;
    out.position[1] = p.y;
    out.position[2] = p.z;
    out.position[3] = 1.0f;
    GILightDirection(light, out.direction);
    if (out.type == Radiosity::Spotlight)
    {
        out.range = d.m_Range;
        out.coneAngle = d.m_SpotAngle / 360.0f * 2.0f * kPi;
        // The tangent of the half angle is scaled, not the angle itself. A 90 degree spot has a
        // cone of 1.571 radians and an inner angle of 2 * atan(0.71875), about 1.246.
        out.innerAngle = 2.0f * std::atan(0.71875f * std::tan(d.m_SpotAngle * 0.5f / 360.0f * 2.0f * kPi));
        out.falloff = falloff;
    }
    else if (out.type == Radiosity::PointLight)
    {
        out.range = d.m_Range;
        out.falloff = falloff;
    }
    else
    {
        out.position[0] = out.position[1] = out.position[2] = 0.0f;
        out.directionalField = -1.0f;
    }
    out.guid = ToGuid(hash);
    out.enabled = 1;
    out.count = 1;
    return true;
}

bool EnqueueGILight(const Hash128& hash, const Light& light, HLRTManager* manager, const Radiosity::FalloffTable& falloff)
{
    if (manager == nullptr)
        return false;
    Radiosity::InputLight record;
    if (!BuildGIInputLight(hash, light, falloff, record))
        return false;
    manager->UpdateLight(record);
    return true;
}
