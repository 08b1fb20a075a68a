// The sample's scripts over the object model's calls.
namespace ScriptTests
{
    // Level1's "Gallery": reports its Awake.
    public class SceneProbe : PalvoEngine.MonoBehaviour
    {
        public SceneProbe();
        void Awake();
    }

    // Level0's "Crate": each Update moves it by (0, 0, 1) and prints its position; the first also
    // loads the scene "Gallery" beside the running one.
    public class Mover : PalvoEngine.MonoBehaviour
    {
        bool loaded;
        public Mover();
        void Update();
        public static extern void PrintPosition(string text, float x, float y, float z);
    }

    // Makes a game object in Start, destroys it at once and then reads its transform.
    public class DestroyedUser : PalvoEngine.MonoBehaviour
    {
        public DestroyedUser();
        void Start();
    }
}
