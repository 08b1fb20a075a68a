// Fixtures of the script-field serialization tests.
using System;
using System.Collections.Generic;
using PalvoEngine;

[assembly: GenericInstance(typeof(List<int>))]

namespace ScriptTests
{
    public delegate void FieldCallback();

    public class SelectionBase : MonoBehaviour
    {
        public SelectionBase();
        public int baseValue;
        int basePrivate;
    }

    public class SelectionProbe : SelectionBase
    {
        public SelectionProbe();
        public static int shared;
        public readonly int fixedValue;
        [NonSerialized] public int skipped;
        public int kept;
        int hidden;
        [SerializeField] int marked;
        public FieldCallback callback;
        public SelectionProbe self;
    }

    [SerializePrivateVariables]
    public class PrivateProbe : SelectionBase
    {
        public PrivateProbe();
        int own;
        public int open;
    }

    [Serializable]
    public class Node
    {
        public Node();
        public int value;
        public Node next;
    }

    public class NodeHolder : MonoBehaviour
    {
        public NodeHolder();
        public Node node;
    }

    [Serializable]
    public class CycleA
    {
        public CycleA();
        public int a;
        public CycleB inner;
    }

    [Serializable]
    public class CycleB
    {
        public CycleB();
        public int b;
        public CycleA inner;
    }

    public class CycleHolder : MonoBehaviour
    {
        public CycleHolder();
        public CycleA root;
    }

    public enum IntMode { Off, On }
    public enum ByteMode : byte { Low, High }
    public enum LongMode : long { Small, Large }

    public class KindProbe : MonoBehaviour
    {
        public KindProbe();
        public bool flag;
        public char letter;
        public IntMode intMode;
        public ByteMode byteMode;
        public LongMode longMode;
    }

    public class PlainProbe : MonoBehaviour
    {
        public PlainProbe();
        public int number;
        public string text;
        public Vector3 point;
        public Transform target;
    }

    [Serializable]
    public class Triple
    {
        public Triple();
        public int a;
        public float b;
        public string c;
    }

    [Serializable]
    public class Empty
    {
        public Empty();
    }

    public class NestingProbe : MonoBehaviour
    {
        public NestingProbe();
        public Triple triple;
        public Empty empty;
    }

    public class WriteProbe : MonoBehaviour
    {
        public WriteProbe();
        public bool flag;
        public int number;
        public string text;
        public Vector3[] points;
    }

    public class ArrayProbe : MonoBehaviour
    {
        public ArrayProbe();
        public string[] names;
        public byte[] bytes;
        public int[] ints;
        public List<int> list;
        public Triple[] triples;
    }

    [Serializable]
    public class CallbackInner : ISerializationCallbackReceiver
    {
        public CallbackInner();
        public int n;
        public int order;
        public void OnBeforeSerialize();
        public void OnAfterDeserialize();
    }

    public class CallbackProbe : MonoBehaviour, ISerializationCallbackReceiver
    {
        public CallbackProbe();
        public int value;
        public CallbackInner inner;
        public int last;
        [NonSerialized] public int seenLast;
        [NonSerialized] public int order;
        public static int sequence;
        public void OnBeforeSerialize();
        public void OnAfterDeserialize();
    }

    public class ReferenceProbe : MonoBehaviour
    {
        public ReferenceProbe();
        public MonoScript script;
        public PalvoEngine.Object any;
    }

    public class PlainData : MonoBehaviour
    {
        public PlainData();
        public int a;
        public int b;
        public int c;
        public int d;
        public float e;
        public float f;
        public Vector3 v;
        public int[] values;
    }

    [Serializable]
    public struct Pair
    {
        public int x;
        public int y;
    }

    public class StructArrayProbe : MonoBehaviour
    {
        public StructArrayProbe();
        public Pair single;
        public Pair[] pairs;
        public Triple[] triples;
    }

    public enum ProbeMode { Idle, Active }

    [Serializable]
    public class ProbeInner
    {
        public ProbeInner();
        public int n;
        public string name;
    }

    // Set by the content builder on level 0's "Props"; prints its fields natively when it starts.
    public class FieldProbe : MonoBehaviour
    {
        public FieldProbe();
        public int count;
        public float speed;
        public string label;
        public ProbeMode mode;
        public List<int> list;
        public ProbeInner inner;
        public Transform target;
        public float[] values;
        public void Start();
        public static extern void PrintFields(FieldProbe probe);
    }
}
