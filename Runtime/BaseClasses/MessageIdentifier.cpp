/*
 * Defines one record per row of PALVO_ENGINE_MESSAGES and chains them, in table order, into a
 * singly linked list threaded through the records' own next fields.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Core/InitCleanup.h"

#define PALVO_DEFINE_MESSAGE(Name, Param, ScriptParam, Options) \
    MessageIdentifier k##Name = {#Name, ScriptParam, -1, Param, Options, nullptr};
PALVO_ENGINE_MESSAGES(PALVO_DEFINE_MESSAGE)
#undef PALVO_DEFINE_MESSAGE

namespace
{
MessageIdentifier* s_Head;
MessageIdentifier* s_Tail;

void LinkEngineMessages(void*)
{
#define PALVO_LINK_MESSAGE(Name, Param, ScriptParam, Options) AddMessageIdentifier(k##Name);
    PALVO_ENGINE_MESSAGES(PALVO_LINK_MESSAGE)
#undef PALVO_LINK_MESSAGE
}

void UnlinkEngineMessages(void*)
{
    for (MessageIdentifier* m = s_Head; m != nullptr;)
    {
        // Saved first, because the next line clears the link the walk depends on.
        MessageIdentifier* next = m->next;
        m->next = nullptr;
        m = next;
    }
    s_Head = s_Tail = nullptr;
}

InitCleanupRegistrar s_MessageRegistrar(&LinkEngineMessages, &UnlinkEngineMessages, 0, nullptr);
}

// Add a record only once: a second call would drop the records after it, or link the tail to
// itself.
void AddMessageIdentifier(MessageIdentifier& identifier)
{
    identifier.next = nullptr;
    if (s_Tail == nullptr)
        s_Head = &identifier;
    else
        s_Tail->next = &identifier;
    s_Tail = &identifier;
}

MessageIdentifier* GetMessageIdentifierList() { return s_Head; }
