/*
 * Reads hand-made bytes through CheckedReadTransfer and checks what arrives in ordinary C++
 * records. A test describes the stored layout as a type tree, supplies matching bytes, and lets
 * ReadChecked drive the record's Transfer method, which asks for fields by name. The stored tree
 * and the record often differ on purpose, in type, order, name or version, and the tests pin down
 * how each difference is settled. Fields start at values that the data does not contain, so one
 * that was left alone can be told from one that was read. The fixture's start-up callbacks must
 * run before a read, because conversions are looked up in the table they fill.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/InitCleanup.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
// Start-up fills the converter table; clean-up empties it and the renamed-field registry.
class CheckedReadTest : public ::testing::Test
{
protected:
    void SetUp() override { RunInitCallbacks(); }
    void TearDown() override { RunCleanupCallbacks(); }
    CapturedLog m_Log;
};

// A record with a single field, so that one conversion can be tested without neighbours. Its type
// name matches the root node that ReadConverted builds.
template<class T>
struct One
{
    static constexpr const char* kTransferTypeName = "One";
    T v;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(v, "v"); }
};

// Reads field "v" stored as `storedType` into a T starting at `initial`.
template<class T>
T ReadConverted(const char* storedType, const Bytes& bytes, bool swap, T initial)
{
    // Root and field have the same byte size because the field is all the record holds: a stored
    // UInt16 gives 2 for both.
    TypeTree tree = MakeStoredTree({{0, "One", "Base", static_cast<int32_t>(bytes.size())},
                                    {1, storedType, "v", static_cast<int32_t>(bytes.size())}});
    // Reversing the whole buffer equals swapping the value only because there is exactly one
    // scalar in it. For int -2, FE FF FF FF becomes FF FF FF FE; with two fields their order would
    // be reversed as well.
    Bytes stored = bytes;
    if (swap)
        std::reverse(stored.begin(), stored.end());
    // The initial value is what comes back when no converter exists for the pair of types.
    One<T> record{initial};
    ReadChecked(tree, stored, record, swap ? unsigned(kTransferSwapBytes) : 0u, "One");
    return record.v;
}

// The destination's value as 64 bits (signed types sign-extended), or as a double.
struct Result
{
    // Only one member carries the value and the other is 0, so a check can compare both without
    // knowing the destination type.
    uint64_t bits;
    double real;
};
template<class T>
Result AsResult(T v)
{
    // The floating-point test has to come first, since is_signed_v is also true for float and
    // double. An int8_t of -2 takes the second branch and becomes 0xFFFFFFFFFFFFFFFE; bool counts
    // as unsigned and takes the last.
    if constexpr (std::is_floating_point_v<T>)
        return Result{0, static_cast<double>(v)};
    else if constexpr (std::is_signed_v<T>)
        return Result{static_cast<uint64_t>(static_cast<int64_t>(v)), 0};
    else
        return Result{static_cast<uint64_t>(v), 0};
}

// Turns the destination's type name into a real template argument. A name that matches none of the
// comparisons is read as double, so a new destination type needs its own line here. The starting
// values are patterns that show up if the field is not written.
Result ReadAs(const std::string& expected, const char* storedType, const Bytes& bytes, bool swap)
{
    if (expected == "UInt64") return AsResult(ReadConverted<uint64_t>(storedType, bytes, swap, 0x5A5A5A5A5A5A5A5Aull));
    if (expected == "SInt64") return AsResult(ReadConverted<int64_t>(storedType, bytes, swap, 0x5A5A5A5A5A5A5A5All));
    if (expected == "int") return AsResult(ReadConverted<int32_t>(storedType, bytes, swap, 0x5A5A5A5A));
    if (expected == "unsigned int") return AsResult(ReadConverted<uint32_t>(storedType, bytes, swap, 0x5A5A5A5Au));
    if (expected == "UInt16") return AsResult(ReadConverted<uint16_t>(storedType, bytes, swap, 0x5A5A));
    if (expected == "SInt16") return AsResult(ReadConverted<int16_t>(storedType, bytes, swap, 0x5A5A));
    if (expected == "UInt8") return AsResult(ReadConverted<uint8_t>(storedType, bytes, swap, 0x5A));
    if (expected == "SInt8") return AsResult(ReadConverted<int8_t>(storedType, bytes, swap, 0x5A));
    if (expected == "bool") return AsResult(ReadConverted<bool>(storedType, bytes, swap, false));
    if (expected == "float") return AsResult(ReadConverted<float>(storedType, bytes, swap, 99.0f));
    return AsResult(ReadConverted<double>(storedType, bytes, swap, 99.0));
}

// Writes a negative expectation as the sign-extended 64 bits that AsResult yields: U(-2) is
// 0xFFFFFFFFFFFFFFFE.
constexpr uint64_t U(int64_t v) { return static_cast<uint64_t>(v); }
}

TEST_F(CheckedReadTest, EveryPrimitiveConversionInBothByteOrders)
{
    struct Target
    {
        const char* expected;
        uint64_t bits;
        double real;
    };
    // One stored value with the result expected for each destination type. The UInt64 row, for
    // example, holds 0x8000000000000102: its low four or two bytes give 0x102, its low byte gives
    // 2, and as a bool it is 1. Bytes are listed little-endian, and ReadConverted reverses them
    // for the swapped pass.
    struct Row
    {
        const char* stored;
        Bytes bytes;  // little-endian
        std::vector<Target> targets;
    };
    // Sign extension from signed stored types, zero extension from unsigned ones and from "bool"
    // (whose byte is not normalised); narrowing keeps the low bytes; a bool gets 1 for non-zero.
    const std::vector<Row> table = {
        {"float", {0x00, 0x00, 0xC0, 0x3F}, {{"double", 0, 1.5}}},
        {"double", {0, 0, 0, 0, 0, 0, 0x02, 0x40}, {{"float", 0, 2.25}}},
        {"int", {0xFE, 0xFF, 0xFF, 0xFF},
         {{"float", 0, -2.0}, {"UInt64", U(-2), 0}, {"SInt64", U(-2), 0}, {"int", U(-2), 0}, {"unsigned int", 0xFFFFFFFE, 0},
          {"UInt16", 0xFFFE, 0}, {"SInt16", U(-2), 0}, {"UInt8", 0xFE, 0}, {"SInt8", U(-2), 0}, {"bool", 1, 0}}},
        {"UInt64", {0x02, 0x01, 0, 0, 0, 0, 0, 0x80},
         {{"UInt64", 0x8000000000000102ull, 0}, {"SInt64", 0x8000000000000102ull, 0}, {"int", 0x102, 0}, {"unsigned int", 0x102, 0},
          {"UInt16", 0x102, 0}, {"SInt16", 0x102, 0}, {"UInt8", 2, 0}, {"SInt8", 2, 0}, {"bool", 1, 0}}},
        {"unsigned int", {0x80, 0xFF, 0xFF, 0xFF},
         {{"UInt64", 0xFFFFFF80ull, 0}, {"SInt64", 0xFFFFFF80ull, 0}, {"int", U(-128), 0}, {"unsigned int", 0xFFFFFF80, 0},
          {"UInt16", 0xFF80, 0}, {"SInt16", U(-128), 0}, {"UInt8", 0x80, 0}, {"SInt8", U(-128), 0}, {"bool", 1, 0}}},
        {"UInt16", {0x01, 0x80},
         {{"UInt64", 0x8001, 0}, {"SInt64", 0x8001, 0}, {"int", 0x8001, 0}, {"unsigned int", 0x8001, 0}, {"UInt16", 0x8001, 0},
          {"SInt16", U(-32767), 0}, {"UInt8", 1, 0}, {"SInt8", 1, 0}, {"bool", 1, 0}}},
        {"SInt16", {0xFF, 0xFF},
         {{"UInt64", ~0ull, 0}, {"SInt64", U(-1), 0}, {"int", U(-1), 0}, {"unsigned int", 0xFFFFFFFF, 0}, {"UInt16", 0xFFFF, 0},
          {"SInt16", U(-1), 0}, {"UInt8", 0xFF, 0}, {"SInt8", U(-1), 0}, {"bool", 1, 0}}},
        {"UInt8", {200},
         {{"UInt64", 200, 0}, {"SInt64", 200, 0}, {"int", 200, 0}, {"unsigned int", 200, 0}, {"UInt16", 200, 0}, {"SInt16", 200, 0},
          {"UInt8", 200, 0}, {"SInt8", U(-56), 0}, {"bool", 1, 0}}},
        {"SInt8", {0xFF},
         {{"UInt64", ~0ull, 0}, {"SInt64", U(-1), 0}, {"int", U(-1), 0}, {"unsigned int", 0xFFFFFFFF, 0}, {"UInt16", 0xFFFF, 0},
          {"SInt16", U(-1), 0}, {"UInt8", 0xFF, 0}, {"SInt8", U(-1), 0}, {"bool", 1, 0}}},
        {"bool", {0x02},
         {{"UInt64", 2, 0}, {"SInt64", 2, 0}, {"int", 2, 0}, {"unsigned int", 2, 0}, {"UInt16", 2, 0}, {"SInt16", 2, 0},
          {"UInt8", 2, 0}, {"SInt8", 2, 0}, {"bool", 1, 0}}},
        // No converter: the destination keeps its value.
        {"SInt64", {1, 0, 0, 0, 0, 0, 0, 0}, {{"int", 0x5A5A5A5A, 0}, {"float", 0, 99.0}}},
        {"float", {0, 0, 0x80, 0x3F}, {{"int", 0x5A5A5A5A, 0}}},
    };
    // Both passes share the same expectations, because the byte order of the data must not change
    // the value read.
    for (bool swap : {false, true})
    {
        for (const Row& row : table)
        {
            for (const Target& t : row.targets)
            {
                const Result r = ReadAs(t.expected, row.stored, row.bytes, swap);
                EXPECT_EQ(r.bits, t.bits) << row.stored << " -> " << t.expected << (swap ? " swapped" : "");
                // Exact comparison works here because 1.5, 2.25, -2.0 and 99.0 are all
                // representable in both float and double.
                EXPECT_EQ(r.real, t.real) << row.stored << " -> " << t.expected << (swap ? " swapped" : "");
            }
        }
    }
    // The lookup itself is checked too. The missing SInt64 to int pair is the reason the int in
    // the table above keeps 0x5A5A5A5A.
    EXPECT_NE(CheckedReadTransfer::FindConverter("int", "float"), nullptr);
    EXPECT_EQ(CheckedReadTransfer::FindConverter("SInt64", "int"), nullptr);
}

namespace
{
// Stored: "names" (a vector of strings, variable-sized elements), a record "pad" whose byte
// size does not count its inner padding, then "after".
const TypeTree& StoredRec()
{
    // Each node gives its depth, type, name and byte size, with -1 where the size varies; a node
    // belongs to the nearest earlier node that is one level higher. The tree is static, so the
    // returned reference stays valid for every read.
    static const TypeTree tree = MakeStoredTree({
        {0, "Rec", "Base", -1, 0x8000},
        {1, "vector", "names", -1, 0x8000},
        {2, "Array", "Array", -1, 0x8000, true},
        {3, "int", "size", 4},
        {3, "string", "data", -1, 0x8000},
        {4, "Array", "Array", -1, 0x4001, true},
        {5, "int", "size", 4, 1},
        {5, "char", "data", 1, 1},
        {1, "Padded", "pad", 5, 0x8000},
        {2, "UInt8", "b", 1, 0x4000},
        {2, "int", "c", 4},
        {1, "int", "m_LodMesh", 4},
        {1, "int", "after", 4},
    });
    return tree;
}
// Two strings take 4 + 8 + 8 = 20 bytes, including the zeros that pad each to a multiple of four.
// "pad" then fills 20 to 27 although its node says 5 bytes, "m_LodMesh" is at 28 and "after" at
// 32. Stepping over "pad" by its declared size would land at 25 and misread what follows.
const Bytes kStoredRec = {2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 3, 0, 0, 0, 'x', 'y', 'z', 0,
                          7, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 42, 0, 0, 0};
// The same data in the other byte order: counts and values reversed, characters not.
const Bytes kStoredRecSwapped = {0, 0, 0, 2, 0, 0, 0, 2, 'a', 'b', 0, 0, 0, 0, 0, 3, 'x', 'y', 'z', 0,
                                 7, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 42};

// Align sits between the two fields because the stored data has three padding bytes after b, which
// put c at offset 4 within the record.
struct Padded
{
    static constexpr const char* kTransferTypeName = "Padded";
    uint8_t b = 0;
    int32_t c = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(b, "b");
        transfer.Align();
        transfer.Transfer(c, "c");
    }
};

// Reads the stored fields in another order, one that is not stored, and one under a new name.
struct Reordered
{
    // The defaults differ from the stored values 42 and 5, so a field that was not found is
    // recognisable. "missing" has no node in the tree and has to remain -7.
    int32_t after = -1;
    int32_t missing = -7;
    Padded pad;
    std::vector<std::string> names;
    int32_t mesh = -1;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(after, "after");
        transfer.Transfer(missing, "missing");
        transfer.Transfer(pad, "pad");
        transfer.Transfer(names, "names");
        // The tree has no "m_Mesh"; this finds data only through a registered rename from
        // "m_LodMesh".
        transfer.Transfer(mesh, "m_Mesh");
    }
};
}

TEST_F(CheckedReadTest, FieldsAreFoundByNameInAnyOrderAndMissingOnesKeepTheirValues)
{
    // The rename is tied to a type name and must be registered before the read that relies on it.
    // The fixture's clean-up removes it, so it does not reach other tests.
    RegisterRenamedField("MeshFilter", "m_LodMesh", "m_Mesh");
    for (bool swap : {false, true})
    {
        Reordered r;
        // The type name passed here selects the rename; the stored root is still called "Rec".
        ReadChecked(StoredRec(), swap ? kStoredRecSwapped : kStoredRec, r, swap ? unsigned(kTransferSwapBytes) : 0u, "MeshFilter");
        // "after" lies behind an array of strings and a record with inner padding: both are
        // skipped element by element and child by child.
        EXPECT_EQ(r.after, 42) << swap;
        EXPECT_EQ(r.missing, -7) << swap;
        EXPECT_EQ(r.pad.b, 7) << swap;
        EXPECT_EQ(r.pad.c, 9) << swap;
        EXPECT_EQ(r.names, std::vector<std::string>({"ab", "xyz"})) << swap;
        EXPECT_EQ(r.mesh, 5) << swap;
    }
    // Under another type name the old field name is not accepted.
    Reordered other;
    ReadChecked(StoredRec(), kStoredRec, other, 0, "Rec");
    // Bytes and registry are the same as before and only the type name differs, so the field
    // counts as not found and keeps its default.
    EXPECT_EQ(other.mesh, -1);
    // Fields that are not found are normal when layouts differ, so none of the three reads may log
    // an error.
    EXPECT_TRUE(SerializeErrors().empty());
}

namespace
{
// Three containers whose stored elements have a fixed size: 8 bytes for a pair, 12 for a reference
// and 1 for a number. An element's position therefore follows from its index.
struct Kerning
{
    vector_map<int32_t, float> kerning;
    std::vector<PPtr<Object>> refs;
    std::vector<uint16_t> shorts;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(kerning, "kerning");
        transfer.Transfer(refs, "refs");
        transfer.Transfer(shorts, "shorts");
    }
};
}

TEST_F(CheckedReadTest, FixedSizeElementsAreReadByPositionAndConvertedElementByElement)
{
    const TypeTree tree = MakeStoredTree({
        {0, "Rec", "Base", -1},
        {1, "map", "kerning", -1},
        {2, "Array", "Array", -1, 0, true},
        {3, "int", "size", 4},
        {3, "pair", "data", 8},
        {4, "int", "first", 4},
        {4, "float", "second", 4},
        {1, "vector", "refs", -1},
        {2, "Array", "Array", -1, 0, true},
        {3, "int", "size", 4},
        {3, "PPtr<Object>", "data", 12},
        {4, "int", "m_FileID", 4, 1},
        {4, "SInt64", "m_PathID", 8, 1},
        {1, "vector", "shorts", -1},
        {2, "Array", "Array", -1, 0, true},
        {3, "int", "size", 4},
        {3, "UInt8", "data", 1},  // stored narrower than the class reads it
    });
    // The map holds 2 pairs, (3, 1.0) and (1, -2.0). Next come 2 references, each a 4-byte file ID
    // and an 8-byte path ID, and last 3 single-byte numbers.
    const Bytes bytes = {2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x80, 0x3F, 1, 0, 0, 0, 0, 0, 0, 0xC0,
                         2, 0, 0, 0, 0xF4, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 42, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                         3, 0, 0, 0, 7, 8, 0xFF};
    Kerning k;
    ReadChecked(tree, bytes, k);
    ASSERT_EQ(k.kerning.size(), 2u);
    // Indexing here gives the pair at that position, not the value for a key. Key 3 stays ahead of
    // key 1, so the read keeps the stored order and does not sort.
    EXPECT_EQ(k.kerning[0], std::make_pair(3, 1.0f));
    EXPECT_EQ(k.kerning[1], std::make_pair(1, -2.0f));
    ASSERT_EQ(k.refs.size(), 2u);
    // The IDs come from the stored file IDs, F4 FF FF FF being -12. The second path ID is filled
    // with ones to show that it does not affect the result, and 42 is found only if the step is
    // the full 12 bytes.
    EXPECT_EQ(k.refs[0].GetInstanceID(), -12);
    EXPECT_EQ(k.refs[1].GetInstanceID(), 42);
    // Each element is widened from one byte to two, and 0xFF becomes 255 because the stored type
    // is unsigned. Stepping by the destination's size would use 6 bytes where only 3 exist.
    EXPECT_EQ(k.shorts, std::vector<uint16_t>({7, 8, 0xFF}));
}

namespace
{
// Records nested kDeep levels, each with its depth before the inner one and a value after it.
constexpr int kDeep = 40;
// Each level contains the next lower one by value, so the nesting is unrolled at compile time. The
// template argument doubles as the value expected in depth.
template<int D>
struct Nest
{
    static constexpr const char* kTransferTypeName = "Nest";
    int32_t depth = -1;
    Nest<D - 1> inner;
    int32_t after = -1;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(depth, "depth");
        transfer.Transfer(inner, "inner");
        transfer.Transfer(after, "after");
    }
};
// Ends the recursion. The innermost level has neither an inner record nor a value after it, and
// the stored tree built in the test leaves them out too.
template<>
struct Nest<0>
{
    static constexpr const char* kTransferTypeName = "Nest";
    int32_t depth = -1;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(depth, "depth"); }
};

template<int D>
void ExpectNest(const Nest<D>& nest)
{
    // Recurses from the outermost level down. The condition below must be if constexpr, because
    // Nest<0> has no after or inner member and an ordinary if would not compile.
    EXPECT_EQ(nest.depth, D);
    if constexpr (D > 0)
    {
        EXPECT_EQ(nest.after, 1000 + D);
        ExpectNest(nest.inner);
    }
}
}

// Deeper than the open nodes a transfer keeps without allocating: the stack grows mid-read and
// every level still finds its own fields at their positions, on the way down and back up.
TEST_F(CheckedReadTest, DeeplyNestedRecordsReadEveryLevel)
{
    std::vector<StoredNode> nodes = {{0, "Nest", "Base", -1}};
    Bytes bytes;
    // Appends a value in little-endian order: 1001, which is 0x3E9, becomes E9 03 00 00.
    auto word = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    for (int d = kDeep; d >= 0; --d)
    {
        // Depth counts down while the tree level counts up: depth 40 is at level 1 below the root
        // and depth 0 at level 41. Each "inner" node becomes the parent of the nodes added in the
        // next round.
        const int level = kDeep - d + 1;
        nodes.push_back({level, "int", "depth", 4});
        if (d > 0)
            nodes.push_back({level, "Nest", "inner", -1});
        word(d);
    }
    // The values after each inner record, from the innermost level outwards: the stored tree in
    // its order, each "after" behind its level's inner subtree.
    for (int d = 1; d <= kDeep; ++d)
    {
        // The same formula leads back out: "after" is at level 40 for depth 1 and at level 1 for
        // depth 40. Nodes and bytes must be added in step, since the tree alone says what each
        // word means.
        nodes.push_back({kDeep - d + 1, "int", "after", 4});
        word(1000 + d);
    }
    const TypeTree tree = MakeStoredTreeFrom(nodes);
    auto nest = std::make_unique<Nest<kDeep>>();
    ReadChecked(tree, bytes, *nest, 0, "Nest");
    ExpectNest(*nest);
    EXPECT_TRUE(SerializeErrors().empty());
}

namespace
{
struct Versioned
{
    // All three start false, so stored5 turning true also proves that Transfer ran.
    bool smallerOrEqual3 = false, stored5 = false, current = false;
    void Transfer(CheckedReadTransfer& transfer)
    {
        // The class's own version has to be set before the questions below. With 6 here and 5 in
        // the stored node, the data is neither at most 3 nor current.
        transfer.SetVersion(6);
        smallerOrEqual3 = transfer.IsVersionSmallerOrEqual(3);
        stored5 = transfer.IsStoredVersion(5);
        current = transfer.IsCurrentVersion();
    }
};
}

TEST_F(CheckedReadTest, VersionsCompareWithTheStoredNode)
{
    Versioned v;
    // The version is part of the tree, in the node's last value, so the record needs no fields and
    // no bytes.
    ReadChecked(MakeStoredTree({{0, "Rec", "Base", 0, 0, false, 5}}), Bytes{}, v);
    EXPECT_FALSE(v.smallerOrEqual3);
    EXPECT_TRUE(v.stored5);
    EXPECT_FALSE(v.current);
}

TEST_F(CheckedReadTest, ARootOfAnotherNameIsReportedAndReadAnyway)
{
    One<int32_t> one{0};
    // The root is called "Root" where the other trees use "Base". That is logged once, and the
    // value is still read.
    ReadChecked(MakeStoredTree({{0, "One", "Root", 4}, {1, "int", "v", 4}}), Bytes{5, 0, 0, 0}, one, 0, "One");
    EXPECT_EQ(one.v, 5);
    EXPECT_EQ(SerializeErrors(), std::vector<std::string>({"name != m_OldBaseType.Name ()"}));
}

TEST_F(CheckedReadTest, CountsBeyondTheDataAreErrorsNotCrashes)
{
    const TypeTree tree = MakeStoredTree({
        {0, "Rec", "Base", -1, 0x8000},
        {1, "vector", "names", -1, 0x8000},
        {2, "Array", "Array", -1, 0x8000, true},
        {3, "int", "size", 4},
        {3, "string", "data", -1, 0x8000},
        {4, "Array", "Array", -1, 0x4001, true},
        {5, "int", "size", 4, 1},
        {5, "char", "data", 1, 1},
        {1, "int", "after", 4},
    });
    // The inputs break in different places: a count of 2147483647 with four bytes left, a string
    // length of -16, a length of 50 with one byte left, and a count cut off after two of its four
    // bytes.
    struct Case
    {
        Bytes bytes;
        const char* what;
    };
    for (const Case& c : {Case{{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, "huge count"},
                          Case{{1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 'a'}, "negative length"},
                          Case{{1, 0, 0, 0, 50, 0, 0, 0, 'a'}, "length past the end"},
                          Case{{1, 0}, "truncated"}})
    {
        // Emptied for each case, so that an error left by an earlier one cannot satisfy the check.
        SerializeErrors().clear();
        Reordered r;
        r.names = {"kept"};
        // Reordered asks for "after" first, which lies behind "names", so the damaged count or
        // length is already met while skipping the array. "after" does have a node, so it is
        // overwritten with 0 and does not keep its -1.
        ReadChecked(tree, c.bytes, r);
        EXPECT_FALSE(SerializeErrors().empty()) << c.what;
        EXPECT_EQ(r.after, 0) << c.what;  // zeros once the data is known to be corrupt
    }
}
