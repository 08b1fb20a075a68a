/*
 * Checks how type trees are stored: the common name buffer, interning of names, both stored forms,
 * comparison of trees and lookup by path. Input bytes are composed by hand with small append
 * helpers, then Read passes them to ReadTypeTree and reports success and the bytes consumed. File
 * version 15 is read here in the flat binary form, while versions 2, 3, 5, 9 and 11 use the
 * recursive form, whose fields differ by version. Changing a layout means changing the builder and
 * the byte counts expected from it together.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/SharedString.h"
#include "Runtime/Serialize/CommonStringBuffer.h"
#include "Runtime/Serialize/TypeTreeStorage.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
struct CommonName
{
    // Byte position of the name's first character. Each offset is the previous one plus that
    // name's length and its terminator: "AABB" at 0 takes 4 + 1 bytes, so the next name starts at
    // 5.
    uint32_t offset;
    const char* name;
};
// Every name with its offset, as stored trees refer to them.
const CommonName kCommonNames[] = {
    {0, "AABB"},
    {5, "AnimationClip"},
    {19, "AnimationCurve"},
    {34, "AnimationState"},
    {49, "Array"},
    {55, "Base"},
    {60, "BitField"},
    {69, "bitset"},
    {76, "bool"},
    {81, "char"},
    {86, "ColorRGBA"},
    {96, "Component"},
    {106, "data"},
    {111, "deque"},
    {117, "double"},
    {124, "dynamic_array"},
    {138, "FastPropertyName"},
    {155, "first"},
    {161, "float"},
    {167, "Font"},
    {172, "GameObject"},
    {183, "Generic Mono"},
    {196, "GradientNEW"},
    {208, "GUID"},
    {213, "GUIStyle"},
    {222, "int"},
    {226, "list"},
    {231, "long long"},
    {241, "map"},
    {245, "Matrix4x4f"},
    {256, "MdFour"},
    {263, "MonoBehaviour"},
    {277, "MonoScript"},
    {288, "m_ByteSize"},
    {299, "m_Curve"},
    {307, "m_EditorClassIdentifier"},
    {331, "m_EditorHideFlags"},
    {349, "m_Enabled"},
    {359, "m_ExtensionPtr"},
    {374, "m_GameObject"},
    {387, "m_Index"},
    {395, "m_IsArray"},
    {405, "m_IsStatic"},
    {416, "m_MetaFlag"},
    {427, "m_Name"},
    {434, "m_ObjectHideFlags"},
    {452, "m_PrefabInternal"},
    {469, "m_PrefabParentObject"},
    {490, "m_Script"},
    {499, "m_StaticEditorFlags"},
    {519, "m_Type"},
    {526, "m_Version"},
    {536, "Object"},
    {543, "pair"},
    {548, "PPtr<Component>"},
    {564, "PPtr<GameObject>"},
    {581, "PPtr<Material>"},
    {596, "PPtr<MonoBehaviour>"},
    {616, "PPtr<MonoScript>"},
    {633, "PPtr<Object>"},
    {646, "PPtr<Prefab>"},
    {659, "PPtr<Sprite>"},
    {672, "PPtr<TextAsset>"},
    {688, "PPtr<Texture>"},
    {702, "PPtr<Texture2D>"},
    {718, "PPtr<Transform>"},
    {734, "Prefab"},
    {741, "Quaternionf"},
    {753, "Rectf"},
    {759, "RectInt"},
    {767, "RectOffset"},
    {778, "second"},
    {785, "set"},
    {789, "short"},
    {795, "size"},
    {800, "SInt16"},
    {807, "SInt32"},
    {814, "SInt64"},
    {821, "SInt8"},
    {827, "staticvector"},
    {840, "string"},
    {847, "TextAsset"},
    {857, "TextMesh"},
    {866, "Texture"},
    {874, "Texture2D"},
    {884, "Transform"},
    {894, "TypelessData"},
    {907, "UInt16"},
    {914, "UInt32"},
    {921, "UInt64"},
    {928, "UInt8"},
    {934, "unsigned int"},
    {947, "unsigned long long"},
    {966, "unsigned short"},
    {981, "vector"},
    {988, "Vector2f"},
    {997, "Vector3f"},
    {1006, "Vector4f"},
    {1015, "m_ScriptingClassIdentifier"}};

// Appends little- or big-endian 32-bit values.
void Put32(Bytes& out, uint32_t value, bool big = false)
{
    // Big-endian output starts with the top byte. The value 0x4000 becomes 00 00 40 00 in big
    // order and 00 40 00 00 in little order.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (big ? 24 - 8 * i : 8 * i)));
}
void PutText(Bytes& out, const char* text)
{
    // The + 1 copies the terminator as well, since a stored name carries no length. "Rec"
    // therefore takes 4 bytes.
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

bool Read(TypeTree& tree, const Bytes& bytes, int version, bool swap, size_t* consumed = nullptr)
{
    // ReadTypeTree moves this pointer past what it has read, so its distance from the start
    // afterwards is the number of bytes consumed. That number is stored on failure too.
    const uint8_t* position = bytes.data();
    bool ok = ReadTypeTree(tree, position, bytes.data() + bytes.size(), version, swap);
    if (consumed != nullptr)
        *consumed = size_t(position - bytes.data());
    return ok;
}
}

TEST(CommonStringBuffer, HoldsEveryNameAtItsOffsetAndEndsWithTheEmptyName)
{
    // The last name starts at 1015 and takes 26 characters and a terminator, which ends the names
    // at 1042. One more zero byte makes 1043.
    ASSERT_EQ(sizeof(kCommonStringBuffer), 1043u);
    size_t total = 0;
    for (const CommonName& entry : kCommonNames)
    {
        EXPECT_STREQ(kCommonStringBuffer + entry.offset, entry.name) << entry.offset;
        EXPECT_EQ(CommonStringLookup(entry.name), int32_t(entry.offset)) << entry.name;
        // Adding up lengths with terminators shows that the table covers the whole buffer: a name
        // left out of the table would bring the sum below 1042.
        total += std::strlen(entry.name) + 1;
    }
    EXPECT_EQ(std::size(kCommonNames), 99u);
    EXPECT_EQ(total, 1042u);
    EXPECT_EQ(kCommonStringBuffer[1042], '\0');
}

TEST(CommonStringBuffer, BuiltinTableFindsNamesAndSharedStringsPointIntoTheBuffer)
{
    EXPECT_EQ(BuiltinStringTable::Find(nullptr), nullptr);
    EXPECT_EQ(BuiltinStringTable::Find("m_Name"), kCommonStringBuffer + 427);
    // Offset 431 is the tail "me" of "m_Name", which is no name in the table, so this result comes
    // from the address and not from the text.
    EXPECT_EQ(BuiltinStringTable::Find(kCommonStringBuffer + 431), kCommonStringBuffer + 431);   // inside the buffer: as it is
    EXPECT_EQ(BuiltinStringTable::Find("m_Nam"), nullptr);
    EXPECT_EQ(BuiltinStringTable::Find("Player"), nullptr);

    SharedString name;
    name.Assign("Transform", 0);
    // Compares addresses, not characters: the string has to share the buffer's own storage, not
    // hold an equal copy.
    EXPECT_EQ(name.c_str(), kCommonStringBuffer + 884);
    EXPECT_TRUE(name.IsBuiltin());
}

TEST(TypeTreeStorage, InterningUsesTheCommonBufferFirstAndStoresOwnNamesOnce)
{
    std::vector<char> own;
    // The top bit marks an offset into the common buffer, and the tree's own buffer stays empty.
    // Without that bit the result is an offset into the own buffer: "m_Speed" goes to 0 and takes
    // 8 bytes, so "m_Spin" goes to 8.
    EXPECT_EQ(InternTypeTreeString(own, "m_Name"), 0x80000000u + 427);
    EXPECT_TRUE(own.empty());
    EXPECT_EQ(InternTypeTreeString(own, "m_Speed"), 0u);
    EXPECT_EQ(InternTypeTreeString(own, "m_Spin"), 8u);
    EXPECT_EQ(InternTypeTreeString(own, "m_Speed"), 0u);
    // The length 15 is given because the text contains zero bytes. Built from the literal alone,
    // the string would end after "m_Speed".
    EXPECT_EQ(std::string(own.data(), own.size()), std::string("m_Speed\0m_Spin\0", 15));
}

// Binary form: a root "Base" of own type "Rec" and one float child "m_Speed", stored names
// "Rec\0m_Speed\0" (12 bytes).
Bytes BinaryTree(bool big, uint32_t stringSize = 12)
{
    Bytes out;
    Put32(out, 2, big);
    // Written as given, while the names below always take 12 bytes, so a caller can claim a size
    // that does not match the data.
    Put32(out, stringSize, big);
    // Appends one 24-byte node: a 2-byte version, two single bytes and five 32-bit values. Tests
    // that patch bytes rely on this layout, with the type at byte 4 and the name at byte 8 of a
    // node.
    auto node = [&](uint16_t version, uint8_t level, uint32_t type, uint32_t name, int32_t size, int32_t index, uint32_t meta) {
        out.push_back(uint8_t(big ? version >> 8 : version));
        out.push_back(uint8_t(big ? version : version >> 8));
        out.push_back(level);
        out.push_back(0);
        Put32(out, type, big);
        Put32(out, name, big);
        Put32(out, uint32_t(size), big);
        Put32(out, uint32_t(index), big);
        Put32(out, meta, big);
    };
    // Type 0 is "Rec" in the tree's own names and name 55 with the top bit is the common "Base".
    // The child reverses this: its type is the common "float" at 161, and its name is at own
    // offset 4, just after "Rec" and its terminator.
    node(3, 0, 0, 0x80000000u + 55, 4, 0, 0);
    node(1, 1, 0x80000000u + 161, 4, 4, 1, 0x4000);
    PutText(out, "Rec");
    PutText(out, "m_Speed");
    return out;
}

TEST(TypeTreeStorage, BinaryFormInEitherByteOrder)
{
    for (bool big : {false, true})
    {
        TypeTree tree;
        size_t consumed = 0;
        Bytes bytes = BinaryTree(big);
        bytes.push_back(0xEE);   // whatever follows the tree is not consumed
        ASSERT_TRUE(Read(tree, bytes, 15, big, &consumed)) << big;
        // An 8-byte header, two nodes of 24 bytes and 12 bytes of names.
        EXPECT_EQ(consumed, 8u + 48u + 12u);
        ASSERT_EQ(tree.NodeCount(), 2);
        EXPECT_EQ(tree[0].type, "Rec");
        EXPECT_EQ(tree[0].name, "Base");
        EXPECT_EQ(tree[0].version, 3);
        EXPECT_EQ(tree[1].type, "float");
        EXPECT_EQ(tree[1].name, "m_Speed");
        EXPECT_EQ(tree[1].level, 1);
        EXPECT_EQ(tree[1].byteSize, 4);
        EXPECT_EQ(tree[1].index, 1);
        EXPECT_EQ(tree[1].metaFlags, 0x4000u);
    }
}

TEST(TypeTreeStorage, BinaryFormMustFitTheMetadataAndItsNameOffsets)
{
    TypeTree tree;
    Bytes exact = BinaryTree(false);
    EXPECT_TRUE(Read(tree, exact, 15, false));
    Bytes longer = BinaryTree(false, 13);   // string buffer one byte past the end
    EXPECT_FALSE(Read(tree, longer, 15, false));
    Bytes badOffset = BinaryTree(false);
    // Skips the header, the root node and the first 8 bytes of the child. Valid offsets run from 0
    // to 11, so 12 is the smallest one out of range.
    badOffset[8 + 24 + 8] = 12;   // the child's name offset at the end of its 12-byte buffer
    EXPECT_FALSE(Read(tree, badOffset, 15, false));
    Bytes badCommon = BinaryTree(false);
    // 0x413 is 1043, the size of the common buffer and so the first offset outside it. The third
    // byte of the field is zero already.
    badCommon[8 + 4] = 0x13;      // root type 0x80000413: past the common buffer
    badCommon[8 + 5] = 0x04;
    badCommon[8 + 7] = 0x80;
    EXPECT_FALSE(Read(tree, badCommon, 15, false));
}

// Recursive form of one root of type `type` without children, in file `version`.
Bytes RecursiveRoot(const char* type, int version, bool big = false)
{
    Bytes out;
    PutText(out, type);
    PutText(out, "Base");
    Put32(out, 4, big);          // byte size
    if (version == 2)
        Put32(out, 99, big);     // skipped
    if (version != 3)
        Put32(out, 7, big);      // index
    Put32(out, 1, big);          // is-array
    // The high half is set on purpose: a reader that kept all 32 bits would give 65538 where 2 is
    // expected.
    Put32(out, 0x10002, big);    // version: low 16 bits
    if (version != 3)
        Put32(out, 0x4000, big); // meta flags
    Put32(out, 0, big);          // child count
    return out;
}

TEST(TypeTreeStorage, RecursiveFormByFileVersion)
{
    struct Case
    {
        int version;
        // Bytes that follow the two names. Six 32-bit fields make 24, the extra one in version 2
        // makes 28, and version 3 has neither index nor meta flags, which leaves 16.
        size_t valueBytes;
        int32_t index;
        uint32_t meta;
    };
    for (const Case& c : {Case{5, 24, 7, 0x4000}, Case{2, 28, 7, 0x4000}, Case{3, 16, -1, 0}, Case{11, 24, 7, 0x4000}})
    {
        TypeTree tree;
        size_t consumed = 0;
        ASSERT_TRUE(Read(tree, RecursiveRoot("Rec", c.version), c.version, false, &consumed)) << c.version;
        EXPECT_EQ(consumed, 4u + 5u + c.valueBytes) << c.version;
        EXPECT_EQ(tree[0].byteSize, 4);
        EXPECT_EQ(tree[0].index, c.index);
        EXPECT_EQ(tree[0].isArray, 1);
        EXPECT_EQ(tree[0].version, 2);
        EXPECT_EQ(tree[0].metaFlags, c.meta);
    }
    // Names are the same in either byte order, only the integers are swapped. The version is
    // stored as 00 01 00 02, and its low half would read as 256 if it were taken before swapping.
    TypeTree big;
    ASSERT_TRUE(Read(big, RecursiveRoot("Rec", 9, true), 9, true));
    EXPECT_EQ(big[0].version, 2);
    EXPECT_EQ(big[0].metaFlags, 0x4000u);
}

TEST(TypeTreeStorage, RecursiveFormRenamesOldIntegerTypes)
{
    // The last pair is the control: a 64-bit type keeps its name.
    const char* cases[][2] = {{"SInt32", "int"}, {"UInt32", "unsigned int"}, {"SInt64", "SInt64"}};
    for (auto& c : cases)
    {
        TypeTree tree;
        ASSERT_TRUE(Read(tree, RecursiveRoot(c[0], 9), 9, false));
        EXPECT_EQ(tree[0].type, c[1]);
    }
}

TEST(TypeTreeStorage, RecursiveFormCutShortFails)
{
    Bytes bytes = RecursiveRoot("Rec", 9);
    ASSERT_FALSE(bytes.empty());
    // Leaves three of the four bytes of the child count, the last field, so all the fields before
    // it can still be read.
    bytes.pop_back();
    TypeTree tree;
    EXPECT_FALSE(Read(tree, bytes, 9, false));
}

TEST(TypeTreeStorage, ComparisonLooksAtSizesVersionsNamesAndTheAlignFlag)
{
    const TypeTree base = MakeStoredTree({{0, "Rec", "Base", 8}, {1, "float", "a", 4, 0x4000}, {1, "int", "b", 4}});
    auto equal = [&](const TypeTree& other) { return EqualTypeTrees(TypeTreeCursor{&base, 0}, TypeTreeCursor{&other, 0}); };
    EXPECT_TRUE(equal(base));

    TypeTree otherIndex = base;
    otherIndex[2].index = 40;
    otherIndex[2].metaFlags = 0x1;   // meta bits other than 0x4000 do not count
    otherIndex[2].isArray = 1;
    EXPECT_TRUE(equal(otherIndex));

    // Each copy differs from the base in one property, so every property has to be enough by
    // itself. The last one swaps "int" for "float" at the same size, which only a comparison of
    // type names can notice.
    TypeTree changes[5] = {base, base, base, base, base};
    changes[0][1].metaFlags = 0;
    changes[1][2].byteSize = 8;
    changes[2][2].version = 2;
    changes[3][2].name = "c";
    changes[4][2].type = "float";
    for (const TypeTree& changed : changes)
        EXPECT_FALSE(equal(changed));

    TypeTree extra = base;
    // Copied first, so that the argument does not refer into the tree being extended. The result
    // has a third child equal to the second, and only the number of children tells the trees
    // apart.
    TypeTreeNode node = extra[2];
    extra.AddNode(node);
    EXPECT_FALSE(equal(extra));
}

TEST(TypeTreeStorage, FindNodeByPathFollowsFieldNames)
{
    // Both fields have a child "x", at nodes 2 and 4, so a search by the last name alone could
    // stop at the wrong one. The path starts below the root and leaves out "Base".
    const TypeTree tree = MakeStoredTree({{0, "Transform", "Base", -1},
                                          {1, "Quaternionf", "m_LocalRotation", 16},
                                          {2, "float", "x", 4},
                                          {1, "Vector3f", "m_LocalPosition", 12},
                                          {2, "float", "x", 4},
                                          {2, "float", "y", 4}});
    TypeTreeCursor root{&tree, 0};
    EXPECT_EQ(FindNodeByPath(root, "m_LocalPosition.x").index, 4);
    EXPECT_EQ(FindNodeByPath(root, "m_LocalPosition.y").index, 5);
    EXPECT_EQ(FindNodeByPath(root, "m_LocalRotation").index, 1);
    EXPECT_FALSE(FindNodeByPath(root, "m_LocalPosition.z").IsValid());
    // The first part of the path has no match, so the lookup must fail even though an "x" exists
    // under other fields.
    EXPECT_FALSE(FindNodeByPath(root, "m_LocalScale.x").IsValid());
}
