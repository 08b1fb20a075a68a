// The Animator driven by a controller, seen from a script.
[assembly: StringLiteral("ControllerGo", "Go")]
[assembly: StringLiteral("ControllerNope", "Nope")]
[assembly: StringLiteral("ControllerEmpty", "")]

namespace ScriptTests
{
    // On "World". At Start prints "ControllerProbe hash Go <hash>, empty <hash>", gives "Walker"'s
    // Animator the test controller (parameters "Go", a trigger, and "Speed", a float of 1; states
    // "Idle" playing "Hold" and "Walk" playing "Walk" at the pace of "Speed", Idle to Walk on "Go"
    // at once; ScriptTests.StateProbe on "Walk") and prints "ControllerProbe controller before
    // <bool>, after <bool>". Its 10th Update sets the triggers "Go" and "Nope"; its 100th prints
    // "ControllerProbe frame 100: state <name>, in transition <bool>, Go <bool>".
    public class ControllerProbe : PalvoEngine.MonoBehaviour
    {
        int updates;
        PalvoEngine.Animator walker;
        public ControllerProbe();
        void Start();
        void Update();
        public static extern PalvoEngine.Animator FindWalker();
        public static extern void PrintHashes(int go, int empty);
        public static extern void GiveController();
        public static extern void PrintController(bool before, bool after);
        public static extern void PrintState(int frame);
    }
}
