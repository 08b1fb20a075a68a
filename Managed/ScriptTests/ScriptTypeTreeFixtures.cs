// Fixtures of the script-field type-tree tests.
using System;
using System.Collections.Generic;
using PalvoEngine;

namespace ScriptTests
{
    [Serializable]
    public class TreeInner
    {
        public TreeInner();
        public int n;
        public bool on;
    }

    [Serializable]
    public class TreeItem
    {
        public TreeItem();
        public string name;
        public int count;
    }

    // One field of every kind the type tree describes.
    public class TreeProbe : MonoBehaviour
    {
        public TreeProbe();
        public bool flag;
        public char letter;
        public ByteMode byteMode;
        public IntMode intMode;
        public sbyte tiny;
        public byte octet;
        public short small;
        public ushort word;
        public uint unsignedValue;
        public long big;
        public ulong bigUnsigned;
        public float real;
        public double precise;
        public string text;
        public Vector2 planar;
        public Vector3 position;
        public Vector4 spatial;
        public Quaternion rotation;
        public Rect area;
        public Matrix4x4 matrix;
        public Bounds bounds;
        public Color tint;
        public Color32 tint32;
        public LayerMask mask;
        public AnimationCurve curve;
        public Gradient gradient;
        public Transform target;
        public bool[] flags;
        public sbyte[] tinies;
        public char[] letters;
        public int[] ints;
        public string[] names;
        public Vector3[] points;
        public List<int> list;
        public Transform[] targets;
        public TreeInner inner;
        public Pair pair;
        public TreeItem[] items;
        public Pair[] pairs;
    }
}
