#include "Runtime/Networking/ScriptBitStream.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

BitStream::BitStream() : m_Owned(std::make_unique<RakNet::BitStream>()), m_Stream(m_Owned.get()), m_Reading(false)
{
}

BitStream::BitStream(const uint8_t* bytes, size_t byteCount)
    : m_Owned(std::make_unique<RakNet::BitStream>(bytes, bytes != nullptr ? byteCount : 0, true)), m_Stream(m_Owned.get()), m_Reading(true)
{
}

BitStream::BitStream(RakNet::BitStream& stream, bool reading) : m_Stream(&stream), m_Reading(reading)
{
}

BitStream::~BitStream() = default;

bool BitStream::Fail()
{
    m_ReadOK = false;
    return false;
}

// The layer's read leaves the value and the read position alone when the bits run out.
template<class T>
bool BitStream::Number(T& value)
{
    if (!m_Reading)
    {
        m_Stream->Write(value);
        return true;
    }
    return m_Stream->Read(value) || Fail();
}

bool BitStream::SerializeBool(uint8_t& value)
{
    if (!m_Reading)
    {
        value = value != 0 ? 1 : 0;
        m_Stream->Write(value != 0);
        return true;
    }
    bool bit = false;
    if (!m_Stream->Read(bit))
        return Fail();
    value = bit ? 1 : 0;
    return true;
}

bool BitStream::SerializeChar(uint8_t& value)
{
    return Number(value);
}

bool BitStream::SerializeShort(int16_t& value)
{
    return Number(value);
}

bool BitStream::SerializeInt(int32_t& value)
{
    return Number(value);
}

bool BitStream::SerializeFloat(float& value, float)
{
    return Number(value);
}

// A value is taken only when all its parts were read.
bool BitStream::SerializeQuaternion(Quaternionf& value, float maxDelta)
{
    Quaternionf read = value;
    if (!SerializeFloat(read.x, maxDelta) || !SerializeFloat(read.y, maxDelta) || !SerializeFloat(read.z, maxDelta) || !SerializeFloat(read.w, maxDelta))
        return false;
    value = read;
    return true;
}

bool BitStream::SerializeVector3(Vector3f& value, float maxDelta)
{
    Vector3f read = value;
    if (!SerializeFloat(read.x, maxDelta) || !SerializeFloat(read.y, maxDelta) || !SerializeFloat(read.z, maxDelta))
        return false;
    value = read;
    return true;
}

// The compact form: a failed read leaves the ID all zero; an ID it cannot encode is not written.
bool BitStream::SerializeViewID(NetworkViewID& value)
{
    if (!m_Reading)
        return value.Write(*m_Stream);
    return value.Read(*m_Stream) || Fail();
}

// A count beyond the bits left (or the layer's limit) fails before anything is allocated; the
// string is empty then.
bool BitStream::SerializeString(std::string& value)
{
    if (!m_Reading)
    {
        RakNet::StringCompressor::EncodeString(value, RakNet::StringCompressor::kMaximumBytes, *m_Stream);
        return true;
    }
    value.clear();
    return RakNet::StringCompressor::DecodeString(value, RakNet::StringCompressor::kMaximumBytes, *m_Stream) || Fail();
}
