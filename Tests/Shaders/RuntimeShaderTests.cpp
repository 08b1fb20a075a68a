// The runtime shader: tags, queues and light modes, the set-up after building (render paths,
// level of detail, queue), removal of what the device cannot run, fallbacks and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Shaders/ShaderTestSupport.h"

namespace
{
using VozoreVar::Pass;
using VozoreVar::RuntimeShader;
using VozoreVar::SubShader;

// Builds passes and subshaders by hand, without shader text, and runs single steps of a runtime
// shader on them. Tags are stored as ids of names, light modes are resolved from those tags, and
// PostLoad then sums up the passes and picks subshaders by level of detail and render path. Passes
// are reference counted: a subshader takes over the reference it is given, while a pass that is
// never added is released by its test. Messages collect in the shared error list and console text,
// which tests clear before the step they check.
std::vector<std::string>& Errors() { return ShaderTestErrors(); }
std::string& Console() { return ShaderTestConsole(); }

class RuntimeShaderTest : public ShaderRecordingTest
{
protected:
    void SetUp() override
    {
        ShaderRecordingTest::SetUp();
        // The console messages checked below quote this name, which comes from shared state and
        // not from the RuntimeShader object.
        VozoreVar::SetCurrentShaderName("Test/Shader");
    }

    // With drawable false the pass has no vertex shader, which is the reason the removal step
    // reports for dropping it.
    static Pass* MakePass(const char* lightMode, bool drawable = true, const char* name = "")
    {
        return MakeShaderTestPass(lightMode, drawable, name);
    }
    // Light modes are not resolved here; tests that depend on them resolve each pass themselves.
    // The result is handed to AddSubShader and not deleted by the caller.
    static SubShader* MakeSubShader(std::initializer_list<Pass*> passes, int lod = 0)
    {
        SubShader* s = new SubShader();
        for (Pass* p : passes)
            s->AddPass(p);
        s->lod = lod;
        return s;
    }
};

TEST_F(RuntimeShaderTest, TagsIgnoreCaseAndNewOnesFollowTheTwelveFixedOnes)
{
    EXPECT_EQ(VozoreVar::GetShaderTagID("lightmode"), 0);
    EXPECT_EQ(VozoreVar::GetShaderTagID("LightMode"), 0);
    EXPECT_EQ(VozoreVar::GetShaderTagID("TRUE"), 6);
    // The fixed tags hold ids 0 to 11, so the first new name gets 12 and the next 13. This works
    // only while no other new tag has been looked up before, so the order of these lines matters.
    EXPECT_EQ(VozoreVar::GetShaderTagID("RenderType"), 12);
    EXPECT_EQ(VozoreVar::GetShaderTagID("rendertype"), 12);
    EXPECT_EQ(VozoreVar::GetShaderTagID("Opaque"), 13);
    // The name keeps the spelling it was first registered with, although it was also looked up in
    // lower case.
    EXPECT_STREQ(VozoreVar::GetShaderTagName(12), "RenderType");
    EXPECT_STREQ(VozoreVar::GetShaderTagName(99), "<unknown tag>");
}

TEST_F(RuntimeShaderTest, QueueNamesWithOffsets)
{
    struct Case
    {
        const char* text;
        bool parsed;
        int queue;
    };
    // A queue is a known name with an optional signed offset: "geometry-1" is 2000 - 1 = 1999 and
    // "overlay +5" is 4000 + 5 = 4005, the space before the sign being accepted. An offset that is
    // not a number fails the whole text instead of falling back to the bare name.
    const Case cases[] = {
        {"Transparent", true, 3000}, {"geometry-1", true, 1999}, {"Geometry+1", true, 2001}, {"Transparent-10", true, 2990},
        {"AlphaTest", true, 2450},   {"overlay +5", true, 4005}, {"Overlay+abc", false, 0},  {"Opaque", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases)
    {
        int queue = 0;
        EXPECT_EQ(VozoreVar::ParseRenderQueue(c.text, queue), c.parsed) << c.text;
        // After a failed parse the output is left unchecked; the 0 in those rows is only a filler.
        if (c.parsed)
        {
            EXPECT_EQ(queue, c.queue) << c.text;
        }
    }
    // A queue that does not parse is reported and the shader keeps 2000.
    for (const char* value : {"Transparent", "Overlay+abc"})
    {
        Errors().clear();
        RuntimeShader shader;
        SubShader* s = MakeSubShader({MakePass("")});
        // The queue is stored as a tag id too, so its text goes through the tag table before it is
        // parsed.
        s->GetTags()[VozoreVar::kTagQueue] = VozoreVar::GetShaderTagID(value);
        shader.AddSubShader(s);
        shader.PostLoad();
        if (std::string(value) == "Transparent")
        {
            EXPECT_EQ(shader.renderQueue, 3000);
            EXPECT_EQ(shader.GetSubShaderQueue(0), 3000);
            EXPECT_TRUE(Errors().empty());
        }
        else
        {
            EXPECT_EQ(shader.renderQueue, 2000);
            // With no queue of its own the subshader answers with the shader's 2000. The bad text
            // is expected twice in the list below, so repeated errors are not merged there.
            EXPECT_EQ(shader.GetSubShaderQueue(0), 2000) << "the subshader's queue is unset";
            EXPECT_EQ(Errors(), (std::vector<std::string>{"Undefined Queue: 'Overlay+abc'", "Undefined Queue: 'Overlay+abc'"}));
        }
    }
}

TEST_F(RuntimeShaderTest, LightModesAreMatchedIgnoringCase)
{
    struct Case
    {
        const char* tag;
        int mode;
        const char* error;
    };
    // The whole name has to match: "Forward" is only the start of two modes, so it is an error and
    // gives 0. An empty tag gives the same 0 without an error.
    const Case cases[] = {{"ForwardAdd", 5, nullptr}, {"FORWARDADD", 5, nullptr}, {"shadowcaster", 8, nullptr},
                          {"Forward", 0, "Invalid lightMode: Forward"}, {"", 0, nullptr}};
    for (const Case& c : cases)
    {
        Errors().clear();
        Pass* pass = MakePass(c.tag);
        pass->ResolveLightMode();
        EXPECT_EQ(pass->GetState().lightMode, c.mode) << c.tag;
        EXPECT_EQ(Errors().size(), c.error != nullptr ? 1u : 0u) << c.tag;
        // EXPECT does not stop the test, so the list is checked again before its first entry is
        // read.
        if (c.error != nullptr && !Errors().empty())
        {
            EXPECT_EQ(Errors()[0], c.error);
        }
        // This pass never joined a subshader, so the test drops the only reference.
        pass->Release();
    }
    Pass* vegetation = MakePass("");
    // The required options are worked out in the same call as the light mode, which is why
    // ResolveLightMode runs before the flag is read.
    vegetation->GetTags()[VozoreVar::kTagRequireOptions] = VozoreVar::GetShaderTagID("SoftVegetation");
    vegetation->ResolveLightMode();
    EXPECT_TRUE(vegetation->RequiresSoftVegetation());
    vegetation->Release();
}

TEST_F(RuntimeShaderTest, SubshadersSummariseTheirPasses)
{
    struct Case
    {
        std::vector<const char*> modes;
        int mask;
        bool lit;
        int shadowCaster;
        bool forwardAdd;
    };
    // Bit n of the mask stands for render path n: ForwardBase gives 4 (bit 2), VertexLM 2 (bit 1)
    // and Deferred 16 (bit 4), while Vertex with ForwardAdd gives 1 + 4 = 5. The shadow caster is
    // a position in the pass list, so 1 in the second row is the second pass, and -1 means there
    // is none.
    const std::vector<Case> cases = {
        {{"Always"}, 5, false, -1, false},  // the mask is filled in afterwards, the flag is not
        {{"ForwardBase", "ShadowCaster"}, 4, true, 1, false},
        {{"Vertex", "ForwardAdd"}, 5, true, -1, true},
        {{"VertexLM"}, 2, false, -1, false},
        {{"Deferred", "Meta"}, 16, false, -1, false},
    };
    for (const Case& c : cases)
    {
        SubShader s;
        for (const char* mode : c.modes)
        {
            Pass* pass = MakePass(mode);
            // Resolved before PostLoad, so that the summary finds the mode numbers in place.
            pass->ResolveLightMode();
            s.AddPass(pass);
        }
        s.PostLoad();
        EXPECT_EQ(s.renderPathMask, c.mask) << c.modes[0];
        EXPECT_EQ(s.hasLitPasses, c.lit) << c.modes[0];
        EXPECT_EQ(s.shadowCasterPass, c.shadowCaster) << c.modes[0];
        EXPECT_EQ(s.hasForwardAddPass, c.forwardAdd) << c.modes[0];
    }
}

TEST_F(RuntimeShaderTest, EachRenderPathTakesAnEligibleSubshaderAndLaterPathsDefer)
{
    // Unlike MakeSubShader, this resolves each pass, because render paths are chosen by light
    // mode.
    auto subShader = [](std::initializer_list<const char*> modes, int lod) {
        SubShader* s = new SubShader();
        for (const char* mode : modes)
        {
            Pass* pass = MakePass(mode);
            pass->ResolveLightMode();
            s->AddPass(pass);
        }
        s->lod = lod;
        return s;
    };
    {
        RuntimeShader shader;
        shader.AddSubShader(subShader({"ForwardBase"}, 100));
        shader.AddSubShader(subShader({"Vertex", "Deferred"}, 100));
        shader.PostLoad();
        // Slot 0 (Vertex) takes subshader 1, since subshader 0 has only a ForwardBase pass, and
        // slot 2 (Forward) takes subshader 0. Slot 4 (Deferred) finds its pass only in subshader
        // 1, which comes after Forward's choice, so it stays at -1.
        const int expected[VozoreVar::kRenderPathCount] = {1, -1, 0, -1, -1};  // Deferred defers to Forward's subshader
        for (int p = 0; p < VozoreVar::kRenderPathCount; ++p)
            EXPECT_EQ(shader.pathSubShaderIndex[p], expected[p]) << p;
        EXPECT_EQ(shader.activeSubShader, 0);
    }
    {
        RuntimeShader shader;
        // Set before PostLoad, where the choice is made. 300 is above 150 and rules out the first
        // subshader, 100 does not.
        shader.maximumLOD = 150;
        shader.AddSubShader(subShader({"ForwardBase"}, 300));
        shader.AddSubShader(subShader({"Vertex"}, 100));
        shader.PostLoad();
        EXPECT_EQ(shader.activeSubShader, 1) << "the first one within the level of detail";
        // The ForwardBase pass exists, but its subshader is over the limit, so Forward gets
        // nothing.
        EXPECT_EQ(shader.pathSubShaderIndex[VozoreVar::kRenderPathForward], -1);
        EXPECT_EQ(shader.pathSubShaderIndex[VozoreVar::kRenderPathVertex], 1);
    }
    {
        RuntimeShader shader;
        shader.maximumLOD = 50;
        shader.AddSubShader(subShader({"ForwardBase"}, 300));
        shader.AddSubShader(subShader({"Vertex"}, 100));
        shader.PostLoad();
        // The active index falls back to 0 even when both subshaders are too detailed, so a valid
        // index does not mean that a render path can use it; the path slots all say -1.
        EXPECT_EQ(shader.activeSubShader, 0) << "none within the level of detail";
        for (int p = 0; p < VozoreVar::kRenderPathCount; ++p)
            EXPECT_EQ(shader.pathSubShaderIndex[p], -1) << p;
    }
}

TEST_F(RuntimeShaderTest, ActiveSubshaderTagsSetIgnoreProjectorAndBatching)
{
    RuntimeShader shader;
    SubShader* s = MakeSubShader({MakePass("")});
    s->GetTags()[VozoreVar::kTagIgnoreProjector] = VozoreVar::GetShaderTagID("True");
    // DisableBatching has no fixed id and is registered on use. Its value is not a plain yes or
    // no: "LodFading" is stored as 2.
    s->GetTags()[VozoreVar::GetShaderTagID("DisableBatching")] = VozoreVar::GetShaderTagID("LodFading");
    shader.AddSubShader(s);
    shader.PostLoad();
    EXPECT_TRUE(shader.ignoreProjector);
    EXPECT_EQ(shader.disableBatching, 2);
    // FindTag returns the id of the tag's value, here the one for "True", and -1 when the tag is
    // not set.
    EXPECT_EQ(shader.FindTag(VozoreVar::kTagIgnoreProjector, true), VozoreVar::kTagTrue);
    EXPECT_EQ(shader.FindTag(VozoreVar::kTagQueue, false), -1);
}

TEST_F(RuntimeShaderTest, UnsupportedPassesTakeTheirRenderPathOrTheWholeSubshaderWithThem)
{
    // A FORWARDADD pass the device cannot run removes every Forward pass; the rest stays.
    SubShader* forward = MakeSubShader({MakePass("ForwardBase", true, "base"), MakePass("ForwardAdd", false, "add"),
                                        MakePass("ShadowCaster", true, "caster"), MakePass("Always", true, "always")});
    // Set by hand because PostLoad is not run here; it has to be a correct position before the
    // removal for the new one to mean anything.
    forward->shadowCasterPass = 2;
    // An unsupported pass tagged "Vertex" makes its subshader unusable.
    SubShader* vertex = MakeSubShader({MakePass("Always", true, "ok"), MakePass("Vertex", false, "vertex")});
    // A subshader whose every pass goes.
    SubShader* none = MakeSubShader({MakePass("ForwardBase", false, "lonely")});
    RuntimeShader shader;
    shader.AddSubShader(forward);
    shader.AddSubShader(vertex);
    shader.AddSubShader(none);
    Console().clear();
    shader.RemoveUnsupportedSubShaders();
    ASSERT_EQ(shader.GetSubShaderCount(), 1);
    SubShader& left = shader.GetSubShader(0);
    // Of four passes "add" goes for lack of a vertex shader and "base" goes with it, though it
    // could run, because both belong to Forward.
    ASSERT_EQ(left.GetPassCount(), 2);
    EXPECT_EQ(left.GetPass(0).GetName(), "caster");
    EXPECT_EQ(left.GetPass(1).GetName(), "always");
    // With the two passes ahead of it gone, the caster moves from position 2 to 0; keeping the old
    // index would point past the end.
    EXPECT_EQ(left.shadowCasterPass, 0) << "found again";
    // The last subshader is reported first, which shows that removal runs backwards through the
    // list.
    EXPECT_EQ(Console(),
              "WARNING: Shader Unsupported: 'Test/Shader' - Pass 'lonely' has no vertex shader\n"
              "WARNING: Shader Unsupported: 'Test/Shader' - All passes removed\n"
              "WARNING: Shader Unsupported: 'Test/Shader' - Pass 'vertex' has no vertex shader\n"
              "WARNING: Shader Unsupported: 'Test/Shader' - Pass 'add' has no vertex shader\n")
        << "the Vertex subshader goes without the all-removed line";
}

TEST_F(RuntimeShaderTest, MissingFallbacksAndDependenciesArePrintedAndChangeNothing)
{
    RuntimeShader shader;
    shader.AddSubShader(MakeSubShader({MakePass("")}));
    shader.fallbackName = "Diffuse";
    shader.dependencies.emplace_back("BaseMapShader", "Hidden/Base");
    Console().clear();
    std::vector<int32_t> list;
    // The fallback step comes before the dependency step, and the two console lines follow that
    // order.
    shader.SetFallback(list, true);
    shader.CheckDependenciesAndFinish(list, true);
    EXPECT_EQ(Console(), "Shader 'Test/Shader': fallback shader 'Diffuse' not found\n"
                         "Shader 'Test/Shader': dependency 'BaseMapShader' shader 'Hidden/Base' not found\n");
    EXPECT_EQ(shader.GetSubShaderCount(), 1);
}

TEST_F(RuntimeShaderTest, PassesAreSharedByReference)
{
    SubShader source;
    source.AddPass(MakePass("", true, "Shared"));
    source.AddPass(MakePass("", true, "Other"));
    Pass& shared = source.GetPass(0);
    {
        SubShader copy;
        copy.CopyFrom(source);
        SubShader byName;
        source.AddPassesByName("Shared", byName);
        // One reference each for source, copy and byName: copying a subshader shares its passes
        // instead of duplicating them.
        EXPECT_EQ(shared.GetRefCount(), 3);
        EXPECT_EQ(byName.GetPassCount(), 1);
        EXPECT_EQ(copy.GetPassCount(), 2);
        // A queue that was never set stays -1 through the copy.
        EXPECT_EQ(copy.renderQueue, -1);
    }
    // The two subshaders of the inner block released their references when they were destroyed,
    // which leaves the source's.
    EXPECT_EQ(shared.GetRefCount(), 1);
}

TEST_F(RuntimeShaderTest, ErrorsAreKeptOnceAndTransientOnesGo)
{
    VozoreVar::ShaderErrors errors;
    // The same text at the same line is stored once, so three calls leave two entries. The "Parse
    // error" entry is also the transient one: after RemoveTransient only "Old syntax" remains, and
    // it does not count as an error.
    errors.Add("Parse error", 3, false, false);
    errors.Add("Parse error", 3, false, false);
    errors.Add("Old syntax", 1, true, true);
    EXPECT_EQ(errors.GetEntries().size(), 2u);
    EXPECT_TRUE(errors.HasErrors());
    errors.RemoveTransient();
    EXPECT_EQ(errors.GetEntries().size(), 1u);
    EXPECT_FALSE(errors.HasErrors()) << "a warning is left";
}
}
