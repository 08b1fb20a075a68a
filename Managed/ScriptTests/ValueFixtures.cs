// Fixtures of the engine value classes in script fields, and the sample's value probe.
using System;
using System.Collections.Generic;
using PalvoEngine;

namespace ScriptTests
{
    // The style class of the tests' GUI module: wraps a native style as the engine's style class does.
    public class TestStyle
    {
        IntPtr m_Ptr;
        public static int afterDeserializeCalls;
        public TestStyle();
        ~TestStyle();
        extern void Init();
        extern void Cleanup();
        void InternalOnAfterDeserialize();
    }

    [Serializable]
    public class Item
    {
        public Item();
        public string name;
        public int count;
    }

    public class CurveHolder : MonoBehaviour
    {
        public CurveHolder();
        public AnimationCurve curve;
        public AnimationCurve[] curves;
        public int after;
    }

    public class GradientHolder : MonoBehaviour
    {
        public GradientHolder();
        public Gradient gradient;
    }

    public class OffsetHolder : MonoBehaviour
    {
        public OffsetHolder();
        public RectOffset offset;
        public RectOffset[] offsets;
        public List<RectOffset> offsetList;
    }

    public class StyleHolder : MonoBehaviour
    {
        public StyleHolder();
        public TestStyle style;
        public TestStyle[] styles;
    }

    public class ItemHolder : MonoBehaviour
    {
        public ItemHolder();
        public Item[] items;
    }

    // Set by the content builder on level 0's "Props"; prints its fields natively when it starts.
    public class ValueProbe : MonoBehaviour
    {
        public ValueProbe();
        public RectOffset offset;
        public AnimationCurve curve;
        public Item[] items;
        public void Start();
        public static extern void PrintValues(ValueProbe probe);
    }
}
