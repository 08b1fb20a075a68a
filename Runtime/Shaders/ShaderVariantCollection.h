#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Graphics/ShaderKeywords.h"

namespace VozoreVar
{
class RuntimeShader;
}

// Shader variants to create before they are first needed: per shader, keyword sets with the
// light mode of the pass they are for. The graphics settings warm up the collections they list
// at graphics start-up.
class ShaderVariantCollection
{
public:
    struct Variant
    {
        ShaderKeywordSet keywords;
        int32_t passType;  // a light mode
    };

    // Applies every listed variant's pass once (and draws a degenerate triangle with it when the
    // device's dynamic vertex buffer gives a chunk), so that its GPU programs exist; once only.
    void WarmUp();
    bool IsWarmedUp() const { return m_WarmedUp; }

    // Shaders without a runtime form yet are skipped.
    std::map<VozoreVar::RuntimeShader*, std::vector<Variant>> shaders;

    // Collections by the instance id their references carry (the object layer has no class for
    // them yet).
    static void Register(int32_t instanceID, ShaderVariantCollection* collection);
    static void Unregister(int32_t instanceID);
    static ShaderVariantCollection* Find(int32_t instanceID);

private:
    bool m_WarmedUp = false;
};
