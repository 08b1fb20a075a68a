#include "Runtime/Networking/NetworkViewID.h"

#include <algorithm>
#include <cstdio>

#include "Platform/Network/BitStream.h"

namespace
{
void WriteField(RakNet::BitStream& stream, uint32_t value, size_t bits)
{
    stream.WriteBits(reinterpret_cast<const unsigned char*>(&value), bits, true);
}

bool ReadField(RakNet::BitStream& stream, uint32_t& value, size_t bits)
{
    value = 0;
    return stream.ReadBits(reinterpret_cast<unsigned char*>(&value), bits, true);
}
}  // namespace

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (type == kSceneID)
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", id, levelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", id);
    return text;
}

bool NetworkViewID::Write(RakNet::BitStream& stream) const
{
    if (type == kSceneID)
    {
        if (id < 1024 && levelPrefix <= 15)
        {
            stream.Write0();
            stream.Write0();
            WriteField(stream, levelPrefix, 4);
            WriteField(stream, id, 10);
            return true;
        }
        if (id <= 16383 && levelPrefix <= 32767)
        {
            stream.Write1();
            stream.Write0();
            stream.Write0();
            WriteField(stream, levelPrefix, 15);
            WriteField(stream, id, 14);
            return true;
        }
        return false;
    }
    if (id <= 16383)
    {
        stream.Write0();
        stream.Write1();
        WriteField(stream, id, 14);
        return true;
    }
    if (id <= 536870911)
    {
        stream.Write1();
        stream.Write0();
        stream.Write1();
        WriteField(stream, id, 29);
        return true;
    }
    return false;
}

bool NetworkViewID::Read(RakNet::BitStream& stream)
{
    *this = NetworkViewID();
    const size_t start = stream.GetReadOffset();
    auto fail = [&] {
        *this = NetworkViewID();
        stream.SetReadOffset(start);
        return false;
    };
    if (stream.GetNumberOfUnreadBits() < 16)
        return fail();
    bool longForm = false, allocated = false;
    stream.Read(longForm);
    if (!longForm)
    {
        stream.Read(allocated);
        if (allocated)
        {
            type = kAllocatedID;
            ReadField(stream, id, 14);
        }
        else
        {
            type = kSceneID;
            ReadField(stream, levelPrefix, 4);
            ReadField(stream, id, 10);
        }
        return true;
    }
    bool wide = false;
    stream.Read(wide);
    if (wide)
    {
        // A 64-bit form nobody writes: only its kind is taken, its bits are passed over.
        if (stream.GetNumberOfUnreadBits() < 62)
            return fail();
        stream.Read(allocated);
        type = allocated ? kAllocatedID : kSceneID;
        stream.IgnoreBits(61);
        return true;
    }
    if (stream.GetNumberOfUnreadBits() < 30)
        return fail();
    stream.Read(allocated);
    if (allocated)
    {
        type = kAllocatedID;
        ReadField(stream, id, 29);
    }
    else
    {
        type = kSceneID;
        ReadField(stream, levelPrefix, 15);
        ReadField(stream, id, 14);
    }
    return true;
}

void ViewIdBatchAllocator::Initialize(uint32_t batchSize, uint32_t minimumIDs, int32_t serverPlayerID, int32_t ownPlayerID)
{
    m_BatchSize = batchSize;
    m_MinimumIDs = minimumIDs;
    m_ServerPlayerID = serverPlayerID;
    m_OwnPlayerID = ownPlayerID;
    m_ReceivedBatches.clear();
    m_Ranges.clear();
    m_BatchOwners.clear();
    pendingRequests = 0;
}

uint32_t ViewIdBatchAllocator::AllocateBatch(int32_t playerID)
{
    m_BatchOwners.push_back(playerID);
    return static_cast<uint32_t>(m_BatchOwners.size() - 1);
}

void ViewIdBatchAllocator::AddReceivedBatch(uint32_t batchIndex)
{
    m_ReceivedBatches.push_back(batchIndex);
    m_Ranges.push_back(Range{batchIndex * m_BatchSize, m_BatchSize});
}

int32_t ViewIdBatchAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.IsSceneID())
        return m_ServerPlayerID;
    const uint32_t batch = m_BatchSize != 0 ? viewID.id / m_BatchSize : 0;
    if (m_ReceivedBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    if (std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end())
        return m_OwnPlayerID;
    return m_ServerPlayerID;
}
