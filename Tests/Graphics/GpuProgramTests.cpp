/*
 * Tests how GPU programs are chosen and created for a renderer, and how a program's parameter
 * layout is turned into a block of 32-bit words. The creation tests set a current device and the
 * GL capabilities, ask for a program type, and look at the class made, the skip answer or the
 * console text. The layout tests add parameters by name, let PrepareValues or EnsureReady sort and
 * index them, then compare the result word for word. The current device, the capabilities and the
 * property name table are global, so the fixture sets up and clears them around each test. Literal
 * name ids in the tests rely on that fresh table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Graphics/TextureIds.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
int g_Created;
// Has the signature of a GLSL program factory, so a test can install it and count how often
// creation is attempted. The caller owns the returned program.
GpuProgram* CountingGlsl(int kind, const char*, size_t, CreateGpuProgramOutput&)
{
    ++g_Created;
    return new RecordingGpuProgram("GlslGpuProgramGLES", kind);
}

class GpuProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallRecordingGraphics();
        InitPropertyNameTable();
    }
    // Runs even when a failed ASSERT has left the test early. The current device must be cleared,
    // because the tests' devices are locals that no longer exist by now; the capabilities are put
    // back to defaults so that one test's level or flags do not decide another's result.
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        RemoveRecordingGraphics();
        GetGraphicsCaps().gles = GraphicsCapabilitiesGLES{};
        CleanupPropertyNameTable();
    }
};

// Gives the bytes in the machine's own order, the same as when a block is written by copying
// words.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    size_t i = 0;
    for (uint32_t w : words)
        std::memcpy(bytes.data() + 4 * i++, &w, 4);
    return bytes;
}

// Returns the bit pattern of the float, not its converted value: F(1) is 0x3F800000. This lets
// floats stand among integers in an expected block.
uint32_t F(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

void AppendWords(std::vector<uint8_t>& out, std::initializer_list<uint32_t> words)
{
    const std::vector<uint8_t> w = Words(words);
    out.insert(out.end(), w.begin(), w.end());
}
}

// Program type x renderer kind x GL level x compatibility flags -> the class made (and its kind
// argument) and whether sub-programs of the type are skipped.
TEST_F(GpuProgramTest, TypesByRendererLevelAndCompatibility)
{
    struct Case
    {
        int32_t renderer;
        int level;
        bool es3, es31;
        int type;
        const char* made;  // null: no program
        int kind;
        int unsupported;
    };
    // A null program and an unsupported type are separate answers. For renderer 4 nothing is made,
    // yet the types do not count as unsupported, and type 30 on renderer 16 behaves the same way.
    // On renderer 17 a compatibility flag opens some types: with the first flag at level 6, type 4
    // is made but type 3 is not.
    const Case cases[] = {
        {8, 1, false, false, 5, "GlslGpuProgramGLES", 5, 0},
        {8, 1, false, false, 4, nullptr, 0, 1},
        {8, 1, false, false, 1, nullptr, 0, 1},
        {8, 1, false, false, 23, nullptr, 0, 1},
        {11, 2, false, false, 4, "GlslGpuProgramGLES", 4, 0},
        {11, 2, false, false, 3, nullptr, 0, 1},
        {11, 3, false, false, 3, "GlslGpuProgramGLES", 3, 0},
        {11, 4, false, false, 2, "GlslGpuProgramGLES", 2, 0},
        {11, 4, false, false, 6, nullptr, 0, 1},
        {17, 6, true, false, 4, "GlslGpuProgramGLES", 4, 0},
        {17, 6, true, false, 3, nullptr, 0, 1},
        {17, 6, false, false, 6, "GlslGpuProgramGLES", 6, 0},
        {17, 6, false, false, 7, nullptr, 0, 1},
        {17, 9, false, true, 2, "GlslGpuProgramGLES", 2, 0},
        {17, 9, false, true, 7, "GlslGpuProgramGLES", 7, 0},
        {17, 11, false, false, 8, "GlslGpuProgramGLES", 8, 0},
        {17, 9, false, false, 8, nullptr, 0, 1},
        {16, 0, false, false, 23, "GpuProgramMetal", 23, 0},
        {16, 0, false, false, 24, "GpuProgramMetal", 24, 0},
        {16, 0, false, false, 5, nullptr, 0, 1},
        {16, 0, false, false, 30, nullptr, 0, 0},
        {4, 4, true, true, 5, nullptr, 0, 0},
        {4, 4, true, true, 23, nullptr, 0, 0},
        {4, 4, true, true, 1, nullptr, 0, 0},
    };
    for (const Case& c : cases)
    {
        RecordingGfxDevice device(c.renderer);
        // IsGpuProgramTypeUnsupported takes no device and answers for the current one, so this has
        // to be set before it is asked.
        SetGfxDevice(&device);
        GraphicsCapabilitiesGLES& gles = GetGraphicsCaps().gles;
        gles.level = c.level;
        gles.runsES30Programs = c.es3;
        gles.runsES31Programs = c.es31;
        CreateGpuProgramOutput output;
        GpuProgram* program = device.CreateGpuProgram(c.type, "src", 3, output);
        const std::string label = std::to_string(c.renderer) + "/" + std::to_string(c.level) + " type " + std::to_string(c.type);
        if (c.made == nullptr)
            EXPECT_EQ(program, nullptr) << label;
        else
        {
            ASSERT_NE(program, nullptr) << label;
            EXPECT_EQ(static_cast<RecordingGpuProgram*>(program)->className, c.made) << label;
            EXPECT_EQ(static_cast<RecordingGpuProgram*>(program)->kind, c.kind) << label;
            EXPECT_TRUE(program->IsSupported());
        }
        // Also reached with a null program, in the rows where nothing is made.
        device.DestroyGpuProgram(program);
        EXPECT_EQ(IsGpuProgramTypeUnsupported(c.type), c.unsupported) << label;
        // The device is a local of this loop body, so the global pointer is cleared before the
        // device goes out of scope.
        SetGfxDevice(nullptr);
    }
}

TEST_F(GpuProgramTest, WithoutADeviceEveryTypeCountsAsSupported)
{
    for (int type : {1, 2, 5, 9, 22, 23, 24, 30})
        EXPECT_EQ(IsGpuProgramTypeUnsupported(type), 0) << type;
    CreateGpuProgramOutput output;
    EXPECT_EQ(CreateGpuProgram(5, "x", 1, output), nullptr);
}

TEST_F(GpuProgramTest, LevelAndFlagTogetherMakeOneProgram)
{
    g_Created = 0;
    SetGlslGpuProgramFactory(&CountingGlsl);
    RecordingGfxDevice device(kRendererOpenGLES3);
    SetGfxDevice(&device);
    GetGraphicsCaps().gles.level = 4;
    // Type 2 is allowed by level 4 and also by this flag. With both true, the factory must still
    // be called once, or the first program would be lost.
    GetGraphicsCaps().gles.runsES31Programs = true;
    CreateGpuProgramOutput output;
    GpuProgram* program = CreateGpuProgram(2, "x", 1, output);
    EXPECT_EQ(g_Created, 1);
    delete program;
}

TEST_F(GpuProgramTest, UnrecognisedTypesAreReported)
{
    RecordingGfxDevice device(kRendererOpenGLES3);
    SetGfxDevice(&device);
    for (int type : {0, 30})
    {
        // Declared inside the loop so that each type is checked against its own output and cannot
        // pass on the message of the one before.
        ConsoleCapture console;
        CreateGpuProgramOutput output;
        EXPECT_EQ(CreateGpuProgram(type, "x", 1, output), nullptr);
        EXPECT_NE(console.Text().find("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader "
                                      "asset from an old Palvo version."),
                  std::string::npos)
            << console.Text();
    }
    ConsoleCapture quiet;
    CreateGpuProgramOutput output;
    EXPECT_EQ(CreateGpuProgram(23, "x", 1, output), nullptr);
    EXPECT_EQ(quiet.Text(), "") << "a Metal type on a GLES device is refused without a message";
}

TEST_F(GpuProgramTest, OutputRecordOwnsWhatItCreates)
{
    CreateGpuProgramOutput output;
    EXPECT_STREQ(output.shaderName, "<unknown>");
    VertexChannelBindings* bindings = output.CreateChannelBindings();
    EXPECT_EQ(bindings->targetMask, 0u);
    EXPECT_EQ(bindings->source[27], -1);
    // Adding a parameter marks the layout as changed. It stays so until PrepareValues or
    // EnsureReady has sorted it and built its index. The new object is also held in
    // output.parameters, where the state is read.
    output.CreateParameters()->AddVectorParam(0, 0, 4, "_Color", -1, nullptr);
    EXPECT_EQ(output.parameters->GetState(), GpuProgramParameters::kStateChanged);
}

// --- Parameters and value blocks ---

TEST_F(GpuProgramTest, EmptyLayoutGivesTheTwelveByteBlock)
{
    GpuProgramParameters params;
    std::vector<uint8_t> block;
    params.PrepareValues(nullptr, nullptr, block, 0, nullptr, nullptr);
    // Even without parameters, each section leaves its mark: the end of the value list, a texture
    // count of 0, and the end of the buffer list. There is no constant buffer, so no section for
    // one.
    EXPECT_EQ(block, Words({0xFFFFFFFFu, 0, 0xFFFFFFFFu}));
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kStateReady);
}

TEST_F(GpuProgramTest, ValueBlockOfAFullLayout)
{
    // Ordinary ids in order of first use: _F 0, _V 1, _M 2, _A 3, _Tex 4, _Missing 5, _Buf 6, _CB 7, _CBV 8.
    GpuProgramParameters params;
    std::vector<int> names;
    params.AddVectorParam(10, 0, 1, "_F", -1, &names);
    params.AddVectorParam(11, 0, 4, "_V", -1, &names);
    params.AddMatrixParam(12, 0, "_M", 4, 4, -1, &names);
    params.AddVectorParam(13, 0, 4, "_A", -1, &names);
    // Position 3 is _A, since the list is still in the order of adding. Sorting happens later,
    // when the values are prepared.
    params.GetValueParamsForBackend()[3].arraySize = 3;
    params.AddTextureParam(0, -1, "_Tex", 2, &names);
    params.AddTextureParam(1, 5, "_Missing", 2, &names);
    params.AddBufferParam(3, "_Buf", &names, -1, -1);
    params.AddConstantBuffer("_CB", 64);
    // The argument before the name list is the position of a constant buffer, with -1 for none.
    // _CBV therefore goes into _CB and not into the layout's own value list.
    params.AddVectorParam(16, 0, 4, "_CBV", 0, &names);
    params.AddVectorParam(17, 0, 4, "_Time", -1, &names);  // built-in: not in the name set
    params.AddMatrixParam(20, 0, "glstate_matrix_mvp", 4, 4, -1, &names);
    // Id 7 is absent because AddConstantBuffer is given no name list to fill.
    EXPECT_EQ(names, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8}));
    EXPECT_EQ(params.GetValueParams().size(), 5u) << "the per-draw matrix went to the binding table";
    const BuiltinMatrixParamBinding& mvp = params.GetBuiltinMatrixBindings().params[0];
    EXPECT_EQ(mvp.index, 20);
    EXPECT_EQ(mvp.rows, 4);
    EXPECT_EQ(mvp.cols, 4);
    EXPECT_EQ(params.GetBufferParams().size(), 1u) << "appended without a GL device";

    SetDefaultTextureIdForDimension(2, 77);
    Matrix4x4f numbered;
    for (int i = 0; i < 16; ++i)
        numbered[i] = static_cast<float>(i + 1);
    ShaderPropertySheet first;
    first.SetFloat(0, 0.5f);
    first.SetMatrix(2, numbered);
    first.SetTextureFromID(4, 42, 2);
    ShaderPropertySheet second;
    second.SetVector(1, Vector4f(1, 2, 3, 4));
    second.SetBuffer(6, 9);
    second.SetVector(8, Vector4f(5, 6, 7, 8));
    // _Time (built-in vector 70) is read from the device's block.
    RecordingGfxDevice device;
    device.GetBuiltinParamValues().GetVector(70) = Vector4f(0.25f, 1, 2, 3);
    SetGfxDevice(&device);

    std::vector<uint8_t> block;
    GpuProgramParameters::BindingRecorder recorder;
    bool missing = false;
    // The 100 is the position the block will have in a larger buffer. It is added to the recorded
    // offsets but does not move anything within the block itself.
    params.PrepareValues(&first, &second, block, 100, &recorder, &missing);
    SetGfxDevice(nullptr);

    std::vector<uint8_t> expected;
    // Each value starts with its position in the sorted list, not with the index passed when it
    // was added (10 for _F). A single float is padded with zeros to four words.
    AppendWords(expected, {0, F(0.5f), 0, 0, 0});
    AppendWords(expected, {1, F(1), F(2), F(3), F(4)});
    AppendWords(expected, {2});
    for (int i = 1; i <= 16; ++i)
        AppendWords(expected, {F(static_cast<float>(i))});
    AppendWords(expected, {3});  // the array: missing, an identity matrix
    for (int i = 0; i < 16; ++i)
        AppendWords(expected, {i % 5 == 0 ? F(1) : 0});
    AppendWords(expected, {4, F(0.25f), F(1), F(2), F(3)});  // _Time
    AppendWords(expected, {0xFFFFFFFFu});
    // A constant buffer's section has the same form as the value list: position within that
    // buffer, data, then an end mark.
    AppendWords(expected, {0, F(5), F(6), F(7), F(8), 0xFFFFFFFFu});  // the constant buffer
    // Textures start with their count, then have three words each: index, sampler and texture id.
    // _Tex gives 0, -1, 42. _Missing is in neither sheet and gets the default id 77 set for
    // dimension 2.
    AppendWords(expected, {2, 0, 0xFFFFFFFFu, 42, 1, 5, 77});  // textures
    // A buffer entry is its position and id, and the list ends with -1.
    AppendWords(expected, {0, 9, 0xFFFFFFFFu});  // buffers
    EXPECT_EQ(block, expected);
    EXPECT_TRUE(missing);

    // Recorded: what may change later (second sheet, built-ins, defaults), at base + offset.
    ASSERT_EQ(recorder.vectors.size(), 3u);
    EXPECT_EQ(recorder.vectors[0].source, 0);
    EXPECT_EQ(recorder.vectors[0].nameIndex, 1);
    // The offset points at the data, past the position word. _F takes 20 bytes, so the entry of _V
    // starts at 20 and its data at 24; the base of 100 makes 124.
    EXPECT_EQ(recorder.vectors[0].blockOffset, 124);
    EXPECT_EQ(recorder.vectors[1].source, 70);
    EXPECT_EQ(recorder.vectors[1].blockOffset, 100 + 180);
    // The sources for _V, _Buf and _CBV are 0, 16 and 20, which is what a 16-byte vector, a 4-byte
    // buffer id and another vector give when laid end to end in the order they were set.
    EXPECT_EQ(recorder.vectors[2].source, 20);
    EXPECT_EQ(recorder.vectors[2].nameIndex, 8);
    EXPECT_EQ(recorder.vectors[2].blockOffset, 100 + 204);
    ASSERT_EQ(recorder.matrices.size(), 1u);
    // A source of -1 goes with the default value, as no sheet holds _A.
    EXPECT_EQ(recorder.matrices[0].source, -1);
    EXPECT_EQ(recorder.matrices[0].nameIndex, 3);
    EXPECT_EQ(recorder.matrices[0].blockOffset, 212);
    EXPECT_TRUE(recorder.floats.empty());
    EXPECT_TRUE(recorder.textures.empty()) << "first-sheet and missing textures are not recorded";
    ASSERT_EQ(recorder.buffers.size(), 1u);
    EXPECT_EQ(recorder.buffers[0].source, 16);
    EXPECT_EQ(recorder.buffers[0].blockOffset, 100 + 256);

    // One sheet, no defaults: what the sheet lacks is left out.
    std::vector<uint8_t> reduced;
    params.PrepareSheetValues(first, reduced);
    std::vector<uint8_t> expectedReduced;
    AppendWords(expectedReduced, {0, F(0.5f), 0, 0, 0, 2});
    for (int i = 1; i <= 16; ++i)
        AppendWords(expectedReduced, {F(static_cast<float>(i))});
    // The end marks remain even when a section has lost its entries: the first closes the value
    // list, the second the now empty constant buffer. The texture count drops to 1, because
    // _Missing is left out instead of getting a default.
    AppendWords(expectedReduced, {0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0, 0xFFFFFFFFu, 42, 0xFFFFFFFFu});
    EXPECT_EQ(reduced, expectedReduced);

    // The texture section binds on the device.
    RecordingGfxDevice binder;
    // The value list takes 200 bytes and the constant buffer 24, so the textures begin at 224.
    const uint8_t* texturesAt = block.data() + 224;
    const uint8_t* after = ApplyTextureBindings(texturesAt, binder, 1);
    // The returned pointer stands just past the count and two 12-byte entries, which is where the
    // buffer list begins. Both textures are bound with a single call.
    EXPECT_EQ(after, texturesAt + 4 + 24);
    ASSERT_EQ(binder.CallsOf(kGfxOpSetTextures).size(), 1u);
    EXPECT_EQ(binder.calls[0].Int(0), 1);
    EXPECT_EQ(binder.calls[0].Int(1), 2);
}

TEST_F(GpuProgramTest, BufferParamsGoToTheirBindingOnGLDevices)
{
    RecordingGfxDevice device(kRendererOpenGLES3);
    SetGfxDevice(&device);
    GpuProgramParameters params;
    params.AddBufferParam(3, "_Data", nullptr, 1, 8);
    const std::vector<GpuProgramParameters::BufferParameter>& buffers = params.GetBufferParams();
    // On a GL device a buffer is stored at the position equal to its binding. Binding 3 makes the
    // list four long, and positions 0 to 2 are filled with entries that have no name.
    ASSERT_EQ(buffers.size(), 4u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(buffers[i].nameIndex, -1);
        EXPECT_EQ(buffers[i].index, 0);
        EXPECT_EQ(buffers[i].counterIndex, -1);
        EXPECT_EQ(buffers[i].counterOffset, -1);
    }
    EXPECT_EQ(buffers[3].nameIndex, 0);
    EXPECT_EQ(buffers[3].index, 3);
    EXPECT_EQ(buffers[3].counterOffset, 8);
    params.AddBufferParam(1, "_Other", nullptr, -1, 0);
    EXPECT_EQ(buffers.size(), 4u);
    EXPECT_EQ(buffers[1].nameIndex, 1) << "overwrites the filler";
}

TEST_F(GpuProgramTest, MakeReadySortsListsAndBuildsTheNameIndex)
{
    GpuProgramParameters params;
    params.AddConstantBuffer("_CB", 32);  // id 0
    params.AddVectorParam(0, 0, 4, "_B", -1, nullptr);  // id 1
    params.AddVectorParam(16, 0, 4, "_A", -1, nullptr);  // id 2
    params.AddVectorParam(0, 0, 4, "_C", 0, nullptr);  // id 3
    // _B is now in both lists, so its id gets one index entry for each place.
    params.AddVectorParam(4, 0, 4, "_B", 0, nullptr);  // id 1 again, in the buffer
    params.EnsureReady();
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kStateReady);
    EXPECT_EQ(params.GetValueParams()[0].nameIndex, 1);
    // _C was added to the buffer first, but sorting by name id puts _B (1) ahead of _C (3).
    EXPECT_EQ(params.GetConstantBuffers()[0].valueParams[0].nameIndex, 1);
    const std::vector<uint64_t>& index = params.GetNameIndex();
    ASSERT_EQ(index.size(), 4u);
    // Keys: name id | list (0xFFFF own) << 32 | position << 48, ascending by name id.
    EXPECT_EQ(static_cast<uint32_t>(index[0]), 1u);
    EXPECT_EQ(static_cast<uint32_t>(index[1]), 1u);
    EXPECT_EQ(index[2], 2ull | (0xFFFFull << 32) | (1ull << 48));
    // _C is in constant buffer 0, and sorting has moved it to position 1. The position in the key
    // is the one after sorting, so the index has to be built after the lists are sorted.
    EXPECT_EQ(index[3], 3ull | (0ull << 32) | (1ull << 48));
}

// A layout built while the name table is down keeps -1 for its names; start-up interns none of
// them (each add's name lived on that add's stack: start-up would write into a dead frame).
TEST_F(GpuProgramTest, ALayoutBuiltBeforeStartUpLeavesNothingForStartUpToFill)
{
    // Undoes the fixture's start-up so that names are added with no table. InitPropertyNameTable
    // is called again below, before the lookups.
    CleanupPropertyNameTable();
    GpuProgramParameters params;
    params.AddConstantBuffer("_DownCB", 32);
    params.AddVectorParam(0, 0, 4, "_DownVector", 0, nullptr);
    params.AddMatrixParam(16, 0, "_DownMatrix", 4, 4, -1, nullptr);
    params.AddTextureParam(0, 0, "_DownTexture", 2, nullptr);
    EXPECT_EQ(params.GetConstantBuffers()[0].nameIndex, -1);
    EXPECT_EQ(params.GetConstantBuffers()[0].valueParams[0].nameIndex, -1);
    EXPECT_EQ(params.GetValueParams()[0].nameIndex, -1);
    EXPECT_EQ(params.GetTextureParams()[0].nameIndex, -1);
    InitPropertyNameTable();
    for (const char* name : {"_DownCB", "_DownVector", "_DownMatrix", "_DownTexture"})
        EXPECT_EQ(FastPropertyName::FindByHash(ComputePropertyNameHash(name)), -1) << name;
    // The first new name after start-up takes the first ordinary id.
    EXPECT_EQ(FastPropertyName::FromString("_AfterStartUp"), 0);
}
