// Scene loading and asset bundles: the engine starts the loads, scripts hold the operations.
using System;

[assembly: StringLiteral("AssetNameNull", "The asset name cannot be null.")]
[assembly: StringLiteral("AssetNameEmpty", "The asset name cannot be empty.")]
[assembly: StringLiteral("AssetNameParameter", "name")]
[assembly: StringLiteral("AssetTypeNull", "The asset type cannot be null.")]

namespace PalvoEngine.SceneManagement
{
    public enum LoadSceneMode { Single = 0, Additive = 1 }

    public class SceneManager
    {
        public SceneManager();
        public static void LoadScene(string sceneName, [ParameterDefaultValue("LoadSceneMode.Single")] LoadSceneMode mode);
        public static void LoadScene(int sceneBuildIndex, [ParameterDefaultValue("LoadSceneMode.Single")] LoadSceneMode mode);
        public static AsyncOperation LoadSceneAsync(int sceneBuildIndex, [ParameterDefaultValue("LoadSceneMode.Single")] LoadSceneMode mode);
        public static extern AsyncOperation LoadSceneAsyncNameIndexInternal(string sceneName, int sceneBuildIndex, bool isAdditive, bool mustCompleteNextFrame);
    }
}

namespace PalvoEngine
{
    public sealed class AssetBundle : Object
    {
        public extern Object LoadAsset_Internal(string name, Type type);
        public extern Object[] LoadAssetWithSubAssets_Internal(string name, Type type);
        public Object LoadAsset(string name, Type type);
    }
}
