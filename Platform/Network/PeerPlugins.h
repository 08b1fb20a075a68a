#pragma once

// The kit's helpers of remote services (docs/networking.md has their messages): the database
// client (rows of a named table kept by a remote database, the master server's host tables), the
// punch-through client (a path to a peer named by its GUID, opened through a facilitator) and the
// NAT-type detection client. Each is attached to a peer and sends over it; the formats' readers
// are here too, for the services' stand-ins and for fuzzing. Readers check every length against
// the bytes left and fail without allocating by a claim.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Network/NetworkTypes.h"
#include "Platform/Network/PluginInterface.h"

namespace RakNet
{
class BitStream;

// Identifiers of the helpers' messages (the first byte).
enum PluginMessageIdentifier : unsigned char
{
    kNatPunchthroughRequest = 66,
    kDatabaseQueryRequest = 75,
    kDatabaseUpdateRow = 76,
    kDatabaseRemoveRow = 77,
    kDatabaseQueryReply = 78,
    kDatabaseUnknownTable = 79,
    kDatabaseIncorrectPassword = 80,
    kNatTypeDetectionRequest = 107,
    kNatTypeDetectionResult = 108,
};

enum class CellKind : uint8_t
{
    kNumber = 0,
    kText = 1,
    kBinary = 2,
};

struct TableCell
{
    bool present = false;
    double number = 0.0;
    // Text or binary bytes.
    std::string bytes;

    static TableCell Number(double value);
    static TableCell Text(const std::string& value);
    static TableCell Binary(const std::string& value);
};

struct TableColumn
{
    std::string name;
    CellKind kind = CellKind::kNumber;
};

struct TableRow
{
    uint32_t rowID = 0;
    std::vector<TableCell> cells;  // one per column
};

struct DataTable
{
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
};

// A table in its wire form, and back (false: cut short, a lying count or length, a bad kind).
void WriteTable(const DataTable& table, BitStream& out);
bool ReadTable(BitStream& in, DataTable& table);

// A row update's cell: the column's name and kind with the value.
struct UpdateCell
{
    std::string column;
    CellKind kind = CellKind::kNumber;
    TableCell value;
};

struct RowUpdate
{
    uint8_t version[3] = {0, 0, 0};
    std::string table;
    std::string password;
    uint8_t updateMode = 0;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<UpdateCell> cells;
};

struct TableQuery
{
    uint8_t version[3] = {0, 0, 0};
    std::string table;
    std::string password;
    std::vector<std::string> columnSubset;
    std::vector<uint32_t> rowIDs;
};

struct RowRemoval
{
    std::string table;
    std::string password;
    uint32_t rowID = 0;
};

// Each with its identifier first; the readers skip it.
void WriteRowUpdate(const RowUpdate& update, BitStream& out);
bool ReadRowUpdate(BitStream& in, RowUpdate& update);
void WriteTableQuery(const TableQuery& query, BitStream& out);
bool ReadTableQuery(BitStream& in, TableQuery& query);
void WriteRowRemoval(const RowRemoval& removal, BitStream& out);
bool ReadRowRemoval(BitStream& in, RowRemoval& removal);

// Text as a u32 byte count and the bytes; the count is bounded by the bytes left.
void WriteSizedText(const std::string& text, BitStream& out);
bool ReadSizedText(BitStream& in, std::string& text);

// A helper that sends over the peer it is attached to: to one address with high priority,
// reliable ordered, channel 0 (false while detached).
class ServicePlugin : public PluginInterface
{
public:
    void OnAttach(RakPeer* peer) override { m_Peer = peer; }
    void OnDetach(RakPeer* peer) override;
    bool IsAttached() const { return m_Peer != nullptr; }

protected:
    bool SendStream(const BitStream& stream, SystemAddress address);
    RakPeer* m_Peer = nullptr;
};

class LightweightDatabaseClient : public ServicePlugin
{
public:
    bool UpdateRow(const RowUpdate& update, SystemAddress address);
    bool QueryTable(const TableQuery& query, SystemAddress address);
    bool RemoveRow(const RowRemoval& removal, SystemAddress address);
};

// The facilitator answers a request with 69 (target unknown, its GUID), 73 (failed; a bit: this
// side initiated) or 74 to both sides (a byte: this side initiated, then the other side's
// address); the client hands 74 on as from the other side's address.
class NatPunchthroughClient : public ServicePlugin
{
public:
    void OnReceive(Packet& packet) override;
    bool OpenNAT(PeerGUID target, SystemAddress facilitator);
};

// Asks the tester for this system's NAT type; the answer arrives as 108 and a type byte.
class NatTypeDetectionClient : public ServicePlugin
{
public:
    bool DetectNATType(SystemAddress tester);
};
}  // namespace RakNet
