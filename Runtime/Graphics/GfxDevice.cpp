#include "Runtime/Graphics/GfxDevice.h"

namespace
{
GfxDevice* s_Device;
}

bool IsGfxDevice()
{
    return s_Device != nullptr;
}

GfxDevice& GetGfxDevice()
{
    return *s_Device;
}

GfxDevice* GetGfxDevicePtr()
{
    return s_Device;
}

void SetGfxDevice(GfxDevice* device)
{
    s_Device = device;
}

std::string GetUnsupportedGPUMessage()
{
    return s_Device != nullptr ? s_Device->GetUnsupportedGPUMessage() : std::string();
}

void AsyncUploadTimeSlicedUpdate()
{
    // No upload queue exists until textures and meshes upload asynchronously.
}
