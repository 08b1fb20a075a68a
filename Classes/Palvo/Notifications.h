#pragma once

// What the system hands the application of notifications before it runs: the notification of the
// launch options (--launch-notification) and the files the event script's notification lines
// name, read and checked when the options are.

#include <map>
#include <string>

#include "Platform/Services/PlatformSystemValue.h"

struct ScriptedEvent;

struct PalvoLaunchNotification
{
    enum Kind
    {
        kNone,
        kLocal,
        kRemote,
    };
    Kind kind = kNone;
    PlatformSystemValue value;  // a local notification's description or a remote payload
};

// Reads a local notification's or a remote payload's file; false with the reason.
bool PalvoReadNotificationFile(bool local, const std::string& path, PlatformSystemValue& value, std::string& error);

void PalvoSetLaunchNotification(const PalvoLaunchNotification& notification);
const PalvoLaunchNotification& PalvoGetLaunchNotification();

// The event script's notification files, by the line that names them.
void PalvoSetScriptedNotificationFiles(const std::map<int, PlatformSystemValue>& files);
// Null for a line without a file.
const PlatformSystemValue* PalvoScriptedNotificationFile(int line);

// Forgets both (the application ended).
void PalvoForgetNotificationInputs();
