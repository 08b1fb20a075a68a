/*
 * Turns the payload of a remote call into typed arguments for a script function.
 * UnpackRPCArguments moves to the call's argument offset and has each parameter read in turn, as
 * its declared kind demands. The values are placed in an RPCArena, and each RPCArgument only
 * points into it, so the arguments are valid until the arena is released. The hooks, shared by the
 * whole process, are how the network manager reaches the script side.
 */
#include "Runtime/Networking/NetworkRPC.h"

#include <cstdlib>
#include <new>

#include "Platform/Network/BitStream.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Networking/DeltaBitPacker.h"
#include "Runtime/Networking/NetworkView.h"

NetworkScriptHooks& GetNetworkScriptHooks()
{
    static NetworkScriptHooks hooks;
    return hooks;
}

// The alignment has to match the one given to operator new in Allocate; a plain delete would be
// undefined.
void RPCArena::Free::operator()(void* block) const
{
    ::operator delete(block, std::align_val_t(16));
}

void* RPCArena::Allocate(size_t size)
{
    // Rounds up to a multiple of 16, which keeps each following block on a 16-byte step: 13
    // becomes 16 and 17 becomes 32. A size of zero still gets a block of its own.
    const size_t rounded = size == 0 ? 16 : (size + 15) & ~static_cast<size_t>(15);
    m_Bytes += rounded;
    // m_InlineUsed never exceeds kInlineBytes, so the subtraction cannot wrap. A request that does
    // not fit goes to the heap, and the inline space left over still serves smaller ones.
    if (rounded <= kInlineBytes - m_InlineUsed)
    {
        void* block = m_Inline + m_InlineUsed;
        m_InlineUsed += rounded;
        return block;
    }
    void* block = ::operator new(rounded, std::align_val_t(16));
    m_Chunks.emplace_back(block);
    return block;
}

void RPCArena::Release()
{
    m_Chunks.clear();
    m_InlineUsed = 0;
    m_Bytes = 0;
}

size_t RPCArrayElementSize(RPCParameterKind kind)
{
    switch (kind)
    {
        case RPCParameterKind::kBoolArray:
        case RPCParameterKind::kByteArray: return 1;
        case RPCParameterKind::kIntArray:
        case RPCParameterKind::kFloatArray:
        case RPCParameterKind::kPlayerArray: return 4;
        case RPCParameterKind::kViewIDArray:
        case RPCParameterKind::kVector3Array: return 12;
        case RPCParameterKind::kQuaternionArray: return 16;
        default: return 0;
    }
}

namespace
{
template<class T>
T* New(RPCArena& arena, RPCArgument& argument)
{
    // No destructor is ever run on these values, so T must not own anything.
    T* value = new (arena.Allocate(sizeof(T))) T();
    argument.data = value;
    return value;
}

bool UnpackOne(RPCParameterKind kind, DeltaBitPacker& packer, const RPCCall& call, RPCArena& arena, RPCArgument& argument)
{
    argument.kind = kind;
    switch (kind)
    {
        case RPCParameterKind::kBool: return packer.SerializeBool(*New<uint8_t>(arena, argument));
        case RPCParameterKind::kInt:
        case RPCParameterKind::kNetworkPlayer: return packer.SerializeInt(*New<int32_t>(arena, argument));
        case RPCParameterKind::kFloat: return packer.SerializeFloat(*New<float>(arena, argument), 0.0f);
        // Stored as three 32-bit words, the same 12 bytes that RPCArrayElementSize gives for an
        // element of a view ID array.
        case RPCParameterKind::kViewID:
        {
            uint32_t* words = static_cast<uint32_t*>(arena.Allocate(12));
            argument.data = words;
            NetworkViewID id;
            const bool ok = packer.SerializeViewID(id);
            words[0] = id.levelPrefix;
            words[1] = id.id;
            words[2] = id.type;
            return ok;
        }
        case RPCParameterKind::kVector3: return packer.SerializeVector3(*New<Vector3f>(arena, argument), 0.0f);
        case RPCParameterKind::kQuaternion: return packer.SerializeQuaternion(*New<Quaternionf>(arena, argument), 0.0f);
        case RPCParameterKind::kString:
        {
            std::string text;
            if (!packer.SerializeString(text))
            {
                argument.data = nullptr;
                argument.count = 0;
                return false;
            }
            char* bytes = static_cast<char*>(arena.Allocate(text.size() + 1));
            text.copy(bytes, text.size());
            // string::copy adds no terminator. The count leaves it out, so text that contains zero
            // bytes keeps its full length.
            bytes[text.size()] = 0;
            argument.data = bytes;
            argument.count = static_cast<int32_t>(text.size());
            return true;
        }
        case RPCParameterKind::kMessageInfo:
        {
            NetworkMessageInfo* info = New<NetworkMessageInfo>(arena, argument);
            // Filled from the call and not from the stream, so this parameter takes no payload
            // bits and may stand anywhere in the declaration.
            info->timestamp = static_cast<double>(call.timestamp) / 1000.0;
            info->sender = call.senderPlayer;
            info->viewID = call.viewID;
            return true;
        }
        default: break;
    }
    const size_t elementSize = RPCArrayElementSize(kind);
    if (elementSize == 0)
        return false;
    // The count is the peer's claim: it must fit in the bytes left before anything is made.
    int32_t count = 0;
    if (!packer.SerializeInt(count) || count < 0)
        return false;
    const size_t bytesLeft = packer.Stream().GetNumberOfUnreadBits() / 8;
    // Dividing avoids an overflow that multiplying could cause. With 30 bytes left and 12-byte
    // elements, two fit and a count of 3 is refused.
    if (static_cast<size_t>(count) > bytesLeft / elementSize)
        return false;
    const size_t length = static_cast<size_t>(count) * elementSize;
    uint8_t* bytes = static_cast<uint8_t*>(arena.Allocate(length));
    argument.data = bytes;
    argument.count = count;
    return packer.SerializeBytes(bytes, length);
}
}  // namespace

bool UnpackRPCArguments(const RPCParameterKind* kinds, size_t count, const RPCCall& call, RPCArena& arena, RPCArgument* arguments)
{
    if (call.payload == nullptr)
        return false;
    // Seeks anew each time, so several scripts can try the same call one after another. If it
    // fails midway, the arguments before the failure are already filled.
    call.payload->SetReadOffset(call.argumentOffset);
    DeltaBitPacker packer(*call.payload, true);
    for (size_t i = 0; i < count; ++i)
    {
        if (!UnpackOne(kinds[i], packer, call, arena, arguments[i]) || !packer.ReadOK())
            return false;
    }
    return true;
}
