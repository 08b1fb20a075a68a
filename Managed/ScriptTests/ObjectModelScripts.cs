// The sample's scripts over the object model's calls.
namespace ScriptTests
{
    // Level1's "Gallery": reports its Awake.
    public class SceneProbe : PalvoEngine.MonoBehaviour
    {
        public SceneProbe();
        void Awake();
    }

    // Makes a game object in Start, destroys it at once and then reads its transform.
    public class DestroyedUser : PalvoEngine.MonoBehaviour
    {
        public DestroyedUser();
        void Start();
    }
}
