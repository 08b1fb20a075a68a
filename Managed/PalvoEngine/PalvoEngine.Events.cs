// Serialized events: listeners stored with a component as (target, method name, argument) records and
// listeners added from code, each wrapped in a call object that checks the arguments and the target's
// life, invoked in a fixed order through a call list.
using System;
using System.Collections.Generic;
using System.Reflection;
using PalvoEngine;
using PalvoEngine.Serialization;

[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<float>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<int>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<bool>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<object, object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<object, object, object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<object, object, object, object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerCall<object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerCall<float>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerCall<int>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerCall<bool>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerCall<object, object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerCall<object, object, object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerCall<object, object, object, object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.FixedArgumentCall<object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.FixedArgumentCall<float>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.FixedArgumentCall<int>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.FixedArgumentCall<bool>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.SerializedEvent<object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.SerializedEvent<float>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.SerializedEvent<int>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.SerializedEvent<bool>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.SerializedEvent<object, object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.SerializedEvent<object, object, object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.SerializedEvent<object, object, object, object>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<string>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerCall<string>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.FixedArgumentCall<string>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.SerializedEvent<string>))]
// The UI's value events carry colours and 2D vectors.
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<PalvoEngine.Color>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerCall<PalvoEngine.Color>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.SerializedEvent<PalvoEngine.Color>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerDelegate<PalvoEngine.Vector2>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.ListenerCall<PalvoEngine.Vector2>))]
[assembly: GenericInstance(typeof(PalvoEngine.Events.SerializedEvent<PalvoEngine.Vector2>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Events.ListenerCallBase>))]
[assembly: GenericInstance(typeof(List<PalvoEngine.Events.StoredListener>))]
[assembly: GenericInstance(typeof(System.Predicate<PalvoEngine.Events.ListenerCallBase>))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Events.ListenerCallBase), "CheckArgumentType", typeof(object))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Events.ListenerCallBase), "CheckArgumentType", typeof(float))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Events.ListenerCallBase), "CheckArgumentType", typeof(int))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.Events.ListenerCallBase), "CheckArgumentType", typeof(bool))]

[assembly: StringLiteral("EventsTargetName", "target")]
[assembly: StringLiteral("EventsFunctionName", "function")]
[assembly: StringLiteral("EventsArgumentCount", "Passed argument 'args' is invalid size. Expected size is a fixed length")]
[assembly: StringLiteral("EventsWrongType", "Passed argument 'args' is of the wrong type. Type:{0} Expected:{1}")]
[assembly: StringLiteral("EventsToStringSeparator", " ")]
[assembly: StringLiteral("EventsEngineAssembly", "PalvoEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null")]
[assembly: StringLiteral("EventsVersionPattern", ", Version=[^,]+")]
[assembly: StringLiteral("EventsCulturePattern", ", Culture=[^,]+")]
[assembly: StringLiteral("EventsTokenPattern", ", PublicKeyToken=[^,]+")]

namespace PalvoEngine.Events
{
    public delegate void ListenerDelegate();
    public delegate void ListenerDelegate<T0>(T0 arg0);
    public delegate void ListenerDelegate<T0, T1>(T0 arg0, T1 arg1);
    public delegate void ListenerDelegate<T0, T1, T2>(T0 arg0, T1 arg1, T2 arg2);
    public delegate void ListenerDelegate<T0, T1, T2, T3>(T0 arg0, T1 arg1, T2 arg2, T3 arg3);

    // A listener: checks and converts the arguments, tests its target's life and calls its delegate.
    public abstract class ListenerCallBase
    {
        protected ListenerCallBase();
        // Only checks: a null target or method raises System.ArgumentNullException.
        protected ListenerCallBase(object target, MethodInfo function);
        public abstract void Invoke(object[] args);
        public abstract bool Find(object targetObj, MethodInfo method);
        // Null, T and what derives from T pass.
        [ContextType("Checked", typeof(T))]
        protected static void CheckArgumentType<T>(object arg);
        // Static methods and plain objects always; engine objects while they live.
        protected static bool CanInvoke(Delegate @delegate);
    }

    public class ListenerCall : ListenerCallBase
    {
        ListenerDelegate Delegate;
        public ListenerCall(object target, MethodInfo theFunction);
        public ListenerCall(ListenerDelegate action);
        public override void Invoke(object[] args);
        public override bool Find(object targetObj, MethodInfo method);
    }

    [ContextType("A0", typeof(T0))]
    [ContextClass("C0", typeof(T0))]
    [ContextClass("Handler", typeof(ListenerDelegate<T0>))]
    public class ListenerCall<T0> : ListenerCallBase
    {
        ListenerDelegate<T0> Delegate;
        public ListenerCall(object target, MethodInfo theFunction);
        public ListenerCall(ListenerDelegate<T0> action);
        public override void Invoke(object[] args);
        public override bool Find(object targetObj, MethodInfo method);
    }

    [ContextType("A0", typeof(T0))]
    [ContextType("A1", typeof(T1))]
    [ContextClass("C0", typeof(T0))]
    [ContextClass("C1", typeof(T1))]
    [ContextClass("Handler", typeof(ListenerDelegate<T0, T1>))]
    public class ListenerCall<T0, T1> : ListenerCallBase
    {
        ListenerDelegate<T0, T1> Delegate;
        public ListenerCall(object target, MethodInfo theFunction);
        public ListenerCall(ListenerDelegate<T0, T1> action);
        public override void Invoke(object[] args);
        public override bool Find(object targetObj, MethodInfo method);
    }

    [ContextType("A0", typeof(T0))]
    [ContextType("A1", typeof(T1))]
    [ContextType("A2", typeof(T2))]
    [ContextClass("C0", typeof(T0))]
    [ContextClass("C1", typeof(T1))]
    [ContextClass("C2", typeof(T2))]
    [ContextClass("Handler", typeof(ListenerDelegate<T0, T1, T2>))]
    public class ListenerCall<T0, T1, T2> : ListenerCallBase
    {
        ListenerDelegate<T0, T1, T2> Delegate;
        public ListenerCall(object target, MethodInfo theFunction);
        public ListenerCall(ListenerDelegate<T0, T1, T2> action);
        public override void Invoke(object[] args);
        public override bool Find(object targetObj, MethodInfo method);
    }

    [ContextType("A0", typeof(T0))]
    [ContextType("A1", typeof(T1))]
    [ContextType("A2", typeof(T2))]
    [ContextType("A3", typeof(T3))]
    [ContextClass("C0", typeof(T0))]
    [ContextClass("C1", typeof(T1))]
    [ContextClass("C2", typeof(T2))]
    [ContextClass("C3", typeof(T3))]
    [ContextClass("Handler", typeof(ListenerDelegate<T0, T1, T2, T3>))]
    public class ListenerCall<T0, T1, T2, T3> : ListenerCallBase
    {
        ListenerDelegate<T0, T1, T2, T3> Delegate;
        public ListenerCall(object target, MethodInfo theFunction);
        public ListenerCall(ListenerDelegate<T0, T1, T2, T3> action);
        public override void Invoke(object[] args);
        public override bool Find(object targetObj, MethodInfo method);
    }

    // A stored call with its argument: whatever the event passes, the stored argument is given.
    [ContextClass("Argument", typeof(T))]
    public class FixedArgumentCall<T> : ListenerCall<T>
    {
        object[] m_FixedArguments;
        public FixedArgumentCall(PalvoEngine.Object target, MethodInfo theFunction, T argument);
        public override void Invoke(object[] args);
    }

    // The stored calls before the runtime ones, each group in the order added; the snapshot walked
    // is rebuilt at the next Invoke after a change.
    public class ListenerCallList
    {
        List<ListenerCallBase> m_StoredCalls;
        List<ListenerCallBase> m_RuntimeCalls;
        List<ListenerCallBase> m_ExecutingCalls;
        bool m_NeedsUpdate;
        public ListenerCallList();
        public void AddStoredCall(ListenerCallBase call);
        public void AddListener(ListenerCallBase call);
        // Runtime calls only: stored ones stay.
        public void RemoveListener(object targetObj, MethodInfo method);
        public void ClearStoredCalls();
        public void Invoke(object[] parameters);
    }

    // The calls RemoveListener takes out, tested by the runtime list's predicate.
    sealed class RemovedCalls
    {
        public List<ListenerCallBase> calls;
        public RemovedCalls();
        public bool Contains(ListenerCallBase call);
    }

    public static class CallbackFactory
    {
        public static Delegate CreateDelegate(MethodInfo method, Type type, object target);
        public static MethodInfo GetMethodInfo(Delegate d);
    }

    public enum StoredListenerMode
    {
        EventArguments = 0,
        Void = 1,
        Object = 2,
        Int = 3,
        Float = 4,
        String = 5,
        Bool = 6
    }

    [Serializable]
    public class StoredArgument : ISerializationCallbackReceiver
    {
        [FormerlySerializedAs("objectArgument")] [SerializeField] PalvoEngine.Object m_ObjectArgument;
        [FormerlySerializedAs("objectArgumentAssemblyTypeName")] [SerializeField] string m_ObjectArgumentAssemblyTypeName;
        [FormerlySerializedAs("intArgument")] [SerializeField] int m_IntArgument;
        [FormerlySerializedAs("floatArgument")] [SerializeField] float m_FloatArgument;
        [FormerlySerializedAs("stringArgument")] [SerializeField] string m_StringArgument;
        [SerializeField] bool m_BoolArgument;
        public StoredArgument();
        public PalvoEngine.Object objectArgument { get; }
        public string objectArgumentAssemblyTypeName { get; }
        public int intArgument { get; }
        public float floatArgument { get; }
        public string stringArgument { get; }
        public bool boolArgument { get; }
        // Strips the version, culture and key token from the stored type name.
        void TrimAssemblyTypeName();
        public void OnBeforeSerialize();
        public void OnAfterDeserialize();
    }

    [Serializable]
    public class StoredListener
    {
        [FormerlySerializedAs("instance")] [SerializeField] PalvoEngine.Object m_Target;
        [FormerlySerializedAs("methodName")] [SerializeField] string m_MethodName;
        [FormerlySerializedAs("mode")] [SerializeField] StoredListenerMode m_Mode;
        [FormerlySerializedAs("arguments")] [SerializeField] StoredArgument m_Arguments;
        // 0 off; anything else on.
        [FormerlySerializedAs("m_Enabled")] [FormerlySerializedAs("enabled")] [SerializeField] int m_CallState;
        public StoredListener();
        public PalvoEngine.Object target { get; }
        public string methodName { get; }
        public StoredListenerMode mode { get; }
        public StoredArgument arguments { get; }
        public bool IsValid();
        public ListenerCallBase CreateRuntimeCall(SerializedEventBase theEvent);
        // The engine object type named by the arguments, PalvoEngine.Object when it names none.
        internal static Type ArgumentType(StoredArgument arguments);
        static ListenerCallBase CreateObjectArgumentCall(PalvoEngine.Object target, MethodInfo method, StoredArgument arguments);
    }

    [Serializable]
    public class StoredListenerList
    {
        [FormerlySerializedAs("m_Listeners")] [SerializeField] List<StoredListener> m_StoredListeners;
        public StoredListenerList();
        // Appends the runtime calls of the valid stored listeners, in data order.
        public void Initialize(ListenerCallList invokableList, SerializedEventBase owner);
    }

    [Serializable]
    public abstract class SerializedEventBase : ISerializationCallbackReceiver
    {
        ListenerCallList m_CallList;
        [FormerlySerializedAs("m_PersistentListeners")] [SerializeField] StoredListenerList m_StoredCalls;
        [SerializeField] string m_EventTypeName;
        bool m_StoredCallsDirty;
        protected SerializedEventBase();
        public void OnBeforeSerialize();
        // The stored calls are built again at the next Invoke; runtime listeners stay.
        public void OnAfterDeserialize();
        protected abstract MethodInfo FindMethodInType(string name, object targetObj);
        protected abstract ListenerCallBase GetDelegate(object target, MethodInfo theFunction);
        internal MethodInfo FindMethod(StoredListener call);
        internal MethodInfo FindMethod(string name, object listener, StoredListenerMode mode, Type argumentType);
        void MarkStoredCallsDirty();
        void RebuildStoredCallsWhenDirty();
        protected void AddCall(ListenerCallBase call);
        protected void RemoveListener(object targetObj, MethodInfo method);
        protected void Invoke(object[] parameters);
        public override string ToString();
        // Walks the type and its bases for a method of the name and parameter types; a match must
        // agree with each requested type on being primitive.
        protected static MethodInfo FindMatchingMethod(object obj, string functionName, Type[] argumentTypes);
    }

    [Serializable]
    public class SerializedEvent : SerializedEventBase
    {
        object[] m_ArgumentArray;
        public SerializedEvent();
        public void AddListener(ListenerDelegate call);
        public void Invoke();
        protected override MethodInfo FindMethodInType(string name, object targetObj);
        protected override ListenerCallBase GetDelegate(object target, MethodInfo theFunction);
    }

    [Serializable]
    [ContextType("A0", typeof(T0))]
    [ContextClass("Call", typeof(ListenerCall<T0>))]
    public class SerializedEvent<T0> : SerializedEventBase
    {
        object[] m_ArgumentArray;
        public SerializedEvent();
        public void AddListener(ListenerDelegate<T0> call);
        public void RemoveListener(ListenerDelegate<T0> call);
        public void Invoke(T0 arg0);
        protected override MethodInfo FindMethodInType(string name, object targetObj);
        protected override ListenerCallBase GetDelegate(object target, MethodInfo theFunction);
    }

    [Serializable]
    [ContextType("A0", typeof(T0))]
    [ContextType("A1", typeof(T1))]
    [ContextClass("Call", typeof(ListenerCall<T0, T1>))]
    public class SerializedEvent<T0, T1> : SerializedEventBase
    {
        object[] m_ArgumentArray;
        public SerializedEvent();
        public void AddListener(ListenerDelegate<T0, T1> call);
        public void RemoveListener(ListenerDelegate<T0, T1> call);
        public void Invoke(T0 arg0, T1 arg1);
        protected override MethodInfo FindMethodInType(string name, object targetObj);
        protected override ListenerCallBase GetDelegate(object target, MethodInfo theFunction);
    }

    [Serializable]
    [ContextType("A0", typeof(T0))]
    [ContextType("A1", typeof(T1))]
    [ContextType("A2", typeof(T2))]
    [ContextClass("Call", typeof(ListenerCall<T0, T1, T2>))]
    public class SerializedEvent<T0, T1, T2> : SerializedEventBase
    {
        object[] m_ArgumentArray;
        public SerializedEvent();
        public void AddListener(ListenerDelegate<T0, T1, T2> call);
        public void RemoveListener(ListenerDelegate<T0, T1, T2> call);
        public void Invoke(T0 arg0, T1 arg1, T2 arg2);
        protected override MethodInfo FindMethodInType(string name, object targetObj);
        protected override ListenerCallBase GetDelegate(object target, MethodInfo theFunction);
    }

    [Serializable]
    [ContextType("A0", typeof(T0))]
    [ContextType("A1", typeof(T1))]
    [ContextType("A2", typeof(T2))]
    [ContextType("A3", typeof(T3))]
    [ContextClass("Call", typeof(ListenerCall<T0, T1, T2, T3>))]
    public class SerializedEvent<T0, T1, T2, T3> : SerializedEventBase
    {
        object[] m_ArgumentArray;
        public SerializedEvent();
        public void AddListener(ListenerDelegate<T0, T1, T2, T3> call);
        public void RemoveListener(ListenerDelegate<T0, T1, T2, T3> call);
        public void Invoke(T0 arg0, T1 arg1, T2 arg2, T3 arg3);
        protected override MethodInfo FindMethodInType(string name, object targetObj);
        protected override ListenerCallBase GetDelegate(object target, MethodInfo theFunction);
    }
}
