#include "Runtime/Networking/NetworkingScriptApi.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkUtility.h"

namespace NetworkingScriptApi
{
// A disconnected manager's peer is inactive; without a manager there is no peer at all.
int32_t OwnPlayerIndex()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerID() : -1;
}

std::string PlayerIPAddress(int32_t player)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerIPAddress(player) : std::string();
}

int32_t PlayerPort(int32_t player)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerPort(player) : 0;
}

std::string PlayerGUID(int32_t player)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerGUID(player) : std::string("0");
}

std::string ExternalIP()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetExternalIP() : std::string("0.0.0.0");
}

int32_t ExternalPort()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetExternalPort() : 0;
}

int32_t LocalPort()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetLocalPort() : 0;
}

std::string LocalGUID()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetLocalGUID() : std::string("0");
}

std::string LocalIP()
{
    return GetLocalIP();
}

// Without a manager, as a disconnected one's empty allocator answers: scene IDs the server's
// (player 0), allocated IDs nobody's.
int32_t ViewIDOwner(const NetworkViewID& id)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return id.IsSceneID() ? 0 : -1;
    return manager->GetViewIDOwner(id);
}

bool IsViewIDMine(const NetworkViewID& id)
{
    return ViewIDOwner(id) == OwnPlayerIndex();
}

Object* FindNetworkView(const NetworkViewID& id)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    if (const NetworkViewEntry* view = manager != nullptr ? manager->ViewIDToNetworkView(id) : nullptr)
        if (Object* object = Object::IDToPointer(view->GetViewInstanceID()))
            return object;
    ErrorString(("View ID " + id.ToString() + " not found during lookup. Strange behaviour may occur").c_str());
    return nullptr;
}
}

// Among the synchronised and non-synchronised views, the first of that ID.
NetworkViewEntry* NetworkManager::ViewIDToNetworkView(const NetworkViewID& id) const
{
    for (NetworkViewEntry* view : m_SynchronisedViews)
        if (view->GetViewID() == id)
            return view;
    for (NetworkViewEntry* view : m_NonSynchronisedViews)
        if (view->GetViewID() == id)
            return view;
    return nullptr;
}
