// Fixtures of the UI event tests: a receiver of the select, pointer and move events that logs each
// call and can raise or reselect from inside one, a raycaster that hands out the hits it is given,
// and an input module whose answers a test sets.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.UI;

namespace ScriptTests
{
    // Logs "<id> <event>"; raises in every event when raise is set; in OnSelect selects reselect.
    public class EventReceiverProbe : MonoBehaviour, IPointerEnterReceiver, IPointerExitReceiver, IPointerDownReceiver, ISelectReceiver, IDeselectReceiver, IMoveReceiver,
        IUpdateSelectedReceiver, ISubmitReceiver, ICancelReceiver, IEventReceiver
    {
        public int id;
        public bool raise;
        public GameObject reselect;
        public EventReceiverProbe();
        public void OnPointerEnter(PointerEventInfo eventData);
        public void OnPointerExit(PointerEventInfo eventData);
        public void OnPointerDown(PointerEventInfo eventData);
        public void OnSelect(EventInfo eventData);
        public void OnDeselect(EventInfo eventData);
        public void OnMove(AxisEventInfo eventData);
        public void OnUpdateSelected(EventInfo eventData);
        public void OnSubmit(EventInfo eventData);
        public void OnCancel(EventInfo eventData);
    }

    // The eleven pointer and drag receivers. Per press it gathers the events it gets and at its exit
    // logs "<name>: <events>" ("down(<click count>)"; ", distance <d>" added for a press hit at a
    // distance), printed as a UIEventProbe line when print is set; with eachEvent set it logs
    // "<name> <event>" at once ("click(<click count>)").
    // Raises in every event when raise is set; clears useDragThreshold when noThreshold is set.
    public class PointerLog : MonoBehaviour, IPointerEnterReceiver, IPointerExitReceiver, IPointerDownReceiver, IPointerUpReceiver, IPointerClickReceiver,
        IInitializePotentialDragReceiver, IBeginDragReceiver, IDragReceiver, IEndDragReceiver, IDropReceiver, IScrollReceiver, IEventReceiver
    {
        public bool print;
        public bool eachEvent;
        public bool raise;
        public bool noThreshold;
        public PointerLog();
        public void OnPointerEnter(PointerEventInfo eventData);
        public void OnPointerExit(PointerEventInfo eventData);
        public void OnPointerDown(PointerEventInfo eventData);
        public void OnPointerUp(PointerEventInfo eventData);
        public void OnPointerClick(PointerEventInfo eventData);
        public void OnInitializePotentialDrag(PointerEventInfo eventData);
        public void OnBeginDrag(PointerEventInfo eventData);
        public void OnDrag(PointerEventInfo eventData);
        public void OnEndDrag(PointerEventInfo eventData);
        public void OnDrop(PointerEventInfo eventData);
        public void OnScroll(PointerEventInfo eventData);
    }

    // A press-only receiver (down, up, click) and a drag-only one (the four drag events and drop),
    // logging "<name> <event>".
    public class PressLog : MonoBehaviour, IPointerDownReceiver, IPointerUpReceiver, IPointerClickReceiver, IEventReceiver
    {
        public PressLog();
        public void OnPointerDown(PointerEventInfo eventData);
        public void OnPointerUp(PointerEventInfo eventData);
        public void OnPointerClick(PointerEventInfo eventData);
    }

    public class DragLog : MonoBehaviour, IInitializePotentialDragReceiver, IBeginDragReceiver, IDragReceiver, IEndDragReceiver, IDropReceiver, IEventReceiver
    {
        public DragLog();
        public void OnInitializePotentialDrag(PointerEventInfo eventData);
        public void OnBeginDrag(PointerEventInfo eventData);
        public void OnDrag(PointerEventInfo eventData);
        public void OnEndDrag(PointerEventInfo eventData);
        public void OnDrop(PointerEventInfo eventData);
    }

    // At Start a printing PointerLog on "Swatch", "Glass" and "Sign"; in its fifth Update the
    // current selection and the hits at four pixel points (from the bottom left).
    public class UIEventProbe : MonoBehaviour
    {
        int m_Updates;
        public UIEventProbe();
        void Start();
        void Update();
    }

    // Appends a copy of each of its hits with its own module and the running index.
    public class RaycasterProbe : RaycasterBase
    {
        public PalvoEngine.Camera cameraOfProbe;
        public int sortOrder;
        public int renderOrder;
        public List<UIRaycastHit> hits;
        public RaycasterProbe();
        public override void Raycast(PointerEventInfo eventData, List<UIRaycastHit> resultAppendList);
        public override PalvoEngine.Camera eventCamera { get; }
        public override int sortOrderPriority { get; }
        public override int renderOrderPriority { get; }
    }

    // Logs "<id> update|activate|deactivate|process"; its answers come from its fields.
    public class InputModuleProbe : InputModuleBase
    {
        public int id;
        public bool supported;
        public bool wants;
        public InputModuleProbe();
        public override void Process();
        public override bool IsModuleSupported();
        public override bool ShouldActivateModule();
        public override void ActivateModule();
        public override void DeactivateModule();
        public override void UpdateModule();
    }

    // The event trigger's callback: logs "<id> event", keeps the payload, raises when raise is set.
    public class TriggerLog : MonoBehaviour
    {
        public int id;
        public bool raise;
        public EventInfo last;
        public TriggerLog();
        public void OnEvent(EventInfo eventData);
        // The --ui sample's "Pad" sends these: the player's "TriggerProbe" lines, of touches only.
        public void OnEnter(EventInfo eventData);
        public void OnClick(EventInfo eventData);
    }
}
