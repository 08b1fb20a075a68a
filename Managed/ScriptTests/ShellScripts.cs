// The application shell as scripts see it in the sample: run with --with ScriptTests.ShellProbe
// on a bundle made with --shell-fixtures.
namespace ScriptTests
{
    // At Start prints the system-version flags that are set, the catalog's "hello.txt" read
    // through "res:" paths, and the bold face of DejaVu Sans; then each native message it gets.
    public class ShellProbe : PalvoEngine.MonoBehaviour
    {
        public ShellProbe();
        void Start();
        void ShellProbeMessage(object value);
        // A message without an argument: "ShellProbe signal".
        void ShellProbeSignal();
        // "probe: ShellProbe ..." lines, printed natively.
        static extern void PrintFlags();
        static extern void PrintCatalog();
        static extern void PrintFont(string family, bool bold, bool italic);
        static extern void PrintMessage(object value);
    }
}
