// The audio configuration changes seen from a script.
namespace ScriptTests
{
    // Subscribes to AudioSettings.OnAudioConfigurationChanged while it lives and prints
    // "probe: AudioProbe configuration changed <True|False>" for every change the engine reports.
    public class AudioProbe : PalvoEngine.MonoBehaviour
    {
        public AudioProbe();
        void Awake();
        void OnDestroy();
        public static void OnAudioConfigurationChanged(bool deviceWasChanged);
        public static extern void PrintChange(bool deviceWasChanged);
    }
}
