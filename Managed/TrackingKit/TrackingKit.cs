// The AR kit's managed surface: the kit's behaviour that starts the kit and hands it the camera's
// frames, its camera device, the trackables it poses in the scene with their stock handler, and the
// camera image drawn behind the scene. The tracking itself is native, reached by name in the
// process image.
using System;
using System.Runtime.InteropServices;
using PalvoEngine;

[assembly: StringLiteral("KitDataSetFolder", "/StreamingAssets/TrackingKit/")]
[assembly: StringLiteral("KitDataSetEnding", ".tkds")]
[assembly: StringLiteral("KitCannotLoad", "TrackingKit: cannot load data set '{0}' ({1})")]
[assembly: StringLiteral("KitNoTarget", "TrackingKit: data set '{0}' has no target '{1}'")]
[assembly: StringLiteral("KitNoDevice", "TrackingKit: no camera device {0}")]
[assembly: GenericMethodReference(typeof(PalvoEngine.Object), "FindObjectsOfType", typeof(TrackingKit.TrackableBehaviour))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentsInChildren_Boolean", typeof(PalvoEngine.Renderer))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponentsInChildren_Boolean", typeof(PalvoEngine.Collider))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponent", typeof(TrackingKit.TrackableBehaviour))]

namespace TrackingKit
{
    // The native kit's entry points.
    internal static class NativeKit
    {
        [DllImport("__Internal", EntryPoint = "tk_dataset_load")]
        public static extern IntPtr DataSetLoad(string path, System.Text.StringBuilder error, int capacity);
        [DllImport("__Internal", EntryPoint = "tk_dataset_release")]
        public static extern void DataSetRelease(IntPtr dataset);
        [DllImport("__Internal", EntryPoint = "tk_tracker_create")]
        public static extern IntPtr TrackerCreate();
        [DllImport("__Internal", EntryPoint = "tk_tracker_destroy")]
        public static extern void TrackerDestroy(IntPtr tracker);
        [DllImport("__Internal", EntryPoint = "tk_tracker_add_dataset")]
        public static extern int TrackerAddDataSet(IntPtr tracker, IntPtr dataset);
        [DllImport("__Internal", EntryPoint = "tk_tracker_find_target")]
        public static extern int TrackerFindTarget(IntPtr tracker, string dataset, string target);
        [DllImport("__Internal", EntryPoint = "tk_tracker_set_intrinsics")]
        public static extern void TrackerSetIntrinsics(IntPtr tracker, float fx, float fy, float cx, float cy);
        [DllImport("__Internal", EntryPoint = "tk_tracker_process_bgra")]
        public static extern int TrackerProcessBgra(IntPtr tracker, IntPtr pixels, int width, int height);
        [DllImport("__Internal", EntryPoint = "tk_tracker_status")]
        public static extern int TrackerStatus(IntPtr tracker, int target);
        [DllImport("__Internal", EntryPoint = "tk_tracker_pose")]
        public static extern int TrackerPose(IntPtr tracker, int target, ref Vector3 rotation, ref Vector3 translation);
        [DllImport("__Internal", EntryPoint = "tk_camera_count")]
        public static extern int CameraCount();
        [DllImport("__Internal", EntryPoint = "tk_camera_open")]
        public static extern IntPtr CameraOpen(int index, int width, int height, int fps);
        [DllImport("__Internal", EntryPoint = "tk_camera_close")]
        public static extern void CameraClose(IntPtr camera);
        [DllImport("__Internal", EntryPoint = "tk_camera_frame_number")]
        public static extern long CameraFrameNumber(IntPtr camera);
        [DllImport("__Internal", EntryPoint = "tk_camera_size")]
        public static extern void CameraSize(IntPtr camera, ref int width, ref int height);
        [DllImport("__Internal", EntryPoint = "tk_camera_read_bgra")]
        public static extern int CameraReadBgra(IntPtr camera, IntPtr destination, int width, int height);
        [DllImport("__Internal", EntryPoint = "tk_camera_intrinsics")]
        public static extern int CameraIntrinsics(IntPtr camera, ref Vector4 intrinsics);
    }

    // The kit's main behaviour: starts the kit in its first Update (data sets, camera device, the
    // started callbacks), then each Update hands the device's latest frame to the tracker, poses the
    // trackables and fills the camera background.
    public class TrackingKitBehaviour : MonoBehaviour
    {
        public string[] dataSetNames;
        public int cameraDeviceIndex;
        public Renderer videoBackground;
        bool started;
        System.Action[] startedCallbacks;
        int startedCallbackCount;
        IntPtr tracker;
        IntPtr camera;
        long lastFrameNumber;
        float lastFocalLength;
        TrackableBehaviour[] trackables;
        byte[] frame;
        Color32[] pixels;
        Texture2D background;
        int frameWidth;
        int frameHeight;
        public TrackingKitBehaviour();
        public void RegisterStartedCallback(System.Action callback);
        void Update();
        void OnDestroy();
        void StartKit();
        // One frame of BGRA bytes, rows bottom first: the trackables' statuses and poses, and the
        // background texture.
        internal void ProcessFrame(IntPtr bgra, int width, int height);
        internal void FillBackground(IntPtr bgra, int width, int height);
        // A trackable found under this pose (camera axes, y down) is placed relative to the camera.
        internal static void PlaceTrackable(Transform target, Transform cameraTransform, Vector3 rotation, Vector3 translation);
    }

    // The kit's process-wide camera: its settings are kept (the stand-in's camera has no torch or
    // focus to drive).
    public class CameraDevice
    {
        static CameraDevice s_Instance;
        bool torch;
        int focusMode;
        int frameFormat;
        bool frameFormatEnabled;
        public CameraDevice();
        public static CameraDevice Instance { get; }
        public bool SetTorch(bool on);
        public bool SetFocusMode(int mode);
        public bool SetFrameFormat(int format, bool enabled);
    }

    // What is told of a trackable's status changes.
    public interface ITrackableEventHandler
    {
        void OnTrackableStateChanged(int previousStatus, int newStatus);
    }

    // A target the kit tracks; its status is a code of the kit: 0 unknown, 1 not found, 2 detected,
    // 3 tracked, 4 extended tracking.
    public class TrackableBehaviour : MonoBehaviour
    {
        int status;
        ITrackableEventHandler[] handlers;
        int handlerCount;
        internal int trackerIndex;
        internal bool posed;
        internal Vector3 poseRotation;
        internal Vector3 poseTranslation;
        public TrackableBehaviour();
        public int Status { get; }
        public virtual string TrackableName { get; }
        public void RegisterTrackableEventHandler(ITrackableEventHandler handler);
        // The status the kit found; the handlers hear of a change.
        internal void SetStatus(int newStatus);
    }

    // A picture target of a data set.
    public class ImageTargetBehaviour : TrackableBehaviour
    {
        public string dataSetName;
        public string targetName;
        public ImageTargetBehaviour();
        public override string TrackableName { get; }
    }

    // The stock handler: the renderers and colliders under its target are on while the target is
    // found (statuses 2-4) and off otherwise.
    public class TrackableEventHandler : MonoBehaviour, ITrackableEventHandler
    {
        TrackableBehaviour trackable;
        public TrackableEventHandler();
        void Start();
        public void OnTrackableStateChanged(int previousStatus, int newStatus);
        void SetComponentsEnabled(bool on);
    }
}
