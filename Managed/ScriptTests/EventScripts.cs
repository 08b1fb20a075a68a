// Serialized events, mouse messages, traces and playables seen from scripts: the probe the sample
// runs with its stored calls, and the targets and recorders of the engine API's tests.
using System;
using PalvoEngine;
using PalvoEngine.Events;
using PalvoEngine.Experimental.Director;

[assembly: StringLiteral("EventStoredInt", "EventProbe stored int {0}")]
[assembly: StringLiteral("EventStoredVoid", "EventProbe stored void")]
[assembly: StringLiteral("EventStoredFloat", "EventProbe stored float {0}")]
[assembly: StringLiteral("EventStoredObject", "EventProbe stored object {0}")]
[assembly: StringLiteral("EventArgument", "EventProbe event argument {0}")]
[assembly: StringLiteral("EventRuntime", "EventProbe runtime {0}")]
[assembly: StringLiteral("EventNever", "EventProbe never")]
[assembly: StringLiteral("EventPlayables", "EventProbe playable inputs {0}, weight {1}, released equals null {2}")]
[assembly: StringLiteral("EventAnimator", "EventProbe animator {0}")]
[assembly: StringLiteral("EventJump", "Jump")]
[assembly: StringLiteral("EventNone", "none")]
[assembly: StringLiteral("RecordA", "A")]
[assembly: StringLiteral("RecordB", "B")]
[assembly: StringLiteral("RecordC", "C")]
[assembly: StringLiteral("RecordD", "D")]
[assembly: StringLiteral("RecordPlain", "plain")]
[assembly: StringLiteral("RecordSecret", "secret")]
[assembly: StringLiteral("RecordStatic", "static")]
[assembly: StringLiteral("RecordFloat", "float {0}")]
[assembly: StringLiteral("RecordInt", "int {0}")]
[assembly: StringLiteral("RecordTake", "take {0}")]
[assembly: StringLiteral("RecordText", "text {0}")]
[assembly: StringLiteral("RecordSeparator", ";")]
[assembly: StringLiteral("RecordNull", "null")]
[assembly: StringLiteral("TraceInnerMessage", "innermost")]
[assembly: StringLiteral("TraceMiddleMessage", "middle")]
[assembly: StringLiteral("TraceOuterMessage", "outer")]
[assembly: StringLiteral("TraceBlankMessage", "   ")]
[assembly: StringLiteral("MouseSeparator", " ")]

namespace ScriptTests
{
    [Serializable]
    public class IntEvent : SerializedEvent<int> { public IntEvent(); }
    [Serializable]
    public class FloatEvent : SerializedEvent<float> { public FloatEvent(); }
    [Serializable]
    public class StringEvent : SerializedEvent<string> { public StringEvent(); }

    // Its stored calls come from the builder; Start adds a runtime one and invokes with 42, builds a
    // two-input playable and releases one, and asks the animator for a hash.
    public class EventProbe : MonoBehaviour
    {
        public IntEvent intEvent;
        public EventProbe();
        void Start();
        void Print(int value);
        void Ping();
        void Never();
        void PrintFloat(float value);
        void PrintObject(PalvoEngine.Object value);
        void PrintInt(int value);
        void Runtime(int value);
    }

    // Appends what each listener received to the static log, ";" after each.
    public class EventTarget : MonoBehaviour
    {
        public static string log;
        public EventTarget();
        public void A();
        public void B();
        public void C();
        public void D();
        public void Float(float value);
        public void Int(int value);
        public void Take(object value);
        public void Text(string value);
        // Counts without allocating.
        public static int tally;
        public void Tally(string value);
        void Secret();
        public static void Record(string entry);
    }

    // A listener that is neither an engine object nor static.
    public class PlainTarget
    {
        public PlainTarget();
        public void Hit();
        public static void StaticHit();
        // Count calls without allocating, for the benchmark.
        public static int counted;
        public void Count0(string value);
        public void Count1(string value);
        public void Count2(string value);
        public void Count3(string value);
    }

    // The base's private method is found through a derived target.
    public class DerivedTarget : EventTarget
    {
        public DerivedTarget();
    }

    // Raise and rethrow for the trace texts.
    public static class TraceFixtures
    {
        public static void Inner();
        public static void Outer();
        // outer(middle(innermost)), each a PalvoException.
        public static void Chain();
        public static void Blank();
    }

    // Appends each mouse message's name to the static log, " " after each.
    public class MouseRecorder : MonoBehaviour
    {
        public static string log;
        public MouseRecorder();
        void OnMouseDown();
        void OnMouseUp();
        void OnMouseUpAsButton();
        void OnMouseDrag();
        void OnMouseOver();
        void OnMouseEnter();
        void OnMouseExit();
    }
}
