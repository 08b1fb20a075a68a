// Pass options against the quality level and the choice of a replacement sub-shader.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Lighting/RenderLoopHelpers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Tests/Shaders/RecordingShaderFixture.h"

using VozoreVar::Pass;
using VozoreVar::RuntimeShader;
using VozoreVar::SubShader;

namespace
{
SubShader* Tagged(const char* tag, const char* value)
{
    // The sub-shader comes back as a raw heap pointer, and the callers pass it straight to
    // `AddSubShader` without keeping it.
    SubShader* s = new SubShader();
    // A null tag leaves the tag map empty, which is how the untagged sub-shaders below are made;
    // `value` is not read in that case.
    if (tag != nullptr)
        s->GetTags()[VozoreVar::GetShaderTagID(tag)] = VozoreVar::GetShaderTagID(value);
    return s;
}

TEST(RenderLoopHelpers, APassRequiringSoftVegetationNeedsTheOption)
{
    // The passes are reference counted, so the test lets go of them with `Release` at its end
    // instead of `delete`.
    Pass* vegetation = new Pass(VozoreVar::kPassNormal);
    vegetation->GetTags()[VozoreVar::kTagRequireOptions] = VozoreVar::GetShaderTagID("SoftVegetation");
    vegetation->ResolveLightMode();
    Pass* plain = new Pass(VozoreVar::kPassNormal);
    plain->ResolveLightMode();
    // This overload takes the soft vegetation option as a number, so the test needs neither
    // quality settings nor a material. The tagged pass needs a 1, while the plain pass accepts
    // both values.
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
    // The active index is 1 rather than 0, so the case without a replacement cannot pass by
    // returning a default of 0.
    object.activeSubShader = 1;
    RuntimeShader untagged;
    untagged.AddSubShader(Tagged(nullptr, nullptr));
    RuntimeShader replacement;
    // "Transparent" stands first so that the two ways of choosing differ: without a tag the answer
    // is index 0, while a match on "Opaque" gives index 1.
    replacement.AddSubShader(Tagged("RenderType", "Transparent"));
    replacement.AddSubShader(Tagged("RenderType", "Opaque"));
    RuntimeShader noMatch;
    noMatch.AddSubShader(Tagged("RenderType", "Transparent"));

    // A `tagName` of -1 means no tag, and a `tagValue` of -1 means the value is taken from the
    // object. In the third case the object's active sub-shader 1 says "Opaque", which the
    // replacement carries at index 1. An expected -1 means that no sub-shader is chosen.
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
using RenderLoopHelpersMaterialTest = RecordingShaderFixture<Gles3RecordingDevice>;

// A material's pass against the current quality level: "Good" has soft vegetation, "Simple" not.
TEST_F(RenderLoopHelpersMaterialTest, PassOptionsFollowTheCurrentQualityLevel)
{
    // Both passes hold the same programs and differ just in the tag, so a different answer for
    // pass 1 can come from the tag alone.
    const char* text =
        "Shader \"Options\" { SubShader {"
        " Pass { Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } }"
        " Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" }"
        " Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } } } }";
    Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
    ASSERT_TRUE(shader->SetScript(text));
    Material* material = Material::CreateMaterial(shader, 0);
    ASSERT_EQ(material->GetPassCount(), 2);

    // With no manager installed the option reads as 0, so the tagged pass is refused even before a
    // level is chosen.
    EXPECT_EQ(GetSoftVegetationOption(), 0) << "no quality settings";
    EXPECT_TRUE(PassOptionsSupported(0, *material));
    EXPECT_FALSE(PassOptionsSupported(1, *material));

    QualitySettings* quality = NewObjectWithInstanceID<QualitySettings>(kMemBaseObject);
    quality->ResetToDefaults();
    SetManagerByIndex(kQualitySettings, quality);
    // The two levels lie on either side of the switch: `kGoodLevel` gives option 1, and the level
    // right below it gives 0.
    struct Case
    {
        int level;
        uint8_t option;
        bool vegetationPass;
    } cases[] = {{QualitySettings::kGoodLevel, 1, true}, {QualitySettings::kGoodLevel - 1, 0, false}};
    for (const Case& c : cases)
    {
        // The level is written straight into the field and nothing is applied afterwards; the
        // checks below expect the new level at once.
        quality->m_CurrentQuality = c.level;
        EXPECT_EQ(GetSoftVegetationOption(), c.option) << c.level;
        EXPECT_TRUE(PassOptionsSupported(0, *material)) << c.level;
        EXPECT_EQ(PassOptionsSupported(1, *material), c.vegetationPass) << c.level;
    }
    // The manager slot is global, so it is emptied here to keep these settings from reaching later
    // tests.
    SetManagerByIndex(kQualitySettings, nullptr);
}
}  // namespace
