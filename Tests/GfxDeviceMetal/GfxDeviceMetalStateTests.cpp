// Constant values as the Metal device writes them, and the state descriptions it hands the layer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Application/SystemVersion.h"
#include "Runtime/GfxDeviceMetal/BuffersMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"
#include "Runtime/GfxDeviceMetal/MetalFormats.h"
#include "Runtime/GfxDeviceMetal/MetalConstantValues.h"
#include "Runtime/GfxDeviceMetal/MetalStates.h"

using namespace plat::mtl;

namespace
{
// Lets the expected bytes be written as plain integers. The cast keeps the low eight bits, so a
// value above 255 would wrap without a warning.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}
}

// A half has ten fraction bits, so the step above 1.0 is 1/1024. The added 1/4096 is a quarter of
// that step and is dropped, which leaves 0x3C00. 65504 is the largest finite half, 0x7BFF.
TEST(GfxDeviceMetalValues, HalvesAreTruncated)
{
    const struct
    {
        float value;
        uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00}, {-2.0f, 0xC000}, {1.0f + 1.0f / 4096.0f, 0x3C00}, {0.5f, 0x3800}, {0.0f, 0x0000}, {65504.0f, 0x7BFF},
    };
    for (const auto& c : cases)
    {
        // The filler matters most for the 0.0 case: starting from zero, a conversion that wrote
        // nothing would still pass.
        uint16_t out = 0xEEEE;
        ConvertFloatsToHalves(1, &c.value, &out);
        EXPECT_EQ(c.half, out) << c.value;
    }
}

TEST(GfxDeviceMetalValues, VectorsAndMatricesTakeTheBytesOfTheirElementType)
{
    // The four elements separate the conversions. -1.5 becomes the integer -1 (bytes 0xFF) because
    // the fraction is cut toward zero, 2.0 and 1.0 become 1 as bool, and only 0.0 becomes 0.
    const float v[4] = {-1.5f, 2.0f, 0.0f, 1.0f};
    float m[16];
    // The added 0.75 shows that integer elements are cut and not rounded: m[1] is 1.75 and must
    // arrive as 1. No element is zero, so the bool matrix is sixteen ones.
    for (int i = 0; i < 16; ++i)
        m[i] = i == 0 ? -1.5f : static_cast<float>(i) + 0.75f;
    struct Case
    {
        const char* name;
        bool matrix;
        int type, count;
        // Multi-byte values stand low byte first: -1.5f is 0xBFC00000 and is listed as 00 00 C0
        // BF. The closing 0xEE proves that the write stops after the last element; int3 fills 12
        // bytes and must leave the 13th.
        std::vector<uint8_t> expected;  // from offset 4; 0xEE is left alone
    };
    const Case cases[] = {
        {"float2", false, kMetalValueFloat, 2, Bytes({0x00, 0x00, 0xC0, 0xBF, 0x00, 0x00, 0x00, 0x40, 0xEE})},
        {"int3", false, kMetalValueInt, 3, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 0xEE})},
        {"bool4", false, kMetalValueBool, 4, Bytes({1, 1, 0, 1, 0xEE})},
        {"half3", false, kMetalValueHalf, 3, Bytes({0x00, 0xBE, 0x00, 0x40, 0x00, 0x00, 0xEE})},
        {"short2", false, kMetalValueShort, 2, Bytes({0xFF, 0xFF, 0x02, 0x00, 0xEE})},
        // In a matrix the 16-bit element goes through an unsigned integer: -1.5 gives 0.
        {"short matrix", true, kMetalValueShort, 16,
         Bytes({0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 0xEE})},
        {"bool matrix", true, kMetalValueBool, 16, Bytes({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xEE})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh block for each case, so bytes written by one case can't satisfy the next.
        std::vector<uint8_t> block(128, 0xEE);
        if (c.matrix)
            WriteMetalMatrixValue(block.data(), c.type, 4, m);
        else
            WriteMetalVectorValue(block.data(), c.type, 4, v, c.count);
        // The byte just before the offset must survive, which pins the start of the write as the
        // closing 0xEE pins its end.
        EXPECT_EQ(0xEE, block[3]);
        EXPECT_EQ(c.expected, std::vector<uint8_t>(block.begin() + 4, block.begin() + 4 + static_cast<long>(c.expected.size())));
    }
    // Float and integer matrices take 64 bytes, halves 32.
    std::vector<uint8_t> block(128, 0xEE);
    // At offset 0 the sixteen floats must match the source byte for byte, so their order is kept
    // and nothing is transposed.
    WriteMetalMatrixValue(block.data(), kMetalValueFloat, 0, m);
    EXPECT_EQ(0xEE, block[64]);
    EXPECT_EQ(0, std::memcmp(block.data(), m, 64));
    // The float matrix has just filled bytes 0 to 63. Without the refill, byte 32 would hold its
    // data and the check on the half matrix's end would mean nothing.
    block.assign(128, 0xEE);
    WriteMetalMatrixValue(block.data(), kMetalValueHalf, 0, m);
    EXPECT_EQ(Bytes({0x00, 0xBE, 0x00, 0x3F}), std::vector<uint8_t>(block.begin(), block.begin() + 4));  // -1.5, 1.75
    EXPECT_EQ(0xEE, block[32]);
}

// Builds a value stream by hand and has it written into one buffer. The stream is a leading word,
// then entries of an index and its floats, then -1, then the texture count: 4 + 20 + 68 + 20 + 4 +
// 4 = 120 bytes.
TEST(GfxDeviceMetalValues, AValueBlockWritesItsEntriesAndEndsAtTheTextureCount)
{
    GpuProgramParameters params;
    params.AddConstantBuffer("Globals", 96);
    // The parameters are added out of offset order (16, 32, 0) on purpose. The indices in the
    // stream follow the order of adding, so index 2 is the parameter at offset 0.
    params.AddVectorParam(16, kMetalValueFloat, 4, "_Color", 0, nullptr);
    params.AddMatrixParam(32, kMetalValueFloat, "_Matrix", 4, 4, 0, nullptr);
    params.AddVectorParam(0, kMetalValueHalf, 2, "_Half", 0, nullptr);
    // These two must be ASSERTs: the second indexes the list whose size the first has checked, and
    // the entries below refer to indices 0 to 2.
    ASSERT_EQ(1u, params.GetConstantBuffers().size());
    ASSERT_EQ(3u, params.GetConstantBuffers()[0].valueParams.size());
    std::vector<uint8_t> values;
    // Appends raw bytes without padding, so the stream has the layout the writer walks through
    // with its pointer.
    auto put = [&](const void* p, size_t n) { values.insert(values.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
    const int32_t none = 0, end = -1, textures = 0;
    put(&none, 4);
    const int32_t color = 0, matrix = 1, half = 2;
    const float c[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i);
    // A vector takes four floats in the stream whatever its dimension. _Half has two components,
    // so the two nines must be skipped and must not reach the block.
    const float h[4] = {1.0f, -2.0f, 9.0f, 9.0f};
    put(&color, 4), put(c, 16), put(&matrix, 4), put(m, 64), put(&half, 4), put(h, 16), put(&end, 4), put(&textures, 4);
    std::vector<uint8_t> block(96, 0xEE);
    const uint8_t* after = WriteMetalConstantValues(block.data(), params, values.data());
    // The result points at the texture count and not past it, 116 bytes into the 120, so the
    // caller can go on reading from there.
    EXPECT_EQ(values.data() + values.size() - 4, after);
    // 1.0 and -2.0 as halves are 0x3C00 and 0xC000. Byte 4 keeps its filler, which shows that the
    // third component was not written.
    EXPECT_EQ(Bytes({0x00, 0x3C, 0x00, 0xC0, 0xEE}), std::vector<uint8_t>(block.begin(), block.begin() + 5));
    EXPECT_EQ(0, std::memcmp(block.data() + 16, c, 16));
    EXPECT_EQ(0, std::memcmp(block.data() + 32, m, 64));

    // No constant buffer: straight to the textures.
    GpuProgramParameters bare;
    // The same stream is passed again. Only its leading word is consumed, and the entries behind
    // it are not walked.
    EXPECT_EQ(values.data() + 4, WriteMetalConstantValues(block.data(), bare, values.data()));
}

TEST(GfxDeviceMetalValues, ParametersPastTheirBufferOrBuffersBeyondGLsLimitAreRefused)
{
    struct Case
    {
        const char* name;
        int size, offset, type, columns;
        bool matrix, fits;
    };
    // A parameter fits when offset plus size is at most the buffer size: 16 + 16 = 32 passes and
    // 17 + 16 = 33 fails. A float matrix takes 64 bytes, so 48 + 64 = 112 is over 96, while a half
    // matrix takes 32 and 32 + 32 = 64 just fits. The last two rows vary only the buffer: 65,536
    // bytes is still accepted.
    const Case cases[] = {
        {"float4 at the end", 32, 16, kMetalValueFloat, 4, false, true},
        {"float4 one byte over", 32, 17, kMetalValueFloat, 4, false, false},
        {"half4 at the end", 8, 0, kMetalValueHalf, 4, false, true},
        {"matrix over", 96, 48, kMetalValueFloat, 4, true, false},
        {"half matrix fits", 64, 32, kMetalValueHalf, 4, true, true},
        {"buffer of 65,536", 65536, 0, kMetalValueFloat, 4, false, true},
        {"buffer of 65,552", 65552, 0, kMetalValueFloat, 4, false, false},
    };
    for (const Case& c : cases)
    {
        GpuProgramParameters params;
        params.AddConstantBuffer("B", c.size);
        if (c.matrix)
            params.AddMatrixParam(c.offset, c.type, "m", 4, 4, 0, nullptr);
        else
            params.AddVectorParam(c.offset, c.type, c.columns, "v", 0, nullptr);
        // Text and result must agree: the reason stays empty exactly when the buffer is accepted.
        std::string reason;
        EXPECT_EQ(c.fits, CheckMetalConstantBuffer(params.GetConstantBuffers()[0], reason)) << c.name;
        EXPECT_EQ(c.fits, reason.empty()) << c.name << ": " << reason;
    }
}

// Each description starts with the write mask, followed by the colour factors, the alpha factors
// and the operation, all as engine numbers. The second case keeps the identity factors, one and
// zero, but its mask of 7 alone is enough to turn blending on.
TEST(GfxDeviceMetalStates, BlendingIsOffOnlyForTheIdentityWithTheFullMask)
{
    struct Case
    {
        GfxBlendStateDesc desc;
        PixelFormat format;
        bool enabled;
        BlendFactor srcRGB, dstRGB, srcAlpha, dstAlpha;
        BlendOperation op;
        uint32_t mask;
    };
    // In the last case the description asks for mask 7 and alpha blending, yet with an invalid
    // format the attachment must come out with the identity factors and the full mask 15.
    const Case cases[] = {
        {{15, 1, 0, 1, 0, 0, 0, {}}, PixelFormatBGRA8Unorm, false, BlendFactorOne, BlendFactorZero, BlendFactorOne, BlendFactorZero, BlendOperationAdd, 15},
        {{7, 1, 0, 1, 0, 0, 0, {}}, PixelFormatBGRA8Unorm, true, BlendFactorOne, BlendFactorZero, BlendFactorOne, BlendFactorZero, BlendOperationAdd, 7},
        // Engine 5 and 10: source alpha, one minus source alpha; operation 4 Max; 9 beyond the table: Add.
        {{15, 5, 10, 1, 10, 4, 0, {}}, PixelFormatRGBA16Float, true, BlendFactorSourceAlpha, BlendFactorOneMinusSourceAlpha, BlendFactorOne,
         BlendFactorOneMinusSourceAlpha, BlendOperationMax, 15},
        {{15, 2, 3, 7, 8, 9, 0, {}}, PixelFormatBGRA8Unorm, true, BlendFactorDestinationColor, BlendFactorSourceColor, BlendFactorDestinationAlpha,
         BlendFactorOneMinusDestinationAlpha, BlendOperationAdd, 15},
        // An unused attachment never blends.
        {{7, 5, 10, 1, 0, 0, 0, {}}, PixelFormatInvalid, false, BlendFactorOne, BlendFactorZero, BlendFactorOne, BlendFactorZero, BlendOperationAdd, 15},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        const DeviceBlendState state{c.desc};
        const RenderPipelineColorAttachmentDescriptor a = MetalColorAttachment(&state, c.format);
        EXPECT_EQ(c.format, a.pixelFormat);
        EXPECT_EQ(c.enabled, a.blendingEnabled);
        EXPECT_EQ(c.srcRGB, a.sourceRGBBlendFactor);
        EXPECT_EQ(c.dstRGB, a.destinationRGBBlendFactor);
        EXPECT_EQ(c.srcAlpha, a.sourceAlphaBlendFactor);
        EXPECT_EQ(c.dstAlpha, a.destinationAlphaBlendFactor);
        EXPECT_EQ(c.op, a.rgbBlendOperation);
        EXPECT_EQ(c.mask, a.writeMask);
    }
}

// The numbers in a key are, in order, the projection flip, whether depth may be written and
// whether the stencil is used. A depth state is its write flag and its compare function.
TEST(GfxDeviceMetalStates, DepthStencilDescriptionsFollowTheKey)
{
    // The faces as given (8.1 and later); the older systems' swap is checked below.
    const bool saved = IsIOS81OrNewer;
    // This global is shared with the rest of the process, so it is put back at the end. Use EXPECT
    // in this test: a failing ASSERT would return early and leave the changed value to later
    // tests.
    IsIOS81OrNewer = true;
    const DeviceDepthState lessWrite{{1, 4}};  // LessEqual
    const DeviceDepthState none{{1, 0}};
    // Front function 0, back 8: only a back face; operations replace (2), invert (5), decrement wrap (7).
    const DeviceStencilState backOnly{{1, 0x0F, 0xF0, 0, 0, 0, 0, 8, 2, 5, 7, 0}};
    // The front compares with 3 (Equal) and the back with 6 (NotEqual), so the two faces can be
    // told apart after a swap.
    const DeviceStencilState both{{0, 0xFF, 0xFF, 3, 2, 0, 0, 6, 0, 0, 0, 0}};
    struct Case
    {
        MetalDepthStencilKey key;
        CompareFunction depth;
        bool write, front, back;
    };
    // Depth is written only if both the state and the key allow it: the second case clears just
    // the key's flag. Function 0 means Always for depth, but for a stencil face it means that the
    // face gets no description. The fourth case has a stencil state, and the key's zero still
    // removes it.
    const Case cases[] = {
        {{&lessWrite, nullptr, 0, 1, 0}, CompareFunctionLessEqual, true, false, false},
        {{&lessWrite, nullptr, 0, 0, 0}, CompareFunctionLessEqual, false, false, false},
        {{&none, &backOnly, 0, 1, 1}, CompareFunctionAlways, true, false, true},
        {{&none, &backOnly, 0, 1, 0}, CompareFunctionAlways, true, false, false},
        // The enable byte is not consulted.
        {{&none, &both, 1, 1, 1}, CompareFunctionAlways, true, true, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(testing::Message() << "case " << i);
        // The second argument only numbers the label: 3 gives "DepthState_#3".
        const DepthStencilDescriptor d = MetalDepthStencilDescriptor(cases[i].key, static_cast<int>(i));
        EXPECT_EQ(cases[i].depth, d.depthCompareFunction);
        EXPECT_EQ(cases[i].write, d.depthWriteEnabled);
        EXPECT_EQ(cases[i].front, d.hasFrontFaceStencil);
        EXPECT_EQ(cases[i].back, d.hasBackFaceStencil);
        EXPECT_EQ("DepthState_#" + std::to_string(i), d.label);
    }
    // The back operations 2, 5 and 7 land as depth-stencil pass, stencil failure and depth
    // failure, in that order. The two masks differ (0x0F and 0xF0) so that exchanging read and
    // write would show.
    const DepthStencilDescriptor d = MetalDepthStencilDescriptor(cases[2].key, 0);
    EXPECT_EQ(CompareFunctionAlways, d.backFaceStencil.stencilCompareFunction);
    EXPECT_EQ(StencilOperationReplace, d.backFaceStencil.depthStencilPassOperation);
    EXPECT_EQ(StencilOperationInvert, d.backFaceStencil.stencilFailureOperation);
    EXPECT_EQ(StencilOperationDecrementWrap, d.backFaceStencil.depthFailureOperation);
    EXPECT_EQ(0x0Fu, d.backFaceStencil.readMask);
    EXPECT_EQ(0xF0u, d.backFaceStencil.writeMask);
    // This key has its flip set, but the flag for 8.1 is on here, so Equal must stay on the front.
    const DepthStencilDescriptor e = MetalDepthStencilDescriptor(cases[4].key, 0);
    EXPECT_EQ(CompareFunctionEqual, e.frontFaceStencil.stencilCompareFunction);
    EXPECT_EQ(CompareFunctionNotEqual, e.backFaceStencil.stencilCompareFunction);

    // Before 8.1 an inverted projection swaps the faces; without the flip, or from 8.1 on, not.
    struct Swap
    {
        bool newer;
        uint8_t flip;
        bool swapped;
    };
    // Three of the four combinations: the swap needs both the older system and the flip, so
    // removing either one must restore the given order.
    for (const Swap& c : {Swap{false, 1, true}, Swap{false, 0, false}, Swap{true, 1, false}})
    {
        IsIOS81OrNewer = c.newer;
        // The first key shows which face exists after the swap, the second that the compare
        // functions change places when both exist.
        const MetalDepthStencilKey backKey{&none, &backOnly, c.flip, 1, 1};
        const MetalDepthStencilKey bothKey{&none, &both, c.flip, 1, 1};
        const DepthStencilDescriptor one = MetalDepthStencilDescriptor(backKey, 0);
        const DepthStencilDescriptor two = MetalDepthStencilDescriptor(bothKey, 0);
        SCOPED_TRACE(testing::Message() << "8.1 or newer " << c.newer << ", flip " << int(c.flip));
        EXPECT_EQ(c.swapped, one.hasFrontFaceStencil);
        EXPECT_EQ(!c.swapped, one.hasBackFaceStencil);
        // Follows the state to the face it should have landed on, so the operations are shown to
        // move together with the function.
        EXPECT_EQ(StencilOperationReplace, (c.swapped ? one.frontFaceStencil : one.backFaceStencil).depthStencilPassOperation);
        EXPECT_EQ(c.swapped ? CompareFunctionNotEqual : CompareFunctionEqual, two.frontFaceStencil.stencilCompareFunction);
        EXPECT_EQ(c.swapped ? CompareFunctionEqual : CompareFunctionNotEqual, two.backFaceStencil.stencilCompareFunction);
    }
    IsIOS81OrNewer = saved;
}

// Follows six attributes from channel to vertex format, offset and buffer. A channel is stream,
// offset, format and dimension, and stream n is bound as buffer n + 1: the colour at stream 0,
// offset 12 becomes four normalized bytes at offset 12 of buffer 1.
TEST(GfxDeviceMetalStates, VertexInputsComeFromTheDeclarationOrTheDefaultBuffer)
{
    // Position float3 and colour bytes in stream 0 (stride 16), two half texture coordinates in stream 1, no normal.
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    layout.channels[kShaderChannelColor] = {0, 12, 2, 4};
    layout.channels[kShaderChannelTexCoord0] = {1, 0, 1, 2};
    // One byte component has no vertex format here, so the attribute is expected as Invalid,
    // though its offset 4 and buffer 2 are still filled in.
    layout.channels[kShaderChannelTexCoord0 + 1] = {1, 4, 3, 1};  // bytes need 2 to 4
    const VertexDeclarationMetal declaration(layout);
    MetalPipelineKey key;
    // Clears the whole key, padding included, so fields this test doesn't set read as null or
    // zero. It must come before the assignments and before bindings.Clear(), whose results it
    // would overwrite.
    std::memset(&key, 0, sizeof(key));
    key.declaration = &declaration;
    key.bindings.Clear();
    // Two attributes reach the default buffer by different ways: -1 names no channel at all, while
    // the normal is named but missing from the layout.
    const int8_t sources[] = {kShaderChannelVertex, kShaderChannelColor, -1, kShaderChannelNormal, kShaderChannelTexCoord0, kShaderChannelTexCoord0 + 1};
    // Attribute a is held in bit and slot a + 12, so attribute 0 sets bit 12. The comma joins both
    // assignments into the one statement the loop repeats.
    for (int a = 0; a < 6; ++a)
        key.bindings.targetMask |= 1u << (a + 12), key.bindings.source[a + 12] = sources[a];
    // Strides are indexed by stream, so strides[0] comes out in layouts[1].
    key.strides[0] = 16;
    key.strides[1] = 8;
    const uint32_t defaultChannel = 4u | (4u << 24);  // stream 4, offset 0, float, dimension 4
    const RenderPipelineDescriptor d = MetalPipelineDescriptor(key, 0, defaultChannel);
    const struct
    {
        VertexFormat format;
        uint32_t offset, buffer;
    } expected[] = {
        {VertexFormatFloat3, 0, 1}, {VertexFormatUChar4Normalized, 12, 1}, {VertexFormatFloat4, 0, 5},
        {VertexFormatFloat4, 0, 5}, {VertexFormatHalf2, 0, 2},              {VertexFormatInvalid, 4, 2},
    };
    for (int a = 0; a < 6; ++a)
    {
        SCOPED_TRACE(testing::Message() << "attribute " << a);
        EXPECT_EQ(expected[a].format, d.vertexDescriptor.attributes[a].format);
        EXPECT_EQ(expected[a].offset, d.vertexDescriptor.attributes[a].offset);
        EXPECT_EQ(expected[a].buffer, d.vertexDescriptor.attributes[a].bufferIndex);
    }
    // Attribute 6 has no bit in the target mask and must stay without a format.
    EXPECT_EQ(VertexFormatInvalid, d.vertexDescriptor.attributes[6].format);
    EXPECT_EQ(16u, d.vertexDescriptor.layouts[1].stride);
    EXPECT_EQ(VertexStepFunctionPerVertex, d.vertexDescriptor.layouts[1].stepFunction);
    EXPECT_EQ(8u, d.vertexDescriptor.layouts[2].stride);
    // The default is one float4, hence 16 bytes. The constant step function with rate 0 makes each
    // vertex read that same value.
    EXPECT_EQ(16u, d.vertexDescriptor.layouts[5].stride);
    EXPECT_EQ(VertexStepFunctionConstant, d.vertexDescriptor.layouts[5].stepFunction);
    EXPECT_EQ(0u, d.vertexDescriptor.layouts[5].stepRate);
    // Buffer 3 would be stream 2, which no attribute uses, so its layout stays empty.
    EXPECT_EQ(0u, d.vertexDescriptor.layouts[3].stride);
}

// The stage is known from the type alone, before any function is loaded. A null library is an
// ordinary failure: creation returns false and the program stays unsupported.
TEST(GfxDeviceMetalStates, ProgramTypesGiveTheirStage)
{
    const struct
    {
        int type, stage;
    } cases[] = {{kShaderGpuProgramMetalVS, 1}, {kShaderGpuProgramMetalFS, 2}};
    for (const auto& c : cases)
    {
        GpuProgramMetal program(c.type);
        EXPECT_EQ(c.stage, program.GetStage()) << c.type;
        EXPECT_FALSE(program.CreateFromLibrary(nullptr));
        EXPECT_FALSE(program.IsSupported());
    }
}

// Damaged data and scripts hand the device any value: each table answers the first value past its
// end (and -1) with its fallback.
TEST(GfxDeviceMetalStates, EveryTableTakesOnlyCheckedValues)
{
    namespace mtl = plat::mtl;
    // 10 is the last blend factor, so this pair pins the end of the table from both sides. The
    // operations are checked in the same way with 4 and 5.
    EXPECT_EQ(mtl::BlendFactorOneMinusSourceAlpha, MetalBlendFactor(10));
    EXPECT_EQ(mtl::BlendFactorZero, MetalBlendFactor(11));
    EXPECT_EQ(mtl::BlendFactorZero, MetalBlendFactor(-1));
    EXPECT_EQ(mtl::BlendOperationMax, MetalBlendOperation(4));
    EXPECT_EQ(mtl::BlendOperationAdd, MetalBlendOperation(5));
    EXPECT_EQ(mtl::BlendOperationAdd, MetalBlendOperation(-1));
    // Always is the fallback and also the answer for 8, the last valid function. The check with 7
    // shows that values inside the table are really looked up.
    EXPECT_EQ(mtl::CompareFunctionAlways, MetalCompareFunction(9));
    EXPECT_EQ(mtl::CompareFunctionAlways, MetalCompareFunction(-1));
    EXPECT_EQ(mtl::CompareFunctionGreaterEqual, MetalCompareFunction(7));
    int32_t upload = 0;
    EXPECT_EQ(mtl::PixelFormatASTC_12x12_LDR, GetMetalTextureFormat(59, false, &upload));
    EXPECT_EQ(mtl::PixelFormatInvalid, GetMetalTextureFormat(60, false, &upload));
    EXPECT_EQ(mtl::PixelFormatInvalid, GetMetalTextureFormat(-1, true, &upload));
    EXPECT_EQ(mtl::PixelFormatInvalid, GetMetalRenderTextureFormat(22, false));
    EXPECT_EQ(mtl::PixelFormatInvalid, GetMetalRenderTextureFormat(-1, true));
}
