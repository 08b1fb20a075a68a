/*
 * Lets animation curves read and write a renderer's material slots and material properties through
 * two bindings without fields of their own, registered for the renderer class. ParseAttribute
 * packs a curve's text path into a 32-bit attribute, and BindProperty turns that into the data
 * word kept in the BoundProperty. The get and set calls then only decode that word and do no
 * string work. Slot writes change the renderer's material list, while property writes go to its
 * own property sheet. Create and destroy manage the two shared binding objects.
 */
#include "Runtime/Camera/RendererAnimationBinding.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Serialize/GenericBinding.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"

namespace
{
RendererAnimationBinding* s_RendererBinding = nullptr;
RendererMaterialAnimationBinding* s_MaterialBinding = nullptr;
// Filled in by CreateRendererAnimationBindings; SetFloat compares name ids with its index to
// recognise emission writes.
FastPropertyName s_EmissionColor;
constexpr int32_t kAnimationBindingLabel = 24;
// Dynamic lightmap indices at or below this one name a realtime lightmap.
constexpr uint16_t kLastRealtimeLightmap = 0xFFFD;

// Null when the target is missing or is not a renderer. The type check is what makes the
// static_cast valid, and callers treat null as nothing to animate.
Renderer* TargetRenderer(const BoundProperty& bound)
{
    Object* target = bound.targetObject;
    return target != nullptr && target->IsDerivedFrom<Renderer>() ? static_cast<Renderer*>(target) : nullptr;
}

// The property's name hash, entered in the name table on the way.
uint32_t HashPropertyName(const std::string& name)
{
    // BindProperty later gets only the hash and looks the name up by it, so the name has to be in
    // the table by then.
    FastPropertyName::FromString(name.c_str());
    return ComputePropertyNameHash(name.c_str());
}

// The sheet's value of a vector property as the sheet reports it (colours in gamma space).
bool FindVector(const ShaderPropertySheet& sheet, int32_t name, Vector4f& out)
{
    // Walks just the sheet's vector entries, a half-open range. When the name is not among them,
    // out keeps its old contents.
    for (int i = sheet.GetKindBegin(ShaderPropertySheet::kVector); i < sheet.GetKindEnd(ShaderPropertySheet::kVector); ++i)
    {
        if (sheet.GetName(i) == name)
        {
            out = sheet.GetVector(i);
            return true;
        }
    }
    return false;
}
}

// --- Material slots ---

void RendererAnimationBinding::SetObjectReference(const BoundProperty& bound, int32_t instanceID) const
{
    Renderer* renderer = TargetRenderer(bound);
    const uint32_t slot = bound.GetCustomData();
    // The slot is unsigned here, so no negative number reaches the list.
    if (renderer == nullptr || slot >= static_cast<uint32_t>(renderer->GetMaterialCount()))
        return;
    PPtr<Material> material;
    material.SetInstanceID(instanceID);
    renderer->SetMaterial(material, static_cast<int>(slot));
}

// Answers instance ID 0 when there is no renderer or the slot is past the list. The check runs on
// each call because GetMaterial indexes the list unchecked and the list can change size after
// binding.
int32_t RendererAnimationBinding::GetObjectReference(const BoundProperty& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    const uint32_t slot = bound.GetCustomData();
    if (renderer == nullptr || slot >= static_cast<uint32_t>(renderer->GetMaterialCount()))
        return 0;
    return renderer->GetMaterial(static_cast<int>(slot)).GetInstanceID();
}

bool RendererAnimationBinding::ParseAttribute(const std::string& attribute, bool objectReferenceCurve, GenericBinding& out) const
{
    static const char kPrefix[] = "m_Materials.Array.data[";
    if (attribute.find(']') == std::string::npos || attribute.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0)
        return false;
    const char* digits = attribute.c_str() + sizeof(kPrefix) - 1;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise reject
    // a good number.
    errno = 0;
    const long parsed = std::strtol(digits, &end, 10);
    // The range test matters where long has 64 bits. No digits, overflow and a literal -1 all end
    // as -1 and are refused; "m_Materials.Array.data[2]" gives slot 2.
    const long slot = end == digits || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX ? -1 : parsed;
    if (slot == -1 || !objectReferenceCurve)
        return false;
    out.attribute = static_cast<uint32_t>(slot);
    return true;
}

// The result 21 is the class of the animated values, not kBindingType, which happens to have the
// same number.
int32_t RendererAnimationBinding::BindProperty(Object&, const GenericBinding& binding, BoundProperty& out) const
{
    if (binding.isPPtrCurve == 0)
        return -1;
    out.SetCustomData(binding.attribute);
    return 21;
}

// --- Material properties ---

bool RendererMaterialAnimationBinding::ParseAttribute(const std::string& attribute, bool objectReferenceCurve, GenericBinding& out) const
{
    static const char kPrefix[] = "material.";
    if (objectReferenceCurve || attribute.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0)
        return false;
    const std::string rest = attribute.substr(sizeof(kPrefix) - 1);
    const size_t dot = rest.find('.');
    if (dot == std::string::npos)
    {
        // Without a dot the whole rest is the property name, and the curve drives a plain float.
        out.attribute = kFloatBit | HashPropertyName(rest);
        return true;
    }
    // Exactly one character may follow the first dot: "_Color.g" has its dot at 6 and size 8, so
    // it passes, while "_Color.rg" with size 9 does not.
    if (rest.size() != dot + 2)
        return false;
    uint32_t component;
    bool colorLetter = false;
    // Both letter sets map to components 0 to 3. The r, g, b, a set is remembered as well, because
    // SetFloat marks such a property as a colour in the sheet.
    switch (rest[dot + 1])
    {
        case 'r': colorLetter = true; [[fallthrough]];
        case 'x': component = 0; break;
        case 'g': colorLetter = true; [[fallthrough]];
        case 'y': component = 1; break;
        case 'b': colorLetter = true; [[fallthrough]];
        case 'z': component = 2; break;
        case 'a': colorLetter = true; [[fallthrough]];
        case 'w': component = 3; break;
        default: return false;
    }
    // For "material._Color.g" the component adds 0x10000000 and the colour letter 0x40000000 to
    // the name's hash.
    out.attribute = HashPropertyName(rest.substr(0, dot)) | component << kComponentShift | (colorLetter ? kColorLetterBit : 0u);
    return true;
}

int32_t RendererMaterialAnimationBinding::BindProperty(Object&, const GenericBinding& binding, BoundProperty& out) const
{
    if (binding.isPPtrCurve != 0)
        return -1;
    const int32_t id = FastPropertyName::FindByCRC(binding.attribute & kNameMask);
    // The top four bits stay and the id replaces the hash: id 57 with ".g" gives 0x50000039. An
    // unknown name becomes all ones in the name bits, which SetFloat and GetFloat test for before
    // using the id.
    out.SetCustomData((binding.attribute & ~kNameMask) | (id < 0 ? kNameMask : static_cast<uint32_t>(id) & kNameMask));
    return kBindingTypeFloat;
}

void RendererMaterialAnimationBinding::SetFloat(const BoundProperty& bound, float value) const
{
    Renderer* renderer = TargetRenderer(bound);
    const uint32_t word = bound.GetCustomData();
    const int32_t name = static_cast<int32_t>(word & kNameMask);
    if (renderer == nullptr || (word & kNameMask) == kNameMask)
        return;
    const bool isFloat = (word & kFloatBit) != 0;
    // A word marked both as a whole float and as a colour component fits neither case and is
    // ignored.
    if (isFloat && (word & kColorLetterBit) != 0)
        return;
    // Fetched only after the checks, since this call may copy a shared sheet.
    ShaderPropertySheet* sheet = renderer->GetWritablePropertySheet();
    // The mask drops the two flag bits above the component: 0x50000039 shifted by 28 is 5, and 5 &
    // 3 is component 1.
    const int component = static_cast<int>(word >> kComponentShift & 3u);
    if (isFloat)
        sheet->SetFloat(name, value);
    else
        sheet->SetVectorComponent(name, component, Vector4f(0.0f, 0.0f, 0.0f, 0.0f),
                                  (word & kColorLetterBit) != 0 ? ShaderPropertySheet::kColorFlag : 0, value);
    // GetWritablePropertySheet leaves the hash to its callers, so it is renewed after the write.
    sheet->UpdateHash();

    // Realtime GI hears of emission once per colour, on its blue write.
    if (isFloat || component != 2 || name != s_EmissionColor.index || renderer->GetLightmapIndexDynamic() > kLastRealtimeLightmap)
        return;
    // The value passed in is blue alone, so the full colour is read back from the sheet with the
    // components written so far.
    Vector4f emission;
    IEnlighten* gi = GetIEnlighten();
    if (gi != nullptr && FindVector(*sheet, name, emission))
        gi->UpdateRendererEmission(renderer, ColorRGBAf(emission.x, emission.y, emission.z, emission.w));
}

// Reads what the renderer draws with: its own sheet first, then the first material in slot order
// that has the property, and 0 when neither does.
float RendererMaterialAnimationBinding::GetFloat(const BoundProperty& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    const uint32_t word = bound.GetCustomData();
    const int32_t name = static_cast<int32_t>(word & kNameMask);
    if (renderer == nullptr || (word & kNameMask) == kNameMask)
        return 0.0f;
    const bool isFloat = (word & kFloatBit) != 0;
    if (isFloat && (word & kColorLetterBit) != 0)
        return 0.0f;
    const int component = static_cast<int>(word >> kComponentShift & 3u);
    if (const ShaderPropertySheet* sheet = renderer->GetCustomProperties())
    {
        Vector4f v;
        if (!isFloat && FindVector(*sheet, name, v))
            return v[component];
        // A vector missing from the sheet also gets -1 here and falls through to the materials.
        const int offset = isFloat ? sheet->FindFloatOffset(name) : -1;
        if (offset >= 0)
            return sheet->GetFloatAt(offset);
    }
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        Material* material = renderer->GetMaterial(i);
        if (material == nullptr || !material->HasProperty(name))
            continue;
        if (isFloat)
            return material->GetFloat(name);
        const ColorRGBAf color = material->GetColor(name);
        return color[component];
    }
    return 0.0f;
}

// --- Registration ---

void CreateRendererAnimationBindings()
{
    // Runs before the early return, so the emission name is set even without an animation module.
    s_EmissionColor.Init("_EmissionColor");
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_RendererBinding != nullptr)
        return;
    s_RendererBinding = PALVO_NEW(RendererAnimationBinding, kAnimationBindingLabel);
    s_MaterialBinding = PALVO_NEW(RendererMaterialAnimationBinding, kAnimationBindingLabel);
    animation->RegisterBinding(Renderer::kClassID, RendererAnimationBinding::kBindingType, s_RendererBinding);
    animation->RegisterBinding(Renderer::kClassID, RendererMaterialAnimationBinding::kBindingType, s_MaterialBinding);
}

// Clearing the pointers lets a later create call make the bindings again, as it stops when one
// exists.
void DestroyRendererAnimationBindings()
{
    PALVO_DELETE(s_RendererBinding, kAnimationBindingLabel);
    PALVO_DELETE(s_MaterialBinding, kAnimationBindingLabel);
    s_RendererBinding = nullptr;
    s_MaterialBinding = nullptr;
}

// Both getters answer null before creation, after destruction and when no animation module was
// present.
RendererAnimationBinding* GetRendererAnimationBinding() { return s_RendererBinding; }
RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding() { return s_MaterialBinding; }
