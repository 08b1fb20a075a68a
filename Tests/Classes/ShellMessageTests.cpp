// The player's script-host services for native messages: every kind of argument reaches a probe.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Classes/Palvo/NativeMessageScripting.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/GameCode/NativeMessages.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

namespace
{
// The buffer comes from new[], one char longer than the text for the terminator, so "hi there"
// takes 9 bytes and has to be released with delete[].
char* Copy(const char* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

// Setup and teardown mirror each other: the base fixture comes up first and goes down last, with
// the message scripting installed only in between.
class ShellMessageTest : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // The test compares the whole list of probe lines, so a line left over from earlier would
        // fail it.
        ProbeLines().clear();
        InstallNativeMessageScripting();
    }
    void TearDown() override
    {
        UninstallNativeMessageScripting();
        ScriptingHostTest::TearDown();
    }
};

TEST_F(ShellMessageTest, EveryKindOfArgumentReachesTheProbe)
{
    // The messages below are addressed by this name, so the two strings must stay equal.
    Palvo::GameObject* go = CreateGameObjectWithName("World");
    std::string error;
    ASSERT_NE(AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, FindScriptingClass("ScriptTests.dll", "ScriptTests", "ShellProbe"), &error),
              nullptr)
        << error;
    NativeMessageQueue& queue = GetNativeMessageQueue();
    MessageValue number;
    number.type = MessageValue::kInt;
    number.intValue = 42;
    MessageValue real;
    real.type = MessageValue::kFloat;
    real.floatValue = 2.5f;
    MessageValue text;
    text.type = MessageValue::kString;
    text.string = Copy("hi there");
    // The length leaves out the terminator: 8 for "hi there", although the buffer holds 9 bytes.
    text.stringLength = 8;
    // [7, 'x', [0.25]]
    MessageValue list;
    // arrayCount must match the size given to new[]. The last element is an array itself, so
    // delivery has to convert values recursively.
    list.type = MessageValue::kArray;
    list.arrayCount = 3;
    list.array = new MessageValue[3];
    list.array[0].type = MessageValue::kInt;
    list.array[0].intValue = 7;
    list.array[1].type = MessageValue::kString;
    list.array[1].string = Copy("x");
    list.array[1].stringLength = 1;
    list.array[2].type = MessageValue::kArray;
    list.array[2].arrayCount = 1;
    list.array[2].array = new MessageValue[1];
    list.array[2].array[0].type = MessageValue::kFloat;
    list.array[2].array[0].floatValue = 0.25f;
    // Left as constructed, with no type set; the probe is expected to report it as "none".
    MessageValue none;
    EnqueueNativeMessage(queue, "World", "ShellProbeMessage", number);
    EnqueueNativeMessage(queue, "World", "ShellProbeMessage", real);
    EnqueueNativeMessage(queue, "World", "ShellProbeMessage", text);
    EnqueueNativeMessage(queue, "World", "ShellProbeMessage", list);
    EnqueueNativeMessage(queue, "World", "ShellProbeSignal", none);
    DeliverQueuedNativeMessages(queue);
    // Comparing whole vectors checks the order and number of deliveries too: five messages in,
    // five lines out, first in first. 2.5 and 0.25 are exact in binary, so their text has no
    // rounding tail.
    EXPECT_EQ(ProbeLines(), (std::vector<std::string>{"ShellProbe message 42", "ShellProbe message 2.5", "ShellProbe message 'hi there'",
                                                      "ShellProbe message [7, 'x', [0.25]]", "ShellProbe message none"}));
    EXPECT_TRUE(queue.messages.empty());
}
}
