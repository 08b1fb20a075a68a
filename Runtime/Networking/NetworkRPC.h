#pragma once

// Remote procedure calls on the receiving side: the call as it arrived, the unpacking of its
// arguments (into an arena released after the call) and what networking asks of the script host,
// which fills NetworkScriptHooks at start-up (scripts live above this module).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Network/NetworkTypes.h"
#include "Runtime/Networking/NetworkViewID.h"

namespace RakNet
{
class BitStream;
}
namespace Palvo
{
class Component;
}
class DeltaBitPacker;
struct NetworkMessageInfo;

// One arriving call: the payload is read from `argumentOffset` (bits).
struct RPCCall
{
    const char* name = "";
    RakNet::BitStream* payload = nullptr;
    size_t argumentOffset = 0;
    RakNet::SystemAddress sender;
    NetworkViewID viewID;
    // The caller's milliseconds.
    RakNet::RakNetTime timestamp = 0;
    int32_t senderPlayer = -1;
    int32_t viewInstanceID = 0;
};

// Blocks of 16-byte alignment, each at least as large as asked, carved from storage of its own
// first and from heap chunks beyond it; all released together.
class RPCArena
{
public:
    RPCArena() = default;
    RPCArena(const RPCArena&) = delete;
    RPCArena& operator=(const RPCArena&) = delete;
    ~RPCArena() { Release(); }

    void* Allocate(size_t size);
    void Release();
    // What was handed out, rounded to whole blocks.
    size_t GetBytesAllocated() const { return m_Bytes; }

private:
    struct Free
    {
        void operator()(void* block) const;
    };
    static constexpr size_t kInlineBytes = 256;
    alignas(16) unsigned char m_Inline[kInlineBytes];
    size_t m_InlineUsed = 0;
    std::vector<std::unique_ptr<void, Free>> m_Chunks;
    size_t m_Bytes = 0;
};

// The parameter types an RPC method may declare.
enum class RPCParameterKind : uint8_t
{
    kBool,
    kInt,
    kFloat,
    kString,
    kNetworkPlayer,
    kViewID,
    kVector3,
    kQuaternion,
    kMessageInfo,
    kBoolArray,
    kByteArray,
    kIntArray,
    kFloatArray,
    kPlayerArray,
    kViewIDArray,
    kVector3Array,
    kQuaternionArray,
    kUnsupported,
};

// One unpacked argument in the arena: a scalar's value (bool one byte; int, float, player 4;
// view ID three u32; Vector3 three floats; Quaternion four; message info a NetworkMessageInfo);
// a string's bytes (null: a null string) and length; an array's elements and count.
struct RPCArgument
{
    RPCParameterKind kind = RPCParameterKind::kUnsupported;
    void* data = nullptr;
    int32_t count = 0;
};

// An array element's size in the payload; 0 for a kind that is not an array.
size_t RPCArrayElementSize(RPCParameterKind kind);

// Reads one argument per parameter, in order, without delta. False (a mismatch) for an
// unsupported kind or a payload that ends early; an array's count is bounded by the bytes left
// before anything is allocated.
bool UnpackRPCArguments(const RPCParameterKind* kinds, size_t count, const RPCCall& call, RPCArena& arena, RPCArgument* arguments);

enum class RPCInvokeResult
{
    kCompleted,
    // The script has no such method; the next one is tried.
    kNotFound,
    kNoAttribute,
    kNoInstance,
    kMismatch,
    kThrew,
};

struct NetworkScriptHooks
{
    // The script host's hook for the names of methods carrying the "RPC" attribute.
    void (*setRPCNameHook)(void (*hook)(const char* name)) = nullptr;
    // OnSerializeNetworkView of a script behaviour with the packer; false when it has none.
    bool (*serializeNetworkView)(Palvo::Component& behaviour, DeltaBitPacker& packer, const NetworkMessageInfo& info) = nullptr;
    // The named RPC method of a script behaviour; `className` names its class for errors.
    RPCInvokeResult (*invokeRPC)(Palvo::Component& behaviour, const RPCCall& call, std::string& className) = nullptr;
    // OnNetworkInstantiate, with an empty payload: kNotFound without it, kNoInstance without a
    // script instance.
    RPCInvokeResult (*invokeNetworkInstantiate)(Palvo::Component& behaviour, const RPCCall& call) = nullptr;
    // The script-side destroy.
    void (*destroyFromScript)(int32_t instanceID, float delay) = nullptr;
};

NetworkScriptHooks& GetNetworkScriptHooks();
// The hook network views install for RPC method names: registered with the manager's peer (kept
// until a manager exists).
void NetworkRegisterRPCName(const char* name);
