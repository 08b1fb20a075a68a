#include "Runtime/Networking/ScriptBitStream.h"

namespace
{
// The packer takes the stream by reference before the owned one exists: a placeholder first.
RakNet::BitStream& Placeholder()
{
    static RakNet::BitStream empty;
    return empty;
}
}  // namespace

BitStream::BitStream() : DeltaBitPacker(Placeholder(), false), m_Owned(std::make_unique<RakNet::BitStream>())
{
    Attach(*m_Owned);
}

BitStream::BitStream(const uint8_t* bytes, size_t byteCount)
    : DeltaBitPacker(Placeholder(), true), m_Owned(std::make_unique<RakNet::BitStream>(bytes, bytes != nullptr ? byteCount : 0, true))
{
    Attach(*m_Owned);
}

BitStream::~BitStream() = default;
