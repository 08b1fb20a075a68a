/*
 * Turns database requests, whole tables and NAT requests into bytes, reads the database forms
 * back, and sends requests over the peer a helper is attached to. The database writers and readers
 * mirror each other field by field, so a change to one side has to be made in the other at the
 * same place. Claimed counts are checked against the bytes left before anything is sized by them.
 * The client classes build a stream, pass it to SendStream and report whether it was queued;
 * answers come back later as ordinary packets of the peer.
 */
#include "Platform/Network/PeerPlugins.h"

#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"

namespace RakNet
{
namespace
{
// The smallest wire forms: a column is a text count and a kind, a cell a presence byte.
constexpr size_t kMinimumColumnBytes = 5;
// Four bytes of name length and one kind byte. The value's own bytes are left out, so the bound is
// loose: 50 bytes left admit a claim of 10 cells, and the reads that follow still have to succeed
// for each of them.
constexpr size_t kMinimumUpdateCellBytes = 5;

// The division rounds down, so 15 unread bits count as one byte and a trailing partial byte cannot
// back a claimed length.
size_t BytesLeft(const BitStream& in)
{
    return in.GetNumberOfUnreadBits() / 8;
}

// The byte is checked before the cast: a 3 fails, and `kind` then keeps its former value.
bool ReadKind(BitStream& in, CellKind& kind)
{
    uint8_t value = 0;
    if (!in.Read(value) || value > static_cast<uint8_t>(CellKind::kBinary))
        return false;
    kind = static_cast<CellKind>(value);
    return true;
}

// Writes no kind of its own. ReadValue has to be given the same one, which is why the kind goes
// out earlier, in the table's column list or in the update's cell.
void WriteValue(CellKind kind, const TableCell& cell, BitStream& out)
{
    if (kind == CellKind::kNumber)
        out.Write(cell.number);
    else
        WriteSizedText(cell.bytes, out);
}

// Marks the cell present even when the read then fails; the callers give up the whole message on
// false.
bool ReadValue(CellKind kind, BitStream& in, TableCell& cell)
{
    cell.present = true;
    if (kind == CellKind::kNumber)
        return in.Read(cell.number);
    return ReadSizedText(in, cell.bytes);
}

// A count of items each taking at least `minimumBytes`, bounded by the bytes left.
bool ReadCount(BitStream& in, size_t minimumBytes, uint32_t& count)
{
    // Dividing the bytes left, rather than multiplying the claimed count, cannot overflow. With 20
    // bytes left and a minimum of 5, a count of 4 passes and 5 fails. `minimumBytes` must not be
    // zero.
    return in.Read(count) && count <= BytesLeft(in) / minimumBytes;
}

// Uses up the byte even when it does not match, so a failed reader leaves the stream behind it.
bool SkipIdentifier(BitStream& in, unsigned char identifier)
{
    uint8_t read = 0;
    return in.Read(read) && read == identifier;
}
}  // namespace

TableCell TableCell::Number(double value)
{
    TableCell cell;
    cell.present = true;
    cell.number = value;
    return cell;
}

TableCell TableCell::Text(const std::string& value)
{
    TableCell cell;
    cell.present = true;
    cell.bytes = value;
    return cell;
}

// Text and binary cells hold the same thing; what tells them apart is the kind kept beside the
// cell, in its column or UpdateCell.
TableCell TableCell::Binary(const std::string& value)
{
    return Text(value);
}

void WriteSizedText(const std::string& text, BitStream& out)
{
    out.Write(static_cast<uint32_t>(text.size()));
    out.Write(text.data(), text.size());
}

bool ReadSizedText(BitStream& in, std::string& text)
{
    // Both failures put the stream back here. The larger readers do not do this for the fields
    // they have already read.
    const size_t start = in.GetReadOffset();
    uint32_t count = 0;
    if (!in.Read(count) || count > BytesLeft(in))
    {
        in.SetReadOffset(start);
        return false;
    }
    // Filled aside and swapped in at the end, so `text` keeps its old value on failure.
    std::string value(count, '\0');
    if (count != 0 && !in.Read(value.data(), count))
    {
        in.SetReadOffset(start);
        return false;
    }
    text.swap(value);
    return true;
}

// ---------------------------------------------------------------------------------------------
void WriteTable(const DataTable& table, BitStream& out)
{
    // Columns go first because the reader needs their number and kinds to make sense of the cells.
    out.Write(static_cast<uint32_t>(table.columns.size()));
    for (const TableColumn& column : table.columns)
    {
        WriteSizedText(column.name, out);
        out.Write(static_cast<uint8_t>(column.kind));
    }
    out.Write(static_cast<uint32_t>(table.rows.size()));
    for (const TableRow& row : table.rows)
    {
        out.Write(row.rowID);
        for (size_t c = 0; c < table.columns.size(); ++c)
        {
            // A row may hold fewer cells than there are columns: with 3 columns and 2 cells the
            // third goes out as absent. Cells beyond the last column are not written.
            const bool present = c < row.cells.size() && row.cells[c].present;
            out.Write(static_cast<uint8_t>(present ? 1 : 0));
            if (present)
                WriteValue(table.columns[c].kind, row.cells[c], out);
        }
    }
}

bool ReadTable(BitStream& in, DataTable& table)
{
    // Nothing of the former content survives, but on false the table may hold the part read so
    // far.
    table = DataTable();
    uint32_t columnCount = 0;
    if (!ReadCount(in, kMinimumColumnBytes, columnCount))
        return false;
    table.columns.resize(columnCount);
    for (TableColumn& column : table.columns)
        if (!ReadSizedText(in, column.name) || !ReadKind(in, column.kind))
            return false;
    // A row is its identifier and a presence byte per column.
    uint32_t rowCount = 0;
    // With 3 columns a row takes at least 4 + 3 = 7 bytes, so 70 bytes left admit 10 rows. The 4
    // also keeps the divisor above zero for a table without columns.
    if (!ReadCount(in, 4 + static_cast<size_t>(columnCount), rowCount))
        return false;
    table.rows.reserve(rowCount);
    for (uint32_t r = 0; r < rowCount; ++r)
    {
        TableRow row;
        if (!in.Read(row.rowID))
            return false;
        // An absent cell keeps these defaults, with `present` false.
        row.cells.resize(columnCount);
        for (uint32_t c = 0; c < columnCount; ++c)
        {
            uint8_t present = 0;
            if (!in.Read(present) || present > 1)
                return false;
            if (present == 1 && !ReadValue(table.columns[c].kind, in, row.cells[c]))
                return false;
        }
        table.rows.push_back(std::move(row));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
void WriteRowUpdate(const RowUpdate& update, BitStream& out)
{
    out.Write(static_cast<uint8_t>(kDatabaseUpdateRow));
    out.Write(update.version, 3);
    WriteSizedText(update.table, out);
    WriteSizedText(update.password, out);
    out.Write(update.updateMode);
    out.Write(static_cast<uint8_t>(update.hasRowID ? 1 : 0));
    if (update.hasRowID)
        out.Write(update.rowID);
    out.Write(static_cast<uint32_t>(update.cells.size()));
    // Unlike a table's cells these have no presence byte, so a cell written here is read back as
    // present whatever its flag was.
    for (const UpdateCell& cell : update.cells)
    {
        WriteSizedText(cell.column, out);
        out.Write(static_cast<uint8_t>(cell.kind));
        WriteValue(cell.kind, cell.value, out);
    }
}

bool ReadRowUpdate(BitStream& in, RowUpdate& update)
{
    update = RowUpdate();
    uint8_t hasRowID = 0;
    uint32_t cellCount = 0;
    if (!SkipIdentifier(in, kDatabaseUpdateRow) || !in.Read(update.version, 3) || !ReadSizedText(in, update.table) ||
        !ReadSizedText(in, update.password) || !in.Read(update.updateMode) || !in.Read(hasRowID) || hasRowID > 1)
        return false;
    update.hasRowID = hasRowID == 1;
    // Without the flag no identifier is on the wire, and `rowID` stays 0.
    if (update.hasRowID && !in.Read(update.rowID))
        return false;
    if (!ReadCount(in, kMinimumUpdateCellBytes, cellCount))
        return false;
    update.cells.resize(cellCount);
    for (UpdateCell& cell : update.cells)
        if (!ReadSizedText(in, cell.column) || !ReadKind(in, cell.kind) || !ReadValue(cell.kind, in, cell.value))
            return false;
    return true;
}

void WriteTableQuery(const TableQuery& query, BitStream& out)
{
    out.Write(static_cast<uint8_t>(kDatabaseQueryRequest));
    out.Write(query.version, 3);
    WriteSizedText(query.table, out);
    WriteSizedText(query.password, out);
    out.Write(static_cast<uint32_t>(query.columnSubset.size()));
    for (const std::string& column : query.columnSubset)
        WriteSizedText(column, out);
    // Filters are not offered: always none.
    out.Write(static_cast<uint32_t>(0));
    out.Write(static_cast<uint32_t>(query.rowIDs.size()));
    for (uint32_t id : query.rowIDs)
        out.Write(id);
}

bool ReadTableQuery(BitStream& in, TableQuery& query)
{
    query = TableQuery();
    uint32_t columns = 0, filters = 0, rows = 0;
    // The chain stops at the first failure and its order is the wire order. Each column name takes
    // at least its four-byte length, hence the 4.
    if (!SkipIdentifier(in, kDatabaseQueryRequest) || !in.Read(query.version, 3) || !ReadSizedText(in, query.table) ||
        !ReadSizedText(in, query.password) || !ReadCount(in, 4, columns))
        return false;
    query.columnSubset.resize(columns);
    for (std::string& column : query.columnSubset)
        if (!ReadSizedText(in, column))
            return false;
    // A non-zero filter count ends the read: nothing here knows a filter's size, so the row
    // identifiers behind it could not be found.
    if (!in.Read(filters) || filters != 0 || !ReadCount(in, 4, rows))
        return false;
    query.rowIDs.resize(rows);
    for (uint32_t& id : query.rowIDs)
        if (!in.Read(id))
            return false;
    return true;
}

void WriteRowRemoval(const RowRemoval& removal, BitStream& out)
{
    // Unlike an update or a query, a removal carries no version bytes.
    out.Write(static_cast<uint8_t>(kDatabaseRemoveRow));
    WriteSizedText(removal.table, out);
    WriteSizedText(removal.password, out);
    out.Write(removal.rowID);
}

bool ReadRowRemoval(BitStream& in, RowRemoval& removal)
{
    removal = RowRemoval();
    return SkipIdentifier(in, kDatabaseRemoveRow) && ReadSizedText(in, removal.table) && ReadSizedText(in, removal.password) &&
           in.Read(removal.rowID);
}

// ---------------------------------------------------------------------------------------------
void ServicePlugin::OnDetach(RakPeer* peer)
{
    // A detach from a former peer leaves a newer attachment alone.
    if (peer == m_Peer)
        m_Peer = nullptr;
}

bool ServicePlugin::SendStream(const BitStream& stream, SystemAddress address)
{
    // True means the peer took the bytes into its queue, not that they arrived. It is false as
    // well when the peer has no established connection to `address`.
    return m_Peer != nullptr && m_Peer->Send(&stream, PacketPriority::kHigh, PacketReliability::kReliableOrdered, 0, address, false);
}

bool LightweightDatabaseClient::UpdateRow(const RowUpdate& update, SystemAddress address)
{
    // The stream may be local: Send copies its bytes into the peer's queue before it returns.
    BitStream out;
    WriteRowUpdate(update, out);
    return SendStream(out, address);
}

bool LightweightDatabaseClient::QueryTable(const TableQuery& query, SystemAddress address)
{
    BitStream out;
    WriteTableQuery(query, out);
    return SendStream(out, address);
}

bool LightweightDatabaseClient::RemoveRow(const RowRemoval& removal, SystemAddress address)
{
    BitStream out;
    WriteRowRemoval(removal, out);
    return SendStream(out, address);
}

// ---------------------------------------------------------------------------------------------
bool NatPunchthroughClient::OpenNAT(PeerGUID target, SystemAddress facilitator)
{
    // Success here covers the request only; whether a path was opened is told by a later packet.
    BitStream out;
    out.Write(static_cast<uint8_t>(kNatPunchthroughRequest));
    out.Write(target.g);
    return SendStream(out, facilitator);
}

void NatPunchthroughClient::OnReceive(Packet& packet)
{
    // The facilitator names the other side; the path opened leads there.
    if (packet.length < 8 || packet.data == nullptr || packet.data[0] != kNatPunchthroughSucceeded)
        return;
    // Byte 0 is the identifier, byte 1 the initiator flag and bytes 2 to 7 the address, which
    // makes the 8 bytes checked above. If the address cannot be read, the packet keeps the
    // facilitator's; its GUID is not changed either way.
    BitStream in(packet.data + 2, 6, false);
    SystemAddress other;
    if (other.Deserialize(in))
        packet.systemAddress = other;
}

// ---------------------------------------------------------------------------------------------
bool NatTypeDetectionClient::DetectNATType(SystemAddress tester)
{
    BitStream out;
    out.Write(static_cast<uint8_t>(kNatTypeDetectionRequest));
    return SendStream(out, tester);
}
}  // namespace RakNet
