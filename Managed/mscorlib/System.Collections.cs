// Non-generic collections and the date type the engine's script host looks up by name.
namespace System
{
    public struct DateTime
    {
        ulong ticks;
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
    }

    public class Hashtable
    {
        object[] buckets;
        int count;
    }

    public class ArrayList
    {
        object[] _items;
        int _size;
    }
}
