// Script classes carrying the engine's attributes, for the attribute lookups' tests.
using System;
using PalvoEngine;

[assembly: GenericMethodReference(typeof(PalvoEngine.ScriptableObject), "CreateInstance", typeof(ScriptTests.NoteAsset))]
[assembly: StringLiteral("InvokeTargetObject", "object")]
[assembly: StringLiteral("InvokeTargetFailed", "failed inside")]

namespace ScriptTests
{
    // One required type, right on the behaviour base.
    [RequiredComponents(typeof(Camera))]
    public class NeedsCamera : MonoBehaviour { public NeedsCamera(); }
    // Its own required type comes before its base's.
    [RequiredComponents(typeof(Transform))]
    public class NeedsTransformToo : NeedsCamera { public NeedsTransformToo(); }
    public class PlainScript : MonoBehaviour { public PlainScript(); }
    // One required type, two levels below the behaviour base.
    [RequiredComponents(typeof(Camera))]
    public class NeedsCameraBelow : PlainScript { public NeedsCameraBelow(); }

    [DisallowMultipleInclusion]
    public class OnlyOneBase : MonoBehaviour { public OnlyOneBase(); }
    [DisallowMultipleInclusion]
    public class OnlyOneDerived : OnlyOneBase { public OnlyOneDerived(); }
    public class OnlyOneBelow : OnlyOneDerived { public OnlyOneBelow(); }

    [EditModeScript]
    public class EditModeBase : MonoBehaviour { public EditModeBase(); }
    public class EditModeDerived : EditModeBase { public EditModeDerived(); }

    public class GuiScript : MonoBehaviour
    {
        public GuiScript();
        [GUITarget(5)]
        void OnGUI();
        void DrawPlain();
        public static void StaticEcho(string text);
    }

    // Audio configuration handlers: each writes a probe line "<slot> <deviceWasChanged>"; the
    // clip callbacks: FillSamples writes 0.25 * (i + 1) into sample i, MoveTo a line "position <n>",
    // ThrowSamples writes 9 into every sample and throws InvalidOperationException("no samples").
    public class AudioRecorder
    {
        public static void First(bool deviceWasChanged);
        public static void Second(bool deviceWasChanged);
        public static void FillSamples(float[] data);
        public static void MoveTo(int position);
        public static void ThrowSamples(float[] data);
    }

    public class NoteAsset : ScriptableObject { public NoteAsset(); }

    // What InvokeMember reaches: which method ran, with what.
    public class InvokeTarget
    {
        public string heard;
        public InvokeTarget();
        void Echo();
        void Echo(string text);
        // Less specific than Echo(string): heard becomes "object".
        void Echo(object value);
        // Raises InvalidOperationException("failed inside").
        void Fail();
        // heard becomes the value's text.
        void Wide(double value);
        public static void Shout(string text);
    }
}
