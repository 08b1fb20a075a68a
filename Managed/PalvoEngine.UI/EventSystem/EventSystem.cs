// The per-scene coordinator of UI input (current system, module choice, selection, the sorted
// raycast of every registered raycaster), the raycaster base with its registry, and the input
// module base with the helpers every module shares.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Serialization;

[assembly: GenericInstance(typeof(List<PalvoEngine.UI.RaycasterBase>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.InputModuleBase>))]
[assembly: StringLiteral("UIAlreadySelecting", "Attempting to select ")]
[assembly: StringLiteral("UIAlreadySelectingEnd", " while already selecting an object.")]
[assembly: StringLiteral("UINoModule", "No module")]
[assembly: StringLiteral("UISelectedLabel", "Selected: ")]
[assembly: StringLiteral("UIRaycasterObject", "Name: ")]
[assembly: StringLiteral("UIRaycasterCamera", "\neventCamera: ")]
[assembly: StringLiteral("UIRaycasterSortOrder", "\nsortOrderPriority: ")]
[assembly: StringLiteral("UIRaycasterRenderOrder", "\nrenderOrderPriority: ")]
[assembly: StringLiteral("UINone", "none")]
[assembly: StringLiteral("UITwoLines", "\n\n\n")]

namespace PalvoEngine.UI
{
    public abstract class RaycasterBase : UIComponent
    {
        protected RaycasterBase();
        public abstract void Raycast(PointerEventInfo eventData, List<UIRaycastHit> resultAppendList);
        public abstract Camera eventCamera { get; }
        [Obsolete("Please use sortOrderPriority and renderOrderPriority")]
        public virtual int priority { get; }
        public virtual int sortOrderPriority { get; }
        public virtual int renderOrderPriority { get; }
        protected override void OnEnable();
        protected override void OnDisable();
        public override string ToString();
    }

    public static class RaycasterRegistry
    {
        static readonly List<RaycasterBase> s_Raycasters;
        static RaycasterRegistry();
        public static void AddRaycaster(RaycasterBase baseRaycaster);
        public static List<RaycasterBase> GetRaycasters();
        public static void RemoveRaycaster(RaycasterBase baseRaycaster);
    }

    public abstract class InputModuleBase : UIComponent
    {
        protected List<UIRaycastHit> raycastResultCache;
        AxisEventInfo m_AxisEventInfo;
        EventSystem m_EventSystem;
        EventInfo m_BaseEventInfo;
        protected InputModuleBase();
        public abstract void Process();
        protected virtual AxisEventInfo GetAxisEventInfo(float x, float y, float moveDeadZone);
        protected virtual EventInfo GetBaseEventInfo();
        public virtual bool IsPointerOverGameObject(int pointerId);
        public virtual bool ShouldActivateModule();
        public virtual void DeactivateModule();
        public virtual void ActivateModule();
        public virtual void UpdateModule();
        public virtual bool IsModuleSupported();
        protected override void OnEnable();
        protected override void OnDisable();
        protected EventSystem eventSystem { get; }
        protected static UIRaycastHit FindFirstRaycast(List<UIRaycastHit> candidates);
        protected static NavigationDirection DetermineMoveDirection(float x, float y);
        protected static NavigationDirection DetermineMoveDirection(float x, float y, float deadZone);
        protected static GameObject FindCommonRoot(GameObject g1, GameObject g2);
        protected void HandlePointerExitAndEnter(PointerEventInfo currentPointerData, GameObject newEnterTarget);
    }

    [ComponentMenu("Event/Event System")]
    public class EventSystem : UIComponent
    {
        List<InputModuleBase> m_SystemInputModules;
        InputModuleBase m_CurrentInputModule;
        [FormerlySerializedAs("m_Selected")] [SerializeField] GameObject m_FirstSelected;
        [SerializeField] bool m_sendNavigationEvents;
        [SerializeField] int m_DragThreshold;
        GameObject m_CurrentSelected;
        bool m_SelectionGuard;
        EventInfo m_DummyData;
        static EventSystem s_Current;
        static readonly Comparison<UIRaycastHit> s_RaycastComparer;
        static EventSystem();
        protected EventSystem();
        public static EventSystem current { get; set; }
        public bool sendNavigationEvents { get; set; }
        public int pixelDragThreshold { get; set; }
        public InputModuleBase currentInputModule { get; }
        public GameObject firstSelectedGameObject { get; set; }
        public GameObject currentSelectedGameObject { get; }
        [Obsolete("lastSelectedGameObject is no longer supported")]
        public GameObject lastSelectedGameObject { get; }
        public bool alreadySelecting { get; }
        public void UpdateModules();
        public void SetSelectedGameObject(GameObject selected, EventInfo pointer);
        EventInfo baseEventInfoCache { get; }
        public void SetSelectedGameObject(GameObject selected);
        static int RaycastComparer(UIRaycastHit lhs, UIRaycastHit rhs);
        public void RaycastAll(PointerEventInfo eventData, List<UIRaycastHit> raycastResults);
        public bool IsPointerOverGameObject();
        public bool IsPointerOverGameObject(int pointerId);
        protected override void OnEnable();
        protected override void OnDisable();
        void TickModules();
        protected virtual void Update();
        void ChangeEventModule(InputModuleBase module);
        public override string ToString();
    }
}
