// The application's scenes seen from scripts: buttons standing in for the UI's, and the probe of
// the application's run (palvo-content build --app --with ScriptTests.AppProbe).
using PalvoEngine;
using PalvoEngine.Events;

namespace ScriptTests
{
    // A button of the screen: a rectangle in script pixels whose onClick runs when touch 0 begins
    // and ends inside it.
    public class TouchButton : MonoBehaviour
    {
        public Rect rect;
        public SerializedEvent onClick;
        bool pressed;
        public TouchButton();
        void Update();
    }

    // Prints "scene <name>" at Awake, the active scene's; each LateUpdate the click clip when the
    // controller's audio source starts playing, each watched object (Fade, Spinner, PanelA, Detail0,
    // Detail1, BackButton, Hint, ModelA, ModelB, those the scene has) whose active state changed,
    // in that order, and the yaw of "Models" when touch 0 ends with a changed angle.
    public class AppProbe : MonoBehaviour
    {
        public AppProbe();
        void Awake();
        void LateUpdate();
        // Finds the scene's watched objects and prints its name.
        static extern void Begin();
        static extern void Report(bool touchEnded);
    }
}
