/*
 * Gives the archive tests known data, raw file access, hand-made big-endian input, a log capture
 * and a reader that cleans up after itself. Expected data is computed from its offset, so any
 * slice of an archive can be checked without keeping a copy of the whole.
 */
#pragma once

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

typedef std::vector<uint8_t> Bytes;

// Fixtures come from fixtures/make_fixtures.py; their data spaces follow this pattern.
inline uint8_t Pattern(uint64_t i)
{
    // The first term repeats every 256 bytes; the second adds one per 1024, so equal places in
    // neighbouring kilobytes differ: offset 0 gives 0, offset 1024 gives 1.
    return static_cast<uint8_t>((i * 7 + (i >> 10)) & 0xFF);
}

inline Bytes PatternBytes(uint64_t start, uint64_t count)
{
    Bytes out(count);
    for (uint64_t i = 0; i < count; ++i)
        out[i] = Pattern(start + i);
    return out;
}

inline std::string FixturePath(const std::string& name)
{
    // Appended piece by piece: a chain of + trips GCC 12's -Wrestrict under ThreadSanitizer.
    std::string path(PALVO_SOURCE_DIR);
    path.append("/Tests/Archive/fixtures/").append(name);
    return path;
}

inline Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    // The stream is flushed and closed on return, so the file can be opened at once.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Big-endian bytes written by hand in a test.
struct ByteBuilder
{
    Bytes bytes;
    ByteBuilder& U8(uint8_t v) { bytes.push_back(v); return *this; }
    // The high half goes first here and in the wider versions built on it: U32(0x100) appends 0,
    // 0, 1, 0.
    ByteBuilder& U16(uint16_t v) { return U8(v >> 8).U8(v & 0xFF); }
    ByteBuilder& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
    ByteBuilder& U64(uint64_t v) { return U32(static_cast<uint32_t>(v >> 32)).U32(static_cast<uint32_t>(v)); }
    ByteBuilder& Str(const char* s)
    {
        for (; *s; ++s)
            bytes.push_back(static_cast<uint8_t>(*s));
        return U8(0);
    }
    ByteBuilder& Raw(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
};

// Error messages logged while alive.
class ErrorCapture
{
public:
    ErrorCapture()
    {
        // The callback takes no context argument, so it finds its list through this static
        // pointer. Only one capture may therefore be alive at a time.
        s_Lines = &m_Lines;
        SetLogPreprocessCallback(&Record);
    }
    ~ErrorCapture()
    {
        SetLogPreprocessCallback(nullptr);
        s_Lines = nullptr;
    }
    const std::vector<std::string>& Lines() const { return m_Lines; }
    bool Contains(const std::string& text) const
    {
        for (const std::string& line : m_Lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static void Record(const std::string& message, std::string&, std::string&, int, std::string&, int&, int, int)
    {
        if (s_Lines != nullptr)
            s_Lines->push_back(message);
    }
    static inline std::vector<std::string>* s_Lines = nullptr;
    std::vector<std::string> m_Lines;
};

// A reader released when the holder goes.
struct ReaderHolder
{
    ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
    ~ReaderHolder() { reader->Release(); }
    ArchiveStorageReader* operator->() { return reader; }
    int Open(const std::string& path) { return reader->Open(path.c_str()); }
    Bytes Read(uint64_t offset, uint64_t size, bool* ok = nullptr)
    {
        Bytes out(size);
        uint64_t got = 0;
        const bool result = reader->Read(offset, size, out.data(), &got);
        if (ok != nullptr)
            *ok = result;
        // A short read is cut to what arrived: 100 bytes asked at 250 of 300 come back as 50. A
        // failed read gives an empty result.
        out.resize(result ? got : 0);
        return out;
    }
};
