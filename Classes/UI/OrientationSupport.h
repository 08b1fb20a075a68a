#pragma once

// Orientation arithmetic shared by the views, the view controllers and the splash screen.
// Orientations: 1 portrait, 2 upside down, 3 and 4 the landscapes (the platform's numbering).

#include "Platform/Application/PlatformGeometry.h"

class PlatformView;
class PlatformViewController;

// 1 identity, 2 a half turn, 3 a quarter turn, 4 a quarter turn back; identity otherwise.
PlatformAffineTransform TransformForOrientation(int orientation);
// The inverse of `from`'s transform followed by `to`'s.
PlatformAffineTransform TransformBetweenOrientations(int from, int to);
// The orientation after a rotation by a transform (multiples of 90 degrees only; any other
// rotation aborts). An orientation outside 1-4 with a rotation is kept, with a message.
int OrientationAfterTransform(int orientation, const PlatformAffineTransform& transform);
// Turns a view so that it shows upright in `orientation` inside the controller's interface.
void ApplyOrientationTransformToView(PlatformViewController* controller, PlatformView* view, int orientation);
// Interface and engine numbering agree for 0 to 4; anything else converts to 1.
int ConvertToEngineOrientation(int orientation);
int ConvertToInterfaceOrientation(int orientation);
