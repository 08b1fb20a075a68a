// Parsed shaders into runtime shaders: property defaults, passes and their state, use and grab
// passes, programs from text records, and the compile entry's answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/ShaderConversion.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Tests/Shaders/ShaderTestSupport.h"

namespace
{
// Compiles shader texts straight into runtime shaders, without a Shader asset, and inspects the
// result. Each test passes its text to Compile, which returns the runtime shader and leaves the
// error list and the parse outcome in the fixture, where they hold until the next call. From there
// the tests walk down from subshader to pass to state and programs, or compare the messages.
// Property names are compared by the numbers FastPropertyName gives them.
class ShaderConversionTest : public ShaderRecordingTest
{
protected:
    void SetUp() override
    {
        // The base runs first, so the capabilities set below are the last ones written before the
        // test body.
        ShaderRecordingTest::SetUp();
        // The trailing space is part of the name: the program texts in these tests carry the same
        // "gles3 ".
        GetGraphicsCaps().gles.shaderAPINames[0] = "gles3 ";
        GetGraphicsCaps().gles.shaderAPINameCount = 1;
        // Grab passes need render textures of any size.
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().npotRenderTextureSupport = 1;
    }

    std::unique_ptr<VozoreVar::RuntimeShader> Compile(const std::string& text)
    {
        // Starts from an empty list, so Messages() reports on the latest text alone.
        errors = VozoreVar::ShaderErrors();
        ParserShader* parsed = nullptr;
        std::vector<int32_t> dependencies;
        // The compile hands back two objects, and this helper owns both. The final nullptr leaves
        // no shader to ask for stored programs, which the test on text records relies on.
        VozoreVar::RuntimeShader* runtime = CompileShaderText(text.data(), text.size(), dependencies, false, parsed, errors, kShaderApiGLES3, nullptr);
        // Noted before the parsed shader is deleted. A text can parse well and still give no
        // runtime shader, so the two answers are kept apart.
        parsedOk = parsed != nullptr;
        delete parsed;
        return std::unique_ptr<VozoreVar::RuntimeShader>(runtime);
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> list;
        // Keeps the order in which the errors were recorded, and CompileAnswers compares that
        // order too.
        for (const auto& e : errors.GetEntries())
            list.push_back(e.message);
        return list;
    }

    // The sheet's entry for a name: index, or -1.
    static int IndexOf(const ShaderPropertySheet& sheet, const char* name)
    {
        // The sheet stores name numbers, not strings, so the text is turned into its number once
        // before the search.
        const int32_t id = FastPropertyName::FromString(name);
        for (int i = 0; i < sheet.GetPropertyCount(); ++i)
            if (sheet.GetName(i) == id)
                return i;
        return -1;
    }

    VozoreVar::ShaderErrors errors;
    bool parsedOk = false;
};

// One vertex and one fragment program under a single tag, which is why a pass holding this text
// has exactly one variant per stage.
const char* const kProgram = R"(Program "vp" { SubProgram "gles3 " { "void main() {}" } } Program "fp" { SubProgram "gles3 " { "" } })";

TEST_F(ShaderConversionTest, PropertiesBecomeTheDefaultSheet)
{
    auto shader = Compile(std::string(R"(Shader "C" {
        Properties {
            _Color ("c", Color) = (1, 0.5, 0.25, 1)
            _Plain ("v", Vector) = (1, 2, 3, 4)
            [Gamma] _Gamma ("g", Vector) = (0.5, 0.5, 0.5, 1)
            _F ("f", Float) = 2
            _R ("r", Range(0, 4)) = 3
            _T ("t", 2D) = "white" { }
        }
        SubShader { Pass { )") + kProgram + " } } }");
    ASSERT_NE(shader, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    const ShaderPropertySheet& sheet = *shader->GetDefaultProperties();
    struct Case
    {
        const char* name;
        uint8_t colour;
    };
    // Bit 0 of the flags marks a colour. The Color property has it, and so does the Vector marked
    // [Gamma], while the unmarked Vector and the numbers do not.
    for (const Case& c : {Case{"_Color", 1}, Case{"_Plain", 0}, Case{"_Gamma", 1}, Case{"_F", 0}, Case{"_R", 0}})
    {
        const int index = IndexOf(sheet, c.name);
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(sheet.GetFlags(index) & 1, c.colour) << c.name;
    }
    EXPECT_EQ(sheet.GetVector(IndexOf(sheet, "_Plain")).z, 3.0f);
    // The value is the default written after the equals sign, 3, and not one of the range's
    // limits, 0 and 4.
    EXPECT_EQ(sheet.GetFloat(IndexOf(sheet, "_R")), 3.0f);
    // Textures are looked up by offset here. Zero is a valid offset, so found means not negative.
    EXPECT_GE(sheet.FindTextureOffset(FastPropertyName::FromString("_T")), 0);
}

TEST_F(ShaderConversionTest, PassStateTagsAndPrograms)
{
    auto shader = Compile(std::string(R"(Shader "P" {
        SubShader {
            Tags { "Queue"="Transparent" }
            LOD 300
            Pass { Name "Caster" Tags { "LightMode"="ShadowCaster" } Offset 1, 1 )") + kProgram + R"( }
            Pass { Offset 1, 1 Cull Front Blend SrcAlpha OneMinusSrcAlpha ZWrite Off Stencil { Ref [_StencilRef] } )" + kProgram + R"( }
            Pass { Lighting On )" + kProgram + R"( }
            GrabPass { "_Grab" }
        }
    })");
    ASSERT_NE(shader, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    ASSERT_EQ(shader->GetSubShaderCount(), 1);
    VozoreVar::SubShader& sub = shader->GetSubShader(0);
    EXPECT_EQ(sub.lod, 300);
    EXPECT_EQ(sub.GetTag(VozoreVar::kTagQueue), VozoreVar::GetShaderTagID("Transparent"));
    ASSERT_EQ(sub.GetPassCount(), 4);

    const VozoreVar::Pass& caster = sub.GetPass(0);
    // The text says "Caster": pass names are kept in upper case.
    EXPECT_EQ(caster.GetName(), "CASTER");
    EXPECT_EQ(caster.GetState().depthBias.value, 0.0f) << "shadow casters drop their offset";
    EXPECT_EQ(caster.GetState().slopeDepthBias.value, 0.0f);
    ASSERT_NE(caster.GetState().GetProgram(kShaderStageVertex), nullptr);
    EXPECT_EQ(caster.GetState().GetProgram(kShaderStageVertex)->GetVariantCount(), 1u);
    EXPECT_NE(caster.GetState().GetProgram(kShaderStageFragment), nullptr);

    const VozoreVar::PassState& state = sub.GetPass(1).GetState();
    // The same "Offset 1, 1" as in the shadow caster, but kept here, which shows that the light
    // mode made the difference.
    EXPECT_EQ(state.depthBias.value, 1.0f);
    EXPECT_EQ(state.slopeDepthBias.value, 1.0f);
    EXPECT_EQ(state.cullMode.value, 1.0f);
    EXPECT_EQ(state.blend[VozoreVar::kBlendSrc].value, 5.0f);
    // The text gives a single pair of factors, and it has to reach the alpha blend as well as the
    // colour blend.
    EXPECT_EQ(state.blend[VozoreVar::kBlendDstAlpha].value, 10.0f);
    EXPECT_EQ(state.depthWrite.value, 0.0f);
    const int32_t stencilRef = FastPropertyName::FromString("_StencilRef");
    // A value in brackets is read from a property at run time, so the state holds the property's
    // name. The pass must also list it among the properties it uses.
    EXPECT_EQ(state.stencilRef.name, stencilRef);
    std::vector<int32_t>& used = sub.GetPass(1).GetUsedProperties();
    EXPECT_NE(std::find(used.begin(), used.end(), stencilRef), used.end());

    // This pass has no tags of its own. The tag comes from "Lighting On" with no light mode given.
    EXPECT_EQ(sub.GetPass(2).GetTag(VozoreVar::GetShaderTagID("LIGHTMODE")), VozoreVar::GetShaderTagID("Vertex"));
    EXPECT_EQ(sub.GetPass(3).GetKind(), VozoreVar::kPassGrab);
    EXPECT_EQ(sub.GetPass(3).GetGrabTextureName(), FastPropertyName::FromString("_Grab"));
}

TEST_F(ShaderConversionTest, CompileAnswers)
{
    struct Case
    {
        std::string text;
        bool runtime;
        bool parsed;
        std::vector<std::string> messages;
    };
    const std::string pass = std::string("Pass { ") + kProgram + " }";
    // The columns are the text, whether a runtime shader results, whether the text parsed, and the
    // exact messages. Only the text with a missing brace fails to parse. "Fallback Off" turns the
    // lack of a usable subshader into a silent result, and a shader naming itself as fallback
    // keeps its own subshader despite the message. In the UsePass case the second subshader's
    // message is expected before the first's.
    const Case cases[] = {
        {"Shader \"A\" { SubShader { " + pass + " } }", true, true, {}},
        {"Shader \"A\" { SubShader { " + pass + " } ", false, false, {"Parse error: syntax error"}},
        {"Shader \"A\" { SubShader { Pass { Program \"xp\" { } } } }", false, true, {"Shader program had errors"}},
        {"Shader \"A\" { }", false, true, {"Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"}},
        {"Shader \"A\" { Fallback Off }", false, true, {}},
        {"Shader \"A\" { SubShader { UsePass \"PASS\" " + pass + " } SubShader { UsePass \"/PASS\" } SubShader { " + pass + " } }", true, true,
         {"UsePass: unable to separate shader/passname part in '/PASS'", "UsePass: unable to separate shader/passname part in 'PASS'"}},
        {"Shader \"A\" { SubShader { UsePass \"Other/PASS\" } Fallback Off }", false, true, {}},
        {"Shader \"A\" { SubShader { " + pass + " } Fallback \"A\" }", true, true, {"can't fallback to the same shader name 'A'"}},
    };
    for (const Case& c : cases)
    {
        auto shader = Compile(c.text);
        EXPECT_EQ(shader != nullptr, c.runtime) << c.text;
        EXPECT_EQ(parsedOk, c.parsed) << c.text;
        EXPECT_EQ(Messages(), c.messages) << c.text;
        // The opening quote is part of the search, so "Other/PASS" does not match.
        if (c.text.find("\"/PASS\"") != std::string::npos && shader)
        {
            // The first subshader also holds an ordinary pass, but a bad UsePass costs it the
            // whole subshader. Just the third remains.
            EXPECT_EQ(shader->GetSubShaderCount(), 1) << "both use-pass subshaders dropped";
        }
    }
}

TEST_F(ShaderConversionTest, TextRecordsMakeProgramsOfTheirTypeOnly)
{
    // A record with a GPU program index but no shader to ask keeps its text record, with a warning.
    ShaderTestErrors().clear();
    auto shader = Compile(R"(Shader "B" { SubShader { Pass { Program "vp" { SubProgram { GpuProgramIndex 0 } } Program "fp" { SubProgram { } } } } })");
    ASSERT_NE(shader, nullptr);
    const VozoreVar::Program* vertex = shader->GetSubShader(0).GetPass(0).GetState().GetProgram(kShaderStageVertex);
    ASSERT_NE(vertex, nullptr);
    ASSERT_EQ(vertex->GetVariantCount(), 1u);
    // Type 0 shows that the variant was made from the text record, as no stored program could
    // supply a type.
    EXPECT_EQ(vertex->GetVariant(0)->GetGpuProgramType(), 0);
    // The record binds nothing itself. Mask 1 is bit 0 alone, so target 0 is the one bound, and it
    // reads from source 0.
    EXPECT_EQ(vertex->GetVariant(0)->GetChannelBindings().targetMask, 1u) << "the position is bound when nothing is";
    EXPECT_EQ(vertex->GetVariant(0)->GetChannelBindings().source[0], 0);
}
}
