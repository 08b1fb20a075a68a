// The playable graph and the animation playables seen from a script.
namespace ScriptTests
{
    // A script playable with a preparation callback; it counts the frames that reached it.
    public class TickPlayable : PalvoEngine.Experimental.Director.Playable
    {
        public int ticks;
        public TickPlayable();
        public override void PrepareFrame(PalvoEngine.Experimental.Director.FrameData info);
    }

    // At Start makes a TickPlayable and prints "PlayableProbe director slots" with the frame-loop
    // slots the director holds. In its first Update it releases the playable; in its second it
    // prints "PlayableProbe script playables <n>, after release <m>", then builds animation
    // playables over the set of "Walk" and "Hold" bound to "Walker" (both clips paused at 0.5 s):
    // a mixer of Walk 0.75 and Hold 0.25, and a layer mixer of Hold with Walk added at 0.5; it
    // prints Body's x from each and writes the mixer's values through the bound set.
    public class PlayableProbe : PalvoEngine.MonoBehaviour
    {
        TickPlayable tick;
        int updates;
        public PlayableProbe();
        void Start();
        void Update();
        static extern void PrintSlots();
        static extern void Step(int update, PalvoEngine.Experimental.Director.Playable tick);
    }
}
