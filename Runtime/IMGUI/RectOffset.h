#pragma once

#include <cstdint>

// Insets of a rectangle: a style's border, margin, padding and overflow, a layout group's padding.
struct RectOffset
{
    static constexpr const char* kTransferTypeName = "RectOffset";

    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    int32_t GetHorizontal() const { return left + right; }
    int32_t GetVertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};
