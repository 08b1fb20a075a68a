/*
 * Passes messages from native code to scripts in two phases: producers append to a mutex-guarded
 * queue, and delivery later looks up each target by name, converts the argument and calls the
 * script host. The host is reached through a replaceable table of function pointers. Delivery runs
 * over the whole queue before it frees anything, so buffers stay alive while any message is being
 * handled. The clock at the end is independent of the queue and shares no state with it.
 */
#include "Runtime/GameCode/NativeMessages.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Platform/System/PlatformSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
const NativeMessageScripting* s_Scripting;
// Number of ConvertMessageArgument calls now on the stack, kept by DepthGuard.
int s_ConversionDepth;

// Null stays null, and delivery later reads it as an empty name. The copy includes the terminator,
// so "abc" takes 4 bytes.
char* CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// The destructor lowers the count on each return path, so an early return in the conversion cannot
// leave it raised.
struct DepthGuard
{
    DepthGuard() { ++s_ConversionDepth; }
    ~DepthGuard() { --s_ConversionDepth; }
};
}

NativeMessageQueue& GetNativeMessageQueue()
{
    // Allocated once and not deleted, so the queue outlives static destructors that might still
    // use it.
    static NativeMessageQueue* queue = new NativeMessageQueue();
    return *queue;
}

void EnqueueNativeMessage(NativeMessageQueue& queue, const char* objectName, const char* methodName, const MessageValue& argument)
{
    NativeMessage message;
    message.objectName = CopyText(objectName);
    message.methodName = CopyText(methodName);
    message.argument = argument;
    Mutex::AutoLock lock(queue.mutex);
    // Copies the pointers, not the buffers. NativeMessage has no destructor, so the local frees
    // nothing when it ends, and the caller must not free the argument afterwards.
    queue.messages.push_back(message);
}

void SetNativeMessageScripting(const NativeMessageScripting* scripting)
{
    s_Scripting = scripting;
}

void* ConvertMessageArgument(const MessageValue& value)
{
    DepthGuard depth;
    // The guard has already counted this call, so the outermost value sees 1. An array nested to
    // level 10 still converts; its elements would be level 11 and become null.
    if (s_ConversionDepth > 10 || s_Scripting == nullptr)
        return nullptr;
    switch (value.type)
    {
        case MessageValue::kInt: return s_Scripting->newBoxedInt32(value.intValue);
        case MessageValue::kFloat: return s_Scripting->newBoxedSingle(value.floatValue);
        case MessageValue::kString:
            return s_Scripting->newString(value.string != nullptr ? value.string : "", value.string != nullptr ? value.stringLength : 0);
        case MessageValue::kArray:
        {
            // A null array or a negative count gives an empty script array, not null.
            const int32_t count = value.array != nullptr && value.arrayCount > 0 ? value.arrayCount : 0;
            void* array = s_Scripting->newObjectArray(count);
            for (int32_t i = 0; i < count; ++i)
                s_Scripting->setArrayElement(array, i, ConvertMessageArgument(value.array[i]));
            return array;
        }
        default: return nullptr;
    }
}

void DestroyMessageValues(MessageValue* array, int32_t count)
{
    if (array == nullptr)
        return;
    for (int32_t i = count - 1; i >= 0; --i)
    {
        // Children go before the block that holds their pointers. Elements without an array return
        // at once on the null test.
        DestroyMessageValues(array[i].array, array[i].arrayCount);
        delete[] array[i].string;
    }
    delete[] array;
}

void DeliverQueuedNativeMessages(NativeMessageQueue& queue)
{
    Mutex::AutoLock lock(queue.mutex);
    for (size_t i = 0; i < queue.messages.size(); ++i)
    {
        const NativeMessage& message = queue.messages[i];
        const char* objectName = message.objectName != nullptr ? message.objectName : "";
        const char* methodName = message.methodName != nullptr ? message.methodName : "";
        Palvo::GameObject* go = Palvo::FindActiveGameObject(objectName);
        if (go == nullptr)
        {
            ConsolePrintf("SendMessage: object %s not found!\n", objectName);
            // Skips only the delivery; the loop below still frees this message's buffers.
            continue;
        }
        void* argument = ConvertMessageArgument(message.argument);
        // Without a host the message counts as not received and is reported like a method nobody
        // has.
        const bool received = s_Scripting != nullptr && s_Scripting->sendMessageToScripts(*go, methodName, argument);
        if (!received)
            ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n", objectName, methodName);
    }
    while (!queue.messages.empty())
    {
        NativeMessage& message = queue.messages.back();
        DestroyMessageValues(message.argument.array, message.argument.arrayCount);
        delete[] message.argument.string;
        delete[] message.methodName;
        delete[] message.objectName;
        queue.messages.pop_back();
    }
}

namespace
{
std::atomic<TimeSinceStartupSource> s_TimeSinceStartupSource{nullptr};
}

double GetTimeSinceStartup()
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces the source in between.
    const TimeSinceStartupSource source = s_TimeSinceStartupSource.load(std::memory_order_relaxed);
    return source != nullptr ? source() : PalvoGetTimeSinceStartup();
}

void SetTimeSinceStartupSource(TimeSinceStartupSource source) { s_TimeSinceStartupSource.store(source, std::memory_order_relaxed); }
