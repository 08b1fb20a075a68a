// The sample's animation clips seen from a script.
namespace ScriptTests
{
    // At Start prints, for every loaded clip by name, "ClipProbe <name>: legacy <True|False>,
    // range <start> <stop>, events <n>, human <True|False>, bindings <n>, duration <seconds>" and,
    // for a clip stored compressed, ", keys" and the key times of its first rotation curve; then
    // what the animation runtime samples of the clips "Walk" (every curve at clip time 0.25 and at
    // normalised time 1.5) and "Drift" (its root motion from normalised time 0.9 to 1.1).
    public class ClipProbe : PalvoEngine.MonoBehaviour
    {
        public ClipProbe();
        void Start();
        public static extern void PrintClips();
        public static extern void PrintSamples();
    }

    // The script whose "speed" the sample clip "Walk" animates; after animated writes it prints
    // "AnimatorProbe applied: speed <speed>".
    public class AnimatorProbe : PalvoEngine.MonoBehaviour
    {
        public float speed;
        public AnimatorProbe();
        void OnDidApplyAnimationProperties();
        public static extern void PrintApplied(float speed);
        // The clip "Walk"'s event: prints "AnimatorProbe event Step: int <n>, animator <bool>".
        void Step(PalvoEngine.AnimationEvent e);
        public static extern void PrintStep(int value, bool firedByAnimator);
    }

    // At Start binds the animation set of the clips "Walk" and "Hold" to "Walker" and writes
    // "Body" at (1.5, 0.5, 0) and the probe's speed 2.5 through the bindings, printing what the
    // registry, the set and the bound set hold.
    public class BindingProbe : PalvoEngine.MonoBehaviour
    {
        public BindingProbe();
        void Start();
        public static extern void BindAndWrite();
    }
}
