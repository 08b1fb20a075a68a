// The script mapper: shaders by name, hidden duplicates, the old-name table, its stored form and
// the dependency lookups of shader texts.
#include <tuple>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderConversion.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Shaders/MaterialTestSupport.h"

namespace
{
// Gives each test a new script mapper and installs it as the manager, which is where the static
// FindShader looks; FindShaderByName asks one given mapper instead. Shaders are registered under a
// name, and a lookup tries that name first and then its replacement from the old-name table. The
// later tests write the mapper out, compare the bytes one by one and read them back into a second
// mapper. Equal names are ordered by object reference, so the order in which a test creates its
// shaders matters.
class ScriptMapperTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        mapper = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
        SetManagerByIndex(kScriptMapper, mapper);
    }
    void TearDown() override
    {
        // The slot is emptied before the base class takes the object model down, so nothing can
        // reach the mapper through it from then on.
        SetManagerByIndex(kScriptMapper, nullptr);
        MaterialTest::TearDown();
    }
    // Only the mapper learns the name. The shader gets no text, so a successful lookup proves the
    // map was used and not a name kept in the shader.
    Shader* Registered(const std::string& name, int hideFlags = 0)
    {
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        shader->SetHideFlags(hideFlags);
        mapper->GetShaders().Add(shader->GetInstanceID(), name);
        return shader;
    }
    ScriptMapper* mapper = nullptr;
};

// Old built-in names whose current name is not "Legacy Shaders/" and the old name.
const std::pair<const char*, const char*> kRenamed[] = {
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// For these the current name is "Legacy Shaders/" followed by the old one, so "Decal" becomes
// "Legacy Shaders/Decal". They are kept apart from the pairs above because the second half can be
// computed.
const char* const kLegacy[] = {
    "Diffuse", "Bumped Specular", "Bumped Diffuse", "VertexLit", "Parallax Specular", "Parallax Diffuse", "Specular", "Diffuse Detail",
    "Decal", "Reflective/Bumped Diffuse", "Reflective/VertexLit", "Reflective/Parallax Specular", "Reflective/Parallax Diffuse",
    "Reflective/Specular", "Reflective/Diffuse", "Reflective/Bumped VertexLit", "Reflective/Bumped Specular", "Reflective/Bumped Unlit",
    "Self-Illumin/Bumped Diffuse", "Self-Illumin/Parallax Specular", "Self-Illumin/Parallax Diffuse", "Self-Illumin/Specular",
    "Self-Illumin/Diffuse", "Self-Illumin/Bumped Specular", "Self-Illumin/VertexLit", "Transparent/Bumped Diffuse", "Transparent/VertexLit",
    "Transparent/Parallax Specular", "Transparent/Parallax Diffuse", "Transparent/Specular", "Transparent/Diffuse",
    "Transparent/Bumped Specular", "Transparent/Cutout/VertexLit", "Transparent/Cutout/Soft Edge Unlit", "Transparent/Cutout/Specular",
    "Transparent/Cutout/Diffuse", "Transparent/Cutout/Bumped Specular", "Transparent/Cutout/Bumped Diffuse", "Lightmapped/VertexLit",
    "Lightmapped/Diffuse", "Lightmapped/Specular", "Lightmapped/Bumped Diffuse", "Lightmapped/Bumped Specular", "Diffuse Fast",
};
}

TEST_F(ScriptMapperTest, NamesResolveDirectlyThenThroughTheOldNameTable)
{
    Shader* legacyDiffuse = Registered("Legacy Shaders/Diffuse");
    // "Diffuse" itself is not registered yet, so the answer comes through the table, from "Legacy
    // Shaders/Diffuse".
    EXPECT_EQ(ScriptMapper::FindShader("Diffuse"), legacyDiffuse);
    Shader* specular = Registered("Legacy Shaders/Specular");
    EXPECT_EQ(ScriptMapper::FindShader(" Glossy"), specular);
    EXPECT_EQ(ScriptMapper::FindShader("Glossy"), nullptr) << "the leading space is part of the old name";
    EXPECT_EQ(ScriptMapper::FindShader("Nothing"), nullptr);

    // A current name that resolves never reaches the table.
    Shader* diffuse = Registered("Diffuse");
    // The same call as at the start now gives another shader, because a direct match wins over the
    // table entry.
    EXPECT_EQ(ScriptMapper::FindShader("Diffuse"), diffuse);
}

TEST_F(ScriptMapperTest, HiddenDuplicatesLoseToTheFirst)
{
    // Equal names follow ascending references; run-time ids count down, so the later made is first.
    Shader* hidden = Registered("Dup", 61);
    Shader* first = Registered("Dup");
    // Both lookups below rest on this order, so the test stops here if ids are ever handed out
    // differently.
    ASSERT_LT(first->GetInstanceID(), hidden->GetInstanceID());
    EXPECT_EQ(ScriptMapper::FindShader("Dup"), first);
    hidden->SetHideFlags(0);
    // With its flags cleared the later entry of the two wins. Among visible duplicates the last in
    // order is therefore the answer, and hiding an entry keeps it from replacing an earlier one.
    EXPECT_EQ(ScriptMapper::FindShader("Dup"), hidden);

    // A reference that no longer resolves is skipped.
    DestroyObjectLowLevel(hidden);
    EXPECT_EQ(ScriptMapper::FindShader("Dup"), first);
}

TEST_F(ScriptMapperTest, EveryOldNameFindsItsCurrentShader)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const char* name : kLegacy)
        rows.emplace_back(name, std::string("Legacy Shaders/") + name);
    for (const auto& row : kRenamed)
        rows.emplace_back(row.first, row.second);
    // 44 plain names and 34 pairs make 78. Checked against the table's own count as well, so a row
    // added there without a row here fails the test.
    ASSERT_EQ(rows.size(), 78u);
    ASSERT_EQ(ScriptMapper::GetOldNameCount(), 78);
    // Several old names lead to one shader: " Glossy" and "Specular" both give "Legacy
    // Shaders/Specular". Each current name is registered once, since a second shader of that name
    // would compete with the first and the expected pointer would be in doubt.
    std::map<std::string, Shader*> current;
    for (const auto& row : rows)
        if (current.count(row.second) == 0)
            current[row.second] = Registered(row.second);
    // None of the old names is itself registered here, so every lookup has to go through the
    // table. All shaders are in place before the first one is made.
    for (const auto& row : rows)
        EXPECT_EQ(ScriptMapper::FindShader(row.first), current[row.second]) << "'" << row.first << "'";
}

TEST_F(ScriptMapperTest, StoredFormAndTheUnpreloadedOption)
{
    Shader* b = Registered("B");
    Shader* a = Registered("A");
    // A is made second but gets the lower id, so the stored order is the reverse of the order of
    // registration.
    ASSERT_GT(b->GetInstanceID(), a->GetInstanceID()) << "run-time ids count down";
    // Writes the lowest byte first, so the count 2 becomes 2, 0, 0, 0.
    auto word = [](Bytes& out, uint32_t w) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    };
    // Ascending references: A's first; without a file the reference is (instance id, 0).
    Bytes expected;
    word(expected, 2);
    // Each entry takes 20 bytes: the instance id, two zero words that form the 64-bit path id, the
    // name's length 1, its one letter and three bytes that pad the string to a multiple of four.
    for (Shader* s : {a, b})
    {
        word(expected, static_cast<uint32_t>(s->GetInstanceID()));
        word(expected, 0);
        word(expected, 0);
        word(expected, 1);
        expected.push_back(s == a ? 'A' : 'B');
        expected.insert(expected.end(), {0, 0, 0});
    }
    // The flag is one byte, so the whole stream is 4 + 2 * 20 + 1 = 45 bytes long.
    expected.push_back(0);  // not preloaded, no padding
    EXPECT_EQ(WriteObjectStream(*mapper), expected);

    ScriptMapper* read = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
    ReadObjectStream<StreamedReadTransfer>(*read, expected);
    // Asks the mapper just read; the static FindShader would ask the installed one and prove
    // nothing about the read.
    EXPECT_EQ(read->FindShaderByName("A"), a);
    EXPECT_EQ(read->FindShaderByName("B"), b);

    // With the option and not preloaded, only the flag is stored and read.
    EXPECT_EQ(WriteObjectStream(*mapper, ScriptMapper::kSkipUnpreloadedShaders), Bytes{0});
    ScriptMapper* skipped = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
    // The single zero byte is the complete stream. The reader needs the same option as the writer,
    // or it would look for a shader count first.
    ReadObjectStream<StreamedReadTransfer>(*skipped, Bytes{0}, ScriptMapper::kSkipUnpreloadedShaders);
    EXPECT_TRUE(skipped->GetShaders().GetNameToObject().empty());
    // From here the static lookups see an empty mapper. "Diffuse" still has a row in the table,
    // but the current name it leads to is not registered, so the result is null and not an error.
    SetManagerByIndex(kScriptMapper, skipped);
    EXPECT_EQ(ScriptMapper::FindShader("A"), nullptr);
    EXPECT_EQ(ScriptMapper::FindShader("Diffuse"), nullptr);
}

TEST_F(ScriptMapperTest, DependencyShadersJoinTheListOnce)
{
    Shader* dependency = MakeShader(R"(Shader "Legacy Shaders/Diffuse" { SubShader { Pass {
        Program "vp" { SubProgram "gles3 " { "void main() {}" } }
        Program "fp" { SubProgram "gles3 " { "" } } } } })");
    mapper->GetShaders().Add(dependency->GetInstanceID(), "Legacy Shaders/Diffuse");
    // Set so that the last check can tell whether a lookup leaves the caller's current shader name
    // as it was.
    VozoreVar::SetCurrentShaderName("Caller");
    std::vector<int32_t> list;
    EXPECT_EQ(FindDependencyShader("Legacy Shaders/Diffuse", list, false), dependency);
    // The old name leads to the shader already in the list, so its id is not appended again.
    EXPECT_EQ(FindDependencyShader("Diffuse", list, false), dependency);
    EXPECT_EQ(list, std::vector<int32_t>{dependency->GetInstanceID()});
    EXPECT_EQ(VozoreVar::GetCurrentShaderName(), "Caller");

    // The list alone, old names through the table; nothing is appended.
    std::vector<int32_t> baked{dependency->GetInstanceID()};
    EXPECT_EQ(FindDependencyShader("Diffuse", baked, true), dependency);
    // The list holds only "Legacy Shaders/Diffuse", so the current name for "Specular" matches
    // nothing in it.
    EXPECT_EQ(FindDependencyShader("Specular", baked, true), nullptr);
    EXPECT_EQ(baked.size(), 1u);
}

TEST_F(ScriptMapperTest, TypeTreeAndTheSwappedRead)
{
    TypeTree tree;
    GenerateTypeTree(*mapper, tree, 0);
    typedef std::tuple<int, std::string, std::string> N;
    // Nodes are listed parent first, and the number is the depth. The map is an array of pairs,
    // each a reference (file id and 64-bit path id) followed by a string, which is again an array
    // with a size. The positions count below: 3 is the map's Array and 13 the preload flag.
    const std::vector<N> expected = {
        {0, "ScriptMapper", "Base"},   {1, "NameToObjectMap", "m_Shaders"}, {2, "map", "m_ObjectToName"}, {3, "Array", "Array"},
        {4, "int", "size"},            {4, "pair", "data"},                 {5, "PPtr<Shader>", "first"},    {6, "int", "m_FileID"},
        {6, "SInt64", "m_PathID"},     {5, "string", "second"},             {6, "Array", "Array"},           {7, "int", "size"},
        {7, "char", "data"},           {1, "bool", "m_PreloadShaders"},
    };
    std::vector<N> actual;
    for (const TypeTreeNode& node : tree.Nodes())
        actual.emplace_back(node.level, node.type, node.name);
    EXPECT_EQ(actual, expected);
    // Bit 0x8000 is masked off, so the check holds whether or not it is set.
    EXPECT_EQ(tree[3].metaFlags & ~0x8000u, 0u) << "the map's Array is declared 0";
    EXPECT_EQ(tree[13].byteSize, 1);

    // One entry, big-endian: count, file index, path id, name "A", then the flag.
    Shader* a = Registered("A");
    const uint32_t id = static_cast<uint32_t>(a->GetInstanceID());
    Bytes swapped = {0, 0, 0, 1};
    // Highest byte first, the opposite of the word helper in the stored-form test.
    for (int i = 3; i >= 0; --i)
        swapped.push_back(static_cast<uint8_t>(id >> (8 * i)));
    // Eight bytes of path id, the length 1 with its low byte last, the letter with three bytes of
    // padding, and the flag, this time 1. Swapping applies to the numbers; the letter and the flag
    // are single bytes and read the same either way.
    swapped.insert(swapped.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0, 0, 0, 1});
    ScriptMapper* read = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
    ReadObjectStream<StreamedReadSwappedTransfer>(*read, swapped);
    EXPECT_TRUE(read->GetPreloadShaders());
    EXPECT_EQ(read->FindShaderByName("A"), a);
}
