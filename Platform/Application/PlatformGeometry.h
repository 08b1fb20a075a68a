#pragma once

// Geometry of the windowing layer: sizes and rectangles in points, and 2D affine transforms
// (the rotation a view controller's transition carries).

struct PlatformSize
{
    double width = 0.0;
    double height = 0.0;
    bool operator==(const PlatformSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const PlatformSize& o) const { return !(*this == o); }
};

struct PlatformPoint
{
    double x = 0.0;
    double y = 0.0;
};

struct PlatformRect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    PlatformSize Size() const { return PlatformSize{width, height}; }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct PlatformAffineTransform
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;

    static PlatformAffineTransform Identity() { return PlatformAffineTransform{}; }
    static PlatformAffineTransform Rotation(double radians);
    static PlatformAffineTransform Zero() { return PlatformAffineTransform{0, 0, 0, 0, 0, 0}; }
    // This transform followed by `then`.
    PlatformAffineTransform Concat(const PlatformAffineTransform& then) const;
    PlatformAffineTransform Inverted() const;  // unchanged when not invertible
};
