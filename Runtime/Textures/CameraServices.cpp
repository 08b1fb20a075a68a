#include "Runtime/Textures/CameraServices.h"

namespace
{
// Constant-initialised: the camera module's file initialiser may fill it before this file's run.
CameraServices s_Services;
}

CameraServices& GetCameraServices() { return s_Services; }
