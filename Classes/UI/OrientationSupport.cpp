/*
 * Maps orientation numbers to rotations and back, and uses those rotations to turn views.
 * Differences between two orientations are built as transforms, then read back as whole degrees to
 * find the resulting orientation.
 */
#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Platform/Application/PlatformViews.h"
#include "Runtime/Core/Logging/LogAssert.h"

PlatformAffineTransform TransformForOrientation(int orientation)
{
    switch (orientation)
    {
        case 2: return PlatformAffineTransform::Rotation(M_PI);
        case 3: return PlatformAffineTransform::Rotation(M_PI / 2.0);
        case 4: return PlatformAffineTransform::Rotation(-M_PI / 2.0);
        default: return PlatformAffineTransform::Identity();
    }
}

PlatformAffineTransform TransformBetweenOrientations(int from, int to)
{
    // From 3 to 2, for example, is -90 followed by 180 degrees, a turn of 90.
    return TransformForOrientation(from).Inverted().Concat(TransformForOrientation(to));
}

int OrientationAfterTransform(int orientation, const PlatformAffineTransform& transform)
{
    const float degreesFloat = static_cast<float>(static_cast<double>(std::atan2(static_cast<float>(transform.b), static_cast<float>(transform.a))) *
                                                  57.29577951308232);
    // Rounding absorbs the small error left by M_PI and the float arithmetic, so a quarter turn
    // compares equal to 90.
    const int degrees = static_cast<int>(std::lround(degreesFloat));
    if (degrees == 0)
        return orientation;
    if (degrees != 90 && degrees != -90 && degrees != 180 && degrees != -180)
    {
        std::fprintf(stderr, "Assertion failed: rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180\n");
        std::abort();
    }
    if (orientation < 1 || orientation > 4)
    {
        ConsolePrintf("rotation unhandled: %d\n", degrees);
        return orientation;
    }
    // Indexed by orientation - 1. Turns of 90 run 1, 3, 2, 4 and back to 1; the -90 table is its
    // inverse, and 180 swaps 1 with 2 and 3 with 4.
    static const int kAfter90[] = {3, 4, 2, 1};
    static const int kAfterMinus90[] = {4, 3, 1, 2};
    static const int kAfter180[] = {2, 1, 4, 3};
    const int i = orientation - 1;
    if (degrees == 90)
        return kAfter90[i];
    if (degrees == -90)
        return kAfterMinus90[i];
    return kAfter180[i];
}

void ApplyOrientationTransformToView(PlatformViewController* controller, PlatformView* view, int orientation)
{
    const int current = ConvertToEngineOrientation(controller->InterfaceOrientation());
    const PlatformAffineTransform transform = TransformBetweenOrientations(current, orientation);
    const PlatformRect bounds = view->Bounds();
    // Only the change from the view's old transform may resize it. A quarter turn makes 320x568
    // into 568x320, with fabs dropping the sign of the turn; applying the same orientation again
    // leaves the size alone.
    const PlatformAffineTransform relative = view->Transform().Inverted().Concat(transform);
    view->SetTransform(transform);
    view->SetBounds(PlatformRect{0, 0, std::fabs(bounds.width * relative.a + bounds.height * relative.c),
                                 std::fabs(bounds.width * relative.b + bounds.height * relative.d)});
}

int ConvertToEngineOrientation(int orientation)
{
    // 0 passes through unchanged, and TransformForOrientation treats it as identity; 5 or -1
    // becomes 1.
    return orientation >= 0 && orientation <= 4 ? orientation : 1;
}

int ConvertToInterfaceOrientation(int orientation)
{
    return orientation >= 0 && orientation <= 4 ? orientation : 1;
}
