// The AR kit's managed surface as the application's scripts call it. The kit itself is not part of
// this build: every member raises System.NotSupportedException naming itself.
using System;
using PalvoEngine;

[assembly: StringLiteral("KitRegisterStartedCallback", "TrackingKit.TrackingKitBehaviour::RegisterStartedCallback")]
[assembly: StringLiteral("KitCameraInstance", "TrackingKit.CameraDevice::get_Instance")]
[assembly: StringLiteral("KitSetTorch", "TrackingKit.CameraDevice::SetTorch")]
[assembly: StringLiteral("KitSetFocusMode", "TrackingKit.CameraDevice::SetFocusMode")]
[assembly: StringLiteral("KitSetFrameFormat", "TrackingKit.CameraDevice::SetFrameFormat")]
[assembly: StringLiteral("KitStatus", "TrackingKit.TrackableBehaviour::get_Status")]

namespace TrackingKit
{
    // The kit's main behaviour: runs its started callbacks once the kit has started.
    public class TrackingKitBehaviour : MonoBehaviour
    {
        public TrackingKitBehaviour();
        public void RegisterStartedCallback(System.Action callback);
    }

    // The kit's process-wide camera.
    public class CameraDevice
    {
        public CameraDevice();
        public static CameraDevice Instance { get; }
        public bool SetTorch(bool on);
        public bool SetFocusMode(int mode);
        public bool SetFrameFormat(int format, bool enabled);
    }

    // A target the kit tracks; its status is a code of the kit.
    public class TrackableBehaviour : MonoBehaviour
    {
        public TrackableBehaviour();
        public int Status { get; }
    }
}
