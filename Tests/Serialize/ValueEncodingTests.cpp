#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Rect.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
// Checks one value against its hand-written little-endian bytes: the writer produces them, the
// native reader reads them, and the swapped reader reads their big-endian twin.
template<class T>
void ExpectEncoding(T value, const Bytes& little, std::initializer_list<size_t> fields, const char* what)
{
    EXPECT_EQ(WriteStreamed(value), little) << what;
    T native{};
    ReadStreamed<StreamedReadTransfer>(little, native);
    EXPECT_EQ(native, value) << what;
    T swapped{};
    ReadStreamed<StreamedReadSwappedTransfer>(SwapFields(little, fields), swapped);
    EXPECT_EQ(swapped, value) << what;
}

// Follows a value with a marker int, to show where the next field starts.
template<class T>
struct WithMarker
{
    T value{};
    int32_t marker = 0;
    bool operator==(const WithMarker& o) const { return value == o.value && marker == o.marker; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(marker, "marker");
    }
};

}

template<class T>
struct TransferTypeNameOf<WithMarker<T>>
{
    static constexpr const char* value = "WithMarker";
};

TEST(ValueEncoding, PrimitivesInBothByteOrders)
{
    ExpectEncoding<bool>(true, {0x01}, {1}, "bool");
    ExpectEncoding<char>('A', {0x41}, {1}, "char");
    ExpectEncoding<int8_t>(-2, {0xFE}, {1}, "SInt8");
    ExpectEncoding<uint8_t>(200, {0xC8}, {1}, "UInt8");
    ExpectEncoding<int16_t>(-2, {0xFE, 0xFF}, {2}, "SInt16");
    ExpectEncoding<uint16_t>(0x1234, {0x34, 0x12}, {2}, "UInt16");
    ExpectEncoding<int32_t>(-3, {0xFD, 0xFF, 0xFF, 0xFF}, {4}, "int");
    ExpectEncoding<uint32_t>(0xDEADBEEF, {0xEF, 0xBE, 0xAD, 0xDE}, {4}, "unsigned int");
    ExpectEncoding<float>(1.0f, {0x00, 0x00, 0x80, 0x3F}, {4}, "float");
    ExpectEncoding<int64_t>(-2, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {8}, "SInt64");
    ExpectEncoding<uint64_t>(0x0102030405060708ull, {8, 7, 6, 5, 4, 3, 2, 1}, {8}, "UInt64");
    ExpectEncoding<double>(1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, {8}, "double");
}

TEST(ValueEncoding, StringsAreLengthBytesAndPadding)
{
    // Length 5, the bytes, 3 zero bytes of padding, then the next field.
    WithMarker<std::string> hello{"hello", 7};
    ExpectEncoding(hello, {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0, 7, 0, 0, 0}, {4, 1, 1, 1, 1, 1, 1, 1, 1, 4}, "hello");
    WithMarker<std::string> empty{"", 7};
    ExpectEncoding(empty, {0, 0, 0, 0, 7, 0, 0, 0}, {4, 4}, "empty");
    WithMarker<std::string> four{"abcd", 1};
    ExpectEncoding(four, {4, 0, 0, 0, 'a', 'b', 'c', 'd', 1, 0, 0, 0}, {4, 1, 1, 1, 1, 4}, "four");
}

TEST(ValueEncoding, ArraysMapsAndRecords)
{
    std::vector<int16_t> shorts = {1, -2};
    ExpectEncoding(shorts, {2, 0, 0, 0, 1, 0, 0xFE, 0xFF}, {4, 2, 2}, "vector<SInt16>");
    std::vector<std::string> names = {"ab", "c"};
    ExpectEncoding(names, {2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 1, 0, 0, 0, 'c', 0, 0, 0}, {4, 4, 1, 1, 1, 1, 4, 1, 1, 1, 1}, "vector<string>");
    vector_map<int32_t, float> map;
    map.push_back({3, 1.0f});
    map.push_back({1, -2.0f});  // kept in stored order, not sorted
    ExpectEncoding(map, {2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x80, 0x3F, 1, 0, 0, 0, 0, 0, 0, 0xC0}, {4, 4, 4, 4, 4}, "map");
    Rectf rect(1.0f, 2.0f, 0.5f, -1.0f);
    ExpectEncoding(rect, {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0x3F, 0, 0, 0x80, 0xBF}, {4, 4, 4, 4}, "Rectf");
    std::vector<uint8_t> empty;
    ExpectEncoding(empty, {0, 0, 0, 0}, {4}, "empty vector");
}

TEST(ValueEncoding, ColorBytesKeepStoredOrderInEveryByteOrder)
{
    ColorRGBA32 color(0x11, 0x22, 0x33, 0x44);
    const Bytes stored = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(WriteStreamed(color), stored);
    ColorRGBA32 native, swapped;
    ReadStreamed<StreamedReadTransfer>(stored, native);
    ReadStreamed<StreamedReadSwappedTransfer>(stored, swapped);
    EXPECT_EQ(native, color);
    EXPECT_EQ(swapped, color);
}

TEST_F(ReferenceTest, ReferencesAreFileLocalPairsOnlyInSerializedFiles)
{
    // Without the file flag: the instance ID and eight zero bytes.
    PPtr<Object> ref;
    ref.SetInstanceID(42);
    const Bytes plain = {42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ExpectEncoding(ref, plain, {4, 8}, "instance ID");
    // Whatever the eight bytes hold, reading gives the ID back.
    PPtr<Object> back;
    ReadStreamed<StreamedReadTransfer>(Bytes{42, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, back);
    EXPECT_EQ(back.GetInstanceID(), 42);

    // With the file flag: (file ID 2, path ID 9) for the persistent object 600.
    ref.SetInstanceID(600);
    const Bytes local = {2, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(WriteStreamed(ref, kTransferSerializedFile), local);
    PPtr<Object> native, swapped;
    ReadStreamed<StreamedReadTransfer>(local, native, kTransferSerializedFile);
    ReadStreamed<StreamedReadSwappedTransfer>(Bytes{0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 9}, swapped, kTransferSerializedFile);
    EXPECT_EQ(native.GetInstanceID(), 600);
    EXPECT_EQ(swapped.GetInstanceID(), 600);
    // An object that is not stored in a file is written as (0, 0).
    ref.SetInstanceID(-12);
    EXPECT_EQ(WriteStreamed(ref, kTransferSerializedFile), Bytes(12, 0));
}

TEST(ValueEncoding, SizeFieldsLargerThanTheDataAreErrors)
{
    CapturedLog log;
    struct Case
    {
        Bytes bytes;
        const char* what;
    };
    for (const Case& c : {Case{{0xFF, 0xFF, 0xFF, 0x7F, 'a'}, "string longer than the data"},
                          Case{{0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'}, "negative length"},
                          Case{{5, 0, 0}, "truncated length"}})
    {
        std::string text = "kept";
        ReadStreamed<StreamedReadTransfer>(c.bytes, text);
        EXPECT_TRUE(text.empty()) << c.what;
    }
    std::vector<int32_t> ints = {1};
    ReadStreamed<StreamedReadTransfer>(Bytes{3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, ints);  // 3 ints, 2 stored
    EXPECT_TRUE(ints.empty());
    std::vector<std::string> strings;
    ReadStreamed<StreamedReadSwappedTransfer>(Bytes{0x40, 0, 0, 0, 0, 0, 0, 0}, strings);
    EXPECT_TRUE(strings.empty());
    // A truncated length fails two bounds tests, so it logs twice.
    EXPECT_EQ(SerializeErrors().size(), 6u);
}

TEST(ValueEncoding, VectorsReadFromDataHoldNoSpareCapacity)
{
    std::vector<WithMarker<int32_t>> records;
    // Each record is two ints; ten of them need 80 bytes.
    Bytes recordBytes = {10, 0, 0, 0};
    for (int i = 0; i < 10; ++i)
        recordBytes.insert(recordBytes.end(), {uint8_t(i), 0, 0, 0, 1, 0, 0, 0});
    records.reserve(16);
    ReadStreamed<StreamedReadTransfer>(recordBytes, records);
    EXPECT_EQ(records.size(), 10u);
    EXPECT_EQ(records.capacity(), 10u);
    EXPECT_EQ(records[9].value, 9);
    // Reading into a vector that already holds ten keeps its buffer.
    records.reserve(20);
    const WithMarker<int32_t>* buffer = records.data();
    ReadStreamed<StreamedReadTransfer>(recordBytes, records);
    EXPECT_EQ(records.data(), buffer);
}
