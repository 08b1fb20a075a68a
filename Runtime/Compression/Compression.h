#pragma once

#include <cstdint>

// Block compressors and decompressors, chosen by the archive's compression kind. They hide the
// compression libraries from their callers; every failure is a false answer.

enum CompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
};

class ICompressor
{
public:
    virtual ~ICompressor() {}
    virtual uint32_t GetCompressionType() = 0;
    // Worst-case output size for an input size (0 above what the library accepts).
    virtual uint32_t GetMaxCompressedSize(uint32_t size) = 0;
    virtual bool Compress(const void* source, uint32_t sourceSize, void* destination, uint32_t* destinationSize, int level) = 0;
    virtual bool CreateStreamState(void** state, int level) = 0;
    virtual void ReleaseStreamState(void* state) = 0;
    virtual bool CompressStream(void* state, const void* source, uint32_t* sourceSize, void* destination, uint32_t* destinationSize, bool final) = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() {}
    virtual uint32_t GetCompressionType() = 0;
    // Sizes in: what is available; out: what was used and produced.
    virtual bool Decompress(const void* source, uint32_t* sourceSize, void* destination, uint32_t* destinationSize) = 0;
    virtual bool CreateStreamState(void** state) = 0;
    virtual void ReleaseStreamState(void* state) = 0;
    virtual bool DecompressStream(void* state, const void* source, uint32_t* sourceSize, void* destination, uint32_t* destinationSize, bool final) = 0;
};

class Lz4Compressor : public ICompressor
{
public:
    uint32_t GetCompressionType() override { return kCompressionLz4; }
    uint32_t GetMaxCompressedSize(uint32_t size) override;
    bool Compress(const void* source, uint32_t sourceSize, void* destination, uint32_t* destinationSize, int level) override;
    bool CreateStreamState(void**, int) override { return false; }
    void ReleaseStreamState(void*) override {}
    bool CompressStream(void*, const void*, uint32_t*, void*, uint32_t*, bool) override { return false; }
};

class Lz4Decompressor : public IDecompressor
{
public:
    uint32_t GetCompressionType() override { return kCompressionLz4; }
    bool Decompress(const void* source, uint32_t* sourceSize, void* destination, uint32_t* destinationSize) override;
    bool CreateStreamState(void**) override { return false; }
    void ReleaseStreamState(void*) override {}
    bool DecompressStream(void*, const void*, uint32_t*, void*, uint32_t*, bool) override { return false; }
};

// Blocks begin with the 5 LZMA property bytes.
class LzmaDecompressor : public IDecompressor
{
public:
    uint32_t GetCompressionType() override { return kCompressionLzma; }
    bool Decompress(const void* source, uint32_t* sourceSize, void* destination, uint32_t* destinationSize) override;
    bool CreateStreamState(void** state) override;
    void ReleaseStreamState(void* state) override;
    bool DecompressStream(void* state, const void* source, uint32_t* sourceSize, void* destination, uint32_t* destinationSize, bool final) override;
};

// The most bytes that `compressedSize` bytes of this kind can decode to (stored: as many; LZ4 at
// most 255 to 1; LZMA, whose adaptive coder saturates below 8000 to 1, is given 32768 to 1),
// never above what the decompressors accept. Sizes stored in a file are checked against it
// before a buffer is allocated for them. Unknown kinds have no decoder and no bound.
uint64_t GetMaxDecompressedSize(uint32_t type, uint64_t compressedSize);

// The caller owns the result and frees it with PALVO_DELETE under the same label; null for a
// kind without one.
ICompressor* CreateCompressor(uint32_t type, int32_t label);
IDecompressor* CreateDecompressor(uint32_t type, int32_t label);
