/*
 * Stores a rectangle as corner plus size and derives the far edges on demand, so changing x or y
 * moves the whole rectangle.
 */
#pragma once

// Float rectangle: position of the minimum corner and size.
struct Rectf
{
    float x, y, width, height;

    constexpr Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    // Nothing forces a positive size: x 2 and width -3 give -1, left of x.
    constexpr float GetXMax() const { return x + width; }
    constexpr float GetYMax() const { return y + height; }
    constexpr bool operator==(const Rectf& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};
