/*
 * Lets animation curves read and write blend-shape weights on a skinned mesh renderer. A curve
 * attribute is parsed into a hash of the shape name, binding turns that hash into a channel index
 * of the current mesh, and the float calls then use that index alone. Two further methods convert
 * between attribute names and serialized property paths. One shared instance is created and
 * registered with the animation module.
 */
#include "Runtime/Camera/BlendshapePropertyBinding.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Serialize/GenericBinding.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Utilities/Hashes.h"
#include "Runtime/Utilities/Word.h"

namespace
{
BlendshapePropertyBinding* s_BlendshapeBinding = nullptr;

SkinnedMeshRenderer* TargetSkinnedRenderer(Object* target)
{
    return target != nullptr && target->IsDerivedFrom<SkinnedMeshRenderer>() ? static_cast<SkinnedMeshRenderer*>(target) : nullptr;
}
}

float BlendshapePropertyBinding::GetFloat(const BoundProperty& bound) const
{
    SkinnedMeshRenderer* renderer = TargetSkinnedRenderer(bound.targetObject);
    return renderer != nullptr ? renderer->GetBlendShapeWeight(static_cast<int>(bound.GetCustomData())) : 0.0f;
}

void BlendshapePropertyBinding::SetFloat(const BoundProperty& bound, float value) const
{
    if (SkinnedMeshRenderer* renderer = TargetSkinnedRenderer(bound.targetObject))
        renderer->SetBlendShapeWeight(static_cast<int>(bound.GetCustomData()), value);
}

bool BlendshapePropertyBinding::ParseAttribute(const std::string& attribute, bool objectReferenceCurve, GenericBinding& out) const
{
    const size_t prefix = std::strlen(kAttributePrefix);
    // An attribute shorter than the prefix also fails the compare, which keeps the pointer and
    // length arithmetic below in range.
    if (objectReferenceCurve || attribute.compare(0, prefix, kAttributePrefix) != 0)
        return false;
    // Only the part after the prefix is hashed: "blendShape.Smile" gives the CRC of "Smile".
    out.attribute = CRC32End(CRC32Update(CRC32Begin(), attribute.data() + prefix, attribute.size() - prefix));
    return true;
}

int32_t BlendshapePropertyBinding::BindProperty(Object& target, const GenericBinding& binding, BoundProperty& out) const
{
    SkinnedMeshRenderer* renderer = TargetSkinnedRenderer(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return -1;
    // The name is looked up once here; GetFloat and SetFloat reuse the stored index, so it fits
    // only the mesh held at binding time.
    const int index = mesh->m_Shapes.GetChannelIndexByHash(binding.attribute);
    if (index < 0)
        return -1;
    out.SetCustomData(static_cast<uint32_t>(index));
    return kBindingTypeFloat;
}

std::string BlendshapePropertyBinding::PropertyPathToAttribute(Object& target, const char* path) const
{
    const size_t prefix = std::strlen(kPropertyPathPrefix);
    if (path == nullptr || std::strncmp(path, kPropertyPathPrefix, prefix) != 0)
        return std::string();
    // Parsing stops at the closing bracket, so data[3] gives 3; the range check below turns away
    // negative or too large indices.
    const long index = std::strtol(path + prefix, nullptr, 10);
    SkinnedMeshRenderer* renderer = TargetSkinnedRenderer(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || index < 0 || static_cast<unsigned long>(index) >= mesh->m_Shapes.channels.size())
        return std::string();
    return std::string(kAttributePrefix) + mesh->m_Shapes.GetChannelName(static_cast<int>(index));
}

std::string BlendshapePropertyBinding::AttributeToPropertyPath(const BoundProperty& bound) const
{
    return std::string(kPropertyPathPrefix) + FormatString("%i", static_cast<int>(bound.GetCustomData())) + "]";
}

void CreateBlendshapePropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    // A second call does nothing, so the instance is registered once until
    // DestroyBlendshapePropertyBinding clears the pointer.
    if (animation == nullptr || s_BlendshapeBinding != nullptr)
        return;
    s_BlendshapeBinding = PALVO_NEW(BlendshapePropertyBinding, kMemAnimation);
    animation->RegisterBinding(SkinnedMeshRenderer::kClassID, BlendshapePropertyBinding::kBindingType, s_BlendshapeBinding);
}

void DestroyBlendshapePropertyBinding()
{
    PALVO_DELETE(s_BlendshapeBinding, kMemAnimation);
    s_BlendshapeBinding = nullptr;
}

BlendshapePropertyBinding* GetBlendshapePropertyBinding() { return s_BlendshapeBinding; }
