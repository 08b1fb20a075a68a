#pragma once

// Platform utilities of the bridge: the queue through which native code sends a named message
// with a typed argument to the scripts of a named game object (delivered once per frame on the
// main thread), and the process's elapsed-time clock.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Mutex.h"

namespace Palvo
{
class GameObject;
}

// A message argument. Strings and arrays are owned (new[]); DestroyMessageValues frees arrays.
struct MessageValue
{
    enum Type
    {
        kNone = 0,
        kInt = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };
    int32_t type = kNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    int32_t stringLength = 0;
    char* string = nullptr;
    int32_t arrayCount = 0;
    MessageValue* array = nullptr;
};

struct NativeMessage
{
    uint64_t unused0 = 0;
    char* objectName = nullptr;  // owned; none reads as empty
    uint64_t unused1 = 0;
    char* methodName = nullptr;  // owned; none reads as empty
    MessageValue argument;
};

struct NativeMessageQueue
{
    Mutex mutex;
    std::vector<NativeMessage> messages;
};

NativeMessageQueue& GetNativeMessageQueue();
// Appends a message from any thread; the queue takes the argument's buffers.
void EnqueueNativeMessage(NativeMessageQueue& queue, const char* objectName, const char* methodName, const MessageValue& argument);
// Delivers every queued message and empties the queue; the lock is held throughout.
void DeliverQueuedNativeMessages(NativeMessageQueue& queue);
// Frees an array of values (the array field of a value, with its count) and everything they own.
void DestroyMessageValues(MessageValue* array, int32_t count);

// What delivery needs of the script host; while it is absent no script receives a message.
struct NativeMessageScripting
{
    void* (*newBoxedInt32)(int32_t value);
    void* (*newBoxedSingle)(float value);
    void* (*newString)(const char* utf8, int32_t length);
    void* (*newObjectArray)(int32_t length);
    void (*setArrayElement)(void* array, int32_t index, void* element);
    // Calls the method on every script of the game object that has it; false when none had.
    bool (*sendMessageToScripts)(Palvo::GameObject& gameObject, const char* method, void* argument);
};
void SetNativeMessageScripting(const NativeMessageScripting* scripting);
// The managed form of an argument: null for no argument, without a script host, or deeper than
// ten nested conversions.
void* ConvertMessageArgument(const MessageValue& value);

// SHA-1 as text (ComputeSHA1Hex) is the platform's: Platform/Crypto/PlatformCrypto.h.

// Seconds since the first call of this function in the process (the first call answers 0). A test
// may give the time from a source of its own (null: the platform's clock again).
double GetTimeSinceStartup();
typedef double (*TimeSinceStartupSource)();
void SetTimeSinceStartupSource(TimeSinceStartupSource source);
