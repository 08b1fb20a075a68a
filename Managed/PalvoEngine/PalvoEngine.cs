// The engine's managed assembly: the classes and methods the native side calls by name. Methods
// whose subsystems are not built yet raise System.NotSupportedException naming themselves.
using System;

// The required-component lookup collects its types in a List<Type>.
[assembly: GenericInstance(typeof(System.Collections.Generic.List<Type>))]
namespace PalvoEngine
{
    public class Object
    {
        // Read by the host: the engine object's instance ID and its native pointer.
        int m_InstanceID;
        IntPtr m_CachedPtr;
        public Object();
        public static extern void Destroy(Object obj, [ParameterDefaultValue("0.0F")] float t);
        public static extern Object[] FindObjectsOfType(Type type);
        public static extern Object[] FindObjectsOfTypeIncludingAssets(Type type);
        static extern Object Internal_CloneSingle(Object data);
        static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos, ref Quaternion rot);
        public static extern void DestroyImmediate(Object obj, [ParameterDefaultValue("false")] bool allowDestroyingAssets);
        public static void DestroyImmediate(Object obj);
        public static extern void DestroyObject(Object obj, [ParameterDefaultValue("0.0F")] float t);
        public static extern Object[] FindSceneObjectsOfType(Type type);
        public extern string name { get; set; }
        public static extern void DontDestroyOnLoad(Object target);
        public extern HideFlags hideFlags { get; set; }
        public override extern string ToString();
        static extern bool DoesObjectWithInstanceIDExist(int instanceID);
        public override bool Equals(object other);
        public override int GetHashCode();
        public int GetInstanceID();
        IntPtr GetCachedPtr();
        static bool IsNativeObjectAlive(Object o);
        [InlineAccessor("Body")] static bool CompareBaseObjects(Object lhs, Object rhs);
        [InlineAccessor("Body")] public static bool operator ==(Object x, Object y);
        [InlineAccessor("Body")] public static bool operator !=(Object x, Object y);
        public static implicit operator bool(Object exists);
        static void CheckNullArgument(object arg, string message);
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation);
        [StructForm] static Object Internal_InstantiateSingle(Object data, Vector3 pos, Quaternion rot);
        public static Object Instantiate(Object original);
        public static void Destroy(Object obj);
        public static void DestroyObject(Object obj);
        public static Object FindObjectOfType(Type type);
        [ContextClass("Result", typeof(T))]
        public static T Instantiate<T>(T original) where T : Object;
        [ContextType("Searched", typeof(T))]
        [ContextMethod("Cast", typeof(Object), "CastObjectArray", typeof(T))]
        public static T[] FindObjectsOfType<T>() where T : Object;
        [ContextType("Searched", typeof(T))]
        [ContextClass("Result", typeof(T))]
        public static T FindObjectOfType<T>() where T : Object;
        [ContextClass("Element", typeof(T))]
        [ContextClass("Result", typeof(T[]))]
        static T[] CastObjectArray<T>(Object[] objects);
    }

    public class Component : Object
    {
        public Component();
        public extern Transform transform { get; }
        public extern GameObject gameObject { get; }
        extern void GetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue);
        public extern Component GetComponent(string type);
        extern void GetComponentsForListInternal(Type searchType, object resultList);
        public extern bool CompareTag(string tag);
        public extern void SendMessageUpwards(string methodName, [ParameterDefaultValue("null")] object value, [ParameterDefaultValue("SendMessageOptions.RequireReceiver")] SendMessageOptions options);
        public extern void SendMessage(string methodName, [ParameterDefaultValue("null")] object value, [ParameterDefaultValue("SendMessageOptions.RequireReceiver")] SendMessageOptions options);
        public extern void BroadcastMessage(string methodName, [ParameterDefaultValue("null")] object parameter, [ParameterDefaultValue("SendMessageOptions.RequireReceiver")] SendMessageOptions options);
        public Component GetComponent(Type type);
        [ContextType("Searched", typeof(T))]
        public T GetComponent<T>();
        public Component GetComponentInChildren(Type t);
        public Component GetComponentInChildren(Type t, [ParameterDefaultValue("false")] bool includeInactive);
        public Component GetComponentInParent(Type t);
        public Component[] GetComponents(Type type);
        public Component[] GetComponentsInChildren(Type t);
        public Component[] GetComponentsInChildren(Type t, [ParameterDefaultValue("false")] bool includeInactive);
        public Component[] GetComponentsInParent(Type t);
        public Component[] GetComponentsInParent(Type t, [ParameterDefaultValue("false")] bool includeInactive);
        public string tag { get; set; }
        public void SendMessage(string methodName, object value);
        public void SendMessage(string methodName);
        public void SendMessage(string methodName, SendMessageOptions options);
        public void GetComponents(Type type, System.Collections.Generic.List<Component> results);
        [ContextMethod("WithInactive", typeof(Component), "GetComponentInChildren_Boolean", typeof(T))]
        public T GetComponentInChildren<T>();
        [ContextType("Searched", typeof(T))]
        [ContextClass("Result", typeof(T))]
        public T GetComponentInChildren<T>([ParameterDefaultValue("false")] bool includeInactive);
        [ContextMethod("WithInactive", typeof(Component), "GetComponentsInChildren_Boolean", typeof(T))]
        public T[] GetComponentsInChildren<T>();
        [ContextMethod("Owner", typeof(GameObject), "GetComponentsInChildren_Boolean", typeof(T))]
        public T[] GetComponentsInChildren<T>(bool includeInactive);
        [ContextMethod("Owner", typeof(GameObject), "GetComponentsInChildren_Boolean_List_1_T_", typeof(T))]
        public void GetComponentsInChildren<T>(bool includeInactive, System.Collections.Generic.List<T> result);
        [ContextMethod("WithInactive", typeof(Component), "GetComponentsInChildren_Boolean_List_1_T_", typeof(T))]
        public void GetComponentsInChildren<T>(System.Collections.Generic.List<T> results);
        [ContextType("Searched", typeof(T))]
        [ContextClass("Result", typeof(T))]
        public T GetComponentInParent<T>();
        [ContextMethod("WithInactive", typeof(Component), "GetComponentsInParent_Boolean", typeof(T))]
        public T[] GetComponentsInParent<T>();
        [ContextMethod("Owner", typeof(GameObject), "GetComponentsInParent_Boolean", typeof(T))]
        public T[] GetComponentsInParent<T>(bool includeInactive);
        [ContextMethod("Owner", typeof(GameObject), "GetComponentsInParent_Boolean_List_1_T_", typeof(T))]
        public void GetComponentsInParent<T>(bool includeInactive, System.Collections.Generic.List<T> results);
        [ContextMethod("Owner", typeof(GameObject), "GetComponents_0", typeof(T))]
        public T[] GetComponents<T>();
        [ContextType("Searched", typeof(T))]
        public void GetComponents<T>(System.Collections.Generic.List<T> results);
        public void SendMessageUpwards(string methodName, object value);
        public void SendMessageUpwards(string methodName);
        public void SendMessageUpwards(string methodName, SendMessageOptions options);
        public void BroadcastMessage(string methodName, object parameter);
        public void BroadcastMessage(string methodName);
        public void BroadcastMessage(string methodName, SendMessageOptions options);
    }
    public class Behaviour : Component
    {
        public Behaviour();
        public extern bool enabled { get; set; }
        public extern bool isActiveAndEnabled { get; }
    }
    public class MonoBehaviour : Behaviour
    {
        public MonoBehaviour();
        extern void Internal_CancelInvokeAll();
        extern bool Internal_IsInvokingAll();
        public extern void Invoke(string methodName, float time);
        public extern void InvokeRepeating(string methodName, float time, float repeatRate);
        public extern void CancelInvoke(string methodName);
        public extern bool IsInvoking(string methodName);
        public extern Coroutine StartCoroutine_Auto(System.Collections.IEnumerator routine);
        public extern Coroutine StartCoroutine(string methodName, object value);
        public extern void StopCoroutine(string methodName);
        extern void StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator routine);
        extern void StopCoroutine_Auto(Coroutine routine);
        public extern void StopAllCoroutines();
        public extern bool useGUILayout { get; set; }
        public void CancelInvoke();
        public bool IsInvoking();
        public Coroutine StartCoroutine(System.Collections.IEnumerator routine);
        public Coroutine StartCoroutine(string methodName);
        public void StopCoroutine(System.Collections.IEnumerator routine);
        public void StopCoroutine(Coroutine routine);
        public static void print(object message);
    }
    public class ScriptableObject : Object
    {
        public ScriptableObject();
        static extern void Internal_CreateScriptableObject(ScriptableObject self);
        public static extern ScriptableObject CreateInstance(string className);
        static extern ScriptableObject CreateInstanceFromType(Type type);
        public static ScriptableObject CreateInstance(Type type);
        [ContextType("Created", typeof(T))]
        [ContextClass("Result", typeof(T))]
        public static T CreateInstance<T>() where T : ScriptableObject;
    }
    // Every texture's size and sampling; 2D textures and render textures add their own.
    public class Texture : Object
    {
        public Texture();
        static extern int Internal_GetWidth(Texture t);
        static extern int Internal_GetHeight(Texture t);
        public virtual int width { get; }
        public virtual int height { get; }
        public extern FilterMode filterMode { set; }
        public extern TextureWrapMode wrapMode { set; }
        [Obsolete("Use GetNativeTexturePtr instead.")]
        public extern int GetNativeTextureID();
    }
    // Temporary render targets from the engine's pool, and the active target.
    public class RenderTexture : Texture
    {
        public RenderTexture();
        public static extern RenderTexture GetTemporary(int width, int height, [ParameterDefaultValue("0")] int depthBuffer,
                                                        [ParameterDefaultValue("RenderTextureFormat.Default")] RenderTextureFormat format,
                                                        [ParameterDefaultValue("RenderTextureReadWrite.Default")] RenderTextureReadWrite readWrite,
                                                        [ParameterDefaultValue("1")] int antiAliasing);
        public static RenderTexture GetTemporary(int width, int height, int depthBuffer);
        public static RenderTexture GetTemporary(int width, int height);
        public static extern void ReleaseTemporary(RenderTexture temp);
        static extern int Internal_GetWidth(RenderTexture mono);
        static extern int Internal_GetHeight(RenderTexture mono);
        public override int width { get; }
        public override int height { get; }
        public static extern RenderTexture active { set; }
    }
    public class TextAsset : Object { public TextAsset(); }
    public class MonoScript : TextAsset { public MonoScript(); }

    public class Application
    {
        public delegate void LogCallback(string condition, string stackTrace, LogType type);
        static LogCallback s_LogCallbackHandler;
        static LogCallback s_LogCallbackHandlerThreaded;
        public static void CallLogCallback(string logString, string stackTrace, LogType type, bool invokedOnMainThread);
        public static extern void Quit();
        public static extern bool isPlaying { get; }
        public static extern bool isEditor { get; }
        public static extern RuntimePlatform platform { get; }
        public static extern bool runInBackground { set; }
        public static extern string dataPath { get; }
        public static extern string palvoVersion { get; }
        public static extern void OpenURL(string url);
        [Obsolete("Use SceneManager.LoadScene")]
        public static void LoadLevel(int index);
        [Obsolete("Use SceneManager.LoadSceneAsync")]
        public static AsyncOperation LoadLevelAsync(int index);
    }
    public class AttributeHelperEngine
    {
        public static System.Type GetParentTypeDisallowingMultipleInclusion(System.Type type);
        public static System.Type[] GetRequiredComponents(System.Type klass);
        public static bool CheckIsEditorScript(System.Type klass);
    }
    public class AudioSettings
    {
        // Scripts chain their handlers here; the audio module reports output changes through Invoke.
        public delegate void AudioConfigurationChangeHandler(bool deviceWasChanged);
        public static AudioConfigurationChangeHandler OnAudioConfigurationChanged;
        public static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
    }
    public class CullingGroup
    {
        public delegate void StateChanged(CullingGroupEvent sphere);
        // The engine's group; zero once disposed.
        IntPtr m_Ptr;
        StateChanged m_OnStateChanged;
        public StateChanged onStateChanged { get; set; }
        // The engine hands a group its events (8-byte records) by this name.
        static void SendEvents(CullingGroup cullingGroup, IntPtr eventsPtr, int count);
        // A group still held when collected is released from the finaliser, with an error.
        ~CullingGroup();
        public extern void Dispose();
        extern void FinalizerFailure();
    }
    // The connected displays, main first; the engine rebuilds the list by name when displays come
    // and go, and tells the handler afterwards.
    public class Display
    {
        public delegate void DisplaysUpdatedDelegate();
        IntPtr nativeDisplay;
        public static Display[] displays;
        static Display _mainDisplay;
        static DisplaysUpdatedDelegate onDisplaysUpdated;
        static Display();
        Display();
        Display(IntPtr nativeDisplay);
        public int renderingWidth { get; }
        public int renderingHeight { get; }
        public int systemWidth { get; }
        public int systemHeight { get; }
        public static Display main { get; }
        public static extern void GetSystemExtImpl(IntPtr nativeDisplay, out int w, out int h);
        public static extern void GetRenderingExtImpl(IntPtr nativeDisplay, out int w, out int h);
        public static void RecreateDisplayList(IntPtr[] nativeDisplay);
        public static void FireDisplaysUpdated();
    }
    public class SetupCoroutine
    {
        public static object InvokeMember(object behaviour, string name, object variable);
    }

    // Curves and gradients wrap a native record that their constructors make and their finalisers free.
    public class AnimationCurve
    {
        IntPtr m_Ptr;
        public AnimationCurve(params Keyframe[] keys);
        public AnimationCurve();
        ~AnimationCurve();
        extern void Cleanup();
        extern void Init(Keyframe[] keys);
    }
    public struct Keyframe
    {
        float m_Time;
        float m_Value;
        float m_InTangent;
        float m_OutTangent;
        public Keyframe(float time, float value);
        public Keyframe(float time, float value, float inTangent, float outTangent);
        public float time { get; set; }
        public float value { get; set; }
        public float inTangent { get; set; }
        public float outTangent { get; set; }
        // No tangent mode is stored.
        public int tangentMode { get; set; }
    }
    public class Gradient
    {
        IntPtr m_Ptr;
        public Gradient();
        ~Gradient();
        extern void Init();
        extern void Cleanup();
    }
    // The component types a script needs on its game object: up to three, unused slots null.
    public sealed class RequiredComponentsAttribute : System.Attribute
    {
        public System.Type m_Type0;
        public System.Type m_Type1;
        public System.Type m_Type2;
        public RequiredComponentsAttribute(System.Type requiredComponent);
    }
    public sealed class AssemblyIsEditorAssembly : System.Attribute { }
    public sealed class SharedBetweenAnimatorsAttribute : System.Attribute { }
    [Obsolete("NetworkView RPC functions are deprecated. Refer to the new Multiplayer Networking system.")]
    public sealed class RPC : System.Attribute { public RPC(); }
    public class AsyncOperation
    {
        IntPtr m_Ptr;
        extern void InternalDestroy();
        ~AsyncOperation();
        public extern bool isDone { get; }
        public extern float progress { get; }
        public extern int priority { get; set; }
        public extern bool allowSceneActivation { get; set; }
    }
    public class AssetBundleCreateRequest : AsyncOperation
    {
        public extern AssetBundle assetBundle { get; }
        public extern void DisableCompatibilityChecks();
    }
    public class AssetBundleRequest : AsyncOperation
    {
        AssetBundle m_AssetBundle;
        string m_Path;
        Type m_Type;
        public Object asset { get; }
        public Object[] allAssets { get; }
    }
    public class ResourceRequest : AsyncOperation
    {
        string m_Path;
        Type m_Type;
        public Object asset { get; }
    }
    // Its finaliser gives the native record back.
    public class Coroutine
    {
        IntPtr m_Ptr;
        extern void ReleaseCoroutine();
        ~Coroutine();
    }
    public class YieldInstruction { public YieldInstruction(); }
    public sealed class WaitForEndOfFrame : YieldInstruction { }
    public sealed class WaitForFixedUpdate : YieldInstruction { }
    public sealed class WaitForSeconds : YieldInstruction
    {
        float m_Seconds;
        public WaitForSeconds(float seconds);
    }
    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }
}

namespace PalvoEngine.Serialization
{
    public class FormerlySerializedAsAttribute : System.Attribute
    {
        string m_oldName;
        public FormerlySerializedAsAttribute(string oldName);
        public string oldName { get; }
    }
}
