// Script audio filters: the audio tests put them beside sources and listeners, the hum probe's
// recipe on "Listener" and "Hum".
[assembly: StringLiteral("ThrowingFilterMessage", "no filter")]

namespace ScriptTests
{
    // Halves every sample of the block.
    public class HalvingFilter : PalvoEngine.MonoBehaviour
    {
        public HalvingFilter();
        void OnAudioFilterRead(float[] data, int channels);
    }

    // Writes 0.25 into every sample: a source without clip plays it as a generator.
    public class HumGenerator : PalvoEngine.MonoBehaviour
    {
        public HumGenerator();
        void OnAudioFilterRead(float[] data, int channels);
    }

    // Writes 9 into every sample, then throws InvalidOperationException("no filter").
    public class ThrowingFilter : PalvoEngine.MonoBehaviour
    {
        public ThrowingFilter();
        void OnAudioFilterRead(float[] data, int channels);
    }
}
