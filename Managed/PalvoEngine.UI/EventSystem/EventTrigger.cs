// The component that connects every UI event on its object to stored script callbacks.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Events;
using PalvoEngine.Serialization;

[assembly: GenericInstance(typeof(PalvoEngine.Events.SerializedEvent<PalvoEngine.UI.EventInfo>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.EventTriggerEntry>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<PalvoEngine.UI.EventInfo>))]

namespace PalvoEngine.UI
{
    // The stored numbering, not the dispatcher's.
    public enum EventTriggerType
    {
        PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6, Scroll = 7,
        UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12, BeginDrag = 13, EndDrag = 14,
        Submit = 15, Cancel = 16
    }

    [Serializable]
    public class TriggerEvent : SerializedEvent<EventInfo>
    {
        public TriggerEvent();
    }

    [Serializable]
    public class EventTriggerEntry
    {
        public EventTriggerType eventID;
        public TriggerEvent callback;
        public EventTriggerEntry();
    }

    [ComponentMenu("Event/Event Trigger")]
    public class EventTrigger : MonoBehaviour, IPointerEnterReceiver, IPointerExitReceiver, IPointerDownReceiver, IPointerUpReceiver, IPointerClickReceiver,
        IInitializePotentialDragReceiver, IBeginDragReceiver, IDragReceiver, IEndDragReceiver, IDropReceiver, IScrollReceiver, IUpdateSelectedReceiver,
        ISelectReceiver, IDeselectReceiver, IMoveReceiver, ISubmitReceiver, ICancelReceiver
    {
        [FormerlySerializedAs("delegates")] [SerializeField] List<EventTriggerEntry> m_Delegates;
        [Obsolete("Please use triggers instead (PalvoUpgradable) -> triggers")] [NonSerialized] public List<EventTriggerEntry> delegates;
        protected EventTrigger();
        public List<EventTriggerEntry> triggers { get; set; }
        void Execute(EventTriggerType id, EventInfo eventData);
        public virtual void OnPointerEnter(PointerEventInfo eventData);
        public virtual void OnPointerExit(PointerEventInfo eventData);
        public virtual void OnDrag(PointerEventInfo eventData);
        public virtual void OnDrop(PointerEventInfo eventData);
        public virtual void OnPointerDown(PointerEventInfo eventData);
        public virtual void OnPointerUp(PointerEventInfo eventData);
        public virtual void OnPointerClick(PointerEventInfo eventData);
        public virtual void OnSelect(EventInfo eventData);
        public virtual void OnDeselect(EventInfo eventData);
        public virtual void OnScroll(PointerEventInfo eventData);
        public virtual void OnMove(AxisEventInfo eventData);
        public virtual void OnUpdateSelected(EventInfo eventData);
        public virtual void OnInitializePotentialDrag(PointerEventInfo eventData);
        public virtual void OnBeginDrag(PointerEventInfo eventData);
        public virtual void OnEndDrag(PointerEventInfo eventData);
        public virtual void OnSubmit(EventInfo eventData);
        public virtual void OnCancel(EventInfo eventData);
    }
}
