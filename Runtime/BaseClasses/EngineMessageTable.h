#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"

class Object;

typedef void (*MessageHandler)(void* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessageQuery)(void* receiver, int messageID, MessageData& data);

// The handlers one class has for the engine's messages, indexed by message ID.
struct ClassMessageTable
{
    std::vector<MessageHandler> handlers;
    std::vector<int32_t> parameterTypes;
    MessageHandler generalFunction = nullptr;
    CanHandleMessageQuery canHandle = nullptr;
};

// Numbers the engine's messages and answers, per class and message, whether and how the class
// handles it; one bit per (class, message) makes the yes-or-no question a single probe.
class EngineMessageTable
{
public:
    explicit EngineMessageTable(int32_t memoryLabel) : m_MemoryLabel(memoryLabel) {}

    void Initialize();
    static void RegisterMessageCallback(ClassMessageTable& table, int messageID, MessageHandler handler, int32_t parameterType);
    static void SetGeneralCallbacks(ClassMessageTable& table, MessageHandler general, CanHandleMessageQuery canHandle);
    void ResolveCallbacks(std::vector<ClassMessageTable>& classTables);

    bool HasMessageCallback(int32_t classID, const MessageIdentifier& message) const;
    bool WillHandleMessage(void* receiver, int32_t classID, int messageID) const;
    void HandleMessage(void* receiver, int32_t classID, int messageID, MessageData& data) const;
    // The resolved bit: the class receives the message.
    bool HasMessageBit(int32_t classID, int messageID) const
    {
        if (classID < 0 || classID >= m_ClassCount || messageID < 0 || messageID >= m_MessageCount)
            return false;
        const uint32_t bit = static_cast<uint32_t>(classID) + static_cast<uint32_t>(m_ClassCount) * static_cast<uint32_t>(messageID);
        return ((m_Bits[bit >> 5] >> (bit & 31)) & 1u) != 0;
    }

    // Turns the resolved bit on or off (a module that briefly mutes a message for some classes).
    void SetMessageBit(int32_t classID, int messageID, bool on)
    {
        if (classID < 0 || classID >= m_ClassCount || messageID < 0 || messageID >= m_MessageCount)
            return;
        const uint32_t bit = static_cast<uint32_t>(classID) + static_cast<uint32_t>(m_ClassCount) * static_cast<uint32_t>(messageID);
        if (on)
            m_Bits[bit >> 5] |= 1u << (bit & 31);
        else
            m_Bits[bit >> 5] &= ~(1u << (bit & 31));
    }

    const char* GetMessageName(int messageID) const;
    int32_t GetMessageParameterType(int messageID) const;
    const MessageIdentifier* GetMessageIdentifier(int messageID) const;
    int GetMessageIDByName(const char* name) const;
    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    bool HasMessageCallbackByID(int32_t classID, int messageID) const;

    int32_t m_MemoryLabel;
    std::vector<uint32_t> m_Bits;
    int32_t m_ClassCount = 0;
    int32_t m_MessageCount = 0;
    std::vector<ClassMessageTable> m_Classes;
    std::vector<MessageIdentifier> m_Messages;
    std::map<std::string, int> m_MessageIDs;
};

// Class registration of handlers (used from classes' InitializeClass callbacks).
void RegisterClassMessage(int32_t classID, const MessageIdentifier& message, MessageHandler handler, int32_t parameterType);
void RegisterClassMessageFunctions(int32_t classID, MessageHandler general, CanHandleMessageQuery canHandle);

// Start-up: CreateEngineMessageTables before InitializeAllClasses; BuildEngineMessageTable after
// PostInitializeAllClasses. DestroyEngineMessageTables runs from the game object's class clean-up.
void CreateEngineMessageTables();
void BuildEngineMessageTable();
void DestroyEngineMessageTables();
EngineMessageTable* GetEngineMessageTable();
