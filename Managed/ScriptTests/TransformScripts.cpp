// Hand-written translated code of the transform-moving scripts.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

// Moves every transform of an array by the same step, reading its position, adding to it and
// writing it back.
void ScriptTests_TransformMover_MoveAll(KovraArray* transforms, PalvoEngine_Vector3 step, const KovraMethodInfo*)
{
    const KovraMethodInfo* getPosition = MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_position);
    const KovraMethodInfo* setPosition = MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_set_position);
    // The null check is part of the loop condition, so a null array is caught even before the
    // first element.
    for (int32_t i = 0; i < static_cast<int32_t>(NullCheck(transforms)->length); ++i)
    {
        PalvoEngine_Transform* transform = LoadElement<PalvoEngine_Transform*>(transforms, i);
        PalvoEngine_Vector3 position = PalvoEngine_Transform_get_position(NullCheck(transform), getPosition);
        position.x += step.x;
        position.y += step.y;
        position.z += step.z;
        // position is a local copy, so the transform doesn't move until it is set.
        PalvoEngine_Transform_set_position(NullCheck(transform), position, setPosition);
    }
}
