/*
 * Turns XML property-list text into PlatformSystemValue trees and checks the typed values, the
 * refusal reasons, the boolean and integer readings, and the notification records built from such
 * trees. Plist wraps a body in the XML envelope and Parsed sends it through PlatformParsePayload,
 * so the notification tests start from text just as the parser tests do. The last test works on
 * received-notification state that lives outside the test, so it clears that state before it
 * starts and again at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Services/PlatformNotifications.h"
#include "Platform/Services/PlatformSystemValue.h"

namespace
{
std::string Plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// EXPECT_TRUE does not stop the test, so after a failed parse the caller still gets the payload in
// whatever state the parser left it.
PlatformSystemValue Parsed(const std::string& body)
{
    PlatformSystemValue payload;
    std::string error;
    EXPECT_TRUE(PlatformParsePayload(Plist(body), payload, error)) << error;
    return payload;
}

// The root dictionary counts as a level: Nested(63) is 64 levels deep in all, and Nested(64) is
// 65.
std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<array>";
    for (int i = 0; i < depth; ++i)
        text += "</array>";
    return "<dict><key>deep</key>" + text + "</dict>";
}
}

TEST(SystemValue, PayloadFilesGiveTheSystemsTypes)
{
    const PlatformSystemValue payload = Parsed(
        "<dict><key>n</key><integer>-7</integer><key>r</key><real>0.25</real><key>b</key><true/>"
        "<key>blob</key><data>AQID</data><key>when</key><date>2001-01-02T00:00:00Z</date>"
        "<key>list</key><array><string>x</string></array></dict>");
    ASSERT_EQ(payload.kind, PlatformSystemValue::kDictionary);
    const PlatformSystemValue* n = payload.Find("n");
    // The lines below dereference n, so a missing key has to end the test here.
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->encoding, "q");
    EXPECT_EQ(n->integer, -7);
    EXPECT_EQ(payload.Find("r")->encoding, "d");
    EXPECT_EQ(payload.Find("r")->real, 0.25);
    // A boolean has no kind of its own here: it is a number with the encoding "c", and true reads
    // back as the integer 1.
    EXPECT_EQ(payload.Find("b")->encoding, "c");
    EXPECT_EQ(payload.Find("b")->integer, 1);
    EXPECT_EQ(payload.Find("blob")->kind, PlatformSystemValue::kData);
    // Data is held in text as decoded bytes, not as the base64 characters of the payload.
    EXPECT_EQ(payload.Find("blob")->text, std::string("\x01\x02\x03", 3));
    // One day after the reference date.
    EXPECT_EQ(payload.Find("when")->kind, PlatformSystemValue::kDate);
    // Dates are held in real as seconds: 24 * 60 * 60 = 86400.
    EXPECT_EQ(payload.Find("when")->real, 86400.0);
    ASSERT_EQ(payload.Find("list")->items.size(), 1u);
    EXPECT_EQ(payload.Find("list")->items[0].text, "x");
    // An absent key gives null, not an empty value, so callers must test the result before they
    // use it.
    EXPECT_EQ(payload.Find("absent"), nullptr);
}

TEST(SystemValue, BadPayloadsAreRefusedWithAReason)
{
    struct Case
    {
        // A std::string, because the nested cases are built at run time; the reason is compared
        // whole, so a change in its wording fails the test.
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"hello", "not an XML property list"},
        {Plist("<array><string>x</string></array>"), "the payload is not a dictionary"},
        {Plist(Nested(64)), "nested deeper than 64 levels"},
        // Deep enough to run a recursive reader out of stack.
        {Plist(Nested(100000)), "nested deeper than 64 levels"},
    };
    for (const Case& c : cases)
    {
        PlatformSystemValue payload;
        std::string error;
        EXPECT_FALSE(PlatformParsePayload(c.text, payload, error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
    // 63 arrays under the root dictionary is the deepest a payload may go.
    PlatformSystemValue payload;
    std::string error;
    EXPECT_TRUE(PlatformParsePayload(Plist(Nested(63)), payload, error)) << error;
}

TEST(SystemValue, TheSystemsBooleanAndIntegerReadings)
{
    struct Case
    {
        PlatformSystemValue value;
        bool boolean;
        int64_t integer;
    };
    // The two readings are separate: "YES" and "true" are true yet read as 0. Leading blanks and
    // zeros are passed over, so " 007" is true and 7, while "-0" is false. Reals drop their
    // fraction, 2.75 to 2, and -1e300, far below the 64-bit range, gives INT64_MIN.
    const Case cases[] = {
        {PlatformSystemValue::String("YES"), true, 0},  {PlatformSystemValue::String("no"), false, 0},
        {PlatformSystemValue::String(" 007"), true, 7}, {PlatformSystemValue::String("-0"), false, 0},
        {PlatformSystemValue::String("true"), true, 0}, {PlatformSystemValue::String(""), false, 0},
        {PlatformSystemValue::Integer("i", 0), false, 0}, {PlatformSystemValue::Integer("q", 12), true, 12},
        {PlatformSystemValue::Real("d", 2.75), true, 2}, {PlatformSystemValue::Real("d", -1e300), true, INT64_MIN},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.value.BoolValue(), c.boolean) << c.value.text << c.value.integer;
        EXPECT_EQ(c.value.IntegerValue(), c.integer) << c.value.text << c.value.integer;
    }
}

TEST(RemoteNotifications, PayloadsBecomeRecords)
{
    struct Case
    {
        const char* body;
        const char* alert;
        bool hasAction;
        int32_t badge;
        const char* sound;
        bool userInfo;
    };
    // The alert may be a string or a dictionary with a body. show-view turns hasAction off both as
    // a boolean and as the string "NO". An alert of another type leaves the body empty but does
    // not stop badge and sound from being read, and an "aps" that is no dictionary is passed over.
    const Case cases[] = {
        {"<dict><key>aps</key><dict><key>alert</key><string>Hi</string></dict></dict>", "Hi", true, 0, "", false},
        {"<dict><key>aps</key><dict><key>alert</key><dict><key>body</key><string>B</string></dict></dict></dict>", "B", true, 0, "", false},
        {"<dict><key>aps</key><dict><key>alert</key><dict><key>show-view</key><false/></dict></dict></dict>", "", false, 0, "", false},
        {"<dict><key>aps</key><dict><key>alert</key><dict><key>show-view</key><string>NO</string></dict></dict></dict>", "", false, 0, "", false},
        {"<dict><key>aps</key><dict><key>alert</key><integer>5</integer><key>badge</key><integer>3</integer>"
         "<key>sound</key><string>ping</string></dict></dict>",
         "", true, 3, "ping", false},
        {"<dict><key>aps</key><string>ignored</string><key>id</key><integer>42</integer></dict>", "", true, 0, "", true},
    };
    for (const Case& c : cases)
    {
        const PlatformRemoteNotification record = ParseRemoteNotification(Parsed(c.body));
        EXPECT_EQ(record.alertBody, c.alert) << c.body;
        EXPECT_EQ(record.hasAction, c.hasAction) << c.body;
        EXPECT_EQ(record.applicationIconBadgeNumber, c.badge) << c.body;
        EXPECT_EQ(record.soundName, c.sound) << c.body;
        // userInfo is set when some top-level key other than "aps" exists, as in the last case.
        EXPECT_EQ(record.userInfo.has_value(), c.userInfo) << c.body;
    }
    // Another top-level key is kept unchanged; "aps" is not.
    const PlatformRemoteNotification record =
        ParseRemoteNotification(Parsed("<dict><key>aps</key><dict/><key>id</key><integer>42</integer></dict>"));
    ASSERT_TRUE(record.userInfo.has_value());
    EXPECT_EQ(record.userInfo->keys, std::vector<std::string>{"id"});
    EXPECT_EQ(record.userInfo->Find("id")->integer, 42);
}

TEST(RemoteNotifications, WhatTheDelegateIsToldIsKept)
{
    // Clears what other tests may have left; the sizes of exactly 1 below depend on it.
    PlatformForgetReceivedNotifications();
    EXPECT_EQ(PlatformRemoteNotificationDeviceToken(), nullptr);
    PalvoReceiveRemoteNotification(Parsed("<dict><key>aps</key><dict><key>badge</key><integer>2</integer></dict></dict>"));
    PalvoSetDeviceToken(std::string("\x0a\x0b", 2));
    // Replaces the first token, so one byte is expected below and not three.
    PalvoSetDeviceToken(std::string("\x0c", 1));
    // A null message is legal and is kept as the text "unknown error".
    PalvoSetRemoteNotificationError(nullptr);
    PlatformLocalNotification local;
    local.alertBody = "wake";
    PalvoReceiveLocalNotification(local);
    // Changed after delivery to show that the record holds its own copy: the kept body must still
    // be "wake".
    local.alertBody = "changed";

    ASSERT_EQ(PlatformReceivedRemoteNotifications().size(), 1u);
    EXPECT_EQ(PlatformReceivedRemoteNotifications()[0].applicationIconBadgeNumber, 2);
    ASSERT_NE(PlatformRemoteNotificationDeviceToken(), nullptr);
    EXPECT_EQ(*PlatformRemoteNotificationDeviceToken(), "\x0c");
    EXPECT_EQ(PlatformRemoteNotificationRegistrationError(), "unknown error");
    ASSERT_EQ(PlatformReceivedLocalNotifications().size(), 1u);
    EXPECT_EQ(PlatformReceivedLocalNotifications()[0]->alertBody, "wake");
    PalvoSetRemoteNotificationError("The network is down.");
    EXPECT_EQ(PlatformRemoteNotificationRegistrationError(), "The network is down.");
    PlatformForgetReceivedNotifications();
    EXPECT_TRUE(PlatformReceivedRemoteNotifications().empty());
}
