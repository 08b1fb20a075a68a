#pragma once

#include <cstdint>
#include <vector>

// Numbers stored in a fixed number of bits each, one after another: value i of bit size b lies in
// stream bits i*b .. i*b+b-1, least significant bit first; bit k is bit k%8 of byte k/8. Unpacking
// trusts the stored counts but never reads past the end of m_Data: values whose bits lie beyond it
// are left unwritten.

// Quantized floats.
struct PackedBitVectorFloat
{
    static constexpr const char* kTransferTypeName = "PackedBitVector";
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    std::vector<uint8_t> m_Data;

    // itemCount items of componentsPerItem floats, the items itemStride bytes apart. With
    // adjustBitSize the bit size grows (or shrinks) by ceil(log2(range)).
    void PackFloats(const float* values, int componentsPerItem, int itemStride, int itemCount, int bitSize, bool adjustBitSize);
    // chunkCount chunks of componentsPerChunk floats, chunkStride bytes apart, from stored value
    // startIndex on; chunkCount -1 means every chunk.
    void UnpackFloats(float* dest, int componentsPerChunk, int chunkStride, int startIndex = 0, int chunkCount = -1) const;
    bool IsEmpty() const { return m_NumItems == 0; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Unsigned integers in as many bits as the largest needs.
struct PackedBitVectorInt
{
    static constexpr const char* kTransferTypeName = "PackedBitVector";
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    std::vector<uint8_t> m_Data;

    void PackInts(const uint32_t* values, uint32_t count);
    void PackInts(const uint16_t* values, uint32_t count);
    // m_NumItems values (fewer when m_Data ends first).
    void UnpackInts(uint32_t* dest) const;
    void UnpackInts(uint16_t* dest) const;
    bool IsEmpty() const { return m_NumItems == 0; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Unit rotations in 32 bits each: a 3-bit code naming the largest component and its sign, the
// other three in 9, 10 and 10 bits.
struct PackedBitVectorQuaternion
{
    static constexpr const char* kTransferTypeName = "PackedBitVector";
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;

    // Rotations as four floats x, y, z, w each.
    void PackQuaternions(const float* rotations, uint32_t count);
    void UnpackQuaternions(float* dest) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }
};
