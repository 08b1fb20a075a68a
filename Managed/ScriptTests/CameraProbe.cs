// A front camera seen from a script: run with --with ScriptTests.CameraProbe and
// --camera synthetic,synthetic-front.
namespace ScriptTests
{
    // Start prints "CameraProbe devices: NAME (front F), ..." and opens "Synthetic Front Camera"
    // at 640x480, 60 frames a second; the first Update after its first frame prints "CameraProbe
    // NAME WxH rotation R mirrored B", later Updates "CameraProbe rotation R" when the rotation
    // changes; a camera that did not open prints "CameraProbe NAME not opened".
    public class CameraProbe : PalvoEngine.MonoBehaviour
    {
        public CameraProbe();
        void Start();
        void Update();
        public static extern void Open();
        public static extern void Watch();
    }
}
