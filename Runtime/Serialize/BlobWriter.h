#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// Builds one relocatable block of constant data from a graph of records: every record is copied
// into a data block appended at an aligned position, and every pointer field is stored as the
// distance from the field to its target's block, so the block can be used wherever it lands.
// The record transfers walk the fields; this writer places blocks and writes the offsets.
class BlobWriter
{
public:
    struct Block
    {
        size_t offset;   // of the block in the array
        size_t cursor;   // inside the block
        const void* source;
        size_t size;
    };
    // Where one pointer field went: {field, target, array size before rounding}.
    struct Placement
    {
        size_t field;
        size_t target;
        size_t sizeBefore;
    };
    static constexpr size_t kNoPlacement = 0xFFFFF;

    BlobWriter(std::vector<uint8_t>& target, unsigned transferFlags, int targetPlatform = -2);

    void Push(size_t size, const void* source, size_t alignment);
    void Pop() { m_Blocks.pop_back(); }
    // Writes the current pointer field; with a target, the next record opens its own block.
    void WriteOffsetPtr(bool hasTarget, Placement* out, size_t alignment);
    void WritePointerAt(size_t position, int64_t value);
    // Copies a plain value into the current block and advances.
    void WriteValue(const void* value, size_t size);

    bool NeedsNewBlock() const { return m_NewBlock; }
    bool Uses64BitPointers() const { return m_64BitPointers; }
    const Block& Current() const { return m_Blocks.back(); }
    unsigned GetFlags() const { return m_Flags; }
    int GetTargetPlatform() const { return m_Platform; }

    static bool Uses64BitPointers(int platform);

private:
    unsigned m_Flags;
    std::vector<uint8_t>& m_Target;
    int m_Platform;
    bool m_NewBlock = true;
    bool m_64BitPointers;
    bool m_Swap;
    std::deque<Block> m_Blocks;
};
