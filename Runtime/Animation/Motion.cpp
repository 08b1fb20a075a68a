/*
 * Keeps a motion's two-way links to its users: it links them, sends them messages, and drops every
 * link before the base class clean-up runs.
 */
#include "Runtime/Animation/Motion.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

PALVO_IMPLEMENT_CLASS(Motion)

void Motion::CleanupBeforeDestroy()
{
    MutualReferenceList::UnlinkAll(m_Users);
    NamedObject::CleanupBeforeDestroy();
}

void Motion::AddUser(MutualReferenceList& user)
{
    MutualReferenceList::Link(m_Users, user);
}

void Motion::NotifyUsers(const MessageIdentifier& message)
{
    MessageData data;
    MutualReferenceList::SendMessageToPartners(m_Users, message, data);
}
