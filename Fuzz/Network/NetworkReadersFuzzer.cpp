// The readers of what peers send inside messages, over any bytes. Byte 0 picks the reader:
// 0 a state message for a view observing a Transform (byte 1: bit 0 the mode, 1 or 2, bit 1 an
// initial state first, bit 2 the message's identifier 127 or 128); 1 RPC arguments (byte 1 the
// parameter count, that many kind bytes, then the payload); 2 an instantiation payload against a
// prefab of two views mapped from the GUID (1, 0, 0, 2). The payload is read from an exact heap
// copy so that a read past it is caught; no count a payload claims may allocate beyond it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Fuzz/Common/FuzzObjectModel.h"
#include "Platform/Network/BitStream.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkRPC.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Transform/Transform.h"

namespace
{
NetworkView* MakeView(const char* name)
{
    Palvo::GameObject* go = CreateGameObject(name, "Transform", "NetworkView", nullptr);
    NetworkView* view = static_cast<NetworkView*>(go->FindComponentOfExactClass(NetworkView::kClassID));
    view->SetObserved(go->FindTransform());
    return view;
}

void ReadState(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    NetworkView* view = MakeView("Beacon");
    view->SetStateSynchronization((data[0] & 1) != 0 ? 1 : 2);
    view->SetViewID(NetworkViewID::Scene(1));
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    std::memcpy(copy.get(), data + 1, size - 1);
    if ((data[0] & 2) != 0)
    {
        const uint8_t initial[40] = {};
        RakNet::BitStream stream(initial, sizeof(initial), false);
        view->UnpackState(stream, NetworkMessageInfo(), kInitialStateMsg);
    }
    RakNet::BitStream stream(copy.get(), size - 1, false);
    view->UnpackState(stream, NetworkMessageInfo(), (data[0] & 4) != 0 ? kInitialStateMsg : kStateUpdateMsg);
    if (stream.GetReadOffset() > stream.GetNumberOfBitsUsed())
        __builtin_trap();
    DestroyObjectImmediate(view->GetGameObjectPtr());
}

void ReadArguments(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const size_t count = std::min<size_t>(data[0] % 11, size - 1);
    std::vector<RPCParameterKind> kinds(count);
    for (size_t i = 0; i < count; ++i)
        kinds[i] = static_cast<RPCParameterKind>(data[1 + i] % (static_cast<int>(RPCParameterKind::kUnsupported) + 1));
    const size_t length = size - 1 - count;
    std::unique_ptr<uint8_t[]> copy(new uint8_t[length == 0 ? 1 : length]);
    std::memcpy(copy.get(), data + 1 + count, length);
    RakNet::BitStream payload(copy.get(), length, false);
    RPCCall call;
    call.payload = &payload;
    RPCArena arena;
    std::vector<RPCArgument> arguments(count);
    UnpackRPCArguments(kinds.data(), count, call, arena, arguments.data());
    // Whatever was made fits in the payload: the blocks beyond it are the fixed-size values.
    if (arena.GetBytesAllocated() > length + 64 * (count + 1))
        __builtin_trap();
    if (payload.GetReadOffset() > payload.GetNumberOfBitsUsed())
        __builtin_trap();
}

void ReadInstantiation(NetworkManager& manager, const uint8_t* data, size_t size)
{
    Palvo::GameObject* prefab = CreateGameObject("NetBall", "Transform", "NetworkView", nullptr);
    Palvo::GameObject* child = CreateGameObject("Shell", "Transform", "NetworkView", nullptr);
    static_cast<Transform*>(child->FindTransform())->SetParent(static_cast<Transform*>(prefab->FindTransform()));
    NetworkPrefabGUID guid;
    guid.data[0] = 1;
    guid.data[3] = 2;
    manager.GetAssetToPrefabForWrite().clear();
    manager.GetAssetToPrefabForWrite().push_back({guid, PPtr<Palvo::GameObject>(prefab)});
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    std::memcpy(copy.get(), data, size);
    RakNet::BitStream payload(copy.get(), size, false);
    const size_t views = manager.GetViewCount();
    Palvo::GameObject* clone = manager.InstantiateFromStream(payload, RakNet::kUnassignedSystemAddress, 0);
    if (payload.GetReadOffset() > payload.GetNumberOfBitsUsed())
        __builtin_trap();
    if (clone == nullptr && manager.GetViewCount() != views)
        __builtin_trap();
    if (clone != nullptr)
        DestroyObjectImmediate(clone);
    manager.GetAssetToPrefabForWrite().clear();
    DestroyObjectImmediate(prefab);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartObjectModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    NetworkManager* manager = NewObjectWithInstanceID<NetworkManager>(kMemBaseObject);
    manager->ResetToDefaults();
    SetManagerByIndex(kNetworkManager, manager);
    switch (data[0] % 3)
    {
        case 0: ReadState(data + 1, size - 1); break;
        case 1: ReadArguments(data + 1, size - 1); break;
        default: ReadInstantiation(*manager, data + 1, size - 1); break;
    }
    SetManagerByIndex(kNetworkManager, nullptr);
    DestroyObjectLowLevel(manager);
    return 0;
}
