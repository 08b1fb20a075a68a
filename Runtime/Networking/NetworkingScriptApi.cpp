#include "Runtime/Networking/NetworkingScriptApi.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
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
namespace
{
size_t HashViewID(const NetworkViewID& id)
{
    uint64_t h = (static_cast<uint64_t>(id.id) << 32) ^ (static_cast<uint64_t>(id.levelPrefix) << 8) ^ id.type;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32);
}

// The first few state messages of an update search the lists; an index pays from there on.
constexpr int kLinearStateLookups = 8;
}  // namespace

void NetworkManager::BuildViewIndex()
{
    const size_t count = m_SynchronisedViews.size() + m_NonSynchronisedViews.size();
    size_t capacity = 16;
    while (capacity < count * 2)
        capacity *= 2;
    m_ViewIndex.assign(capacity, ViewIndexSlot());
    for (const std::vector<NetworkViewEntry*>* list : {&m_SynchronisedViews, &m_NonSynchronisedViews})
    {
        for (NetworkViewEntry* view : *list)
        {
            const NetworkViewID id = view->GetViewID();
            for (size_t slot = HashViewID(id) & (capacity - 1);; slot = (slot + 1) & (capacity - 1))
            {
                ViewIndexSlot& entry = m_ViewIndex[slot];
                if (entry.view == nullptr)
                {
                    entry.id = id;
                    entry.view = view;
                    break;
                }
                // An ID seen before keeps its first view.
                if (entry.id == id)
                    break;
            }
        }
    }
    m_ViewIndexBuilt = true;
}

NetworkViewEntry* NetworkManager::FindStateMessageView(const NetworkViewID& id)
{
    if (m_Packet == nullptr || ++m_StateLookups <= kLinearStateLookups)
        return FindNetworkView(id);
    if (!m_ViewIndexBuilt)
        BuildViewIndex();
    const size_t mask = m_ViewIndex.size() - 1;
    for (size_t slot = HashViewID(id) & mask;; slot = (slot + 1) & mask)
    {
        const ViewIndexSlot& entry = m_ViewIndex[slot];
        if (entry.view == nullptr)
            return FindNetworkView(id);  // none: the search logs its error
        if (entry.id == id)
            return entry.view;
    }
}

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
