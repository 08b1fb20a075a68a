// Fixtures and probes of the script host's tests and the sample's scenes.
namespace ScriptTests
{
    // Prints each life-cycle message it gets as "probe: LifecycleProbe <message>".
    public class LifecycleProbe : PalvoEngine.MonoBehaviour
    {
        int updates;
        public LifecycleProbe();
        void Awake();
        void OnEnable();
        void Start();
        void Update();
        void OnDisable();
        void OnDestroy();
    }

    // Throws System.InvalidOperationException from every Update.
    public class ThrowingProbe : PalvoEngine.MonoBehaviour
    {
        public ThrowingProbe();
        void Update();
    }

    public class StartOnlyProbe : PalvoEngine.MonoBehaviour
    {
        public StartOnlyProbe();
        void Start();
    }

    public class AwakeThrowsProbe : PalvoEngine.MonoBehaviour
    {
        public AwakeThrowsProbe();
        void Awake();
        void OnEnable();
    }

    // Destroys its game object in Awake.
    public class SelfDestroyingProbe : PalvoEngine.MonoBehaviour
    {
        public SelfDestroyingProbe();
        void Awake();
        void OnEnable();
        void Start();
    }

    public class AssetProbe : PalvoEngine.ScriptableObject
    {
        public AssetProbe();
        void Awake();
        void OnEnable();
        void OnDisable();
        void OnDestroy();
    }

    public class StateProbe : PalvoEngine.StateMachineBehaviour
    {
        public StateProbe();
        void Update();
        void OnCollisionEnter(object collision);
        // Prints "StateProbe enter <state name>, layer <layer>" (names of the controller probe's states).
        public override void OnStateEnter(PalvoEngine.Animator animator, PalvoEngine.AnimatorStateInfo stateInfo, int layerIndex);
        public static extern void PrintEnter(int shortNameHash, int layer);
    }

    // Steps through its items: each MoveNext prints "<name> <step>" and yields the next item.
    public class YieldList : System.Collections.IEnumerator
    {
        public string name;
        public object[] items;
        public int index;
        public YieldList();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }

    // Yields null once and ends at its second step, silently (for counting many coroutines).
    public class YieldOnce : System.Collections.IEnumerator
    {
        int steps;
        public YieldOnce();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }

    // Coroutines by name, calls by name, messages and engine messages.
    public class CallProbe : PalvoEngine.MonoBehaviour
    {
        public CallProbe();
        public System.Collections.IEnumerator Run(object items);
        public void TakeFloat(float value);
        public void TakeLong(long value);
        public void NoArguments();
        public void TwoArguments(int a, int b);
        public void Ping();
        public void DestroySelf();
        public void Bump();
        public void Crowd();
        void OnCollisionEnter(object collision);
        void OnWillRenderObject();
    }

    public interface IProbeInterface
    {
        void Touch();
    }

    public class InterfaceProbe : PalvoEngine.MonoBehaviour, IProbeInterface
    {
        public InterfaceProbe();
        public void Touch();
    }

    // The Update of the script side of the update benchmark.
    public class CountingProbe : PalvoEngine.MonoBehaviour
    {
        public int count;
        public CountingProbe();
        void Update();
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
        // The set's own calls: "probe: <text>" lines on stdout.
        public static extern void Print(string text);
        public static extern void PrintNumber(string text, int number);
        public static extern void PrintPair(string text, string suffix);
        public static extern void PrintFloat(string text, float number);
        public static extern void PrintOwner(string text, PalvoEngine.Component owner);
        public static extern void DestroyOwner(PalvoEngine.Component owner);
        public static extern void DestroyNextSibling(PalvoEngine.Component owner);
        // "<text> <name of the engine object>", or "<text> <none>" when it has none.
        public static extern void PrintObject(string text, PalvoEngine.Object target);
        // "<text> loaded" while an object of that instance ID is in memory, else "<text> unloaded".
        public static extern void PrintLoaded(string text, int instanceID);
        public static bool IsPositive(int value);
        public static void TakeEngineObject(PalvoEngine.Object target);
    }

    // Draws the shader runtime's case scene into the frame at the end of every frame, from its
    // Start coroutine; the scene goes with the component.
    public class ShaderProbe : PalvoEngine.MonoBehaviour
    {
        public ShaderProbe();
        // The coroutine Start runs before the first Update.
        System.Collections.IEnumerator Start();
        void Update();
        void OnDestroy();
        public static extern void DrawCases();
        public static extern void ReleaseCases();
    }

    // Prints at Start what the shader assets are: the error shader and the sample's own shader,
    // each with its state, subshaders, passes of the active subshader and queue; then, from its
    // Start coroutine, draws their passes into four squares at the end of every frame.
    public class ShaderAssetProbe : PalvoEngine.MonoBehaviour
    {
        public ShaderAssetProbe();
        System.Collections.IEnumerator Start();
        void Update();
        public static extern void Describe();
        public static extern void DrawSquares();
    }

    // ShaderAssetProbe's coroutine: each step draws (but the first) and waits for the end of the frame.
    public class ShaderAssetProbeFrames : System.Collections.IEnumerator
    {
        public bool started;
        public ShaderAssetProbeFrames();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }

    // ShaderProbe's coroutine: each step draws (but the first) and waits for the end of the frame.
    public class ShaderProbeFrames : System.Collections.IEnumerator
    {
        public bool started;
        public ShaderProbeFrames();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }

    public class DerivedProbe : Probe
    {
        public static int Inherited;
    }

    // Message-table fixtures: what the script cache accepts and drops.
    public class CollectionHolder
    {
        public System.Collections.Generic.List<object> list;
    }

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

    // Stands in for "CullingGroup"."SendEvents" in the engine's table: counts the calls and keeps
    // the group and the first record of the last set.
    public class CullingGroupReceiver
    {
        public static int calls;
        public static int lastCount;
        public static int firstIndex;
        public static int firstPrevious;
        public static int firstCurrent;
        public static PalvoEngine.CullingGroup lastGroup;
        public static void SendEvents(PalvoEngine.CullingGroup group, System.IntPtr events, int count);
    }

    // Counts the "OnRenderObject" calls of every behaviour of its class.
    public class RenderObjectProbe : PalvoEngine.MonoBehaviour
    {
        public static int calls;
        public RenderObjectProbe();
        void OnRenderObject();
    }
}
