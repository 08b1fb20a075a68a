// Fixtures of the UI graphic and layout tests and the UI core probe: quad graphics on both mesh
// paths that record each population, a mesh modifier, size reporters, group and self-controller
// stand-ins that log their passes, and the probe that prints what the sample's canvas rebuilt.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.UI;

namespace ScriptTests
{
    // The base quad through the mesh path.
    public class QuadGraphic : Graphic
    {
        public QuadGraphic();
        protected override void OnPopulateMesh(VertexHelper vh);
    }

    // The base quad through the vertex-helper path.
    public class ModernQuadGraphic : Graphic
    {
        public ModernQuadGraphic();
        protected override void OnPopulateMesh(VertexHelper vh);
    }

    // Logs "<id> modify <vertex count>"; adds extraVertices vertices to the helper.
    public class MeshModifierProbe : MonoBehaviour, IMeshModifier
    {
        public int id;
        public int extraVertices;
        public MeshModifierProbe();
        public void ModifyMesh(Mesh mesh);
        public void ModifyMesh(VertexHelper verts);
    }

    // Reports the sizes it holds (negative: unset) at its priority; logs "<id> calc-h" / "calc-v".
    public class SizeReporter : MonoBehaviour, ILayoutElement
    {
        public int id;
        public int priority;
        public float minW;
        public float prefW;
        public float flexW;
        public float minH;
        public float prefH;
        public float flexH;
        public SizeReporter();
        public void CalculateLayoutInputHorizontal();
        public void CalculateLayoutInputVertical();
        public float minWidth { get; }
        public float preferredWidth { get; }
        public float flexibleWidth { get; }
        public float minHeight { get; }
        public float preferredHeight { get; }
        public float flexibleHeight { get; }
        public int layoutPriority { get; }
    }

    // A layout group stand-in: logs "<id> set-h" / "set-v". Base interfaces are listed as a
    // compiler lists them.
    public class GroupProbe : SizeReporter, ILayoutGroup, ILayoutController
    {
        public GroupProbe();
        public void SetLayoutHorizontal();
        public void SetLayoutVertical();
    }

    // A self-controller stand-in: logs "<id> self-h" / "self-v".
    public class SelfControllerProbe : MonoBehaviour, ILayoutSelfController, ILayoutController
    {
        public int id;
        public SelfControllerProbe();
        public void SetLayoutHorizontal();
        public void SetLayoutVertical();
    }

    // Element and self controller of the sample: marks itself on enable and prints each rebuild's
    // passes on one line.
    public class LayoutPassProbe : UIComponent, ILayoutElement, ILayoutSelfController, ILayoutController
    {
        int m_Passes;
        public LayoutPassProbe();
        protected override void OnEnable();
        public void CalculateLayoutInputHorizontal();
        public void CalculateLayoutInputVertical();
        public float minWidth { get; }
        public float preferredWidth { get; }
        public float flexibleWidth { get; }
        public float minHeight { get; }
        public float preferredHeight { get; }
        public float flexibleHeight { get; }
        public int layoutPriority { get; }
        public void SetLayoutHorizontal();
        public void SetLayoutVertical();
    }

    // Prints which of its graphics the registry holds for the canvas "UI" at Start, then in each
    // Update which populated since the last; its third and fourth Updates colour Swatch blue.
    public class UICoreProbe : MonoBehaviour
    {
        int m_Updates;
        public UICoreProbe();
        void Start();
        void Update();
    }
}
