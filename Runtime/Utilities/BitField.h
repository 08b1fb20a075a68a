#pragma once
#include <cstdint>

// A 32-bit mask, serialized as "m_Bits" (layer masks).
struct BitField
{
    uint32_t m_Bits = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits");
    }
};
