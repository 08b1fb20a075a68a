// The payloads every UI event carries (base, navigation, pointer) and the record of one raycast hit.
// Modules keep their payloads and reuse them; receivers must not hold on to them.
using System;
using System.Collections.Generic;
using PalvoEngine;

[assembly: GenericInstance(typeof(List<PalvoEngine.GameObject>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.UIRaycastHit>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.UIRaycastHit>.Enumerator<PalvoEngine.UI.UIRaycastHit>))]
[assembly: GenericInstance(typeof(System.Comparison<PalvoEngine.UI.UIRaycastHit>))]
[assembly: GenericInstance(typeof(System.Predicate<PalvoEngine.UI.UIRaycastHit>))]
[assembly: StringLiteral("UIHitName", "Name: ")]
[assembly: StringLiteral("UIHitModule", "\nmodule: ")]
[assembly: StringLiteral("UIHitCamera", "\neventCamera: ")]
[assembly: StringLiteral("UIHitDistance", "\ndistance: ")]
[assembly: StringLiteral("UIHitIndex", "\nindex: ")]
[assembly: StringLiteral("UIHitDepth", "\ndepth: ")]
[assembly: StringLiteral("UIHitNormal", "\nworldNormal: ")]
[assembly: StringLiteral("UIHitPosition", "\nworldPosition: ")]
[assembly: StringLiteral("UIHitScreen", "\nscreenPosition: ")]
[assembly: StringLiteral("UIHitSortOrder", "\nmodule.sortOrderPriority: ")]
[assembly: StringLiteral("UIHitRenderOrder", "\nmodule.renderOrderPriority: ")]
[assembly: StringLiteral("UIHitLayer", "\nsortingLayer: ")]
[assembly: StringLiteral("UIHitOrder", "\nsortingOrder: ")]
[assembly: StringLiteral("UIEmpty", "")]

namespace PalvoEngine.UI
{
    public enum NavigationDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 }

    public enum PointerButton { Left = 0, Right = 1, Middle = 2 }

    public abstract class EventInfoBase
    {
        bool m_Used;
        protected EventInfoBase();
        public virtual void Reset();
        public virtual void Use();
        public virtual bool used { get; }
    }

    public class EventInfo : EventInfoBase
    {
        EventSystem m_EventSystem;
        public EventInfo(EventSystem eventSystem);
        public InputModuleBase currentInputModule { get; }
        public GameObject selectedObject { get; set; }
    }

    public class AxisEventInfo : EventInfo
    {
        public Vector2 moveVector;
        public NavigationDirection moveDir;
        public AxisEventInfo(EventSystem eventSystem);
    }

    public struct UIRaycastHit
    {
        public GameObject gameObject;
        public RaycasterBase module;
        public float distance;
        public float index;
        public int depth;
        public int sortingLayer;
        public int sortingOrder;
        public Vector3 worldPosition;
        public Vector3 worldNormal;
        public Vector2 screenPosition;
        public bool isValid { get; }
        public void Clear();
        public override string ToString();
    }

    public class PointerEventInfo : EventInfo
    {
        GameObject m_PointerPress;
        public List<GameObject> hovered;
        public GameObject pointerEnter;
        public GameObject lastPress;
        public GameObject rawPointerPress;
        public GameObject pointerDrag;
        public UIRaycastHit pointerCurrentRaycast;
        public UIRaycastHit pointerPressRaycast;
        public bool eligibleForClick;
        public int pointerId;
        public Vector2 position;
        public Vector2 delta;
        public Vector2 pressPosition;
        [Obsolete("Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition")]
        public Vector3 worldPosition;
        [Obsolete("Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal")]
        public Vector3 worldNormal;
        public float clickTime;
        public int clickCount;
        public Vector2 scrollDelta;
        public bool useDragThreshold;
        public bool dragging;
        public PointerButton button;
        public PointerEventInfo(EventSystem eventSystem);
        public GameObject pointerPress { get; set; }
        public bool IsPointerMoving();
        public bool IsScrolling();
        public Camera enterEventCamera { get; }
        public Camera pressEventCamera { get; }
    }
}
