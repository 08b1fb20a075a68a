// The layout rectangle of user-interface elements: its five stored values are the engine's, the
// helpers that move edges, size it from the parent and give its corners run here.
using System;

[assembly: StringLiteral("LocalCornersTooFew", "Calling GetLocalCorners with an array that is null or has less than 4 elements.")]
[assembly: StringLiteral("WorldCornersTooFew", "Calling GetWorldCorners with an array that is null or has less than 4 elements.")]

namespace PalvoEngine
{
    // The properties of a rectangle transform a layout component may drive.
    public enum DrivenTransformProperties
    {
        None = 0, All = -1, AnchoredPositionX = 2, AnchoredPositionY = 4, AnchoredPositionZ = 8, Rotation = 16, ScaleX = 32, ScaleY = 64,
        ScaleZ = 128, AnchorMinX = 256, AnchorMinY = 512, AnchorMaxX = 1024, AnchorMaxY = 2048, SizeDeltaX = 4096, SizeDeltaY = 8192,
        PivotX = 16384, PivotY = 32768
    }

    // What layout components record about the rectangles they drive; nothing is kept here.
    public struct DrivenPropertyTracker
    {
        public void Add(Object driver, RectTransform rectTransform, DrivenTransformProperties drivenProperties);
        public void Clear();
    }

    public sealed class RectTransform : Transform
    {
        public enum Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 }
        public enum Axis { Horizontal = 0, Vertical = 1 }
        public delegate void ReapplyDrivenProperties(RectTransform driven);
        public static event ReapplyDrivenProperties reapplyDrivenProperties;

        public RectTransform();
        [StructForm] public Rect rect { get; }
        [StructForm] public Vector2 anchorMin { get; set; }
        [StructForm] public Vector2 anchorMax { get; set; }
        [StructForm] public Vector2 anchoredPosition { get; set; }
        [StructForm] public Vector2 sizeDelta { get; set; }
        [StructForm] public Vector2 pivot { get; set; }
        public Vector2 offsetMin { get; set; }
        public Vector2 offsetMax { get; set; }
        public static void SendReapplyDrivenProperties(RectTransform driven);
        public void GetLocalCorners(Vector3[] fourCornersArray);
        public void GetWorldCorners(Vector3[] fourCornersArray);
        public void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
        public void SetSizeWithCurrentAnchors(Axis axis, float size);
        Vector2 GetParentSize();
        extern void INTERNAL_get_rect(out Rect value);
        extern void INTERNAL_get_anchorMin(out Vector2 value);
        extern void INTERNAL_set_anchorMin(ref Vector2 value);
        extern void INTERNAL_get_anchorMax(out Vector2 value);
        extern void INTERNAL_set_anchorMax(ref Vector2 value);
        extern void INTERNAL_get_anchoredPosition(out Vector2 value);
        extern void INTERNAL_set_anchoredPosition(ref Vector2 value);
        extern void INTERNAL_get_sizeDelta(out Vector2 value);
        extern void INTERNAL_set_sizeDelta(ref Vector2 value);
        extern void INTERNAL_get_pivot(out Vector2 value);
        extern void INTERNAL_set_pivot(ref Vector2 value);
    }
}
