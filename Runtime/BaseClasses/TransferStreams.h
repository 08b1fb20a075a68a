/*
 * Lets one templated Transfer function per class drive saving, loading, type description and
 * reference remapping, because the stream classes share a common set of calls. Each stream picks
 * at compile time how to treat a value: primitive, string, array, pair, reference or record, where
 * a record recurses through its own Transfer. The writer and the two streamed readers store no
 * field names, so they must visit the same fields and align at the same places. The checked reader
 * looks fields up by name and type in a stored type tree instead, so fields may be missing, moved
 * or of another type. Flags, memory label and user data sit in the common base and steer how
 * references and byte order are handled.
 */
#pragma once

#include "Runtime/BaseClasses/ObjectTransfer.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/BaseClasses/StreamingInfo.h"
#include "Runtime/BaseClasses/TransferTraits.h"
#include "Runtime/BaseClasses/TypeTree.h"

// The six stream kinds that run a class's one Transfer function: type-tree generation, checked
// reading against a stored type tree, streamed reading in either byte order, streamed writing,
// and reference remapping. A field visit is `transfer.Transfer(value, "name"[, metaFlags])`.

// Declared with the object references (Runtime/BaseClasses/PPtr.h).
LocalSerializedObjectIdentifier ReferenceToSerializedPair(int32_t instanceID, unsigned transferOptions);
// Used by the readers on a pair they have just read, while the writer uses the function above
// before storing. Both take the stream's flags, so the two sides need matching flags for a
// reference to survive a round trip.
int32_t SerializedPairToInstanceID(LocalSerializedObjectIdentifier pair, unsigned transferOptions);

// Has no virtual methods: the stream kind is fixed by the template argument of a class's Transfer.
// Code holding only a TransferBase can therefore reach the flags, label and user data, but cannot
// transfer a field.
class TransferBase
{
public:
    explicit TransferBase(unsigned flags = 0, int32_t memoryLabel = 0) : m_Flags(flags), m_MemoryLabel(memoryLabel) {}
    unsigned GetFlags() const { return m_Flags; }
    void SetFlags(unsigned flags) { m_Flags = flags; }
    int32_t GetMemoryLabel() const { return m_MemoryLabel; }
    void SetMemoryLabel(int32_t label) { m_MemoryLabel = label; }
    // Decides in the checked reader whether a reference is a (file ID, path ID) pair to translate
    // or a plain instance ID.
    bool IsSerializingForFile() const { return (m_Flags & kTransferSerializedFile) != 0; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

protected:
    unsigned m_Flags;
    int32_t m_MemoryLabel;
    // Kept and handed back as given; the class neither reads through it nor frees it.
    void* m_UserData = nullptr;
};

// Stores an object reference read as (file ID, path ID).
template<class R>
void StoreReadReference(R& reference, int32_t instanceID, unsigned flags)
{
    // Chosen at compile time per reference type. A type without SetFromInstanceID gets the bare ID
    // and the flags are dropped.
    if constexpr (requires { reference.SetFromInstanceID(instanceID, flags); })
        reference.SetFromInstanceID(instanceID, flags);
    else
        reference.SetInstanceID(instanceID);
}

// ---------------------------------------------------------------------------------------------
class StreamedWriteTransfer : public TransferBase
{
public:
    explicit StreamedWriteTransfer(unsigned flags = 0, void* userData = nullptr) : TransferBase(flags) { m_UserData = userData; }
    CacheStreamWriter& GetCache() { return m_Cache; }

    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    bool IsByteSwapped() const { return false; }
    // Streamed data carries no version number, so the version set here is ignored and the test
    // below answers false. Upgrade branches in a Transfer function then do not run for this
    // stream.
    void SetVersion(int) {}
    bool IsVersionSmallerOrEqual(int) const { return false; }
    void Align() { m_Cache.Align(); }

    // Copies sizeof(T) bytes just as they lie in memory, with no swapping or padding, so it suits
    // plain values only and not types that own memory.
    template<class T>
    void Write(const T& value) { m_Cache.Write(&value, sizeof(T)); }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0);
    void Transfer(SharedString& data, const char* name, int metaFlags = 0);

    void TransferString(const std::string& data);
    void TransferString(const char* bytes, size_t length);
    template<class R>
    void TransferPPtr(R& reference)
    {
        // File ID first, then path ID. The streamed readers consume them in this order and with
        // the field widths of the same struct, so a change here must be made there too.
        LocalSerializedObjectIdentifier pair = ReferenceToSerializedPair(reference.GetInstanceID(), m_Flags);
        Write(pair.fileID);
        Write(pair.pathID);
    }
    // 32-bit size, the bytes, then alignment.
    void TransferTypelessData(const std::vector<uint8_t>& data, const char* name, int metaFlags = 0);
    // 32-bit offset, 32-bit size, the path, then alignment.
    void TransferStreamingInfo(StreamingInfo& value, const char* name) { Transfer(value, name); }

private:
    CacheStreamWriter m_Cache;
};

template<class T>
void StreamedWriteTransfer::Transfer(T& data, const char*, int)
{
    using namespace TransferTraits;
    if constexpr (kIsPrimitive<T>)
    {
        // The width in the stream comes from StoredPrimitive and not from sizeof(T). The readers
        // read that same type and cast back.
        typename StoredPrimitive<T>::type value = static_cast<typename StoredPrimitive<T>::type>(data);
        Write(value);
    }
    else if constexpr (kIsString<T>)
    {
        // Alignment belongs to the string field, not to TransferString, so a direct call to
        // TransferString can leave the stream off a multiple of 4. The readers split the work in
        // the same way.
        TransferString(data);
        Align();
    }
    else if constexpr (kIsArray<T>)
    {
        // A 32-bit count, then the elements with no alignment after them. Three one-byte elements
        // take 4 + 3 = 7 bytes, so a class that wants its next field on a multiple of 4 has to
        // call Align itself, in reading and writing alike.
        int32_t count = static_cast<int32_t>(data.size());
        Write(count);
        for (auto& element : data)
            Transfer(element, "data");
    }
    else if constexpr (IsPair<T>::value)
    {
        // A pair has no header of its own: the two halves simply follow each other, first before
        // second.
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else if constexpr (IsReference<T>::value)
        TransferPPtr(data);
    else
        data.Transfer(*this);
}

// ---------------------------------------------------------------------------------------------
// Shared by the two streamed readers; Swap selects the byte-swapped form.
template<bool Swap>
class StreamedReadTransferBase : public TransferBase
{
public:
    explicit StreamedReadTransferBase(unsigned flags = 0, int32_t memoryLabel = 0) : TransferBase(flags, memoryLabel) {}
    CacheStreamReader& GetCache() { return m_Cache; }

    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    // Fixed by the template argument, whereas the checked reader answers the same question at run
    // time from its flags.
    bool IsByteSwapped() const { return Swap; }
    void SetVersion(int) {}
    bool IsVersionSmallerOrEqual(int) const { return false; }
    // Moves to the next multiple of 4 counted from the start of the stream.
    void Align()
    {
        size_t position = m_Cache.GetPosition();
        // At position 7 this gives 4 - 3 = 1 byte. At position 8 the inner part gives 4, which the
        // outer remainder turns into 0, so an aligned stream does not skip a whole word.
        size_t pad = (4 - position % 4) % 4;
        if (pad != 0)
            m_Cache.Skip(pad);
    }
    // Does not swap, even in the swapped form, so it fits raw bytes or data already in the
    // machine's order.
    void ReadRaw(void* destination, size_t size) { m_Cache.ReadDirect(destination, size); }

    template<class T>
    void Read(T& value)
    {
        // Reads the raw bytes first and then swaps the whole value in place, so T has to be a
        // single number and not a struct of several fields.
        m_Cache.Read(&value, sizeof(T));
        if constexpr (Swap)
            value = TransferTraits::SwapBytes(value);
    }
    uint16_t ReadUInt16() { uint16_t v; Read(v); return v; }
    int32_t ReadInt32() { int32_t v; Read(v); return v; }
    uint32_t ReadUInt32() { uint32_t v; Read(v); return v; }
    float ReadFloat() { float v; Read(v); return v; }
    int64_t ReadInt64() { int64_t v; Read(v); return v; }

    // A stored count that cannot fit in what is left marks the data corrupt and reads as 0.
    [[gnu::always_inline]] int32_t ReadCount(size_t minElementSize)
    {
        // The bytes left are measured after the count has been consumed. With elements of at least
        // 4 bytes and 10 bytes left, a count of 2 needs 8 and passes, while 3 needs 12 and is
        // refused. Callers resize only after this test, so a corrupt count yields an empty array
        // and not a huge allocation.
        int32_t count = ReadInt32();
        // count * size cannot overflow (count < 2^31); a product is much cheaper than a division.
        if (count < 0 || static_cast<uint64_t>(count) * minElementSize > m_Cache.BytesLeft())
        {
            m_Cache.MarkCorrupted();
            return 0;
        }
        return count;
    }

    void TransferString(std::string& data);
    template<class R>
    void TransferPPtr(R& reference)
    {
        // Both halves are read before the translation, so the stream moves on by the full pair
        // whatever instance ID comes out.
        LocalSerializedObjectIdentifier pair;
        Read(pair.fileID);
        Read(pair.pathID);
        StoreReadReference(reference, SerializedPairToInstanceID(pair, m_Flags), m_Flags);
    }
    void TransferTypelessData(std::vector<uint8_t>& data, const char* name, int metaFlags = 0);
    // 32-bit offset, 32-bit size (both swapped in the swapped form), the path, then alignment.
    void TransferStreamingInfo(StreamingInfo& value, const char* name) { Transfer(value, name); }
    // Copies the bytes `info` names from the resource image of the file being read whose file
    // name is the last part of `info.path`. False, with the destination untouched, when no image
    // of the file has that name; false, zero-filled, with the corruption message when the range
    // passes the image's end.
    bool ReadResourceImageData(const StreamingInfo& info, void* destination);

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0);
    void Transfer(SharedString& data, const char* name, int metaFlags = 0);

protected:
    CacheStreamReader m_Cache;
};

template<bool Swap>
template<class T>
void StreamedReadTransferBase<Swap>::Transfer(T& data, const char*, int)
{
    using namespace TransferTraits;
    if constexpr (std::is_same_v<T, bool>)
    {
        // A stored byte may hold values other than 0 and 1, which a bool must not contain. It is
        // read as a byte and compared, so 2 becomes true.
        uint8_t byte;
        m_Cache.ReadUInt8(byte);
        data = byte != 0;
    }
    else if constexpr (kIsPrimitive<T>)
    {
        typename StoredPrimitive<T>::type value;
        Read(value);
        data = static_cast<T>(value);
    }
    else if constexpr (kIsString<T>)
    {
        TransferString(data);
        Align();
    }
    else if constexpr (kIsArray<T>)
    {
        using Element = typename T::value_type;
        // The minimum is a lower bound on what one element takes in the stream, so for elements of
        // varying size the count check rejects only what cannot possibly fit.
        int32_t count = ReadCount(MinStreamedSize<Element>());
        // Maps and sets are sized up front and filled in place by the loop below, like other
        // arrays. Nothing here sorts the entries or drops duplicate keys; they are stored in the
        // order read.
        if constexpr (IsMap<T>::value || IsSet<T>::value)
            data.resize(static_cast<size_t>(count));
        else
            ResizeExact(data, static_cast<size_t>(count));
        // One block read works only if the stored bytes can land in memory unchanged. Bools need
        // their byte turned into true or false, and swapped data needs each element reversed, so
        // both go through the loop.
        if constexpr (kIsPrimitive<Element> && !std::is_same_v<Element, bool> && !Swap)
        {
            // An empty container may have a null data pointer, so nothing is read for it.
            if (count != 0)
                ReadRaw(data.data(), static_cast<size_t>(count) * sizeof(Element));
        }
        else
        {
            for (auto& element : data)
                Transfer(element, "data");
        }
    }
    else if constexpr (IsPair<T>::value)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else if constexpr (IsReference<T>::value)
        TransferPPtr(data);
    else
    {
        // The fields have been swapped one at a time when this returns. For types marked as
        // keeping the stored byte order, the object's bytes are then reversed once more as a
        // whole.
        data.Transfer(*this);
        if constexpr (Swap && kKeepsStoredByteOrder<T>)
            ReverseObjectBytes(data);
    }
}

// For data already in the machine's byte order, which is what allows arrays of numbers to be read
// in one block.
class StreamedReadTransfer : public StreamedReadTransferBase<false>
{
public:
    using StreamedReadTransferBase<false>::StreamedReadTransferBase;
};

// For data in the opposite byte order. Each number is reversed after it is read, so arrays of
// numbers are read element by element.
class StreamedReadSwappedTransfer : public StreamedReadTransferBase<true>
{
public:
    using StreamedReadTransferBase<true>::StreamedReadTransferBase;
};

// ---------------------------------------------------------------------------------------------
// The visitor that reference remapping calls once per object reference.
class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() {}
    // Answers the instance ID to store for `oldInstanceID`.
    virtual int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) = 0;
    int32_t RemapInstanceID(int32_t oldInstanceID, uint32_t metaFlags) { return GenerateInstanceID(oldInstanceID, metaFlags); }
};

// Walks the live fields of an object with no bytes behind them, which is why IsReading and
// IsWriting are both false and Align does nothing. Only references, and the containers and records
// that can hold them, are visited.
class RemapTransfer : public TransferBase
{
public:
    RemapTransfer(unsigned flags, bool writeBack, GenerateIDFunctor* functor = nullptr)
        : TransferBase(flags), m_WriteBack(writeBack), m_Functor(functor)
    {
        m_MetaFlags.reserve(4);
        // The bottom entry makes GetMetaFlags valid before the first push. Each pop must match a
        // push, or this entry is lost and back() has nothing to return.
        m_MetaFlags.push_back(0);
    }
    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }

    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsByteSwapped() const { return false; }
    void SetVersion(int) {}
    bool IsVersionSmallerOrEqual(int) const { return false; }
    void Align() {}

    // Flags are inherited by nested fields: pushing 0x4000 under a holder with 0x1 makes the top
    // 0x4001, and the pop brings back 0x1. The functor thus sees the flags of the whole path down
    // to a reference.
    void PushMetaFlags(uint32_t flags) { m_MetaFlags.push_back(flags | m_MetaFlags.back()); }
    void PopMetaFlags() { m_MetaFlags.pop_back(); }
    uint32_t GetMetaFlags() const { return m_MetaFlags.back(); }
    // False for a remap that only collects what an object references.
    bool IsWritingBack() const { return m_WriteBack; }
    // The id to keep for `instanceID` under the current meta flags: the functor's answer when
    // writing back, the same id when collecting (the functor still sees it).
    int32_t RemapReferenceID(int32_t instanceID)
    {
        if (m_Functor == nullptr)
            return instanceID;
        int32_t mapped = m_Functor->RemapInstanceID(instanceID, GetMetaFlags());
        return m_WriteBack ? mapped : instanceID;
    }

    template<class R>
    void TransferPPtr(R& reference)
    {
        // Without a functor the walk still happens but changes nothing.
        if (m_Functor == nullptr)
            return;
        // The functor is called even when nothing is written back, since a collecting pass relies
        // on seeing each reference. Its answer is then ignored.
        int32_t id = m_Functor->GenerateInstanceID(reference.GetInstanceID(), GetMetaFlags());
        if (m_WriteBack)
            StoreReadReference(reference, id, m_Flags);
    }

    template<class T>
    void Transfer(T& data, const char*, int metaFlags = 0)
    {
        using namespace TransferTraits;
        // Settled at compile time, so numbers, strings and records without references cost nothing
        // at run time and their own Transfer is not entered.
        if constexpr (kHoldsNoReferences<T>)
            (void)data;
        else
        {
            // Zero would add nothing to the inherited flags, so no entry is pushed. The test
            // before PopMetaFlags must stay the same as this one to keep the stack balanced.
            if (metaFlags != 0)
                PushMetaFlags(static_cast<uint32_t>(metaFlags));
            if constexpr (kIsArray<T>)
            {
                if constexpr (!kHoldsNoReferences<typename T::value_type>)
                {
                    for (auto& element : data)
                        Transfer(element, "data");
                }
            }
            else if constexpr (IsPair<T>::value)
            {
                Transfer(data.first, "first");
                Transfer(data.second, "second");
            }
            else if constexpr (IsReference<T>::value)
                TransferPPtr(data);
            else
                data.Transfer(*this);
            if (metaFlags != 0)
                PopMetaFlags();
        }
    }
    // Raw bytes and streaming info hold no object references, so there is nothing to visit in
    // either.
    void TransferTypelessData(std::vector<uint8_t>&, const char*, int = 0) {}
    void TransferStreamingInfo(StreamingInfo&, const char*) {}

private:
    bool m_WriteBack;
    GenerateIDFunctor* m_Functor;
    std::vector<uint32_t> m_MetaFlags;
};

// ---------------------------------------------------------------------------------------------
class TypeTreeTransfer : public TransferBase
{
public:
    // `object` and `objectSize` give the range whose field offsets are recorded.
    TypeTreeTransfer(unsigned flags, TypeTree& tree, const void* object = nullptr, size_t objectSize = 0);
    void SetManagedInstanceRange(const void* address, size_t size);

    // With both answers false, the parts of a Transfer function that are guarded by reading or
    // writing do not run while a type is being described.
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsByteSwapped() const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }

    // Nodes nest by call order, so each BeginNode needs its EndNode and each BeginArray its
    // EndArray. A leaf is opened, given its size with SetByteSize, and closed before its next
    // sibling starts.
    void BeginNode(const char* name, const char* type, const void* address, uint32_t metaFlags);
    void EndNode();
    void BeginArray(const char* name, const char* type, const void* sizeAddress, uint32_t metaFlags);
    void EndArray();
    void SetVersion(int version);
    void Align();
    // Sets the byte size of the open node (leaf fields).
    void SetByteSize(int32_t size);
    TypeTree& GetTree() { return *m_Tree; }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0);
    void Transfer(SharedString& data, const char* name, int metaFlags = 0);

    // The string node with its own alignment inside ("Array" 0x4000, the string 0x8000). A
    // string field then aligns in its holder, as in every stream kind, which gives the string
    // node 0x4000 and the holder 0x8000.
    void TransferString(const char* name, const void* address, uint32_t metaFlags);
    template<class R>
    void TransferPPtrFields(R& reference, const char* name, uint32_t metaFlags)
    {
        // Held in a local so that the pointer from c_str() stays valid for the BeginNode call.
        std::string type = R::GetTypeString();
        BeginNode(name, type.c_str(), &reference, metaFlags);
        BeginNode("m_FileID", "int", &reference, kMetaFlagHideInEditor);
        SetByteSize(4);
        EndNode();
        // The reference supplies no member for the path ID, so a local lends its address to the
        // node. That address lies outside the object being described.
        int64_t pathID = 0;
        BeginNode("m_PathID", "SInt64", &pathID, kMetaFlagHideInEditor);
        SetByteSize(8);
        EndNode();
        EndNode();
    }
    void TransferTypelessData(std::vector<uint8_t>& data, const char* name, int metaFlags = 0);
    // Node (name, "StreamingInfo") with "offset" and "size" ("unsigned int") and "path".
    void TransferStreamingInfo(StreamingInfo& value, const char* name) { Transfer(value, name); }

private:
    // The tree belongs to the caller and has to outlive this stream.
    TypeTree* m_Tree;
    std::vector<int> m_Open;
    const uint8_t* m_Object;
    size_t m_ObjectSize;
    const uint8_t* m_Second = nullptr;
    size_t m_SecondSize = 0;
    int32_t m_NextIndex = 0;
    bool m_TypelessPending = false;
};

template<class T>
void TypeTreeTransfer::Transfer(T& data, const char* name, int metaFlags)
{
    using namespace TransferTraits;
    uint32_t meta = static_cast<uint32_t>(metaFlags);
    if constexpr (kIsPrimitive<T>)
    {
        BeginNode(name, PrimitiveTypeName<T>(), &data, meta);
        // Takes the stored width, as the writer does, so that the tree describes the bytes in the
        // stream and not the size of the field in memory.
        SetByteSize(static_cast<int32_t>(sizeof(typename StoredPrimitive<T>::type)));
        EndNode();
    }
    else if constexpr (kIsString<T>)
    {
        TransferString(name, &data, meta);
        Align();
    }
    else if constexpr (kIsArray<T>)
    {
        std::string type = TypeName<T>();
        BeginNode(name, type.c_str(), &data, meta);
        BeginArray("Array", "Array", nullptr, 0);
        // One default-constructed element describes them all, so an empty array still gets its
        // full element type. The element is a local, so addresses taken inside it do not belong to
        // the object.
        typename T::value_type element{};
        Transfer(element, "data");
        EndArray();
        EndNode();
    }
    else if constexpr (IsPair<T>::value)
    {
        BeginNode(name, "pair", &data, meta);
        Transfer(data.first, "first");
        Transfer(data.second, "second");
        EndNode();
    }
    else if constexpr (IsReference<T>::value)
        TransferPPtrFields(data, name, meta);
    else
    {
        BeginNode(name, RecordTypeName<T>(), &data, meta);
        // The record's own Transfer adds its fields as children of the node just opened, in
        // visiting order.
        data.Transfer(*this);
        EndNode();
    }
}

// ---------------------------------------------------------------------------------------------
// A stack whose first N entries live inside its owner: a checked read is set up for every object
// read, and most objects nest a few levels, so they allocate nothing for it.
template<class T, size_t N>
class InlineStack
{
public:
    InlineStack() = default;
    // m_Data may point into this object's own m_Inline. A copied pointer would refer to the other
    // stack's entries, so copying is ruled out.
    InlineStack(const InlineStack&) = delete;
    InlineStack& operator=(const InlineStack&) = delete;

    bool empty() const { return m_Size == 0; }
    size_t size() const { return m_Size; }
    // Needs a non-empty stack. The reference becomes stale once a push_back has to grow, because
    // the entries then move.
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }
    void clear() { m_Size = 0; }
    void pop_back() { --m_Size; }
    void push_back(const T& value)
    {
        if (m_Size == m_Capacity)
        {
            const T kept = value;  // value may be one of the entries that move
            Grow();
            m_Data[m_Size++] = kept;
            return;
        }
        m_Data[m_Size++] = value;
    }

private:
    void Grow()
    {
        // Doubles the room, for example from 16 entries to 32. The first growth copies out of
        // m_Inline; later ones copy out of the old heap block, which is freed when `larger` goes
        // out of scope after the swap.
        std::vector<T> larger(m_Capacity * 2);
        for (size_t i = 0; i < m_Size; ++i)
            larger[i] = m_Data[i];
        m_Heap.swap(larger);
        m_Data = m_Heap.data();
        m_Capacity = m_Heap.size();
    }

    T m_Inline[N] = {};
    // Points at m_Inline until the first Grow and at m_Heap's storage from then on. It must change
    // together with m_Capacity.
    T* m_Data = m_Inline;
    size_t m_Size = 0;
    size_t m_Capacity = N;
    std::vector<T> m_Heap;
};

class CheckedReadTransfer;
// Reads the current stored node in its stored type, converts it and stores it at `destination`
// in the expected type.
typedef bool (*ConversionFunction)(void* destination, CheckedReadTransfer& transfer);

// One entry for each stored node that is open, with the innermost on top.
struct CheckedReadPosition
{
    int node;
    // A borrowed pointer. The callers below keep the string it points into alive until they call
    // EndNode.
    const char* expectedType;
    // An offset into the stream that the cache reads, usable directly with ReadAt.
    int64_t start;
    int expectedVersion;
    // Goes together with childPosition, which gives where this child's data starts. Moving one
    // without the other would make later lookups read from the wrong place.
    int childCursor;
    int64_t childPosition;
};

struct CheckedReadArrayPosition
{
    int32_t nextElement;
    int64_t cachedPosition;
    int32_t cachedIndex;
};

// BeginNode results.
enum CheckedReadMatch : int
{
    // The node is open although its type differs, so EndNode is still due.
    kCheckedNeedsConversion = -1,
    // No node was opened, so EndNode must not be called. Being 0, it can be told from the other
    // results by a plain truth test.
    kCheckedNotFound = 0,
    kCheckedMatchesType = 1,
    // A match whose elements have a fixed size, so the array code can compute their positions
    // without going through BeginNode for each one.
    kCheckedFastPath = 2,
};

// Fields are found by name in the stored tree, and a field that is not there keeps the value it
// had. Setup must come first, since the methods below follow the tree pointer it supplies. Open
// nodes and arrays are tracked on two separate stacks, and a class's nested Transfer calls push
// and pop them in pairs.
class CheckedReadTransfer : public TransferBase
{
public:
    explicit CheckedReadTransfer(unsigned flags = 0, int32_t memoryLabel = 0) : TransferBase(flags, memoryLabel) {}
    CacheStreamReader& GetCache() { return m_Cache; }

    // The stored root node and where its data lies in the stream the cache reads.
    void Setup(TypeTreeCursor root, size_t start, size_t byteSize, unsigned flags, int32_t memoryLabel);

    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    bool IsByteSwapped() const { return (m_Flags & kTransferSwapBytes) != 0; }
    bool DidReadLastField() const { return m_DidReadLastField; }

    // Returns a CheckedReadMatch. `converter` may be null when the caller does not convert, as in
    // the array code, which only wants to know how the elements match.
    int BeginNode(const char* name, const char* expectedType, ConversionFunction* converter, bool acceptAnyType);
    void EndNode();
    // 0 when the array is not stored; else 1 with the stored element count.
    int BeginArray(const char* name, const char* expectedType, int32_t& size);
    void EndArray();

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsStoredVersion(int version) const;
    bool IsStoredVersionAtMost(int version) const;
    bool IsVersionSmallerOrEqual(int version) const { return IsStoredVersionAtMost(version); }
    // Reads go to positions worked out from the stored tree and not to a running cursor, so there
    // is nothing to move.
    void Align() {}

    // The open stored node and where its data starts (what converters read).
    const TypeTreeNode& GetActiveNode() const { return (*m_Root.tree)[m_Positions.back().node]; }
    int64_t GetActivePosition() const { return m_Positions.back().start; }
    bool HasOpenNode() const { return !m_Positions.empty(); }
    size_t GetOpenArrayCount() const { return m_Arrays.size(); }
    // Fixed-size array elements by computed position: the open node is moved to `position` with
    // its child cursor on its first child, and the open array's element index is set directly.
    void MoveActiveNodeTo(int64_t position)
    {
        CheckedReadPosition& top = m_Positions.back();
        // Both positions restart at the new element. If the child cursor kept its old place,
        // lookups would carry on from where the previous element ended.
        top.start = top.childPosition = position;
        top.childCursor = m_Root.tree->FirstChild(top.node);
    }
    void SetArrayElementIndex(int32_t index) { m_Arrays.back().nextElement = index; }

    template<class T>
    void ReadActiveValue(T& value)
    {
        // Reads sizeof(T) bytes at the node's start, so T must have the width of the stored type
        // and not that of the expected one.
        m_Cache.ReadAt(&value, static_cast<size_t>(GetActivePosition()), sizeof(T));
        if (IsByteSwapped())
            value = TransferTraits::SwapBytes(value);
    }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0);
    void Transfer(SharedString& data, const char* name, int metaFlags = 0);

    // The content of an entered node, by the field's kind.
    template<class T>
    void TransferValue(T& data);
    void TransferString(std::string& data);
    template<class R>
    void TransferPPtrFields(R& reference);
    void TransferTypelessData(std::vector<uint8_t>& data, const char* name, int metaFlags = 0);
    // Enters the node whatever its stored type; a missing child keeps its value.
    void TransferStreamingInfo(StreamingInfo& value, const char* name) { Transfer(value, name); }

    // The table is static and so shared by all checked readers. It is looked up by the pair of
    // stored and expected type names.
    static void RegisterConverter(const char* storedType, const char* expectedType, ConversionFunction function);
    static ConversionFunction FindConverter(const char* storedType, const char* expectedType);
    static void ClearConverters();
    static void RegisterPrimitiveConverters();

private:
    template<class C>
    void TransferArrayValue(C& data);
    int64_t SkipNode(int node, int64_t position);
    bool ReadCountAt(int64_t position, int32_t& count);

    CacheStreamReader m_Cache;
    TypeTreeCursor m_Root;
    int64_t m_Start = 0;
    int64_t m_ByteSize = 0;
    InlineStack<CheckedReadPosition, 16> m_Positions;
    InlineStack<CheckedReadArrayPosition, 8> m_Arrays;
    bool m_DidReadLastField = false;
};

template<class T>
void CheckedReadTransfer::Transfer(T& data, const char* name, int)
{
    using namespace TransferTraits;
    std::string type = TypeName<T>();
    ConversionFunction converter = nullptr;
    int match = BeginNode(name, type.c_str(), &converter, kAcceptsAnyStoredType<T>);
    // Leaves `data` untouched, so a field that the stored data lacks keeps whatever the object
    // held before the read.
    if (match == kCheckedNotFound)
        return;
    // Only numbers and enums are converted. Other kinds with a differing type keep their value,
    // but the node still has to be closed below.
    if (match == kCheckedNeedsConversion)
    {
        if constexpr (kIsPrimitive<T> && !std::is_enum_v<T>)
        {
            if (converter != nullptr)
                converter(&data, *this);
        }
        else if constexpr (std::is_enum_v<T>)
        {
            // The converter writes the stored type, which may differ in width from the enum, so it
            // works on a temporary. The enum changes only if the converter reports success.
            typename StoredPrimitive<T>::type value = static_cast<typename StoredPrimitive<T>::type>(data);
            if (converter != nullptr && converter(&value, *this))
                data = static_cast<T>(value);
        }
    }
    else
        TransferValue(data);
    EndNode();
}

template<class T>
void CheckedReadTransfer::TransferValue(T& data)
{
    using namespace TransferTraits;
    if constexpr (std::is_same_v<T, bool>)
    {
        uint8_t byte;
        ReadActiveValue(byte);
        data = byte != 0;
    }
    else if constexpr (kIsPrimitive<T>)
    {
        typename StoredPrimitive<T>::type value;
        ReadActiveValue(value);
        data = static_cast<T>(value);
    }
    else if constexpr (kIsString<T>)
        TransferString(data);
    else if constexpr (kIsArray<T>)
        TransferArrayValue(data);
    else if constexpr (IsPair<T>::value)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else if constexpr (IsReference<T>::value)
        TransferPPtrFields(data);
    else
    {
        data.Transfer(*this);
        if constexpr (kKeepsStoredByteOrder<T>)
        {
            // Here the byte order is known only at run time. The extra condition keeps an object
            // from being reversed when its last field was not read and so may still hold its
            // earlier value.
            if (IsByteSwapped() && m_DidReadLastField)
                ReverseObjectBytes(data);
        }
    }
}

template<class R>
void CheckedReadTransfer::TransferPPtrFields(R& reference)
{
    if (IsSerializingForFile())
    {
        // Starts at zero so that a half missing from the stored data has a defined value before
        // the pair is translated.
        LocalSerializedObjectIdentifier pair{0, 0};
        Transfer(pair.fileID, "m_FileID");
        Transfer(pair.pathID, "m_PathID");
        StoreReadReference(reference, SerializedPairToInstanceID(pair, m_Flags), m_Flags);
    }
    else
    {
        // Outside files, m_FileID holds the instance ID itself. Starting from the current ID means
        // a missing field leaves `id` unchanged, and the store below is skipped. The path ID is
        // visited but its value is thrown away.
        int32_t id = reference.GetInstanceID();
        Transfer(id, "m_FileID");
        int64_t discarded = 0;
        Transfer(discarded, "m_PathID");
        if (id != reference.GetInstanceID())
            StoreReadReference(reference, id, m_Flags);
    }
}

template<class C>
void CheckedReadTransfer::TransferArrayValue(C& data)
{
    using namespace TransferTraits;
    using Element = typename C::value_type;
    int32_t count = 0;
    // An array that is not stored leaves the container as it was, while a stored array with count
    // 0 goes on to the resize and empties it.
    if (!BeginArray("Array", "Array", count))
        return;
    if constexpr (IsMap<C>::value || IsSet<C>::value)
        data.resize(static_cast<size_t>(count));
    else
        ResizeExact(data, static_cast<size_t>(count));
    if (count != 0)
    {
        std::string type = TypeName<Element>();
        // Opens the first element to learn how the element type matches. The index is then set to
        // 0 so that both ways below start at the first element, whatever this call did to it.
        int match = BeginNode("data", type.c_str(), nullptr, kAcceptsAnyStoredType<Element>);
        m_Arrays.back().nextElement = 0;
        if (match == kCheckedFastPath)
        {
            CheckedReadPosition& top = m_Positions.back();
            const int64_t first = top.start;
            const int64_t elementSize = (*m_Root.tree)[top.node].byteSize;
            if constexpr (kIsPrimitive<Element> && !std::is_same_v<Element, bool>)
            {
                // A matching type is not enough for a block copy: the stored width must also equal
                // the width in memory, or the elements are read one by one below.
                if (elementSize == static_cast<int64_t>(sizeof(Element)))
                {
                    // Contiguous values of the expected width: one read.
                    m_Cache.ReadAt(data.data(), static_cast<size_t>(first), static_cast<size_t>(count) * sizeof(Element));
                    if (IsByteSwapped())
                    {
                        for (auto& v : data)
                            v = SwapBytes(v);
                    }
                    // Marks all elements as consumed, the state the element loop also ends in,
                    // before the node and the array are closed.
                    m_Arrays.back().nextElement = count;
                    EndNode();
                    EndArray();
                    return;
                }
            }
            for (int32_t i = 0; i < count; ++i)
            {
                // Fetched anew for each element: reading a nested element can push enough nodes to
                // make the stack grow and move, which would leave an older reference dangling.
                CheckedReadPosition& record = m_Positions.back();
                // With the first element at 100 and a size of 12, element 2 starts at 100 + 2 * 12
                // = 124. The same node is reused for the whole array and only its position
                // changes.
                record.start = first + static_cast<int64_t>(i) * elementSize;
                record.childCursor = m_Root.tree->FirstChild(record.node);
                record.childPosition = record.start;
                m_Arrays.back().nextElement++;
                TransferValue(data[static_cast<size_t>(i)]);
            }
            EndNode();
        }
        else
        {
            // Closes the node opened for the type check, because each element now opens its own
            // through Transfer. That costs a lookup per element but copes with varying sizes and
            // with conversion.
            if (match != kCheckedNotFound)
                EndNode();
            for (auto& element : data)
                Transfer(element, "data");
        }
    }
    // Also reached for an empty array, since BeginArray succeeded and its entry has to be removed.
    EndArray();
}

// Lets the checked reader accept data stored under an older field name.
void RegisterRenamedField(const char* typeName, const char* oldFieldName, const char* newFieldName);
// Mind the order of the names: the field's name precedes the stored one here, while
// RegisterRenamedField takes the old name first.
bool IsRenamedField(const char* typeName, const char* fieldName, const char* storedName);
void ClearRenamedFields();
