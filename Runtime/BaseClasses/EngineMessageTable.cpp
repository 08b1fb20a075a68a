/*
 * Gives engine messages their numbers, gathers handlers per class and answers whether a class
 * takes a message. Creation numbers the messages, classes then register handlers by those numbers,
 * and the build step fills gaps from base classes, resolves one bit per class and message, and
 * frees the registrations. That order matters: a registration made before creation or after the
 * build is dropped silently. Senders probe the bit first and then let the table pick the specific
 * handler or the class's general function.
 */
#include "Runtime/BaseClasses/EngineMessageTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
EngineMessageTable* s_Table;
// Registrations collected before the table takes them over, indexed by ClassID.
std::vector<ClassMessageTable>* s_MessageTableRegistrations;
// -1 means not worked out yet; the first registration after creation fills it in.
int32_t s_HighestComponentClassID = -1;

bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// The text goes to the logger as an argument and not as a format, so a percent sign in a message
// name does no harm here.
void LogConflict(const std::string& text, int line)
{
    LogDebugMessage(text.c_str(), 0, __FILE__, line, kLogError, 0, 0);
}
}

void EngineMessageTable::Initialize()
{
    // The map sorts by name, so the numbers follow alphabetical order and do not depend on the
    // order in which definitions joined the list.
    std::map<std::string, const MessageIdentifier*> byName;
    for (const MessageIdentifier* m = GetMessageIdentifierList(); m != nullptr; m = m->next)
    {
        if ((m->options & kMessageDontNumber) != 0)
            continue;
        // The first definition of a name wins. Later ones are compared with it and reported, but
        // they still share its number.
        auto inserted = byName.emplace(m->name, m);
        if (inserted.second)
            continue;
        const MessageIdentifier& first = *inserted.first->second;
        const std::string conflict = std::string("There are conflicting definitions of the message: ") + m->name +
                                     ". The parameter of one message has to be the same across all definitions of that message.";
        if (first.parameterType != m->parameterType)
            LogConflict(conflict, 52);
        if (!SameText(first.scriptParameterName, m->scriptParameterName))
            LogConflict(conflict, 60);
        if (first.options != m->options)
            LogConflict(std::string("There are conflicting options of the message: ") + m->name, 67);
    }

    m_Messages.clear();
    m_MessageIDs.clear();
    int id = 0;
    for (const auto& entry : byName)
    {
        // The table keeps its own copies, indexed by ID. Clearing next keeps a copy from leading
        // back into the global list.
        MessageIdentifier copy = *entry.second;
        copy.messageID = id;
        copy.next = nullptr;
        m_Messages.push_back(copy);
        m_MessageIDs[entry.first] = id;
        ++id;
    }
    m_MessageCount = id;

    // Writes the numbers back into the definitions, duplicates included. With definitions B, A, B,
    // the message A gets 0 and both B definitions get 1. Senders use these IDs directly, so this
    // must happen before handlers are registered.
    for (MessageIdentifier* m = GetMessageIdentifierList(); m != nullptr; m = m->next)
    {
        auto it = m_MessageIDs.find(m->name);
        if (it != m_MessageIDs.end() && (m->options & kMessageDontNumber) == 0)
            m->messageID = it->second;
    }
}

// Registering the same message again replaces the earlier handler. A negative ID has no slot and
// is ignored.
void EngineMessageTable::RegisterMessageCallback(ClassMessageTable& table, int messageID, MessageHandler handler, int32_t parameterType)
{
    if (messageID < 0)
        return;
    const size_t needed = static_cast<size_t>(messageID) + 1;
    // Both vectors grow together, so an index valid in one is valid in the other;
    // BuildEngineMessageTable relies on that when it copies inherited handlers. ID 5 on an empty
    // table grows both to 6 entries, with null and 0 in the gaps.
    if (table.handlers.size() < needed)
    {
        table.handlers.resize(needed, nullptr);
        table.parameterTypes.resize(needed, 0);
    }
    table.handlers[messageID] = handler;
    table.parameterTypes[messageID] = parameterType;
}

void EngineMessageTable::SetGeneralCallbacks(ClassMessageTable& table, MessageHandler general, CanHandleMessageQuery canHandle)
{
    table.generalFunction = general;
    table.canHandle = canHandle;
}

// Copies the tables, so the caller may free its own afterwards. Messages must be numbered first,
// because the message count sets the size of the bit array.
void EngineMessageTable::ResolveCallbacks(std::vector<ClassMessageTable>& classTables)
{
    m_Classes = classTables;
    m_ClassCount = static_cast<int32_t>(m_Classes.size());
    const size_t bits = static_cast<size_t>(m_ClassCount) * static_cast<size_t>(m_MessageCount);
    // Rounds up to whole 32-bit words: 100 classes and 5 messages need 500 bits, so 531 / 32 gives
    // 16 words.
    m_Bits.assign((bits + 31) / 32, 0u);
    for (int32_t c = 0; c < m_ClassCount; ++c)
    {
        const ClassMessageTable& table = m_Classes[c];
        for (int32_t m = 0; m < m_MessageCount; ++m)
        {
            if (!HasMessageCallbackByID(c, m))
                continue;
            // 0 stands for no stated type and passes the check. It also covers classes that take
            // the message through their general function and have no entry here.
            const int32_t stated = static_cast<size_t>(m) < table.parameterTypes.size() ? table.parameterTypes[m] : 0;
            const int32_t expected = m_Messages[m].parameterType;
            if (stated != 0 && stated != expected)
            {
                char buffer[4096];
                std::snprintf(buffer, sizeof(buffer),
                              "The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.",
                              m_Messages[m].name, c, stated, expected);
                LogDebugMessage(buffer, 0, __FILE__, 150, kLogError, 0, 0);
                // The bit stays clear, so senders that probe it do not call a handler with data of
                // the wrong type.
                continue;
            }
            // Must match the formula in HasMessageBit and SetMessageBit. With 100 classes, class 3
            // and message 2 give bit 203, which is bit 11 of word 6.
            const uint32_t bit = static_cast<uint32_t>(c) + static_cast<uint32_t>(m_ClassCount) * static_cast<uint32_t>(m);
            m_Bits[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

// Works from the class alone, without a receiver. A general function counts just for messages
// flagged for scripts, while a specific handler counts for its message whatever the flags.
bool EngineMessageTable::HasMessageCallbackByID(int32_t classID, int messageID) const
{
    if (classID < 0 || classID >= static_cast<int32_t>(m_Classes.size()) || messageID < 0 || messageID >= m_MessageCount)
        return false;
    const ClassMessageTable& table = m_Classes[classID];
    if (static_cast<size_t>(messageID) < table.handlers.size() && table.handlers[messageID] != nullptr)
        return true;
    if (table.generalFunction != nullptr)
        return (m_Messages[messageID].options & kMessageSendToScripts) != 0;
    return false;
}

bool EngineMessageTable::HasMessageCallback(int32_t classID, const MessageIdentifier& message) const
{
    return HasMessageCallbackByID(classID, message.messageID);
}

// Narrower than the class-level answer: where a general function would take the message, the
// receiver itself is asked. Without a canHandle query the answer is no.
bool EngineMessageTable::WillHandleMessage(void* receiver, int32_t classID, int messageID) const
{
    if (classID < 0 || classID >= static_cast<int32_t>(m_Classes.size()) || messageID < 0 || messageID >= m_MessageCount)
        return false;
    const ClassMessageTable& table = m_Classes[classID];
    if (static_cast<size_t>(messageID) < table.handlers.size() && table.handlers[messageID] != nullptr)
        return true;
    if (table.generalFunction != nullptr && (m_Messages[messageID].options & kMessageSendToScripts) != 0)
    {
        if (table.canHandle == nullptr)
            return false;
        // The query is made outside a real send, so it gets empty data.
        MessageData empty;
        return table.canHandle(receiver, messageID, empty);
    }
    return false;
}

// Looks at neither the resolved bit nor the message options, so callers probe HasMessageBit first.
// A specific handler takes precedence over the general function, and the two are not both called.
void EngineMessageTable::HandleMessage(void* receiver, int32_t classID, int messageID, MessageData& data) const
{
    if (classID < 0 || classID >= static_cast<int32_t>(m_Classes.size()) || messageID < 0)
        return;
    const ClassMessageTable& table = m_Classes[classID];
    if (static_cast<size_t>(messageID) < table.handlers.size() && table.handlers[messageID] != nullptr)
        table.handlers[messageID](receiver, messageID, data);
    else if (table.generalFunction != nullptr)
        table.generalFunction(receiver, messageID, data);
}

// The pointer refers to the table's own copy and lasts until Initialize refills the list or the
// table is destroyed.
const MessageIdentifier* EngineMessageTable::GetMessageIdentifier(int messageID) const
{
    return messageID >= 0 && messageID < m_MessageCount ? &m_Messages[messageID] : nullptr;
}

const char* EngineMessageTable::GetMessageName(int messageID) const
{
    const MessageIdentifier* m = GetMessageIdentifier(messageID);
    return m != nullptr ? m->name : "";
}

int32_t EngineMessageTable::GetMessageParameterType(int messageID) const
{
    const MessageIdentifier* m = GetMessageIdentifier(messageID);
    return m != nullptr ? m->parameterType : 0;
}

// Returns -1 for an unknown name, which the other lookups in turn treat as no message.
int EngineMessageTable::GetMessageIDByName(const char* name) const
{
    auto it = m_MessageIDs.find(name != nullptr ? name : "");
    return it == m_MessageIDs.end() ? -1 : it->second;
}

// ---------------------------------------------------------------------------------------------

void CreateEngineMessageTables()
{
    // Existing objects are kept, so a repeated call just renumbers the messages.
    if (s_Table == nullptr)
        s_Table = PALVO_NEW(EngineMessageTable, kMemBaseObject, kMemBaseObject);
    if (s_MessageTableRegistrations == nullptr)
        s_MessageTableRegistrations = PALVO_NEW(std::vector<ClassMessageTable>, kMemBaseObject);
    s_HighestComponentClassID = -1;
    s_Table->Initialize();
}

void RegisterClassMessage(int32_t classID, const MessageIdentifier& message, MessageHandler handler, int32_t parameterType)
{
    if (s_MessageTableRegistrations == nullptr || classID < 0)
        return;
    // Done once per creation. Sizing for the component classes up front avoids growing the vector
    // class by class: class 4 with a highest ID of 224 gives 225 rows at once. An empty result is
    // stored as 0 so that the search is not repeated.
    if (s_HighestComponentClassID < 0)
    {
        std::vector<int32_t> components;
        Object::CollectDerivedClasses(2, components, false);
        s_HighestComponentClassID = components.empty() ? 0 : components.back();
    }
    const size_t needed = static_cast<size_t>(std::max(classID, s_HighestComponentClassID)) + 1;
    if (s_MessageTableRegistrations->size() < needed)
        s_MessageTableRegistrations->resize(needed);
    EngineMessageTable::RegisterMessageCallback((*s_MessageTableRegistrations)[classID], message.messageID, handler, parameterType);
}

// Sets the fallback pair for a class. Both pointers are replaced together, so a general function
// is not left with another class's query.
void RegisterClassMessageFunctions(int32_t classID, MessageHandler general, CanHandleMessageQuery canHandle)
{
    if (s_MessageTableRegistrations == nullptr || classID < 0)
        return;
    if (s_MessageTableRegistrations->size() < static_cast<size_t>(classID) + 1)
        s_MessageTableRegistrations->resize(static_cast<size_t>(classID) + 1);
    EngineMessageTable::SetGeneralCallbacks((*s_MessageTableRegistrations)[classID], general, canHandle);
}

void BuildEngineMessageTable()
{
    if (s_Table == nullptr || s_MessageTableRegistrations == nullptr)
        return;
    std::vector<ClassMessageTable>& tables = *s_MessageTableRegistrations;
    int32_t highest = 0;
    // Finds the highest registered ID, so that classes without registrations of their own still
    // get a row to inherit into.
    for (int32_t id = 0; id < kClassCount; ++id)
    {
        if (Object::GetClassInfo(id) != nullptr)
            highest = id;
    }
    if (tables.size() < static_cast<size_t>(highest) + 1)
        tables.resize(static_cast<size_t>(highest) + 1);

    for (int32_t id = 0; id < static_cast<int32_t>(tables.size()); ++id)
    {
        const ClassInfo* info = Object::GetClassInfo(id);
        if (info == nullptr)
            continue;
        ClassMessageTable& table = tables[id];
        // Walks from the nearest base outwards and fills only empty slots, so a class's own
        // handler wins, then its closest base's. The result is the same whether or not a base's
        // row was filled earlier. The root, class 0, is left out.
        for (const ClassInfo* base = info->base; base != nullptr && base->classID != 0; base = base->base)
        {
            if (base->classID >= static_cast<int32_t>(tables.size()))
                continue;
            const ClassMessageTable& inherited = tables[base->classID];
            for (size_t m = 0; m < inherited.handlers.size(); ++m)
            {
                if (inherited.handlers[m] == nullptr)
                    continue;
                if (m >= table.handlers.size() || table.handlers[m] == nullptr)
                    EngineMessageTable::RegisterMessageCallback(table, static_cast<int>(m), inherited.handlers[m], inherited.parameterTypes[m]);
            }
            // The query travels with its function, since it answers on that function's behalf.
            if (table.generalFunction == nullptr && inherited.generalFunction != nullptr)
                EngineMessageTable::SetGeneralCallbacks(table, inherited.generalFunction, inherited.canHandle);
        }
    }
    s_Table->ResolveCallbacks(tables);
    // The table now has its own copy. The null pointer makes later registrations, and a second
    // build, return at once.
    PALVO_DELETE(s_MessageTableRegistrations, kMemBaseObject);
    s_MessageTableRegistrations = nullptr;
}

// Runs from GameObject::CleanupClass. Clearing the pointers lets senders that test for a null
// table go quiet.
void DestroyEngineMessageTables()
{
    PALVO_DELETE(s_Table, kMemBaseObject);
    PALVO_DELETE(s_MessageTableRegistrations, kMemBaseObject);
    s_Table = nullptr;
    s_MessageTableRegistrations = nullptr;
}

// Null before creation and after destruction, so callers test it.
EngineMessageTable* GetEngineMessageTable() { return s_Table; }
