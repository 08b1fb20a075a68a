// The camera probe's internal calls: the device list, a webcam texture on the front camera, and
// its size, rotation and mirroring as the engine reports them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Textures/VideoTexture.h"

namespace
{
// Opens a webcam texture, describes its size, rotation and mirroring once the first frame has
// arrived, and after that reports only a changed rotation. Open fills the one shared s_Camera
// record and Watch reads it, so Watch does nothing until an Open has succeeded. The registrar at
// the end binds both functions to the script's calls.
const char kFrontCamera[] = "Synthetic Front Camera";

void CameraProbeLine(const std::string& line)
{
    ProbeLines().push_back(line);
    std::printf("probe: %s\n", line.c_str());
    std::fflush(stdout);
}

struct CameraProbeState
{
    // An instance ID that CameraTexture looks up again on each Watch; 0 means no open camera.
    int32_t texture = 0;
    bool described = false;
    // Stays -1 until the first frame is described; later angles are compared with it.
    int rotation = -1;
};
CameraProbeState s_Camera;

WebCamTexture* CameraTexture()
{
    // The cast gives null for a failed lookup and for an object of another type alike.
    return dynamic_cast<WebCamTexture*>(Object::IDToPointer(s_Camera.texture));
}

void CameraProbe_Open()
{
    // A repeated Open starts afresh, so the new texture gets its own full description.
    s_Camera = CameraProbeState();
    std::string text = "CameraProbe devices:";
    const std::vector<WebCamDeviceInfo> devices = EnumerateWebCamDevices();
    if (devices.empty())
        text += " none";
    for (size_t i = 0; i < devices.size(); ++i)
        text += std::string(i == 0 ? " " : ", ") + devices[i].name + " (front " + (devices[i].frontFacing ? "1" : "0") + ")";
    CameraProbeLine(text);
    WebCamTexture* texture = NewObjectWithInstanceID<WebCamTexture>(kMemTexture);
    texture->SetDeviceName(kFrontCamera);
    texture->SetRequestedWidth(640);
    texture->SetRequestedHeight(480);
    texture->SetRequestedFPS(60.0f);
    texture->Play();
    s_Camera.texture = texture->GetInstanceID();
    // Failure shows as a missing capture or controller; clearing the ID then turns later Watch
    // calls into no-ops.
    if (texture->GetCapture() == nullptr || texture->GetCapture()->controller == nullptr)
    {
        CameraProbeLine(std::string("CameraProbe ") + kFrontCamera + " not opened");
        s_Camera.texture = 0;
    }
}

void CameraProbe_Watch()
{
    WebCamTexture* texture = CameraTexture();
    if (texture == nullptr)
        return;
    if (!s_Camera.described)
    {
        // Until a frame is delivered, described stays false and the next Watch tries again.
        if (!texture->GetDidUpdateThisFrame())
            return;
        s_Camera.described = true;
        s_Camera.rotation = texture->GetVideoRotationAngle();
        CameraProbeLine(std::string("CameraProbe ") + kFrontCamera + " " + std::to_string(texture->GetDataWidth()) + "x" +
                        std::to_string(texture->GetDataHeight()) + " rotation " + std::to_string(s_Camera.rotation) + " mirrored " +
                        (texture->IsVideoVerticallyMirrored() ? "True" : "False"));
        return;
    }
    const int rotation = texture->GetVideoRotationAngle();
    if (rotation != s_Camera.rotation)
    {
        // With 90 stored, reading 90 prints nothing, while 180 prints once and becomes the new
        // reference.
        s_Camera.rotation = rotation;
        CameraProbeLine("CameraProbe rotation " + std::to_string(rotation));
    }
}

void RegisterCameraProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.CameraProbe::Open", ScriptTests_CameraProbe_Open, &CameraProbe_Open);
    ScriptingAddInternalCall("ScriptTests.CameraProbe::Watch", ScriptTests_CameraProbe_Watch, &CameraProbe_Watch);
}

EngineCallRegistrar s_CameraProbeCalls(&RegisterCameraProbeCalls);
}  // namespace
