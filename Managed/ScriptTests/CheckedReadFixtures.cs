// Fixtures of the checked read of script fields: data stored against a type tree, read by name.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Serialization;

namespace ScriptTests
{
    public class CheckedProbe : MonoBehaviour
    {
        public CheckedProbe();
        public float speed;
        public int count;
        public bool flag;
        public string label;
        public int[] ints;
        public Vector3[] points;
        public Vector2 size;
        public LayerMask mask;
        public Color32 tint;
        public Bounds box;
        public Transform target;
        public Triple triple;
        public List<int> list;
        public Triple[] triples;
        public Pair[] pairs;
        [FormerlySerializedAs("oldName")] public int renamed;
        [FormerlySerializedAs("first"), FormerlySerializedAs("second")] public string retitled;
    }

    public class IntArrayHolder : MonoBehaviour
    {
        public IntArrayHolder();
        public int[] values;
    }
}
