// The stored material: its type tree, streamed bytes in both byte orders, reads that keep the first
// of equal names, tags interned value first, and reads against stored trees that lack fields.
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Shaders/MaterialTestSupport.h"

namespace
{
// Builds the expected stored bytes by hand, apart from the code under test. Each method returns
// the object, so a chain of calls reads in the order of the stored fields.
struct MaterialOut
{
    Bytes bytes;
    // Writes the low byte first whatever the host's byte order: 0x40000000, the float 2.0, becomes
    // 00 00 00 40.
    MaterialOut& W(uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return *this;
    }
    // Length, characters, then zeros up to a multiple of 4. The padding is measured on the whole
    // buffer, which works because what precedes a string is already aligned. "M" takes 8 bytes, an
    // empty string just the 4 of its length.
    MaterialOut& S(const std::string& s)
    {
        W(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // A null reference of 12 bytes: a 4-byte file id and an 8-byte path id.
    MaterialOut& Ref() { return W(0).W(0).W(0); }
};

// A material named "M" without shader, keywords, tags, textures or colours, and these floats.
Bytes StoredMaterial(std::initializer_list<std::pair<const char*, uint32_t>> floats, const char* keywords = "")
{
    MaterialOut o;
    // After the name, shader and keywords come lightmap flags 5, queue -1, no tags, no texture
    // environments and the float count. Float values are passed as bit patterns, 0x3F800000 for
    // 1.0.
    o.S("M").Ref().S(keywords).W(5).W(0xFFFFFFFFu).W(0).W(0).W(static_cast<uint32_t>(floats.size()));
    for (const auto& f : floats)
        o.S(f.first).W(f.second);
    // The colour count. Without it the reader would run past the end of the data.
    o.W(0);
    return o.bytes;
}

// The tree without the named node (the first of that name) and what lies under it.
TypeTree WithoutNode(const TypeTree& tree, const char* name)
{
    TypeTree out;
    // Level of the node being dropped, or -1 while nodes are being kept.
    int skipLevel = -1;
    bool dropped = false;
    for (const TypeTreeNode& node : tree.Nodes())
    {
        // Nodes come parent first, so what lies under a node is the run of deeper levels after it.
        // Dropping m_ShaderKeywords at level 1 also drops its Array at level 2 and the size and
        // data at level 3.
        if (skipLevel >= 0 && node.level > skipLevel)
            continue;
        skipLevel = -1;
        if (!dropped && node.name == name)
        {
            skipLevel = node.level;
            dropped = true;
            continue;
        }
        out.AddNode(node);
    }
    // A misspelt name would return the full tree, and the caller would then test nothing.
    EXPECT_TRUE(dropped) << name;
    return out;
}

// Reads the bytes with the layout given by the tree, not the layout of the current class. The
// bytes must therefore lack the same fields as the tree, or later fields are read from the wrong
// place.
void ReadAgainst(Material& material, const TypeTree& tree, const Bytes& bytes)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer transfer(0);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    ReadObjectChecked(material, transfer, TypeTreeCursor{&tree, 0}, 0, bytes.size(), 0);
}
}

class MaterialFormatTest : public MaterialTest
{
protected:
    // No shader is set and OnAfterLoad is not called, so the fields hold their initial values,
    // such as lightmap flags 5 and queue -1.
    Material* Bare() { return Material::CreateMaterialObject(4, kMemBaseObject); }
};

TEST_F(MaterialFormatTest, TypeTreeNodeByNode)
{
    TypeTree tree;
    GenerateTypeTree(*Bare(), tree, 0);
    // Level, type and name of one node.
    typedef std::tuple<int, std::string, std::string> N;
    // The three nodes under a string that itself sits at the given level: for level 1, an Array at
    // 2, then size and data at 3. They must be added right after their string, since the tree
    // lists children directly behind the parent.
    auto str = [](int level) {
        return std::vector<N>{{level + 1, "Array", "Array"}, {level + 2, "int", "size"}, {level + 2, "char", "data"}};
    };
    std::vector<N> expected = {{0, "Material", "Base"}, {1, "string", "m_Name"}};
    auto add = [&](std::vector<N> more) { expected.insert(expected.end(), more.begin(), more.end()); };
    add(str(1));
    add({{1, "PPtr<Shader>", "m_Shader"}, {2, "int", "m_FileID"}, {2, "SInt64", "m_PathID"}, {1, "string", "m_ShaderKeywords"}});
    add(str(1));
    add({{1, "unsigned int", "m_LightmapFlags"}, {1, "int", "m_CustomRenderQueue"}, {1, "map", "stringTagMap"}, {2, "Array", "Array"},
         {3, "int", "size"}, {3, "pair", "data"}, {4, "string", "first"}});
    add(str(4));
    add({{4, "string", "second"}});
    add(str(4));
    add({{1, "PalvoPropertySheet", "m_SavedProperties"}, {2, "map", "m_TexEnvs"}, {3, "Array", "Array"}, {4, "int", "size"},
         {4, "pair", "data"}, {5, "FastPropertyName", "first"}, {6, "string", "name"}});
    add(str(6));
    add({{5, "PalvoTexEnv", "second"}, {6, "PPtr<Texture>", "m_Texture"}, {7, "int", "m_FileID"}, {7, "SInt64", "m_PathID"},
         {6, "Vector2f", "m_Scale"}, {7, "float", "x"}, {7, "float", "y"}, {6, "Vector2f", "m_Offset"}, {7, "float", "x"}, {7, "float", "y"}});
    // The two maps have the same shape up to the value: one float leaf, or a colour with four
    // floats under it.
    for (const char* map : {"m_Floats", "m_Colors"})
    {
        add({{2, "map", map}, {3, "Array", "Array"}, {4, "int", "size"}, {4, "pair", "data"}, {5, "FastPropertyName", "first"}, {6, "string", "name"}});
        add(str(6));
        // Compares the characters, because equal string literals need not share an address.
        if (std::strcmp(map, "m_Floats") == 0)
            add({{5, "float", "second"}});
        else
            add({{5, "ColorRGBA", "second"}, {6, "float", "r"}, {6, "float", "g"}, {6, "float", "b"}, {6, "float", "a"}});
    }
    std::vector<N> actual;
    for (const TypeTreeNode& node : tree.Nodes())
        actual.emplace_back(node.level, node.type, node.name);
    EXPECT_EQ(actual, expected);

    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& node = tree[i];
        // The root is at version 6 and the property sheet at 2. A change to either layout version
        // has to be made here too.
        const int version = node.name == "Base" ? 6 : node.name == "m_SavedProperties" ? 2 : 1;
        EXPECT_EQ(node.version, version) << node.name;
        if (node.type == "Vector2f" || node.type == "ColorRGBA")
        {
            EXPECT_EQ(node.metaFlags, 0x200000u) << node.name;
        }
        if (node.type == "map")
        {
            // Declared 0; the builder adds only the bit that says a child aligns.
            EXPECT_EQ(tree[tree.FirstChild(i)].metaFlags & ~0x8000u, 0u) << node.name;
        }
        // The flag sits on the string's first child, its Array node, not on the string node.
        if (node.type == "string")
        {
            EXPECT_EQ(tree[tree.FirstChild(i)].metaFlags & 1u, 1u) << node.name;
        }
    }
}

TEST_F(MaterialFormatTest, SmallMaterialBytes)
{
    Material* material = Bare();
    material->SetName("M");
    // B gets the smaller id, yet A is written first.
    const int32_t b = Id("B"), a = Id("A");
    // Guards the setup: if A had the smaller id, order by id and order by name would agree, and
    // the bytes could not tell which one the writer uses.
    ASSERT_LT(b, a);
    material->GetSavedPropertiesForWriting().m_Floats[b] = 1.0f;
    material->GetSavedPropertiesForWriting().m_Floats[a] = 2.0f;
    const Bytes expected = {
        0x01, 0x00, 0x00, 0x00, 'M', 0x00, 0x00, 0x00,  // name
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // shader (file, path)
        0x00, 0x00, 0x00, 0x00,  // keywords: length 0, no padding
        0x05, 0x00, 0x00, 0x00,  // lightmap flags
        0xFF, 0xFF, 0xFF, 0xFF,  // custom queue -1
        0x00, 0x00, 0x00, 0x00,  // tags
        0x00, 0x00, 0x00, 0x00,  // texture environments
        0x02, 0x00, 0x00, 0x00,  // floats
        0x01, 0x00, 0x00, 0x00, 'A', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,  // A = 2
        0x01, 0x00, 0x00, 0x00, 'B', 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // B = 1
        0x00, 0x00, 0x00, 0x00,  // colours
    };
    EXPECT_EQ(WriteObjectStream(*material), expected);
    // Checks the helper against the bytes spelled out above, so the later tests can build on it.
    EXPECT_EQ(StoredMaterial({{"A", 0x40000000u}, {"B", 0x3F800000u}}), expected);

    // The big-endian twin reads back the same material.
    const Bytes swapped = SwapFields(expected, {4, 1, 1, 1, 1, 4, 8, 4, 4, 4, 4, 4, 4, 4, 1, 1, 1, 1, 4, 4, 1, 1, 1, 1, 4, 4});
    Material* back = Bare();
    ReadObjectStream<StreamedReadSwappedTransfer>(*back, swapped);
    EXPECT_STREQ(back->GetName(), "M");
    EXPECT_EQ(back->GetLightmapFlags(), 5u);
    EXPECT_EQ(back->GetCustomRenderQueue(), -1);
    EXPECT_EQ(back->GetSavedProperties().m_Floats, material->GetSavedProperties().m_Floats);
}

TEST_F(MaterialFormatTest, ReadingKeepsTheFirstOfEqualNamesAndRoundTripsLightmapFlags)
{
    Material* material = Bare();
    // The same name with 1.0 and then 2.0. Plain assignment into the map would leave 2.0, so the
    // expected 1.0 shows that the second entry is dropped.
    ReadObjectStream<StreamedReadTransfer>(*material, StoredMaterial({{"_Dup", 0x3F800000u}, {"_Dup", 0x40000000u}}));
    ASSERT_EQ(material->GetSavedProperties().m_Floats.size(), 1u);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Id("_Dup")), 1.0f);

    material->SetLightmapFlags(0xA5u);
    const Bytes written = WriteObjectStream(*material);
    Material* back = Bare();
    ReadObjectStream<StreamedReadTransfer>(*back, written);
    EXPECT_EQ(back->GetLightmapFlags(), 0xA5u);
}

TEST_F(MaterialFormatTest, StoredTagBecomesOneEntryWithTheValueInternedFirst)
{
    MaterialOut o;
    // Two tags with the same name; the second value, "Ignored", must not replace the first.
    o.S("M").Ref().S("").W(5).W(0xFFFFFFFFu).W(2).S("TagNameNew").S("TagValueNew").S("TagNameNew").S("Ignored").W(0).W(0).W(0);
    Material* material = Bare();
    ReadObjectStream<StreamedReadTransfer>(*material, o.bytes);
    // Looked up after the read on purpose. Had the read not interned the two strings, this line
    // would give the name the smaller id and the comparison below would fail.
    const int32_t name = VozoreVar::GetShaderTagID("TagNameNew");
    const int32_t value = VozoreVar::GetShaderTagID("TagValueNew");
    EXPECT_LT(value, name);
    ASSERT_EQ(material->GetTagMap().size(), 1u);
    EXPECT_EQ(material->GetTag(name), value);
    // A tag that is not in the map gives -1.
    EXPECT_EQ(material->GetTag(VozoreVar::GetShaderTagID("Ignored")), -1);

    // Written back as strings, the name first.
    const Bytes written = WriteObjectStream(*material);
    MaterialOut expected;
    expected.S("M").Ref().S("").W(5).W(0xFFFFFFFFu).W(1).S("TagNameNew").S("TagValueNew").W(0).W(0).W(0);
    EXPECT_EQ(written, expected.bytes);
}

TEST_F(MaterialFormatTest, UnbuiltMaterialWritesItsShaderDefaultsTheSameEachTime)
{
    Material* material = Material::CreateMaterial(MakeShader(kMaterialTestShader), 0);
    // Both the saved sheet and the built properties are emptied, so the values written next have
    // to come from the shader.
    material->GetSavedPropertiesForWriting().Clear();
    material->ClearProperties();
    const Bytes first = WriteObjectStream(*material);
    // Writing also fills the saved sheet from the shader's defaults, so it changes the material's
    // state.
    EXPECT_EQ(material->GetSavedProperties().m_Floats.size(), 3u);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.size(), 1u);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.size(), 1u);
    // This write starts from a filled sheet, the first from an empty one; the bytes must not
    // differ.
    EXPECT_EQ(WriteObjectStream(*material), first);
}

TEST_F(MaterialFormatTest, StoredTreeLackingFieldsKeepsDefaults)
{
    TypeTree full;
    GenerateTypeTree(*Bare(), full, 0);
    const Bytes bytes = StoredMaterial({{"_F", 0x40000000u}}, "KW_X");

    // Without keywords and the queue: both keep their values; the rest is read.
    {
        TypeTree tree = WithoutNode(WithoutNode(full, "m_ShaderKeywords"), "m_CustomRenderQueue");
        MaterialOut o;
        // Flags 7, no tags, no texture environments, one float, no colours. The keyword string and
        // the queue are left out, as in the tree.
        o.S("M").Ref().W(7).W(0).W(0).W(1).S("_F").W(0x40000000u).W(0);
        Material* material = Bare();
        // Set before the read, so a kept value can be told from one reset to -1.
        material->SetCustomRenderQueue(2500);
        ReadAgainst(*material, tree, o.bytes);
        EXPECT_STREQ(material->GetName(), "M");
        EXPECT_EQ(material->GetShaderKeywords(), "");
        EXPECT_EQ(material->GetCustomRenderQueue(), 2500);
        EXPECT_EQ(material->GetLightmapFlags(), 7u);
        EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Id("_F")), 2.0f);
    }
    // A map whose "Array" is not stored keeps its entries.
    {
        TypeTree tree = WithoutNode(full, "m_Floats");
        MaterialOut o;
        // The three zeros count tags, texture environments and colours; there is no float count,
        // because the tree has no m_Floats.
        o.S("M").Ref().S("KW_X").W(5).W(0xFFFFFFFFu).W(0).W(0).W(0);
        Material* material = Bare();
        material->GetSavedPropertiesForWriting().m_Floats[Id("_Kept")] = 4.0f;
        ReadAgainst(*material, tree, o.bytes);
        EXPECT_EQ(material->GetShaderKeywords(), "KW_X");
        EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Id("_Kept")), 4.0f);
    }
    // Elements without "second": the first reads 0, later ones keep the previous value.
    {
        TypeTree withoutFloatValue;
        // The name "second" also occurs in the tag, texture and colour maps, so nodes are dropped
        // just between m_Floats and m_Colors.
        bool inFloats = false;
        for (const TypeTreeNode& node : full.Nodes())
        {
            if (node.name == "m_Floats")
                inFloats = true;
            else if (node.name == "m_Colors")
                inFloats = false;
            // A float value has no nodes under it, so dropping this one node is enough.
            if (inFloats && node.name == "second")
                continue;
            withoutFloatValue.AddNode(node);
        }
        MaterialOut o;
        // Two float elements that consist of their names alone.
        o.S("M").Ref().S("").W(5).W(0xFFFFFFFFu).W(0).W(0).W(2).S("_P").S("_Q").W(0);
        Material* material = Bare();
        ReadAgainst(*material, withoutFloatValue, o.bytes);
        EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Id("_P")), 0.0f);
        EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Id("_Q")), 0.0f);
    }
    // Texture environments without "m_Scale" start at (1, 1); colours without "second" at (0, 0, 0, 0).
    {
        TypeTree tree;
        // Not reset once set, because m_Colors is the last map in the tree.
        bool inColors = false;
        int skipLevel = -1;
        for (const TypeTreeNode& node : full.Nodes())
        {
            if (skipLevel >= 0 && node.level > skipLevel)
                continue;
            skipLevel = -1;
            if (node.name == "m_Colors")
                inColors = true;
            if (node.name == "m_Scale" || (inColors && node.name == "second"))
            {
                // Both dropped nodes have children, x and y or the four colour parts, which must
                // go with them.
                skipLevel = node.level;
                continue;
            }
            TypeTreeNode kept = node;
            // The node's size must match what is stored: 12 bytes of reference and 8 of offset,
            // without the 8 of the scale.
            if (kept.type == "PalvoTexEnv")
                kept.byteSize = 20;  // the reference and the offset
            tree.AddNode(kept);
        }
        MaterialOut o;
        // The texture environment holds a null reference and then the offset, 0x3F000000 for 0.5
        // and 0x3E800000 for 0.25. The colour at the end is a name with no value.
        o.S("M").Ref().S("").W(5).W(0xFFFFFFFFu).W(0).W(1).S("_T").Ref().W(0x3F000000u).W(0x3E800000u).W(0).W(1).S("_C");
        Material* material = Bare();
        ReadAgainst(*material, tree, o.bytes);
        const PalvoTexEnv& env = material->GetSavedProperties().m_TexEnvs.at(Id("_T"));
        EXPECT_EQ(env.m_Scale, Vector2f(1.0f, 1.0f));
        EXPECT_EQ(env.m_Offset, Vector2f(0.5f, 0.25f));
        EXPECT_EQ(material->GetSavedProperties().m_Colors.at(Id("_C")), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    }
    // The whole tree reads the stored bytes as the streamed reader does.
    Material* material = Bare();
    ReadAgainst(*material, full, bytes);
    EXPECT_EQ(material->GetShaderKeywords(), "KW_X");
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Id("_F")), 2.0f);
}

TEST_F(MaterialFormatTest, DamagedStoredMaterials)
{
    // A float count beyond the data: the read is marked corrupt and nothing is allocated for it.
    {
        MaterialOut o;
        // Claims 268435456 floats although the data ends right after the count.
        o.S("M").Ref().S("").W(5).W(0xFFFFFFFFu).W(0).W(0).W(0x10000000u);
        MemoryCacheReader source(o.bytes.data(), o.bytes.size(), 16);
        StreamedReadTransfer reader(0);
        // The reader is set up by hand because its cache is asked afterwards whether the read
        // failed.
        reader.GetCache().InitRead(source, 0, o.bytes.size());
        Material* material = Bare();
        material->TransferStreamedRead(reader);
        EXPECT_TRUE(reader.GetCache().HasFailed());
        EXPECT_TRUE(material->GetSavedProperties().m_Floats.empty());
    }
    // 200 keywords: the table's 128 places fill, every later name is ignored with its message,
    // logged once however often the material is loaded.
    {
        std::string keywords;
        // Names KW_MANY_1000 to KW_MANY_1199, joined by single spaces; the stored string must come
        // back unchanged at the end.
        for (int i = 0; i < 200; ++i)
            keywords += (i == 0 ? "" : " ") + std::string("KW_MANY_") + std::to_string(1000 + i);
        MaterialOut o;
        o.S("M").Ref().S(keywords).W(5).W(0xFFFFFFFFu).W(0).W(0).W(0).W(0);
        Material* material = Bare();
        ReadObjectStream<StreamedReadTransfer>(*material, o.bytes);
        // Other code may already have registered keywords, so the room left is measured, not
        // assumed to be 128. It is taken before OnAfterLoad, which registers the names.
        const int free = kMaxShaderKeywords - GetShaderKeywordCount();
        ASSERT_GT(free, 0);
        auto overflowMessages = [] {
            // rfind with position 0 matches at the start of the line alone, so it serves as a
            // prefix test.
            int messages = 0;
            for (const std::string& e : LoggedErrors())
                messages += e.rfind("Maximum number (128) of shader keywords exceeded", 0) == 0 ? 1 : 0;
            return messages;
        };
        LoggedLines().clear();
        material->OnAfterLoad(0);
        EXPECT_EQ(GetShaderKeywordCount(), kMaxShaderKeywords);
        // With 120 places free, for example, the first 120 names are enabled and the other 80 give
        // one message each.
        EXPECT_EQ(material->GetShaderKeywordSet().Count(), free) << "from the first name past the table on, nothing is enabled";
        EXPECT_TRUE(material->GetShaderKeywordSet().IsEnabled(GetShaderKeywordIndex("KW_MANY_1000")));
        EXPECT_EQ(overflowMessages(), 200 - free);
        // Emptied so that the count below covers the second load alone, which must add no message.
        LoggedLines().clear();
        material->OnAfterLoad(0);
        EXPECT_EQ(overflowMessages(), 0);
        EXPECT_EQ(material->GetShaderKeywords(), keywords) << "the stored names stay as they were";
    }
    // A shader reference that resolves to nothing draws with the error shader.
    {
        Shader* error = InstallErrorShader();
        MaterialOut o;
        // The reference has file id 12345 and path 0, which no object here answers to.
        o.S("M").W(12345).W(0).W(0).S("").W(5).W(0xFFFFFFFFu).W(0).W(0).W(0).W(0);
        Material* material = Bare();
        ReadObjectStream<StreamedReadTransfer>(*material, o.bytes);
        material->OnAfterLoad(0);
        // The unresolved id is kept although drawing uses the error shader; the single pass
        // counted below is that shader's.
        EXPECT_EQ(material->GetShaderInstanceID(), 12345);
        EXPECT_EQ(material->GetShader(), error);
        EXPECT_TRUE(material->IsPropertiesBuilt());
        EXPECT_EQ(material->GetPassCount(), 1);
    }
}
