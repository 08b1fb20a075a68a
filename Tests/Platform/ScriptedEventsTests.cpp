/*
 * Checks with GoogleTest how a text script, one event per line, becomes a list of ScriptedEvent
 * records. ParseScriptedEvents takes the text and fills a vector on success or an error string on
 * failure, LoadScriptedEvents does the same starting from a file path, and ParseSizeText reads a
 * single WxH size. The accepting tests feed in a small script and compare kinds, order and
 * argument fields. The refusing tests run tables of bad input and look for the reason in the error
 * text. The tests share no state of their own: vectors, error strings and tables are local to the
 * test that uses them.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/Application/ScriptedEvents.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

// Covers the line syntax and the ordering together. The comment line and the blank line yield no
// event, and the carriage return after "orient 3" does not become part of the argument. Sorting is
// by frame and must be stable: resign and become-active both sit at frame 2, as do background and
// foreground at frame 3, and they have to come out in the order they were written.
TEST(ScriptedEvents, LinesBecomeEventsOrderedByFrame)
{
    std::vector<ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(ParseScriptedEvents("# a comment\n\n5 orient 3\r\n2 resign\n2 become-active\n0 display-connect 800x600\n9 quit\n"
                                    "3 background\n3 foreground\n4 memory-warning\n30 audio-device-change\n",
                                    events, error))
        << error;
    const struct
    {
        // 64 bits wide because frames are accepted up to 9223372036854775807, the largest int64_t.
        int64_t frame;
        ScriptedEvent::Kind kind;
    } expected[] = {{0, ScriptedEvent::kDisplayConnect}, {2, ScriptedEvent::kResign},     {2, ScriptedEvent::kBecomeActive},
                    {3, ScriptedEvent::kBackground},     {3, ScriptedEvent::kForeground}, {4, ScriptedEvent::kMemoryWarning},
                    {5, ScriptedEvent::kOrient},         {9, ScriptedEvent::kQuit},       {30, ScriptedEvent::kAudioDeviceChange}};
    // The size check is an ASSERT so that a wrong count ends the test here. With an EXPECT, the
    // loop and the fixed indexes below could read past the end of the vector or of the table.
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].frame, expected[i].frame) << i;
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    }
    EXPECT_EQ(events[0].width, 800);
    EXPECT_EQ(events[0].height, 600);
    // The orient line is written first in the script, but frame 5 puts it after six earlier
    // events, hence index 6.
    EXPECT_EQ(events[6].orientation, 3);
}

// The phase word is stored as a number: began is 0, moved 1, stationary 2, ended 3 and canceled 4.
// Positions may be fractional or negative, and 65535 is the highest finger accepted. The script
// writes frame 101 before frame 100, so the moved touch has to be sorted behind its began.
TEST(ScriptedEvents, TouchLinesCarryFingerPhaseAndPosition)
{
    std::vector<ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(ParseScriptedEvents("101 touch 0 moved 140 200\n100 touch 0 began 100 200\n102 touch 7 stationary 0.5 -3\n"
                                    "103 touch 65535 ended 1 2\n104 touch 3 canceled 100 2\n",
                                    events, error))
        << error;
    const struct
    {
        int64_t frame;
        int finger, phase;
        double x, y;
    } expected[] = {{100, 0, 0, 100, 200}, {101, 0, 1, 140, 200}, {102, 7, 2, 0.5, -3}, {103, 65535, 3, 1, 2}, {104, 3, 4, 100, 2}};
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].kind, ScriptedEvent::kTouch) << i;
        EXPECT_EQ(events[i].frame, expected[i].frame) << i;
        EXPECT_EQ(events[i].finger, expected[i].finger) << i;
        EXPECT_EQ(events[i].phase, expected[i].phase) << i;
        EXPECT_EQ(events[i].x, expected[i].x) << i;
        EXPECT_EQ(events[i].y, expected[i].y) << i;
    }
}

// The last word of a key line is the direction and all words between "key" and it form the name,
// so a name may contain spaces. Runs of spaces collapse to one: "left  shift" is stored as "left
// shift".
TEST(ScriptedEvents, KeyLinesCarryTheNameAndTheDirection)
{
    std::vector<ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(ParseScriptedEvents("# keys\n4 key left  shift up\n3 key a down\n", events, error)) << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ScriptedEvent::kKey);
    EXPECT_EQ(events[0].key, "a");
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[0].line, 3);
    EXPECT_EQ(events[1].key, "left shift");
    EXPECT_FALSE(events[1].down);
    EXPECT_EQ(events[1].line, 2);
}

// Many cases sit one step beyond a limit: finger 65536, int 2147483648, controller 9 and frame
// 9223372036854775808 each exceed the largest accepted value by one. Number parsing is strict too,
// so hexadecimal "0x10", trailing letters as in "4x", and "1e999", which overflows a double to
// infinity, are refused. A tab separates words just as a space does, which is why the line with
// the tab gets as far as "unknown event" instead of failing on its frame.
TEST(ScriptedEvents, BadLinesAreRefusedWithTheLineNamed)
{
    const struct
    {
        // A std::string rather than a char pointer, because the long-line cases are built by
        // concatenation. The quoted line in the error is escaped before its length is judged. In
        // the last case "1 " and 74 letters make 76 characters and the two \x7f escapes add 4
        // each, 84 in all. A cut at 77 would split the first escape, so the text falls back to 76
        // characters plus the mark.
        std::string text;
        std::string message;
    } cases[] = {
        {"1 jump\n", "line 1 '1 jump': unknown event"},
        {"1 key a sideways\n", "line 1 '1 key a sideways': a key is 'key <name> down|up'"},
        {"1 key a\n", "a key is 'key <name> down|up'"},
        {"1 touch 0 sideways 1 2\n", "line 1 '1 touch 0 sideways 1 2': the touch phase must be"},
        {"1 touch 0 began 1\n", "a touch is 'touch <finger>"},
        {"1 touch 0 began 1 2 3\n", "a touch is 'touch <finger>"},
        {"1 touch -1 began 1 2\n", "the finger must be a number from 0 to 65535"},
        {"1 touch 65536 began 1 2\n", "the finger must be a number from 0 to 65535"},
        {"1 touch 0 began nan 2\n", "the touch position must be two finite numbers"},
        {"1 touch 0 began 1 inf\n", "the touch position must be two finite numbers"},
        {"1 touch 0 began 1e999 2\n", "the touch position must be two finite numbers"},
        {"1 touch 0 began 0x10 2\n", "the touch position must be two finite numbers"},
        {"1 resign\nx quit\n", "line 2 'x quit': the frame must be a number from 0"},
        {"-1 quit\n", "the frame must be a number from 0"},
        {"quit\n", "the frame must be a number from 0"},
        {"1\n", "unknown event"},
        {"1 orient 0\n", "the orientation must be 1 to 4"},
        {"1 orient 5\n", "the orientation must be 1 to 4"},
        {"1 orient\n", "the event needs one argument"},
        {"1 resign now\n", "the event takes no argument"},
        {"1 audio-device-change 2\n", "the event takes no argument"},
        {"1 display-connect 0x0\n", "the display size must be WxH"},
        {"1 display-connect 800\n", "the display size must be WxH"},
        {"1 display-connect 800x-6\n", "the display size must be WxH"},
        {"1 display-disconnect 0\n", "the display index must be a number from 1"},
        {"1 display-disconnect x\n", "the display index must be a number from 1"},
        {"1 display-disconnect\n", "the event needs one argument"},
        {"1 message World\n", "a message needs an object and a method"},
        {"1 message World M int\n", "the argument must be 'int N', 'float F' or 'string S'"},
        {"1 message World M int 4 5\n", "the argument must be"},
        {"1 message World M bool 1\n", "the argument must be"},
        {"1 message World M int 2147483648\n", "the int argument must be a 32-bit integer"},
        {"1 message World M int 4x\n", "the int argument must be a 32-bit integer"},
        {"1 message World M float x\n", "the float argument must be a number"},
        {"1 text\n", "line 1 '1 text': a text line needs the text"},
        {"1 accel 1 2\n", "the event is 'accel X Y Z'"},
        {"1 accel 1 2 nan\n", "the values must be finite numbers"},
        {"1 location 1 2 3 4\n", "the event is 'location LAT LON ALT HACC VACC'"},
        {"1 heading 1 2 3 4 x\n", "the values must be finite numbers"},
        {"1 location-failed now\n", "the event takes no argument"},
        {"1 controller-connect 0 basic\n", "the controller must be a number from 1 to 8"},
        {"1 controller-connect 9 extended\n", "the controller must be a number from 1 to 8"},
        {"1 controller-connect 1 fancy\n", "'controller-connect N basic|extended'"},
        {"1 controller-disconnect\n", "'controller-disconnect N'"},
        {"1 controller 1 button z down\n", "line 1 '1 controller 1 button z down': unknown controller button 'z'"},
        {"1 controller 1 button a sideways\n", "a controller button is down or up"},
        {"1 controller 1 axis triggerx 0.5\n", "unknown controller axis 'triggerx'"},
        {"1 controller 1 axis leftx 1.5\n", "a controller axis value is a number from -1 to 1"},
        {"1 controller 1 axis leftx -1.01\n", "a controller axis value is a number from -1 to 1"},
        {"1 controller 9 axis leftx 0\n", "the controller must be a number from 1 to 8"},
        {"1 controller 1 wiggle a down\n", "a controller line is"},
        {"9223372036854775808 quit\n", "the frame must be a number from 0 to 9223372036854775807"},
        {"1 jump\x01\x1b[2J\n", "line 1 '1 jump\\x01\\x1b[2J': unknown event"},
        {"1\tr\xc3\xa9sign\\\n", "line 1 '1\\tr\\xc3\\xa9sign\\\\': unknown event"},
        // 100 characters: the first 77 and a mark, 80 in all.
        {"1 " + std::string(98, 'x') + "\n", "line 1 '1 " + std::string(75, 'x') + "...': unknown event"},
        // Exactly 80 stay whole.
        {"1 " + std::string(78, 'x') + "\n", "line 1 '1 " + std::string(78, 'x') + "': unknown event"},
        // An escape is never cut in two.
        {"1 " + std::string(74, 'x') + "\x7f\x7f\n", "line 1 '1 " + std::string(74, 'x') + "...': unknown event"},
    };
    // A new vector and a new error string for each case keep a message left by an earlier case
    // from satisfying the search.
    for (const auto& c : cases)
    {
        std::vector<ScriptedEvent> events;
        std::string error;
        EXPECT_FALSE(ParseScriptedEvents(c.text, events, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

// A message holds an object name, a method name and an optional typed argument, where the type
// decides which value field is meaningful. The words after "string" are joined with single spaces.
TEST(ScriptedEvents, MessagesAndDisconnectionsCarryTheirArguments)
{
    std::vector<ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(ParseScriptedEvents("5 message World ShellProbeMessage int 42\n6 message Nowhere X\n"
                                    "7 message A B float -2.5\n7 message A B string two  words\n7 message A B string\n"
                                    "8 display-disconnect 2\n7 message A B int -2147483648\n",
                                    events, error))
        << error;
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, ScriptedEvent::kMessage);
    EXPECT_EQ(events[0].objectName, "World");
    EXPECT_EQ(events[0].methodName, "ShellProbeMessage");
    EXPECT_EQ(events[0].argumentType, ScriptedEvent::kIntArgument);
    EXPECT_EQ(events[0].intValue, 42);
    EXPECT_EQ(events[1].objectName, "Nowhere");
    // The argument type is what separates a message without an argument from one whose "string" is
    // followed by no words. The latter, at index 4, still reports kStringArgument, so code using
    // these events should test the type and not whether the text is empty.
    EXPECT_EQ(events[1].argumentType, ScriptedEvent::kNoArgument);
    EXPECT_EQ(events[2].argumentType, ScriptedEvent::kFloatArgument);
    // Exact comparison is fine here because -2.5 has an exact binary representation.
    EXPECT_EQ(events[2].floatValue, -2.5f);
    EXPECT_EQ(events[3].argumentType, ScriptedEvent::kStringArgument);
    EXPECT_EQ(events[3].stringValue, "two words");
    EXPECT_EQ(events[4].argumentType, ScriptedEvent::kStringArgument);
    EXPECT_EQ(events[4].stringValue, "");
    // The lowest 32-bit value must be accepted, so the sign has to be part of the range check;
    // parsing 2147483648 as an int and then negating it would overflow. This line is written after
    // the frame 8 event but sorts before it, which gives it index 5.
    EXPECT_EQ(events[5].intValue, INT32_MIN);
    EXPECT_EQ(events[6].kind, ScriptedEvent::kDisplayDisconnect);
    EXPECT_EQ(events[6].displayIndex, 2);
}

// Only regular files are read, up to 16 MiB: a device or a FIFO would never end or never start.
TEST(ScriptedEvents, InputLinesCarryTheirValues)
{
    // Covers text, sensor and controller lines. The numbers of accel, location, heading and axis
    // lines go into the shared values array in the order they are written, so for a location index
    // 4 is VACC, the last of LAT LON ALT HACC VACC.
    std::vector<ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(ParseScriptedEvents("1 text hello  there\n2 text-done\n3 text-cancel\n4 accel 0.1 -0.2 1\n"
                                    "5 location 60.5 25 10 65 12\n6 heading 10 12 1 2 3\n7 location-failed\n"
                                    "8 controller-connect 8 extended\n9 controller 1 button pause down\n"
                                    "10 controller 2 axis righty -1\n11 controller-disconnect 1\n",
                                    events, error))
        << error;
    ASSERT_EQ(events.size(), 11u);
    EXPECT_EQ(events[0].kind, ScriptedEvent::kText);
    EXPECT_EQ(events[0].stringValue, "hello there");
    EXPECT_EQ(events[1].kind, ScriptedEvent::kTextDone);
    EXPECT_EQ(events[2].kind, ScriptedEvent::kTextCancel);
    EXPECT_EQ(events[3].kind, ScriptedEvent::kAccel);
    // Compares exactly with the double -0.2. A value that had passed through a float on the way
    // would differ and fail.
    EXPECT_EQ(events[3].values[1], -0.2);
    EXPECT_EQ(events[4].values[4], 12.0);
    EXPECT_EQ(events[5].kind, ScriptedEvent::kHeading);
    EXPECT_EQ(events[6].kind, ScriptedEvent::kLocationFailed);
    EXPECT_EQ(events[7].kind, ScriptedEvent::kControllerConnect);
    // The controller number is stored as written, counted from 1, and 8 is the highest one
    // accepted. It is not shifted to a zero-based index.
    EXPECT_EQ(events[7].controller, 8);
    EXPECT_TRUE(events[7].extended);
    EXPECT_EQ(events[8].kind, ScriptedEvent::kControllerButton);
    // Buttons and axes are stored as numbers in the same control field: "pause" is button 12 here
    // and "righty" below is axis 3. The event kind tells which of the two numberings applies.
    EXPECT_EQ(events[8].control, 12);
    EXPECT_TRUE(events[8].down);
    EXPECT_EQ(events[9].kind, ScriptedEvent::kControllerAxis);
    EXPECT_EQ(events[9].control, 3);
    EXPECT_EQ(events[9].values[0], -1.0);
    EXPECT_EQ(events[10].kind, ScriptedEvent::kControllerDisconnect);
}

// Every refusal must name the path and the reason in one fixed sentence, compared in full. A
// directory gets its own reason, "Is a directory", instead of the general "not a regular file".
TEST(ScriptedEvents, FilesThatAreNoScriptAreRefusedWithTheReason)
{
    TestFolder folder;
    const std::string fifo = folder / "events.fifo";
    // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would wait
    // forever. The loader has to refuse it without getting stuck, or the test hangs.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = folder / "large.txt";
    WriteText(large, "0 quit\n");
    // Growing the file with truncate fills it with zero bytes, so no 16 MiB buffer has to be
    // written. The size is 16777217 bytes, one more than the limit.
    ASSERT_EQ(::truncate(large.c_str(), (16 << 20) + 1), 0);
    const std::string limit = folder / "limit.txt";
    WriteText(limit, "0 quit\n");
    ASSERT_EQ(::truncate(limit.c_str(), 16 << 20), 0);
    // A regular file used as if it were a folder: the path "file/events.txt" below makes the
    // system answer "Not a directory" instead of "No such file or directory".
    WriteText(folder / "file", "x");
    const struct
    {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/dev/zero", "not a regular file"},
        {fifo, "not a regular file"},
        {large, "larger than the limit of 16 MiB"},
        {folder.Path(), "Is a directory"},
        {folder / "none.txt", "No such file or directory"},
        {folder / "file/events.txt", "Not a directory"},
    };
    for (const auto& c : cases)
    {
        std::vector<ScriptedEvent> events;
        std::string error;
        EXPECT_FALSE(LoadScriptedEvents(c.path, events, error)) << c.path;
        EXPECT_EQ(error, "cannot read the events file '" + c.path + "': " + c.reason);
    }
    // A file of exactly the limit is read: its zero bytes after the event make no line of words.
    std::vector<ScriptedEvent> events;
    std::string error;
    EXPECT_FALSE(LoadScriptedEvents(limit, events, error));
    EXPECT_NE(error.find("line 2 '\\x00\\x00"), std::string::npos) << error;
}

// Both sides must be positive numbers with nothing before, between or after them except a
// lowercase x. A plus sign, a zero side, a missing side and a third number are all refused. The
// values of w and h after a failure are not checked, so callers should not count on them.
TEST(ScriptedEvents, SizeText)
{
    int w = 0, h = 0;
    EXPECT_TRUE(ParseSizeText("320x568", w, h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 568);
    for (const char* bad : {"0x0", "320x0", "x568", "320x", "320*568", "+3x4", "3x4x5", ""})
        EXPECT_FALSE(ParseSizeText(bad, w, h)) << bad;
}

// The password is optional for net-server, net-connect and net-use-proxy, while net-nat takes
// exactly a host and a port. Port ranges differ by event: net-server accepts 0, but net-nat starts
// at 1.
TEST(ScriptedEvents, NetworkLinesCarryTheirPortsCountsAndPasswords)
{
    std::vector<ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(ParseScriptedEvents("0 net-server 25001 4\n1 net-connect 127.0.0.1 25001 pw\n2 net-disconnect\n3 net-server 0 0 secret\n", events, error))
        << error;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, ScriptedEvent::kNetServer);
    EXPECT_EQ(events[0].port, 25001);
    EXPECT_EQ(events[0].maxConnections, 4);
    EXPECT_EQ(events[0].password, "");
    EXPECT_EQ(events[1].kind, ScriptedEvent::kNetConnect);
    EXPECT_EQ(events[1].host, "127.0.0.1");
    EXPECT_EQ(events[1].port, 25001);
    EXPECT_EQ(events[1].password, "pw");
    EXPECT_EQ(events[2].kind, ScriptedEvent::kNetDisconnect);
    EXPECT_EQ(events[3].password, "secret");

    // Parses into the vector that still holds the four events from above. The size of 6 checked
    // below, and not 10, shows that a successful parse replaces the old content instead of
    // appending to it.
    ASSERT_TRUE(ParseScriptedEvents("0 net-use-proxy 127.0.0.1 10746\n0 net-nat 127.0.0.1 50005\n1 net-register palvo-test Game hello there\n"
                                    "2 net-query palvo-test\n3 net-unregister\n4 net-test 1\n",
                                    events, error))
        << error;
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, ScriptedEvent::kNetUseProxy);
    EXPECT_EQ(events[0].host + ":" + std::to_string(events[0].port), "127.0.0.1:10746");
    EXPECT_EQ(events[1].kind, ScriptedEvent::kNetNat);
    EXPECT_EQ(events[1].port, 50005);
    // Joining the fields with a bar checks all three at once and shows where each ends. Type and
    // name are one word each, and the comment takes all the remaining words, so "hello there"
    // stays together.
    EXPECT_EQ(events[2].gameType + "|" + events[2].gameName + "|" + events[2].comment, "palvo-test|Game|hello there");
    EXPECT_EQ(events[3].gameType, "palvo-test");
    EXPECT_EQ(events[4].kind, ScriptedEvent::kNetUnregister);
    EXPECT_EQ(events[5].testMode, 1);

    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 net-server 25001\n", "the event is 'net-server PORT MAXCONN [PASSWORD]'"},
        {"1 net-server 65536 4\n", "the port must be a number from 0 to 65535"},
        {"1 net-server 1 4097\n", "the connection count must be a number from 0 to 4096"},
        {"1 net-connect 127.0.0.1\n", "the event is 'net-connect HOST PORT [PASSWORD]'"},
        {"1 net-connect 127.0.0.1 x\n", "the port must be a number from 0 to 65535"},
        {"1 net-disconnect now\n", "the event takes no argument"},
        {"1 net-use-proxy 127.0.0.1\n", "the event is 'net-use-proxy HOST PORT [PASSWORD]'"},
        {"1 net-nat 127.0.0.1 0\n", "the port must be a number from 1 to 65535"},
        {"1 net-nat 127.0.0.1 50005 pw\n", "the event is 'net-nat HOST PORT'"},
        {"1 net-register palvo-test Game\n", "the event is 'net-register TYPE NAME COMMENT'"},
        {"1 net-query\n", "the event is 'net-query TYPE'"},
        {"1 net-unregister now\n", "the event takes no argument"},
        {"1 net-test x\n", "the test mode must be a number from 0 to 255"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ParseScriptedEvents(c.text, events, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The event name is kept as text in adKind and must match exactly, including case, so
// "Banner-Clicked" is unknown. Two ad lines at frame 1 keep their written order, which the
// index-by-index comparison relies on.
TEST(ScriptedEvents, AdLinesNameOneOfTheFiveAdEvents)
{
    std::vector<ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(ParseScriptedEvents("1 ad banner-clicked\n1 ad banner-loaded\n2 ad banner-failed\n3 ad interstitial-loaded\n4 ad interstitial-viewed\n",
                                    events, error))
        << error;
    ASSERT_EQ(events.size(), 5u);
    const char* const kinds[] = {"banner-clicked", "banner-loaded", "banner-failed", "interstitial-loaded", "interstitial-viewed"};
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].kind, ScriptedEvent::kAd);
        EXPECT_EQ(events[i].adKind, kinds[i]);
    }
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 ad banner-exploded\n", "line 1 '1 ad banner-exploded': unknown ad event 'banner-exploded'"},
        {"1 ad\n", "the event needs one argument"},
        {"1 ad banner-clicked twice\n", "the event needs one argument"},
        {"1 ad Banner-Clicked\n", "unknown ad event 'Banner-Clicked'"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ParseScriptedEvents(c.text, events, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Notification lines store the file name as given; none of the named plist files is created here,
// so parsing must succeed without reading them. The word "fetch" is accepted for remote
// notifications but refused for local ones.
TEST(ScriptedEvents, NotificationLinesCarryTheirFilesTokensAndTexts)
{
    std::vector<ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(ParseScriptedEvents("1 local-notification a.plist\n2 remote-notification b.plist\n2 remote-notification c.plist fetch\n"
                                    "3 device-token 0aFF00\n4 register-failed\n4 register-failed no   network\n",
                                    events, error))
        << error;
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, ScriptedEvent::kLocalNotification);
    EXPECT_EQ(events[0].path, "a.plist");
    EXPECT_EQ(events[1].kind, ScriptedEvent::kRemoteNotification);
    EXPECT_FALSE(events[1].fetch);
    EXPECT_EQ(events[2].path, "c.plist");
    EXPECT_TRUE(events[2].fetch);
    EXPECT_EQ(events[3].kind, ScriptedEvent::kDeviceToken);
    // The length is passed explicitly because the token ends in a zero byte. Built from the
    // literal alone, the string would stop there and hold 2 bytes instead of 3. The input "0aFF00"
    // also mixes lower and upper case hex digits.
    EXPECT_EQ(events[3].bytes, std::string("\x0a\xff\x00", 3));
    EXPECT_EQ(events[4].kind, ScriptedEvent::kRegisterFailed);
    // hasText records whether a reason was written at all, so a bare register-failed can be told
    // from one that carries text.
    EXPECT_FALSE(events[4].hasText);
    EXPECT_TRUE(events[5].hasText);
    EXPECT_EQ(events[5].stringValue, "no network");
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 device-token zz\n", "line 1 '1 device-token zz': the device token is 'device-token HEX'"},
        {"1 device-token abc\n", "the device token is"},
        {"1 device-token\n", "the device token is"},
        {"1 device-token 0a 0b\n", "the device token is"},
        {"1 remote-notification\n", "the event is 'remote-notification FILE [fetch]'"},
        {"1 remote-notification a.plist later\n", "the event is 'remote-notification FILE [fetch]'"},
        {"1 local-notification a.plist fetch\n", "the event is 'local-notification FILE'"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ParseScriptedEvents(c.text, events, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // A token of 1,024 bytes is the longest.
    EXPECT_TRUE(ParseScriptedEvents("1 device-token " + std::string(2048, 'a') + "\n", events, error)) << error;
    // Two hex digits make one byte, so 2048 digits are 1,024 bytes and 2050 are 1,025. An input of
    // 2049 digits would not test the limit, since an odd count is refused anyway, as with "abc"
    // above.
    EXPECT_FALSE(ParseScriptedEvents("1 device-token " + std::string(2050, 'a') + "\n", events, error));
}

// Events are ordered by segment first and by frame only within a segment. An await-level line
// belongs to the segment it ends, and the lines after it get the next number: the wait at 122 is
// in segment 0, while the touch at 20 and the key at 40 are in segment 1. Sorting by frame alone
// would move the final quit at frame 5 to the front. Position in the script therefore matters
// around a wait: moving a line across it changes its segment.
TEST(ScriptedEvents, AwaitLevelStartsASegmentWhoseFramesCountFromTheLoad)
{
    std::vector<ScriptedEvent> events;
    std::string error;
    // The frames after the wait are relative: 20 after the load comes after 122 before it.
    ASSERT_TRUE(ParseScriptedEvents("100 touch 0 began 20 300\n122 await-level 1\n40 key escape down\n20 touch 0 began 25 170\n"
                                    "300 await-level 0\n5 quit\n",
                                    events, error))
        << error;
    const struct
    {
        int64_t frame;
        ScriptedEvent::Kind kind;
        int segment;
    } expected[] = {{100, ScriptedEvent::kTouch, 0}, {122, ScriptedEvent::kAwaitLevel, 0}, {20, ScriptedEvent::kTouch, 1},
                    {40, ScriptedEvent::kKey, 1},    {300, ScriptedEvent::kAwaitLevel, 1}, {5, ScriptedEvent::kQuit, 2}};
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].frame, expected[i].frame) << i;
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].segment, expected[i].segment) << i;
    }
    EXPECT_EQ(events[1].level, 1);
    EXPECT_EQ(events[4].level, 0);

    // Covers a level that is no number, one on either side of the range 0 to 65535, and a wrong
    // count of words. Only the common start of the message is checked in the loop.
    for (const char* bad : {"122 await-level x\n", "1 await-level -1\n", "1 await-level 65536\n", "1 await-level\n", "1 await-level 1 2\n"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseScriptedEvents(bad, events, error));
        EXPECT_NE(error.find("line 1 '"), std::string::npos) << error;
    }
    // Parses the first bad line again because error now holds the message of the last one in the
    // loop. The result is ignored, as the loop has already checked that this text is refused; here
    // the complete message is compared.
    ParseScriptedEvents("122 await-level x\n", events, error);
    EXPECT_EQ(error, "line 1 '122 await-level x': the level must be a build index from 0 to 65535");
}

// The frames are written as 150, 40, 60 and must come out as 40, 60, 150, so the two dismiss
// events end up on either side of the sign-out. An extra word after either event is an error and
// is not silently dropped.
TEST(ScriptedEvents, GameServiceLinesTakeNoArgument)
{
    std::vector<ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(ParseScriptedEvents("150 dismiss\n40 dismiss\n60 game-center-signout\n", events, error)) << error;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].frame, 40);
    EXPECT_EQ(events[0].kind, ScriptedEvent::kDismiss);
    EXPECT_EQ(events[1].kind, ScriptedEvent::kGameCenterSignOut);
    EXPECT_EQ(events[2].frame, 150);
    for (const char* line : {"1 dismiss now\n", "1 game-center-signout A1\n"})
    {
        EXPECT_FALSE(ParseScriptedEvents(line, events, error)) << line;
        EXPECT_NE(error.find("the event takes no argument"), std::string::npos) << error;
    }
}
