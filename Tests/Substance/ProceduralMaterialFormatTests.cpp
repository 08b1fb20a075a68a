// The stored procedural material: its type tree, its bytes in both byte orders, what reading
// adjusts, and older stored trees.
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Serialize/ObjectStreams.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Substance/SubstanceTestSupport.h"

namespace
{
// Bytes typed field by field, little- or big-endian.
struct Stored
{
    // Checks how a procedural material is stored by comparing it with streams typed out by hand. A
    // small byte writer produces the expected stream in either byte order, with switches that
    // leave out fields as older layouts do, and the fixture builds the matching object. The tests
    // then write, read and remap that object, or read it against an edited type tree. Expected
    // stream, sample object and expected tree describe the same fields in the same order, so a
    // change to the stored layout has to be made in all of them.
    explicit Stored(bool bigEndian) : big(bigEndian) {}
    Bytes bytes;
    bool big;
    // Appends the low n bytes of v. As four bytes, 256 becomes 00 01 00 00 little-endian and 00 00
    // 01 00 big-endian.
    Stored& N(uint64_t v, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * (big ? n - 1 - i : i))));
        return *this;
    }
    Stored& W(uint32_t v) { return N(v, 4); }
    // Goes through the float's bit pattern so that it is swapped like an integer: 1.5 is
    // 0x3FC00000, stored little-endian as 00 00 C0 3F.
    Stored& F(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return W(v);
    }
    // One byte without padding; a caller whose next field is aligned adds Pad itself.
    Stored& B(bool v) { return N(v ? 1 : 0, 1); }
    // Aligns to 4 counted from the start of the stream, and adds nothing when it is already there.
    Stored& Pad()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // The length excludes the padding: "M" takes 4 + 1 + 3 = 8 bytes, an empty string just the 4
    // of its length.
    Stored& S(const std::string& s)
    {
        W(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return Pad();
    }
    // A reference is 12 bytes, a file ID and an 8-byte path ID. The samples put the instance ID in
    // the first and leave the second zero.
    Stored& Ref(uint32_t fileID) { return W(fileID).N(0, 8); }
    // A bare material named "M": no shader, keywords, tags or properties.
    Stored& MaterialPart() { return S("M").Ref(0).S("").W(5).W(0xFFFFFFFFu).W(0).W(0).W(0).W(0); }
};

// The defaults give the current layout. Each switch leaves out the bytes of one field and must go
// with a tree that lacks the same field, or what follows is read from the wrong place.
struct Parts
{
    bool withMipmaps = true;
    bool withFlags = true;
    bool withBehavior = true;
    uint32_t flags = 0x1080;
    std::string prototype = "Stone";
};

// The material of SampleMaterial() as stored.
Bytes StoredSample(bool big, const Parts& parts = Parts())
{
    // Fields are written in the order of the type tree. With the default parts, the material part
    // takes 48 bytes, then come width and height, and the flag for mip maps takes 4 with its
    // padding.
    Stored o(big);
    o.MaterialPart().W(256).W(128);
    if (parts.withMipmaps)
        o.B(true).Pad();
    o.W(1).Ref(0x2A);
    if (parts.withFlags)
        o.W(parts.flags);
    if (parts.withBehavior)
        o.W(4);
    o.Ref(0x2B);
    o.W(2);
    // "$time": a float input of two altered outputs.
    o.S("$time").S("Time").S("").S("").W(0).F(1.5f).F(0).F(0).F(0).Ref(0).W(0).W(0).W(0x11).W(0);
    // The rest of "$time": range 0 to 10, step 0.5, flags 0x8, two altered textures (5 and 9) and
    // no enumeration items.
    o.F(0).F(10).F(0.5f).W(0x8).W(2).W(5).W(9).W(0);
    // "mode": an enumeration of one item, hinted and clamped.
    o.S("mode").S("").S("").S("").W(7).F(3).F(0).F(0).F(0).Ref(0).W(4).W(1).W(0x22).W(1).S("v");
    // The rest of "mode": no range or step, flags 0x14, no altered textures, then one item with
    // the value 3 and the text "a".
    o.F(0).F(0).F(0).W(0x14).W(0).W(1).W(3).S("a");
    o.S(parts.prototype).W(42);
    // The hash is sixteen single bytes, so it is the same in both byte orders.
    for (int i = 0; i < 16; ++i)
        o.N(static_cast<uint64_t>(i), 1);
    return o.bytes;
}

// Copies a tree without the first node of the given name and without that node's children. The
// nodes form a flat list, parents before children, so the children are the nodes right after it
// with a higher level.
TypeTree WithoutNode(const TypeTree& tree, const char* name)
{
    TypeTree out;
    int skipLevel = -1;
    bool dropped = false;
    for (const TypeTreeNode& node : tree.Nodes())
    {
        // Still below the dropped node.
        if (skipLevel >= 0 && node.level > skipLevel)
            continue;
        // A node at the dropped node's level or above it ends the skipping, and is itself looked
        // at like any other.
        skipLevel = -1;
        if (!dropped && node.name == name)
        {
            skipLevel = node.level;
            dropped = true;
            continue;
        }
        out.AddNode(node);
    }
    // A name that is not in the tree fails the test here; the unchanged tree would otherwise hide
    // the mistake.
    EXPECT_TRUE(dropped) << name;
    return out;
}

class ProceduralMaterialFormatTest : public SubstanceTest
{
protected:
    // Named "M" to match the material part of the stored bytes, and the name an empty prototype
    // takes.
    ProceduralMaterial* Bare()
    {
        ProceduralMaterial* material = NewObjectWithInstanceID<ProceduralMaterial>(kMemMaterial);
        material->SetName("M");
        return material;
    }
    // The object behind StoredSample. Values not set here have to be those a new object or input
    // starts with, and the stream spells them out: the animation update rate, for one, is expected
    // there as 42.
    ProceduralMaterial* SampleMaterial()
    {
        ProceduralMaterial* material = Bare();
        material->SetSize(256, 128);
        material->GetTextures().resize(1);
        material->GetTextures()[0].SetInstanceID(0x2A);
        // The modified bit is set on purpose: writing and remapping are both expected to clear it.
        material->SetFlags(0x1080 | kProceduralModified);
        material->SetLoadingBehavior(4);
        material->GetArchive().SetInstanceID(0x2B);
        SubstanceInput time;
        time.name = "$time";
        time.label = "Time";
        time.value.scalar[0] = 1.5f;
        time.internalIdentifier = 0x11;
        time.maximum = 10;
        time.step = 0.5f;
        time.flags = 0x8;
        time.alteredTexturesUID.push_back(5);
        time.alteredTexturesUID.push_back(9);
        SubstanceInput mode;
        mode.name = "mode";
        mode.type = 7;
        mode.value.scalar[0] = 3;
        mode.internalType = 4;
        mode.internalIndex = 1;
        mode.internalIdentifier = 0x22;
        mode.componentLabels = {"v"};
        mode.flags = 0x14;
        mode.enumValues = {{3, "a"}};
        material->GetInputs() = {time, mode};
        material->GetData().prototypeName = "Stone";
        for (int i = 0; i < 16; ++i)
            material->GetData().hash.bytes[i] = static_cast<uint8_t>(i);
        return material;
    }
    // Reads bytes laid out as tree says, which may differ from the current layout; the checked
    // transfer matches the two. The tree must describe the bytes exactly, and the byte count is
    // passed as the object's size.
    void ReadAgainst(ProceduralMaterial& material, const TypeTree& tree, const Bytes& bytes)
    {
        MemoryCacheReader source(bytes.data(), bytes.size(), 16);
        CheckedReadTransfer transfer(0);
        transfer.GetCache().InitRead(source, 0, bytes.size());
        ReadObjectChecked(material, transfer, TypeTreeCursor{&tree, 0}, 0, bytes.size(), 0);
    }
    void ExpectSample(ProceduralMaterial& material)
    {
        EXPECT_EQ(material.GetWidth(), 256);
        EXPECT_EQ(material.GetHeight(), 128);
        EXPECT_TRUE(material.GetGenerateMipmaps());
        ASSERT_EQ(material.GetTextures().size(), 1u);
        EXPECT_EQ(material.GetTextures()[0].GetInstanceID(), 0x2A);
        // The modified bit of SampleMaterial does not belong here: these are the flags after a
        // read.
        EXPECT_EQ(material.GetFlags(), 0x1080u);
        EXPECT_EQ(material.GetLoadingBehavior(), 4);
        EXPECT_EQ(material.GetArchive().GetInstanceID(), 0x2B);
        ASSERT_EQ(material.GetInputs().size(), 2u);
        const SubstanceInput& time = material.GetInputs()[0];
        EXPECT_EQ(time.label, "Time");
        EXPECT_EQ(time.value.scalar[0], 1.5f);
        EXPECT_EQ(time.step, 0.5f);
        EXPECT_EQ(std::vector<uint32_t>(time.alteredTexturesUID.begin(), time.alteredTexturesUID.end()), (std::vector<uint32_t>{5, 9}));
        EXPECT_EQ(time.flags, 0x8u);
        // The second input was stored with 0x14. Reading takes away the hint bit 0x4 and adds the
        // must-apply bit 0x8, which leaves 0x18; "$time" already had 0x8 and stays as it was.
        const SubstanceInput& mode = material.GetInputs()[1];
        EXPECT_EQ(mode.internalIdentifier, 0x22u);
        EXPECT_EQ(mode.componentLabels, std::vector<std::string>{"v"});
        ASSERT_EQ(mode.enumValues.size(), 1u);
        EXPECT_EQ(mode.enumValues[0].text, "a");
        // Must-apply added, hint dropped.
        EXPECT_EQ(mode.flags, 0x18u);
        EXPECT_EQ(material.GetData().prototypeName, "Stone");
        EXPECT_EQ(material.GetAnimationUpdateRate(), 42);
        EXPECT_EQ(material.GetData().hash.bytes[15], 15);
    }
};

TEST_F(ProceduralMaterialFormatTest, TypeTreeAfterTheMaterialFields)
{
    TypeTree tree;
    GenerateTypeTree(*Bare(), tree, 0);
    EXPECT_EQ(tree[0].type, "ProceduralMaterial");
    EXPECT_EQ(tree[0].version, 3);
    typedef std::tuple<int, std::string, std::string> N;
    // The nodes below a string at the given level: an array one level down, with its size and
    // character type two levels down.
    auto str = [](int level) {
        return std::vector<N>{{level + 1, "Array", "Array"}, {level + 2, "int", "size"}, {level + 2, "char", "data"}};
    };
    std::vector<N> expected;
    auto add = [&](std::vector<N> more) { expected.insert(expected.end(), more.begin(), more.end()); };
    // A reference is a node with two children, the file ID and the path ID, which are the 12 bytes
    // Ref writes.
    auto ref = [&](int level, const char* type, const char* name) {
        add({{level, type, name}, {level + 1, "int", "m_FileID"}, {level + 1, "SInt64", "m_PathID"}});
    };
    add({{1, "int", "m_Width"}, {1, "int", "m_Height"}, {1, "bool", "m_GenerateMipmaps"}, {1, "vector", "m_Textures"}, {2, "Array", "Array"},
         {3, "int", "size"}});
    // The element of an array is a node named "data" beside "size"; a reference as element brings
    // its own two children.
    ref(3, "PPtr<ProceduralTexture>", "data");
    add({{1, "unsigned int", "m_Flags"}, {1, "int", "m_LoadingBehavior"}});
    ref(1, "PPtr<SubstanceArchive>", "m_SubstancePackage");
    add({{1, "vector", "m_Inputs"}, {2, "Array", "Array"}, {3, "int", "size"}, {3, "SubstanceInput", "data"}});
    for (const char* name : {"name", "label", "group", "visibleIf"})
    {
        add({{4, "string", name}});
        add(str(4));
    }
    add({{4, "int", "type"}, {4, "SubstanceValue", "value"}, {5, "float", "scalar[0]"}, {5, "float", "scalar[1]"}, {5, "float", "scalar[2]"},
         {5, "float", "scalar[3]"}});
    ref(5, "PPtr<Texture2D>", "texture");
    add({{4, "int", "internalType"}, {4, "unsigned int", "internalIndex"}, {4, "unsigned int", "internalIdentifier"},
         {4, "vector", "componentLabels"}, {5, "Array", "Array"}, {6, "int", "size"}, {6, "string", "data"}});
    add(str(6));
    add({{4, "float", "minimum"}, {4, "float", "maximum"}, {4, "float", "step"}, {4, "unsigned int", "flags"}, {4, "set", "alteredTexturesUID"},
         {5, "Array", "Array"}, {6, "int", "size"}, {6, "unsigned int", "data"}, {4, "vector", "enumValues"}, {5, "Array", "Array"},
         {6, "int", "size"}, {6, "SubstanceEnumItem", "data"}, {7, "int", "value"}, {7, "string", "text"}});
    add(str(7));
    add({{1, "string", "m_PrototypeName"}});
    add(str(1));
    add({{1, "int", "m_AnimationUpdateRate"}, {1, "Hash128", "m_Hash"}});
    // Each hash byte is a node of its own, named with its index.
    for (int i = 0; i < 16; ++i)
        add({{2, "UInt8", "bytes[" + std::to_string(i) + "]"}});

    std::vector<N> actual;
    bool mine = false;
    for (const TypeTreeNode& node : tree.Nodes())
    {
        // The fields of the base material come first and are passed over; from m_Width on, every
        // node is compared.
        mine = mine || node.name == "m_Width";
        if (mine)
            actual.emplace_back(node.level, node.type, node.name);
    }
    EXPECT_EQ(actual, expected);
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        if (tree[i].name == "m_GenerateMipmaps")
        {
            // The alignment mark is what stands behind the three padding bytes after the stored
            // bool.
            EXPECT_TRUE(tree[i].IsAligned());
        }
    }
}

TEST_F(ProceduralMaterialFormatTest, BytesInBothOrders)
{
    // The modified bit is written, then cleared.
    ProceduralMaterial* material = SampleMaterial();
    Parts written;
    // The first write still has the modified bit in its bytes and clears it in the object, so a
    // second write of the same object gives the plain flags. The two comparisons depend on this
    // order.
    written.flags = 0x1080 | kProceduralModified;
    EXPECT_EQ(WriteObjectStream(*material), StoredSample(false, written));
    EXPECT_EQ(material->GetFlags(), 0x1080u);
    EXPECT_EQ(WriteObjectStream(*material), StoredSample(false));

    ProceduralMaterial* native = Bare();
    ReadObjectStream<StreamedReadTransfer>(*native, StoredSample(false));
    ExpectSample(*native);
    // The big-endian stream goes through the swapping reader and must give the same object as the
    // little-endian one.
    ProceduralMaterial* swapped = Bare();
    ReadObjectStream<StreamedReadSwappedTransfer>(*swapped, StoredSample(true));
    ExpectSample(*swapped);
}

TEST_F(ProceduralMaterialFormatTest, ReadingClearsStoredOnlyBitsAndNamesThePrototype)
{
    Parts parts;
    // Neither the legacy bit nor the modified bit may survive the read, which leaves 0x1080.
    parts.flags = 0x1080 | kProceduralLegacyLoading | kProceduralModified;
    parts.prototype = "";
    ProceduralMaterial* material = Bare();
    ReadObjectStream<StreamedReadTransfer>(*material, StoredSample(false, parts));
    EXPECT_EQ(material->GetFlags(), 0x1080u);
    // The stored behaviour wins over the legacy bit, which counts only when the field is missing
    // from the tree.
    EXPECT_EQ(material->GetLoadingBehavior(), 4);
    EXPECT_EQ(material->GetData().prototypeName, "M");
    // Holds for both inputs, though they were stored differently: 0x8 has must-apply already, 0x14
    // has the hint and not must-apply.
    for (const SubstanceInput& input : material->GetInputs())
    {
        EXPECT_EQ(input.flags & kSubstanceInputMustApply, kSubstanceInputMustApply);
        EXPECT_EQ(input.flags & kSubstanceInputHint, 0u);
    }

    // An empty name is written empty, then takes the material's.
    ProceduralMaterial* unnamed = SampleMaterial();
    // The name is filled in after the bytes are made: the stream holds an empty prototype while
    // the object ends up with "M".
    unnamed->GetData().prototypeName.clear();
    Parts empty;
    empty.prototype = "";
    empty.flags = 0x1080 | kProceduralModified;
    EXPECT_EQ(WriteObjectStream(*unnamed), StoredSample(false, empty));
    EXPECT_EQ(unnamed->GetData().prototypeName, "M");
}

TEST_F(ProceduralMaterialFormatTest, OlderStoredTrees)
{
    TypeTree full;
    GenerateTypeTree(*Bare(), full, 0);

    // Version 2 kept one size.
    {
        TypeTree tree;
        const TypeTree withoutHeight = WithoutNode(full, "m_Height");
        // Taken by value, since the nodes of the source tree are constant and two of them are
        // changed here.
        for (TypeTreeNode node : withoutHeight.Nodes())
        {
            if (node.name == "Base")
                node.version = 2;
            // The one size stands where the width is now, so renaming that node and dropping the
            // height gives the older layout.
            if (node.name == "m_Width")
                node.name = "m_MaximumSize";
            tree.AddNode(node);
        }
        Bytes bytes = StoredSample(false);
        const size_t width = 48;  // after the material part
        // Takes out the height, bytes 52 to 55, to match the tree without m_Height.
        bytes.erase(bytes.begin() + width + 4, bytes.begin() + width + 8);
        // The width was 256, stored as 00 01 00 00. Setting the two low bytes gives 0A 00 00 00,
        // that is 10, which must come back as both width and height.
        bytes[width] = 10;
        bytes[width + 1] = 0;
        ProceduralMaterial* material = Bare();
        ReadAgainst(*material, tree, bytes);
        EXPECT_EQ(material->GetWidth(), 10);
        EXPECT_EQ(material->GetHeight(), 10);
        EXPECT_EQ(material->GetLoadingBehavior(), 4);
    }
    // Without m_LoadingBehavior the legacy bit decides, and is never kept.
    for (uint32_t legacy : {0u, 1u})
    {
        Parts parts;
        parts.withBehavior = false;
        // With 0x1081 stored, the behaviour becomes 1 and the flags read 0x1080; with 0x1080 the
        // behaviour is 0.
        parts.flags = 0x1080 | legacy;
        ProceduralMaterial* material = Bare();
        ReadAgainst(*material, WithoutNode(full, "m_LoadingBehavior"), StoredSample(false, parts));
        EXPECT_EQ(material->GetLoadingBehavior(), static_cast<int>(legacy));
        EXPECT_EQ(material->GetFlags(), 0x1080u);
    }
    // Without m_Flags as well: behaviour 0; without m_GenerateMipmaps: mip maps on.
    {
        Parts parts;
        parts.withBehavior = parts.withFlags = parts.withMipmaps = false;
        ProceduralMaterial* material = Bare();
        // Set beforehand to tell a kept value from a replaced one: flags missing from the tree
        // stay as they were, while the behaviour goes from 2 to 0.
        material->SetFlags(kProceduralReadable);
        material->SetLoadingBehavior(2);
        // The three nodes dropped are the three fields the parts leave out.
        TypeTree tree = WithoutNode(WithoutNode(WithoutNode(full, "m_LoadingBehavior"), "m_Flags"), "m_GenerateMipmaps");
        ReadAgainst(*material, tree, StoredSample(false, parts));
        EXPECT_EQ(material->GetLoadingBehavior(), 0);
        EXPECT_EQ(material->GetFlags(), kProceduralReadable);
        EXPECT_TRUE(material->GetGenerateMipmaps());
        // The inputs lie after the missing fields, so reading both shows that the read did not
        // lose its place.
        EXPECT_EQ(material->GetInputs().size(), 2u);
    }
}

TEST_F(ProceduralMaterialFormatTest, CountsPastTheEndStopTheRead)
{
    // The inputs' count (after the archive reference), and the second input's enumeration count.
    const size_t inputsCount = 48 + 4 + 4 + 4 + 4 + 12 + 4 + 4 + 12;
    // The inputs' count lies at byte 96: 48 for the material part, 8 for the size, 4 for mip maps,
    // 16 for the one texture and its count, 8 for flags and behaviour, 12 for the archive.
    const Bytes native = StoredSample(false), swapped = StoredSample(true);
    size_t enumCount = 0;
    for (size_t i = native.size() - 4 - 16 - 4 - 8 - 4 - 12; i > 0; --i)
    {
        // "a" as the item's text: 01 00 00 00 'a'.
        if (native[i] == 'a' && native[i - 4] == 1 && native[i - 3] == 0)
        {
            enumCount = i - 12;
            break;
        }
    }
    ASSERT_EQ(native[enumCount], 1);
    for (size_t at : {inputsCount, enumCount})
    {
        for (bool big : {false, true})
        {
            Bytes bytes = big ? swapped : native;
            // Makes the count 0x7FFFFFFF, the largest positive int, in the stream's own order: FF
            // FF FF 7F little-endian, 7F FF FF FF big-endian.
            for (int i = 0; i < 4; ++i)
                bytes[at + static_cast<size_t>(i)] = big ? (i == 0 ? 0x7F : 0xFF) : (i == 3 ? 0x7F : 0xFF);
            ProceduralMaterial* material = Bare();
            MemoryCacheReader source(bytes.data(), bytes.size(), 16);
            // The transfer is called directly, without the stream helper, so that the failure
            // state of its cache can be asked for afterwards.
            if (big)
            {
                StreamedReadSwappedTransfer reader(0);
                reader.GetCache().InitRead(source, 0, bytes.size());
                material->TransferStreamedReadSwapped(reader);
                EXPECT_TRUE(reader.GetCache().HasFailed()) << at;
            }
            else
            {
                StreamedReadTransfer reader(0);
                reader.GetCache().InitRead(source, 0, bytes.size());
                material->TransferStreamedRead(reader);
                EXPECT_TRUE(reader.GetCache().HasFailed()) << at;
            }
            // The vectors must not grow to the count that was claimed; they hold no more than the
            // intact stream does.
            EXPECT_LE(material->GetInputs().size(), 2u);
            for (const SubstanceInput& input : material->GetInputs())
                EXPECT_LE(input.enumValues.size(), 1u);
            // An object whose read was cut short must still be fit to be written.
            EXPECT_EQ(WriteObjectStream(*material).empty(), false);
        }
    }
}

TEST_F(ProceduralMaterialFormatTest, RemapPassesEveryReference)
{
    ProceduralMaterial* material = SampleMaterial();
    // Just the first input gets a texture; the second keeps 0, so an empty reference is seen to be
    // passed as well.
    material->GetInputs()[0].value.texture.SetInstanceID(0x2C);
    material->GetData().prototypeName.clear();
    struct Shift : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            seen.push_back(id);
            // 0 stands for no object and stays 0. Other IDs are moved by 0x100, so 0x2A becomes
            // 0x12A, which shows that the returned ID is stored back.
            return id == 0 ? 0 : id + 0x100;
        }
    } shift;
    RemapTransfer remap(0, true, &shift);
    material->TransferRemap(remap);
    // The shader first, then the textures, the archive and each input's texture.
    EXPECT_EQ(shift.seen, (std::vector<int32_t>{0, 0x2A, 0x2B, 0x2C, 0}));
    EXPECT_EQ(material->GetTextures()[0].GetInstanceID(), 0x12A);
    EXPECT_EQ(material->GetArchive().GetInstanceID(), 0x12B);
    // Remapping has the same side effects as writing: the modified bit is cleared and an empty
    // prototype name takes the material's.
    EXPECT_EQ(material->GetFlags() & kProceduralModified, 0u);
    EXPECT_EQ(material->GetData().prototypeName, "M");
}
}  // namespace
