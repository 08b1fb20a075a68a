// The sample's animation clips seen from a script.
namespace ScriptTests
{
    // At Start prints, for every loaded clip by name, "ClipProbe <name>: legacy <True|False>,
    // range <start> <stop>, events <n>, human <True|False>, bindings <n>, duration <seconds>" and,
    // for a clip stored compressed, ", keys" and the key times of its first rotation curve.
    public class ClipProbe : PalvoEngine.MonoBehaviour
    {
        public ClipProbe();
        void Start();
        public static extern void PrintClips();
    }

    // The script whose "speed" the sample clip "Walk" animates.
    public class AnimatorProbe : PalvoEngine.MonoBehaviour
    {
        public float speed;
        public AnimatorProbe();
    }
}
