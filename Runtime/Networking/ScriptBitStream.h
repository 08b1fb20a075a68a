#pragma once

// A packer over a bit stream of its own (the value packing is DeltaBitPacker's, without delta):
// empty for writing, or reading a copy of the given bytes.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Platform/Network/BitStream.h"
#include "Runtime/Networking/DeltaBitPacker.h"

class BitStream : public DeltaBitPacker
{
public:
    BitStream();
    BitStream(const uint8_t* bytes, size_t byteCount);
    ~BitStream();

private:
    std::unique_ptr<RakNet::BitStream> m_Owned;
};
