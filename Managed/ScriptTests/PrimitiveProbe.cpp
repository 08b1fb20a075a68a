// Hand-written translated code of the primitive and screenshot-camera probes.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Holds the managed side of two behaviours. The first places one primitive of each type from 0 to
// 5 in Start, describing each as it is placed, and then tries two types outside that range and
// reports those that come back null. The second adds a camera in Start and signals a new frame on
// every Update, leaving the work to internal calls. Method handles from MethodOf are passed along
// with each call, as translated code expects.
void ScriptTests_PrimitiveProbe__ctor(ScriptTests_PrimitiveProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// GameObject primitive = GameObject.CreatePrimitive(type);
// primitive.transform.position = new Vector3(x, y, z);
// Describe(primitive);
// return primitive;
PalvoEngine_GameObject* ScriptTests_PrimitiveProbe_Place(int32_t type, float x, float y, float z, const KovraMethodInfo*)
{
    PalvoEngine_GameObject* primitive =
        PalvoEngine_GameObject_CreatePrimitive(type, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_CreatePrimitive));
    // NullCheck guards the object before its transform is read, so Place relies on CreatePrimitive
    // returning an object for the type it is given.
    PalvoEngine_Transform* transform =
        PalvoEngine_GameObject_get_transform(NullCheck(primitive), MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_get_transform));
    // The vector lives on the stack: the constructor fills it through its address, and the setter
    // then receives it by value.
    PalvoEngine_Vector3 position;
    PalvoEngine_Vector3__ctor_Single_Single_Single(&position, x, y, z,
                                                   MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3__ctor_Single_Single_Single));
    PalvoEngine_Transform_set_position(NullCheck(transform), position, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_set_position));
    // Comes after the position is set, but before Place returns, so whatever a caller does with
    // the result is not yet in place when the line is printed.
    ScriptTests_PrimitiveProbe_Describe(primitive, MethodOf(kovra::ids::kMethod_ScriptTests_PrimitiveProbe_Describe));
    return primitive;
}

// Place(PrimitiveType.Sphere, -2.4f, 0.5f, 5f); ... Place(PrimitiveType.Quad, -2.6f, 0.5f, 3.5f);
// Place(PrimitiveType.Plane, 0f, 0f, 3.5f).transform.localScale = new Vector3(0.1f, 0.1f, 0.1f);
// if (GameObject.CreatePrimitive((PrimitiveType)6) == null) PrintNull(6);
// if (GameObject.CreatePrimitive((PrimitiveType)(-1)) == null) PrintNull(-1);
void ScriptTests_PrimitiveProbe_Start(ScriptTests_PrimitiveProbe*, const KovraMethodInfo*)
{
    // The handle is looked up once and shared by all six placements.
    const KovraMethodInfo* place = MethodOf(kovra::ids::kMethod_ScriptTests_PrimitiveProbe_Place);
    ScriptTests_PrimitiveProbe_Place(0, -2.4f, 0.5f, 5.0f, place);
    ScriptTests_PrimitiveProbe_Place(1, -1.2f, 1.0f, 5.0f, place);
    ScriptTests_PrimitiveProbe_Place(2, 0.0f, 1.0f, 5.0f, place);
    ScriptTests_PrimitiveProbe_Place(3, 1.2f, 0.5f, 5.0f, place);
    ScriptTests_PrimitiveProbe_Place(5, -2.6f, 0.5f, 3.5f, place);
    // Type 4 is placed after type 5 because its object is needed next: it is the one result that
    // is kept, for the scaling that follows.
    PalvoEngine_GameObject* plane = ScriptTests_PrimitiveProbe_Place(4, 0.0f, 0.0f, 3.5f, place);
    PalvoEngine_Transform* transform =
        PalvoEngine_GameObject_get_transform(NullCheck(plane), MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_get_transform));
    PalvoEngine_Vector3 scale;
    PalvoEngine_Vector3__ctor_Single_Single_Single(&scale, 0.1f, 0.1f, 0.1f,
                                                   MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3__ctor_Single_Single_Single));
    // Scales the plane to a tenth on each axis, after Place has already moved and described it.
    PalvoEngine_Transform_set_localScale(NullCheck(transform), scale, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_set_localScale));
    const KovraMethodInfo* create = MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_CreatePrimitive);
    const KovraMethodInfo* printNull = MethodOf(kovra::ids::kMethod_ScriptTests_PrimitiveProbe_PrintNull);
    // Type 6 is one past the highest type placed above. A line appears only if the result is null;
    // if an object came back, nothing would be printed for it.
    if (PalvoEngine_GameObject_CreatePrimitive(6, create) == nullptr)
        ScriptTests_PrimitiveProbe_PrintNull(6, printNull);
    // The same test below the range: -1 is one under the lowest type, 0.
    if (PalvoEngine_GameObject_CreatePrimitive(-1, create) == nullptr)
        ScriptTests_PrimitiveProbe_PrintNull(-1, printNull);
}

void ScriptTests_ShotCameraProbe__ctor(ScriptTests_ShotCameraProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// AddCamera();
void ScriptTests_ShotCameraProbe_Start(ScriptTests_ShotCameraProbe*, const KovraMethodInfo*)
{
    ScriptTests_ShotCameraProbe_AddCamera(MethodOf(kovra::ids::kMethod_ScriptTests_ShotCameraProbe_AddCamera));
}

// NewFrame();
void ScriptTests_ShotCameraProbe_Update(ScriptTests_ShotCameraProbe*, const KovraMethodInfo*)
{
    ScriptTests_ShotCameraProbe_NewFrame(MethodOf(kovra::ids::kMethod_ScriptTests_ShotCameraProbe_NewFrame));
}
