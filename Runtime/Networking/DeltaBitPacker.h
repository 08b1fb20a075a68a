#pragma once

// The one packer of the values networking exchanges: a call reads a value when the packer reads
// and writes it otherwise. Against a previous state (the reference) an unchanged value goes as a
// single 0 bit and a changed one as a 1 bit and the value; every value handled is appended to the
// new state buffer, which becomes the next reference. Wire forms: bool 1 bit; char 8 bits; short
// 16; int and float 32; view IDs compact; strings as the string compressor writes them.
// Reference and new state: values back to back, little-endian: bool and char 1 byte, short 2, int
// and float 4, view ID 12 (level prefix, ID, type), string a 32-bit length and the bytes. A value
// of the reference past its end is 0 (a string empty).
//
// Streams come from peers: a read that lacks bits fails, clears read OK and leaves the value as
// it was (or the reference's); nothing is allocated by a count before the bits are there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Networking/NetworkViewID.h"

namespace RakNet
{
class BitStream;
}
struct Quaternionf;
struct Vector3f;

class DeltaBitPacker
{
public:
    // Without delta (RPC arguments, instantiation).
    DeltaBitPacker(RakNet::BitStream& stream, bool reading);
    // With delta (state); the new state and the reference may be absent, and an empty reference
    // is none.
    DeltaBitPacker(RakNet::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* reference, size_t referenceSize, bool reading);
    DeltaBitPacker(const DeltaBitPacker&) = delete;
    DeltaBitPacker& operator=(const DeltaBitPacker&) = delete;

    bool IsReading() const { return m_Reading; }
    bool ReadOK() const { return m_ReadOK; }
    bool HasChanged() const { return m_Changed; }
    RakNet::BitStream& Stream() { return *m_Stream; }

    // True when the value was read or written.
    bool SerializeBool(uint8_t& value);
    bool SerializeChar(uint8_t& value);
    bool SerializeShort(int16_t& value);
    bool SerializeInt(int32_t& value);
    bool SerializeFloat(float& value, float maxDelta);
    bool SerializeQuaternion(Quaternionf& value, float maxDelta);
    bool SerializeVector3(Vector3f& value, float maxDelta);
    bool SerializeViewID(NetworkViewID& value);
    bool SerializeString(std::string& value);
    // Raw bytes, without reference only.
    bool SerializeBytes(uint8_t* bytes, size_t length);

protected:
    // A stream of the subclass's own, set once it exists.
    void Attach(RakNet::BitStream& stream) { m_Stream = &stream; }

private:
    bool HasReference() const { return m_Reference != nullptr && m_ReferenceSize > 0; }
    bool Fail();
    template<class T>
    T ReferenceNumber();
    std::string ReferenceString();
    NetworkViewID ReferenceViewID();
    template<class T>
    void AppendNumber(T value);
    void FlushPending();
    void WriteFloatsAgainstReference(float* values, size_t count, float maxDelta);
    void AppendString(const std::string& value);
    void AppendViewID(const NetworkViewID& value);
    template<class T>
    bool Number(T& value);
    template<class T>
    bool RawNumber(T& value);

    RakNet::BitStream* m_Stream;
    size_t m_ReferencePosition = 0;
    const uint8_t* m_Reference = nullptr;
    size_t m_ReferenceSize = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    bool m_Changed = false;
    bool m_Reading;
    bool m_ReadOK = true;
    // While a vector or rotation is handled: its values' bytes, appended to the new state at its end.
    bool m_Grouping = false;
    size_t m_PendingSize = 0;
    uint8_t m_Pending[16];
};
