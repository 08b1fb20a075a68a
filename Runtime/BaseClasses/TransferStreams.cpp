/*
 * Moves object fields through several kinds of stream: a plain write, a plain read in either byte
 * order, a builder that records the layout of fields as a type tree, and a checked read that finds
 * fields by name in a stored type tree. In the checked read, BeginNode locates a field and pushes
 * it, the caller reads or converts the value, and EndNode pops it again. The tables of converters
 * and renamed fields are shared by the whole process; the start hook registers the primitive
 * converters and the cleanup hook frees both tables.
 */
#include "Runtime/BaseClasses/TransferStreams.h"

#include <cstring>
#include <map>
#include <set>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/SharedString.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
int32_t NameLabel(int32_t label)
{
    // Label 0 stands for "none given" and falls back to the base object label.
    return label != 0 ? label : kMemBaseObject;
}
}

// ---- streamed write ----

void StreamedWriteTransfer::TransferString(const char* bytes, size_t length)
{
    int32_t size = static_cast<int32_t>(length);
    Write(size);
    m_Cache.Write(bytes, length);
}

void StreamedWriteTransfer::TransferString(const std::string& data)
{
    TransferString(data.data(), data.size());
}

void StreamedWriteTransfer::Transfer(SharedString& data, const char*, int)
{
    // The length is written without a NUL, and the alignment after the text has to match the Align
    // in the readers, or the next field would be read from the wrong place.
    TransferString(data.c_str(), std::strlen(data.c_str()));
    Align();
}

void StreamedWriteTransfer::TransferTypelessData(const std::vector<uint8_t>& data, const char*, int)
{
    int32_t size = static_cast<int32_t>(data.size());
    Write(size);
    // An empty vector may have a null data pointer, so the write is skipped.
    if (size != 0)
        m_Cache.Write(data.data(), data.size());
    Align();
}

// ---- streamed reads ----

template<bool Swap>
void StreamedReadTransferBase<Swap>::TransferString(std::string& data)
{
    int32_t length = ReadInt32();
    // Checked before the resize, so a corrupt length cannot trigger a huge allocation. The text is
    // left empty and the cache marked corrupted.
    if (length < 0 || static_cast<size_t>(length) > m_Cache.BytesLeft())
    {
        m_Cache.MarkCorrupted();
        data.clear();
        return;
    }
    data.resize(static_cast<size_t>(length));
    if (length == 0)
        return;
    if constexpr (Swap)
    {
        for (int32_t i = 0; i < length; ++i)
        {
            uint8_t byte;
            m_Cache.ReadUInt8(byte);
            data[static_cast<size_t>(i)] = static_cast<char>(byte);
        }
    }
    else
        ReadRaw(data.data(), static_cast<size_t>(length));
}

template<bool Swap>
void StreamedReadTransferBase<Swap>::Transfer(SharedString& data, const char*, int)
{
    // The text goes through a local string because Assign decides between a built-in name and a
    // heap block from the complete, NUL-terminated text.
    std::string text;
    TransferString(text);
    Align();
    data.Assign(text.c_str(), NameLabel(m_MemoryLabel));
}

template<bool Swap>
void StreamedReadTransferBase<Swap>::TransferTypelessData(std::vector<uint8_t>& data, const char*, int)
{
    int32_t size = ReadCount(1);
    data.resize(static_cast<size_t>(size));
    if (size != 0)
        ReadRaw(data.data(), data.size());
    Align();
}

template<bool Swap>
bool StreamedReadTransferBase<Swap>::ReadResourceImageData(const StreamingInfo& info, void* destination)
{
    // Only the last path component is compared, so the directory part of the stored path does not
    // have to match the image's.
    const std::string name = GetLastPathComponent(info.path);
    if (name.empty())
        return false;
    for (CacheReaderBase* image : m_Cache.GetImage().images)
    {
        if (image == nullptr || GetLastPathComponent(image->GetPathName()) != name)
            continue;
        // A matching image is still required for empty data; the destination is not touched.
        if (info.size == 0)
            return true;
        // The image's own reader checks the range and reports a corrupt image.
        CacheStreamReader reader;
        reader.InitRead(*image, info.offset, info.size);
        reader.ReadDirect(destination, info.size);
        return !reader.HasFailed();
    }
    return false;
}

// The member templates are defined in this file, so both byte orders are instantiated here for
// other translation units to link against.
template class StreamedReadTransferBase<false>;
template class StreamedReadTransferBase<true>;

// ---- type tree ----

TypeTreeTransfer::TypeTreeTransfer(unsigned flags, TypeTree& tree, const void* object, size_t objectSize)
    : TransferBase(flags), m_Tree(&tree), m_Object(static_cast<const uint8_t*>(object)), m_ObjectSize(objectSize)
{
    tree.Clear();
}

void TypeTreeTransfer::SetManagedInstanceRange(const void* address, size_t size)
{
    // Fields that lie outside the object but inside this second block get offsets relative to it,
    // marked with kSecondRangeOffsetBit.
    m_Second = static_cast<const uint8_t*>(address);
    m_SecondSize = size;
}

void TypeTreeTransfer::BeginNode(const char* name, const char* type, const void* address, uint32_t metaFlags)
{
    TypeTreeNode node;
    node.type = type;
    node.name = name;
    node.byteSize = 0;
    // With no node open this one is the root, and any earlier tree content is discarded.
    if (m_Open.empty())
    {
        m_Tree->Clear();
        node.level = 0;
        node.metaFlags = metaFlags;
    }
    else
    {
        const TypeTreeNode& parent = (*m_Tree)[m_Open.back()];
        node.level = static_cast<uint8_t>(parent.level + 1);
        // Meta flags pass down from parent to child, except the one that says a child aligns: it
        // describes a node's own children and is set later by Align and EndNode. An earlier
        // sibling may already have set it on the parent.
        node.metaFlags = (metaFlags | parent.metaFlags) & ~static_cast<uint32_t>(kMetaFlagAnyChildUsesAlignBytes);
    }
    // An unnumbered node consumes no index, so the numbers of the nodes after it stay consecutive.
    if ((node.metaFlags & kMetaFlagDontNumber) != 0 && (m_Flags & kTransferUnnumberedMetaNodes) != 0)
        node.index = -1;
    else
        node.index = m_NextIndex++;
    int index = m_Tree->AddNode(node);
    if (address != nullptr)
    {
        // Offsets are computed on integers because the address may belong to neither block. For an
        // object at 0x1000 of size 0x80, a field at 0x1010 gets offset 0x10; an address outside
        // both ranges sets no offset.
        uintptr_t p = reinterpret_cast<uintptr_t>(address);
        uintptr_t object = reinterpret_cast<uintptr_t>(m_Object);
        uintptr_t second = reinterpret_cast<uintptr_t>(m_Second);
        if (m_Object != nullptr && p >= object && p < object + m_ObjectSize)
            m_Tree->Offsets()[index] = static_cast<uint32_t>(p - object);
        else if (m_Second != nullptr && p >= second && p < second + m_SecondSize)
            m_Tree->Offsets()[index] = static_cast<uint32_t>(p - second) | kSecondRangeOffsetBit;
    }
    m_Open.push_back(index);
}

void TypeTreeTransfer::EndNode()
{
    int child = m_Open.back();
    m_Open.pop_back();
    if (m_Open.empty())
        return;
    TypeTreeNode& parent = (*m_Tree)[m_Open.back()];
    const TypeTreeNode& closed = (*m_Tree)[child];
    // A size of -1 means variable and spreads upwards: two 4-byte ints make a parent of 8 bytes,
    // while an int and a string make it -1.
    if (parent.byteSize == -1 || closed.byteSize == -1)
        parent.byteSize = -1;
    else
        parent.byteSize += closed.byteSize;
    // Passed on to the parent so that SkipNode does not jump over an ancestor by its byte size
    // alone when padding lies somewhere below it.
    if ((closed.metaFlags & kMetaFlagAnyChildUsesAlignBytes) != 0)
        parent.metaFlags |= kMetaFlagAnyChildUsesAlignBytes;
}

void TypeTreeTransfer::BeginArray(const char* name, const char* type, const void* sizeAddress, uint32_t metaFlags)
{
    BeginNode(name, type, nullptr, metaFlags);
    (*m_Tree)[m_Open.back()].isArray = 1;
    // The size must be the first child and the element the second: SkipNode and the checked read's
    // element lookup both depend on that order.
    BeginNode("size", "int", sizeAddress, 0);
    SetByteSize(4);
    EndNode();
}

void TypeTreeTransfer::EndArray()
{
    // Set before EndNode, which passes the size on to the parent. It replaces the sum of the
    // children, such as 4 + 1 for a byte array, which covers the count and a single element.
    SetByteSize(-1);
    EndNode();
}

void TypeTreeTransfer::SetVersion(int version)
{
    if (!m_Open.empty())
        (*m_Tree)[m_Open.back()].version = static_cast<int16_t>(version);
}

void TypeTreeTransfer::SetByteSize(int32_t size)
{
    (*m_Tree)[m_Open.back()].byteSize = size;
}

void TypeTreeTransfer::Align()
{
    if (m_Open.empty())
        return;
    int open = m_Open.back();
    // Padding comes after the field that was just closed, so the flag goes on the open node's last
    // child. With no child yet, nothing is marked.
    int childLevel = (*m_Tree)[open].level + 1;
    // Every node after the open one lies below it; its last direct child is the last at its level.
    for (int i = m_Tree->NodeCount() - 1; i > open; --i)
    {
        if ((*m_Tree)[i].level == childLevel)
        {
            (*m_Tree)[i].metaFlags |= kMetaFlagAlignBytes;
            (*m_Tree)[open].metaFlags |= kMetaFlagAnyChildUsesAlignBytes;
            return;
        }
    }
}

void TypeTreeTransfer::TransferString(const char* name, const void* address, uint32_t metaFlags)
{
    BeginNode(name, "string", address, metaFlags);
    BeginArray("Array", "Array", nullptr, kMetaFlagHideInEditor);
    BeginNode("data", "char", nullptr, 0);
    SetByteSize(1);
    EndNode();
    EndArray();
    // The string node is still open here, so this marks its Array child. The Align that follows in
    // Transfer marks the string node itself within its parent.
    Align();
    EndNode();
}

void TypeTreeTransfer::Transfer(SharedString& data, const char* name, int metaFlags)
{
    TransferString(name, &data, static_cast<uint32_t>(metaFlags));
    Align();
}

void TypeTreeTransfer::TransferTypelessData(std::vector<uint8_t>&, const char* name, int metaFlags)
{
    BeginArray(name, "TypelessData", nullptr, static_cast<uint32_t>(metaFlags));
    m_TypelessPending = true;
    BeginNode("data", "UInt8", nullptr, 0);
    SetByteSize(1);
    EndNode();
    EndArray();
    Align();
    m_TypelessPending = false;
}

// ---- checked read ----

void CheckedReadTransfer::Setup(TypeTreeCursor root, size_t start, size_t byteSize, unsigned flags, int32_t memoryLabel)
{
    m_Root = root;
    m_Start = static_cast<int64_t>(start);
    m_ByteSize = static_cast<int64_t>(byteSize);
    m_Flags = flags;
    m_MemoryLabel = memoryLabel;
    // Emptying the stack makes the next BeginNode treat its node as the root.
    m_Positions.clear();
    m_Arrays.clear();
    m_DidReadLastField = false;
}

bool CheckedReadTransfer::ReadCountAt(int64_t position, int32_t& count)
{
    m_Cache.ReadAt(&count, static_cast<size_t>(position), 4);
    if (IsByteSwapped())
        count = TransferTraits::SwapBytes(count);
    int64_t end = static_cast<int64_t>(m_Cache.GetRangeEnd());
    // An element is taken to need at least one byte, so a count above the bytes left after it must
    // be corrupt. With the range ending at 100 and the count at 40, 56 is the largest accepted
    // value.
    if (count < 0 || static_cast<int64_t>(count) > end - (position + 4))
    {
        m_Cache.MarkCorrupted();
        count = 0;
        return false;
    }
    return true;
}

// Returns the position just after a node's data, reading nothing but array counts. A fixed size is
// added in one step unless something below the node aligns; then the padding depends on the actual
// position and the children must be walked one by one.
int64_t CheckedReadTransfer::SkipNode(int node, int64_t position)
{
    const TypeTree& tree = *m_Root.tree;
    const TypeTreeNode& n = tree[node];
    if (n.byteSize >= 0 && (n.metaFlags & kMetaFlagAnyChildUsesAlignBytes) == 0)
        position += n.byteSize;
    else if (n.isArray)
    {
        int32_t count = 0;
        // A bad count moves the position to the end of the range; the corruption mark set by
        // ReadCountAt lets loops that test HasFailed stop.
        if (!ReadCountAt(position, count))
            return static_cast<int64_t>(m_Cache.GetRangeEnd());
        position += 4;
        int size = tree.FirstChild(node);
        int element = size != -1 ? tree.NextSibling(size) : -1;
        if (element != -1)
        {
            const TypeTreeNode& e = tree[element];
            // Elements of variable or aligned size have to be walked individually. Plain ones are
            // multiplied: 10 ints advance the position by 40.
            if (e.byteSize < 0 || e.IsAligned())
            {
                for (int32_t i = 0; i < count && !m_Cache.HasFailed(); ++i)
                    position = SkipNode(element, position);
            }
            else
                position += static_cast<int64_t>(count) * e.byteSize;
        }
    }
    else
    {
        for (int c = tree.FirstChild(node); c != -1; c = tree.NextSibling(c))
            position = SkipNode(c, position);
    }
    if ((n.metaFlags & kMetaFlagAlignBytes) != 0)
        position = (position + 3) & ~int64_t(3);
    return position;
}

// Looks up a stored child of the open node by name, works out where its data lies and pushes it.
// On kCheckedNotFound nothing is pushed, so EndNode must be called for the other results only. The
// type comparison decides whether the caller may read the value directly or needs a converter.
int CheckedReadTransfer::BeginNode(const char* name, const char* expectedType, ConversionFunction* converter, bool acceptAnyType)
{
    m_DidReadLastField = false;
    if (converter != nullptr)
        *converter = nullptr;
    const TypeTree& tree = *m_Root.tree;
    if (m_Positions.empty())
    {
        // A different root name is only logged; reading goes on, and the root's type is not
        // compared.
        if (tree[m_Root.index].name != name)
            LogDebugMessage("name != m_OldBaseType.Name ()", 0, "", 0, kLogError, 0, 0);
        m_Positions.push_back(CheckedReadPosition{m_Root.index, expectedType, m_Start, 1, tree.FirstChild(m_Root.index), m_Start});
        return kCheckedMatchesType;
    }

    CheckedReadPosition& parent = m_Positions.back();
    int found = -1;
    int64_t position = parent.childPosition;
    // The search resumes at the child found last, so fields requested in stored order do not skip
    // the earlier ones again. This pass accepts exact names only.
    for (int c = parent.childCursor; c != -1; c = tree.NextSibling(c))
    {
        if (tree[c].name == name)
        {
            found = c;
            break;
        }
        position = SkipNode(c, position);
    }
    if (found == -1)
    {
        // The second pass starts over from the first child, which finds fields stored in another
        // order and fields stored under an old name. The position has to restart along with it.
        position = parent.start;
        for (int c = tree.FirstChild(parent.node); c != -1; c = tree.NextSibling(c))
        {
            if (tree[c].name == name || IsRenamedField(parent.expectedType, name, tree[c].name.c_str()))
            {
                found = c;
                break;
            }
            position = SkipNode(c, position);
        }
        if (found == -1)
            return kCheckedNotFound;
    }
    // The cursor stays on the found child instead of moving past it, so the position still matches
    // its start. Array reads rely on this: each element looks up the same node again.
    parent.childCursor = found;
    parent.childPosition = position;

    const TypeTreeNode& node = tree[found];
    // Inside an array, every child but the first, which is the size, is an element whose position
    // depends on its index.
    if (tree[parent.node].isArray && found != tree.FirstChild(parent.node) && !m_Arrays.empty())
    {
        CheckedReadArrayPosition& array = m_Arrays.back();
        int32_t i = array.nextElement;
        if (node.byteSize < 0 || node.IsAligned())
        {
            int64_t p = position;
            int32_t k = 0;
            // Continues from the element reached last when possible: asking for index 5 after
            // index 4 skips one element instead of five. A fresh array has cachedPosition -1 and
            // starts from its first element.
            if (array.cachedPosition >= 0 && i >= array.cachedIndex)
            {
                p = array.cachedPosition;
                k = array.cachedIndex;
            }
            for (; k < i && !m_Cache.HasFailed(); ++k)
                p = SkipNode(found, p);
            array.cachedIndex = i;
            array.cachedPosition = p;
            position = p;
        }
        else
            position += static_cast<int64_t>(i) * node.byteSize;
        array.nextElement++;
    }

    m_Positions.push_back(CheckedReadPosition{found, expectedType, position, 1, tree.FirstChild(found), position});
    if (acceptAnyType || node.type == expectedType)
    {
        // The fast path is reported only for a matching type with a fixed size and no alignment.
        if (node.byteSize < 0)
            return kCheckedMatchesType;
        return node.IsAligned() ? kCheckedMatchesType : kCheckedFastPath;
    }
    // The converter can come back null when none is registered for the pair. The node is pushed
    // all the same and has to be closed.
    if (converter != nullptr)
        *converter = FindConverter(node.type.c_str(), expectedType);
    return kCheckedNeedsConversion;
}

void CheckedReadTransfer::EndNode()
{
    if (!m_Positions.empty())
        m_Positions.pop_back();
    // BeginNode clears this flag, so after an attempted field it tells whether the field was
    // present.
    m_DidReadLastField = true;
}

// Opens an array and reads its element count. A result of 1 leaves the array open until EndArray;
// on 0 nothing stays open, so EndArray must not be called.
int CheckedReadTransfer::BeginArray(const char* name, const char* expectedType, int32_t& size)
{
    if (BeginNode(name, expectedType, nullptr, true) == kCheckedNotFound)
        return 0;
    ConversionFunction converter = nullptr;
    int match = BeginNode("size", "int", &converter, false);
    // Without a stored size node, the caller's initial value is kept and checked below.
    if (match != kCheckedNotFound)
    {
        if (match == kCheckedNeedsConversion)
        {
            if (converter != nullptr)
                converter(&size, *this);
        }
        else
            ReadActiveValue(size);
        EndNode();
    }
    // The size node is closed again, so the top of the stack is the array, whose elements start
    // after the 4-byte count.
    int64_t dataStart = m_Positions.back().start + 4;
    if (size < 0 || static_cast<int64_t>(size) > static_cast<int64_t>(m_Cache.GetRangeEnd()) - dataStart)
    {
        m_Cache.MarkCorrupted();
        EndNode();
        return 0;
    }
    m_Arrays.push_back(CheckedReadArrayPosition{0, -1, INT_MAX});
    return 1;
}

void CheckedReadTransfer::EndArray()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    EndNode();
}

void CheckedReadTransfer::SetVersion(int version)
{
    if (!m_Positions.empty())
        m_Positions.back().expectedVersion = version;
}

bool CheckedReadTransfer::IsCurrentVersion() const
{
    // If a class sets version 2 and the stored node has version 1, this is false and
    // IsStoredVersionAtMost(1) is true. With no node open it counts as current, while the two
    // stored-version tests answer false.
    return m_Positions.empty() || GetActiveNode().version == m_Positions.back().expectedVersion;
}

bool CheckedReadTransfer::IsStoredVersion(int version) const
{
    return !m_Positions.empty() && GetActiveNode().version == version;
}

bool CheckedReadTransfer::IsStoredVersionAtMost(int version) const
{
    return !m_Positions.empty() && GetActiveNode().version <= version;
}

void CheckedReadTransfer::TransferString(std::string& data)
{
    TransferArrayValue(data);
}

void CheckedReadTransfer::Transfer(SharedString& data, const char* name, int)
{
    int match = BeginNode(name, "string", nullptr, false);
    if (match == kCheckedNotFound)
        return;
    // A stored type other than "string" leaves the present text unchanged, but the node still has
    // to be closed.
    if (match != kCheckedNeedsConversion)
    {
        std::string text = data.c_str();
        TransferString(text);
        data.Assign(text.c_str(), NameLabel(m_MemoryLabel));
    }
    EndNode();
}

void CheckedReadTransfer::TransferTypelessData(std::vector<uint8_t>& data, const char* name, int)
{
    int32_t size = 0;
    if (!BeginArray(name, "TypelessData", size))
        return;
    data.resize(static_cast<size_t>(size));
    // Reads all the bytes in one block, starting just after the count.
    if (size != 0)
        m_Cache.ReadAt(data.data(), static_cast<size_t>(m_Positions.back().start + 4), data.size());
    EndArray();
}

// ---- converters ----

namespace
{
struct StringPairLess
{
    // Keys are compared by their text, not by address, so equal names from different places match.
    // The tables store only the pointers, so registered names must outlive them.
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        int c = std::strcmp(a.first, b.first);
        return c != 0 ? c < 0 : std::strcmp(a.second, b.second) < 0;
    }
};
struct StringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<std::pair<const char*, const char*>, ConversionFunction, StringPairLess> ConverterTable;
typedef std::map<std::pair<const char*, const char*>, std::set<const char*, StringLess>, StringPairLess> RenamedFieldTable;

ConverterTable* s_Converters;
RenamedFieldTable* s_RenamedFields;

// The stored integer at its own width, widened by its signedness ("bool" as unsigned).
uint64_t ReadStoredInteger(CheckedReadTransfer& t)
{
    const std::string& type = t.GetActiveNode().type;
    if (type == "UInt64" || type == "SInt64")
    {
        uint64_t v;
        t.ReadActiveValue(v);
        return v;
    }
    if (type == "int")
    {
        int32_t v;
        t.ReadActiveValue(v);
        // Sign extension keeps negative values intact: a stored -1 becomes 64 one bits, and
        // narrowing that to any signed type gives -1 again.
        return static_cast<uint64_t>(static_cast<int64_t>(v));
    }
    if (type == "unsigned int")
    {
        uint32_t v;
        t.ReadActiveValue(v);
        return v;
    }
    if (type == "SInt16")
    {
        int16_t v;
        t.ReadActiveValue(v);
        return static_cast<uint64_t>(static_cast<int64_t>(v));
    }
    if (type == "UInt16")
    {
        uint16_t v;
        t.ReadActiveValue(v);
        return v;
    }
    if (type == "SInt8")
    {
        int8_t v;
        t.ReadActiveValue(v);
        return static_cast<uint64_t>(static_cast<int64_t>(v));
    }
    // Reached for "UInt8" and "bool", and for any other type name not tested above.
    uint8_t v;
    t.ReadActiveValue(v);
    return v;
}

template<class D>
bool ConvertInteger(void* destination, CheckedReadTransfer& t)
{
    uint64_t v = ReadStoredInteger(t);
    D out;
    if constexpr (std::is_same_v<D, bool>)
        out = v != 0;
    else
        out = static_cast<D>(v);
    std::memcpy(destination, &out, sizeof(D));
    return true;
}

bool ConvertIntToFloat(void* destination, CheckedReadTransfer& t)
{
    // Reads an int without testing the stored type, so it may be registered only for sources
    // stored as "int".
    int32_t v;
    t.ReadActiveValue(v);
    float out = static_cast<float>(v);
    std::memcpy(destination, &out, sizeof(out));
    return true;
}

bool ConvertFloatToDouble(void* destination, CheckedReadTransfer& t)
{
    float v;
    t.ReadActiveValue(v);
    double out = v;
    std::memcpy(destination, &out, sizeof(out));
    return true;
}

bool ConvertDoubleToFloat(void* destination, CheckedReadTransfer& t)
{
    double v;
    t.ReadActiveValue(v);
    float out = static_cast<float>(v);
    std::memcpy(destination, &out, sizeof(out));
    return true;
}

void StartSerialization(void*)
{
    CheckedReadTransfer::RegisterPrimitiveConverters();
}

void CleanupSerialization(void*)
{
    CheckedReadTransfer::ClearConverters();
    ClearRenamedFields();
}

// Constructing this static object hands both hooks to the registrar, so no explicit call is needed
// here.
InitCleanupRegistrar s_SerializationRegistrar(&StartSerialization, &CleanupSerialization);
}  // namespace

void CheckedReadTransfer::RegisterConverter(const char* storedType, const char* expectedType, ConversionFunction function)
{
    // Created on first use. The pointer is null before any constructor of a static object runs, so
    // registration also works from such constructors. Registering a pair again replaces its
    // function.
    if (s_Converters == nullptr)
        s_Converters = new ConverterTable();
    (*s_Converters)[std::make_pair(storedType, expectedType)] = function;
}

ConversionFunction CheckedReadTransfer::FindConverter(const char* storedType, const char* expectedType)
{
    if (s_Converters == nullptr)
        return nullptr;
    ConverterTable::const_iterator it = s_Converters->find(std::make_pair(storedType, expectedType));
    return it != s_Converters->end() ? it->second : nullptr;
}

void CheckedReadTransfer::ClearConverters()
{
    delete s_Converters;
    s_Converters = nullptr;
}

void CheckedReadTransfer::RegisterPrimitiveConverters()
{
    static const char* const kIntegral[] = {"UInt64", "SInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "bool"};
    // Must stay in the same order as kIntegral, because both arrays are read with one index below.
    static const ConversionFunction kToIntegral[] = {
        &ConvertInteger<uint64_t>, &ConvertInteger<int64_t>, &ConvertInteger<int32_t>, &ConvertInteger<uint32_t>, &ConvertInteger<uint16_t>,
        &ConvertInteger<int16_t>,  &ConvertInteger<uint8_t>, &ConvertInteger<int8_t>,  &ConvertInteger<bool>,
    };
    static const char* const kIntegralSources[] = {"int", "UInt64", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "bool"};
    RegisterConverter("float", "double", &ConvertFloatToDouble);
    RegisterConverter("double", "float", &ConvertDoubleToFloat);
    RegisterConverter("int", "float", &ConvertIntToFloat);
    for (const char* source : kIntegralSources)
    {
        for (size_t i = 0; i < sizeof(kIntegral) / sizeof(kIntegral[0]); ++i)
            RegisterConverter(source, kIntegral[i], kToIntegral[i]);
    }
}

// Keyed by the new name with a set of old ones, so a field may have been renamed more than once.
// After registering ("Foo", "m_Old", "m_New"), a lookup of "m_New" inside a node expected as "Foo"
// also accepts a stored "m_Old".
void RegisterRenamedField(const char* typeName, const char* oldFieldName, const char* newFieldName)
{
    if (s_RenamedFields == nullptr)
        s_RenamedFields = new RenamedFieldTable();
    (*s_RenamedFields)[std::make_pair(typeName, newFieldName)].insert(oldFieldName);
}

bool IsRenamedField(const char* typeName, const char* fieldName, const char* storedName)
{
    if (s_RenamedFields == nullptr || typeName == nullptr)
        return false;
    RenamedFieldTable::const_iterator it = s_RenamedFields->find(std::make_pair(typeName, fieldName));
    return it != s_RenamedFields->end() && it->second.count(storedName) != 0;
}

void ClearRenamedFields()
{
    delete s_RenamedFields;
    // Back to null, so lookups find nothing and a later registration builds a new table.
    s_RenamedFields = nullptr;
}
