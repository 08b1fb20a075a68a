/*
 * Connects animation curves to a light's fields by the CRC32 of an attribute name. ParseAttribute
 * hashes the name, BindProperty stores the hash in the bound property and picks its value type,
 * and GetFloat and SetFloat turn the hash back into a table index on each call. That index selects
 * the field, so the name table and the switches have to agree.
 */
#include "Runtime/Lighting/LightPropertyBinding.h"

#include <cstring>

#include "Runtime/Serialize/GenericBinding.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Utilities/Hashes.h"

namespace
{
// The order is fixed by the code below: the first four entries double as colour channel numbers,
// and the others are case labels. "m_Range" is entry 7, so case 7 must read and write the range.
const char* const kAttributeNames[12] = {"m_Color.r",   "m_Color.g",           "m_Color.b",
                                         "m_Color.a",   "m_CookieSize",        "m_DrawHalo",
                                         "m_Intensity", "m_Range",             "m_Shadows.m_Strength",
                                         "m_Shadows.m_Bias", "m_Shadows.m_NormalBias", "m_SpotAngle"};
enum
{
    kDrawHaloIndex = 5,
};

LightPropertyBinding* s_Binding = nullptr;

// Gives null for a missing target or one that is not a light, which makes reads return 0 and
// writes do nothing.
Light* TargetLight(const BoundProperty& bound)
{
    Object* target = bound.targetObject;
    return target != nullptr && target->IsDerivedFrom<Light>() ? static_cast<Light*>(target) : nullptr;
}
}

uint32_t HashAnimationAttribute(const char* name)
{
    return CRC32End(CRC32Update(CRC32Begin(), name, std::strlen(name)));
}

LightPropertyBinding::LightPropertyBinding()
{
    for (int i = 0; i < 12; ++i)
        m_Attributes[i] = HashAnimationAttribute(kAttributeNames[i]);
}

int LightPropertyBinding::FindAttribute(uint32_t attribute) const
{
    for (int i = 0; i < 12; ++i)
    {
        if (m_Attributes[i] == attribute)
            return i;
    }
    return -1;
}

float LightPropertyBinding::GetFloat(const BoundProperty& bound) const
{
    const int index = FindAttribute(bound.GetCustomData());
    Light* light = TargetLight(bound);
    if (index < 0 || light == nullptr)
        return 0.0f;
    const SharedLightData& d = light->GetLightData();
    switch (index)
    {
        case 0: return d.m_Color.r;
        case 1: return d.m_Color.g;
        case 2: return d.m_Color.b;
        case 3: return d.m_Color.a;
        case 4: return d.m_CookieSize;
        case 5: return d.m_DrawHalo != 0 ? 1.0f : 0.0f;
        case 6: return d.m_Intensity;
        case 7: return d.m_Range;
        case 8: return d.m_Shadows.m_Strength;
        case 9: return d.m_Shadows.m_Bias;
        case 10: return d.m_Shadows.m_NormalBias;
        default: return d.m_SpotAngle;
    }
}

void LightPropertyBinding::SetFloat(const BoundProperty& bound, float value) const
{
    const int index = FindAttribute(bound.GetCustomData());
    Light* light = TargetLight(bound);
    if (index < 0 || light == nullptr)
        return;
    // Colour and intensity go through the light's own setters. A curve drives one channel, so the
    // current colour is copied and the other three channels keep their values.
    if (index <= 3)
    {
        ColorRGBAf color = light->GetLightData().m_Color;
        color[index] = value;
        light->SetColor(color);
        return;
    }
    if (index == 6)
    {
        light->SetIntensity(value);
        return;
    }
    // Other lights may share the record, so it is unshared before the write. The reference is
    // taken afterwards because unsharing can give this light a different record.
    light->UnshareLightData();
    SharedLightData& d = light->GetLightData();
    switch (index)
    {
        case 4:
            d.m_CookieSize = value;
            light->CheckConsistency();
            light->OnLightChanged();
            break;
        case kDrawHaloIndex:
            // Curves carry floats, so any value other than 0 turns the halo on.
            d.m_DrawHalo = value != 0.0f ? 1 : 0;
            light->UpdateHalo();
            break;
        case 7:
            // A negative range becomes 0, and so does NaN, since it fails the comparison.
            d.m_Range = value > 0.0f ? value : 0.0f;
            light->OnLightChanged();
            break;
        case 8: d.m_Shadows.m_Strength = value; break;
        case 9: d.m_Shadows.m_Bias = value; break;
        case 10: d.m_Shadows.m_NormalBias = value; break;
        default:
            d.m_SpotAngle = value;
            light->CheckConsistency();
            light->OnLightChanged();
            break;
    }
}

bool LightPropertyBinding::ParseAttribute(const std::string& attribute, bool, GenericBinding& out) const
{
    // The hash is written even when the name is unknown; only the return value tells whether this
    // binding handles it.
    out.attribute = CRC32End(CRC32Update(CRC32Begin(), attribute.data(), attribute.size()));
    return FindAttribute(out.attribute) >= 0;
}

int32_t LightPropertyBinding::BindProperty(Object&, const GenericBinding& binding, BoundProperty& out) const
{
    // None of the twelve properties is an object reference, so such curves are refused before
    // anything is stored.
    if (binding.isPPtrCurve != 0)
        return -1;
    out.SetCustomData(binding.attribute);
    const int index = FindAttribute(binding.attribute);
    if (index < 0)
        return -1;
    return index == kDrawHaloIndex ? kBindingTypeBool : kBindingTypeFloat;
}

void CreateLightPropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    // A second call keeps the first binding, so it is registered only once.
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = new LightPropertyBinding();
    animation->RegisterBinding(Light::kClassID, LightPropertyBinding::kCustomBindingType, s_Binding);
}

void DestroyLightPropertyBinding()
{
    delete s_Binding;
    s_Binding = nullptr;
}

LightPropertyBinding* GetLightPropertyBinding() { return s_Binding; }
