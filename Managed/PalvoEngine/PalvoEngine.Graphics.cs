// Immediate drawing: primitives of vertices, the three matrix stacks, clears and plug-in events.
using System;

namespace PalvoEngine
{
    public sealed class GL
    {
        [StructForm] public static void Vertex(Vector3 v);
        static extern void INTERNAL_CALL_Vertex(ref Vector3 v);
        // 1 lines, 4 triangles, 5 triangle strip, 7 quads.
        public static extern void Begin(int mode);
        public static extern void End();
        [StructForm] public static void MultMatrix(Matrix4x4 mat);
        static extern void INTERNAL_CALL_MultMatrix(ref Matrix4x4 mat);
        public static extern void PushMatrix();
        public static extern void PopMatrix();
        [Obsolete("Use invertCulling property")]
        public static extern void SetRevertBackfacing(bool revertBackFaces);
        public static void Clear(bool clearDepth, bool clearColor, Color backgroundColor, [ParameterDefaultValue("1.0f")] float depth);
        public static void Clear(bool clearDepth, bool clearColor, Color backgroundColor);
        [StructForm] static void Internal_Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth);
        static extern void INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, ref Color backgroundColor, float depth);
        [Obsolete("IssuePluginEvent(eventID) is deprecated. Use IssuePluginEvent(callback, eventID) instead.")]
        public static extern void IssuePluginEvent(int eventID);
    }
}
