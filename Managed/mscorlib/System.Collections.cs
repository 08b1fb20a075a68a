// Generic collections of the core library. Each body exists once per shared form of its type
// arguments; run-time types (an items array's class, a boxed enumerator's class, the comparer of a
// key type) come from the generic-context entries declared beside the type or method.
// The texts the collections raise with.
[assembly: StringLiteral("ParameterCapacity", "capacity")]
[assembly: StringLiteral("ParameterIndex", "index")]
[assembly: StringLiteral("ParameterArrayIndex", "arrayIndex")]
[assembly: StringLiteral("ParameterComparison", "comparison")]
[assembly: StringLiteral("ParameterMatch", "match")]
[assembly: StringLiteral("ParameterKey", "key")]
[assembly: StringLiteral("NonNegativeRequired", "Non-negative number required.")]
[assembly: StringLiteral("IndexOutOfRange", "Index was out of range. Must be non-negative and less than the size of the collection.")]
[assembly: StringLiteral("IndexWithinList", "Index must be within the bounds of the List.")]
[assembly: StringLiteral("DestinationTooShort", "Destination array was not long enough.")]
[assembly: StringLiteral("CollectionModified", "Collection was modified; enumeration operation may not execute.")]
[assembly: StringLiteral("FixedSizeCollection", "Collection was of a fixed size.")]
[assembly: StringLiteral("DuplicateKey", "An item with the same key has already been added.")]
[assembly: StringLiteral("KeyNotFound", "The given key was not present in the dictionary.")]
[assembly: StringLiteral("EnumerationNotStarted", "Enumeration has not started. Call MoveNext.")]
[assembly: StringLiteral("EnumerationFinished", "Enumeration already finished.")]
[assembly: StringLiteral("NullableNoValue", "Nullable object must have a value.")]
[assembly: StringLiteral("ParameterInitialCapacity", "initialCapacity")]
[assembly: StringLiteral("StackEmpty", "Stack empty.")]
[assembly: StringLiteral("ParameterTicks", "ticks")]
[assembly: StringLiteral("ParameterValue", "value")]
[assembly: StringLiteral("ParameterKind", "kind")]
[assembly: StringLiteral("TicksOutOfRange", "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.")]
[assembly: StringLiteral("DateOutOfRange", "The added or subtracted value results in an un-representable DateTime.")]
[assembly: StringLiteral("DatePartsOutOfRange", "Year, Month, and Day parameters describe an un-representable DateTime.")]
[assembly: StringLiteral("EmptyArgumentMessage", "")]
[assembly: GenericInstance(typeof(System.Nullable<int>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.List<int>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.List<object>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.List<int>.Enumerator<int>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.List<object>.Enumerator<object>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.EqualityComparer<int>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.EqualityComparer<object>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.KeyValuePair<object, int>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.KeyValuePair<int, object>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.Dictionary<object, int>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.Dictionary<int, object>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.Dictionary<object, int>.Enumerator<object, int>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.Dictionary<int, object>.Enumerator<int, object>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.KeyValuePair<object, object>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.Dictionary<object, object>))]
[assembly: GenericInstance(typeof(System.Collections.Generic.Dictionary<object, object>.Enumerator<object, object>))]
[assembly: GenericInstance(typeof(System.Array.InternalEnumerator<int>))]
[assembly: GenericInstance(typeof(System.Array.InternalEnumerator<object>))]
[assembly: GenericInstance(typeof(System.Comparison<int>))]
[assembly: GenericInstance(typeof(System.Comparison<object>))]
[assembly: GenericInstance(typeof(System.Action<object>))]
[assembly: GenericInstance(typeof(System.Predicate<int>))]
[assembly: GenericInstance(typeof(System.Predicate<object>))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__ICollection_Add", typeof(int))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__ICollection_Add", typeof(object))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__ICollection_Contains", typeof(int))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__ICollection_Contains", typeof(object))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__ICollection_CopyTo", typeof(int))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__ICollection_CopyTo", typeof(object))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__ICollection_Remove", typeof(int))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__ICollection_Remove", typeof(object))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__IEnumerable_GetEnumerator", typeof(int))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__IEnumerable_GetEnumerator", typeof(object))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__get_Item", typeof(int))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__get_Item", typeof(object))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__set_Item", typeof(int))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__set_Item", typeof(object))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__IndexOf", typeof(int))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__IndexOf", typeof(object))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__Insert", typeof(int))]
[assembly: GenericMethodInstance(typeof(System.Array), "InternalArray__Insert", typeof(object))]

namespace System.Collections.Generic
{
    public interface IEnumerator<T> : IDisposable
    {
        T Current { get; }
        bool MoveNext();
        void Reset();
    }

    public interface IEnumerable<T>
    {
        IEnumerator<T> GetEnumerator();
    }

    public interface ICollection<T> : IEnumerable<T>
    {
        int Count { get; }
        bool IsReadOnly { get; }
        void Add(T item);
        void Clear();
        bool Contains(T item);
        void CopyTo(T[] array, int arrayIndex);
        bool Remove(T item);
    }

    public interface IList<T> : ICollection<T>
    {
        T get_Item(int index);
        void set_Item(int index, T item);
        int IndexOf(T item);
        void Insert(int index, T item);
        void RemoveAt(int index);
    }

    public class KeyNotFoundException : SystemException
    {
        public KeyNotFoundException();
        public KeyNotFoundException(string message);
    }

    // Values by their own equality: value types bit for bit, objects through Object.Equals and
    // Object.GetHashCode.
    [ContextClass("Self", typeof(EqualityComparer<T>))]
    public class EqualityComparer<T>
    {
        static EqualityComparer<T> s_default;
        protected EqualityComparer();
        public static EqualityComparer<T> Default { get; }
        public virtual bool Equals(T x, T y);
        public virtual int GetHashCode(T obj);
    }

    public struct KeyValuePair<TKey, TValue>
    {
        TKey key;
        TValue value;
        public KeyValuePair(TKey key, TValue value);
        public TKey Key { get; }
        public TValue Value { get; }
    }

    // The script host reads _items as the second declared field; native code writes _items, _size
    // and _version.
    [ContextType("Item", typeof(T))]
    [ContextClass("ItemArray", typeof(T[]))]
    [ContextClass("BoxedEnumerator", typeof(Enumerator<T>))]
    public class List<T> : IList<T>
    {
        static T[] s_emptyArray;
        T[] _items;
        int _size;
        int _version;
        public List();
        public List(int capacity);
        [InlineAccessor("Field", "_size")]
        public int Count { get; }
        public int Capacity { get; }
        bool ICollection<T>.IsReadOnly { get; }
        [InlineAccessor("Element", "_items", "_size")]
        public T get_Item(int index);
        public void set_Item(int index, T item);
        [InlineAccessor("Append", "_items", "_size", "_version")]
        public void Add(T item);
        public void Clear();
        public bool Contains(T item);
        public void CopyTo(T[] array, int arrayIndex);
        public int IndexOf(T item);
        public void Insert(int index, T item);
        public bool Remove(T item);
        public void RemoveAt(int index);
        // Removes every item the predicate holds for, keeping the others' order; the count removed.
        public int RemoveAll(System.Predicate<T> match);
        // Unstable: equal items may change places.
        public void Sort(Comparison<T> comparison);
        public Enumerator<T> GetEnumerator();
        IEnumerator<T> IEnumerable<T>.GetEnumerator();

        public struct Enumerator<T> : IEnumerator<T>
        {
            List<T> _list;
            int _index;
            int _version;
            T _current;
            internal Enumerator(List<T> list);
            public T Current { get; }
            public bool MoveNext();
            public void Dispose();
            void IEnumerator<T>.Reset();
        }
    }

    // Chained hashing over parallel arrays; _buckets holds each chain's first entry plus one.
    [ContextClass("KeyArray", typeof(TKey[]))]
    [ContextClass("ValueArray", typeof(TValue[]))]
    [ContextMethod("KeyComparer", typeof(EqualityComparer<TKey>), "get_Default")]
    public class Dictionary<TKey, TValue>
    {
        int[] _buckets;
        int[] _hashCodes;
        int[] _next;
        TKey[] _keys;
        TValue[] _values;
        int _count;
        int _freeList;
        int _freeCount;
        int _version;
        EqualityComparer<TKey> _comparer;
        public Dictionary();
        public int Count { get; }
        public TValue get_Item(TKey key);
        public void set_Item(TKey key, TValue value);
        public void Add(TKey key, TValue value);
        public bool Remove(TKey key);
        public void Clear();
        public bool ContainsKey(TKey key);
        public bool TryGetValue(TKey key, out TValue value);
        public Enumerator<TKey, TValue> GetEnumerator();

        public struct Enumerator<TKey, TValue>
        {
            Dictionary<TKey, TValue> _dictionary;
            int _index;
            int _version;
            KeyValuePair<TKey, TValue> _current;
            internal Enumerator(Dictionary<TKey, TValue> dictionary);
            public KeyValuePair<TKey, TValue> Current { get; }
            public bool MoveNext();
        }
    }
}

// Non-generic collections and the date type the engine's script host looks up by name.
namespace System
{
    public delegate int Comparison<T>(T x, T y);

    public enum DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 }

    // Ticks (100 ns since 0001-01-01) in the low 62 bits, the kind in the top two.
    public struct DateTime
    {
        ulong ticks;
        public static readonly DateTime MinValue;
        public static readonly DateTime MaxValue;
        static DateTime();
        public DateTime(long ticks);
        public DateTime(long ticks, DateTimeKind kind);
        public DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind);
        public long Ticks { get; }
        public DateTimeKind Kind { get; }
        public static DateTime Now { get; }
        public static DateTime UtcNow { get; }
        // Rounded to the nearest millisecond.
        public DateTime AddSeconds(double value);
        public DateTime AddTicks(long value);
        // An unspecified kind counts as local time.
        public DateTime ToUniversalTime();
        public DateTime ToLocalTime();
        // The current culture's short date and long time patterns.
        public override string ToString();
        public override bool Equals(object obj);
        public override int GetHashCode();
        internal extern static long GetUtcTicks();
        internal extern static long GetUnixEpochTicks();
    }
}

namespace System.Collections
{
    public interface IEnumerator
    {
        bool MoveNext();
        object Current { get; }
        void Reset();
    }

    public interface IEnumerable
    {
        IEnumerator GetEnumerator();
    }

    public interface ICollection : IEnumerable
    {
    }

    public interface IList : ICollection
    {
    }

    public interface IDictionary : ICollection
    {
        object this[object key] { get; set; }
        void Add(object key, object value);
        bool Contains(object key);
        void Remove(object key);
    }

    // A small table: keys kept in the order they were added, found with Equals.
    public class Hashtable : IDictionary
    {
        object[] keys;
        object[] values;
        int count;
        public Hashtable();
        public virtual int Count { get; }
        public virtual object this[object key] { get; set; }
        public virtual void Add(object key, object value);
        public virtual bool Contains(object key);
        public virtual void Remove(object key);
        public virtual bool ContainsKey(object key);
        public IEnumerator GetEnumerator();
        int IndexOfKey(object key);
        void Store(object key, object value, bool add);

        // Entries in the table's order; Current is a boxed DictionaryEntry.
        internal class Enumerator : IEnumerator
        {
            Hashtable table;
            int index;
            internal Enumerator(Hashtable table);
            public bool MoveNext();
            public object Current { get; }
            public void Reset();
        }
    }

    public struct DictionaryEntry
    {
        object _key;
        object _value;
        public DictionaryEntry(object key, object value);
        public object Key { get; }
        public object Value { get; }
    }

    public class ArrayList
    {
        object[] _items;
        int _size;
    }

    // Last in, first out; the array doubles when full.
    public class Stack
    {
        object[] _array;
        int _size;
        int _version;
        public Stack();
        public Stack(int initialCapacity);
        public virtual int Count { get; }
        public virtual void Clear();
        public virtual object Peek();
        public virtual object Pop();
        public virtual void Push(object obj);
    }
}
