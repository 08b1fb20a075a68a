/*
 * Keeps the phone version that the application layer acts on, with one flag for each release it
 * asks about. PlatformSetSystemVersion checks the text, stores it and derives the flags by numeric
 * comparison. The flags start false although the stored version starts at the default, so a
 * successful set has to come before they are read.
 */
#include "Platform/Application/SystemVersion.h"

#include <cctype>
#include <string>

bool IsIOS70OrNewer;
bool IsIOS80OrNewer;
bool IsIOS81OrNewer;
bool IsIOS82OrNewer;
bool IsIOS90OrNewer;
bool IsIOS91OrNewer;

const char kPlatformDefaultSystemVersion[] = "9.3";

namespace
{
std::string s_Version = kPlatformDefaultSystemVersion;

// Reads the next part, bounded so that a long run of digits cannot overflow.
unsigned long NextPart(const char*& p)
{
    unsigned long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)))
    {
        // Stops growing at nine digits and skips the rest: "1234567890" reads as 123456789.
        if (value < 100000000ul)
            value = value * 10 + static_cast<unsigned long>(*p - '0');
        ++p;
    }
    if (*p == '.')
        ++p;
    return value;
}
}

bool PlatformIsSystemVersion(const char* text)
{
    if (text == nullptr || *text == '\0')
        return false;
    // True just after a digit, which rules out ".9", "9..3" and "9.".
    bool digit = false;
    for (const char* p = text; *p != '\0'; ++p)
    {
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digit = true;
        else if (*p == '.' && digit)
            digit = false;
        else
            return false;
    }
    return digit;
}

int PlatformCompareSystemVersions(const char* a, const char* b)
{
    // Both texts must be versions, as NextPart steps only over digits and dots. At the end of a
    // text it keeps giving 0.
    while (*a != '\0' || *b != '\0')
    {
        const unsigned long x = NextPart(a);
        const unsigned long y = NextPart(b);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool PlatformSetSystemVersion(const char* version)
{
    if (!PlatformIsSystemVersion(version))
        return false;
    s_Version = version;
    IsIOS70OrNewer = PlatformCompareSystemVersions(version, "7.0") >= 0;
    IsIOS80OrNewer = PlatformCompareSystemVersions(version, "8.0") >= 0;
    IsIOS81OrNewer = PlatformCompareSystemVersions(version, "8.1") >= 0;
    IsIOS82OrNewer = PlatformCompareSystemVersions(version, "8.2") >= 0;
    IsIOS90OrNewer = PlatformCompareSystemVersions(version, "9.0") >= 0;
    IsIOS91OrNewer = PlatformCompareSystemVersions(version, "9.1") >= 0;
    return true;
}

const char* PlatformGetPhoneSystemVersion()
{
    return s_Version.c_str();
}
