// Whether shadows render, soft shadows, and the shadow keywords a light's passes get.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/Lighting/ShadowSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Lighting/ShadowTestSupport.h"

namespace
{
// Checks the decisions made before any shadow is drawn: whether the device and quality level allow
// shadows, whether they may be soft, which shader keywords a light's pass receives, and which
// subshader filters the collected result. Tests change the global capabilities and the current
// quality level, call the function and compare its answer. That state is shared, so table loops
// set what a row depends on anew, or put back what the row took away. Keyword sets are compared as
// text, which makes a leftover keyword fail as surely as a missing one.
std::string Names(const ShaderKeywordSet& set)
{
    std::string text;
    ShaderKeywordSet::ToString(set, text);
    return text;
}

class ShadowSupportTest : public ShadowTest
{
};

TEST_F(ShadowSupportTest, DeviceSupportNeedsEveryCapability)
{
    EXPECT_TRUE(DeviceSupportsShadows());
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so a row can carry its own
        // change to the record.
        void (*take)(GraphicsCapabilities&);
    } cases[] = {
        {"no render textures", [](GraphicsCapabilities& c) { c.hasRenderToTexture = false; }},
        {"no depth comparison", [](GraphicsCapabilities& c) { c.hasShadows = false; }},
        {"no cube targets", [](GraphicsCapabilities& c) { c.hasRenderToCubemap = false; }},
        {"no non-power-of-two targets", [](GraphicsCapabilities& c) { c.npotRenderTextureSupport = 0; }},
    };
    for (const Case& c : cases)
    {
        // The record is saved and put back around each row; otherwise the losses would add up and
        // later rows would no longer prove that one missing capability is enough.
        const GraphicsCapabilities saved = GetGraphicsCaps();
        c.take(GetGraphicsCaps());
        EXPECT_FALSE(DeviceSupportsShadows()) << c.what;
        EXPECT_FALSE(GetShadowsEnabled(false)) << c.what;
        GetGraphicsCaps() = saved;
    }
    GetGraphicsCaps().npotRenderTextureSupport = 1;
    EXPECT_TRUE(DeviceSupportsShadows()) << "restricted support is enough";
}

TEST_F(ShadowSupportTest, EnabledAndSoftFollowTheQualityLevel)
{
    struct Case
    {
        int shadows;
        float distance;
        bool es2;
        // The two enabled columns differ only at distance 0, where just the call that asks about
        // the distance says no. Soft needs level 2 and a device above ES 2.0.
        bool enabled, enabledWithDistance, soft;
    } cases[] = {
        {0, 100.0f, false, false, false, false},
        {1, 100.0f, false, true, true, false},
        {2, 100.0f, false, true, true, true},
        {2, 0.0f, false, true, false, false},  // the distance matters only when asked
        {2, 100.0f, true, true, true, false},  // never soft at the ES 2.0 level
    };
    for (const Case& c : cases)
    {
        Level().shadows = c.shadows;
        Level().shadowDistance = c.distance;
        GetGraphicsCaps().isES20 = c.es2;
        EXPECT_EQ(GetShadowsEnabled(false), c.enabled) << c.shadows << " " << c.distance;
        EXPECT_EQ(GetShadowsEnabled(true), c.enabledWithDistance) << c.shadows << " " << c.distance;
        EXPECT_EQ(GetSoftShadowsEnabled(), c.soft) << c.shadows << " " << c.distance << " " << c.es2;
    }
    // Comes after the table because the rows write to the quality level that this takes away.
    SetManagerByIndex(kQualitySettings, nullptr);
    EXPECT_FALSE(GetShadowsEnabled(false)) << "no quality settings";
    EXPECT_FALSE(GetSoftShadowsEnabled());
}

TEST_F(ShadowSupportTest, ShadowKeywordsByLightAndMode)
{
    struct Case
    {
        int lightType, shadowType;
        // screenSpace is the argument for this light, while useScreenSpace is the global switch.
        // The last two rows differ only in that switch: turning it on drops SHADOWS_NATIVE
        // although the device has native maps.
        bool screenSpace, soft, native, useScreenSpace;
        int projection;
        const char* keywords;
    } cases[] = {
        {0, 1, false, false, true, false, 1, "SHADOWS_DEPTH SHADOWS_NATIVE"},  // a spot never splits spheres
        {0, 2, false, true, false, false, 1, "SHADOWS_DEPTH SHADOWS_SOFT"},
        {0, 2, false, false, false, false, 1, "SHADOWS_DEPTH"},  // soft only with the soft flag
        {2, 1, false, false, true, false, 1, "SHADOWS_CUBE"},
        {2, 1, true, false, true, true, 1, "SHADOWS_SCREEN"},  // screen space wins over the cube
        {1, 1, false, false, true, false, 1, "SHADOWS_DEPTH SHADOWS_NATIVE SHADOWS_SPLIT_SPHERES"},
        {1, 1, false, false, true, false, 0, "SHADOWS_DEPTH SHADOWS_NATIVE"},
        {1, 0, false, false, false, false, 1, "SHADOWS_DEPTH"},
        {1, 2, true, true, true, false, 1, "SHADOWS_NATIVE SHADOWS_SCREEN SHADOWS_SOFT SHADOWS_SPLIT_SPHERES"},
        {1, 2, true, true, true, true, 1, "SHADOWS_SCREEN SHADOWS_SOFT SHADOWS_SPLIT_SPHERES"},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasNativeShadowMaps = c.native;
        SetScreenSpaceShadows(c.useScreenSpace);
        Level().shadowProjection = c.projection;
        ShaderKeywordSet keywords;
        // The set starts with stale keywords, as if left from another light, so the function has
        // to clear what does not apply as well as set what does.
        keywords.Enable(kKeywordShadowsOff);
        keywords.Enable(kKeywordShadowsCube);
        keywords.Enable(kKeywordShadowsSoft);
        keywords.Enable(kKeywordShadowsSplitSpheres);
        keywords.Enable(kKeywordShadowsSingleCascade);
        SetShadowKeywords(keywords, c.lightType, c.shadowType, c.screenSpace, c.soft);
        keywords.Disable(kKeywordShadowsSingleCascade);  // not this function's
        EXPECT_EQ(Names(keywords), c.keywords) << c.lightType << " " << c.shadowType << " " << c.screenSpace;
    }
}

TEST_F(ShadowSupportTest, NoShadowKeywordsLeaveOnlyShadowsOff)
{
    ShaderKeywordSet keywords;
    for (int k = 0; k < 20; ++k)
        keywords.Enable(k);
    SetNoShadowKeywords(keywords);
    ShaderKeywordSet expected;
    // Indices 0 to 4 and 13 to 19 must survive untouched. Those from 5 to 12 are cleared, and
    // kKeywordShadowsOff is then on.
    for (int k = 0; k < 5; ++k)
        expected.Enable(k);
    for (int k = 13; k < 20; ++k)
        expected.Enable(k);
    expected.Enable(kKeywordShadowsOff);
    EXPECT_EQ(keywords, expected);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsSingleCascade));
    EXPECT_EQ(std::string(GetShaderKeywordName(kKeywordShadowsSingleCascade)), "SHADOWS_SINGLE_CASCADE");
}

// Subshaders whose "ShadowmapFilter" tags are the given values (empty: none).
Shader* MakeCollector(const std::vector<std::string>& filters)
{
    std::string text = "Shader \"Test/Collector\" {";
    // Each entry becomes one subshader in the same order, so a position in the list is also the
    // index the choice should return.
    for (const std::string& filter : filters)
    {
        text += " SubShader {";
        if (!filter.empty())
            text += " Tags { \"ShadowmapFilter\"=\"" + filter + "\" }";
        text += " Pass { Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } } }";
    }
    text += " }";
    Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
    EXPECT_TRUE(shader->SetScript(text));
    return shader;
}

TEST_F(ShadowSupportTest, TheCollectorFiltersSoftShadowsWhereTheDeviceAllows)
{
    Shader* twoKinds = MakeCollector({"", "PCF_5x5"});
    Shader* filteredFirst = MakeCollector({"PCF_5x5", ""});
    // Both subshaders must survive loading, or the indices expected below would mean something
    // else.
    ASSERT_EQ(twoKinds->GetRuntimeShader()->GetSubShaderCount(), 2);
    GetGraphicsCaps().shaderLevel = 30;
    struct Case
    {
        const char* what;
        Shader* shader;
        // The filtered subshader is taken only when the light's shadows are soft, the shader level
        // is at least 30 and the quality level allows soft shadows. Each of the first, third and
        // fourth rows breaks one of these and falls back to 0. In the last row 0 is the filtered
        // one itself, so the tag decides and not the position.
        int shadowType, shaderLevel, levelShadows, subShader;
    } cases[] = {
        {"hard shadows", twoKinds, 1, 30, 2, 0},
        {"soft shadows", twoKinds, 2, 30, 2, 1},
        {"soft shadows below shader level 30", twoKinds, 2, 25, 2, 0},
        {"soft shadows on a hard-only level", twoKinds, 2, 30, 1, 0},
        {"the filtered subshader first", filteredFirst, 2, 30, 2, 0},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().shaderLevel = c.shaderLevel;
        Level().shadows = c.levelShadows;
        EXPECT_EQ(ChooseShadowCollectorSubShader(c.shader, c.shadowType), c.subShader) << c.what;
    }
    // Without a shader the answer is still a usable index, 0.
    EXPECT_EQ(ChooseShadowCollectorSubShader(nullptr, 2), 0);
}
}  // namespace
