/*
 * Loads one object out of a serialized file and tells whether its stored bytes were read whole.
 * ReadObject finds the entry, has the stored layout compared with the running class, and then
 * picks one of three readers: converting, byte-swapped or native order. The verdict is kept in the
 * type's layoutState, where -1 means not compared yet, and it steers the later objects of that
 * type. After the read, both the reader's failure flag and its end position are checked, and the
 * report functions turn a problem into an error message.
 */
#include "Runtime/Serialize/SerializedFileRead.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTreeStorage.h"

namespace
{
constexpr unsigned kGenerateForComparison = 0x2000;
constexpr unsigned kLoadingThreadReferences = 0x800000;
constexpr int kAllHideFlags = 0x3F;
ScriptBehaviourNameCallback s_ScriptBehaviourName = nullptr;
}

void SetScriptBehaviourNameCallback(ScriptBehaviourNameCallback callback)
{
    s_ScriptBehaviourName = callback;
}

void UpdateLayoutState(SerializedType& type, const TypeTree* generated)
{
    // A missing or empty tree on either side counts as different. The check stands here because
    // EqualTypeTrees calls two invalid cursors equal.
    const bool equal = type.storedTree != nullptr && generated != nullptr && !type.storedTree->IsEmpty() && !generated->IsEmpty() &&
                       EqualTypeTrees(TypeTreeCursor{type.storedTree.get(), 0}, TypeTreeCursor{generated, 0});
    type.layoutState = equal ? 0 : 1;
}

void ReportSizeMismatch(int32_t classID, uint32_t storedByteSize, int64_t bytesRead, Object& object)
{
    if (classID == kMonoBehaviourClassID)
    {
        std::string script("script unknown or not yet loaded");
        // Without a callback, or with an empty name from it, the fallback text stays. A script
        // named Door gives "probably Door?".
        const std::string name = s_ScriptBehaviourName != nullptr ? s_ScriptBehaviourName(object) : std::string();
        if (!name.empty())
        {
            script.assign("probably ");
            script.append(name);
            script.push_back('?');
        }
        LogSerializeError("A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but expected %d "
                          "bytes)\nDid you #ifdef PALVO_EDITOR a section of your serialized properties in any of your scripts?",
                          script.c_str(), static_cast<int>(bytesRead), static_cast<int>(storedByteSize));
        return;
    }
    LogSerializeError("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                      Object::GetClassNameByID(classID), static_cast<int>(bytesRead), static_cast<int>(storedByteSize));
}

// The stream's own message names only the file: this one adds the object, its class and where.
static void ReportReadPastObject(int64_t pathID, int32_t classID, const CacheReaderBase& source, size_t position, size_t byteSize, size_t failedAt)
{
    // The offset is shown relative to the object and held at 0, because the subtraction is
    // unsigned. A failure at 1050 in an object that starts at 1000 prints 50.
    LogSerializeError("The object %lld (class %s) of '%s' is damaged: a read at offset %zu of the object (%zu of the file) runs past "
                      "its %zu bytes.",
                      static_cast<long long>(pathID), Object::GetClassNameByID(classID), source.GetPathName().c_str(),
                      failedAt >= position ? failedAt - position : size_t(0), failedAt, byteSize);
}

bool ReadObject(SerializedFile& file, int64_t pathID, int mode, bool persistent, const TypeTree** storedTree, bool* converted,
                Object& object)
{
    // Set first, so the caller gets a defined answer even when the path ID is not found.
    if (converted != nullptr)
        *converted = false;
    const ObjectEntry* entry = file.FindObject(pathID);
    if (entry == nullptr)
        return false;
    SerializedType& type = file.GetOrCreateType(entry->typeID);
    const int32_t classID = object.GetClassID();

    // The result is stored on the type, so its further objects skip generating a tree. When the
    // object's class differs from the entry's typeID nothing is compared, and a state left at -1
    // counts as a mismatch below.
    if (file.HasTypeTrees() && classID == entry->typeID && type.layoutState == -1)
    {
        TypeTree generated;
        GenerateTypeTree(object, generated, file.GetOptions() | kGenerateForComparison);
        UpdateLayoutState(type, &generated);
    }

    unsigned flags = file.GetOptions() | (file.IsSwapped() ? (kTransferSwapBytes | kTransferSerializedFile) : kTransferSerializedFile);
    if (mode == 1)
        flags |= kLoadingThreadReferences;
    Object::SetIsPersistent(&object, persistent);

    const size_t position = size_t(file.GetStartOffset()) + entry->byteStart;
    const size_t byteSize = entry->byteSize;
    CacheReaderBase& source = *file.GetReader();
    bool whole = true;

    // Anything but 0 converts, -1 included. Without a usable stored tree there is nothing to
    // convert from, so such an object goes to a streamed reader even though its state may be 1.
    if (type.storedTree != nullptr && !type.storedTree->IsEmpty() && type.layoutState != 0)
    {
        CheckedReadTransfer transfer(flags, object.GetMemoryLabel());
        transfer.GetCache().InitRead(source, position, byteSize);
        // The converting reader can fill just what the stored tree has; members it lacks keep the
        // values set here.
        object.ResetToDefaults();
        ReadObjectChecked(object, transfer, TypeTreeCursor{type.storedTree.get(), 0}, position, byteSize, flags);
        whole = !transfer.GetCache().HasFailed();
        if (!whole)
            ReportReadPastObject(pathID, classID, source, position, byteSize, transfer.GetCache().GetFailurePosition());
        const int64_t bytesRead = int64_t(transfer.GetCache().End()) - int64_t(position);
        // A short read is accepted here: 96 of 100 stored bytes passes, while the streamed readers
        // below demand the exact count.
        if (bytesRead > int64_t(byteSize))
        {
            ReportSizeMismatch(classID, entry->byteSize, bytesRead, object);
            whole = false;
        }
        if (converted != nullptr)
            *converted = true;
    }
    else if (file.IsSwapped())
    {
        StreamedReadSwappedTransfer transfer(flags, object.GetMemoryLabel());
        transfer.GetCache().InitRead(source, position, byteSize);
        object.TransferStreamedReadSwapped(transfer);
        whole = !transfer.GetCache().HasFailed();
        if (!whole)
            ReportReadPastObject(pathID, classID, source, position, byteSize, transfer.GetCache().GetFailurePosition());
        const int64_t bytesRead = int64_t(transfer.GetCache().End()) - int64_t(position);
        // No tree guides this reader, so a count that is off in either direction shows that the
        // class and the data disagree.
        if (bytesRead != int64_t(byteSize))
        {
            ReportSizeMismatch(classID, entry->byteSize, bytesRead, object);
            whole = false;
        }
    }
    else
    {
        StreamedReadTransfer transfer(flags, object.GetMemoryLabel());
        transfer.GetCache().InitRead(source, position, byteSize);
        transfer.GetCache().SetImage(file.GetResourceImages());
        object.TransferStreamedRead(transfer);
        whole = !transfer.GetCache().HasFailed();
        if (!whole)
            ReportReadPastObject(pathID, classID, source, position, byteSize, transfer.GetCache().GetFailurePosition());
        const int64_t bytesRead = int64_t(transfer.GetCache().End()) - int64_t(position);
        if (bytesRead != int64_t(byteSize))
        {
            ReportSizeMismatch(classID, entry->byteSize, bytesRead, object);
            whole = false;
        }
    }

    if (storedTree != nullptr)
        *storedTree = type.storedTree.get();
    // The qualified call runs Object's own version, whatever a derived class may override.
    if ((file.GetOptions() & kSerializedFileBuiltinResources) != 0)
        object.Object::SetHideFlags(kAllHideFlags);
    return whole;
}

// Appends to what the list already holds. Entries whose class is unknown, or has no factory to
// create it, are left out.
void SerializedFile::ListLoadableObjects(std::vector<int64_t>& out) const
{
    out.reserve(out.size() + m_Objects.size());
    for (const ObjectEntry& entry : m_Objects)
    {
        const ClassInfo* info = Object::GetClassInfo(entry.classID);
        if (info != nullptr && info->factory != nullptr)
            out.push_back(entry.pathID);
    }
}
