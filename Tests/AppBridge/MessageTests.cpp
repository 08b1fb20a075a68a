#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Crypto/PlatformCrypto.h"
#include "Runtime/GameCode/NativeMessages.h"
#include "Tests/AppBridge/AppBridgeTestSupport.h"
#include "Tests/Common/FreshProcess.h"

namespace
{
std::vector<std::string> g_MessageConsole;
int CaptureMessageConsole(int, const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_MessageConsole.push_back(buffer);
    return 0;
}

// A stand-in script host: values are described as text; "Receiver" objects have receivers.
std::vector<std::string> g_Received;
// Owns each string the host hands out as an opaque pointer. They are freed in TearDown, so a
// converted value stays readable for the rest of the test.
std::vector<std::string*> g_Made;

void* Made(const std::string& text)
{
    g_Made.push_back(new std::string(text));
    return g_Made.back();
}

// The entries are matched to the table's fields by position, so their order matters. Arrays are
// built by appending: "array 2:" becomes "array 2: [int 7] [string x]" after two element calls.
// The index is ignored, so the text shows the order in which elements were added.
const NativeMessageScripting kScripting = {
    [](int32_t v) { return Made("int " + std::to_string(v)); },
    [](float v) { return Made("float " + std::to_string(v)); },
    [](const char* utf8, int32_t n) { return Made("string " + std::string(utf8, static_cast<size_t>(n))); },
    [](int32_t n) { return Made("array " + std::to_string(n) + ":"); },
    [](void* array, int32_t, void* element) {
        *static_cast<std::string*>(array) += " [" + (element != nullptr ? *static_cast<std::string*>(element) : std::string("none")) + "]";
    },
    [](Palvo::GameObject& go, const char* method, void* argument) {
        if (std::strcmp(go.GetName(), "Receiver") != 0)
            return false;
        g_Received.push_back(std::string(method) + "(" + (argument != nullptr ? *static_cast<std::string*>(argument) : std::string("none")) + ")");
        return true;
    },
};

// Copies with new[], terminator included, because MessageValue holds a writable char pointer. The
// tests do not free the copy themselves once it is placed in a queued message.
char* Text(const char* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

class MessageTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterClassIDFor<ApplicationListener>(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetConsoleLogCallback(&CaptureMessageConsole);
        g_MessageConsole.clear();
        g_Received.clear();
    }
    void TearDown() override
    {
        // The host is detached before its strings are deleted, and the list is emptied so the next
        // test does not delete them a second time.
        SetNativeMessageScripting(nullptr);
        for (std::string* s : g_Made)
            delete s;
        g_Made.clear();
        ObjectModelTest::TearDown();
    }
};
}

TEST_F(MessageTest, MessagesReachTheNamedObjectOrSayWhyNot)
{
    MakeListeningObject("Receiver");
    MakeListeningObject("Deaf");
    SetNativeMessageScripting(&kScripting);
    NativeMessageQueue& queue = GetNativeMessageQueue();
    MessageValue none;
    MessageValue number;
    number.type = MessageValue::kInt;
    number.intValue = 7;
    MessageValue text;
    text.type = MessageValue::kString;
    text.string = Text("hi");
    text.stringLength = 2;
    EnqueueNativeMessage(queue, "Receiver", "OnNumber", number);
    EnqueueNativeMessage(queue, "", "OnNothing", none);
    // An undeliverable message still carries an allocated string, so this also takes the queue
    // through the case where an argument has no receiver.
    EnqueueNativeMessage(queue, "Missing", "OnText", text);
    EnqueueNativeMessage(queue, "Deaf", "OnNothing", none);
    EnqueueNativeMessage(queue, "Receiver", nullptr, none);
    DeliverQueuedNativeMessages(queue);
    // The null method name arrives as empty text, hence "(none)". The queue must have replaced the
    // null, since the host builds a std::string from the pointer.
    EXPECT_EQ(g_Received, (std::vector<std::string>{"OnNumber(int 7)", "(none)"}));
    EXPECT_EQ(g_MessageConsole, (std::vector<std::string>{"SendMessage: object  not found!\n", "SendMessage: object Missing not found!\n",
                                                   "SendMessage: object Deaf does not have receiver for function OnNothing!\n"}));
    // Messages without a target or receiver leave the queue too; they are not kept for a later
    // try.
    EXPECT_TRUE(queue.messages.empty());
}

TEST_F(MessageTest, NestedArraysConvertTenLevelsDeep)
{
    SetNativeMessageScripting(&kScripting);
    // Eleven nested arrays, the innermost holding one float.
    MessageValue outer;
    MessageValue* at = &outer;
    // Each pass turns the current value into a one-element array and steps into that element, so
    // after eleven passes `at` is the innermost element, which becomes the float.
    for (int level = 0; level < 11; ++level)
    {
        at->type = MessageValue::kArray;
        at->arrayCount = 1;
        at->array = new MessageValue[1];
        at = &at->array[0];
    }
    at->type = MessageValue::kFloat;
    at->floatValue = 1.5f;
    void* converted = ConvertMessageArgument(outer);
    ASSERT_NE(converted, nullptr);
    // Levels 1 to 10 convert; the eleventh (and its float) is none.
    std::string expected = "array 1: [none]";
    // The start text stands for level 10, and nine wraps add levels 9 to 1, giving ten arrays in
    // all.
    for (int level = 0; level < 9; ++level)
        expected = "array 1: [" + expected + "]";
    EXPECT_EQ(*static_cast<std::string*>(converted), expected);
    // The outermost value is on the stack, so its element array is what gets destroyed.
    DestroyMessageValues(outer.array, outer.arrayCount);

    MessageValue two;
    two.type = MessageValue::kArray;
    two.arrayCount = 1;
    two.array = new MessageValue[1];
    two.array[0].type = MessageValue::kFloat;
    two.array[0].floatValue = 1.5f;
    EXPECT_EQ(*static_cast<std::string*>(ConvertMessageArgument(two)), "array 1: [float 1.500000]");
    DestroyMessageValues(two.array, two.arrayCount);

    SetNativeMessageScripting(nullptr);
    MessageValue number;
    number.type = MessageValue::kInt;
    EXPECT_EQ(ConvertMessageArgument(number), nullptr);  // no script host
}

TEST_F(MessageTest, MessagesFromWorkerThreadsAreDeliveredOnceEach)
{
    MakeListeningObject("Receiver");
    SetNativeMessageScripting(&kScripting);
    NativeMessageQueue& queue = GetNativeMessageQueue();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&queue, t] {
            for (int i = 0; i < 50; ++i)
            {
                MessageValue v;
                v.type = MessageValue::kArray;
                v.arrayCount = 2;
                v.array = new MessageValue[2];
                v.array[0].type = MessageValue::kInt;
                // Numbers are unique across threads: thread 3 sends 300 to 349, and all values
                // stay below the 400 slots of `seen`.
                v.array[0].intValue = t * 100 + i;
                v.array[1].type = MessageValue::kString;
                v.array[1].string = Text("x");
                v.array[1].stringLength = 1;
                EnqueueNativeMessage(queue, "Receiver", "OnPair", v);
            }
        });
    // The main thread delivers while the workers still send.
    size_t delivered = 0;
    while (delivered < 200)
    {
        DeliverQueuedNativeMessages(queue);
        delivered = g_Received.size();
        if (delivered < 200)
            std::this_thread::yield();
    }
    for (std::thread& w : workers)
        w.join();
    // With the workers joined nothing new can arrive, so this last delivery would raise the count
    // above 200 if a message were delivered twice.
    DeliverQueuedNativeMessages(queue);
    ASSERT_EQ(g_Received.size(), 200u);
    std::vector<bool> seen(400, false);
    for (const std::string& r : g_Received)
    {
        // For "OnPair(array 2: [int 307] [string x])" the prefix is cut off and stoi stops at the
        // bracket, giving 307.
        const int value = std::stoi(r.substr(std::strlen("OnPair(array 2: [int ")));
        EXPECT_FALSE(seen[static_cast<size_t>(value)]) << r;
        seen[static_cast<size_t>(value)] = true;
    }
}

// A fresh process is needed because an earlier test may already have asked for the time, and then
// the first answer here would not be exactly 0.
TEST(PlatformUtilities, SHA1TextAndTheStartupClock)
{
    // The clock starts at the process's first question.
    PALVO_EXPECT_IN_FRESH_PROCESS({
        EXPECT_EQ(GetTimeSinceStartup(), 0.0);
        EXPECT_EQ(ComputeSHA1Hex("abc", 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
        EXPECT_EQ(ComputeSHA1Hex(nullptr, 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
        EXPECT_GE(GetTimeSinceStartup(), 0.0);
    });
}
