/*
 * Clones an object, or its game object with everything below it, in stages that share one table of
 * source and clone IDs. The hierarchy is built first without waking anything. The table is then
 * sorted, the remaining objects' fields go through a stream into their clones, and the references
 * just read are redirected through the table. Sorting must come before the first redirect, because
 * the look-up is a binary search. CloneObject leaves the clones unwoken; the two callers here set
 * the name and any placement and then wake the whole set together.
 */
#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr unsigned kCloneTransferFlags = kTransferNoGameObjectLinks;
constexpr unsigned kCloneReadFlags = kTransferNoGameObjectLinks | (1u << 28);

// Maps every reference through the clone table.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    // Keeps only a reference, so the table must outlive the functor and must be sorted before the
    // first reference is mapped.
    explicit RemapFunctorTempRemapTable(const CloneTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override { return m_Table.Remap(instanceID); }

private:
    const CloneTable& m_Table;
};

Object* ProduceLike(const Object& source)
{
    // The caller holds the registry lock.
    return Object::Produce(source.GetClassIDFromHeader(), 0, source.GetMemoryLabel(), kCreateObjectDefaultNoLock);
}

// Recurses into the children, so one call covers the game object and everything below it. Pairs
// are appended in visiting order, so Remap gives no reliable answer until the table has been
// sorted.
Palvo::GameObject* CloneGameObjectHierarchy(Palvo::GameObject& source, CloneTable& table)
{
    Palvo::GameObject* clone = static_cast<Palvo::GameObject*>(ProduceLike(source));
    table.Append(source.GetInstanceID(), clone->GetInstanceID());
    source.CopyStateTo(*clone);
    for (int i = 0; i < source.GetComponentCount(); ++i)
    {
        Palvo::Component* component = source.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        // A component that cannot be produced gets no pair, so references to it keep pointing at
        // the source component.
        Object* produced = ProduceLike(*component);
        if (produced == nullptr)
            continue;
        // Listed without waking: the clone is populated first and woken with the others.
        clone->AddTransformInternal(static_cast<Palvo::Component*>(produced));
        table.Append(component->GetInstanceID(), produced->GetInstanceID());
    }

    Transform* sourceTransform = GetTransformOf(source);
    Transform* cloneTransform = GetTransformOf(*clone);
    if (sourceTransform != nullptr && cloneTransform != nullptr)
    {
        cloneTransform->CopyLocalTRS(*sourceTransform);
        // A rect transform's layout values travel with it.
        if (sourceTransform->GetClassIDFromHeader() == UI::RectTransform::kClassID && cloneTransform->GetClassIDFromHeader() == UI::RectTransform::kClassID)
        {
            auto& from = *static_cast<UI::RectTransform*>(sourceTransform);
            auto& to = *static_cast<UI::RectTransform*>(cloneTransform);
            to.SetAnchorMin(from.GetAnchorMin());
            to.SetAnchorMax(from.GetAnchorMax());
            to.SetPivot(from.GetPivot());
            to.SetSizeDelta(from.GetSizeDelta());
            to.SetAnchoredPosition(from.GetAnchoredPosition());
        }
        for (int i = 0; i < sourceTransform->GetChildCount(); ++i)
        {
            Palvo::GameObject* child = sourceTransform->GetChild(i).GetGameObjectPtr();
            if (child == nullptr)
                continue;
            // The recursion has already copied the child's local values, and the flags keep them,
            // so the child sits under its new parent as the source sits under its own. Only child
            // clones are attached here; the top clone is given no parent.
            Palvo::GameObject* childClone = CloneGameObjectHierarchy(*child, table);
            if (Transform* childTransform = GetTransformOf(*childClone))
                childTransform->SetParent(cloneTransform, kKeepLocalValues | kNoParentMessages);
        }
    }
    return clone;
}

// Queues all the clones before the first one wakes. A clone whose ID no longer resolves is left
// out.
void RunAfterLoadStep(const CloneTable& table)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(table.GetPairs().size());
    for (const ClonePair& pair : table.GetPairs())
    {
        if (Object* clone = Object::IDToPointer(pair.clone))
        {
            clone->SetHideFlags(0);
            queue.Add(*clone);
        }
    }
    queue.AwakeAll(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Writes the source's fields into the stream from its start and reads them into the clone.
void CopyThroughStream(Object& from, Object& to, BlockMemoryCacheWriter& stream)
{
    {
        // The inner scope completes the writer before the length is taken, so the reader below
        // gets exactly the bytes this object wrote.
        StreamedWriteTransfer writer(kCloneTransferFlags);
        writer.GetCache().InitWrite(stream);
        from.TransferStreamedWrite(writer);
        writer.GetCache().CompleteWriting();
    }
    const size_t size = stream.GetFileLength();
    MemoryCacherReadBlocks blocks(stream.GetBlocks(), static_cast<int32_t>(size), BlockMemoryCacheWriter::kBlockSize);
    StreamedReadTransfer reader(kCloneReadFlags, to.GetMemoryLabel());
    reader.GetCache().InitRead(blocks, 0, size);
    to.TransferStreamedRead(reader);
}

// Cloning a clone adds the suffix again: "Crate" gives "Crate(Clone)", and that gives
// "Crate(Clone)(Clone)".
void AppendCloneToName(Object& clone)
{
    const std::string name = std::string(clone.GetName()) + "(Clone)";
    clone.SetName(name.c_str());
}
}

void CloneTable::Sort()
{
    std::sort(m_Pairs.begin(), m_Pairs.end(), [](const ClonePair& a, const ClonePair& b) { return a.source < b.source; });
}

// With sources 10 and 14 in the table, a look-up of 12 stops at 14, finds it unequal and returns
// 12 unchanged.
int32_t CloneTable::Remap(int32_t source) const
{
    std::vector<ClonePair>::const_iterator it = std::lower_bound(
        m_Pairs.begin(), m_Pairs.end(), source, [](const ClonePair& p, int32_t id) { return p.source < id; });
    return it != m_Pairs.end() && it->source == source ? it->clone : source;
}

Object* CloneObject(Object& source, CloneTable& table)
{
    // A component is cloned through its game object; one that has no game object leaves root null
    // and is cloned alone, like any other object.
    Palvo::GameObject* root = nullptr;
    if (source.GetClassIDFromHeader() == Palvo::GameObject::kClassID)
        root = static_cast<Palvo::GameObject*>(&source);
    else if (source.IsDerivedFromClassID(Palvo::Component::kClassID))
        root = static_cast<Palvo::Component&>(source).GetGameObjectPtr();

    {
        // ProduceLike creates objects without taking the lock itself, so the lock has to span the
        // whole build. It is released before any fields are copied.
        ObjectRegistryLock lock;
        if (root != nullptr)
            CloneGameObjectHierarchy(*root, table);
        else if (Object* clone = ProduceLike(source))
            table.Append(source.GetInstanceID(), clone->GetInstanceID());
    }
    table.Sort();

    // One stream of blocks serves every object of the set.
    BlockMemoryCacheWriter stream(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    RemapTransfer remap(kCloneTransferFlags, true, &functor);
    for (const ClonePair& pair : table.GetPairs())
    {
        Object* from = Object::IDToPointer(pair.source);
        Object* to = Object::IDToPointer(pair.clone);
        if (from == nullptr || to == nullptr)
            continue;
        // Game objects and transforms were copied while the hierarchy was built.
        if (from->GetClassIDFromHeader() == Palvo::GameObject::kClassID || from->IsDerivedFromClassID(Transform::kClassID))
            continue;
        CopyThroughStream(*from, *to, stream);
        // The fields just read still hold the source's references, so the remap has to follow each
        // read.
        to->TransferRemap(remap);
    }
    // A script's reference to another script of the copy finds that one's instance only once it is
    // made, so scripts read their fields again after every instance exists.
    static const int32_t scriptClassID = Object::GetClassIDByName("MonoBehaviour");
    for (const ClonePair& pair : table.GetPairs())
    {
        Object* from = Object::IDToPointer(pair.source);
        Object* to = Object::IDToPointer(pair.clone);
        if (from == nullptr || to == nullptr || scriptClassID < 0 || from->GetClassIDFromHeader() != scriptClassID)
            continue;
        // This second read overwrites the redirected references with the source's again, which is
        // why the remap is repeated after it.
        CopyThroughStream(*from, *to, stream);
        to->TransferRemap(remap);
    }
    // For a component source the result is the matching component, not its game object: with pairs
    // 100 to -10 and 120 to -12, cloning component 120 returns object -12. An ID that maps to
    // itself means no clone was made.
    const int32_t cloneID = table.Remap(source.GetInstanceID());
    return cloneID != source.GetInstanceID() ? Object::IDToPointer(cloneID) : nullptr;
}

Object* CloneObjectAndRename(Object& source)
{
    CloneTable table;
    Object* clone = CloneObject(source, table);
    if (clone == nullptr)
        return nullptr;
    AppendCloneToName(*clone);
    RunAfterLoadStep(table);
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneTable table;
    Object* clone = CloneObject(source, table);
    if (clone == nullptr)
        return nullptr;
    AppendCloneToName(*clone);
    Palvo::GameObject* go = nullptr;
    if (clone->GetClassIDFromHeader() == Palvo::GameObject::kClassID)
        go = static_cast<Palvo::GameObject*>(clone);
    else if (clone->IsDerivedFromClassID(Palvo::Component::kClassID))
        go = static_cast<Palvo::Component*>(clone)->GetGameObjectPtr();
    // Placed before the after-load step, so the clones wake at their final position. A clone
    // without a transform skips the placement.
    if (Transform* t = go != nullptr ? GetTransformOf(*go) : nullptr)
    {
        if (t->IsDerivedFrom<UI::RectTransform>())
            t->OnAfterLoad(kDefaultAwakeFromLoad);
        t->SetWorldPosition(position);
        t->SetWorldRotation(rotation);
    }
    RunAfterLoadStep(table);
    return clone;
}
