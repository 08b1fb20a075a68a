/*
 * Converts float parameter values from a serialized value block into the bytes of a Metal constant
 * buffer. WriteMetalConstantValues walks the block, finds each parameter by index and passes its
 * floats to the vector or matrix writer. The writers do no bounds checks, so the buffer layout
 * must have passed CheckMetalConstantBuffer beforehand. That check relies on MetalValueByteSize,
 * which has to stay in step with what the writers store.
 */
#include "Runtime/GfxDeviceMetal/MetalConstantValues.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Math/Half.h"

namespace
{
// Toward zero; values beyond the 32-bit range saturate rather than overflow.
int32_t Truncate(float v)
{
    // Only NaN differs from itself; it becomes 0.
    if (!(v == v))
        return 0;
    // As a float this constant is 2147483648, so everything that would overflow is caught and the
    // cast below stays in range.
    if (v >= 2147483647.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

uint32_t TruncateUnsigned(float v)
{
    // Written as a negated test so that NaN gives 0 along with zero and negative values.
    if (!(v > 0.0f))
        return 0;
    if (v >= 4294967295.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(v);
}
}

void ConvertFloatsToHalves(size_t count, const float* source, uint16_t* destination)
{
    for (size_t i = 0; i < count; ++i)
        destination[i] = FloatToHalf(source[i]);
}

void WriteMetalVectorValue(uint8_t* base, int type, int offset, const float* source, int count)
{
    uint8_t* d = base + offset;
    switch (type)
    {
        case kMetalValueFloat:
            std::memcpy(d, source, static_cast<size_t>(count) * 4);
            break;
        case kMetalValueBool:
            for (int i = 0; i < count; ++i)
                d[i] = source[i] != 0.0f ? 1 : 0;
            break;
        case kMetalValueHalf:
        {
            // Room for four elements, so `count` must not exceed 4; CheckMetalConstantBuffer
            // rejects vectors with more columns.
            uint16_t halves[4];
            ConvertFloatsToHalves(static_cast<size_t>(count), source, halves);
            std::memcpy(d, halves, static_cast<size_t>(count) * 2);
            break;
        }
        case kMetalValueShort:
            for (int i = 0; i < count; ++i)
            {
                // Keeps the low 16 bits: -1.5 becomes -1 and is stored as 0xFFFF, while 70000
                // wraps to 4464.
                const uint16_t v = static_cast<uint16_t>(static_cast<uint32_t>(Truncate(source[i])) & 0xFFFFu);
                std::memcpy(d + i * 2, &v, 2);
            }
            break;
        // kMetalValueInt and any type not listed are written as 32-bit integers, matching the
        // default of MetalValueByteSize.
        default:
            for (int i = 0; i < count; ++i)
            {
                const int32_t v = Truncate(source[i]);
                std::memcpy(d + i * 4, &v, 4);
            }
            break;
    }
}

void WriteMetalMatrixValue(uint8_t* base, int type, int offset, const float* source)
{
    uint8_t* d = base + offset;
    switch (type)
    {
        case kMetalValueFloat:
            std::memcpy(d, source, 64);
            break;
        case kMetalValueBool:
            for (int i = 0; i < 16; ++i)
                d[i] = source[i] != 0.0f ? 1 : 0;
            break;
        case kMetalValueHalf:
        {
            uint16_t halves[16];
            ConvertFloatsToHalves(16, source, halves);
            std::memcpy(d, halves, 32);
            break;
        }
        case kMetalValueShort:
            // Through an unsigned integer: negative elements give 0, unlike in a vector.
            for (int i = 0; i < 16; ++i)
            {
                const uint16_t v = static_cast<uint16_t>(TruncateUnsigned(source[i]) & 0xFFFFu);
                std::memcpy(d + i * 2, &v, 2);
            }
            break;
        default:
            for (int i = 0; i < 16; ++i)
            {
                const int32_t v = Truncate(source[i]);
                std::memcpy(d + i * 4, &v, 4);
            }
            break;
    }
}

size_t MetalValueByteSize(const GpuProgramParameters::ValueParameter& p)
{
    // More than one row counts as a full 4 x 4 matrix whatever the columns, so a 3-row half matrix
    // takes 16 * 2 = 32 bytes.
    const bool matrix = p.rowCount > 1;
    const size_t count = matrix ? 16 : p.colCount;
    switch (p.type)
    {
        case kMetalValueBool: return count;
        case kMetalValueHalf:
        case kMetalValueShort: return count * 2;
        default: return count * 4;
    }
}

bool CheckMetalConstantBuffer(const GpuProgramParameters::ConstantBuffer& buffer, std::string& reason)
{
    char text[160];
    if (buffer.size < 0 || buffer.size > kMetalMaxConstantBufferSize)
    {
        std::snprintf(text, sizeof(text), "constant buffer of %d bytes (at most %d)", buffer.size, kMetalMaxConstantBufferSize);
        reason = text;
        return false;
    }
    for (const GpuProgramParameters::ValueParameter& p : buffer.valueParams)
    {
        // Added in 64 bits so a large offset cannot wrap. A float matrix at offset 16 ends at 80
        // and is refused in a 64-byte buffer.
        const int64_t end = static_cast<int64_t>(p.index) + static_cast<int64_t>(MetalValueByteSize(p));
        if (p.index < 0 || (p.rowCount <= 1 && p.colCount > 4) || end > buffer.size)
        {
            std::snprintf(text, sizeof(text), "parameter at offset %d runs past its constant buffer of %d bytes", p.index, buffer.size);
            reason = text;
            return false;
        }
    }
    return true;
}

const uint8_t* WriteMetalConstantValues(uint8_t* base, const GpuProgramParameters& parameters, const uint8_t* values)
{
    // The first four bytes are skipped unread. Entries follow, each an index and its floats, ended
    // by index -1.
    const uint8_t* p = values + 4;
    const auto& buffers = parameters.GetConstantBuffers();
    if (buffers.empty())
        return p;
    const auto& list = buffers[0].valueParams;
    for (;;)
    {
        int32_t index;
        std::memcpy(&index, p, 4);
        p += 4;
        if (index == -1)
            return p;
        // Entries written before the bad index stay in the buffer; only the null result tells the
        // caller.
        if (index < 0 || static_cast<size_t>(index) >= list.size())
            return nullptr;
        const GpuProgramParameters::ValueParameter& param = list[static_cast<size_t>(index)];
        float floats[16];
        if (param.rowCount <= 1)
        {
            // A vector entry always carries four floats, even when fewer columns are written, so
            // it spans 4 + 16 bytes and a matrix entry 4 + 64. One vector and the terminator put
            // the result at values + 28.
            std::memcpy(floats, p, 16);
            WriteMetalVectorValue(base, param.type, param.index, floats, param.colCount);
            p += 16;
        }
        else
        {
            std::memcpy(floats, p, 64);
            WriteMetalMatrixValue(base, param.type, param.index, floats);
            p += 64;
        }
    }
}
