// Pass options against the quality level and the choice of a replacement sub-shader.
#include <gtest/gtest.h>

#include "Runtime/Lighting/RenderLoopHelpers.h"
#include "Runtime/Shaders/VozoreVarShader.h"

using VozoreVar::Pass;
using VozoreVar::RuntimeShader;
using VozoreVar::SubShader;

namespace
{
SubShader* Tagged(const char* tag, const char* value)
{
    SubShader* s = new SubShader();
    if (tag != nullptr)
        s->GetTags()[VozoreVar::GetShaderTagID(tag)] = VozoreVar::GetShaderTagID(value);
    return s;
}

TEST(RenderLoopHelpers, APassRequiringSoftVegetationNeedsTheOption)
{
    Pass* vegetation = new Pass(VozoreVar::kPassNormal);
    vegetation->GetTags()[VozoreVar::kTagRequireOptions] = VozoreVar::GetShaderTagID("SoftVegetation");
    vegetation->ResolveLightMode();
    Pass* plain = new Pass(VozoreVar::kPassNormal);
    plain->ResolveLightMode();
    EXPECT_FALSE(PassOptionsSupported(*vegetation, 0));
    EXPECT_TRUE(PassOptionsSupported(*vegetation, 1));
    EXPECT_TRUE(PassOptionsSupported(*plain, 0));
    EXPECT_TRUE(PassOptionsSupported(*plain, 1));
    vegetation->Release();
    plain->Release();
}

TEST(RenderLoopHelpers, ReplacementSubShaderChoice)
{
    const int32_t renderType = VozoreVar::GetShaderTagID("RenderType");
    const int32_t opaque = VozoreVar::GetShaderTagID("Opaque");
    RuntimeShader object;
    object.AddSubShader(Tagged(nullptr, nullptr));
    object.AddSubShader(Tagged("RenderType", "Opaque"));
    object.activeSubShader = 1;
    RuntimeShader untagged;
    untagged.AddSubShader(Tagged(nullptr, nullptr));
    RuntimeShader replacement;
    replacement.AddSubShader(Tagged("RenderType", "Transparent"));
    replacement.AddSubShader(Tagged("RenderType", "Opaque"));
    RuntimeShader noMatch;
    noMatch.AddSubShader(Tagged("RenderType", "Transparent"));

    struct Case
    {
        const RuntimeShader* shader;
        const RuntimeShader* replacement;
        int32_t tagName, tagValue, expected;
    } cases[] = {
        {&object, nullptr, renderType, -1, 1},            // no replacement: the active sub-shader
        {&object, &replacement, -1, -1, 0},               // no tag: the replacement's first
        {&object, &replacement, renderType, -1, 1},       // the object's own value
        {&object, &replacement, renderType, opaque, 1},   // a given value
        {&untagged, &replacement, renderType, -1, -1},    // the object lacks the tag
        {&object, &noMatch, renderType, -1, -1},          // nothing matches
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetReplacementSubShaderIndex(c.shader, c.replacement, c.tagName, c.tagValue), c.expected)
            << (c.replacement == nullptr) << " " << c.tagName << " " << c.tagValue;
}
}  // namespace
