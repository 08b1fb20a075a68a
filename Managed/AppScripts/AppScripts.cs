// The application's own behaviours: the scenes attach them to their objects and wire their public
// methods to buttons.
using System;
using System.Collections;
using PalvoEngine;
using PalvoEngine.UI;
using TrackingKit;

[assembly: StringLiteral("AppFrameRateFormat", "{0} FPS")]
[assembly: StringLiteral("AppBackButton", "Back")]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponent", typeof(PalvoEngine.UI.Text))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Component), "GetComponent", typeof(PalvoEngine.AudioSource))]
[assembly: GenericMethodReference(typeof(PalvoEngine.Object), "FindObjectOfType", typeof(TrackingKit.TrackingKitBehaviour))]

// Frames counted over half a second of real time, shown as frames per second.
[RequiredComponentsAttribute(typeof(PalvoEngine.UI.Text))]
public class FrameRateCounter : MonoBehaviour
{
    int frameCount;
    float nextUpdateTime;
    int framesPerSecond;
    PalvoEngine.UI.Text textWidget;
    public FrameRateCounter();
    void Start();
    void Update();
}

// The AR camera's settings, applied once the kit has started.
public class ArCameraSettings : MonoBehaviour
{
    [SerializeField] [InspectorTooltipAttribute("Set flashlight on start?")] bool torchOnStart;
    [SerializeField] [InspectorTooltipAttribute("What kind focus mode?")] int focusMode;
    [SerializeField] [InspectorTooltipAttribute("What is pixel format the AR camera?")] int frameFormat;
    bool settingsApplied;
    public ArCameraSettings();
    void Start();
    void OnArStarted();
    public void ToggleTorch();
}

// Scene loads behind a fading overlay with a turning spinner, the click sound and the back button.
public class SceneMenuController : MonoBehaviour
{
    public int backButtonMode;
    public int backButtonSceneIndex;
    public Graphic fadeOverlay;
    public Transform spinner;
    public AudioClip clickSound;
    AudioSource audioSource;
    public SceneMenuController();
    void Start();
    public void LoadScene(int sceneIndex);
    public void OpenUrl(string url);
    public void PlayClickSound();
    public void Quit();
    void Update();
    IEnumerator FadeOutRoutine();
    IEnumerator FadeInAndLoadRoutine(int sceneIndex);

    sealed class FadeOutRoutineIterator : IEnumerator, IDisposable
    {
        internal SceneMenuController owner;
        internal int state;
        internal object current;
        public FadeOutRoutineIterator();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
        public void Dispose();
    }

    sealed class FadeInAndLoadRoutineIterator : IEnumerator, IDisposable
    {
        internal SceneMenuController owner;
        internal int state;
        internal object current;
        internal int sceneIndex;
        internal AsyncOperation operation;
        public FadeInAndLoadRoutineIterator();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
        public void Dispose();
    }
}

// Two groups of panels: the first shown alone, or one of the second with the extra object.
public class PanelSwitcher : MonoBehaviour
{
    public GameObject[] firstGroup;
    public GameObject[] secondGroup;
    public GameObject extraObject;
    public PanelSwitcher();
    public void Show(int index);
}

// Asks the user to point the camera at a target while none is tracked.
public class TrackingHint : MonoBehaviour
{
    public TrackableBehaviour[] targets;
    public GameObject hint;
    public TrackingHint();
    void Update();
    bool IsTargetFound(int targetIndex);
    void HideHint();
}

// A horizontal drag turns the object about its own up direction.
public class TouchRotate : MonoBehaviour
{
    public float speed;
    Vector2 lastTouchPosition;
    public TouchRotate();
    void Update();
}

// Exactly one object of the list shown.
public class ObjectSwitcher : MonoBehaviour
{
    public GameObject[] objects;
    public ObjectSwitcher();
    void Start();
    public void Show(int index);
}
