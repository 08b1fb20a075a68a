// Scripts that name the components they need.
namespace ScriptTests
{
    // Needs a CallProbe beside it.
    [PalvoEngine.RequiredComponentsAttribute(typeof(ScriptTests.CallProbe))]
    public class NeedsCallProbe : PalvoEngine.MonoBehaviour
    {
        public NeedsCallProbe();
    }

    // Needs a StartOnlyProbe through its own attribute, and its base's CallProbe.
    [PalvoEngine.RequiredComponentsAttribute(typeof(ScriptTests.StartOnlyProbe))]
    public class NeedsTwoProbes : NeedsCallProbe
    {
        public NeedsTwoProbes();
    }
}
