// The networking probe's internal calls: the messages and what the network manager says about
// the players they name, printed as probe lines.
#include <cstdint>
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const char* const kNetProbeMessages[] = {"OnServerInitialized", "OnPlayerConnected", "OnPlayerDisconnected", "OnDisconnectedFromServer",
                                         "OnFailedToConnect", "OnMasterServerEvent"};

void EmitNetProbe(const std::string& text)
{
    ProbeLines().push_back("NetProbe " + text);
    std::printf("probe: NetProbe %s\n", text.c_str());
    std::fflush(stdout);
}

const char* NetProbeMessageName(int32_t message)
{
    return message >= 0 && message < static_cast<int32_t>(std::size(kNetProbeMessages)) ? kNetProbeMessages[message] : "?";
}

// "OnPlayerConnected 1, guid set True"; the others name the player only.
void NetProbe_PrintPlayer(int32_t message, PalvoEngine_NetworkPlayer player)
{
    std::string text = std::string(NetProbeMessageName(message)) + " " + std::to_string(player.index);
    if (message == 1)
    {
        const NetworkManager* manager = GetNetworkManagerPtr();
        const std::string guid = manager != nullptr ? manager->GetPlayerGUID(player.index) : std::string("0");
        text += std::string(", guid set ") + (guid != "0" && !guid.empty() ? "True" : "False");
    }
    EmitNetProbe(text);
}

void NetProbe_PrintCode(int32_t message, int32_t code)
{
    EmitNetProbe(std::string(NetProbeMessageName(message)) + " " + std::to_string(code));
}

// "OnConnectedToServer, player 1, server 127.0.0.1:25001": this system's player and the server.
void NetProbe_PrintConnected()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        EmitNetProbe("OnConnectedToServer without a network manager");
        return;
    }
    EmitNetProbe("OnConnectedToServer, player " + std::to_string(manager->GetPlayerID()) + ", server " + manager->GetPlayerIPAddress(-2) + ":" +
                 std::to_string(manager->GetPlayerPort(-2)));
}

// The behaviour's game object, or null.
Palvo::GameObject* GameObjectOf(void* managed)
{
    Object* object = ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(managed));
    Palvo::Component* component = object != nullptr ? dynamic_cast<Palvo::Component*>(object) : nullptr;
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

void NetBeacon_Step(ScriptTests_NetBeacon* beacon)
{
    Palvo::GameObject* go = GameObjectOf(beacon);
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    if (transform != nullptr)
        transform->SetLocalPosition(transform->GetLocalPosition() + Vector3f(0.25f, 0.0f, 0.0f));
}

// "NetBeacon rpc Echo hi 7 from 1"
void NetBeacon_PrintEcho(System_String* text, int32_t number, PalvoEngine_NetworkMessageInfo info)
{
    const std::string utf8 = text != nullptr ? ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(text)) : std::string("null");
    const std::string line = "NetBeacon rpc Echo " + utf8 + " " + std::to_string(number) + " from " + std::to_string(info.m_Sender.index);
    ProbeLines().push_back(line);
    std::printf("probe: %s\n", line.c_str());
    std::fflush(stdout);
}

void EmitNetBall(const std::string& text)
{
    ProbeLines().push_back("NetBall " + text);
    std::printf("probe: NetBall %s\n", text.c_str());
    std::fflush(stdout);
}

// Every view's ID below the ball, depth first.
void AppendViewIDs(Transform& transform, std::string& text)
{
    Palvo::GameObject& go = transform.GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (go.GetComponentClassIDAtIndex(i) == NetworkView::kClassID)
            text += " " + static_cast<NetworkView&>(go.GetComponentAtIndex(i)).GetViewID().ToString();
    for (int i = 0; i < transform.GetChildCount(); ++i)
        AppendViewIDs(transform.GetChild(i), text);
}

// "NetBall instantiated NetBall(Clone) views AllocatedID: 50 AllocatedID: 51"
void NetBall_PrintInstantiated(ScriptTests_NetBall* ball)
{
    Palvo::GameObject* go = GameObjectOf(ball);
    if (go == nullptr)
        return;
    std::string text = std::string("instantiated ") + go->GetName() + " views";
    if (Transform* transform = static_cast<Transform*>(go->FindTransform()))
        AppendViewIDs(*transform, text);
    EmitNetBall(text);
}

void NetBall_PrintDestroyed(ScriptTests_NetBall* ball)
{
    if (Palvo::GameObject* go = GameObjectOf(ball))
        EmitNetBall(std::string("destroyed ") + go->GetName());
}

void RegisterNetProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.NetBeacon::Step", ScriptTests_NetBeacon_Step, &NetBeacon_Step);
    ScriptingAddInternalCall("ScriptTests.NetBeacon::PrintEcho", ScriptTests_NetBeacon_PrintEcho, &NetBeacon_PrintEcho);
    ScriptingAddInternalCall("ScriptTests.NetBall::PrintInstantiated", ScriptTests_NetBall_PrintInstantiated, &NetBall_PrintInstantiated);
    ScriptingAddInternalCall("ScriptTests.NetBall::PrintDestroyed", ScriptTests_NetBall_PrintDestroyed, &NetBall_PrintDestroyed);
    ScriptingAddInternalCall("ScriptTests.NetProbe::PrintPlayer", ScriptTests_NetProbe_PrintPlayer, &NetProbe_PrintPlayer);
    ScriptingAddInternalCall("ScriptTests.NetProbe::PrintCode", ScriptTests_NetProbe_PrintCode, &NetProbe_PrintCode);
    ScriptingAddInternalCall("ScriptTests.NetProbe::PrintConnected", ScriptTests_NetProbe_PrintConnected, &NetProbe_PrintConnected);
}

EngineCallRegistrar s_NetProbeCalls(&RegisterNetProbeCalls);
}  // namespace
