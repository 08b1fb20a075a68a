// Command buffers on the recording device: streams written byte by byte as a script recorder
// writes them, the device calls each command makes, reference resolution and hostile streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Graphics/VozoreVarSubProgram.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Tests/Camera/RecordingCameraFixture.h"

namespace
{
// Little-endian stream writer; positions as the recorder aligns them.
struct Stream
{
    // This becomes the command buffer's stream as it stands. The writers only append, so the order
    // of the chained calls is the byte layout.
    std::vector<uint8_t> bytes;

    Stream& Int(int32_t v) { return Raw(&v, 4); }
    Stream& Short(int16_t v) { return Raw(&v, 2); }
    Stream& Float(float v) { return Raw(&v, 4); }
    // Bytes are appended exactly as they lie in memory, with no alignment. A command that needs an
    // aligned field must call Pad first.
    Stream& Raw(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    // Alignment is counted from the start of the stream, not from the start of the command, so the
    // number of zero bytes depends on everything written before.
    Stream& Pad(size_t alignment)
    {
        while (bytes.size() % alignment != 0)
            bytes.push_back(0);
        return *this;
    }
    Stream& Identity()
    {
        // Elements 0, 5, 10 and 15 are the diagonal, which reads the same in row and column order.
        for (int i = 0; i < 16; ++i)
            Float(i % 5 == 0 ? 1.0f : 0.0f);
        return *this;
    }
    // Kind 10.
    Stream& SetFloat(int32_t name, float v) { return Int(10).Int(name).Float(v); }
    // Kind 4: reference {instance, built-in type, name id}, mip 0, no cube face.
    Stream& SetTarget(int32_t instance, int32_t type, int32_t name) { return Int(4).Int(instance).Int(type).Int(name).Int(0).Int(-1); }
    // Kind 8: name, width, height, colour format 0, no depth, bilinear, linear, no anti-aliasing.
    Stream& GetTemporary(int32_t name, int32_t width, int32_t height, int32_t antiAliasing = 1)
    {
        return Int(8).Int(name).Int(width).Int(height).Int(0).Int(0).Int(1).Int(1).Int(antiAliasing);
    }
    Stream& ReleaseTemporary(int32_t name) { return Int(9).Int(name); }
    // Kind 7: colour, flags, depth 1, stencil 0.
    Stream& Clear(float r, float g, float b, float a, int32_t flags) { return Int(7).Float(r).Float(g).Float(b).Float(a).Int(flags).Float(1.0f).Int(0); }
    // The flat form of a property sheet holding one float, 44 bytes: bounds 0 1 1 1 1 1, the name,
    // offset 0, flag 0 and three bytes of padding, the value, the hash.
    static constexpr int32_t kFloatBlockSize = 44;
    // Eight ints take 32 bytes, then the flag with its padding, the value and the hash take 4
    // each, which gives the 44 of kFloatBlockSize. A draw command must carry that size just before
    // these bytes.
    Stream& FloatBlock(int32_t name, float value)
    {
        Int(0).Int(1).Int(1).Int(1).Int(1).Int(1).Int(name).Int(0);
        const uint8_t flagAndPadding[4] = {0, 0, 0, 0};
        return Raw(flagAndPadding, 4).Float(value).Int(0x5EED);
    }
    // Kind 2 with an empty property block: triangles, 3 vertices, 1 instance.
    Stream& Procedural(int32_t material, int32_t pass) { return Int(2).Identity().Int(material).Int(pass).Int(0).Int(3).Int(1).Int(0); }
};

// The callback receives nothing but the event number, so it leaves its result in a global. A test
// resets it before running the stream.
int s_PluginEvent = 0;
void PluginEvent(int eventID)
{
    s_PluginEvent = eventID;
}

// Tests build a Stream, turn it into a buffer and execute it on the global shader state, then look
// at the calls recorded by the device, the global properties and the logged lines. The fixture
// keeps one reference to every buffer it makes until TearDown.
class CommandBufferTest : public RecordingCameraFixture
{
protected:
    void SetUp() override
    {
        RecordingCameraFixture::SetUp();
        // Some messages are logged only once, and the captured lines accumulate. Both are cleared
        // after the base set-up, so a test sees only its own messages and none is held back
        // because an earlier test caused it.
        ClearLogMessageOnceSet();
        LoggedLines().clear();
        state = &GetGlobalShaderState();
    }
    void TearDown() override
    {
        // This gives up the fixture's own reference to each buffer, and it happens while the base
        // fixture is still set up.
        for (RenderingCommandBuffer* buffer : buffers)
            buffer->Release();
        RecordingCameraFixture::TearDown();
    }
    // The bytes are copied, so the stream may be a temporary. The returned pointer belongs to the
    // fixture, and a test must not release it.
    RenderingCommandBuffer* Buffer(const Stream& stream, const char* name = "Test")
    {
        RenderingCommandBuffer* buffer = PALVO_NEW(RenderingCommandBuffer, kMemRenderer);
        buffer->GetStream() = stream.bytes;
        buffer->SetName(name);
        buffers.push_back(buffer);
        return buffer;
    }
    void Run(const Stream& stream, const char* name = "Test") { Buffer(stream, name)->Execute(*state); }
    static int32_t Name(const char* name) { return FastPropertyName::FromString(name); }
    // A missing property reads as -1, which is how tests see that a SetFloat was skipped.
    float GlobalFloat(const char* name)
    {
        const int offset = state->properties.FindFloatOffset(Name(name));
        return offset < 0 ? -1.0f : state->properties.GetFloatAt(offset);
    }
    // A failed Create is reported but does not stop the test, and the texture is returned either
    // way. Format 0 is the default; the shadow map test passes 3.
    RenderTexture* MakeTarget(int width, int height, int colorFormat = 0)
    {
        RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(colorFormat);
        EXPECT_TRUE(texture->Create());
        return texture;
    }
    bool LoggedText(const std::string& text) const { return CountLogged(text) > 0; }
    // The test shaders' programs do not compile on the recording device; that is their message.
    static void ExpectNoOwnMessages()
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Every other captured line counts as a failure and is printed.
        for (const LoggedLine& line : LoggedLines())
            if (line.message.rfind("GpuProgram creation error", 0) != 0)
                ADD_FAILURE() << line.message;
    }

    // This is the same state the buffers execute on, so the globals they set can be read back
    // through it directly.
    GlobalShaderState* state = nullptr;
    std::vector<RenderingCommandBuffer*> buffers;
};
}

TEST_F(CommandBufferTest, AnEmptyBufferTouchesNothing)
{
    // Set-up may already have made device calls, so the record is emptied first. After that even a
    // redundant restore of the targets would show up.
    device.ClearCalls();
    Run(Stream{});
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(CommandBufferTest, ClearAndGlobalsMakeTheirCallsAndLeaveTheTargetsAlone)
{
    Stream s;
    s.Clear(1.0f, 0.0f, 0.0f, 1.0f, 1).SetFloat(Name("_Level"), 0.25f);
    s.Int(11).Int(Name("_Tint")).Float(0.5f).Float(0.25f).Float(2.0f).Float(-1.0f);
    s.Int(12).Int(Name("_Space"));
    // Each element holds its own index, so the first and last values read back below show that the
    // whole matrix arrived without a shift.
    for (int i = 0; i < 16; ++i)
        s.Float(static_cast<float>(i));
    // The pointer that follows must start on a multiple of 8. The commands so far take 32, 12, 24
    // and 72 bytes, and this code brings the total to 144, so Pad adds nothing here; it starts to
    // matter when a command above changes size.
    s.Int(15).Pad(8);
    // The address is widened to 64 bits, so the record has the same length whatever the pointer
    // size of the platform.
    const uint64_t callback = reinterpret_cast<uintptr_t>(&PluginEvent);
    s.Raw(&callback, 8).Int(42).Int(0);
    device.ClearCalls();
    s_PluginEvent = 0;
    Run(s);

    const std::vector<GfxCall> clears = device.CallsOf(kGfxOpClear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].Int(0), 1);
    EXPECT_EQ(s_PluginEvent, 42);
    EXPECT_TRUE(device.CallsOf(kGfxOpSetRenderTargets).empty()) << "a clear does not change targets";
    EXPECT_EQ(GlobalFloat("_Level"), 0.25f);
    const Vector4f tint = state->properties.GetVectorAt(state->properties.FindVectorOffset(Name("_Tint")));
    EXPECT_EQ(tint.x, 0.5f);
    EXPECT_EQ(tint.w, -1.0f);
    const Matrix4x4f space = state->properties.GetMatrixAt(state->properties.FindMatrixOffset(Name("_Space")));
    EXPECT_EQ(space.m_Data[0], 0.0f);
    EXPECT_EQ(space.m_Data[15], 15.0f);
    ExpectNoOwnMessages();
}

TEST_F(CommandBufferTest, TargetsChangedByABufferAreRestoredAfterIt)
{
    // The active target differs from the 8x8 temporary, so a missing restore would leave a
    // different texture active at the end.
    RenderTexture* previous = MakeTarget(32, 16);
    ASSERT_TRUE(RenderTexture::SetActive(previous));
    const int32_t tmp = Name("_Tmp");
    Stream s;
    s.GetTemporary(tmp, 8, 8).SetTarget(0, 0, tmp).Clear(0.0f, 1.0f, 0.0f, 1.0f, 1);
    device.ClearCalls();
    RenderingCommandBuffer* buffer = Buffer(s);
    buffer->Execute(*state);
    // The stream never releases the temporary, so the buffer still lists it after execution and
    // the test can get at the texture.
    ASSERT_EQ(buffer->GetTemporaries().size(), 1u);
    RenderTexture* temporary = buffer->GetTemporaries()[0].second;
    const std::vector<GfxCall> setups = device.CallsOf(kGfxOpSetRenderTargets);
    ASSERT_EQ(setups.size(), 2u) << "the temporary, then the saved setup";
    EXPECT_EQ(RenderTexture::GetActive(0), previous);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), previous->GetDepthSurface());
    // The temporary is the global texture under its name and stays so.
    const int offset = state->properties.FindTextureOffset(tmp);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(state->properties.GetTextureAt(offset).textureID, temporary->GetTextureID());
    // The temporary goes back to the pool only with this call, not at the end of Execute. The pool
    // then holds one free texture.
    buffer->ReleaseTemporaryRenderTextures();
    EXPECT_EQ(Pool().GetFreeCount(), 1u);
}

TEST_F(CommandBufferTest, TwoTakesOfANameAndOneReleaseGiveBackTheOlder)
{
    const int32_t tmp = Name("_Twice");
    Stream s;
    // Both takes use the same name and size, and the first is still in use when the second is
    // made, so the second needs a texture of its own. The release gives only the name and
    // therefore has to choose between them.
    s.GetTemporary(tmp, 8, 8).GetTemporary(tmp, 8, 8).ReleaseTemporary(tmp);
    RenderingCommandBuffer* buffer = Buffer(s);
    buffer->Execute(*state);
    ASSERT_EQ(buffer->GetTemporaries().size(), 1u);
    RenderTexture* newer = buffer->GetTemporaries()[0].second;
    // The number in the name identifies the second texture as the one still held. The global
    // property must keep naming it too, although the release used the same name.
    EXPECT_STREQ(newer->GetName(), "TempBuffer 2 8x8");
    EXPECT_EQ(Pool().GetFreeCount(), 1u) << "the older went back";
    EXPECT_EQ(state->properties.GetTextureAt(state->properties.FindTextureOffset(tmp)).textureID, newer->GetTextureID());
}

TEST_F(CommandBufferTest, UnresolvedReferencesWarnAndSkipTheirCommand)
{
    UseCamera(64.0f, 32.0f);  // renders to the back buffer
    const int32_t other = Name("_Other");
    // Buffer A takes _Other and never releases it. Buffer B still cannot find the name below,
    // because a temporary is looked up among the executing buffer's own.
    Run(Stream{}.GetTemporary(other, 8, 8), "A");
    device.ClearCalls();
    Stream s;
    // The four references are two built-in types that resolve to nothing, a name this buffer never
    // took, and the camera's target. A failed reference skips only its own command, so the last
    // one still takes effect.
    s.SetTarget(0, 3, -1).SetTarget(0, 9, -1).SetTarget(0, 0, other).SetTarget(0, 2, -1);
    Run(s, "B");
    EXPECT_TRUE(LoggedText("CommandBuffer: built-in render texture type 3 not found while executing B (SetRenderTarget)"));
    EXPECT_TRUE(LoggedText("CommandBuffer: built-in render texture type 9 not found while executing B (SetRenderTarget)"));
    EXPECT_TRUE(LoggedText("CommandBuffer: temporary render texture _Other not found while executing B (SetRenderTarget)"));
    // Only type 2 activates anything: the camera's back buffer, then the restore.
    const std::vector<GfxCall> setups = device.CallsOf(kGfxOpSetRenderTargets);
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
}

TEST_F(CommandBufferTest, DrawPassesAllOneOrNoneWithTheMessage)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/ThreePasses", 3), 0);
    const int32_t id = material->GetInstanceID();
    struct Case
    {
        int32_t pass;
        size_t draws;
        const char* message;
    };
    // For a shader with three passes, -1 means all of them and 2 is the last valid index. -2 and 3
    // are the nearest values outside the range on either side.
    const Case cases[] = {
        {-1, 3, nullptr},
        {2, 1, nullptr},
        {-2, 0, "RenderingCommandBuffer: invalid pass index -2 in DrawProcedural"},
        {3, 0, "RenderingCommandBuffer: invalid pass index 3 in DrawProcedural"},
    };
    for (const Case& c : cases)
    {
        device.ClearCalls();
        // The value set after the draw is the pass number, which differs from case to case, so a
        // value left from the previous case would not satisfy the check below.
        Run(Stream{}.Procedural(id, c.pass).SetFloat(Name("_After"), static_cast<float>(c.pass)));
        EXPECT_EQ(device.CallsOf(kGfxOpDrawNullGeometry).size(), c.draws) << c.pass;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(LoggedText(c.message)) << c.pass;
        }
        EXPECT_EQ(GlobalFloat("_After"), static_cast<float>(c.pass)) << "execution goes on";
    }
}

TEST_F(CommandBufferTest, DrawMeshWithAMissingMeshStillSkipsItsPropertyBlock)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/One", 1), 0);
    Stream s;
    // No mesh is made here, and the id 987654 is meant to match nothing. After the material come
    // sub-mesh 0, pass -1 and the size of the block that follows.
    s.Int(1).Identity().Int(987654).Int(material->GetInstanceID()).Short(0).Short(-1).Int(Stream::kFloatBlockSize);
    s.FloatBlock(Name("_Local"), 3.0f);
    s.SetFloat(Name("_Next"), 7.0f);
    device.ClearCalls();
    Run(s);
    // If the 44 bytes were left in place, the block's leading 0 would be read as the next command
    // code. _Next gets its value only when reading resumes exactly behind the block.
    EXPECT_EQ(GlobalFloat("_Next"), 7.0f);
    ExpectNoOwnMessages();
}

TEST_F(CommandBufferTest, AFirstCodeOfSixteenNamesSixteenAsThePreviousCommand)
{
    Stream s;
    // Nothing has run before this code, yet the expected message gives 16 for the previous command
    // as well. A later test has a real predecessor and expects that command's kind instead.
    s.Int(16).SetFloat(Name("_Never"), 1.0f);
    Run(s, "Sixteen");
    EXPECT_TRUE(LoggedText("Unknown RenderingCommandBuffer command: 16 (previous command: 16) in Sixteen"));
    EXPECT_EQ(GlobalFloat("_Never"), -1.0f) << "the rest of the buffer is skipped";
}

TEST_F(CommandBufferTest, OnlyTheSecondShadowMapIsRestored)
{
    GetGraphicsCaps().gles.hasHalfFloatLinearFiltering = true;
    RenderTexture* firstMap = MakeTarget(16, 16, 3);
    RenderTexture* secondMap = MakeTarget(16, 16, 3);
    // Filter mode 2 is set in advance, so a restored map can be told apart from one left as the
    // command changed it: the first map ends with filter mode 0.
    secondMap->SetFilterMode(2);
    Stream s;
    s.Int(14).Int(firstMap->GetInstanceID()).Int(0).Int(-1).Int(1);
    // The same command runs for both maps. Afterwards the first keeps sampling mode 1, while the
    // second is back at mode 0 with its own filter mode, so only the most recent map's settings
    // are put back.
    s.Int(14).Int(secondMap->GetInstanceID()).Int(0).Int(-1).Int(1);
    Run(s);
    EXPECT_EQ(firstMap->GetShadowSamplingMode(), 1);
    EXPECT_EQ(firstMap->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(secondMap->GetShadowSamplingMode(), 0);
    EXPECT_EQ(secondMap->GetSettings().m_FilterMode, 2);
}

TEST_F(CommandBufferTest, BlitThroughTheCopyShaderDrawsIntoTheDestination)
{
    // The blit below names no material, so it depends on a shader of this name being present.
    MakeShader("Hidden/BlitCopy", 1);
    RenderTexture* destination = MakeTarget(8, 8);
    const int32_t tmp = Name("_Src");
    Stream s;
    s.GetTemporary(tmp, 8, 8);
    // The source is given by temporary name and the destination by instance, each as instance,
    // built-in type and name. Material 0, pass -1 and a last zero follow.
    s.Int(6).Int(0).Int(0).Int(tmp).Int(destination->GetInstanceID()).Int(0).Int(-1).Int(0).Short(-1).Short(0);
    device.ClearCalls();
    Run(s);
    EXPECT_EQ(device.CallsOf(kGfxOpImmediateBegin).size(), 1u);
    const std::vector<GfxCall> setups = device.CallsOf(kGfxOpSetRenderTargets);
    ASSERT_EQ(setups.size(), 2u) << "the destination, then the saved setup";
    ExpectNoOwnMessages();
}

TEST_F(CommandBufferTest, HostileStreamsEndTheirBufferAndTheNextBufferRuns)
{
    struct Case
    {
        const char* what;
        Stream stream;
    };
    Stream truncated;
    // Only 8 of the 28 bytes of a clear record are written. The SetFloat appended later adds 12
    // more, so the record is still too short and its bytes must not be taken for colours.
    truncated.Int(7).Float(1.0f).Float(0.0f);
    Stream negativeBlock;
    negativeBlock.Int(2).Identity().Int(0).Int(-1).Int(0).Int(3).Int(1).Int(-4);
    Stream hugeBlock;
    // The size claims 1073741824 bytes, while only the 12 bytes of the appended SetFloat follow.
    hugeBlock.Int(2).Identity().Int(0).Int(-1).Int(0).Int(3).Int(1).Int(1 << 30);
    Stream noColours;
    Stream nineColours;
    // The record has room for eight colour targets, so 0 and 9 lie just outside the valid counts
    // on either side.
    for (auto [stream, count] : {std::pair<Stream*, int>{&noColours, 0}, std::pair<Stream*, int>{&nineColours, 9}})
    {
        stream->Int(5).Int(count);
        // The record is written at full length: three arrays of 8 ints, 3 ints for the depth
        // reference and 2 more. Only the count is wrong, so the stream cannot fail for being too
        // short.
        for (int i = 0; i < 24 + 3 + 2; ++i)
            stream->Int(0);
    }
    Stream unknown;
    unknown.Int(99);
    Stream loneCode;
    // The valid SetFloat comes first, and then a clear code with no record. The 12 bytes appended
    // later do not fill the 28 it needs.
    loneCode.SetFloat(Name("_First"), 1.0f).Int(7);
    const Case cases[] = {
        {"truncated clear", truncated}, {"block size -4", negativeBlock}, {"block size 1 GiB", hugeBlock},
        {"no colour targets", noColours}, {"nine colour targets", nineColours}, {"unknown kind", unknown}, {"a code without its record", loneCode},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoggedLines().clear();
        // Cases can produce the same message, and one that was already logged would not appear
        // again. Without this the count of one error per case could come out as zero.
        ClearLogMessageOnceSet();
        Stream bad = c.stream;
        // This command is well formed, so _Skipped would be set if reading went on after the bad
        // one.
        bad.SetFloat(Name("_Skipped"), 1.0f);
        // Exactly sized, so ASan sees any read past the stream.
        CommandBufferEventLists lists(23);
        RenderingCommandBuffer* first = Buffer(bad, "Bad");
        // Both buffers are added to the same event, the bad one first, so the good one runs only
        // if the failure ends its own buffer and not the whole list.
        lists.Add(12, first);
        lists.Add(12, Buffer(Stream{}.SetFloat(Name("_Ran"), 2.0f), "Good"));
        // _Ran is still set from the previous case, which would hide a good buffer that did not
        // run.
        state->properties.Clear();
        lists.Execute(12, *state);
        EXPECT_EQ(LoggedErrors().size(), 1u);
        EXPECT_EQ(GlobalFloat("_Skipped"), -1.0f);
        EXPECT_EQ(GlobalFloat("_Ran"), 2.0f);
        // This drops the references held by the lists. The fixture's own references keep the
        // buffers alive until TearDown.
        lists.RemoveAll();
    }
    // The unknown kind's text names the code and the previous command.
    LoggedLines().clear();
    ClearLogMessageOnceSet();
    Run(Stream{}.SetFloat(Name("_A"), 1.0f).Int(99), "Named");
    EXPECT_TRUE(LoggedText("Unknown RenderingCommandBuffer command: 99 (previous command: 10) in Named"));
}

TEST_F(CommandBufferTest, AFailedTemporaryNamesNothing)
{
    const int32_t tmp = Name("_Odd");
    Stream s;
    // Three samples are not a power of two, and the take is expected to fail. It must then leave
    // neither an entry in the buffer nor a global texture, so the SetTarget gets the same warning
    // as for a name that was never taken.
    s.GetTemporary(tmp, 8, 8, 3).SetTarget(0, 0, tmp);
    RenderingCommandBuffer* buffer = Buffer(s, "Odd");
    buffer->Execute(*state);
    EXPECT_TRUE(buffer->GetTemporaries().empty());
    EXPECT_LT(state->properties.FindTextureOffset(tmp), 0);
    EXPECT_TRUE(LoggedText("CommandBuffer: temporary render texture _Odd not found while executing Odd (SetRenderTarget)"));
}

TEST_F(CommandBufferTest, EventListsHoldReferencesAndCopiesOwnTheirBuffers)
{
    RenderingCommandBuffer* buffer = Buffer(Stream{}.SetFloat(Name("_Copied"), 5.0f), "Shared");
    CommandBufferEventLists lights(4);
    lights.Add(1, buffer);
    // One reference is the fixture's and the other was added by the list.
    EXPECT_EQ(buffer->GetRefCount(), 2);
    CommandBufferEventLists copy(4);
    copy.CopyFrom(lights);
    ASSERT_EQ(copy.GetList(1).size(), 1u);
    // The copy holds a different buffer with the same name and the same commands, so running it
    // sets the same global while the original's count is not touched.
    EXPECT_NE(copy.GetList(1)[0], buffer);
    EXPECT_EQ(copy.GetList(1)[0]->GetName(), "Shared");
    copy.Execute(1, *state);
    EXPECT_EQ(GlobalFloat("_Copied"), 5.0f);
    copy.RemoveAll();
    lights.RemoveAll();
    // Emptying both lists leaves only the fixture's reference. If the copy had shared the buffer,
    // the counts would not have worked out this way.
    EXPECT_EQ(buffer->GetRefCount(), 1);
}

TEST_F(CommandBufferTest, SeveralColourTargetsAreSetTogetherWithTheDepthOfAnother)
{
    RenderTexture* first = MakeTarget(8, 8);
    RenderTexture* second = MakeTarget(8, 8);
    RenderTexture* depth = MakeTarget(8, 8);
    Stream s;
    // The count is 2, but the record always has eight slots, so the six unused ones are filled
    // with zeros. Types and names follow as two more arrays of eight.
    s.Int(5).Int(2).Int(first->GetInstanceID()).Int(second->GetInstanceID());
    for (int i = 0; i < 6; ++i)
        s.Int(0);
    for (int i = 0; i < 8; ++i)
        s.Int(0);  // no built-in types
    for (int i = 0; i < 8; ++i)
        s.Int(-1);  // no temporaries
    // The depth reference names a third texture, so taking the depth of the first colour target by
    // mistake would show. Mip 0 and no cube face end the record.
    s.Int(depth->GetInstanceID()).Int(0).Int(-1).Int(0).Int(-1);
    device.ClearCalls();
    Run(s);
    const std::vector<GfxCall> setups = device.CallsOf(kGfxOpSetRenderTargets);
    ASSERT_EQ(setups.size(), 2u) << "the three surfaces, then the saved setup";
    RenderSurfaceSetup setup;
    // The recorded argument is raw bytes, so its size is asserted before it is copied into the
    // structure. A shorter record would otherwise make the copy read past its end.
    ASSERT_EQ(setups[0].Bytes(0).size(), sizeof(setup));
    std::memcpy(&setup, setups[0].Bytes(0).data(), sizeof(setup));
    EXPECT_EQ(setup.colorCount, 2);
    EXPECT_EQ(setup.color[0], first->GetColorSurface());
    EXPECT_EQ(setup.color[1], second->GetColorSurface());
    EXPECT_EQ(setup.depth, depth->GetDepthSurface());
    ExpectNoOwnMessages();
}

TEST_F(CommandBufferTest, AGlobalTextureNamesTheInstancesTexture)
{
    RenderTexture* texture = MakeTarget(8, 8);
    const int32_t name = Name("_Given");
    // Type 0 and name -1 leave the instance as the only way to resolve the reference. The second
    // run below changes just the type and so shows which of the two wins.
    Run(Stream{}.Int(13).Int(name).Int(texture->GetInstanceID()).Int(0).Int(-1));
    const int offset = state->properties.FindTextureOffset(name);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(state->properties.GetTextureAt(offset).textureID, texture->GetTextureID());
    // A built-in type replaces the instance: type 2 without a camera is the back buffer, no texture.
    Run(Stream{}.Int(13).Int(name).Int(texture->GetInstanceID()).Int(2).Int(-1));
    EXPECT_NE(state->properties.GetTextureAt(state->properties.FindTextureOffset(name)).textureID, texture->GetTextureID());
}

TEST_F(CommandBufferTest, IndirectProceduralDrawsEveryPassFromTheBuffer)
{
    GetGraphicsCaps().hasInstancing = true;
    GetGraphicsCaps().hasComputeShaders = true;
    Material* material = Material::CreateMaterial(MakeShader("Test/Indirect", 2), 0);
    Stream s;
    // Pass -1 selects both passes of the shader. Topology 0, buffer 7 and offset 16 come next, and
    // the last 0 means that no property block follows.
    s.Int(3).Identity().Int(material->GetInstanceID()).Int(-1).Int(0).Int(7).Int(16).Int(0);
    device.ClearCalls();
    Run(s);
    const std::vector<GfxCall> draws = device.CallsOf(kGfxOpDrawNullGeometryIndirect);
    ASSERT_EQ(draws.size(), 2u);
    // Each pass must receive the same topology, buffer and offset, so the command's arguments may
    // not be used up by the first draw.
    for (const GfxCall& draw : draws)
    {
        EXPECT_EQ(draw.Int(0), 0);
        EXPECT_EQ(draw.Int(1), 7);
        EXPECT_EQ(draw.Int(2), 16);
    }
}

namespace
{
// Two triangles over clip space.
Mesh* MakeQuad()
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh->SetVertices(positions, 4);
    mesh->SetSubMeshCount(1, false);
    // The two triangles share corners 0 and 2, so four vertices are enough for six indices.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
    return mesh;
}

// The translation (1, 2, 3), column major.
const float kMoved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The parameter is a reference to an array, so sizeof gives 64 bytes. With a pointer parameter it
// would give only the size of a pointer.
std::vector<uint8_t> MatrixBytes(const float (&m)[16])
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m);
    return std::vector<uint8_t>(p, p + sizeof(m));
}

// These tests need draws that get past applying a pass, so materials are given programs the device
// accepts. They then compare the sequence of selected device calls, and the arguments of some of
// them, with what the command asked for.
class CommandBufferDrawTest : public CommandBufferTest
{
protected:
    void SetUp() override
    {
        CommandBufferTest::SetUp();
        // The flag is set before any draw, so the property sheets handed to the device are
        // recorded and can be compared byte for byte.
        device.recordAppliedProperties = true;
    }
    // A material whose passes the recording device serves: each pass gets programs of a type the
    // device makes, so applying a pass hands back the vertex channels.
    Material* DrawableMaterial(const char* name, int passes)
    {
        Shader* shader = MakeShader(name, passes);
        VozoreVar::SubShader& subShader = shader->GetRuntimeShader()->GetSubShader(0);
        // Every pass needs both a vertex and a fragment program, so two passes get four. Releasing
        // the program right after SetProgram gives up the creating reference and leaves the pass
        // state as its holder.
        for (int p = 0; p < passes; ++p)
            for (int stage : {kShaderStageVertex, kShaderStageFragment})
            {
                VozoreVar::Program* program = PALVO_NEW(VozoreVar::Program, kMemShader, 1, stage);
                program->AddSubProgram(new VozoreVar::SubProgram(kShaderGpuProgramGLES3, "x", 1, nullptr));
                subShader.GetPass(p).GetState().SetProgram(stage, program);
                program->Release();
            }
        return Material::CreateMaterial(shader, 0);
    }
    // The calls of these operations, in order.
    std::vector<GfxCall> CallsAmong(std::initializer_list<int> slots) const
    {
        // Calls of other kinds are dropped but the order is kept, so a test can fix the sequence
        // it cares about without listing every state change in between.
        std::vector<GfxCall> out;
        for (const GfxCall& call : device.calls)
            if (std::find(slots.begin(), slots.end(), call.slot) != slots.end())
                out.push_back(call);
        return out;
    }
    static std::vector<int> SlotsOf(const std::vector<GfxCall>& calls)
    {
        std::vector<int> slots;
        for (const GfxCall& call : calls)
            slots.push_back(call.slot);
        return slots;
    }
};
}

TEST_F(CommandBufferDrawTest, DrawRendererTakesTheRenderersWorldMatrixThenDrawsEachPass)
{
    Material* material = DrawableMaterial("Test/Two", 2);
    MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
    // The renderer gets a mesh but no transform. The tests below rely on this when they expect the
    // identity.
    renderer->SetMesh(MakeQuad());
    renderer->SetWorldMatrix(Matrix4x4f(kMoved), 4);
    // Renderer, material, sub-mesh 0, pass -1.
    Stream s;
    s.Int(0).Int(renderer->GetInstanceID()).Int(material->GetInstanceID()).Short(0).Short(-1);

    // A renderer with its marks set takes its transform information first: without a transform
    // that is the identity, type 0.
    device.ClearCalls();
    Run(s);
    std::vector<GfxCall> calls = CallsAmong({kGfxOpSetWorldMatrixAndType, kGfxOpAddSetPassCall, kGfxOpDrawBuffers});
    // The world matrix is set once for the whole command, and each pass then applies itself before
    // its draw: one call plus two per pass gives five.
    EXPECT_EQ(SlotsOf(calls), (std::vector<int>{kGfxOpSetWorldMatrixAndType, kGfxOpAddSetPassCall, kGfxOpDrawBuffers,
                                                kGfxOpAddSetPassCall, kGfxOpDrawBuffers}));
    ASSERT_FALSE(calls.empty());
    // The matrix stored above was the translation with type 4, yet identity with type 0 arrives.
    // The first draw therefore refreshes the transform information and does not use the cached
    // values.
    EXPECT_EQ(calls[0].Bytes(0), MatrixBytes(kIdentity));
    EXPECT_EQ(calls[0].Int(1), 0);

    // Marks clear: the cached matrix and type as they stand; pass 1 alone draws once.
    renderer->SetWorldMatrix(Matrix4x4f(kMoved), 4);
    device.ClearCalls();
    Run(Stream{}.Int(0).Int(renderer->GetInstanceID()).Int(material->GetInstanceID()).Short(0).Short(1));
    calls = CallsAmong({kGfxOpSetWorldMatrixAndType, kGfxOpAddSetPassCall, kGfxOpDrawBuffers});
    EXPECT_EQ(SlotsOf(calls), (std::vector<int>{kGfxOpSetWorldMatrixAndType, kGfxOpAddSetPassCall, kGfxOpDrawBuffers}));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].Bytes(0), MatrixBytes(kMoved));
    EXPECT_EQ(calls[0].Int(1), 4);

    // Pass 2 of two: the message, and nothing drawn.
    device.ClearCalls();
    Run(Stream{}.Int(0).Int(renderer->GetInstanceID()).Int(material->GetInstanceID()).Short(0).Short(2));
    EXPECT_TRUE(device.CallsOf(kGfxOpDrawBuffers).empty());
    EXPECT_TRUE(LoggedText("RenderingCommandBuffer: invalid pass index 2 in DrawRenderer"));
}

TEST_F(CommandBufferDrawTest, DrawMeshAppliesItsPropertyBlockBeforeEachPassDraws)
{
    Material* material = DrawableMaterial("Test/Two", 2);
    Mesh* mesh = MakeQuad();
    // The block is built in a stream of its own, so the same bytes can go into the command and
    // later serve as the expected value.
    Stream block;
    block.FloatBlock(Name("_Local"), 3.0f);
    Stream s;
    s.Int(1).Raw(kMoved, sizeof(kMoved)).Int(mesh->GetInstanceID()).Int(material->GetInstanceID()).Short(0).Short(-1);
    s.Int(Stream::kFloatBlockSize).Raw(block.bytes.data(), block.bytes.size());
    s.SetFloat(Name("_After"), 1.0f);
    device.ClearCalls();
    Run(s);
    const std::vector<GfxCall> calls =
        CallsAmong({kGfxOpSetWorldMatrixAndType, kGfxOpAddSetPassCall, kGfxOpApplyShaderProperties, kGfxOpDrawBuffers});
    // The block is applied after the pass and before the draw, and again for the second pass. That
    // makes one matrix call and three calls per pass, seven in all, with the sheets at positions 2
    // and 5.
    EXPECT_EQ(SlotsOf(calls), (std::vector<int>{kGfxOpSetWorldMatrixAndType, kGfxOpAddSetPassCall, kGfxOpApplyShaderProperties, kGfxOpDrawBuffers,
                                                kGfxOpAddSetPassCall, kGfxOpApplyShaderProperties, kGfxOpDrawBuffers}));
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].Bytes(0), MatrixBytes(kMoved));
    EXPECT_EQ(calls[0].Int(1), 1);
    // The command's own sheet, exactly as the stream carries it.
    EXPECT_EQ(calls[2].Bytes(1), block.bytes);
    EXPECT_EQ(calls[5].Bytes(1), block.bytes);
    EXPECT_EQ(GlobalFloat("_After"), 1.0f);
    // The block must affect only this draw. If it were merged into the global properties, later
    // commands and buffers would see _Local as well.
    EXPECT_LT(state->properties.FindFloatOffset(Name("_Local")), 0) << "the block is the command's, not global";
    ExpectNoOwnMessages();
}

TEST_F(CommandBufferDrawTest, ProceduralDrawsTakeTheCommandsMatrixAndBlock)
{
    GetGraphicsCaps().hasInstancing = true;
    GetGraphicsCaps().hasComputeShaders = true;
    Material* material = DrawableMaterial("Test/One", 1);
    Stream block;
    block.FloatBlock(Name("_Local"), 0.5f);
    struct Case
    {
        int32_t kind;
        int drawSlot;
    };
    for (const Case& c : {Case{2, kGfxOpDrawNullGeometry}, Case{3, kGfxOpDrawNullGeometryIndirect}})
    {
        SCOPED_TRACE(c.kind);
        // Pass 0, topology 0, then 6 vertices and 2 instances, or buffer 7 at offset 16.
        Stream s;
        s.Int(c.kind).Raw(kMoved, sizeof(kMoved)).Int(material->GetInstanceID()).Int(0).Int(0);
        // Both kinds have the same layout up to here, and only the meaning of the next two ints
        // differs. The device call receives them in the same order, so the same checks serve both.
        s.Int(c.kind == 2 ? 6 : 7).Int(c.kind == 2 ? 2 : 16).Int(Stream::kFloatBlockSize).Raw(block.bytes.data(), block.bytes.size());
        device.ClearCalls();
        Run(s);
        const std::vector<GfxCall> calls =
            CallsAmong({kGfxOpSetWorldMatrixAndType, kGfxOpAddSetPassCall, kGfxOpApplyShaderProperties, c.drawSlot});
        EXPECT_EQ(SlotsOf(calls), (std::vector<int>{kGfxOpSetWorldMatrixAndType, kGfxOpAddSetPassCall, kGfxOpApplyShaderProperties, c.drawSlot}));
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[0].Bytes(0), MatrixBytes(kMoved));
        EXPECT_EQ(calls[0].Int(1), 1);
        EXPECT_EQ(calls[2].Bytes(1), block.bytes);
        EXPECT_EQ(calls[3].Int(0), 0);
        EXPECT_EQ(calls[3].Int(1), c.kind == 2 ? 6 : 7);
        EXPECT_EQ(calls[3].Int(2), c.kind == 2 ? 2 : 16);
    }
}

TEST_F(CommandBufferDrawTest, ClearHandsItsColourDepthAndStencilToTheDevice)
{
    Stream s;
    // Colour, depth and stencil get values that are easy to tell apart, so a field read from the
    // wrong position would show. Flags 7 set all three low bits, while the other clear tests use
    // only 1.
    s.Int(7).Float(0.25f).Float(0.5f).Float(0.75f).Float(1.0f).Int(7).Float(0.5f).Int(3);
    device.ClearCalls();
    Run(s);
    const std::vector<GfxCall> clears = device.CallsOf(kGfxOpClear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].Int(0), 7);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(colour);
    EXPECT_EQ(clears[0].Bytes(1), std::vector<uint8_t>(p, p + sizeof(colour)));
    EXPECT_EQ(clears[0].Float(2), 0.5);
    EXPECT_EQ(clears[0].Int(3), 3);
}

TEST_F(CommandBufferDrawTest, BlitWithAMaterialDrawsItsPassIntoTheDestination)
{
    Material* material = DrawableMaterial("Test/Three", 3);
    RenderTexture* source = MakeTarget(8, 8);
    RenderTexture* destination = MakeTarget(8, 8);
    // The saved target is neither the source nor the destination, so its return at the end can
    // only come from the restore.
    RenderTexture* previous = MakeTarget(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(previous));
    struct Case
    {
        int16_t pass;
        size_t quads;
    };
    for (const Case& c : {Case{1, 1}, Case{-1, 3}})
    {
        SCOPED_TRACE(c.pass);
        Stream s;
        s.Int(6).Int(source->GetInstanceID()).Int(0).Int(-1).Int(destination->GetInstanceID()).Int(0).Int(-1);
        s.Int(material->GetInstanceID()).Short(c.pass).Short(0);
        device.ClearCalls();
        Run(s);
        // The destination, a pass and a quad per pass, then the saved target.
        std::vector<int> want{kGfxOpSetRenderTargets};
        // Pass 1 expects one group of three calls and pass -1 expects three groups, one for each
        // pass of the material. With the target change before and after, that makes 5 and 11
        // calls.
        for (size_t i = 0; i < c.quads; ++i)
            want.insert(want.end(), {kGfxOpAddSetPassCall, kGfxOpImmediateBegin, kGfxOpImmediateEnd});
        want.push_back(kGfxOpSetRenderTargets);
        const std::vector<GfxCall> calls =
            CallsAmong({kGfxOpSetRenderTargets, kGfxOpAddSetPassCall, kGfxOpImmediateBegin, kGfxOpImmediateEnd});
        EXPECT_EQ(SlotsOf(calls), want);
        ASSERT_FALSE(calls.empty());
        RenderSurfaceSetup setup;
        ASSERT_EQ(calls[0].Bytes(0).size(), sizeof(setup));
        std::memcpy(&setup, calls[0].Bytes(0).data(), sizeof(setup));
        EXPECT_EQ(setup.color[0], destination->GetColorSurface());
        EXPECT_EQ(RenderTexture::GetActive(0), previous);
        // The second case reuses the material, so a source left bound by the first would carry
        // over and would outlast the blit.
        EXPECT_EQ(material->GetTexture(Name("_MainTex")), nullptr) << "the source is unbound afterwards";
    }
    ExpectNoOwnMessages();
}

TEST_F(CommandBufferDrawTest, TheSavedSetupComesBackWithEveryOwnerAndItsCubeFace)
{
    // Two colour targets of their own textures and a third's depth.
    RenderTexture* first = MakeTarget(8, 8);
    RenderTexture* second = MakeTarget(8, 8);
    RenderTexture* depth = MakeTarget(8, 8);
    // Both colour surfaces and the depth belong to different textures, so restoring from a single
    // owner could not bring the whole setup back.
    RenderSurfaceBase* colors[2] = {first->GetColorSurface(), second->GetColorSurface()};
    RenderTexture* owners[2] = {first, second};
    ASSERT_TRUE(RenderTexture::SetActiveMultiple(2, colors, depth->GetDepthSurface(), owners, 0, -1, 0));
    const int32_t tmp = Name("_Tmp");
    // The stream takes a temporary, renders to it and releases it, so the target change is all
    // there is to undo. The chain returns a reference to a temporary object, and the copy made
    // here is what lets both runs use it.
    const Stream changing = Stream{}.GetTemporary(tmp, 8, 8).SetTarget(0, 0, tmp).ReleaseTemporary(tmp);
    Run(changing);
    EXPECT_EQ(device.GetActiveRenderTargetCount(), 2);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), first->GetColorSurface());
    EXPECT_EQ(device.GetActiveRenderColorSurface(1), second->GetColorSurface());
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), depth->GetDepthSurface());
    // The owner of the second slot is checked as well as the surfaces, because restoring only the
    // surfaces would leave the active texture of that slot wrong.
    EXPECT_EQ(RenderTexture::GetActive(1), second);

    // A cube face of a cube render texture.
    RenderTexture* cube = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    cube->SetWidth(16);
    cube->SetHeight(16);
    cube->SetDimension(4);
    ASSERT_TRUE(cube->Create());
    // Face 3 is chosen because it is neither 0 nor the -1 that stands for no face, so a restore
    // that forgets the face would be noticed.
    ASSERT_TRUE(RenderTexture::SetActive(cube, 0, 3, 0));
    // Activating the cube is itself recorded as a target change. It is cleared so that entry 1
    // below is the restore and not the temporary.
    device.ClearCalls();
    Run(changing);
    const std::vector<GfxCall> setups = device.CallsOf(kGfxOpSetRenderTargets);
    ASSERT_EQ(setups.size(), 2u) << "the temporary, then the saved setup";
    RenderSurfaceSetup restored;
    std::memcpy(&restored, setups[1].Bytes(0).data(), sizeof(restored));
    EXPECT_EQ(restored.cubemapFace, 3);
    EXPECT_EQ(restored.color[0], cube->GetColorSurface());
    EXPECT_EQ(restored.colorCount, 1);
    EXPECT_EQ(device.GetCurrentCubemapFace(), 3);
    EXPECT_EQ(RenderTexture::GetActive(0), cube);
}
