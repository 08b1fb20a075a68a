// The legacy animation of level0's "Slider" seen from a script (palvo-content --legacy-animation).
namespace ScriptTests
{
    // At Start prints "AnimationProbe start: states <n>, enabled <0|1>, weight <w>" for the first
    // state of its game object's Animation; at the clip's event "Hit" prints "AnimationProbe event
    // Hit: int <i>, float <f>, string <s>, legacy <True|False>, state <True|False>"; in its 50th
    // Update prints "AnimationProbe frame 50: enabled <0|1>, weight <w>, time <t>". The states are
    // read through the engine's network provider.
    public class AnimationProbe : PalvoEngine.MonoBehaviour
    {
        int updates;
        public AnimationProbe();
        void Start();
        void Update();
        void Hit(PalvoEngine.AnimationEvent animationEvent);
        public static extern void PrintStart(AnimationProbe probe);
        public static extern void PrintFrame(AnimationProbe probe, int frame);
        public static extern void PrintHit(PalvoEngine.AnimationEvent animationEvent);
    }
}

[assembly: StringLiteral("AnimationEventPlain", "Plain")]
[assembly: StringLiteral("AnimationEventSecond", "Second")]
[assembly: StringLiteral("AnimationEventTakesInt", "TakesInt")]
[assembly: StringLiteral("AnimationEventTakesFloat", "TakesFloat")]
[assembly: StringLiteral("AnimationEventTakesString", "TakesString")]
[assembly: StringLiteral("AnimationEventTakesMode", "TakesMode")]
[assembly: StringLiteral("AnimationEventTakesTransform", "TakesTransform")]
[assembly: StringLiteral("AnimationEventTakesTwo", "TakesTwo")]
[assembly: StringLiteral("AnimationEventRoutineStep", "RoutineStep")]
[assembly: StringLiteral("AnimationEventEmpty", "")]

namespace ScriptTests
{
    public enum AnimationEventMode { First, Second, Third }

    // Handlers for the tests of animation events: each call records what it was given.
    public class AnimationEventTarget : PalvoEngine.MonoBehaviour
    {
        public AnimationEventTarget();
        void Plain();
        void TakesInt(int value);
        void TakesFloat(float value);
        void TakesString(string value);
        void TakesMode(AnimationEventMode mode);
        void TakesTransform(PalvoEngine.Transform target);
        void TakesEvent(PalvoEngine.AnimationEvent animationEvent);
        void TakesTwo(int first, int second);
        System.Collections.IEnumerator Routine();
        public static extern void RecordText(string what, string text);
        public static extern void RecordInt(string what, int value);
        public static extern void RecordFloat(string what, float value);
        public static extern void RecordObject(string what, PalvoEngine.Object value);
        public static extern void RecordEvent(PalvoEngine.AnimationEvent animationEvent);
    }

    // A second behaviour with the same handler: records "Second".
    public class AnimationEventSecond : PalvoEngine.MonoBehaviour
    {
        public AnimationEventSecond();
        void Plain();
    }

    // The enumerator Routine returns: its first step records "RoutineStep" and ends.
    public class AnimationEventRoutine : System.Collections.IEnumerator
    {
        public AnimationEventRoutine();
        public bool MoveNext();
        public object Current { get; }
        public void Reset();
    }

    // State-machine message signatures as scripts declare them.
    public class StateEnterThree : PalvoEngine.MonoBehaviour
    {
        public StateEnterThree();
        void OnStateEnter(PalvoEngine.Animator animator, PalvoEngine.AnimatorStateInfo stateInfo, int layerIndex);
    }

    public class StateEnterFour : PalvoEngine.MonoBehaviour
    {
        public StateEnterFour();
        void OnStateEnter(PalvoEngine.Animator animator, PalvoEngine.AnimatorStateInfo stateInfo, int layerIndex, PalvoEngine.AnimatorControllerPlayable controller);
        // Prints "StateEnterFour layer <layer>, animator <bool>, controller <bool>" (whether each is there).
        public static extern void PrintFour(int layer, bool animator, bool controller);
    }

    public class StateEnterWrong : PalvoEngine.MonoBehaviour
    {
        public StateEnterWrong();
        void OnStateEnter(PalvoEngine.Animator animator, int first, int second);
    }
}
