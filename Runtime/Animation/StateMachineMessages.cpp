/*
 * Delivers state machine messages to the behaviours registered for a state or state machine on one
 * layer. Both send functions feed a shared dispatch, which finds the run of behaviours for a hash
 * and layer in the sender's lookup, resolves each from its instance ID and hands a call record to
 * the installed invoker. The invoker is one file-wide pointer, so until it is set messages reach
 * no behaviour and sends return false.
 */
#include "Runtime/Animation/StateMachineMessages.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
StateMachineMessageInvoker g_Invoker = nullptr;

bool Dispatch(const BehaviourMessageDispatcher& dispatcher, uint32_t hash, int32_t layerIndex, uint32_t messageId, bool stateMessage,
              const StateInfoRecord* stateInfo, uint32_t pathHash)
{
    IStateMachineBehaviourSender* sender = dispatcher.sender;
    if (sender == nullptr)
        return false;
    const StateMachineBehaviourLookup* lookup = sender->GetBehaviourLookup();
    if (lookup == nullptr)
        return false;
    const std::vector<int32_t>& behaviours = sender->GetBehaviours();
    // Binary search, so entries must be sorted by hash, then by layer: (5, 1) comes before (5, 2),
    // which comes before (7, 0).
    const auto entry = std::lower_bound(lookup->entries.begin(), lookup->entries.end(), std::make_pair(hash, layerIndex),
                                        [](const BehaviourLookupEntry& e, const std::pair<uint32_t, int32_t>& key) {
                                            return e.hash != key.first ? e.hash < key.first : e.layerIndex < key.second;
                                        });
    if (entry == lookup->entries.end() || entry->hash != hash || entry->layerIndex != layerIndex)
        return false;

    // Read before the loop, since a behaviour that runs may destroy the animator.
    const int32_t animatorID = dispatcher.animator != nullptr ? dispatcher.animator->GetInstanceID() : 0;
    bool ran = false;
    for (uint32_t p = entry->first; p < entry->first + entry->count; ++p)
    {
        // A script may have destroyed the animator or swapped its controller.
        if (!sender->IsValid())
            break;
        // Positions only grow from here, so the rest of the run would be out of range too; a bad
        // behaviour index below skips just that one.
        if (p >= lookup->positions.size())
            break;
        const uint32_t i = lookup->positions[p];
        if (i >= behaviours.size())
            continue;
        PPtr<Behaviour> reference;
        reference.SetInstanceID(behaviours[i]);
        Behaviour* behaviour = reference;
        if (behaviour == nullptr || !behaviour->GetEnabled())
            continue;
        const int32_t slot = StateMachineMessageSlot(messageId);
        if (slot < 0)
        {
            char message[64];
            std::snprintf(message, sizeof(message), "Unknow Message ID: %x", messageId);
            ErrorStringObject(message, animatorID);
            continue;
        }
        if (g_Invoker == nullptr)
            continue;
        const StateMachineMessageCall call{behaviour, slot, dispatcher.animator, dispatcher.playable, stateMessage, stateInfo, layerIndex, pathHash};
        // The call stands left of the || so that an earlier true result cannot short-circuit it
        // and skip later behaviours.
        ran = g_Invoker(call) || ran;
    }
    return ran;
}
}  // namespace

void SetStateMachineMessageInvoker(StateMachineMessageInvoker invoker)
{
    g_Invoker = invoker;
}

// Returns -1 for an unknown ID, which dispatch reports as an error for each enabled behaviour it
// reaches.
int32_t StateMachineMessageSlot(uint32_t messageId)
{
    switch (messageId)
    {
        case kOnStateEnter: return 21;
        case kOnStateExit: return 22;
        case kOnStateUpdate: return 23;
        case kOnStateMove: return 24;
        case kOnStateIK: return 25;
        case kOnStateMachineEnter: return 26;
        case kOnStateMachineExit: return 27;
        default: return -1;
    }
}

bool SendStateMessage(const BehaviourMessageDispatcher& dispatcher, const StateInfoRecord& stateInfo, int32_t layerIndex, uint32_t messageId)
{
    // The lookup key is hashB; the path hash passed on is 0.
    return Dispatch(dispatcher, stateInfo.hashB, layerIndex, messageId, true, &stateInfo, 0);
}

bool SendStateMachineMessage(const BehaviourMessageDispatcher& dispatcher, uint32_t pathHash, int32_t layerIndex, uint32_t messageId)
{
    return Dispatch(dispatcher, pathHash, layerIndex, messageId, false, nullptr, pathHash);
}
