// Scripts that move transforms through Transform.position, as game code does.
namespace ScriptTests
{
    public class TransformMover
    {
        // Adds the step to the position of every transform in the array.
        public static void MoveAll(PalvoEngine.Transform[] transforms, PalvoEngine.Vector3 step);
    }
}
