// "metal " program records the content tool stores, read back by the engine's record reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Tools/ContentLib/ShaderBaker.h"

namespace
{
// The inputs use attributes 0 to 2, and `Globals` mixes a 4 x 4 matrix, a float vector, a half
// vector and a 2 x 2 matrix, so the offsets depend on the size and alignment of different types.
const char* kVertexText = R"(#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; float4 _MainTex_ST; half3 _Tint; float2x2 _Skipped; };
struct In { float4 position [[attribute(0)]]; float4 color [[attribute(1)]]; float2 texcoord [[attribute(2)]]; };
struct V { float4 position [[position]]; float2 uv; };
vertex V xlatMtlMain(In in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    V o;
    o.position = g.glstate_matrix_mvp * in.position;
    o.uv = in.texcoord * g._MainTex_ST.xy + in.color.xy;
    return o;
}
)";
// One texture is sampled through a sampler argument and the other through a `constexpr` sampler in
// the text. Texture and sampler slots have different numbers, so a mix-up of the two shows in the
// test.
const char* kFragmentText = R"(#include <metal_stdlib>
using namespace metal;
struct V { float4 position [[position]]; float2 uv; };
constexpr sampler fixedSampler(filter::linear);
fragment half4 xlatMtlMain(V in [[stage_in]], texture2d<half> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(1)]],
                           texturecube<half> _Cube [[texture(2)]]) {
    return _MainTex.sample(sampler_MainTex, in.uv) * _Cube.sample(fixedSampler, float3(in.uv, 1.0));
}
)";

// Sends a record through its stored byte form and back, so the expectations cover writer and
// reader together. The bytes are local and gone on return, so the result must hold its own copies
// of what the tests look at. Callers check it for null before use.
std::unique_ptr<GpuProgramBinaryData> ReadBack(const BakedProgramRecord& record)
{
    const std::vector<uint8_t> bytes = MakeGpuProgramRecord(record);
    return std::unique_ptr<GpuProgramBinaryData>(ReadGpuProgramBinaryData(bytes.data(), bytes.data() + bytes.size()));
}
}

TEST(MetalProgramRecords, AVertexTextGivesItsInputsAndConstantBuffer)
{
    BakedProgramRecord record{};
    std::string message;
    ASSERT_TRUE(MakeMetalProgramRecord(true, {"_EMISSION"}, "v.metal", kVertexText, record, message)) << message;
    // 23 is the type the vertex text gets here, 24 the one for the fragment text in the next test;
    // the number must survive the round trip.
    EXPECT_EQ(23u, record.type);
    // The Metal text is stored unchanged, and below it is compared again after reading to show
    // that no byte is lost or added.
    EXPECT_EQ(kVertexText, record.program);
    const std::unique_ptr<GpuProgramBinaryData> read = ReadBack(record);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(23, read->gpuProgramType);
    EXPECT_EQ(kVertexText, std::string(read->source.begin(), read->source.end()));
    // position, colour and the first texture coordinates feed the inputs from target 12 on.
    EXPECT_EQ((1u << 12) | (1u << 13) | (1u << 14), read->channels.targetMask);
    // The target follows the attribute number here (12 + 0, 12 + 1, 12 + 2), but the source
    // follows the input's name: `color` at attribute 1 reads source 2, not 1.
    EXPECT_EQ(0, read->channels.source[12]);
    EXPECT_EQ(2, read->channels.source[13]);
    EXPECT_EQ(3, read->channels.source[14]);
    // Nothing outside constant buffers; "Globals" of 112 bytes: the matrix at 0, the vector at 64,
    // the half vector at 80 (8 bytes), the 2 x 2 matrix at 88 (16 bytes, no values to take), the
    // whole rounded to its 16-byte alignment.
    EXPECT_TRUE(read->valueParams.empty());
    EXPECT_TRUE(read->matrixParams.empty());
    ASSERT_EQ(1u, read->constantBuffers.size());
    const ParserConstantBuffer& globals = read->constantBuffers[0];
    EXPECT_EQ("Globals", globals.name);
    // The last member ends at 88 + 16 = 104, and the next multiple of 16 is 112.
    EXPECT_EQ(112, globals.size);
    // `_Skipped` gets no entry of its own, though its 16 bytes still count towards the size of the
    // buffer.
    ASSERT_EQ(1u, globals.matrixParams.size());
    EXPECT_EQ("glstate_matrix_mvp", globals.matrixParams[0].name);
    EXPECT_EQ(0, globals.matrixParams[0].kind);
    EXPECT_EQ(0, globals.matrixParams[0].index);
    EXPECT_EQ(4, globals.matrixParams[0].rows);
    ASSERT_EQ(2u, globals.valueParams.size());
    EXPECT_EQ("_MainTex_ST", globals.valueParams[0].name);
    EXPECT_EQ(0, globals.valueParams[0].kind);
    // The index of a buffer member is its byte offset: the matrix before it takes 16 floats of 4
    // bytes, which is 64.
    EXPECT_EQ(64, globals.valueParams[0].index);
    EXPECT_EQ(4, globals.valueParams[0].columns);
    EXPECT_EQ("_Tint", globals.valueParams[1].name);
    EXPECT_EQ(3, globals.valueParams[1].kind);  // half
    // 64 plus the 16 bytes of `_MainTex_ST`.
    EXPECT_EQ(80, globals.valueParams[1].index);
    // Three columns are reported although a `half3` fills 8 bytes, the room of four halves; the
    // fourth is padding.
    EXPECT_EQ(3, globals.valueParams[1].columns);
    EXPECT_TRUE(read->textureParams.empty());
}

TEST(MetalProgramRecords, AFragmentTextGivesItsTexturesWithTheirSamplers)
{
    BakedProgramRecord record{};
    std::string message;
    ASSERT_TRUE(MakeMetalProgramRecord(false, {}, "f.metal", kFragmentText, record, message)) << message;
    EXPECT_EQ(24u, record.type);
    const std::unique_ptr<GpuProgramBinaryData> read = ReadBack(record);
    ASSERT_NE(nullptr, read);
    // The fragment's `[[stage_in]]` struct carries values from the vertex stage, not mesh data, so
    // it must not claim vertex channels.
    EXPECT_EQ(0u, read->channels.targetMask);
    EXPECT_TRUE(read->constantBuffers.empty());
    ASSERT_EQ(2u, read->textureParams.size());
    EXPECT_EQ("_MainTex", read->textureParams[0].name);
    EXPECT_EQ(0, read->textureParams[0].index);
    EXPECT_EQ(1, read->textureParams[0].samplerIndex);
    // The dimension comes from the texture's type in the text: 2 for `texture2d`, 4 for
    // `texturecube` below.
    EXPECT_EQ(2, read->textureParams[0].dimension);
    // Sampled through the text's own sampler only: no sampler to bind.
    EXPECT_EQ("_Cube", read->textureParams[1].name);
    EXPECT_EQ(2, read->textureParams[1].index);
    // -1 stands for "no sampler slot"; 0 would not do, as it is a valid slot number.
    EXPECT_EQ(-1, read->textureParams[1].samplerIndex);
    EXPECT_EQ(4, read->textureParams[1].dimension);
}

TEST(MetalProgramRecords, TextsTheEngineCannotFeedStopWithTheirFileAndLine)
{
    const struct
    {
        const char* name;
        // Selects the stage that is asked for. The second case asks for a vertex function while
        // the text has a fragment function of the same name, so a match by name alone would
        // wrongly succeed.
        bool vertex;
        const char* text;
        // Compared as a whole, with file name, line and closing newline.
        const char* message;
    } cases[] = {
        {"kernel", false, "#include <metal_stdlib>\nusing namespace metal;\n\nkernel void xlatMtlMain() {}\n",
         "s.metal:4: error: kernel functions are not supported\n"},
        {"no entry of the stage", true, "#include <metal_stdlib>\nusing namespace metal;\nfragment half4 xlatMtlMain() { return half4(1.0); }\n",
         "s.metal:1: error: no vertex function named 'xlatMtlMain'\n"},
        {"input without channel", true,
         "#include <metal_stdlib>\nusing namespace metal;\nstruct In { float4 where [[attribute(0)]]; };\n"
         "vertex float4 xlatMtlMain(In in [[stage_in]]) { return in.where; }\n",
         "s.metal:1: error: vertex input 'where' names no mesh channel (position, normal, color, texcoord0-3, tangent)\n"},
        {"buffer the engine does not fill", false,
         "#include <metal_stdlib>\nusing namespace metal;\nstruct G { float4 c; };\n"
         "fragment half4 xlatMtlMain(constant G& g [[buffer(1)]]) { return half4(g.c); }\n",
         "s.metal:1: error: constant buffer 'g' is not at [[buffer(0)]], the one the engine fills\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a message left from the case before cannot satisfy the
        // comparison.
        BakedProgramRecord record{};
        std::string message;
        EXPECT_FALSE(MakeMetalProgramRecord(c.vertex, {}, "s.metal", c.text, record, message));
        EXPECT_EQ(c.message, message);
    }
}
