// Scripts over loaded assets and unused-asset collection.
namespace ScriptTests
{
    // Loads three text assets by path ("keeper/field", "keeper/static", "keeper/dropped"), keeps the
    // first in a field and the second in a static field, remembers only the third's instance ID and
    // asks for unused assets to be unloaded. Once that is done (at an Update, or at OnDisable when the
    // player stops first) it prints "AssetKeeper field <name>", "AssetKeeper static <name>" (read
    // through the assets) and "AssetKeeper dropped loaded|unloaded".
    public class AssetKeeper : PalvoEngine.MonoBehaviour
    {
        PalvoEngine.Object kept;
        static PalvoEngine.Object keptInStatic;
        int droppedID;
        PalvoEngine.AsyncOperation unloading;
        bool reported;
        public AssetKeeper();
        void Start();
        void Update();
        void OnDisable();
        void ReportWhenUnloaded();
    }
}
