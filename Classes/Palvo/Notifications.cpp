/*
 * Reads notification payload files and holds the launch notification and the scripted files until
 * they are forgotten.
 */
#include "Classes/Palvo/Notifications.h"

#include "Platform/Services/PlatformNotifications.h"

namespace
{
PalvoLaunchNotification s_Launch;
std::map<int, PlatformSystemValue> s_Files;
}

bool PalvoReadNotificationFile(bool local, const std::string& path, PlatformSystemValue& value, std::string& error)
{
    if (!PlatformReadPayloadFile(path, value, error))
        return false;
    if (!local)
        return true;
    // Checked now so that delivering it later cannot fail.
    PlatformLocalNotification checked;
    // The parsed notification is dropped; the caller keeps the unparsed value, and just the
    // verdict and error matter here.
    return PlatformLocalNotificationFromValue(value, checked, error);
}

void PalvoSetLaunchNotification(const PalvoLaunchNotification& notification)
{
    s_Launch = notification;
}

const PalvoLaunchNotification& PalvoGetLaunchNotification()
{
    return s_Launch;
}

void PalvoSetScriptedNotificationFiles(const std::map<int, PlatformSystemValue>& files)
{
    s_Files = files;
}

const PlatformSystemValue* PalvoScriptedNotificationFile(int line)
{
    auto it = s_Files.find(line);
    // Points into s_Files, so it becomes invalid when the files are replaced or forgotten.
    return it != s_Files.end() ? &it->second : nullptr;
}

void PalvoForgetNotificationInputs()
{
    s_Launch = PalvoLaunchNotification();
    s_Files.clear();
}
