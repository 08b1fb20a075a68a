// Every engine class over stored data: the bytes are opened as a serialized file, and each object
// it lists whose class this build makes is read three ways (as the persistent manager reads it,
// then through the checked reader against its stored tree, then through the streamed reader of
// the file's byte order), checked for consistency and written again. Whatever the bytes say, the
// readers stay inside them and the objects stay usable.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Fuzz/Common/FuzzObjectModel.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/MemoryStreams.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileRead.h"
#include "Runtime/BaseClasses/TransferStreams.h"

namespace
{
Object* ProduceForReading(int32_t classID)
{
    const ClassInfo* info = Object::GetClassInfo(classID);
    if (info == nullptr || info->factory == nullptr)
        return nullptr;
    return Object::Produce(classID, 0, kMemBaseObject, kCreateObjectFromNonMainThread);
}

// What the object holds after a read: its consistency check, then a write of every field.
void UseReadObject(Object& object)
{
    object.CheckConsistency();
    std::vector<uint8_t> written;
    WriteObjectToVector(object, written, 0);
}

void ReadEveryWay(SerializedFile& file, const ObjectEntry& entry)
{
    if (Object* object = ProduceForReading(entry.classID))
    {
        ReadObject(file, entry.pathID, 1, true, nullptr, nullptr, *object);
        object->PrepareAfterLoad();
        UseReadObject(*object);
        DestroyObjectLowLevel(object);
    }
    const size_t position = size_t(file.GetStartOffset()) + entry.byteStart;
    const unsigned flags = kTransferSerializedFile | (file.IsSwapped() ? unsigned(kTransferSwapBytes) : 0u);
    const TypeTree* stored = file.GetStoredTypeTree(entry.pathID);
    if (stored != nullptr && !stored->IsEmpty())
    {
        if (Object* object = ProduceForReading(entry.classID))
        {
            CheckedReadTransfer transfer(flags, object->GetMemoryLabel());
            transfer.GetCache().InitRead(*file.GetReader(), position, entry.byteSize);
            object->ResetToDefaults();
            ReadObjectChecked(*object, transfer, TypeTreeCursor{stored, 0}, position, entry.byteSize, flags);
            transfer.GetCache().End();
            UseReadObject(*object);
            DestroyObjectLowLevel(object);
        }
    }
    if (Object* object = ProduceForReading(entry.classID))
    {
        if (file.IsSwapped())
        {
            StreamedReadSwappedTransfer transfer(flags, object->GetMemoryLabel());
            transfer.GetCache().InitRead(*file.GetReader(), position, entry.byteSize);
            object->TransferStreamedReadSwapped(transfer);
            transfer.GetCache().End();
        }
        else
        {
            StreamedReadTransfer transfer(flags, object->GetMemoryLabel());
            transfer.GetCache().InitRead(*file.GetReader(), position, entry.byteSize);
            object->TransferStreamedRead(transfer);
            transfer.GetCache().End();
        }
        UseReadObject(*object);
        DestroyObjectLowLevel(object);
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartObjectModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SerializedFile* file = new SerializedFile();
    std::unique_ptr<CacheReaderBase> source(new MemoryCacheReader(data, size, 4096));
    if (file->OpenFromReader(std::move(source), ResourceImageSlots(), 0) == kSerializedFileOpened)
    {
        for (const ObjectEntry& entry : file->GetObjects())
            ReadEveryWay(*file, entry);
    }
    file->Release();
    return 0;
}
