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
    public class EventReceiverProbe : MonoBehaviour, IPointerEnterReceiver, IPointerExitReceiver, IPointerDownReceiver, ISelectReceiver, IDeselectReceiver, IMoveReceiver, IEventReceiver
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
}
