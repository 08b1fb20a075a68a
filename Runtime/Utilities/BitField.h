#pragma once
#include <cstdint>

// A 32-bit mask, serialized as "m_Bits" (layer masks).
struct BitField
{
    uint32_t m_Bits = 0;

    static constexpr const char* kTransferTypeName = "BitField";

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
        // The first form kept only 16 layers: a mask holding layer 5 meant every upper layer too.
        if (transfer.IsVersionSmallerOrEqual(1) && (m_Bits & 0x20u) != 0)
            m_Bits |= 0xFFFF0000u;
    }
};
