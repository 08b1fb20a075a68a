/*
 * Holds a plain pair of floats with constexpr component-wise arithmetic and a Transfer template
 * that passes x, then y, with their names to a caller-supplied object.
 */
#pragma once

// Two floats; texture coordinates and screen positions.
struct Vector2f
{
    float x, y;

    constexpr Vector2f() : x(0.0f), y(0.0f) {}
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    constexpr Vector2f operator+(const Vector2f& o) const { return Vector2f(x + o.x, y + o.y); }
    constexpr Vector2f operator-(const Vector2f& o) const { return Vector2f(x - o.x, y - o.y); }
    constexpr Vector2f operator*(float s) const { return Vector2f(x * s, y * s); }
    // Exact comparison without tolerance: NaN never equals itself, and -0 equals 0.
    constexpr bool operator==(const Vector2f& o) const { return x == o.x && y == o.y; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};
