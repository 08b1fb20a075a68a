// The raycasters that send pointer events to scene objects with 3D or 2D colliders.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Serialization;

namespace PalvoEngine.UI
{
    [ComponentMenu("Event/Physics Raycaster")]
    [RequiredComponentsAttribute(typeof(Camera))]
    public class PhysicsRaycaster : RaycasterBase
    {
        protected const int kNoEventMaskSet = -1;
        protected Camera cachedEventCamera;
        [SerializeField] protected LayerMask m_EventMask;
        protected PhysicsRaycaster();
        public override Camera eventCamera { get; }
        public virtual int depth { get; }
        public int finalEventMask { get; }
        public LayerMask eventMask { get; set; }
        public override void Raycast(PointerEventInfo eventData, List<UIRaycastHit> resultAppendList);
    }

    [ComponentMenu("Event/Physics 2D Raycaster")]
    [RequiredComponentsAttribute(typeof(Camera))]
    public class Physics2DRaycaster : PhysicsRaycaster
    {
        protected Physics2DRaycaster();
        public override void Raycast(PointerEventInfo eventData, List<UIRaycastHit> resultAppendList);
    }
}
