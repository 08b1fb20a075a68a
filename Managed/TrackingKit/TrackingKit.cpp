// Hand-written translated code of the AR kit's surface: no kit runs here, so each member raises.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
// throw new NotSupportedException(member);
[[noreturn]] void RaiseNotSupported(int32_t member)
{
    auto* e = As<System_NotSupportedException>(NewObject(kovra::ids::kType_System_NotSupportedException));
    System_NotSupportedException__ctor_String(e, As<System_String>(Literal(member)),
                                              MethodOf(kovra::ids::kMethod_System_NotSupportedException__ctor_String));
    Raise(e);
}
}

void TrackingKit_TrackingKitBehaviour__ctor(TrackingKit_TrackingKitBehaviour* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void TrackingKit_TrackingKitBehaviour_RegisterStartedCallback(TrackingKit_TrackingKitBehaviour*, System_Action*, const KovraMethodInfo*)
{
    RaiseNotSupported(kovra::ids::kLiteral_KitRegisterStartedCallback);
}

void TrackingKit_CameraDevice__ctor(TrackingKit_CameraDevice*, const KovraMethodInfo*)
{
}

TrackingKit_CameraDevice* TrackingKit_CameraDevice_get_Instance(const KovraMethodInfo*)
{
    RaiseNotSupported(kovra::ids::kLiteral_KitCameraInstance);
}

bool TrackingKit_CameraDevice_SetTorch(TrackingKit_CameraDevice*, bool, const KovraMethodInfo*)
{
    RaiseNotSupported(kovra::ids::kLiteral_KitSetTorch);
}

bool TrackingKit_CameraDevice_SetFocusMode(TrackingKit_CameraDevice*, int32_t, const KovraMethodInfo*)
{
    RaiseNotSupported(kovra::ids::kLiteral_KitSetFocusMode);
}

bool TrackingKit_CameraDevice_SetFrameFormat(TrackingKit_CameraDevice*, int32_t, bool, const KovraMethodInfo*)
{
    RaiseNotSupported(kovra::ids::kLiteral_KitSetFrameFormat);
}

void TrackingKit_TrackableBehaviour__ctor(TrackingKit_TrackableBehaviour* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

int32_t TrackingKit_TrackableBehaviour_get_Status(TrackingKit_TrackableBehaviour*, const KovraMethodInfo*)
{
    RaiseNotSupported(kovra::ids::kLiteral_KitStatus);
}
