#pragma once

// The stream a view's state and remote calls are serialised through: one call per value reads it
// when the stream is reading and writes it otherwise, over the network layer's bit stream. Values
// are packed without a previous state: bool 1 bit; char 8 bits; short 16; int and float 32; view
// IDs in their compact form; strings as a 32-bit byte count, then the bytes. Streams come from
// peers: a read that lacks bits fails, clears the read-OK flag and leaves the value as it was (a
// string empty), and a string's count is checked against the bits left before anything is
// allocated.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Network/BitStream.h"
#include "Runtime/Networking/NetworkViewID.h"

struct Quaternionf;
struct Vector3f;

class BitStream
{
public:
    // An empty stream of its own, for writing.
    BitStream();
    // A stream of its own reading a copy of the bytes.
    BitStream(const uint8_t* bytes, size_t byteCount);
    // Over the layer's stream, which the caller keeps alive.
    BitStream(RakNet::BitStream& stream, bool reading);
    ~BitStream();
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    bool IsReading() const { return m_Reading; }
    bool ReadOK() const { return m_ReadOK; }
    RakNet::BitStream& Stream() { return *m_Stream; }

    // True when the value was read or written.
    bool SerializeBool(uint8_t& value);
    bool SerializeChar(uint8_t& value);
    bool SerializeShort(int16_t& value);
    bool SerializeInt(int32_t& value);
    // The maximum deltas matter only against a previous state.
    bool SerializeFloat(float& value, float maxDelta);
    bool SerializeQuaternion(Quaternionf& value, float maxDelta);
    bool SerializeVector3(Vector3f& value, float maxDelta);
    bool SerializeViewID(NetworkViewID& value);
    bool SerializeString(std::string& value);

private:
    template<class T>
    bool Number(T& value);
    bool Fail();

    std::unique_ptr<RakNet::BitStream> m_Owned;
    RakNet::BitStream* m_Stream;
    bool m_Reading;
    bool m_ReadOK = true;
};
