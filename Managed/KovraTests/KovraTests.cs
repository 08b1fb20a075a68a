// A small assembly for the runtime's own tests: one of each kind of declaration.
[assembly: AssemblyVersion("1.0.0.0")]
[assembly: StringLiteral("Greeting", "Hello, Kovra")]
[assembly: StringLiteral("NonAscii", "Grüße \u2603")]
[assembly: StringLiteral("RcType", "type: same object")]
[assembly: StringLiteral("RcInvoke", "invoke: Area = {0}")]
[assembly: StringLiteral("RcMethods", "methods named Area: {0}, declared by {1}")]
[assembly: StringLiteral("RcAttribute", "attribute on Shape: {0} {1}")]
[assembly: StringLiteral("RcDefaults", "defaults of Tint: {0} {1} {2} {3}")]
[assembly: StringLiteral("RcEnum", "enum Shade: {0}={1} {2}={3} {4}={5}")]
[assembly: StringLiteral("RcSetField", "set field: {0}")]
[assembly: StringLiteral("RcNoTarget", "no target: {0}")]
[assembly: StringLiteral("RcFrame", "frame: {0}")]
[assembly: StringLiteral("Area", "Area")]
[assembly: StringLiteral("Tint", "Tint")]
[assembly: StringLiteral("FieldX", "x")]
[assembly: StringLiteral("TcLock", "lock: {0}")]
[assembly: StringLiteral("TcPulse", "pulse: {0} waiter woke first")]
[assembly: StringLiteral("TcThreadStatic", "thread-static: main {0}, worker {1}")]
[assembly: StringLiteral("TcInterrupt", "interrupt: {0}, lock {1}")]
[assembly: StringLiteral("TcAsync", "async: {0} on {1}")]
[assembly: StringLiteral("TcAsyncRef", "async ref: {0}")]
[assembly: StringLiteral("TcEndTwice", "end twice: {0}")]
[assembly: StringLiteral("TcPlatformCall", "pinvoke: {0}")]
[assembly: StringLiteral("TcNoEntry", "no entry: {0}")]
[assembly: StringLiteral("TcNamedMutex", "named mutex: {0}")]
[assembly: StringLiteral("TrailFailure", "trail")]
[assembly: StringLiteral("TrailNoOrder", "no order")]
[assembly: GenericInstance(typeof(KovraTests.Box<int>))]
[assembly: GenericInstance(typeof(KovraTests.Box<string>))]
[assembly: GenericInstance(typeof(KovraTests.Pair<byte, long>))]
[assembly: GenericInstance(typeof(KovraTests.Triple<byte, int, byte>))]
[assembly: GenericInstance(typeof(KovraTests.Slot<long>))]
[assembly: GenericMethodInstance(typeof(KovraTests.Util), "Max", typeof(int))]
[assembly: GenericMethodInstance(typeof(KovraTests.Echoer), "Echo", typeof(int))]
[assembly: GenericMethodInstance(typeof(KovraTests.LoudEchoer), "Echo", typeof(int))]
[assembly: GenericMethodInstance(typeof(KovraTests.Util), "Max", typeof(string))]
[assembly: GenericMethodReference(typeof(KovraTests.Echoer), "Echo", typeof(double))]
[assembly: GenericInstance(typeof(System.Collections.Generic.List<string>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.IList<int>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.ICollection<int>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.IEnumerable<int>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.IEnumerator<int>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.IEnumerable<KovraTests.IShape>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.IEnumerator<KovraTests.IShape>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.Dictionary<string, int>))]

using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace KovraTests
{
    public enum Shade : byte
    {
        Light = 1,
        Medium,
        Dark = 10,
    }

    public struct Point
    {
        public int x;
        public int y;
        public static readonly Point Origin;
        public Point(int x, int y);
        public int LengthSquared();
    }

    // Fields of 1, 4 and 1 bytes: the layout rule places them at 16, 20 and 24.
    public struct Packed
    {
        public byte a;
        public int b;
        public byte c;
    }

    public struct Pair<A, B>
    {
        public A first;
        public B second;
    }

    public struct Triple<A, B, C>
    {
        public A a;
        public B b;
        public C c;
    }

    public class Slot<T>
    {
        public T item;
        public static int made;
        [ThreadStatic] public static T current;
    }

    // A generic virtual method: Echo<int> exists for both classes, no other instance does.
    public class Echoer
    {
        public Echoer();
        public virtual T Echo<T>(T value);
    }

    public class LoudEchoer : Echoer
    {
        public LoudEchoer();
        public override T Echo<T>(T value);
    }

    public class Box<T>
    {
        public T value;
        public int count;
        public Box();
    }

    public interface IShape
    {
        int Area();
        string Name { get; }
    }

    public delegate int Combine(int a, int b);
    public delegate void Bumper(ref int value);

    public static class Util
    {
        public static T Max<T>(T a, T b);
    }

    public sealed class MarkerAttribute : Attribute
    {
        public int level;
        public MarkerAttribute(int level);
        public string Note { get; set; }
    }

    [Marker(2, Note = "base")]
    public abstract class Shape : IShape
    {
        protected byte kind;
        public static int s_created;
        [ThreadStatic] public static int t_perThread;
        public const string Unit = "cm";
        protected Shape();
        public abstract int Area();
        public virtual string Name { get; }
        public event Combine Combined;
        static Shape();
    }

    // An attribute found through the interface it implements.
    public interface ITag
    {
    }

    public sealed class TagAttribute : Attribute, ITag
    {
        public TagAttribute();
    }

    // The exact-class attribute tests: a class, a method and a field carrying an attribute that
    // derives from another one and implements an interface.
    public interface IRank
    {
    }

    public class RankAttribute : Attribute
    {
        public RankAttribute();
    }

    public sealed class TopRankAttribute : RankAttribute, IRank
    {
        public TopRankAttribute();
    }

    [TopRank]
    public class Ranked
    {
        [TopRank] public int level;
        [Rank] public int plain;
        public Ranked();
        [TopRank] public void Promote();
    }

    [Tag]
    public class Square : Shape, IDisposable
    {
        public byte side;
        public Square(byte side);
        public override int Area();
        public override string Name { get; }
        void IDisposable.Dispose();
        [Marker(3)]
        public Shade Tint(Shade shade = Shade.Medium, string label = "none", object extra = null, double scale = 1.5);
        public extern static bool NativeCheck(bool flag, ref Point point);
        ~Square();

        public class Corner
        {
            public Point where;
            public Corner();
        }
    }

    // A string the runtime compares and an object it hands back.
    public struct Entry
    {
        public string key;
        public object payload;
    }

    // The liveness walk's filter class: no references of its own.
    public class Probe
    {
        public int id;
        public Probe();
    }

    // What the reflection end-to-end host runs: reflection through the class library's internal
    // calls, each result printed through Print ("{0}".."{9}" replaced by the values, formatted natively).
    public static class ReflectionChecks
    {
        public static Probe[] s_probes;
        public static object[] s_mixed;
        public extern static void Print(string format, object[] values);
        public static void Run();
        public static void HoldProbes(int count);
    }

    // A string and another object: what the end-to-end run keeps behind GC handles.
    public class Holder
    {
        public string text;
        public object other;
        public Holder();
    }

    // No references: its objects come from pointer-free memory.
    public class Plain
    {
        public long a;
        public int b;
        public Plain();
    }

    // A value type whose only field is static still takes one byte.
    public struct OnlyStatics
    {
        public static int count;
    }

    public struct Named
    {
        public string name;
        public int id;
    }

    // Holds a reference only through the structure it embeds.
    public class Tagged
    {
        public byte flag;
        public Named tag;
        public Tagged();
    }

    // Their last reference sits in the 29th and in the 30th word of the object.
    public class NearReference
    {
        public long w02; public long w03; public long w04; public long w05; public long w06; public long w07; public long w08;
        public long w09; public long w10; public long w11; public long w12; public long w13; public long w14; public long w15;
        public long w16; public long w17; public long w18; public long w19; public long w20; public long w21; public long w22;
        public long w23; public long w24; public long w25; public long w26; public long w27;
        public object last;
        public NearReference();
    }

    public class FarReference
    {
        public long w02; public long w03; public long w04; public long w05; public long w06; public long w07; public long w08;
        public long w09; public long w10; public long w11; public long w12; public long w13; public long w14; public long w15;
        public long w16; public long w17; public long w18; public long w19; public long w20; public long w21; public long w22;
        public long w23; public long w24; public long w25; public long w26; public long w27; public long w28;
        public object last;
        public FarReference();
    }

    // Counts its static constructor's runs.
    public class Counted
    {
        public static int s_runs;
        public int value;
        static Counted();
        public Counted();
    }

    public class Animal
    {
        public virtual string Speak();
        public string Speak(int times);
        public static Animal Make();
        public Animal();
    }

    public class Dog : Animal
    {
        public override string Speak();
        public string Speak(string how);
        public Dog();
    }

    // Its static constructor throws.
    public class Faulty
    {
        public static int s_value;
        static Faulty();
        public Faulty();
    }

    // Its static constructor reads its own static and then waits a little, so a second thread meets it running.
    public class Slow
    {
        public static int s_value;
        static Slow();
    }

    public static class Native
    {
        public extern static void Ping(int value);
    }

    // Functions of the test's native library (kovra_test_native), and one of a library that is absent.
    public static class NativeText
    {
        [DllImport("kovra_test_native", EntryPoint = "kovra_test_native_length")]
        public static extern int Length(string text);
        [DllImport("kovra_test_native", EntryPoint = "kovra_test_native_total_length")]
        public static extern int TotalLength(string[] texts, int count);
        [DllImport("kovra_absent")]
        public static extern int Missing();
        [DllImport("kovra_test_native", EntryPoint = "kovra_test_native_label_total")]
        public static extern int LabelTotal(Label label);
        [DllImport("kovra_test_native", EntryPoint = "kovra_test_native_label_measure")]
        public static extern int Measure(ref Label label);
        [DllImport("kovra_test_native", EntryPoint = "kovra_test_native_upper")]
        public static extern int Upper(System.Text.StringBuilder text);
    }

    // Crosses to native code with its text as UTF-8.
    public struct Label
    {
        public int count;
        public string text;
    }

    // Waits on a native wait handle (-1: no limit) as a thread's start method; keeps the exception
    // that ended the wait.
    public class Waiter
    {
        public IntPtr handle;
        public int timeout;
        public int result;
        public object caught;
        public Waiter();
        public void Run();
    }

    // What the end-to-end host drives: Update passes its count to the host, Fail ends in a throw.
    public class Ticker
    {
        public int count;
        public Ticker();
        public void Update();
        public void Fail();
        public void Explode();
        public static void Nothing();
        public static void Bump(ref int value);
        public static void BumpMaybe(ref int? value);
        public static void Rethrow();
        public int Add(int a, int b);
    }

    // What the threads end-to-end host runs: Run makes one check after another on threads, monitors,
    // thread statics, interruption, the thread pool and platform calls, and prints one line each
    // through Print, an internal call the host registers.
    public class ThreadChecks
    {
        public int waiting;
        public int woken;
        public bool ready;
        public int workerSaw;
        public object caught;
        public bool held;
        [ThreadStatic] public static int t_value;
        public static string s_poolThreadName;
        public ThreadChecks();
        // The host's: a line ("{N}" replaced by value N), joining a thread (its OS thread ended and
        // its native parts freed), interrupting one.
        public static extern void Print(string format, object[] values);
        public static extern void JoinThread(System.Threading.Thread thread, IntPtr handle);
        public static extern void InterruptThread(System.Threading.Thread thread);
        public static void Run();
        public void WaitForPulse();
        public void ReadThreadStatic();
        public void WaitToBeInterrupted();
        public int Add(int a, int b);
        [DllImport("kovra_test_native", EntryPoint = "kovra_test_native_answer")]
        public static extern int Answer();
        [DllImport("kovra_test_native", EntryPoint = "kovra_test_missing")]
        public static extern int NoEntry();
    }

    // Records the order its methods run in: each call appends its digit to the trail.
    public class Trail
    {
        public int trail;
        public Trail();
        public void One();
        public void Two();
        public void Three();
        public void Fail();
        public int Digit(int a, int b);
        public void Handle(object sender, UnhandledExceptionEventArgs e);
        public static int Descending(int x, int y);
        public static int ByLength(string x, string y);
        public static int AlwaysLess(int x, int y);
        public static int Throwing(int x, int y);
    }

    // foreach loops over arrays through their generic interfaces.
    public static class ArrayLoops
    {
        public static int Sum(IEnumerable<int> items);
        public static int TotalArea(IEnumerable<IShape> shapes);
    }

    // A value-type property through its internal calls, as the engine's API writes them.
    public class Marker2D
    {
        [StructForm] public Point place { get; set; }
        extern void INTERNAL_get_place(out Point value);
        extern void INTERNAL_set_place(ref Point value);
    }

    // What the generics end-to-end host calls: lists of a value type and of a reference type, an
    // array through IList<int>, and a generic virtual method instance that has no code.
    public static class GenericDemo
    {
        public static List<int> Numbers();
        public static int Sum(List<int> list);
        public static List<string> Letters();
        public static string Join(List<string> list, string separator);
        public static int[] Tens();
        public static int Count(IList<int> list);
        public static int Item(IList<int> list, int index);
        public static double EchoDouble(double value);
    }
}
