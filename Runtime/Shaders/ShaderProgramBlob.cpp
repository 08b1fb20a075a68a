/*
 * Decodes a stored GPU program blob into a GpuProgramBinaryData record, front to back with one
 * moving cursor. ReadWord and ReadPaddedBlobString check the bytes left before touching them and
 * advance the cursor only on success, so the record reader can stop at the first failed read. The
 * sections have no offsets of their own: each starts where the one before it ended, so even unused
 * fields must be read.
 */
#include "Runtime/Shaders/ShaderProgramBlob.h"

#include <cstring>
#include <memory>

#include "Runtime/Graphics/ShaderKeywords.h"

namespace
{
// Bytes left, in the full width of the pointer difference.
size_t Remaining(const uint8_t* cursor, const uint8_t* end)
{
    return static_cast<size_t>(end - cursor);
}

// Leaves both cursor and value untouched when fewer than 4 bytes remain.
bool ReadWord(const uint8_t*& cursor, const uint8_t* end, uint32_t& value)
{
    if (Remaining(cursor, end) < 4)
        return false;
    // Built byte by byte so that neither the alignment of cursor nor the byte order of the host
    // matters: 01 02 00 00 gives 513.
    value = static_cast<uint32_t>(cursor[0]) | (static_cast<uint32_t>(cursor[1]) << 8) | (static_cast<uint32_t>(cursor[2]) << 16) |
            (static_cast<uint32_t>(cursor[3]) << 24);
    cursor += 4;
    return true;
}

uint64_t PaddedLength(uint32_t length)
{
    // Widened to 64 bits before adding, since a length of 0xFFFFFFFF would wrap to 0 in 32 bits
    // and pass the size checks. A length of 5 gives 8, and 8 stays 8.
    return (static_cast<uint64_t>(length) + 3u) & ~uint64_t{3};
}
}

uint32_t PeekGpuProgramBinaryType(const uint8_t* begin, const uint8_t* end)
{
    const uint8_t* cursor = begin;
    uint32_t magic = 0, type = 0;
    // With 8 bytes confirmed here, the second ReadWord cannot fail, so its result is not tested.
    if (begin == nullptr || Remaining(begin, end) < 8 || !ReadWord(cursor, end, magic) || magic != kGpuProgramBlobMagic)
        return 0;
    ReadWord(cursor, end, type);
    return type;
}

bool ReadPaddedBlobString(const uint8_t*& cursor, const uint8_t* end, std::string& text)
{
    // Works on a copy, so the caller's cursor still points at the length word after a failure.
    const uint8_t* at = cursor;
    uint32_t length = 0;
    if (!ReadWord(at, end, length))
        return false;
    const uint64_t padded = PaddedLength(length);
    if (Remaining(at, end) < padded)
        return false;
    text.assign(reinterpret_cast<const char*>(at), length);
    cursor = at + padded;
    return true;
}

GpuProgramBinaryData* ReadGpuProgramBinaryData(const uint8_t* begin, const uint8_t* end)
{
    // Has to come before any read, because Remaining would turn a negative difference into a huge
    // size.
    if (begin == nullptr || end < begin)
        return nullptr;
    // Held by unique_ptr so that each early return below frees the half-filled record.
    std::unique_ptr<GpuProgramBinaryData> record(new GpuProgramBinaryData());
    const uint8_t* cursor = begin;
    uint32_t word = 0;

    if (!ReadWord(cursor, end, word) || word != kGpuProgramBlobMagic)
        return nullptr;
    if (!ReadWord(cursor, end, word))
        return nullptr;
    record->gpuProgramType = static_cast<int32_t>(word);
    // Three words that the record does not keep; they are read only to move the cursor past them.
    for (int i = 0; i < 3; ++i)
        if (!ReadWord(cursor, end, word))
            return nullptr;

    uint32_t keywordCount = 0;
    if (!ReadWord(cursor, end, keywordCount))
        return nullptr;
    record->keywords.Reset();
    std::string name;
    // The count needs no limit of its own: each name takes at least its 4-byte length word, so an
    // inflated count ends in a failed read.
    for (uint32_t i = 0; i < keywordCount; ++i)
    {
        if (!ReadPaddedBlobString(cursor, end, name))
            return nullptr;
        record->keywords.Enable(GetShaderKeywordIndex(name.c_str()));
    }

    uint32_t programLength = 0;
    // The padded length is tested, not the bare one, because the cursor moves by the padded length
    // below.
    if (!ReadWord(cursor, end, programLength) || PaddedLength(programLength) > Remaining(cursor, end))
        return nullptr;
    record->source.assign(cursor, cursor + programLength);
    cursor += PaddedLength(programLength);

    uint32_t extraSources = 0, bindingCount = 0;
    if (!ReadWord(cursor, end, extraSources) || !ReadWord(cursor, end, bindingCount))
        return nullptr;
    for (uint32_t i = 0; i < bindingCount; ++i)
    {
        uint32_t source = 0, target = 0;
        if (!ReadWord(cursor, end, source) || !ReadWord(cursor, end, target))
            return nullptr;
        // 0xFFFFFFFF is the "none" target and becomes -1 in the cast to int32_t.
        if (source > 31 || (target != 0xFFFFFFFFu && target >= static_cast<uint32_t>(ParserChannelBindings::kTargetCount)))
            return nullptr;
        record->channels.Bind(static_cast<int>(source), static_cast<int32_t>(target));
    }
    // ORed in, so bits already in the mask survive.
    record->channels.sourceMask |= extraSources;

    uint32_t bufferCount = 0;
    if (!ReadWord(cursor, end, bufferCount))
        return nullptr;
    for (uint32_t j = 0; j < bufferCount; ++j)
    {
        uint32_t size = 0, paramCount = 0;
        if (!ReadPaddedBlobString(cursor, end, name) || !ReadWord(cursor, end, size))
            return nullptr;
        // The first buffer adds no constantBuffers element, though its name, size and parameters
        // are read like the others: a bufferCount of 3 adds two elements.
        if (j != 0)
            record->constantBuffers.push_back(ParserConstantBuffer{name, static_cast<int32_t>(size), {}, {}});
        if (!ReadWord(cursor, end, paramCount))
            return nullptr;
        for (uint32_t k = 0; k < paramCount; ++k)
        {
            uint32_t words[6];
            if (!ReadPaddedBlobString(cursor, end, name))
                return nullptr;
            for (uint32_t& w : words)
                if (!ReadWord(cursor, end, w))
                    return nullptr;
            // A nonzero words[3] selects a matrix, which passes words[1]; a value passes words[2]
            // instead. words[4] is read but not used.
            if (words[3] != 0)
                record->AddMatrixParam(name, static_cast<int>(words[0]), static_cast<int>(words[5]), static_cast<int>(words[1]));
            else
                record->AddValueParam(name, static_cast<int>(words[0]), static_cast<int>(words[5]), static_cast<int>(words[2]));
        }
    }

    uint32_t bindingEntries = 0;
    if (!ReadWord(cursor, end, bindingEntries))
        return nullptr;
    for (uint32_t i = 0; i < bindingEntries; ++i)
    {
        // An entry whose kind is above 2 is still read in full, then dropped without failing the
        // blob.
        uint32_t kind = 0, index = 0, extra = 0;
        if (!ReadPaddedBlobString(cursor, end, name) || !ReadWord(cursor, end, kind) || !ReadWord(cursor, end, index) ||
            !ReadWord(cursor, end, extra))
            return nullptr;
        const int32_t signedIndex = static_cast<int32_t>(index);
        if (kind == 0)
        {
            // extra packs two numbers: 0x00000302 gives sampler 3 and low byte 2, while 0xFFFFFF02
            // gives sampler -1 and low byte 2.
            const uint32_t sampler = extra >> 8;
            record->textureParams.push_back(
                ParserTextureParam{name, signedIndex, sampler == 0xFFFFFFu ? -1 : static_cast<int32_t>(sampler), static_cast<int32_t>(extra & 0xFF)});
        }
        else if (kind == 1)
            record->constantBufferBindings.push_back(ParserConstantBufferBinding{name, signedIndex});
        else if (kind == 2)
            record->bufferParams.push_back(ParserBufferParam{name, signedIndex});
    }
    // Ownership passes to the caller. Bytes left after the last entry are not looked at.
    return record.release();
}
