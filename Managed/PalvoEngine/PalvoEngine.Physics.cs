// The physics engines as scripts see them: ray queries (internal calls of the physics modules, which
// wait for them), the hit records they fill, the collision records handed to scripts' messages and
// the few collider members used here.
using System;
using System.Collections.Generic;

[assembly: GenericInstance(typeof(List<PalvoEngine.Rigidbody2D>))]

namespace PalvoEngine
{
    public class Rigidbody : Component { public Rigidbody(); }
    public sealed class Rigidbody2D : Component { public Rigidbody2D(); }

    public class Collider : Component
    {
        public Collider();
        public extern bool enabled { set; }
        public extern Rigidbody attachedRigidbody { get; }
    }

    public sealed class MeshCollider : Collider
    {
        public MeshCollider();
        public extern Mesh sharedMesh { set; }
    }

    public sealed class CharacterController : Collider { public CharacterController(); }

    public class Collider2D : Behaviour
    {
        public Collider2D();
        public extern Rigidbody2D attachedRigidbody { get; }
    }

    // Filled by the physics modules; no managed members.
    public struct ContactPoint
    {
        Vector3 m_Point;
        Vector3 m_Normal;
        int m_ThisColliderInstanceID;
        int m_OtherColliderInstanceID;
    }

    public struct ContactPoint2D
    {
        Vector2 m_Point;
        Vector2 m_Normal;
        int m_Collider;
        int m_OtherCollider;
    }

    // 48 bytes, written by the 3D query.
    public struct RaycastHit
    {
        Vector3 m_Point;
        Vector3 m_Normal;
        int m_FaceID;
        float m_Distance;
        Vector2 m_UV;
        Collider m_Collider;
        public Vector3 point { get; }
        public Vector3 normal { get; }
        public float distance { get; }
        public Collider collider { get; }
    }

    // 40 bytes, written by the 2D query; a miss leaves it zero.
    public struct RaycastHit2D
    {
        Vector2 m_Centroid;
        Vector2 m_Point;
        Vector2 m_Normal;
        float m_Distance;
        float m_Fraction;
        Collider2D m_Collider;
        public Vector2 point { get; }
        public Vector2 normal { get; }
        public float fraction { get; }
        public Collider2D collider { get; }
        // The collider's rigidbody while the collider lives.
        public Rigidbody2D rigidbody { get; }
        // The rigidbody's transform, else the collider's, else null.
        public Transform transform { get; }
    }

    public class Collision
    {
        Vector3 m_Impulse;
        Vector3 m_RelativeVelocity;
        Rigidbody m_Rigidbody;
        Collider m_Collider;
        ContactPoint[] m_Contacts;
        public Collision();
        public Vector3 impulse { get; }
        public Vector3 relativeVelocity { get; }
        public Rigidbody rigidbody { get; }
        public Collider collider { get; }
        public ContactPoint[] contacts { get; }
        // The rigidbody's while it lives, else the collider's.
        public Transform transform { get; }
        public GameObject gameObject { get; }
        [Obsolete("Use Collision.relativeVelocity instead.")]
        public Vector3 impactForceSum { get; }
        [Obsolete("Will always return zero.")]
        public Vector3 frictionForceSum { get; }
        [Obsolete("Please use Collision.rigidbody, Collision.transform or Collision.collider instead")]
        public Component other { get; }
    }

    public class Collision2D
    {
        Rigidbody2D m_Rigidbody;
        Collider2D m_Collider;
        ContactPoint2D[] m_Contacts;
        Vector2 m_RelativeVelocity;
        bool m_Enabled;
        public Collision2D();
        public Rigidbody2D rigidbody { get; }
        public Collider2D collider { get; }
        public ContactPoint2D[] contacts { get; }
        public Vector2 relativeVelocity { get; }
        public bool enabled { get; }
        public Transform transform { get; }
        public GameObject gameObject { get; }
    }

    public class ControllerColliderHit
    {
        CharacterController m_Controller;
        Collider m_Collider;
        Vector3 m_Point;
        Vector3 m_Normal;
        Vector3 m_MoveDirection;
        float m_MoveLength;
        int m_Push;
        public ControllerColliderHit();
        public CharacterController controller { get; }
        public Collider collider { get; }
        public Rigidbody rigidbody { get; }
        public GameObject gameObject { get; }
        public Transform transform { get; }
        public Vector3 point { get; }
        public Vector3 normal { get; }
        public Vector3 moveDirection { get; }
        public float moveLength { get; }
        public bool push { get; set; }
    }

    public class Physics
    {
        public const int DefaultRaycastLayers = -5;
        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float maxDistance, [ParameterDefaultValue("DefaultRaycastLayers")] int layerMask,
                                   [ParameterDefaultValue("QueryTriggerInteraction.UseGlobal")] QueryTriggerInteraction queryTriggerInteraction);
        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float maxDistance, [ParameterDefaultValue("DefaultRaycastLayers")] int layerMask);
        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float maxDistance, int layerMask, [ParameterDefaultValue("QueryTriggerInteraction.UseGlobal")] QueryTriggerInteraction queryTriggerInteraction);
        static bool Internal_Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float maxDistance, int layermask, QueryTriggerInteraction queryTriggerInteraction);
        public static RaycastHit[] RaycastAll(Ray ray, float maxDistance, [ParameterDefaultValue("DefaultRaycastLayers")] int layerMask);
        public static RaycastHit[] RaycastAll(Ray ray, float maxDistance, int layerMask, [ParameterDefaultValue("QueryTriggerInteraction.UseGlobal")] QueryTriggerInteraction queryTriggerInteraction);
        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layermask, [ParameterDefaultValue("QueryTriggerInteraction.UseGlobal")] QueryTriggerInteraction queryTriggerInteraction);
        static extern bool INTERNAL_CALL_Internal_Raycast(ref Vector3 origin, ref Vector3 direction, out RaycastHit hitInfo, float maxDistance, int layermask, QueryTriggerInteraction queryTriggerInteraction);
        static extern RaycastHit[] INTERNAL_CALL_RaycastAll(ref Vector3 origin, ref Vector3 direction, float maxDistance, int layermask, QueryTriggerInteraction queryTriggerInteraction);
    }

    public class Physics2D
    {
        // Nothing here reads it.
        static List<Rigidbody2D> m_LastDisabledRigidbody2D;
        static Physics2D();
        public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask);
        public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask, [ParameterDefaultValue("-Mathf.Infinity")] float minDepth, [ParameterDefaultValue("Mathf.Infinity")] float maxDepth);
        static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth, out RaycastHit2D raycastHit);
        public static RaycastHit2D[] RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask);
        static extern void INTERNAL_CALL_Internal_Raycast(ref Vector2 origin, ref Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth, out RaycastHit2D raycastHit);
        static extern RaycastHit2D[] INTERNAL_CALL_RaycastAll(ref Vector2 origin, ref Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth);
    }
}
