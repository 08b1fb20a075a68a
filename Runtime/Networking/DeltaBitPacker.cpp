/*
 * Packs and unpacks values through one set of calls, so sender and receiver can share the same
 * serialising code. With a reference, each value is compared with its counterpart at a running
 * position, and what the receiver will hold is appended to the new state for use as the next
 * reference. Both sides must therefore make the same calls in the same order with equal
 * references. Failed reads do not stop the sequence: a substitute value is still appended, ReadOK
 * turns false and stays so.
 */
#include "Runtime/Networking/DeltaBitPacker.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Platform/Network/BitStream.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

DeltaBitPacker::DeltaBitPacker(RakNet::BitStream& stream, bool reading) : m_Stream(&stream), m_Reading(reading)
{
}

// The stream, new state and reference are borrowed and must outlive the packer. The reference must
// not point into newState, whose contents are cleared here and whose buffer may move.
DeltaBitPacker::DeltaBitPacker(RakNet::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* reference, size_t referenceSize,
                               bool reading)
    : m_Stream(&stream), m_Reference(reference), m_ReferenceSize(reference != nullptr ? referenceSize : 0), m_NewState(newState),
      m_Reading(reading)
{
    if (m_NewState != nullptr)
    {
        m_NewState->clear();
        m_NewState->reserve(m_ReferenceSize > 64 ? m_ReferenceSize : 64);
    }
}

bool DeltaBitPacker::Fail()
{
    m_ReadOK = false;
    return false;
}

// ---- the reference, read in step with the values
template<class T>
T DeltaBitPacker::ReferenceNumber()
{
    T value{};
    // The position is compared first because the subtraction is unsigned and would wrap once the
    // position has passed the end.
    if (m_ReferencePosition <= m_ReferenceSize && m_ReferenceSize - m_ReferencePosition >= sizeof(T))
    {
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(&value, m_Reference + m_ReferencePosition, sizeof(T));
        else
        {
            // Big-endian hosts assemble the value from its last byte down: bytes 01 02 give 0x02,
            // then 0x0201.
            uint64_t word = 0;
            for (size_t i = sizeof(T); i-- > 0;)
                word = (word << 8) | m_Reference[m_ReferencePosition + i];
            if constexpr (std::is_floating_point_v<T>)
            {
                const uint32_t bits = static_cast<uint32_t>(word);
                std::memcpy(&value, &bits, sizeof(T));
            }
            else
                value = static_cast<T>(word);
        }
    }
    // The position advances even when nothing could be read. With 6 bytes, a first int uses 4, a
    // second finds only 2 left and is 0, and the position becomes 8, so later numbers are 0 too.
    m_ReferencePosition += sizeof(T);
    return value;
}

std::string DeltaBitPacker::ReferenceString()
{
    if (m_ReferencePosition > m_ReferenceSize || m_ReferenceSize - m_ReferencePosition < 4)
        return std::string();
    const uint32_t length = ReferenceNumber<uint32_t>();
    std::string value;
    // A length larger than what remains gives an empty string, and the step below then puts the
    // position past the end.
    if (m_ReferenceSize - m_ReferencePosition >= length)
        value.assign(reinterpret_cast<const char*>(m_Reference + m_ReferencePosition), length);
    m_ReferencePosition += length;
    return value;
}

NetworkViewID DeltaBitPacker::ReferenceViewID()
{
    NetworkViewID id;
    id.levelPrefix = ReferenceNumber<uint32_t>();
    id.id = ReferenceNumber<uint32_t>();
    id.type = ReferenceNumber<uint32_t>();
    return id;
}

template<class T>
void DeltaBitPacker::AppendNumber(T value)
{
    if (m_NewState == nullptr)
        return;
    // Only the low sizeof(T) bytes of the word are stored, so sign extension does no harm: a short
    // of -2 is stored as FE FF.
    uint64_t word = 0;
    if constexpr (std::is_floating_point_v<T>)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        word = bits;
    }
    else
        word = static_cast<uint64_t>(value);
    uint8_t* out = nullptr;
    // m_Pending holds 16 bytes, exactly the four floats of a rotation. Anything that is not
    // grouped first flushes what is pending, which keeps the state in call order.
    if (m_Grouping && m_PendingSize + sizeof(T) <= sizeof(m_Pending))
    {
        out = m_Pending + m_PendingSize;
        m_PendingSize += sizeof(T);
    }
    else
    {
        FlushPending();
        const size_t at = m_NewState->size();
        m_NewState->resize(at + sizeof(T));
        out = m_NewState->data() + at;
    }
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(out, &word, sizeof(T));
    else
        for (size_t i = 0; i < sizeof(T); ++i)
            out[i] = static_cast<uint8_t>(word >> (8 * i));
}

// A vector's or a rotation's values reach the new state in one step, not one by one.
void DeltaBitPacker::FlushPending()
{
    // m_NewState is used below without a test, so callers call this only when there is one.
    if (m_PendingSize == 0)
        return;
    const size_t at = m_NewState->size();
    m_NewState->resize(at + m_PendingSize);
    std::memcpy(m_NewState->data() + at, m_Pending, m_PendingSize);
    m_PendingSize = 0;
}

void DeltaBitPacker::AppendString(const std::string& value)
{
    if (m_NewState == nullptr)
        return;
    // The length goes first, as ReferenceString expects: "abc" becomes 03 00 00 00 61 62 63.
    AppendNumber(static_cast<uint32_t>(value.size()));
    m_NewState->insert(m_NewState->end(), value.begin(), value.end());
}

void DeltaBitPacker::AppendViewID(const NetworkViewID& value)
{
    AppendNumber(value.levelPrefix);
    AppendNumber(value.id);
    AppendNumber(value.type);
}

// ---- numbers
template<class T>
bool DeltaBitPacker::RawNumber(T& value)
{
    if (!m_Reading)
    {
        m_Stream->Write(value);
        return true;
    }
    // Fail returns false, so a failed read both clears m_ReadOK and becomes the result.
    return m_Stream->Read(value) || Fail();
}

template<class T>
bool DeltaBitPacker::Number(T& value)
{
    if (!HasReference())
    {
        // With nothing to compare against, any written value counts as a change.
        if (!m_Reading)
            m_Changed = true;
        const bool ok = RawNumber(value);
        AppendNumber(value);
        return ok;
    }
    // The reference is consumed before the branches so that its position moves equally for
    // writing, reading, changed and unchanged values. An int equal to its reference costs 1 bit, a
    // different one 33.
    const T reference = ReferenceNumber<T>();
    if (!m_Reading)
    {
        if (value == reference)
            m_Stream->Write0();
        else
        {
            m_Stream->Write1();
            m_Stream->Write(value);
            m_Changed = true;
        }
        AppendNumber(value);
        return true;
    }
    bool changed = false;
    bool ok = m_Stream->Read(changed) || Fail();
    if (ok && changed)
    {
        // Reading into a local keeps a failed read from reaching the caller, who gets the
        // reference instead.
        T read = reference;
        ok = m_Stream->Read(read) || Fail();
        value = ok ? read : reference;
    }
    else
        value = reference;
    AppendNumber(value);
    return ok;
}

bool DeltaBitPacker::SerializeBool(uint8_t& value)
{
    // A change bit would cost as much as the bool itself, so the value is sent every time. The
    // reference serves only to detect a change and as the fallback for a failed read.
    const uint8_t reference = HasReference() ? ReferenceNumber<uint8_t>() : 0;
    if (!m_Reading)
    {
        // Normalising comes before the comparison: a caller's 5 becomes 1 and matches a stored 1.
        value = value != 0 ? 1 : 0;
        m_Stream->Write(value != 0);
        if (!HasReference() || value != reference)
            m_Changed = true;
        AppendNumber(value);
        return true;
    }
    bool bit = false;
    const bool ok = m_Stream->Read(bit) || Fail();
    if (ok)
        value = bit ? 1 : 0;
    else if (HasReference())
        value = reference != 0 ? 1 : 0;
    AppendNumber(value);
    return ok;
}

bool DeltaBitPacker::SerializeChar(uint8_t& value)
{
    return Number(value);
}

bool DeltaBitPacker::SerializeShort(int16_t& value)
{
    return Number(value);
}

bool DeltaBitPacker::SerializeInt(int32_t& value)
{
    return Number(value);
}

// Floats within the maximum difference of the reference count as unchanged.
bool DeltaBitPacker::SerializeFloat(float& value, float maxDelta)
{
    // The tolerance matters only when writing against a reference; a reader just follows the
    // change bit.
    if (!HasReference() || m_Reading)
        return Number(value);
    const float reference = ReferenceNumber<float>();
    if (std::fabs(value - reference) <= maxDelta)
    {
        m_Stream->Write0();
        // The reference is kept, not the new value, because it is what the receiver still holds.
        // With a tolerance of 0.1 and a reference of 1.0, 1.06 is skipped and 1.12 is then sent;
        // storing 1.06 would let slow drift go unsent for ever.
        AppendNumber(reference);
        return true;
    }
    m_Stream->Write1();
    m_Stream->Write(value);
    m_Changed = true;
    AppendNumber(value);
    return true;
}

// Writing against a reference whole: a vector's or rotation's change bits and changed values
// are gathered here and go to the stream in one write, their state bytes to the new state in one
// append. The bits are those the value-by-value path writes: each value's change bit, then,
// when changed, its four bytes as the stream writes them.
void DeltaBitPacker::WriteFloatsAgainstReference(float* values, size_t count, float maxDelta)
{
    // The buffer must start zeroed, since bits are only ever ORed in and an unchanged value just
    // advances the count. The state array limits count to 4.
    uint8_t bits[24] = {};  // 4 x 33 bits at most
    uint8_t state[16];
    size_t bitCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const float reference = ReferenceNumber<float>();
        // A NaN on either side makes this comparison false, so the value is sent as changed.
        const bool unchanged = std::fabs(values[i] - reference) <= maxDelta;
        const float kept = unchanged ? reference : values[i];
        if (unchanged)
            ++bitCount;
        else
        {
            bits[bitCount >> 3] |= static_cast<uint8_t>(0x80u >> (bitCount & 7));
            ++bitCount;
            uint8_t bytes[4];
            std::memcpy(bytes, &values[i], 4);
            // Bits fill each byte from the high end. If the first value is unchanged and the
            // second changed, the change bit is 0x40 in byte 0 and the offset is 2: each float
            // byte puts its upper 6 bits in one byte and its lower 2 at the top of the next,
            // ending at 34 bits.
            const size_t offset = bitCount & 7;
            uint8_t* out = bits + (bitCount >> 3);
            for (size_t b = 0; b < 4; ++b)
            {
                out[b] |= static_cast<uint8_t>(bytes[b] >> offset);
                if (offset != 0)
                    out[b + 1] |= static_cast<uint8_t>(bytes[b] << (8 - offset));
            }
            bitCount += 32;
            m_Changed = true;
        }
        // Shifting the bytes out makes the state little-endian on any host, as ReferenceNumber
        // expects.
        uint32_t word = 0;
        std::memcpy(&word, &kept, 4);
        for (size_t b = 0; b < 4; ++b)
            state[4 * i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    m_Stream->WriteBits(bits, bitCount, false);
    if (m_NewState != nullptr)
    {
        // Appending directly is in order because m_Pending is empty here: each group is flushed
        // before its call returns.
        const size_t at = m_NewState->size();
        m_NewState->resize(at + 4 * count);
        std::memcpy(m_NewState->data() + at, state, 4 * count);
    }
}

bool DeltaBitPacker::SerializeQuaternion(Quaternionf& value, float maxDelta)
{
    if (!m_Reading && HasReference())
    {
        float values[4] = {value.x, value.y, value.z, value.w};
        WriteFloatsAgainstReference(values, 4, maxDelta);
        return true;
    }
    m_Grouping = m_NewState != nullptr;
    bool ok = SerializeFloat(value.x, maxDelta);
    // The call stands left of && so that it runs even after a failure; otherwise the remaining
    // components would be missing from the new state and the reference position would fall behind.
    ok = SerializeFloat(value.y, maxDelta) && ok;
    ok = SerializeFloat(value.z, maxDelta) && ok;
    ok = SerializeFloat(value.w, maxDelta) && ok;
    // Grouping ends before the flush, so that later numbers go straight to the new state instead
    // of waiting in m_Pending.
    m_Grouping = false;
    if (m_NewState != nullptr)
        FlushPending();
    return ok;
}

bool DeltaBitPacker::SerializeVector3(Vector3f& value, float maxDelta)
{
    if (!m_Reading && HasReference())
    {
        float values[3] = {value.x, value.y, value.z};
        WriteFloatsAgainstReference(values, 3, maxDelta);
        return true;
    }
    m_Grouping = m_NewState != nullptr;
    bool ok = SerializeFloat(value.x, maxDelta);
    ok = SerializeFloat(value.y, maxDelta) && ok;
    ok = SerializeFloat(value.z, maxDelta) && ok;
    m_Grouping = false;
    if (m_NewState != nullptr)
        FlushPending();
    return ok;
}

// An ID the compact form cannot hold is not written.
bool DeltaBitPacker::SerializeViewID(NetworkViewID& value)
{
    if (!HasReference())
    {
        bool ok = true;
        if (!m_Reading)
        {
            m_Changed = true;
            ok = value.Write(*m_Stream);
        }
        else
        {
            NetworkViewID read;
            ok = read.Read(*m_Stream) || Fail();
            if (ok)
                value = read;
        }
        AppendViewID(value);
        return ok;
    }
    const NetworkViewID reference = ReferenceViewID();
    if (!m_Reading)
    {
        bool ok = true;
        if (value == reference)
            m_Stream->Write0();
        else
        {
            m_Stream->Write1();
            ok = value.Write(*m_Stream);
            m_Changed = true;
        }
        AppendViewID(value);
        return ok;
    }
    bool changed = false;
    bool ok = m_Stream->Read(changed) || Fail();
    // Starting from the reference covers both the unchanged case and a failed read; only a
    // complete ID replaces it.
    value = reference;
    if (ok && changed)
    {
        NetworkViewID read;
        ok = read.Read(*m_Stream) || Fail();
        if (ok)
            value = read;
    }
    AppendViewID(value);
    return ok;
}

bool DeltaBitPacker::SerializeString(std::string& value)
{
    constexpr size_t kLimit = RakNet::StringCompressor::kMaximumBytes;
    if (!HasReference())
    {
        bool ok = true;
        if (!m_Reading)
        {
            m_Changed = true;
            RakNet::StringCompressor::EncodeString(value, kLimit, *m_Stream);
        }
        else
        {
            // Without a reference, the old text is dropped before decoding, so it does not survive
            // a failed read.
            value.clear();
            ok = RakNet::StringCompressor::DecodeString(value, kLimit, *m_Stream) || Fail();
        }
        AppendString(value);
        return ok;
    }
    std::string reference = ReferenceString();
    if (!m_Reading)
    {
        if (value == reference)
            m_Stream->Write0();
        else
        {
            m_Stream->Write1();
            RakNet::StringCompressor::EncodeString(value, kLimit, *m_Stream);
            m_Changed = true;
        }
        AppendString(value);
        return true;
    }
    bool changed = false;
    bool ok = m_Stream->Read(changed) || Fail();
    if (ok && changed)
    {
        std::string read;
        ok = RakNet::StringCompressor::DecodeString(read, kLimit, *m_Stream) || Fail();
        // The local reference is not needed after this point, so its text is moved out rather than
        // copied.
        value = ok ? std::move(read) : std::move(reference);
    }
    else
        value = std::move(reference);
    AppendString(value);
    return ok;
}

// Raw bytes bypass the delta scheme: no change bit is sent, the reference position does not move
// and nothing reaches the new state. Writing marks a change even when length is 0.
bool DeltaBitPacker::SerializeBytes(uint8_t* bytes, size_t length)
{
    if (!m_Reading)
    {
        m_Stream->Write(bytes, length);
        m_Changed = true;
        return true;
    }
    return m_Stream->Read(bytes, length) || Fail();
}
