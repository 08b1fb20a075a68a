/*
 * Finds the Transfer functions registered for an object's class, runs them with a remapping,
 * writing or reading visitor, and implements the block stream behind the last two. Registration
 * fills a table indexed by class ID, and lookup climbs the base classes to a filled entry. A copy
 * must be written before it is read, and both passes must visit the same fields in the same order,
 * because the stream records no field names or types.
 */
#include "Runtime/GameCode/ReferenceTransfer.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"

namespace
{
// Constant-initialised: file initialisers of any module may register before this file's run.
ReferenceTransferFunctions s_Functions[kClassCount];
}

PALVO_REGISTER_REFERENCE_TRANSFER(NamedObject)
namespace Palvo
{
PALVO_REGISTER_REFERENCE_TRANSFER(Component)
}

void SetReferenceTransferFunctions(int32_t classID, const ReferenceTransferFunctions& functions)
{
    // IDs outside the table are ignored, and a second registration for a class replaces the first.
    if (classID >= 0 && classID < kClassCount)
        s_Functions[classID] = functions;
}

const ReferenceTransferFunctions* FindReferenceTransferFunctions(int32_t classID)
{
    for (int32_t id = classID; id >= 0 && id < kClassCount;)
    {
        // One pointer stands for the whole entry, as RegisterReferenceTransfer sets all three
        // together. An entry with a null remap is passed over in favour of a base.
        if (s_Functions[id].remap != nullptr)
            return &s_Functions[id];
        const ClassInfo* info = Object::GetClassInfo(id);
        if (info == nullptr || info->base == nullptr)
            break;
        id = info->base->classID;
    }
    return nullptr;
}

bool RemapObjectReferences(Object& object, ReferenceRemapVisitor& visitor)
{
    const ReferenceTransferFunctions* f = FindReferenceTransferFunctions(object.GetClassIDFromHeader());
    if (f == nullptr)
        return false;
    f->remap(object, visitor);
    return true;
}

bool WriteObjectFields(Object& object, CopyWriteVisitor& visitor)
{
    const ReferenceTransferFunctions* f = FindReferenceTransferFunctions(object.GetClassIDFromHeader());
    if (f == nullptr)
        return false;
    f->write(object, visitor);
    // Reads are checked against the size set here; until then a new stream has size 0 and refuses
    // to give any bytes back.
    visitor.Complete();
    return true;
}

bool ReadObjectFields(Object& object, CopyReadVisitor& visitor)
{
    const ReferenceTransferFunctions* f = FindReferenceTransferFunctions(object.GetClassIDFromHeader());
    if (f == nullptr)
        return false;
    f->read(object, visitor);
    return visitor.IsValid();
}

BlockMemoryStream::~BlockMemoryStream()
{
    for (uint8_t* block : m_Blocks)
        FreeLabelled(block, m_Label);
}

void BlockMemoryStream::Write(size_t position, const void* data, size_t size)
{
    const uint8_t* source = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        // Splits the range at block borders: 20 bytes at position 250 put 6 in block 0 and 14 at
        // the start of block 1.
        const size_t index = position / kBlockSize;
        while (m_Blocks.size() <= index)
            m_Blocks.push_back(static_cast<uint8_t*>(
                AllocateLabelled(kBlockSize, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__)));
        const size_t offset = position % kBlockSize;
        const size_t chunk = std::min(size, kBlockSize - offset);
        std::memcpy(m_Blocks[index] + offset, source, chunk);
        source += chunk;
        position += chunk;
        size -= chunk;
    }
}

bool BlockMemoryStream::Read(size_t position, void* data, size_t size) const
{
    // Testing position first keeps the subtraction from wrapping, and position + size is avoided
    // because it could overflow. The whole range is checked before copying, so a refused read
    // leaves the target untouched.
    if (position > m_Size || size > m_Size - position)
        return false;
    uint8_t* target = static_cast<uint8_t*>(data);
    while (size > 0)
    {
        const size_t offset = position % kBlockSize;
        const size_t chunk = std::min(size, kBlockSize - offset);
        std::memcpy(target, m_Blocks[position / kBlockSize] + offset, chunk);
        target += chunk;
        position += chunk;
        size -= chunk;
    }
    return true;
}

bool CopyReadVisitor::GetText(std::string& out)
{
    uint32_t length = 0;
    if (!Bytes(&length, sizeof(length)))
        return false;
    // Bounds the length before the resize, so a misread prefix cannot ask for a huge allocation.
    if (length > m_Stream.GetSize())
        return m_Valid = false;
    out.resize(length);
    return Bytes(out.data(), length);
}
