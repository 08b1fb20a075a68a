// Shader texts: the scanner's tokens and states, the grammar's records and its messages.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Parser/ShaderParserInternal.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "ShaderGrammar.hpp"
#include "Tests/Shaders/ShaderTestSupport.h"

namespace
{
struct Tok
{
    // Either a SHADER_TOK_ constant or, for punctuation, the character itself, such as '{'.
    int token;
    std::string value;  // a code, a number (%g) or a text; empty for plain tokens
    int line;
    bool operator==(const Tok& o) const { return token == o.token && value == o.value && line == o.line; }
};

// Lets gtest print a token list when a comparison fails. It has to stay in the namespace of Tok,
// where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Tok& t)
{
    return out << "{" << t.token << " '" << t.value << "' line " << t.line << "}";
}

// A plain copy of one error entry with its own equality, so that a test can compare a whole list
// of messages, order included, in a single EXPECT_EQ.
struct Message
{
    std::string text;
    int line;
    bool warning;
    bool operator==(const Message& o) const { return text == o.text && line == o.line && warning == o.warning; }
};

std::ostream& operator<<(std::ostream& out, const Message& m)
{
    return out << "{'" << m.text << "' line " << m.line << (m.warning ? " warning}" : " error}");
}

// Copies the entries in the order the container yields them. The copy stays valid when errors is
// replaced by the next parse.
std::vector<Message> Messages(const VozoreVar::ShaderErrors& errors)
{
    std::vector<Message> list;
    for (const auto& e : errors.GetEntries())
        list.push_back(Message{e.message, e.line, e.warning});
    return list;
}

class ShaderParserTest : public ShaderRecordingTest
{
protected:
    void SetUp() override
    {
        ShaderRecordingTest::SetUp();
        // The one listed name includes its trailing blank. With it, a parse for kShaderApiGLES3
        // keeps blocks marked "gles3 " and skips those marked "gles ".
        GetGraphicsCaps().gles.shaderAPINames[0] = "gles3 ";
        GetGraphicsCaps().gles.shaderAPINameCount = 1;
    }

    // Every token of the text with its value and the line after it.
    std::vector<Tok> Scan(const std::string& text)
    {
        StackAllocator strings(0x8000, "ALLOC_TEMP_STRINGS");
        // The scanner reaches its messages and its text storage through the global gShaderParse,
        // so both are set before the scan begins. Scan does not clear errors: a caller that checks
        // them per text must assign a fresh ShaderErrors first.
        gShaderParse.errors = &errors;
        gShaderParse.strings = &strings;
        std::vector<Tok> tokens;
        BeginShaderTextScan(text.data(), text.size());
        // Token 0 marks the end of the text. gShaderTokenValue is one global, so its value has to
        // be taken out before the next call to NextShaderToken.
        for (int token; (token = NextShaderToken()) != 0;)
        {
            std::string value;
            switch (token)
            {
                case SHADER_TOK_NUMBER:
                {
                    char buffer[32];
                    // %g drops trailing zeros, so 2 prints as "2" and -.5 as "-0.5", the forms
                    // used in the expected lists.
                    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(gShaderTokenValue.number));
                    value = buffer;
                    break;
                }
                case SHADER_TOK_STRING:
                case SHADER_TOK_IDENT:
                case SHADER_TOK_BRACKETED:
                    // The text lives in the temporary allocator, so it is copied into value before
                    // being given back.
                    value = gShaderTokenValue.text;
                    FreeShaderTempString(gShaderTokenValue.text);
                    break;
                // These tokens carry a number code in place of a text. A token kind missing from
                // this switch would compare with an empty value, so a new kind that has a value
                // needs a case here.
                case SHADER_TOK_COLORMASK:
                case SHADER_TOK_CHANNEL:
                case SHADER_TOK_COMPAREFUNC:
                case SHADER_TOK_TEXGENMODE:
                case SHADER_TOK_CULLFACE:
                case SHADER_TOK_BLENDFACTOR:
                case SHADER_TOK_BLENDOPVALUE:
                case SHADER_TOK_TEXDIM:
                case SHADER_TOK_COMBINERSOURCE:
                case SHADER_TOK_FOGMODE:
                case SHADER_TOK_STENCILOP:
                case SHADER_TOK_COLORMATERIALMODE: value = std::to_string(gShaderTokenValue.code); break;
                default: break;
            }
            tokens.push_back(Tok{token, value, GetShaderScanLine()});
        }
        EndShaderTextScan();
        // The context holds the address of strings, which is destroyed on return; clearing it
        // keeps a dangling pointer out of the next scan or parse.
        gShaderParse = ShaderParseContext();
        return tokens;
    }

    // Starts with an empty error list, so Messages(errors) afterwards describes this text alone.
    // The result is null after a syntax error or an exhausted parse stack; other errors are
    // reported while a shader is still returned, so a test has to check both. The caller owns the
    // shader.
    std::unique_ptr<ParserShader> Parse(const std::string& text, int api = kShaderApiGLES3)
    {
        errors = VozoreVar::ShaderErrors();
        return std::unique_ptr<ParserShader>(ParseShaderText(text.data(), text.size(), api, errors));
    }

    // A shader of one subshader holding body.
    std::unique_ptr<ParserShader> ParseSubShader(const std::string& body)
    {
        return Parse("Shader \"T\" { SubShader { " + body + " } }");
    }

    // Kind 0 is a ParserPass, which is what makes the cast valid; 1 and 2 belong to the use and
    // grab passes. The reference points into the subshader and lives no longer than its shader.
    const VozoreVar::ParserPass& OnlyPassOf(const ParserSubShader& subShader)
    {
        EXPECT_EQ(subShader.passes.size(), 1u);
        EXPECT_EQ(subShader.passes[0]->GetKind(), 0);
        return static_cast<const VozoreVar::ParserPass&>(*subShader.passes[0]);
    }

    // As OnlyPassOf, but it also expects a single subshader. Keep the unique_ptr from Parse in a
    // variable while the reference is in use: passing a temporary would leave it dangling after
    // the statement.
    const VozoreVar::ParserPass& OnlyPass(const ParserShader& shader)
    {
        EXPECT_EQ(shader.subShaders.size(), 1u);
        EXPECT_EQ(shader.subShaders[0]->passes.size(), 1u);
        EXPECT_EQ(shader.subShaders[0]->passes[0]->GetKind(), 0);
        return static_cast<const VozoreVar::ParserPass&>(*shader.subShaders[0]->passes[0]);
    }

    // Shared by Scan, Parse and the test bodies; it holds the messages of the latest run.
    VozoreVar::ShaderErrors errors;
};

#define T(tok) SHADER_TOK_##tok

// A word's token depends on the command before it, because commands switch the scanner into states
// with word lists of their own. The cases pair a word inside such a state with the same word after
// the state has ended, where it is a plain identifier or another keyword.
TEST_F(ShaderParserTest, ScannerTokensFollowTheStatesAndTheLongestMatch)
{
    struct Case
    {
        const char* text;
        std::vector<Tok> tokens;
    };
    // The longest match wins: "2D" is a texture dimension, not the number 2, and "subshaderX" is
    // an identifier. Numbers have no exponent, so "1e5" splits into 1 and "e5". "previous alpha"
    // with one blank is a single source, code 4; with two blanks it is code 0 and an identifier.
    // Mask letters add up as R 8, G 4, B 2, A 1, so "rg" is 12. Channels count texcoords from 4
    // and attributes from 12: texcoord7 is 11, attr9 is 21. "\r\n" and "\n\r" are one line break,
    // and block comments nest.
    const Case cases[] = {
        {"SubShader SUBSHADER subshader subshaderX", {{T(SUBSHADER), "", 1}, {T(SUBSHADER), "", 1}, {T(SUBSHADER), "", 1}, {T(IDENT), "subshaderX", 1}}},
        {"2D 2 2.5 -.5 1e5", {{T(TEXDIM), "2", 1}, {T(NUMBER), "2", 1}, {T(NUMBER), "2.5", 1}, {T(NUMBER), "-0.5", 1}, {T(NUMBER), "1", 1}, {T(IDENT), "e5", 1}}},
        {"SetTexture previous  alpha previous alpha", {{T(SETTEXTURE), "", 1}, {T(COMBINERSOURCE), "0", 1}, {T(IDENT), "alpha", 1}, {T(COMBINERSOURCE), "4", 1}}},
        {"SetTexture color }color", {{T(SETTEXTURE), "", 1}, {T(IDENT), "color", 1}, {'}', "", 1}, {T(COLOR), "", 1}}},
        {"Fog { color Mode Exp2 } exp2", {{T(FOG), "", 1}, {'{', "", 1}, {T(COLOR), "", 1}, {T(MODE), "", 1}, {T(FOGMODE), "3", 1}, {'}', "", 1}, {T(IDENT), "exp2", 1}}},
        {"ColorMask RGB", {{T(COLORMASK), "0", 1}, {T(COLORMASK), "14", 1}}},
        {"ColorMask 0", {{T(COLORMASK), "0", 1}, {T(COLORMASK), "0", 1}}},
        {"colormask rgba", {{T(COLORMASK), "0", 1}, {T(COLORMASK), "15", 1}}},
        {"ColorMask [_M] Off rg", {{T(COLORMASK), "0", 1}, {T(BRACKETED), "_M", 1}, {T(OFF), "", 1}, {T(COLORMASK), "12", 1}}},
        {"Bind \"v\", color color", {{T(BIND), "", 1}, {T(STRING), "v", 1}, {',', "", 1}, {T(CHANNEL), "1", 1}, {T(COLOR), "", 1}}},
        {"bind texcoord7 bind attr15 bind attr9", {{T(BIND), "", 1}, {T(CHANNEL), "11", 1}, {T(BIND), "", 1}, {T(CHANNEL), "27", 1}, {T(BIND), "", 1}, {T(CHANNEL), "21", 1}}},
        {"ZTest LEqual less", {{T(ZTEST), "", 1}, {T(COMPAREFUNC), "4", 1}, {T(IDENT), "less", 1}}},
        {"Blend One OneMinusSrcAlpha BlendOp RevSub", {{T(BLEND), "", 1}, {T(BLENDFACTOR), "1", 1}, {T(BLENDFACTOR), "10", 1}, {T(BLENDOP), "", 1}, {T(BLENDOPVALUE), "2", 1}}},
        {"Cull Front [_Cull] [a b(1, 2.5)]", {{T(CULL), "", 1}, {T(CULLFACE), "1", 1}, {T(BRACKETED), "_Cull", 1}, {T(BRACKETED), "a b(1, 2.5)", 1}}},
        {"Stencil { Comp Always Pass Replace } pass", {{T(STENCIL), "", 1}, {'{', "", 1}, {T(COMP), "", 1}, {T(COMPAREFUNC), "8", 1}, {T(STENCILPASS), "", 1}, {T(STENCILOP), "2", 1}, {'}', "", 1}, {T(PASS), "", 1}}},
        {"ColorMaterial x\ny AmbientAndDiffuse z", {{T(COLORMATERIAL), "", 1}, {T(COLORMATERIALMODE), "2", 1}, {T(IDENT), "z", 1}}},
        {"SetTexture [_T] { texgen CubeNormal combine one - texture } x", {{T(SETTEXTURE), "", 1}, {T(BRACKETED), "_T", 1}, {'{', "", 1}, {T(TEXGEN), "", 1}, {T(TEXGENMODE), "0", 1}, {T(COMBINE), "", 1}, {T(ONE), "", 1}, {'-', "", 1}, {T(COMBINERSOURCE), "1", 1}, {'}', "", 1}, {T(IDENT), "x", 1}}},
        {"a\r\nb\n\rc\rd\ne", {{T(IDENT), "a", 1}, {T(IDENT), "b", 2}, {T(IDENT), "c", 3}, {T(IDENT), "d", 4}, {T(IDENT), "e", 5}}},
        {"#line 40\nx", {{T(IDENT), "x", 40}}},
        {"/* a /* b */ c */ x // y\nz", {{T(IDENT), "x", 1}, {T(IDENT), "z", 2}}},
        {"/* a\r\r\n*/ x", {{T(IDENT), "x", 3}}},
        {"\"one\ntwo\nthree\" x", {{T(STRING), "one\ntwo\nthree", 3}, {T(IDENT), "x", 3}}},
        {"; # {", {{';', "", 1}, {T(IDENT), "#", 1}, {'{', "", 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
    // Checked once after the loop, since Scan keeps adding to the same list: a message from any of
    // the cases would show here.
    EXPECT_TRUE(errors.GetEntries().empty());
}

TEST_F(ShaderParserTest, ScannerDirectivesAndUnfinishedInputReportThroughTheParser)
{
    struct Case
    {
        const char* text;
        std::vector<Message> messages;
        // How many tokens still come out. A finished #warning or #error lets the scan go on, while
        // an unfinished one uses up the rest of the text.
        size_t tokens;
    };
    // A directive's text begins after the blanks and must end with a line break. "#warning text"
    // at the end of input is therefore unfinished, and "#error" with nothing behind it does not
    // take the next line as its text: x is lost and no token comes out.
    const Case cases[] = {
        {"x /* a", {{"Parse error: Block comment not closed (EOF in comment)", 1, false}}, 1},
        {"x\n#line", {{"Parse error: EOF in #LINE directive", 2, false}}, 1},
        {"#warning  careful\nx", {{"careful", 1, true}}, 1},
        {"#error boom\nx", {{"boom", 1, false}}, 1},
        {"#error\nx", {{"Parse error: #error not terminated", 1, false}}, 0},
        {"#warning text", {{"Parse error: #warning not terminated", 1, false}}, 0},
    };
    for (const Case& c : cases)
    {
        // Scan appends, so without this the messages of earlier cases would still be in the list.
        errors = VozoreVar::ShaderErrors();
        EXPECT_EQ(Scan(c.text).size(), c.tokens) << c.text;
        EXPECT_EQ(Messages(errors), c.messages) << c.text;
    }
}

TEST_F(ShaderParserTest, LineDirectiveSaturatesAndTheLineCountNeverWraps)
{
    // Far more digits than any integer type holds, so the directive has to stop at INT_MAX while
    // it is still reading the number.
    const std::string nines(255, '9');
    const auto tokens = Scan("#line " + nines + "\nx\ny");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].line, INT_MAX);
    // The line break after x would add one to INT_MAX, which overflows a signed int; the count
    // stays put instead.
    EXPECT_EQ(tokens[1].line, INT_MAX);
    // The directive gives the number of the line after it: a is on 2147483646, b on INT_MAX, and c
    // would be one past that.
    EXPECT_EQ(Scan("#line 2147483646\na\nb\nc").back().line, INT_MAX);
    EXPECT_EQ(Scan("#line 1 2\nx")[0].line, 12) << "blanks inside the number are skipped";
}

TEST_F(ShaderParserTest, ErrorsNameTheirLine)
{
    struct Case
    {
        std::string text;
        std::vector<Message> messages;
        // Whether a shader comes back. Syntax errors give none; an #error, a comment left open
        // after the shader, a bad program or a bad channel binding is reported beside a usable
        // result.
        bool parsed;
    };
    const std::string syntax = "Parse error: syntax error";
    const Case cases[] = {
        {"Shader \"a\" {\nSubShader { Pass { }\nLOD 100 } }", {{syntax, 3, false}}, false},
        {"Shader \"a\" { ZWrite Off }", {{syntax, 1, false}}, false},
        {"Shader \"a\" { SubShader { Pass { ZWrite Off; } } }", {{syntax, 1, false}}, false},
        {"Shader \"a\" { }\n\nx", {{syntax, 3, false}}, false},
        {"Shader \"a\" { } // fine\n/* also */", {}, true},
        {"\xEF\xBB\xBF", {{syntax, 1, false}}, false},
        {"\xEF\xBB\xBFShader \"a\" { }", {}, true},
        {"Shader \"a\" { } /* a", {{"Parse error: Block comment not closed (EOF in comment)", 1, false}}, true},
        {"Shader \"a\" {\n#line 40\n} }", {{syntax, 40, false}}, false},
        {"Shader \"a\" {\n#error boom\n}", {{"boom", 2, false}}, true},
        {"Shader \"a\" { SubShader { Pass { Program \"xp\" { } } } }", {{"Shader program had errors", 1, false}}, true},
        {"Shader \"a\" { SubShader { Pass {\nProgram \"vp\" { }\nProgram \"vp\" { } } } }", {{"Shader program of type 'vp' already exists", 3, false}}, true},
        {"Shader \"a\" {\nSubShader { BindChannels { Bind \"normal\", vertex\nBind \"vertex\", vertex } Pass { } } }",
         {{"Invalid channel binding (1 to 0)", 0, false}}, true},
        {"#line " + std::string(255, '9') + "\nShader \"a\" { ; }", {{syntax, INT_MAX, false}}, false},
    };
    for (const Case& c : cases)
    {
        auto shader = Parse(c.text);
        EXPECT_EQ(shader != nullptr, c.parsed) << c.text;
        EXPECT_EQ(Messages(errors), c.messages) << c.text;
    }
}

TEST_F(ShaderParserTest, DeepNestingExhaustsTheParseStack)
{
    // The braces are left open on purpose. The stack runs out before the end of the text is
    // reached; otherwise the message would be a syntax error.
    std::string text = "Shader \"a\" { ";
    for (int i = 0; i < 5000; ++i)
        text += "Category { ";
    auto shader = Parse(text);
    EXPECT_EQ(shader, nullptr);
    EXPECT_EQ(Messages(errors), (std::vector<Message>{{"Parse error: memory exhausted", 1, false}}));

    // The result code itself: 2 for the stack, 1 for a syntax error.
    StackAllocator strings(0x8000, "ALLOC_TEMP_STRINGS");
    // The grammar works on a stack of states that needs one reset entry at the bottom before
    // parsing starts. ParseShaderText does this setting up itself; here it is done by hand to see
    // the code ParseShaderTokens returns.
    std::vector<ParserShaderState> states(1);
    states.back().Reset();
    ParserShader result;
    errors = VozoreVar::ShaderErrors();
    // Filled by position: result, errors, strings, states, API. A new member in the middle of
    // ShaderParseContext would shift these values.
    gShaderParse = ShaderParseContext{&result, &errors, &strings, &states, kShaderApiGLES3};
    BeginShaderTextScan(text.data(), text.size());
    EXPECT_EQ(ParseShaderTokens(), 2);
    EndShaderTextScan();
    // Back to the single bottom state, whatever the aborted run left above it.
    states.resize(1);
    // The length is passed explicitly and must match the text: "Shader ;" is 8 characters.
    BeginShaderTextScan("Shader ;", 8);
    EXPECT_EQ(ParseShaderTokens(), 1);
    EndShaderTextScan();
    // The context points at locals of this test, so it is cleared before they go out of scope.
    gShaderParse = ShaderParseContext();
}

TEST_F(ShaderParserTest, StateIsInheritedThroughCategorySubShaderAndPass)
{
    // The order of the statements matters here. ZTest Greater stands between the two passes, so it
    // must reach the second alone, while Cull Front before both must reach both. The last
    // subshader lies outside the category and must see none of its settings.
    auto shader = Parse(R"(Shader "Test/Inherit" {
        Category {
            Tags { "Queue"="Transparent" }
            ZWrite Off
            SubShader {
                Tags { "Queue"="Geometry" RenderType=Opaque }
                LOD 200
                Cull Front
                Pass { Name "first" Blend SrcAlpha OneMinusSrcAlpha Tags { "LightMode"="ForwardBase" } }
                ZTest Greater
                Pass { }
            }
        }
        SubShader { Pass { } }
        Fallback "Other", 2
        Dependency "Base" = "Hidden/Base"
        CustomEditor "Ed"
    })");
    ASSERT_NE(shader, nullptr) << Messages(errors).size();
    EXPECT_EQ(shader->name, "Test/Inherit");
    // The current name can still be read after the parse has returned.
    EXPECT_EQ(VozoreVar::GetCurrentShaderName(), "Test/Inherit");
    // The number after the comma is accepted and does not become part of the name.
    EXPECT_EQ(shader->fallbackName, "Other");
    EXPECT_FALSE(shader->fallbackOff);
    EXPECT_EQ(shader->customEditorName, "Ed");
    ASSERT_EQ(shader->dependencies.size(), 1u);
    EXPECT_EQ(shader->dependencies[0], std::make_pair(std::string("Base"), std::string("Hidden/Base")));
    ASSERT_EQ(shader->subShaders.size(), 2u);

    // Tag names and tag values go through the same id table, so both sides of a tag map are
    // compared as ids.
    const int queue = VozoreVar::GetShaderTagID("Queue");
    const ParserSubShader& first = *shader->subShaders[0];
    EXPECT_EQ(first.lod, 200);
    EXPECT_EQ(first.tags.at(queue), VozoreVar::GetShaderTagID("Transparent")) << "the category's value stays";
    EXPECT_EQ(first.tags.at(VozoreVar::GetShaderTagID("RenderType")), VozoreVar::GetShaderTagID("Opaque"));
    ASSERT_EQ(first.passes.size(), 2u);
    const auto& a = static_cast<const VozoreVar::ParserPass&>(*first.passes[0]);
    const auto& b = static_cast<const VozoreVar::ParserPass&>(*first.passes[1]);
    // Pass names are stored in upper case, which the reference "Other/BASE" in a later test also
    // uses.
    EXPECT_EQ(a.name, "FIRST");
    EXPECT_EQ(a.state.zWrite.val, 0);
    EXPECT_EQ(a.state.cull.val, 1);
    // Still the default 4, since ZTest Greater comes after this pass.
    EXPECT_EQ(a.state.zTest.val, 4);
    EXPECT_EQ(a.state.srcBlend.val, 5);
    // A Blend with one pair of factors sets the alpha pair as well.
    EXPECT_EQ(a.state.destBlendAlpha.val, 10);
    // The subshader's LOD is part of the state its passes copy.
    EXPECT_EQ(a.state.lod, 200);
    EXPECT_EQ(a.state.tags.at(VozoreVar::GetShaderTagID("LightMode")), VozoreVar::GetShaderTagID("ForwardBase"));
    EXPECT_EQ(b.name, "") << "a pass's name stays with it";
    EXPECT_EQ(b.state.zWrite.val, 0);
    EXPECT_EQ(b.state.cull.val, 1) << "commands before an earlier pass still apply";
    EXPECT_EQ(b.state.zTest.val, 5);
    EXPECT_EQ(b.state.srcBlend.val, 1) << "the first pass's blend was its own";
    EXPECT_EQ(b.state.tags.count(VozoreVar::GetShaderTagID("LightMode")), 0u);

    const auto& outer = OnlyPassOf(*shader->subShaders[1]);
    // Default values again: depth writing on, culling 2 and no tags, so leaving the category also
    // dropped its Queue.
    EXPECT_EQ(outer.state.zWrite.val, 1) << "the category ended";
    EXPECT_EQ(outer.state.cull.val, 2);
    EXPECT_TRUE(outer.state.tags.empty());
}

TEST_F(ShaderParserTest, TagEntriesOfOneBlockAndBlocksEnteredAgain)
{
    // Two rules meet here. Inside one block a repeated tag replaces, and tag names ignore letter
    // case, so "QUEUE"="Overlay" overwrites Geometry. A later block, or a pass inside the
    // subshader, only adds tags that are not yet there: Background and the pass's Transparent are
    // dropped, while Extra and LightMode are added.
    auto shader = Parse(R"(Shader "T" {
        SubShader {
            Tags { "Queue"="Geometry" "RenderType"="Opaque" "QUEUE"="Overlay" }
            Tags { "Queue"="Background" Extra=Yes }
            Pass { Tags { "RenderType"="Transparent" "LightMode"="Always" "LightMode"="ForwardAdd" } Stencil { Ref 3 Comp Less } }
            Pass { Stencil { Comp Never } }
            GrabPass { Tags { "a"="b" "a"="c" } Tags { "a"="d" } }
        }
        SubShader { Pass { } }
    })");
    ASSERT_NE(shader, nullptr) << Messages(errors).size();
    auto id = [](const char* text) { return VozoreVar::GetShaderTagID(text); };
    ASSERT_EQ(shader->subShaders.size(), 2u);
    const ParserSubShader& first = *shader->subShaders[0];
    EXPECT_EQ(first.tags, (VozoreVar::TagMap{{id("Queue"), id("Overlay")}, {id("RenderType"), id("Opaque")}, {id("Extra"), id("Yes")}}))
        << "a later entry of a block replaces, a later block keeps what is there";
    ASSERT_EQ(first.passes.size(), 3u);
    const auto& a = static_cast<const VozoreVar::ParserPass&>(*first.passes[0]);
    const auto& b = static_cast<const VozoreVar::ParserPass&>(*first.passes[1]);
    // RenderType stays Opaque, inherited from the subshader. LightMode occurs twice in the pass's
    // own block, so the second value, ForwardAdd, is kept.
    EXPECT_EQ(a.state.tags, (VozoreVar::TagMap{{id("Queue"), id("Overlay")},
                                               {id("RenderType"), id("Opaque")},
                                               {id("Extra"), id("Yes")},
                                               {id("LightMode"), id("ForwardAdd")}}));
    EXPECT_EQ(a.state.stencilRef.val, 3);
    EXPECT_EQ(a.state.stencilOp.comp.val, 2);
    EXPECT_EQ(b.state.tags, first.tags) << "the first pass's tags were its own";
    EXPECT_EQ(b.state.stencilRef.val, 0) << "the first pass's stencil block was its own";
    // Code 1 is the pass's own Never. Had the state of the first pass leaked, Ref would still be 3
    // above.
    EXPECT_EQ(b.state.stencilOp.comp.val, 1);
    // A grab pass keeps its tags in a map of its own: "c" replaces "b" within the block, then the
    // second block replaces that with "d". The subshader's tags are not copied in.
    const auto& grab = static_cast<const VozoreVar::ParserGrabPass&>(*first.passes[2]);
    EXPECT_EQ(grab.tags, (VozoreVar::TagMap{{id("a"), id("d")}})) << "a grab pass's blocks replace";
    const ParserSubShader& second = *shader->subShaders[1];
    EXPECT_TRUE(second.tags.empty());
    EXPECT_TRUE(static_cast<const VozoreVar::ParserPass&>(*second.passes[0]).state.tags.empty());
}

TEST_F(ShaderParserTest, StateCommandForms)
{
    // Interned first so that the expected id is known; the parser looks up the same name and gets
    // the same id.
    const int32_t ref = FastPropertyName::FromString("_Ref");
    // A state value is a constant with ref -1, or a property reference with the id in ref. A
    // command given a bracketed name also sets val to 0, so "Cull [_Ref]" replaces the default 2
    // as well as the reference.
    auto value = [](const ParserValue& v, float val, int32_t r) {
        EXPECT_EQ(v.val, val);
        EXPECT_EQ(v.ref, r);
    };
    // The first entry is an empty pass and fixes the defaults that the other entries start from.
    // The lambdas capture ref and value by reference, which is fine because both outlive the loop
    // that calls them.
    const std::vector<std::pair<const char*, std::function<void(const ParserShaderState&)>>> cases = {
        {"", [&](const ParserShaderState& s) {
             value(s.zTest, 4, -1);
             value(s.zWrite, 1, -1);
             value(s.cull, 2, -1);
             value(s.srcBlend, 1, -1);
             value(s.destBlend, 0, -1);
             value(s.colorMask, 15, -1);
             value(s.stencilOp.comp, 8, -1);
             value(s.stencilReadMask, 255, -1);
             // Fog is the exception among the defaults: its values refer to built-in properties
             // until the shader gives its own.
             value(s.fogStart, 0, FastPropertyName::FromString("palvo_FogStart"));
             EXPECT_EQ(s.fogColor.ref, FastPropertyName::FromString("palvo_FogColor"));
             // -1 means that no mode, and below no program id, was given.
             EXPECT_EQ(s.fogMode, -1);
             EXPECT_EQ(s.gpuProgramID, -1);
             value(s.ambient.a, 1, -1);
         }},
        {"Blend SrcAlpha OneMinusSrcAlpha", [&](const ParserShaderState& s) {
             value(s.srcBlend, 5, -1);
             value(s.destBlend, 10, -1);
             value(s.srcBlendAlpha, 5, -1);
             value(s.destBlendAlpha, 10, -1);
         }},
        {"Blend One One, Zero [_Ref]", [&](const ParserShaderState& s) {
             value(s.srcBlend, 1, -1);
             value(s.destBlend, 1, -1);
             value(s.srcBlendAlpha, 0, -1);
             // The pair after the comma goes to alpha alone, and its two factors may mix a
             // constant with a reference.
             value(s.destBlendAlpha, 0, ref);
         }},
        {"Blend DstColor Zero Blend Off", [&](const ParserShaderState& s) {
             // Blend Off puts One and Zero back, undoing the command before it: the last one
             // counts.
             value(s.srcBlend, 1, -1);
             value(s.destBlend, 0, -1);
         }},
        {"BlendOp Max, Min", [&](const ParserShaderState& s) {
             value(s.blendOp, 4, -1);
             value(s.blendOpAlpha, 3, -1);
         }},
        {"Cull Off", [&](const ParserShaderState& s) { value(s.cull, 0, -1); }},
        {"Cull [_Ref]", [&](const ParserShaderState& s) { value(s.cull, 0, ref); }},
        {"ZTest Off", [&](const ParserShaderState& s) { value(s.zTest, 0, -1); }},
        {"ZTest On", [&](const ParserShaderState& s) { value(s.zTest, 4, -1); }},
        {"ZTest Always", [&](const ParserShaderState& s) { value(s.zTest, 8, -1); }},
        {"ZWrite [_Ref]", [&](const ParserShaderState& s) { value(s.zWrite, 0, ref); }},
        {"ColorMask RB", [&](const ParserShaderState& s) { value(s.colorMask, 10, -1); }},
        {"ColorMask Off", [&](const ParserShaderState& s) { value(s.colorMask, 0, -1); }},
        {"AlphaTest Greater 0.5", [&](const ParserShaderState& s) {
             EXPECT_EQ(s.alphaTest, 5);
             value(s.alphaTestRef, 0.5f, -1);
         }},
        {"AlphaTest On [_Ref]", [&](const ParserShaderState& s) {
             // On stands for code 4, less or equal, just as ZTest On does.
             EXPECT_EQ(s.alphaTest, 4);
             value(s.alphaTestRef, 0, ref);
         }},
        {"Offset -1, [_Ref]", [&](const ParserShaderState& s) {
             value(s.offsetFactor, -1, -1);
             value(s.offsetUnits, 0, ref);
         }},
        {"Lighting On SeparateSpecular true ColorMaterial Emission Color (1, 0.5, 0.25)", [&](const ParserShaderState& s) {
             EXPECT_TRUE(s.lighting);
             EXPECT_TRUE(s.separateSpecular);
             EXPECT_EQ(s.colorMaterial, 1);
             value(s.color.g, 0.5f, -1);
             // A colour with three components gets an alpha of 1.
             value(s.color.a, 1, -1);
         }},
        {"Material { Diffuse [_Ref] Shininess 0.7 } Color [_Ref]", [&](const ParserShaderState& s) {
             EXPECT_EQ(s.diffuse.ref, ref);
             value(s.shininess, 0.7f, -1);
             EXPECT_EQ(s.color.ref, ref);
         }},
        {"Fog { Mode Linear Density 0.25 Range 1, 9 Color (1,1,1,0) }", [&](const ParserShaderState& s) {
             EXPECT_EQ(s.fogMode, 1);
             value(s.fogDensity, 0.25f, -1);
             value(s.fogStart, 1, -1);
             value(s.fogEnd, 9, -1);
             value(s.fogColor.a, 0, -1);
             // A colour written in the shader also clears the built-in reference; if it stayed,
             // the property would still be named as the source. The alpha of 0 above shows that a
             // fourth component is kept, not replaced by 1.
             EXPECT_EQ(s.fogColor.ref, -1);
         }},
        {"Stencil { Ref 2 ReadMask [_Ref] Comp Equal Pass IncrWrap ZFailBack Invert CompFront [_Ref] }", [&](const ParserShaderState& s) {
             value(s.stencilRef, 2, -1);
             value(s.stencilReadMask, 0, ref);
             value(s.stencilOp.comp, 3, -1);
             value(s.stencilOp.pass, 6, -1);
             // Names ending in Back or Front reach that side's operations alone.
             value(s.stencilOpBack.zFail, 5, -1);
             value(s.stencilOpFront.comp, 0, ref);
             // The plain "Pass IncrWrap" set code 6 in stencilOp but did not carry over to the
             // front side, which keeps its default 0.
             value(s.stencilOpFront.pass, 0, -1);
         }},
        {"BindChannels { Bind \"Vertex\", vertex Bind \"texcoord1\", texcoord0 Bind \"tangent\", attr3 }", [&](const ParserShaderState& s) {
             // The array is indexed by target and holds the source. "texcoord1" is source 4 and
             // texcoord0 is target 4, so source[4] is 4. "tangent" is source 7 and attr3 is target
             // 12 + 3, so source[15] is 7. The two masks have one bit for every target and source
             // used.
             EXPECT_EQ(s.channels.source[0], 0);
             EXPECT_EQ(s.channels.source[4], 4);
             EXPECT_EQ(s.channels.source[15], 7);
             EXPECT_EQ(s.channels.targetMask, (1u << 0) | (1u << 4) | (1u << 15));
             EXPECT_EQ(s.channels.sourceMask, (1u << 0) | (1u << 4) | (1u << 7));
         }},
        {"GpuProgramID 7 LOD 3.9", [&](const ParserShaderState& s) {
             EXPECT_EQ(s.gpuProgramID, 7);
             // The fraction is cut off, not rounded: 3.9 gives 3.
             EXPECT_EQ(s.lod, 3);
         }},
        // Numbers past the int range (here past the float range too) saturate.
        {"GpuProgramID 99999999999999999999999999999999999999999 LOD -99999999999999999999999999999999999999999",
         [&](const ParserShaderState& s) {
             EXPECT_EQ(s.gpuProgramID, INT_MAX);
             EXPECT_EQ(s.lod, INT_MIN);
         }},
    };
    // Every command is parsed in a pass of its own, so one entry cannot change the defaults
    // another relies on.
    for (const auto& [command, check] : cases)
    {
        auto shader = ParseSubShader(std::string("Pass { ") + command + " }");
        ASSERT_NE(shader, nullptr) << command << " " << (errors.GetEntries().empty() ? "" : errors.GetEntries().begin()->message);
        EXPECT_TRUE(errors.GetEntries().empty()) << command;
        // The checks fail inside the lambdas, where the source position alone does not say which
        // command was parsed; the trace adds it.
        SCOPED_TRACE(command);
        check(OnlyPass(*shader).state);
    }
}

TEST_F(ShaderParserTest, PropertyKindsAndAttributes)
{
    // Known attributes become flags in any letter case and leave the attribute list; others, such
    // as Toggle(A, B), are kept as written. The old texture options in braces are still accepted,
    // so the text must parse although TexGen and Matrix bring warnings.
    auto shader = Parse(R"(Shader "P" {
        Properties {
            [HDR] [hideininspector] [Toggle(A, B)] _Color ("Colour", Color) = (1, 0.5, 0.25)
            _Vec ("Vector", Vector) = (1, 2, 3, 4)
            _FloatVec ("Float as vector", Float) = (5, 6, 7, 8)
            _Float ("Float", Int) = -2.5
            _Range ("Range", Range(0, 10)) = 3
            [NoScaleOffset] [sRGB] _MainTex ("Texture", 2D) = "white" { TexGen EyeLinear Matrix [_M] LightmapMode }
            _Cube ("Cube", Cube) = "" { }
        }
        SubShader { Pass { } }
    })");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Messages(errors), (std::vector<Message>{{"Fixed function TexGen used; it doesn't do anything now", 8, true},
                                                     {"Fixed function texture matrix '_M' used; they don't do anything now", 8, true}}));
    const auto& p = shader->properties;
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0].name, "_Color");
    EXPECT_EQ(p[0].description, "Colour");
    EXPECT_EQ(p[0].kind, ParserProperty::kColor);
    EXPECT_EQ(p[0].flags, ParserProperty::kHDR | ParserProperty::kHideInInspector);
    EXPECT_EQ(p[0].attributes, std::vector<std::string>{"Toggle(A, B)"});
    // Three components are enough for a colour; the missing alpha is filled with 1.
    EXPECT_EQ(std::vector<float>(p[0].defaults, p[0].defaults + 4), (std::vector<float>{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(p[1].kind, ParserProperty::kVector);
    EXPECT_EQ(p[1].defaults[3], 4);
    EXPECT_EQ(p[2].kind, ParserProperty::kVector) << "a float with a vector default";
    EXPECT_EQ(p[2].defaults[0], 5);
    // Int is stored as a float property, so its default may have a fraction.
    EXPECT_EQ(p[3].kind, ParserProperty::kFloat);
    EXPECT_EQ(p[3].defaults[0], -2.5f);
    // A property that is no texture has dimension 5, which differs from the 2 of a 2D texture and
    // the 4 of a cube.
    EXPECT_EQ(p[3].textureDimension, 5);
    EXPECT_EQ(p[4].kind, ParserProperty::kRange);
    // A range keeps its default first and its limits after it: 3, then 0 and 10.
    EXPECT_EQ(std::vector<float>(p[4].defaults, p[4].defaults + 3), (std::vector<float>{3, 0, 10}));
    EXPECT_EQ(p[5].kind, ParserProperty::kTexture);
    EXPECT_EQ(p[5].flags, ParserProperty::kNoScaleOffset | ParserProperty::kGamma);
    EXPECT_EQ(p[5].defaultTexture, "white");
    EXPECT_EQ(p[5].textureDimension, 2);
    EXPECT_EQ(p[6].textureDimension, 4);
    // An empty texture name is stored as it is.
    EXPECT_EQ(p[6].defaultTexture, "");
}

TEST_F(ShaderParserTest, SubProgramStatementsAndTheApiFilter)
{
    // One sub-program uses each kind of statement, with and without the optional trailing size.
    // Order matters: value and matrix parameters after ConstBuffer belong to that buffer, not to
    // the sub-program.
    auto shader = ParseSubShader(R"(Pass {
        Program "vp" {
            SubProgram "gles " { "skipped" }
            SubProgram "gles3 " {
                Keywords { "_EMISSION" "FOG_ON" }
                Bind "vertex" vertex
                Bind "texcoord" texcoord0
                "void main() {}"
                GpuProgramIndex 3
                Float 0 [_A]
                Vector 1 [_B] 3
                ScalarInt 2 [_C]
                VectorHalf 3 [_D] 2
                Matrix 4 [_E]
                MatrixHalf 5 [_F] 3
                SetBuffer 1 [_Buf]
                BindCB "cb" 2
                ConstBuffer "cb" 64
                Vector 0 [_G]
                Matrix 16 [_H] 2
                SetTexture 0 [_T] 2D 1
                SetTexture [_U] Cube
            }
            SubProgram { }
        }
        Program "fp" { }
    })");
    ASSERT_NE(shader, nullptr) << (errors.GetEntries().empty() ? "" : errors.GetEntries().begin()->message);
    const auto& pass = OnlyPass(*shader);
    // Slot 1 holds "vp" and slot 2 "fp". A slot without a Program is null, while "Program "fp" {
    // }" gives a list with nothing in it, so a reader has to tell the two apart.
    EXPECT_EQ(pass.programs[0], nullptr);
    ASSERT_NE(pass.programs[1], nullptr);
    ASSERT_NE(pass.programs[2], nullptr);
    EXPECT_TRUE(pass.programs[2]->empty());
    ASSERT_EQ(pass.programs[1]->size(), 2u) << "the block for another API adds nothing";
    const ParserSubProgram& s = *(*pass.programs[1])[0];
    // The source is a run of characters without a closing zero; one would make this comparison
    // fail.
    EXPECT_EQ(std::string(s.source.begin(), s.source.end()), "void main() {}");
    EXPECT_EQ(s.gpuProgramIndex, 3);
    EXPECT_TRUE(s.keywords.IsEnabled(GetShaderKeywordIndex("_EMISSION")));
    EXPECT_TRUE(s.keywords.IsEnabled(GetShaderKeywordIndex("FOG_ON")));
    EXPECT_EQ(s.keywords.Count(), 2);
    EXPECT_EQ(s.channels.source[0], 0);
    // Index 4 is the target texcoord0 and the value 3 is the source "texcoord".
    EXPECT_EQ(s.channels.source[4], 3);
    // _A, _B, _C and _D. _G came after ConstBuffer and is found in that buffer below.
    ASSERT_EQ(s.valueParams.size(), 4u);
    EXPECT_EQ(s.valueParams[0].name, "_A");
    // Float has one column. Vector and VectorHalf take the number after the name, and a Vector
    // without one has 4, as _G shows.
    EXPECT_EQ(s.valueParams[0].columns, 1);
    EXPECT_EQ(s.valueParams[1].columns, 3);
    EXPECT_EQ(s.valueParams[2].kind, kParserValueInt);
    EXPECT_EQ(s.valueParams[3].kind, kParserValueHalf);
    EXPECT_EQ(s.valueParams[3].index, 3);
    EXPECT_EQ(s.valueParams[3].columns, 2);
    ASSERT_EQ(s.matrixParams.size(), 2u);
    // A matrix without a trailing number has 4 rows.
    EXPECT_EQ(s.matrixParams[0].rows, 4);
    EXPECT_EQ(s.matrixParams[1].kind, kParserValueHalf);
    EXPECT_EQ(s.matrixParams[1].rows, 3);
    ASSERT_EQ(s.bufferParams.size(), 1u);
    EXPECT_EQ(s.bufferParams[0].index, 1);
    ASSERT_EQ(s.constantBufferBindings.size(), 1u);
    EXPECT_EQ(s.constantBufferBindings[0].index, 2);
    ASSERT_EQ(s.constantBuffers.size(), 1u);
    EXPECT_EQ(s.constantBuffers[0].size, 64);
    ASSERT_EQ(s.constantBuffers[0].valueParams.size(), 1u);
    EXPECT_EQ(s.constantBuffers[0].valueParams[0].columns, 4);
    ASSERT_EQ(s.constantBuffers[0].matrixParams.size(), 1u);
    // The first number of a statement is stored as the index, inside a buffer as well.
    EXPECT_EQ(s.constantBuffers[0].matrixParams[0].index, 16);
    ASSERT_EQ(s.textureParams.size(), 2u);
    // The first form gives the index before the name and the sampler after the dimension: index 0,
    // sampler 1.
    EXPECT_EQ(s.textureParams[0].index, 0);
    EXPECT_EQ(s.textureParams[0].samplerIndex, 1);
    EXPECT_EQ(s.textureParams[0].dimension, 2);
    EXPECT_EQ(s.textureParams[1].index, 1) << "the count of texture parameters before it";
    EXPECT_EQ(s.textureParams[1].samplerIndex, 1);
    EXPECT_EQ(s.textureParams[1].dimension, 4);
    // Without an API name the block is kept for any device, and with no text in it the source is
    // empty.
    EXPECT_TRUE((*pass.programs[1])[1]->source.empty());

    // After a texture statement the scanner reads a channel name as an identifier.
    EXPECT_EQ(ParseSubShader("Pass { Program \"vp\" { SubProgram { SetTexture [_T] 2D Bind \"vertex\" vertex } } }"), nullptr);
    // A program outside a pass reaches no pass.
    auto outside = ParseSubShader("Program \"vp\" { SubProgram { } } Pass { }");
    // The shader itself is still valid: the stray program is parsed and the pass after it starts
    // without one.
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(OnlyPass(*outside).programs[1], nullptr);
}

TEST_F(ShaderParserTest, SubProgramApiFilter)
{
    struct Case
    {
        int api;
        const char* text;
        // The function's result, which reads the other way round from its name: 1 skips the block
        // and 0 keeps it.
        int skip;
    };
    // No API text means the block suits any device, and the null device keeps everything. A text
    // may name several APIs: "d3d9 gles3 " is kept for GLES3 although its own name comes second.
    // Letter case counts, so "OpenGL" does not match "opengl".
    const Case cases[] = {
        {kShaderApiGLES3, nullptr, 0},      {kShaderApiGLES3, "gles3 ", 0}, {kShaderApiGLES3, "gles ", 1},
        {kShaderApiGLES3, "d3d9 gles3 ", 0}, {kShaderApiGLES20, "gles3", 1}, {kShaderApiGLCore, "glcore ", 1},
        {kShaderApiOpenGL, "opengl", 0},    {kShaderApiOpenGL, "OpenGL", 1}, {kShaderApiD3D11, "d3d11 d3d9", 0},
        {kShaderApiD3D9, "d3d11", 1},       {kShaderApiNull, "anything", 0}, {14, "xboxone", 0},
    };
    // A null text cannot be streamed, so the failure message prints a word in its place.
    for (const Case& c : cases)
        EXPECT_EQ(SubProgramMatchesDeviceApi(c.api, c.text), c.skip) << c.api << " " << (c.text ? c.text : "(none)");
    // The name set in SetUp is still in slot 0, but the count decides how many entries are looked
    // at.
    GetGraphicsCaps().gles.shaderAPINameCount = 0;
    EXPECT_EQ(SubProgramMatchesDeviceApi(kShaderApiGLES3, "gles3 "), 1) << "an empty list keeps nothing";
}

TEST_F(ShaderParserTest, UsePassGrabPassAndTextureStages)
{
    auto shader = ParseSubShader(R"(UsePass "Other/BASE"
        GrabPass { Tags { "a"="b" } Name "grab" "_Grabbed" }
        Pass {
            SetTexture [_MainTex] { combine texture * primary double, one - texture alpha ConstantColor (1, 0, 0, 1) }
            SetTexture [_Second] { combine previous +- texture Matrix [palvo_LightmapMatrix] }
            SetTexture [_Third]
        })");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Messages(errors), (std::vector<Message>{{"Support for SetTexture combiner +- has been removed", 5, true}}));
    const auto& passes = shader->subShaders[0]->passes;
    ASSERT_EQ(passes.size(), 3u);
    // The kind tells which class the entry may be cast to: 1 for ParserUsePass, 2 for
    // ParserGrabPass.
    ASSERT_EQ(passes[0]->GetKind(), 1);
    EXPECT_EQ(static_cast<const VozoreVar::ParserUsePass&>(*passes[0]).reference, "Other/BASE");
    ASSERT_EQ(passes[1]->GetKind(), 2);
    const auto& grab = static_cast<const VozoreVar::ParserGrabPass&>(*passes[1]);
    // Upper case here too, while the texture name keeps its letters.
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.textureName, "_Grabbed");
    EXPECT_EQ(grab.tags.at(VozoreVar::GetShaderTagID("a")), VozoreVar::GetShaderTagID("b"));
    const auto& stages = static_cast<const VozoreVar::ParserPass&>(*passes[2]).stages;
    ASSERT_EQ(stages.size(), 3u);
    // The stage stores the property's id, not its text.
    EXPECT_EQ(stages[0].texture, FastPropertyName::FromString("_MainTex"));
    // scale, first source, operation, second source
    EXPECT_EQ(stages[0].colorCombiner, 0x02010103);
    // One byte for each part: scale 1, source 0x0D, operation 0, second source 4. Texture alpha is
    // 5, and one minus adds 8, which gives 0x0D. The second source was not written in the shader
    // and is filled with previous alpha, 4. In the colour value above, double gives the scale 2,
    // texture is 1 and primary 3.
    EXPECT_EQ(stages[0].alphaCombiner, 0x010D0000 | 0x04) << "one minus texture alpha, alpha form";
    EXPECT_TRUE(stages[0].hasConstantColor);
    EXPECT_EQ(stages[0].constantColor.r.val, 1);
    // Scale 1, previous 0, operation 2 for +-, texture 1.
    EXPECT_EQ(stages[1].colorCombiner, 0x01000201);
    // This matrix name is recognised and stored as a flag on the stage; it draws no warning.
    EXPECT_TRUE(stages[1].lightmapMatrix);
    // A stage without a block passes its texture through: scale 1, source texture, no operation.
    // The alpha value below is the same with source 5, the alpha form.
    EXPECT_EQ(stages[2].colorCombiner, 0x01010000);
    EXPECT_EQ(stages[2].alphaCombiner, 0x01050000);
    // A state command after a texture stage is a syntax error.
    EXPECT_EQ(ParseSubShader("Pass { SetTexture [_T] ZWrite Off }"), nullptr);
}
}
