// Audio sources played from a script: run with --with ScriptTests.SourceProbe, whose recipe puts
// "Listener", "Speaker" and "Beeper" under the probe's game object.
[assembly: StringLiteral("SourceProbeSpeaker", "Speaker")]
[assembly: StringLiteral("SourceProbeBeeper", "Beeper")]
[assembly: StringLiteral("SourceProbeAudioSource", "AudioSource")]

namespace ScriptTests
{
    // Finds the two sources at Start; in its 30th Update plays "Speaker" (Play()), in its 60th
    // "Beeper" after 44,100 samples (Play(44100)), printing "probe: SourceProbe Speaker play" and
    // "probe: SourceProbe Beeper play 44100".
    public class SourceProbe : PalvoEngine.MonoBehaviour
    {
        int updates;
        PalvoEngine.AudioSource speaker;
        PalvoEngine.AudioSource beeper;
        public SourceProbe();
        void Start();
        void Update();
        PalvoEngine.AudioSource FindSource(string name);
        public static extern void PrintPlay(bool beeper, ulong delay);
    }
}
