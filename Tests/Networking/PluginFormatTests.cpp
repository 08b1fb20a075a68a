// The service helpers' formats: bytes typed from docs/networking.md, and readers against cut,
// lying and malformed input.
#include <gtest/gtest.h>

#include "Platform/Network/PeerPlugins.h"
#include "Tests/Networking/NetworkLayerTestSupport.h"

using namespace palvo_net_test;
using namespace RakNet;

namespace
{
// One number column "n", one text column "t"; row 7: n = 1.0, t missing.
const Bytes kTable{0x02, 0, 0, 0, 0x01, 0, 0, 0, 'n', 0x00, 0x01, 0, 0, 0, 't', 0x01, 0x01, 0, 0, 0,
                   0x07, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x00};

bool Read(const Bytes& bytes, DataTable& table)
{
    BitStream in(bytes.data(), bytes.size(), false);
    return ReadTable(in, table);
}
}  // namespace

TEST(PluginFormatTest, ATableReadsAndWritesItsTypedBytes)
{
    DataTable table;
    ASSERT_TRUE(Read(kTable, table));
    ASSERT_EQ(table.columns.size(), 2u);
    EXPECT_EQ(table.columns[0].name, "n");
    EXPECT_EQ(table.columns[1].kind, CellKind::kText);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].rowID, 7u);
    EXPECT_TRUE(table.rows[0].cells[0].present);
    EXPECT_EQ(table.rows[0].cells[0].number, 1.0);
    EXPECT_FALSE(table.rows[0].cells[1].present);
    BitStream out;
    WriteTable(table, out);
    EXPECT_EQ(BytesOf(out), kTable);
}

TEST(PluginFormatTest, BadTablesAreRefused)
{
    DataTable table;
    for (size_t cut = 0; cut < kTable.size(); ++cut)
        EXPECT_FALSE(Read(Bytes(kTable.begin(), kTable.begin() + static_cast<std::ptrdiff_t>(cut)), table)) << cut;
    struct Case
    {
        const char* what;
        size_t offset;
        Bytes bytes;
    };
    const Case cases[] = {
        {"column count beyond the bytes", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"name length beyond the bytes", 4, {0xF0, 0xFF, 0xFF, 0x7F}},
        {"unknown kind", 9, {0x03}},
        {"row count beyond the bytes", 16, {0x00, 0x00, 0x01, 0x00}},
        {"presence neither 0 nor 1", 24, {0x02}},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = kTable;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
        EXPECT_FALSE(Read(bytes, table)) << c.what;
    }
}

TEST(PluginFormatTest, RequestsHaveTheirTypedBytes)
{
    RowRemoval removal;
    removal.table = "x";
    removal.rowID = 7;
    BitStream out;
    WriteRowRemoval(removal, out);
    EXPECT_EQ(BytesOf(out), (Bytes{0x4D, 0x01, 0, 0, 0, 'x', 0, 0, 0, 0, 0x07, 0, 0, 0}));

    const Bytes query{0x4B, 2, 0, 0, 0x01, 0, 0, 0, 'g', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    TableQuery read;
    BitStream in(query.data(), query.size(), false);
    ASSERT_TRUE(ReadTableQuery(in, read));
    EXPECT_EQ(read.table, "g");
    EXPECT_EQ(read.version[0], 2);
    Bytes filtered = query;
    filtered[17] = 1;
    BitStream filteredIn(filtered.data(), filtered.size(), false);
    EXPECT_FALSE(ReadTableQuery(filteredIn, read)) << "filters are refused";

    RowUpdate update;
    update.version[0] = 2;
    update.table = "g";
    update.updateMode = 1;
    update.hasRowID = true;
    update.rowID = 7;
    update.cells.push_back(UpdateCell{"P", CellKind::kNumber, TableCell::Number(2.0)});
    BitStream updateOut;
    WriteRowUpdate(update, updateOut);
    const Bytes updateBytes{0x4C, 2, 0, 0, 0x01, 0, 0, 0, 'g', 0, 0, 0, 0, 0x01, 0x01, 0x07, 0, 0, 0,
                            0x01, 0, 0, 0, 0x01, 0, 0, 0, 'P', 0x00, 0, 0, 0, 0, 0, 0, 0, 0x40};
    EXPECT_EQ(BytesOf(updateOut), updateBytes);
    RowUpdate back;
    for (size_t cut = 0; cut < updateBytes.size(); ++cut)
    {
        BitStream cutIn(updateBytes.data(), cut, false);
        EXPECT_FALSE(ReadRowUpdate(cutIn, back)) << cut;
    }
}

TEST(PluginFormatTest, ThePunchthroughClientHandsSuccessOnAsFromTheOtherSide)
{
    NatPunchthroughClient client;
    Bytes bytes{0x4A, 0x01, 0x80, 0xFF, 0xFF, 0xFE, 0x50, 0xC3};
    Packet packet;
    packet.systemAddress.SetBinaryAddress("127.0.0.1");
    packet.systemAddress.port = 50005;
    packet.data = bytes.data();
    packet.length = static_cast<uint32_t>(bytes.size());
    client.OnReceive(packet);
    EXPECT_EQ(packet.systemAddress.ToString(), "127.0.0.1:50000");
    // Cut short: the sender stays.
    packet.length = 7;
    packet.systemAddress.port = 50005;
    client.OnReceive(packet);
    EXPECT_EQ(packet.systemAddress.port, 50005);
}
