#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransfer.h"

namespace RakNet
{
class BitStream;
}

// The name of a network view on the wire: scene IDs are fixed in the scene data and qualified by
// the level prefix in force at load; allocated IDs come from batches the server hands out, so the
// owner follows from the ID.
struct NetworkViewID
{
    static constexpr const char* kTransferTypeName = "NetworkViewID";
    enum Type : uint32_t
    {
        kAllocatedID = 0,
        kSceneID = 1,
    };

    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t type = kAllocatedID;

    static NetworkViewID Unassigned() { return NetworkViewID(); }
    static NetworkViewID Scene(uint32_t id, uint32_t levelPrefix = 0) { return NetworkViewID{levelPrefix, id, kSceneID}; }
    static NetworkViewID Allocated(uint32_t id) { return NetworkViewID{0, id, kAllocatedID}; }

    bool operator==(const NetworkViewID& o) const { return levelPrefix == o.levelPrefix && id == o.id && type == o.type; }
    bool operator!=(const NetworkViewID& o) const { return !(*this == o); }
    bool IsSceneID() const { return type == kSceneID; }

    // "SceneID: %u Level Prefix: %u" or "AllocatedID: %u".
    std::string ToString() const;

    // The compact form: 16 bits for small IDs, 32 for larger ones. An ID outside the encodable
    // ranges writes nothing and answers false.
    bool Write(RakNet::BitStream& stream) const;
    // False, with the ID all zero and the read position where it was, when the bits run out
    // (16 at least, 32 for the long form).
    bool Read(RakNet::BitStream& stream);

    // The level prefix is not stored.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Align();
        transfer.Transfer(type, "m_Type");
        transfer.Align();
    }
};

// The server's record of which player holds each batch of allocated IDs, and a client's record of
// the batches it was given.
class ViewIdBatchAllocator
{
public:
    void Initialize(uint32_t batchSize, uint32_t minimumIDs, int32_t serverPlayerID, int32_t ownPlayerID);
    // The new batch's index.
    uint32_t AllocateBatch(int32_t playerID);
    void AddReceivedBatch(uint32_t batchIndex);
    int32_t FindOwner(const NetworkViewID& viewID) const;

    struct Range
    {
        uint32_t first;
        uint32_t count;
    };
    const std::vector<int32_t>& GetBatchOwners() const { return m_BatchOwners; }
    const std::vector<uint32_t>& GetReceivedBatches() const { return m_ReceivedBatches; }
    const std::vector<Range>& GetRanges() const { return m_Ranges; }
    uint32_t GetBatchSize() const { return m_BatchSize; }
    uint32_t GetMinimumIDs() const { return m_MinimumIDs; }
    int32_t GetOwnPlayerID() const { return m_OwnPlayerID; }
    int32_t GetServerPlayerID() const { return m_ServerPlayerID; }
    int32_t pendingRequests = 0;

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_ReceivedBatches;
    std::vector<Range> m_Ranges;
    uint32_t m_BatchSize = 50;
    uint32_t m_MinimumIDs = 100;
    int32_t m_OwnPlayerID = -1;
    int32_t m_ServerPlayerID = 0;
};
