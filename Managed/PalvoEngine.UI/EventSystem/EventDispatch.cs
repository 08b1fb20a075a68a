// The receiver interfaces, one per event kind, and the dispatcher that finds a game object's
// receivers of a kind and calls them through the kind's functor. Each generic operation has one
// shared body; the receiver interface comes from the method's generic context.
using System;
using System.Collections.Generic;
using PalvoEngine;

[assembly: StringLiteral("UIDispatchInvalidType", "Invalid type: ")]
[assembly: StringLiteral("UIDispatchPassedTo", " passed to event expecting ")]
[assembly: StringLiteral("UIDispatchCannotConvert", "Type ")]
[assembly: StringLiteral("UIDispatchToReceiver", " cannot receive events of kind ")]
[assembly: StringLiteral("UIDispatchNoList", "Results array is null")]
[assembly: StringLiteral("UIDispatchResults", "results")]
[assembly: GenericInstance(typeof(List<PalvoEngine.UI.IEventReceiver>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Transform>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<List<PalvoEngine.UI.IEventReceiver>>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<List<PalvoEngine.UI.IEventReceiver>>))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.EventDispatch), "ValidateEventInfo", typeof(object))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IPointerEnterReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IPointerEnterReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IPointerEnterReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IPointerEnterReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IPointerEnterReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IPointerEnterReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IPointerEnterReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IPointerExitReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IPointerExitReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IPointerExitReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IPointerExitReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IPointerExitReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IPointerExitReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IPointerExitReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IPointerDownReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IPointerDownReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IPointerDownReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IPointerDownReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IPointerDownReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IPointerDownReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IPointerDownReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IPointerUpReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IPointerUpReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IPointerUpReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IPointerUpReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IPointerUpReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IPointerUpReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IPointerUpReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IPointerClickReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IPointerClickReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IPointerClickReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IPointerClickReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IPointerClickReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IPointerClickReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IPointerClickReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IInitializePotentialDragReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IInitializePotentialDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IInitializePotentialDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IInitializePotentialDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IInitializePotentialDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IInitializePotentialDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IInitializePotentialDragReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IBeginDragReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IBeginDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IBeginDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IBeginDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IBeginDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IBeginDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IBeginDragReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IDragReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IDragReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IEndDragReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IEndDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IEndDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IEndDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IEndDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IEndDragReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IEndDragReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IDropReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IDropReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IDropReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IDropReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IDropReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IDropReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IDropReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IScrollReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IScrollReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IScrollReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IScrollReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IScrollReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IScrollReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IScrollReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IUpdateSelectedReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IUpdateSelectedReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IUpdateSelectedReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IUpdateSelectedReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IUpdateSelectedReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IUpdateSelectedReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IUpdateSelectedReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.ISelectReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.ISelectReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.ISelectReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.ISelectReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.ISelectReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.ISelectReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.ISelectReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IDeselectReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IDeselectReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IDeselectReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IDeselectReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IDeselectReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IDeselectReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IDeselectReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.IMoveReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.IMoveReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.IMoveReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.IMoveReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.IMoveReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.IMoveReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.IMoveReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.ISubmitReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.ISubmitReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.ISubmitReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.ISubmitReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.ISubmitReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.ISubmitReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.ISubmitReceiver))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.EventFunctor<PalvoEngine.UI.ICancelReceiver>))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "Execute", typeof(PalvoEngine.UI.ICancelReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ExecuteHierarchy", typeof(PalvoEngine.UI.ICancelReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventHandler", typeof(PalvoEngine.UI.ICancelReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "CanHandleEvent", typeof(PalvoEngine.UI.ICancelReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "GetEventList", typeof(PalvoEngine.UI.ICancelReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ShouldSendToComponent", typeof(PalvoEngine.UI.ICancelReceiver))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ValidateEventInfo", typeof(PalvoEngine.UI.PointerEventInfo))]
[assembly: GenericMethodReference(typeof(PalvoEngine.UI.EventDispatch), "ValidateEventInfo", typeof(PalvoEngine.UI.AxisEventInfo))]

namespace PalvoEngine.UI
{
    public interface IEventReceiver
    {
    }

    public interface IPointerEnterReceiver : IEventReceiver
    {
        void OnPointerEnter(PointerEventInfo eventData);
    }

    public interface IPointerExitReceiver : IEventReceiver
    {
        void OnPointerExit(PointerEventInfo eventData);
    }

    public interface IPointerDownReceiver : IEventReceiver
    {
        void OnPointerDown(PointerEventInfo eventData);
    }

    public interface IPointerUpReceiver : IEventReceiver
    {
        void OnPointerUp(PointerEventInfo eventData);
    }

    public interface IPointerClickReceiver : IEventReceiver
    {
        void OnPointerClick(PointerEventInfo eventData);
    }

    public interface IInitializePotentialDragReceiver : IEventReceiver
    {
        void OnInitializePotentialDrag(PointerEventInfo eventData);
    }

    public interface IBeginDragReceiver : IEventReceiver
    {
        void OnBeginDrag(PointerEventInfo eventData);
    }

    public interface IDragReceiver : IEventReceiver
    {
        void OnDrag(PointerEventInfo eventData);
    }

    public interface IEndDragReceiver : IEventReceiver
    {
        void OnEndDrag(PointerEventInfo eventData);
    }

    public interface IDropReceiver : IEventReceiver
    {
        void OnDrop(PointerEventInfo eventData);
    }

    public interface IScrollReceiver : IEventReceiver
    {
        void OnScroll(PointerEventInfo eventData);
    }

    public interface IUpdateSelectedReceiver : IEventReceiver
    {
        void OnUpdateSelected(EventInfo eventData);
    }

    public interface ISelectReceiver : IEventReceiver
    {
        void OnSelect(EventInfo eventData);
    }

    public interface IDeselectReceiver : IEventReceiver
    {
        void OnDeselect(EventInfo eventData);
    }

    public interface IMoveReceiver : IEventReceiver
    {
        void OnMove(AxisEventInfo eventData);
    }

    public interface ISubmitReceiver : IEventReceiver
    {
        void OnSubmit(EventInfo eventData);
    }

    public interface ICancelReceiver : IEventReceiver
    {
        void OnCancel(EventInfo eventData);
    }

    public delegate void EventFunctor<T>(T handler, EventInfo eventData);

    public static class EventDispatch
    {
        static EventFunctor<IPointerEnterReceiver> s_PointerEnterHandler;
        static EventFunctor<IPointerExitReceiver> s_PointerExitHandler;
        static EventFunctor<IPointerDownReceiver> s_PointerDownHandler;
        static EventFunctor<IPointerUpReceiver> s_PointerUpHandler;
        static EventFunctor<IPointerClickReceiver> s_PointerClickHandler;
        static EventFunctor<IInitializePotentialDragReceiver> s_InitializePotentialDragHandler;
        static EventFunctor<IBeginDragReceiver> s_BeginDragHandler;
        static EventFunctor<IDragReceiver> s_DragHandler;
        static EventFunctor<IEndDragReceiver> s_EndDragHandler;
        static EventFunctor<IDropReceiver> s_DropHandler;
        static EventFunctor<IScrollReceiver> s_ScrollHandler;
        static EventFunctor<IUpdateSelectedReceiver> s_UpdateSelectedHandler;
        static EventFunctor<ISelectReceiver> s_SelectHandler;
        static EventFunctor<IDeselectReceiver> s_DeselectHandler;
        static EventFunctor<IMoveReceiver> s_MoveHandler;
        static EventFunctor<ISubmitReceiver> s_SubmitHandler;
        static EventFunctor<ICancelReceiver> s_CancelHandler;
        static ObjectPool<List<IEventReceiver>> s_HandlerListPool;
        static List<Transform> s_InternalTransformList;
        static EventDispatch();
        static void Execute(IPointerEnterReceiver handler, EventInfo eventData);
        static void Execute(IPointerExitReceiver handler, EventInfo eventData);
        static void Execute(IPointerDownReceiver handler, EventInfo eventData);
        static void Execute(IPointerUpReceiver handler, EventInfo eventData);
        static void Execute(IPointerClickReceiver handler, EventInfo eventData);
        static void Execute(IInitializePotentialDragReceiver handler, EventInfo eventData);
        static void Execute(IBeginDragReceiver handler, EventInfo eventData);
        static void Execute(IDragReceiver handler, EventInfo eventData);
        static void Execute(IEndDragReceiver handler, EventInfo eventData);
        static void Execute(IDropReceiver handler, EventInfo eventData);
        static void Execute(IScrollReceiver handler, EventInfo eventData);
        static void Execute(IUpdateSelectedReceiver handler, EventInfo eventData);
        static void Execute(ISelectReceiver handler, EventInfo eventData);
        static void Execute(IDeselectReceiver handler, EventInfo eventData);
        static void Execute(IMoveReceiver handler, EventInfo eventData);
        static void Execute(ISubmitReceiver handler, EventInfo eventData);
        static void Execute(ICancelReceiver handler, EventInfo eventData);
        public static EventFunctor<IPointerEnterReceiver> pointerEnterHandler { get; }
        public static EventFunctor<IPointerExitReceiver> pointerExitHandler { get; }
        public static EventFunctor<IPointerDownReceiver> pointerDownHandler { get; }
        public static EventFunctor<IPointerUpReceiver> pointerUpHandler { get; }
        public static EventFunctor<IPointerClickReceiver> pointerClickHandler { get; }
        public static EventFunctor<IInitializePotentialDragReceiver> initializePotentialDragHandler { get; }
        public static EventFunctor<IBeginDragReceiver> beginDragHandler { get; }
        public static EventFunctor<IDragReceiver> dragHandler { get; }
        public static EventFunctor<IEndDragReceiver> endDragHandler { get; }
        public static EventFunctor<IDropReceiver> dropHandler { get; }
        public static EventFunctor<IScrollReceiver> scrollHandler { get; }
        public static EventFunctor<IUpdateSelectedReceiver> updateSelectedHandler { get; }
        public static EventFunctor<ISelectReceiver> selectHandler { get; }
        public static EventFunctor<IDeselectReceiver> deselectHandler { get; }
        public static EventFunctor<IMoveReceiver> moveHandler { get; }
        public static EventFunctor<ISubmitReceiver> submitHandler { get; }
        public static EventFunctor<ICancelReceiver> cancelHandler { get; }
        [ContextClass("Info", typeof(T))]
        public static T ValidateEventInfo<T>(EventInfo data) where T : class;
        static void ClearList(List<IEventReceiver> list);
        static void GetEventChain(GameObject root, List<Transform> eventChain);
        [ContextClass("Receiver", typeof(T))]
        public static bool Execute<T>(GameObject target, EventInfo eventData, EventFunctor<T> functor) where T : IEventReceiver;
        [ContextClass("Receiver", typeof(T))]
        public static GameObject ExecuteHierarchy<T>(GameObject root, EventInfo eventData, EventFunctor<T> callbackFunction) where T : IEventReceiver;
        [ContextClass("Receiver", typeof(T))]
        public static bool ShouldSendToComponent<T>(Component component) where T : IEventReceiver;
        [ContextClass("Receiver", typeof(T))]
        public static void GetEventList<T>(GameObject go, List<IEventReceiver> results) where T : IEventReceiver;
        [ContextClass("Receiver", typeof(T))]
        public static bool CanHandleEvent<T>(GameObject go) where T : IEventReceiver;
        [ContextClass("Receiver", typeof(T))]
        public static GameObject GetEventHandler<T>(GameObject root) where T : IEventReceiver;
    }
}
