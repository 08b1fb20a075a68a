// The UI's small containers and its change-only setters: an ordered set with constant-time
// membership, object and list pools so per-frame work makes no garbage, and the setters every
// component's properties go through.
using System;
using System.Collections.Generic;
using PalvoEngine;
using PalvoEngine.Events;

[assembly: StringLiteral("UIIndexedSetInsert", "An indexed set keeps no positions: Insert is not supported; use Add or AddUnique.")]
[assembly: StringLiteral("UIIndexedSetMember", "The item is already a member of the indexed set.")]
[assembly: StringLiteral("UIPoolReleasedTwice", "Internal error: an object was released to its pool while it was already there.")]

[assembly: GenericInstance(typeof(PalvoEngine.UI.IndexedSet<object>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<object>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ListPool<object>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ListPool<PalvoEngine.Vector2>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ListPool<PalvoEngine.Vector3>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ListPool<PalvoEngine.Vector4>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ListPool<PalvoEngine.Color32>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ListPool<int>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ListPool<PalvoEngine.UIVertex>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ListPool<PalvoEngine.Component>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ListPool<PalvoEngine.Canvas>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<List<PalvoEngine.Component>>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<List<PalvoEngine.Canvas>>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<List<object>>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<List<PalvoEngine.Vector2>>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<List<PalvoEngine.Vector3>>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<List<PalvoEngine.Vector4>>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<List<PalvoEngine.Color32>>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<List<int>>))]
[assembly: GenericInstance(typeof(PalvoEngine.UI.ObjectPool<List<PalvoEngine.UIVertex>>))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.SetPropertyUtility), "SetStruct", typeof(bool))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.SetPropertyUtility), "SetStruct", typeof(int))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.SetPropertyUtility), "SetStruct", typeof(float))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.SetPropertyUtility), "SetStruct", typeof(PalvoEngine.Vector2))]
[assembly: GenericMethodInstance(typeof(PalvoEngine.UI.SetPropertyUtility), "SetClass", typeof(object))]

namespace PalvoEngine.UI
{
    // Items in a list plus a map from item to its index; a removal moves the last item into the gap.
    [ContextClass("List", typeof(List<T>))]
    [ContextClass("Map", typeof(Dictionary<T, int>))]
    public class IndexedSet<T> : IList<T>
    {
        List<T> m_List;
        Dictionary<T, int> m_Dictionary;
        public IndexedSet();
        public void Add(T item);
        public bool AddUnique(T item);
        public bool Remove(T item);
        public IEnumerator<T> GetEnumerator();
        public void Clear();
        public bool Contains(T item);
        public void CopyTo(T[] array, int arrayIndex);
        public int Count { get; }
        public bool IsReadOnly { get; }
        public int IndexOf(T item);
        public void Insert(int index, T item);
        public void RemoveAt(int index);
        public T get_Item(int index);
        public void set_Item(int index, T item);
        public void RemoveAll(Predicate<T> match);
        public void Sort(Comparison<T> sortLayoutFunction);
    }

    // A stack of reusable objects; the actions run on each object handed out and given back.
    [ContextClass("Item", typeof(T))]
    [ContextClass("Stack", typeof(List<T>))]
    public class ObjectPool<T>
    {
        List<T> m_Stack;
        ListenerDelegate<T> m_ActionOnGet;
        ListenerDelegate<T> m_ActionOnRelease;
        int m_CountAll;
        public ObjectPool(ListenerDelegate<T> actionOnGet, ListenerDelegate<T> actionOnRelease);
        public int countAll { get; }
        public int countActive { get; }
        public int countInactive { get; }
        public T Get();
        public void Release(T element);
    }

    // One pool of lists per element type; a list comes back cleared.
    [ContextClass("Pool", typeof(ObjectPool<List<T>>))]
    public static class ListPool<T>
    {
        static ObjectPool<List<T>> s_ListPool;
        public static List<T> Get();
        public static void Release(List<T> toRelease);
    }

    // Stores a value only when it differs from the field's; true when it stored.
    public static class SetPropertyUtility
    {
        public static bool SetColor(ref Color currentValue, Color newValue);
        public static bool SetStruct<T>(ref T currentValue, T newValue) where T : struct;
        public static bool SetClass<T>(ref T currentValue, T newValue) where T : class;
    }
}
