// Fixtures of the byte-swapped read and the reference remapping of script fields.
using System;
using PalvoEngine;

namespace ScriptTests
{
    public class SwappedProbe : MonoBehaviour
    {
        public SwappedProbe();
        public bool flag;
        public byte small;
        public int number;
        public byte[] bytes;
        public short[] shorts;
        public Color32 color;
        public LayerMask mask;
        public double wide;
        public Matrix4x4 matrix;
        public string text;
    }

    public class ValueSwapProbe : MonoBehaviour
    {
        public ValueSwapProbe();
        public Gradient gradient;
        public Gradient[] gradients;
    }

    [Serializable]
    public class RemapHolder
    {
        public RemapHolder();
        public int n;
        public Transform target;
    }

    public class RemapProbe : MonoBehaviour, ISerializationCallbackReceiver
    {
        public RemapProbe();
        public int number;
        public string text;
        public Vector3 point;
        public Transform target;
        public PalvoEngine.Object[] objects;
        public AnimationCurve curve;
        public Gradient gradient;
        public RemapHolder holder;
        public RemapHolder[] holders;
        [NonSerialized] public int before;
        [NonSerialized] public int after;
        public void OnBeforeSerialize();
        public void OnAfterDeserialize();
    }
}
