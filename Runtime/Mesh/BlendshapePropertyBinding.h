#pragma once

#include <cstdint>
#include <string>

class Object;
class SkinnedMeshRenderer;

// What an animation curve's attribute became: the CRC-32 of a blend-shape name.
struct BlendShapeGenericBinding
{
    uint32_t attribute = 0;
};

// A binding resolved against one renderer: the blend-shape channel index and the renderer.
struct BlendShapeBoundValue
{
    int32_t index = -1;
    SkinnedMeshRenderer* target = nullptr;
};

// Animation curves named "blendShape.<name>" drive a skinned mesh renderer's blend-shape weights.
class BlendshapePropertyBinding
{
public:
    static constexpr const char* kAttributePrefix = "blendShape.";
    static constexpr const char* kPropertyPathPrefix = "m_BlendShapeWeights.Array.data[";
    static constexpr int32_t kFloatValueType = 100002;

    float GetFloat(const BlendShapeBoundValue& bound) const;
    void SetFloat(const BlendShapeBoundValue& bound, float value) const;
    void SetObjectReference(const BlendShapeBoundValue&, int32_t) const {}
    int32_t GetObjectReference(const BlendShapeBoundValue&) const { return 0; }
    bool ParseAttribute(const std::string& attribute, bool objectReferenceCurve, BlendShapeGenericBinding& out) const;
    // The value-type code, or -1 when the renderer's mesh has no channel of that name.
    int32_t BindToTarget(SkinnedMeshRenderer* target, const BlendShapeGenericBinding& binding, BlendShapeBoundValue& out) const;
    std::string PropertyPathToAttribute(Object* target, const std::string& path) const;
    std::string BoundToPropertyPath(const BlendShapeBoundValue& bound) const;
};
