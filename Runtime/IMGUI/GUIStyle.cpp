#include "Runtime/IMGUI/GUIStyle.h"

// A new style: unnamed, black text, no backgrounds or font, zero offsets, rich text on, stretching
// in width only.
GUIStyle::GUIStyle() = default;
