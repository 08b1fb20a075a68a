// GPU programs and their keyword variants on the recording device: the choice of a variant, the
// cache, failed variants, the stand-in and the warm-up of variant collections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Tests/Shaders/ShaderTestSupport.h"

namespace
{
using VozoreVar::Pass;
using VozoreVar::Program;
using VozoreVar::SubProgram;

// Programs of type 4 are made (recording GLSL programs); type 23, a Metal program, is never made
// on a GLES device: its variants fail.
constexpr int kMade = kShaderGpuProgramGLES3;
constexpr int kFails = kShaderGpuProgramMetalVS;

// The fixture keeps a reference to each program and pass it makes and gives it back in TearDown. A
// pass that is also handed to a sub-shader therefore gets an AddRef of its own.
class ShaderProgramTest : public ShaderRecordingTest
{
protected:
    void TearDown() override
    {
        VozoreVar::SetDefaultRuntimeShader(nullptr);
        for (Pass* pass : passes)
            pass->Release();
        for (Program* program : programs)
            program->Release();
        // Tests that never call InstallStandIn leave this null, which delete accepts.
        delete standIn;
        ShaderRecordingTest::TearDown();
    }

    static ShaderKeywordSet Keywords(std::initializer_list<int> indices)
    {
        ShaderKeywordSet set;
        for (int i : indices)
            set.Enable(i);
        return set;
    }
    // Makes a variant whose length leaves out the closing zero, so "x" counts as 1. Nothing in the
    // fixture deletes the result; the callers pass it straight to AddSubProgram.
    SubProgram* Variant(int type, const ShaderKeywordSet& keywords, const char* text = "x")
    {
        SubProgram* s = new SubProgram(type, text, std::char_traits<char>::length(text), nullptr);
        s->SetKeywords(keywords);
        return s;
    }
    Program* MakeProgram(int stage = kShaderStageVertex)
    {
        programs.push_back(PALVO_NEW(Program, kMemShader, 4, stage));
        return programs.back();
    }
    // A pass with a vertex program of the given variants and a fragment program of one made variant.
    Pass* MakePass(const std::vector<std::pair<int, ShaderKeywordSet>>& vertexVariants)
    {
        Pass* pass = new Pass(VozoreVar::kPassNormal);
        Program* vertex = MakeProgram(kShaderStageVertex);
        for (const auto& v : vertexVariants)
            vertex->AddSubProgram(Variant(v.first, v.second));
        // The fragment variant has no keywords, so it scores 0 for every request and is not at
        // odds with any. Failures in these tests thus come from the vertex stage alone.
        Program* fragment = MakeProgram(kShaderStageFragment);
        fragment->AddSubProgram(Variant(kMade, ShaderKeywordSet()));
        pass->GetState().SetProgram(kShaderStageVertex, vertex);
        pass->GetState().SetProgram(kShaderStageFragment, fragment);
        passes.push_back(pass);
        return pass;
    }
    // The default runtime shader whose first pass stands in for passes that cannot be served.
    SubProgram* InstallStandIn()
    {
        standIn = new VozoreVar::RuntimeShader();
        VozoreVar::SubShader* subShader = new VozoreVar::SubShader();
        Pass* pass = MakePass({{kMade, ShaderKeywordSet()}});
        pass->AddRef();
        subShader->AddPass(pass);
        standIn->AddSubShader(subShader);
        VozoreVar::SetDefaultRuntimeShader(standIn);
        return pass->GetState().GetProgram(kShaderStageVertex)->GetVariant(0);
    }

    std::vector<Program*> programs;
    std::vector<Pass*> passes;
    VozoreVar::RuntimeShader* standIn = nullptr;
};

TEST_F(ShaderProgramTest, TheBestVariantHasMostRequestedKeywordsAndNoOthers)
{
    const int A = 40, B = 41, C = 42;
    Program* program = MakeProgram();
    for (const ShaderKeywordSet& k : {Keywords({A}), Keywords({A, B}), Keywords({}), Keywords({A, B})})
        program->AddSubProgram(Variant(kMade, k));
    struct Case
    {
        ShaderKeywordSet request;
        int chosen;  // index of the variant
    };
    // The scores add 1 for each keyword of the variant that was requested and take 16 for each
    // that was not. For the request {A}, the variant {A, B} gets 1 - 16 = -15 and loses to {A}
    // with 1. A requested keyword that no variant has, such as C, costs nothing.
    const Case cases[] = {
        {Keywords({A, B, C}), 1},  // scores 1, 2, 0, 2: the first of the equal best
        {Keywords({A}), 0},        // 1, -15, 0, -15
        {Keywords({C}), 2},        // -16, -32, 0, -32
        {Keywords({B}), 2},        // -16, -15, 0, -15
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(program->SelectVariant(c.request), c.chosen);
        ShaderKeywordSet actual;
        int status = -1;
        EXPECT_EQ(program->GetSubProgram(c.request, actual, status), program->GetVariant(static_cast<size_t>(c.chosen)));
        EXPECT_EQ(status, VozoreVar::kSubProgramFine);
        // The keywords handed back are the variant's and not the request's: asking for {A, B, C}
        // gives {A, B}.
        EXPECT_EQ(actual, program->GetVariantKeywords(static_cast<size_t>(c.chosen)));
        EXPECT_NE(program->GetVariant(static_cast<size_t>(c.chosen))->GetGpuProgram(), nullptr) << "made on first use";
    }
}

TEST_F(ShaderProgramTest, AnswersAreCachedNullOnesToo)
{
    Program* program = MakeProgram();
    program->AddSubProgram(Variant(kMade, Keywords({40})));
    // Takes the variant out of the choice although its keywords match the request exactly.
    program->AddUnsupportedKeywords(Keywords({40}));
    ShaderKeywordSet actual;
    int status = -1;
    EXPECT_EQ(program->GetSubProgram(Keywords({40}), actual, status), nullptr) << "the only variant is unsupported";
    EXPECT_EQ(program->GetCache().size(), 1u);
    // A variant that would fit now is not looked at: the cache answers.
    program->AddSubProgram(Variant(kMade, Keywords({})));
    EXPECT_EQ(program->GetSubProgram(Keywords({40}), actual, status), nullptr);
    // The variant {40} is still unsupported, so the one without keywords, added last, serves this
    // request.
    EXPECT_NE(program->GetSubProgram(Keywords({41}), actual, status), nullptr) << "another request selects";

    // The cache grows past half full and starts over at 32 buckets when variants go.
    for (int k = 0; k < 20; ++k)
        program->GetSubProgram(Keywords({k}), actual, status);
    // Two requests, {40} and {41}, are cached before the loop, which adds twenty more. The 22
    // entries are more than half of 32 buckets but fewer than half of 64, so the table has doubled
    // once.
    EXPECT_EQ(program->GetCache().bucket_count(), 64u);
    dynamic_array<ShaderKeywordSet> gone;
    gone.push_back(Keywords({40}));
    // Variants are removed by their keyword sets, not by index. The whole cache goes with them,
    // since a stored answer could refer to a variant that is gone.
    program->RemoveVariants(gone);
    EXPECT_EQ(program->GetVariantCount(), 1u);
    EXPECT_EQ(program->GetCache().size(), 0u);
    EXPECT_EQ(program->GetCache().bucket_count(), 32u);

    Program* empty = MakeProgram();
    EXPECT_EQ(empty->GetSubProgram(Keywords({}), actual, status), nullptr);
    EXPECT_EQ(empty->GetCache().size(), 0u) << "no variants and no program id: nothing to cache";
}

// The cache marks its free buckets with the set of the first 64 keywords alone; a request for
// exactly that set is still selected once and answered from the cache after.
TEST_F(ShaderProgramTest, ARequestOfTheFirstSixtyFourKeywordsIsSelectedAndCached)
{
    Program* program = MakeProgram();
    program->AddSubProgram(Variant(kMade, Keywords({3})));
    program->AddSubProgram(Variant(kMade, Keywords({3, 70})));
    ShaderKeywordSet request;
    // Fills exactly the indices 0 to 63, which makes the request equal to the mark of a free
    // bucket. A lookup that compared keys alone would take an empty bucket for a hit.
    for (int k = 0; k < 64; ++k)
        request.Enable(k);
    ShaderKeywordSet actual;
    int status = -1;
    // {3} scores 1, while {3, 70} scores 1 - 16 = -15 because 70 lies outside the request.
    EXPECT_EQ(program->GetSubProgram(request, actual, status), program->GetVariant(0));
    EXPECT_EQ(actual, Keywords({3}));
    EXPECT_EQ(program->GetCache().size(), 1u);
    // Answered by the cache: a better variant added now is not looked at.
    program->AddSubProgram(Variant(kMade, Keywords({3, 4})));
    // {3, 4} would score 2 in a fresh selection, so getting variant 0 again proves that the cache
    // answered.
    EXPECT_EQ(program->GetSubProgram(request, actual, status), program->GetVariant(0));
    EXPECT_EQ(program->GetCache().size(), 1u);
    // Other requests are unaffected by it.
    EXPECT_EQ(program->GetSubProgram(Keywords({3, 70}), actual, status), program->GetVariant(1));
    EXPECT_EQ(program->GetCache().size(), 2u);
}

TEST_F(ShaderProgramTest, AFailedVariantIsNeverChosenAgainAndTheNextBestServes)
{
    const int E = 23;
    Pass* pass = MakePass({{kMade, Keywords({})}, {kFails, Keywords({E})}});
    GlobalShaderState& state = GetGlobalShaderState();
    // With this keyword on, the variant {E} scores 1 against 0 for the plain one, so the variant
    // that cannot be made is tried first.
    state.keywords = Keywords({E});
    Program* vertex = pass->GetState().GetProgram(kShaderStageVertex);
    SubProgram* plain = vertex->GetVariant(0);
    SubProgram* out[kShaderTypeCount];
    // The first call meets the failure, drops the variant and selects again. The second call must
    // reach the same answer from what the first one left behind.
    for (int call = 0; call < 2; ++call)
    {
        pass->GetState().SelectSubPrograms(nullptr, *pass, out, state);
        EXPECT_EQ(out[kShaderStageVertex], plain) << "call " << call;
        EXPECT_NE(out[kShaderStageFragment], nullptr);
    }
    EXPECT_EQ(vertex->GetVariantCount(), 1u) << "the failed variant is removed";
    // One variant is left, so the pass still works; the failure is recorded only as an unsupported
    // keyword set.
    EXPECT_FALSE(pass->GetState().IsMarkedUnsupported());
    EXPECT_EQ(pass->GetState().GetUnsupportedKeywords()[0], Keywords({E}));
}

TEST_F(ShaderProgramTest, TenFailuresInOneSelectionGiveTheStandIn)
{
    SubProgram* standInVertex = InstallStandIn();
    std::vector<std::pair<int, ShaderKeywordSet>> variants;
    // The test enables no keyword, so each variant scores -16. A negative score does not rule a
    // variant out: the first of the equals is tried, fails and is removed, and the next one
    // follows.
    for (int k = 40; k < 51; ++k)
        variants.emplace_back(kFails, Keywords({k}));  // eleven variants, all failing
    Pass* pass = MakePass(variants);
    SubProgram* out[kShaderTypeCount];
    // Forgets what was recorded so far, so the count below covers this selection alone.
    device.ClearCalls();
    pass->GetState().SelectSubPrograms(nullptr, *pass, out, GetGlobalShaderState());
    EXPECT_EQ(out[kShaderStageVertex], standInVertex);
    // Failed attempts are recorded as well. The total of 12 leaves no room for the pass's own
    // fragment variant, which is not made once the vertex stage has given up.
    EXPECT_EQ(device.CallsOf(kGfxOpCreateGpuProgram).size(), 12u) << "ten failures, then the stand-in's two stages";
    EXPECT_EQ(pass->GetState().GetProgram(kShaderStageVertex)->GetVariantCount(), 1u) << "the ten that failed are removed";
}

TEST_F(ShaderProgramTest, AProgramLeftWithoutVariantsMakesThePassUnsupported)
{
    SubProgram* standInVertex = InstallStandIn();
    Pass* pass = MakePass({{kFails, Keywords({})}});
    SubProgram* out[kShaderTypeCount];
    for (int call = 0; call < 2; ++call)
    {
        pass->GetState().SelectSubPrograms(nullptr, *pass, out, GetGlobalShaderState());
        EXPECT_EQ(out[kShaderStageVertex], standInVertex) << "call " << call;
    }
    EXPECT_TRUE(pass->GetState().IsMarkedUnsupported());
    EXPECT_EQ(pass->GetState().GetProgram(kShaderStageVertex)->GetVariantCount(), 0u);
    EXPECT_FALSE(pass->IsSupported());

    // The pass stays unsupported, so only the missing default shader changes the result here.
    VozoreVar::SetDefaultRuntimeShader(nullptr);
    pass->GetState().SelectSubPrograms(nullptr, *pass, out, GetGlobalShaderState());
    EXPECT_EQ(out[kShaderStageVertex], nullptr) << "without a stand-in nothing is set";
}

TEST_F(ShaderProgramTest, ProgramsOfVariantsWithShadowKeywordsSaySo)
{
    struct Case
    {
        int keyword;
        bool shadows;
    };
    // Keywords 6 to 8 count as shadow keywords; 5 and 9 test both edges of that range. The variant
    // without keywords shows that a single shadow variant is enough.
    for (const Case& c : {Case{5, false}, Case{6, true}, Case{7, true}, Case{8, true}, Case{9, false}})
    {
        Program* program = MakeProgram();
        program->AddSubProgram(Variant(kMade, Keywords({})));
        program->AddSubProgram(Variant(kMade, Keywords({c.keyword})));
        // Called once both variants are in, because the flag is worked out from the variants
        // present at the time of the call.
        program->UpdateShadowVariantsFlag();
        EXPECT_EQ(program->HasShadowVariants(), c.shadows) << c.keyword;
    }
}

TEST_F(ShaderProgramTest, WarmUpAppliesEachListedVariantOnceAndDrawsIt)
{
    VozoreVar::RuntimeShader shader;
    VozoreVar::SubShader* subShader = new VozoreVar::SubShader();
    Pass* pass = MakePass({{kMade, Keywords({})}, {kMade, Keywords({23})}});
    // The shader is a local and is destroyed before TearDown runs. The extra reference keeps the
    // pass alive for the fixture's own Release.
    pass->AddRef();
    pass->GetTags()[VozoreVar::kTagLightMode] = VozoreVar::GetShaderTagID("ForwardBase");
    // Must follow the tag, since the light mode that the collection is matched against is resolved
    // from it.
    pass->ResolveLightMode();
    subShader->AddPass(pass);
    shader.AddSubShader(subShader);
    ShaderVariantCollection collection;
    // Two entries are listed, but the only pass is a ForwardBase one. Just the first entry can be
    // applied, hence one shader change and one draw below.
    collection.shaders[&shader] = {{Keywords({23}), VozoreVar::kLightModeForwardBase}, {Keywords({}), VozoreVar::kLightModeShadowCaster}};
    ShaderVariantCollection::Register(77, &collection);
    device.ClearCalls();
    // Outside a frame the warm-up has to open and close one itself, which the two frame counts
    // check.
    device.SetInsideFrame(false);
    ShaderVariantCollection::Find(77)->WarmUp();
    EXPECT_TRUE(collection.IsWarmedUp());
    EXPECT_EQ(device.CallsOf(kGfxOpBeginFrame).size(), 1u);
    EXPECT_EQ(device.CallsOf(kGfxOpEndFrame).size(), 1u);
    EXPECT_EQ(device.CallsOf(kGfxOpSetShadersThreadable).size(), 1u) << "no pass serves the shadow caster";
    EXPECT_EQ(device.CallsOf(kGfxOpDrawBuffers).size(), 1u);
    EXPECT_NE(pass->GetState().GetProgram(kShaderStageVertex)->GetVariant(1)->GetGpuProgram(), nullptr) << "the _EMISSION variant exists";
    EXPECT_TRUE(GetGlobalShaderState().keywords.IsEmpty()) << "the global keywords are restored";
    device.ClearCalls();
    collection.WarmUp();
    EXPECT_TRUE(device.calls.empty()) << "warmed up once";
    // The collection is a local, so it has to leave the registry before it goes out of scope.
    ShaderVariantCollection::Unregister(77);
}
}
