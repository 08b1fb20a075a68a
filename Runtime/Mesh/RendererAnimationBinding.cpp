/*
 * Connects animation curves to the material slots and material properties of renderers.
 * GenerateBinding parses a curve's attribute text into a 32-bit word, BindProperty ties that word
 * to a target object as customData, and the getters and setters work from the bound curve alone.
 * Property writes go to the renderer's own sheet, while reads try that sheet first and then the
 * materials. CreateRendererAnimationBindings makes both binding objects and hands them to
 * IAnimation; DestroyRendererAnimationBindings deletes them.
 */
#include "Runtime/Mesh/RendererAnimationBinding.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Mesh/Renderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Both objects are created and deleted together, so CreateRendererAnimationBindings tests only
// this pointer to learn whether they exist.
RendererAnimationBinding* s_RendererBinding = nullptr;
RendererMaterialAnimationBinding* s_MaterialBinding = nullptr;
FastPropertyName s_EmissionColor;
constexpr int32_t kAnimationBindingLabel = 24;
// Dynamic lightmap indices at or below this one name a realtime lightmap.
constexpr uint16_t kLastRealtimeLightmap = 0xFFFD;

Renderer* TargetRenderer(const BoundCurve& bound)
{
    // A missing target or one of another class gives null, which the setters treat as nothing to
    // do and the getters answer with 0.
    Object* target = bound.targetObject;
    return target != nullptr && target->IsDerivedFrom<Renderer>() ? static_cast<Renderer*>(target) : nullptr;
}

// The property's name hash, entered in the name table on the way.
uint32_t HashPropertyName(const std::string& name)
{
    // Called for its effect on the name table; the result is dropped. BindProperty later has only
    // the hash and looks the name up again with FindByCRC.
    FastPropertyName::FromString(name.c_str());
    return ComputePropertyNameHash(name.c_str());
}

// The sheet's value of a vector property as the sheet reports it (colours in gamma space).
bool FindVector(const ShaderPropertySheet& sheet, int32_t name, Vector4f& out)
{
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

void RendererAnimationBinding::SetObjectValue(const BoundCurve& bound, int32_t instanceID) const
{
    Renderer* renderer = TargetRenderer(bound);
    // The slot is unsigned here, so no negative number reaches the list.
    if (renderer == nullptr || bound.customData >= static_cast<uint32_t>(renderer->GetMaterialCount()))
        return;
    PPtr<Material> material;
    material.SetInstanceID(instanceID);
    renderer->SetMaterial(material, static_cast<int>(bound.customData));
}

// 0 stands for no usable target as well as for a slot past the end of the material list.
int32_t RendererAnimationBinding::GetObjectValue(const BoundCurve& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (renderer == nullptr || bound.customData >= static_cast<uint32_t>(renderer->GetMaterialCount()))
        return 0;
    return renderer->GetMaterial(static_cast<int>(bound.customData)).GetInstanceID();
}

// Turns "m_Materials.Array.data[2]" into attribute 2 with pptrCurve set. The closing bracket only
// has to occur somewhere in the text; what follows the digits is not examined. out is written only
// on success.
bool RendererAnimationBinding::GenerateBinding(const char* attribute, bool pptrCurve, BoundCurve& out) const
{
    static const char kPrefix[] = "m_Materials.Array.data[";
    if (attribute == nullptr || std::strchr(attribute, ']') == nullptr || std::strncmp(attribute, kPrefix, sizeof(kPrefix) - 1) != 0)
        return false;
    const char* digits = attribute + sizeof(kPrefix) - 1;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    const long parsed = std::strtol(digits, &end, 10);
    // The explicit limits matter where long has 64 bits and a larger number would parse without an
    // error. -1 doubles as the failure mark. Other negatives pass: -2 is stored as 4294967294,
    // which the slot check in SetObjectValue and GetObjectValue then refuses.
    const long slot = end == digits || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX ? -1 : parsed;
    if (slot == -1 || !pptrCurve)
        return false;
    out.attribute = static_cast<uint32_t>(slot);
    out.pptrCurve = true;
    return true;
}

// For slots the bound word is simply the slot number. Float curves are refused with -1, leaving
// bound unchanged.
int32_t RendererAnimationBinding::BindProperty(Object* target, const BoundCurve& generic, BoundCurve& bound) const
{
    if (!generic.pptrCurve)
        return -1;
    bound.targetObject = target;
    bound.customData = generic.attribute;
    return GetValueType(bound);
}

// --- Material properties ---

bool RendererMaterialAnimationBinding::GenerateBinding(const char* attribute, bool pptrCurve, BoundCurve& out) const
{
    // Without a dot the rest names a whole float: "material._Gloss" gives kFloatBit plus the hash.
    // With a dot it names one component: "material._Tint.g" gives component 1 and the colour
    // letter bit, so 0x50000000 plus the hash, while "material._Tint.y" gives 0x10000000 plus the
    // hash.
    static const char kPrefix[] = "material.";
    if (pptrCurve || attribute == nullptr || std::strncmp(attribute, kPrefix, sizeof(kPrefix) - 1) != 0)
        return false;
    const std::string rest(attribute + sizeof(kPrefix) - 1);
    const size_t dot = rest.find('.');
    if (dot == std::string::npos)
    {
        out.attribute = kFloatBit | HashPropertyName(rest);
        out.pptrCurve = false;
        return true;
    }
    // Exactly one character must follow the first dot, so "_Tint." and "_Tint.rg" are both
    // rejected.
    if (rest.size() != dot + 2)
        return false;
    uint32_t component;
    bool colorLetter = false;
    // The r, g, b and a cases note the colour letter and fall through to x, y, z and w for the
    // index. The distinction must survive, because SetFloatValue passes kColorFlag to the sheet
    // only for colour letters.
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
    out.attribute = HashPropertyName(rest.substr(0, dot)) | component << kComponentShift | (colorLetter ? kColorLetterBit : 0u);
    out.pptrCurve = false;
    return true;
}

int32_t RendererMaterialAnimationBinding::BindProperty(Object* target, const BoundCurve& generic, BoundCurve& bound) const
{
    if (generic.pptrCurve)
        return -1;
    const int32_t id = FastPropertyName::FindByCRC(generic.attribute & kNameMask);
    bound.targetObject = target;
    // Keeps the top four bits and swaps the hash for the name id: 0x50000000 plus a hash whose id
    // is 37 becomes 0x50000025. An unknown name fills the low 28 bits with ones, which the getter
    // and setter read as unbound. The binding still succeeds in that case.
    bound.customData = (generic.attribute & ~kNameMask) | (id < 0 ? kNameMask : static_cast<uint32_t>(id) & kNameMask);
    return GetValueType(bound);
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Renderer* renderer = TargetRenderer(bound);
    const uint32_t word = bound.customData;
    const int32_t name = static_cast<int32_t>(word & kNameMask);
    if (renderer == nullptr || (word & kNameMask) == kNameMask)
        return;
    const bool isFloat = (word & kFloatBit) != 0;
    // A whole float has no component letter, so a word with both bits set is ignored here and
    // reads as 0 in GetFloatValue.
    if (isFloat && (word & kColorLetterBit) != 0)
        return;
    ShaderPropertySheet* sheet = renderer->GetWritablePropertySheet();
    const int component = static_cast<int>(word >> kComponentShift & 3u);
    if (isFloat)
        sheet->SetFloat(name, value);
    else
        sheet->SetVectorComponent(name, component, Vector4f(0.0f, 0.0f, 0.0f, 0.0f),
                                  (word & kColorLetterBit) != 0 ? ShaderPropertySheet::kColorFlag : 0, value);
    // Has to follow the write, so that the hash is taken from the new contents.
    sheet->UpdateHash();

    // Realtime GI hears of emission once per colour, on its blue write.
    if (isFloat || component != 2 || name != s_EmissionColor.index || renderer->GetLightmapIndexDynamic() > kLastRealtimeLightmap)
        return;
    // The curve carried one component only, so the full colour is read back from the sheet. A red,
    // green or alpha write made after the blue one reaches realtime GI with the next blue write.
    Vector4f emission;
    IEnlighten* gi = GetIEnlighten();
    if (gi != nullptr && FindVector(*sheet, name, emission))
        gi->UpdateRendererEmission(renderer, ColorRGBAf(emission.x, emission.y, emission.z, emission.w));
}

// The renderer's own sheet wins over its materials, so an animated value is read back as it was
// set. Otherwise the first material in slot order that has the property decides, and with no match
// the result is 0.
float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    const uint32_t word = bound.customData;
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
        // Vectors get -1 here and so go on to the materials when the sheet lacks them.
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
    // Done before the early return, since SetFloatValue compares against this name even if the
    // bindings are not made here. A second call creates and registers nothing.
    s_EmissionColor.Init("_EmissionColor");
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_RendererBinding != nullptr)
        return;
    s_RendererBinding = PALVO_NEW(RendererAnimationBinding, kAnimationBindingLabel);
    s_MaterialBinding = PALVO_NEW(RendererMaterialAnimationBinding, kAnimationBindingLabel);
    animation->RegisterBinding(Renderer::kClassID, RendererAnimationBinding::kBindingType, s_RendererBinding);
    animation->RegisterBinding(Renderer::kClassID, RendererMaterialAnimationBinding::kBindingType, s_MaterialBinding);
}

void DestroyRendererAnimationBindings()
{
    // The label must be the one the objects were allocated with.
    PALVO_DELETE(s_RendererBinding, kAnimationBindingLabel);
    PALVO_DELETE(s_MaterialBinding, kAnimationBindingLabel);
    // Clearing the pointers makes the accessors return null and lets
    // CreateRendererAnimationBindings build a new pair.
    s_RendererBinding = nullptr;
    s_MaterialBinding = nullptr;
}

RendererAnimationBinding* GetRendererAnimationBinding() { return s_RendererBinding; }
RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding() { return s_MaterialBinding; }
