/*
 * Compresses blocks with LZ4 and decompresses LZ4 and LZMA blocks, with factories that choose the
 * class by compression type. Size arguments passed by pointer carry the available bytes in, and on
 * success the destination size carries the written bytes out. LZMA can also be decoded in pieces:
 * CreateStreamState prepares a state, repeated DecompressStream calls advance it and
 * ReleaseStreamState frees it. All LZMA memory goes through s_LzmaAllocator, so buffers made here
 * can be freed by the SDK.
 */
#include "Runtime/Compression/Compression.h"

#include <algorithm>
#include <cstring>
#include <lz4.h>

extern "C" {
#include <LzmaDec.h>
}

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
constexpr uint32_t kLzmaPropsSize = LZMA_PROPS_SIZE;
constexpr uint32_t kLz4MaxInput = 0x7E000000u;

void* LzmaAlloc(void*, size_t size)
{
    // Running out of memory gives null, which the SDK turns into an error code.
    return AllocateLabelled(size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void LzmaFree(void*, void* address)
{
    FreeLabelled(address, kMemFile);
}

ISzAlloc s_LzmaAllocator = {LzmaAlloc, LzmaFree};

struct LzmaStreamState
{
    CLzmaDec decoder;
    // True once the decoder owns its probability table and dictionary; until then there is nothing
    // in it to free.
    bool initialised;
    bool wrapped;   // the dictionary has wrapped round: it no longer grows
};

// A streamed decoder's dictionary starts at this size and doubles as output fills it, up to the
// size the stream's properties give: they may ask for gigabytes that a few input bytes never fill.
constexpr SizeT kInitialStreamDictionary = 64 * 1024;

// Called when the decoder's dictionary is full. Before it first wraps, the dictionary holds all
// output so far from its start, so it can move into a larger buffer; a full-size one wraps.
bool GrowOrWrapDictionary(LzmaStreamState& s)
{
    CLzmaDec& p = s.decoder;
    if (s.wrapped || p.dicBufSize >= p.prop.dicSize)
    {
        // Writing starts over at the front, while the old bytes stay as history for matches until
        // they are overwritten.
        p.dicPos = 0;
        s.wrapped = true;
        return true;
    }
    // Comparing with half the final size avoids overflow in the doubling and caps the last step:
    // for a final size of 100 KiB, 64 KiB is more than 50 KiB, so the buffer goes straight to 100
    // KiB.
    const SizeT size = p.dicBufSize > p.prop.dicSize / 2 ? SizeT(p.prop.dicSize) : p.dicBufSize * 2;
    Byte* dictionary = static_cast<Byte*>(s_LzmaAllocator.Alloc(&s_LzmaAllocator, size));
    // The old dictionary stays in place on failure and is freed with the state.
    if (dictionary == nullptr)
        return false;
    std::memcpy(dictionary, p.dic, p.dicPos);
    s_LzmaAllocator.Free(&s_LzmaAllocator, p.dic);
    p.dic = dictionary;
    p.dicBufSize = size;
    return true;
}
}

// ---------------------------------------------------------------------------------------------
// LZ4

uint32_t Lz4Compressor::GetMaxCompressedSize(uint32_t size)
{
    // Worst case for data that doesn't compress: 1000 bytes need 1000 + 3 + 16 = 1019. Inputs
    // above LZ4's limit answer 0.
    return size > kLz4MaxInput ? 0 : size + size / 255 + 16;
}

bool Lz4Compressor::Compress(const void* source, uint32_t sourceSize, void* destination, uint32_t* destinationSize, int)
{
    // The library takes signed int sizes, so larger values must be refused before the casts.
    if (sourceSize >= 0x7FFFFFFFu || *destinationSize >= 0x7FFFFFFFu)
        return false;
    // The result is 0 when the output doesn't fit the destination. The last parameter of this
    // method is ignored.
    const int produced = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                              static_cast<int>(sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = produced > 0 ? static_cast<uint32_t>(produced) : 0;
    return produced > 0;
}

bool Lz4Decompressor::Decompress(const void* source, uint32_t* sourceSize, void* destination, uint32_t* destinationSize)
{
    if (*sourceSize > 0x7FFFFFFEu || *destinationSize > 0x7FFFFFFEu)
        return false;
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                             static_cast<int>(*sourceSize), static_cast<int>(*destinationSize));
    // A negative result means malformed input or too small a destination. A block that decodes to
    // nothing also counts as a failure, and the sizes are then left unchanged.
    if (produced <= 0)
        return false;
    *destinationSize = static_cast<uint32_t>(produced);
    return true;
}

// ---------------------------------------------------------------------------------------------
// LZMA

bool LzmaDecompressor::Decompress(const void* source, uint32_t* sourceSize, void* destination, uint32_t* destinationSize)
{
    // A block too short to hold its properties is refused before the decoder sees it.
    if (*sourceSize < kLzmaPropsSize)
        return false;
    const Byte* props = static_cast<const Byte*>(source);
    // The properties precede the compressed data, so they are taken off here and added back to the
    // consumed size at the end.
    SizeT inLength = *sourceSize - kLzmaPropsSize;
    SizeT outLength = *destinationSize;
    ELzmaStatus status;
    // LZMA_FINISH_ANY lets decoding stop when the destination is full, even if the stream goes on.
    // Input that runs out earlier is an error.
    const SRes result = LzmaDecode(static_cast<Byte*>(destination), &outLength, props + kLzmaPropsSize, &inLength, props,
                                   kLzmaPropsSize, LZMA_FINISH_ANY, &status, &s_LzmaAllocator);
    if (result != SZ_OK)
        return false;
    *sourceSize = static_cast<uint32_t>(inLength + kLzmaPropsSize);
    *destinationSize = static_cast<uint32_t>(outLength);
    return true;
}

bool LzmaDecompressor::CreateStreamState(void** state)
{
    // The incoming pointer is read, so it must be null or a state made here before; an old state
    // is reset and used again.
    LzmaStreamState* s = static_cast<LzmaStreamState*>(*state);
    if (s == nullptr)
    {
        s = static_cast<LzmaStreamState*>(PALVO_MALLOC(kMemFile, sizeof(LzmaStreamState)));
        *state = s;
    }
    else if (s->initialised)
    {
        LzmaDec_Free(&s->decoder, &s_LzmaAllocator);
    }
    s->initialised = false;
    // Clears the decoder's pointers, so that the allocations of the first DecompressStream call
    // start from nothing.
    LzmaDec_Construct(&s->decoder);
    return true;
}

void LzmaDecompressor::ReleaseStreamState(void* state)
{
    LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
    if (s == nullptr)
        return;
    if (s->initialised)
        LzmaDec_Free(&s->decoder, &s_LzmaAllocator);
    PALVO_FREE(kMemFile, s);
}

bool LzmaDecompressor::DecompressStream(void* state, const void* source, uint32_t* sourceSize, void* destination, uint32_t* destinationSize, bool final)
{
    LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
    if (s == nullptr)
        return false;
    const Byte* in = static_cast<const Byte*>(source);
    Byte* out = static_cast<Byte*>(destination);
    SizeT consumed = 0;
    SizeT produced = 0;
    if (!s->initialised)
    {
        // The first piece must contain all the property bytes; they are not gathered over several
        // calls.
        if (*sourceSize < kLzmaPropsSize)
            return false;
        // Allocates only the probability table. The SDK's full allocation would also reserve the
        // whole dictionary size the stream asks for.
        if (LzmaDec_AllocateProbs(&s->decoder, in, kLzmaPropsSize, &s_LzmaAllocator) != SZ_OK)
            return false;
        const SizeT size = std::min<SizeT>(s->decoder.prop.dicSize, kInitialStreamDictionary);
        s->decoder.dic = static_cast<Byte*>(s_LzmaAllocator.Alloc(&s_LzmaAllocator, size));
        if (s->decoder.dic == nullptr)
        {
            LzmaDec_FreeProbs(&s->decoder, &s_LzmaAllocator);
            return false;
        }
        s->decoder.dicBufSize = size;
        // Resets the write position and decoder state, so it must come before any decoding.
        LzmaDec_Init(&s->decoder);
        s->initialised = true;
        s->wrapped = false;
        consumed = kLzmaPropsSize;
    }
    // The SDK's decode-to-buffer loop, with a dictionary that grows instead of wrapping while
    // it is smaller than the stream's.
    CLzmaDec& p = s->decoder;
    for (;;)
    {
        if (p.dicPos == p.dicBufSize && !GrowOrWrapDictionary(*s))
            return false;
        const SizeT start = p.dicPos;
        const SizeT wanted = *destinationSize - produced;
        SizeT limit = p.dicBufSize;
        ELzmaFinishMode mode = LZMA_FINISH_ANY;
        // The dictionary's free space or the output still wanted sets the limit, whichever is
        // smaller. With a 65536 byte buffer, position 65000 and 1000 bytes wanted, this round
        // decodes 536 and the next one the other 464.
        if (wanted <= p.dicBufSize - start)
        {
            limit = start + wanted;
            // Only the last piece has to end where the output ends, so the stricter mode waits for
            // the final flag.
            mode = final ? LZMA_FINISH_END : LZMA_FINISH_ANY;
        }
        SizeT inLength = *sourceSize - consumed;
        ELzmaStatus status;
        const SRes result = LzmaDec_DecodeToDic(&p, limit, in + consumed, &inLength, mode, &status);
        const SizeT outLength = p.dicPos - start;
        if (outLength != 0)
            std::memcpy(out + produced, p.dic + start, outLength);
        consumed += inLength;
        produced += outLength;
        if (result != SZ_OK)
            return false;
        // Needing more input is a normal stop: the caller continues with the same state and the
        // next input.
        if (produced == *destinationSize || status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        // A call that moves nothing would repeat forever.
        if (inLength == 0 && outLength == 0)
            break;
    }
    *sourceSize = static_cast<uint32_t>(consumed);
    *destinationSize = static_cast<uint32_t>(produced);
    // True doesn't mean that the stream is complete; the caller has to look at the two sizes.
    return true;
}

// ---------------------------------------------------------------------------------------------
// Factories

ICompressor* CreateCompressor(uint32_t type, int32_t label)
{
    // LZ4 is the only type with a compressor here; the others answer null.
    if (type == kCompressionLz4)
        return PALVO_NEW(Lz4Compressor, label);
    return nullptr;
}

IDecompressor* CreateDecompressor(uint32_t type, int32_t label)
{
    switch (type)
    {
        case kCompressionLzma:
            return PALVO_NEW(LzmaDecompressor, label);
        case kCompressionLz4:
        // The HC variant differs only in how it compresses; the block format is the same.
        case kCompressionLz4HC:
            return PALVO_NEW(Lz4Decompressor, label);
        default:
            return nullptr;
    }
}

uint64_t GetMaxDecompressedSize(uint32_t type, uint64_t compressedSize)
{
    // Largest size the LZ4 decompressor accepts, used as the cap for the bounds below.
    constexpr uint64_t kDecoderLimit = 0x7FFFFFFEu;
    uint64_t ratio;
    switch (type)
    {
        case kCompressionNone: return compressedSize;
        case kCompressionLzma: ratio = 32768; break;
        case kCompressionLz4:
        case kCompressionLz4HC: ratio = 255; break;
        // An unknown type has no known ratio, so the answer sets no bound.
        default: return ~uint64_t(0);
    }
    // Dividing the limit avoids overflow in the product. For LZMA the quotient is 65535, so 65536
    // compressed bytes already give the limit, while 1000 LZ4 bytes give 255000.
    return compressedSize > kDecoderLimit / ratio ? kDecoderLimit : compressedSize * ratio;
}
