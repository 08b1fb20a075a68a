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
