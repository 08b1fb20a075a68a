// The Shader asset: its stored form, the sub-program blob and its bounds, parsing on load with
// stored programs, and the pending reset and re-check lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Hooks/ScriptingPassCache.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Shaders/RecordingShaderFixture.h"
#include "Tests/Shaders/ShaderTestConsole.h"

namespace
{
// Builds stored shaders byte by byte and loads them through the object stream, so that what a
// Shader keeps, parses and drops can be checked against known bytes. The helpers nest: program
// records go into a blob table, the table into an LZ4 block, and the block into the stored fields
// that ReadObjectStream takes. Tests that need a runtime shader from stored bytes then call
// PrepareAfterLoad and OnAfterLoad in that order, while others parse text directly with SetScript.
// The recording device, the logged lines and the shader console are shared with the code under
// test and serve as evidence of what it did.
struct Out
{
    Bytes bytes;
    // Writes the low byte first whatever the host's byte order, so 0x0102 becomes 02 01 00 00.
    // Returning the stream lets a record be written as one chain in field order.
    Out& W(uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return *this;
    }
    Out& S(const std::string& s)
    {
        W(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        // The padding counts from the start of the whole stream, not of the string. It comes out
        // right because the fields before it end on a multiple of four: "ab" gives 02 00 00 00 'a'
        // 'b' 00 00.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    Out& Raw(const Bytes& b)
    {
        // Neither a length nor padding is added, so the caller writes the size beforehand and
        // aligns afterwards where the format needs it.
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
};

// An LZ4 block of literals only: the token's high nibble is the length, 15 and more go on in
// extension bytes.
Bytes Lz4Literals(const Bytes& data)
{
    Bytes block;
    size_t length = data.size();
    // The low nibble, the match length, stays 0 because no match follows. Twenty bytes give the
    // token 0xF0 and one extension byte 5.
    block.push_back(static_cast<uint8_t>(std::min<size_t>(length, 15) << 4));
    if (length >= 15)
    {
        size_t rest = length - 15;
        while (rest >= 255)
        {
            block.push_back(255);
            rest -= 255;
        }
        // This last byte is needed even when it is 0, since a byte below 255 is what ends the
        // length. Fifteen bytes give F0 00, and 270 bytes give F0 FF 00.
        block.push_back(static_cast<uint8_t>(rest));
    }
    block.insert(block.end(), data.begin(), data.end());
    return block;
}

// A stored shader: name, text, path, then the blob fields.
Bytes StoredShader(const std::string& text, uint32_t decompressedSize, const Bytes& compressed, bool baked)
{
    Out o;
    // The decompressed size is passed apart from the data, so a test can store one that disagrees
    // with the block. The compressed size is always the true one.
    o.S("").S(text).S("").W(decompressedSize).W(static_cast<uint32_t>(compressed.size())).Raw(compressed);
    while (o.bytes.size() % 4 != 0)
        o.bytes.push_back(0);
    // The first word is an empty dependency list. The second is the baked flag, one byte and three
    // of padding, which a little-endian word of 1 or 0 reproduces exactly.
    o.W(0).W(baked ? 1 : 0);
    return o.bytes;
}

// A GLES3 record of one program text, as stored.
Bytes GlesRecord(const std::string& program)
{
    Out r;
    // The second word, 4, is the program type that the loading test later finds on the sub-program
    // and in the device call. For the text "x" the record is 24 + 8 + 16 = 48 bytes, and the
    // padded text keeps any record a multiple of four long.
    r.W(kGpuProgramBlobMagic).W(4).W(0).W(0).W(0).W(0).S(program).W(0).W(0).W(0).W(0);
    return r.bytes;
}

// The blob table over the records: count, (offset, size) each, then the records.
Bytes BlobOf(const std::vector<Bytes>& records)
{
    Out o;
    o.W(static_cast<uint32_t>(records.size()));
    // Offsets count from the start of the blob, so the first record begins right after the table.
    // Two records of 48 bytes lie at 4 + 8 * 2 = 20 and at 68, and the blob ends at 116.
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(records.size());
    for (const Bytes& r : records)
    {
        o.W(offset).W(static_cast<uint32_t>(r.size()));
        offset += static_cast<uint32_t>(r.size());
    }
    for (const Bytes& r : records)
        o.Raw(r);
    return o.bytes;
}

class ShaderAssetTest : public RecordingShaderFixture<Gles3RecordingDevice>
{
protected:
    // The instance ID matters here: the pass cache and the dependency pointers name a shader by
    // it.
    Shader* Make() { return NewObjectWithInstanceID<Shader>(kMemShader); }
};

// Each GpuProgramIndex is a position in the blob table, so a blob stored with this text needs the
// vertex record first and the fragment record second.
const char* const kBakedText = R"(Shader "Test/Baked" { SubShader { Pass {
    Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
    Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
} } })";

TEST_F(ShaderAssetTest, WrittenShaderCarriesNoBlobAndIsBaked)
{
    Shader* shader = Make();
    shader->SetScriptTextDirect("ab");
    const Bytes expected = {
        0x00, 0x00, 0x00, 0x00,  // name
        0x02, 0x00, 0x00, 0x00, 'a', 'b', 0x00, 0x00,  // text, aligned
        0x00, 0x00, 0x00, 0x00,  // path
        0x00, 0x00, 0x00, 0x00,  // decompressedSize
        0x00, 0x00, 0x00, 0x00,  // blob
        0x00, 0x00, 0x00, 0x00,  // dependencies
        0x01, 0x00, 0x00, 0x00,  // baked, aligned
    };
    EXPECT_EQ(WriteObjectStream(*shader), expected);

    // The same bytes are read into a fresh object, so the baked flag must come from the stream.
    // With an empty blob even index 0 has to be refused.
    Shader* back = Make();
    ReadObjectStream<StreamedReadTransfer>(*back, expected);
    EXPECT_TRUE(back->IsBaked());
    EXPECT_TRUE(back->GetSubProgramBlob().empty());
    const uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_FALSE(back->GetSubProgramData(0, data, size));
}

TEST_F(ShaderAssetTest, SubProgramDataStaysInsideTheBlob)
{
    const Bytes record = GlesRecord("x");
    Bytes blob = BlobOf({record, record});
    struct Case
    {
        const char* what;
        Bytes blob;
        int index;
        bool found;
    };
    // The count claims five entries but the 12 bytes hold just one. Index 1 passes a check against
    // the count, yet its entry would start at byte 12, where the blob ends.
    Bytes tableOutside = {0x05, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes recordOutside = blob;
    // Bytes 0 to 3 are the count and 4 to 7 the first offset. The size grows from 48 to 255, so
    // the record would end at 20 + 255 = 275 in a blob of 116 bytes.
    recordOutside[8] = 0xFF;  // the first record's size
    const Case cases[] = {
        {"first", blob, 0, true},
        {"second", blob, 1, true},
        {"past the count", blob, 2, false},
        {"negative", blob, -1, false},
        {"table entry outside", tableOutside, 1, false},
        {"record outside", recordOutside, 0, false},
    };
    for (const Case& c : cases)
    {
        Shader* shader = Make();
        ReadObjectStream<StreamedReadTransfer>(*shader, StoredShader("", static_cast<uint32_t>(c.blob.size()), Lz4Literals(c.blob), true));
        // Confirms that the block was unpacked in full, so a refusal below comes from the bounds
        // checks and not from a missing blob.
        ASSERT_EQ(shader->GetSubProgramBlob().size(), c.blob.size()) << c.what;
        const uint8_t* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(shader->GetSubProgramData(c.index, data, size), c.found) << c.what;
        if (c.found)
        {
            EXPECT_EQ(size, record.size());
            EXPECT_EQ(Bytes(data, data + size), record);
        }
    }
}

TEST_F(ShaderAssetTest, DamagedBlobIsDroppedWithAWarning)
{
    const Bytes blob = BlobOf({GlesRecord("x")});
    struct Case
    {
        const char* what;
        uint32_t decompressedSize;
        Bytes compressed;
        bool kept;
    };
    // The good blob is 4 + 8 + 48 = 60 bytes, so one case asks for 61. In the case that is not a
    // block, F0 01 announces 15 + 1 = 16 literals and then ends.
    const Case cases[] = {
        {"sound", static_cast<uint32_t>(blob.size()), Lz4Literals(blob), true},
        {"size beyond what the bytes can give", 0xFFFFFFFFu, Lz4Literals(blob), false},
        {"size larger than the data", static_cast<uint32_t>(blob.size() + 1), Lz4Literals(blob), false},
        {"not a block", static_cast<uint32_t>(blob.size()), Bytes{0xF0, 0x01}, false},
        {"size 0", 0, Lz4Literals(blob), false},
    };
    for (const Case& c : cases)
    {
        // The log is shared by the whole loop, and without clearing it an earlier case's warning
        // would count for this one.
        LoggedLines().clear();
        Shader* shader = Make();
        ReadObjectStream<StreamedReadTransfer>(*shader, StoredShader("", c.decompressedSize, c.compressed, true));
        EXPECT_EQ(!shader->GetSubProgramBlob().empty(), c.kept) << c.what;
        const bool warned = !LoggedLines().empty() && LoggedLines()[0].message.find("does not decompress") != std::string::npos;
        // A stored size of 0 means there is no blob to unpack, so the bytes are dropped without a
        // warning. The other dropped cases must warn.
        EXPECT_EQ(warned, !c.kept && c.decompressedSize != 0) << c.what;
    }
}

TEST_F(ShaderAssetTest, LoadedShaderTakesItsProgramsFromTheBlob)
{
    const std::string vertex = "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n";
    // The fragment record has an empty text. It still has to be there, because the shader text
    // asks for index 1.
    const Bytes blob = BlobOf({GlesRecord(vertex), GlesRecord("")});
    Shader* shader = Make();
    ReadObjectStream<StreamedReadTransfer>(*shader, StoredShader(kBakedText, static_cast<uint32_t>(blob.size()), Lz4Literals(blob), true));
    shader->PrepareAfterLoad();
    shader->OnAfterLoad(0);
    EXPECT_TRUE(shader->IsSupported()) << ShaderTestConsole();
    // The stored name is empty, so both names can only have come from parsing the text.
    EXPECT_EQ(shader->GetShaderName(), "Test/Baked");
    EXPECT_STREQ(shader->GetName(), "Test/Baked");
    EXPECT_TRUE(shader->GetSubProgramBlob().empty()) << "the blob lives until the parse";
    const VozoreVar::Program* program = shader->GetRuntimeShader()->GetSubShader(0).GetPass(0).GetState().GetProgram(kShaderStageVertex);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->GetVariantCount(), 1u);
    const VozoreVar::SubProgram* sub = program->GetVariant(0);
    EXPECT_EQ(sub->GetGpuProgramType(), 4);
    ASSERT_NE(sub->GetGpuProgram(), nullptr) << "the first variant is made at once";
    bool created = false;
    // Looks for a creation call that carries type 4 and the exact vertex text, whatever other
    // calls were recorded around it.
    for (const GfxCall& call : device.calls)
        if (call.slot == kGfxOpCreateGpuProgram && call.Int(0) == 4 && call.Text(1) == vertex)
            created = true;
    EXPECT_TRUE(created) << "the device received the stored program text";
}

TEST_F(ShaderAssetTest, FailedParseAndPendingResets)
{
    Shader* broken = Make();
    // The stray semicolon is the syntax error. It stands after the name, which is why the name is
    // still known and appears in the warning.
    EXPECT_FALSE(broken->SetScript("Shader \"Broken\" { ; }"));
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_EQ(broken->GetShaderName(), "Broken");
    EXPECT_NE(ShaderTestConsole().find("WARNING: Shader Unsupported: 'Broken' - Setting to default shader.\n"), std::string::npos);

    Shader* fine = Make();
    ASSERT_TRUE(fine->SetScript(R"(Shader "Fine" { SubShader { Pass {
        Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } } })"));
    // Queued twice on purpose, and the recheck list gets a null: the update has to cope with a
    // duplicate and with no shader at all.
    Shader::QueueForReset(fine);
    Shader::QueueForReset(fine);
    Shader::QueueForRecheck(nullptr);
    Shader::UpdatePendingShaders();
    EXPECT_FALSE(fine->IsSupported());
    // The pointers are compared, so a reset shader runs the one shared default and not a copy of
    // it.
    EXPECT_EQ(fine->GetRuntimeShader(), VozoreVar::GetDefaultRuntimeShader());
    // Nothing was queued since the last update. There is no expectation, only that the call
    // returns.
    Shader::UpdatePendingShaders();
}
}

TEST_F(ShaderAssetTest, ThePassCacheIsForgottenWithTheRuntimeShaderHoldingItsBindings)
{
    static const char* const kText = R"(Shader "Cached" { SubShader { Pass {
        Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } } })";
    Shader* cached = Make();
    Shader* other = Make();
    ASSERT_TRUE(cached->SetScript(kText));
    ASSERT_TRUE(other->SetScript(kText));
    ScriptingPassCache& cache = GetScriptingPassCache();
    // Any address stands for the bindings: nothing reads them here.
    static const int kBindings = 0;
    const auto* bindings = reinterpret_cast<const VertexChannelBindings*>(&kBindings);
    // The cache names `owner`; `act` runs on `cached`.
    const auto check = [&](const char* step, Shader* owner, void (*act)(Shader*), bool forgotten) {
        // The cache is filled afresh for each step, since a step that forgets it leaves nothing
        // for the next one to test.
        cache.Set(owner->GetInstanceID(), bindings);
        act(cached);
        EXPECT_EQ(cache.bindings == nullptr, forgotten) << step;
        EXPECT_EQ(cache.shaderInstanceID == 0, forgotten) << step;
    };
    check("re-parsing another shader", other, [](Shader* s) { s->SetScript(kText); }, false);
    check("re-parsing the shader", cached, [](Shader* s) { s->SetScript(kText); }, true);
    check("resetting the shader", cached, [](Shader* s) { Shader::QueueForReset(s); Shader::UpdatePendingShaders(); }, true);
    // Reset, it runs the default runtime shader, whose bindings are not its own to drop.
    ASSERT_FALSE(cached->IsSupported());
    check("re-parsing a shader on the default", cached, [](Shader* s) { s->SetScript(kText); }, false);
    // This step must come last, as the pointer is dead afterwards. The re-parse just before gave
    // the shader a runtime shader of its own again, so destroying it drops the cache.
    check("destroying the shader", cached, [](Shader* s) { DestroyObjectLowLevel(s); }, true);
    // The cache outlives the test, so it is emptied here even if an expectation above failed and
    // left the bindings in it.
    cache.Set(0, nullptr);
}

// A baked shader looks its fallback up among its stored dependencies only: without the fallback
// listed it says so and takes the default shader; listed, it takes the fallback's subshaders
// (sharing their passes); listed but unsupported, it cannot set it.
TEST_F(ShaderAssetTest, ABakedShaderFallsBackToTheShaderItsDependenciesList)
{
    Shader* fine = Make();
    ASSERT_TRUE(fine->SetScript(R"(Shader "Fine" { SubShader { Pass {
        Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } } })"));
    Shader* broken = Make();
    EXPECT_FALSE(broken->SetScript("Shader \"Broken\" { ; }"));
    // Neither text has a subshader, so whatever the shader ends up running must come from its
    // fallback or from the default.
    const std::string falls = R"(Shader "Test/Falls" { Properties { _Color ("c", Color) = (1, 1, 1, 1) } Fallback "Fine" })";
    const std::string failing = R"(Shader "Test/Fails" { Fallback "Broken" })";

    ShaderTestConsole().clear();
    Shader* shader = Make();
    ReadObjectStream<StreamedReadTransfer>(*shader, StoredShader(falls, 0, {}, true));
    shader->PrepareAfterLoad();
    shader->OnAfterLoad(0);
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_NE(ShaderTestConsole().find("Shader 'Test/Falls': fallback shader 'Fine' not found\n"), std::string::npos) << ShaderTestConsole();

    ShaderTestConsole().clear();
    PPtr<Shader> listed;
    listed.SetInstanceID(fine->GetInstanceID());
    // The dependency is added by hand after loading, and the same text is then parsed again. The
    // list is the one thing that changed between the two outcomes.
    shader->GetDependencies().push_back(listed);
    ASSERT_TRUE(shader->SetScript(falls)) << ShaderTestConsole();
    EXPECT_EQ(ShaderTestConsole().find("not found"), std::string::npos) << ShaderTestConsole();
    ASSERT_EQ(shader->GetRuntimeShader()->GetSubShaderCount(), 1);
    // Comparing addresses proves that the pass is the same object in both shaders, not an equal
    // copy.
    EXPECT_EQ(&shader->GetRuntimeShader()->GetSubShader(0).GetPass(0), &fine->GetRuntimeShader()->GetSubShader(0).GetPass(0));
    EXPECT_EQ(shader->GetShaderName(), "Test/Falls");

    ShaderTestConsole().clear();
    Shader* fails = Make();
    ReadObjectStream<StreamedReadTransfer>(*fails, StoredShader(failing, 0, {}, true));
    listed.SetInstanceID(broken->GetInstanceID());
    // Added before the load calls, because the fallback is looked up while they run.
    fails->GetDependencies().push_back(listed);
    fails->PrepareAfterLoad();
    fails->OnAfterLoad(0);
    EXPECT_FALSE(fails->IsSupported());
    EXPECT_NE(ShaderTestConsole().find("Shader 'Test/Fails': failed to set fallback shader 'Broken'\n"), std::string::npos) << ShaderTestConsole();
}
