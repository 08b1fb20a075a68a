/*
 * Resolves the bundle, caches, library and configuration folders on request and sets or reads the
 * backup mark on a path. Two override strings, guarded by one mutex, take precedence over the
 * executable's folder and the XDG data folder. The other results are worked out afresh on each
 * call, so a changed environment variable takes effect at once.
 */
#include "Platform/Folders/PlatformFolders.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
std::mutex s_Lock;
std::string s_BundlePath;
std::string s_LibraryPath;

// Linux keeps user attributes in the "user." namespace.
const char kBackupAttribute[] = "user.com.apple.MobileBackup";

std::string ExecutableFolder()
{
    // readlink adds no terminator, so one byte of the buffer is held back for it.
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    buffer[n] = '\0';
    std::string path(buffer);
    const size_t slash = path.find_last_of('/');
    // "/opt/app/player" gives "/opt/app", while "/player" gives "/" because cutting at slash 0
    // would leave nothing.
    return slash == std::string::npos ? std::string() : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

bool MakeFolders(const std::string& path)
{
    // Starting at 1 skips the leading slash. "/a/b" makes "/a" at pos 2 and "/a/b" at pos 4,
    // parents first, as mkdir creates one level at a time.
    for (size_t pos = 1; pos <= path.size(); ++pos)
    {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// "$<variable>/palvo3d" when the variable holds an absolute path, else "$HOME/<fallback>/palvo3d";
// created when missing.
std::string UserFolder(const char* variable, const char* fallback)
{
    std::string base;
    const char* xdg = std::getenv(variable);
    if (xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else
    {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0')
            return std::string();
        base = std::string(home) + "/" + fallback;
    }
    const std::string path = base + "/palvo3d";
    MakeFolders(path);
    return path;
}
}

std::string PalvoGetBundlePath()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return s_BundlePath.empty() ? ExecutableFolder() : s_BundlePath;
}

void PalvoSetBundlePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    s_BundlePath = path;
}

std::string PalvoGetCachesPath()
{
    return UserFolder("XDG_CACHE_HOME", ".cache");
}

std::string PalvoGetLibraryPath()
{
    {
        // The lock covers just the override, and the folder creation below runs without it. An
        // override is returned as given and is not created here.
        std::lock_guard<std::mutex> lock(s_Lock);
        if (!s_LibraryPath.empty())
            return s_LibraryPath;
    }
    return UserFolder("XDG_DATA_HOME", ".local/share");
}

void PalvoSetLibraryPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    s_LibraryPath = path;
}

std::string PalvoGetConfigPath()
{
    return UserFolder("XDG_CONFIG_HOME", ".config");
}

bool PalvoSetSkipBackupAttribute(const std::string& path, bool skip)
{
    if (skip)
    {
        const char one = 1;
        return ::setxattr(path.c_str(), kBackupAttribute, &one, 1, 0) == 0;
    }
    // Removing a mark that is not there fails too, so the result is then false.
    return ::removexattr(path.c_str(), kBackupAttribute) == 0;
}

bool PalvoGetSkipBackupAttribute(const std::string& path)
{
    char value = 0;
    // With a one-byte buffer a longer attribute value makes the call fail, so it does not count as
    // the mark.
    return ::getxattr(path.c_str(), kBackupAttribute, &value, 1) == 1 && value == 1;
}
