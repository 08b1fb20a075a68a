// Fixtures and probes of the script host's tests and the sample's scenes.
namespace ScriptTests
{
    public class LifecycleProbe : PalvoEngine.MonoBehaviour
    {
        public LifecycleProbe();
    }

    public class Probe
    {
        public static int calls;
        public static int Add(int a, int b);
        public static void Throw(string message);
        public static string Echo(string text);
        public static void Count();
        public void Instance();
        public static int Overload();
        public static int Overload(int a);
        public static int Overload(int a, int b);
    }

    public class DerivedProbe : Probe
    {
        public static int Inherited;
    }
}
