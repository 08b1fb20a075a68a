// The networking probe's internal calls: the messages and what the network manager says about
// the players they name, printed as probe lines.
#include <cstdint>
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Networking/NetworkManager.h"

namespace
{
const char* const kNetProbeMessages[] = {"OnServerInitialized", "OnPlayerConnected", "OnPlayerDisconnected", "OnDisconnectedFromServer",
                                         "OnFailedToConnect"};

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

void RegisterNetProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.NetProbe::PrintPlayer", ScriptTests_NetProbe_PrintPlayer, &NetProbe_PrintPlayer);
    ScriptingAddInternalCall("ScriptTests.NetProbe::PrintCode", ScriptTests_NetProbe_PrintCode, &NetProbe_PrintCode);
    ScriptingAddInternalCall("ScriptTests.NetProbe::PrintConnected", ScriptTests_NetProbe_PrintConnected, &NetProbe_PrintConnected);
}

EngineCallRegistrar s_NetProbeCalls(&RegisterNetProbeCalls);
}  // namespace
