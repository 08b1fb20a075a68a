/*
 * Connects animation curves to blend-shape weights in steps: ParseAttribute reduces a curve's
 * attribute to a name hash, BindToTarget resolves the hash to a channel of one renderer's mesh,
 * and GetFloat and SetFloat then work on that result. Two further methods translate between
 * serialized property paths and attributes or bound values.
 */
#include "Runtime/Mesh/BlendshapePropertyBinding.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Utilities/Hashes.h"
#include "Runtime/Utilities/Word.h"

float BlendshapePropertyBinding::GetFloat(const BlendShapeBoundValue& bound) const
{
    return bound.target != nullptr ? bound.target->GetBlendShapeWeight(bound.index) : 0.0f;
}

void BlendshapePropertyBinding::SetFloat(const BlendShapeBoundValue& bound, float value) const
{
    if (bound.target != nullptr)
        bound.target->SetBlendShapeWeight(bound.index, value);
}

bool BlendshapePropertyBinding::ParseAttribute(const std::string& attribute, bool objectReferenceCurve, BlendShapeGenericBinding& out) const
{
    const size_t prefix = std::strlen(kAttributePrefix);
    // A text shorter than the prefix also compares unequal, so the pointer arithmetic below stays
    // within the string.
    if (objectReferenceCurve || attribute.compare(0, prefix, kAttributePrefix) != 0)
        return false;
    // Hashes the name alone: for "blendShape.Smile" the CRC covers "Smile".
    out.attribute = CRC32End(CRC32Update(CRC32Begin(), attribute.data() + prefix, attribute.size() - prefix));
    return true;
}

int32_t BlendshapePropertyBinding::BindToTarget(SkinnedMeshRenderer* target, const BlendShapeGenericBinding& binding, BlendShapeBoundValue& out) const
{
    Mesh* mesh = target != nullptr ? target->GetMesh() : nullptr;
    if (mesh == nullptr)
        return -1;
    const int index = mesh->m_Shapes.GetChannelIndexByHash(binding.attribute);
    if (index < 0)
        return -1;
    // Written only on success, so a failed bind leaves the caller's value as it was. The index
    // belongs to the mesh the renderer has now.
    out.index = index;
    out.target = target;
    return kFloatValueType;
}

std::string BlendshapePropertyBinding::PropertyPathToAttribute(Object* target, const std::string& path) const
{
    const size_t prefix = std::strlen(kPropertyPathPrefix);
    if (target == nullptr || path.compare(0, prefix, kPropertyPathPrefix) != 0)
        return std::string();
    // Parsing stops at the closing bracket: "m_BlendShapeWeights.Array.data[3]" gives 3, and the
    // result is the attribute prefix plus the name of channel 3.
    const long index = std::strtol(path.c_str() + prefix, nullptr, 10);
    SkinnedMeshRenderer* renderer = target->IsDerivedFrom<SkinnedMeshRenderer>() ? static_cast<SkinnedMeshRenderer*>(target) : nullptr;
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (mesh == nullptr || index < 0 || static_cast<unsigned long>(index) >= mesh->m_Shapes.channels.size())
        return std::string();
    return std::string(kAttributePrefix) + mesh->m_Shapes.GetChannelName(static_cast<int>(index));
}

std::string BlendshapePropertyBinding::BoundToPropertyPath(const BlendShapeBoundValue& bound) const
{
    return std::string(kPropertyPathPrefix) + FormatString("%i", bound.index) + "]";
}
