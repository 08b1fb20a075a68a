/*
 * Holds four floats with component-wise arithmetic that treats w like the other three; no operator
 * divides by w.
 */
#pragma once

// Four floats: homogeneous points, shader constants and per-channel terms.
struct Vector4f
{
    float x, y, z, w;

    // w starts at 0, not 1, so a default value used as a homogeneous point picks up no
    // translation.
    constexpr Vector4f() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    // Relies on x, y, z and w being adjacent in this order; i must be 0 to 3 and is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Vector4f operator+(const Vector4f& o) const { return Vector4f(x + o.x, y + o.y, z + o.z, w + o.w); }
    constexpr Vector4f operator-(const Vector4f& o) const { return Vector4f(x - o.x, y - o.y, z - o.z, w - o.w); }
    constexpr Vector4f operator*(float s) const { return Vector4f(x * s, y * s, z * s, w * s); }
    constexpr bool operator==(const Vector4f& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};
