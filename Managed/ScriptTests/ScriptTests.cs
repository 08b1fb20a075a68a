// Fixtures and probes of the script host's tests and the sample's scenes.
namespace ScriptTests
{
    public class LifecycleProbe : PalvoEngine.MonoBehaviour
    {
        public LifecycleProbe();
    }

    public class Probe
    {
        public static int calls;
        public static int Add(int a, int b);
        public static void Throw(string message);
        public static string Echo(string text);
        public static void Count();
        public void Instance();
        public static int Overload();
        public static int Overload(int a);
        public static int Overload(int a, int b);
        // Registered by the tests: logs from native code while managed code runs.
        public static extern void LogFromNative(int mode);
    }

    public class DerivedProbe : Probe
    {
        public static int Inherited;
    }

    // Message-table fixtures: what the script cache accepts and drops.
    public class MessageBase : PalvoEngine.MonoBehaviour
    {
        public MessageBase();
        public void Update();
        public void OnGUI();
    }

    public class MessageProbe : MessageBase
    {
        public MessageProbe();
        public new void Update();
        public static void LateUpdate();
        public void OnEnable();
        public static void OnEnable(int a);
        public System.Collections.IEnumerator Start();
        public System.Collections.IEnumerator FixedUpdate();
        public void Awake(int a);
        public void OnRenderImage(PalvoEngine.RenderTexture source);
        public void OnCollisionEnter(object collision);
        public void OnCollisionExit(int collision);
    }

    public class ProbeAsset : PalvoEngine.ScriptableObject
    {
        public ProbeAsset();
    }

    public abstract class AbstractBehaviour : PalvoEngine.MonoBehaviour
    {
        protected AbstractBehaviour();
    }

    public class GenericBehaviour<T> : PalvoEngine.MonoBehaviour
    {
    }

    // Named like an engine class, but a script.
    public class Camera : PalvoEngine.MonoBehaviour
    {
        public Camera();
    }

    public class ThrowsOnConstruction
    {
        public ThrowsOnConstruction();
    }
}
