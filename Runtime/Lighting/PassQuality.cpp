#include "Runtime/Lighting/PassQuality.h"

// The least form: passes carry no requirement bits yet, and an empty set is in every mask.
bool IsPassAllowedAtQualityLevel(int, const Material&)
{
    return true;
}
