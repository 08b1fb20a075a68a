/*
 * Gives the bundle cache tests a log that several threads can write to and a private library
 * folder on disk. The log collects messages through a callback and hands out copies under its
 * lock. The folder helper points the library path at a fresh directory, works out the cache's
 * paths below it and removes everything again at the end.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Folders/PlatformFolders.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/BundleCache.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

// Log lines from any thread: the cache's index thread and the download threads log too.
struct ThreadSafeLog
{
    std::mutex lock;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> all;

    // A single instance, reached through a function because the log callback is a plain function
    // and has no object to work on.
    static ThreadSafeLog& Get()
    {
        static ThreadSafeLog log;
        return log;
    }
    // Sorts by the mode bits. The two tests are independent, so a message with both bits set lands
    // in both lists; messages with neither stay in the full list.
    static void Record(const std::string& message, std::string&, std::string&, int, std::string&, int&, int mode, int)
    {
        ThreadSafeLog& log = Get();
        std::lock_guard<std::mutex> guard(log.lock);
        log.all.push_back(message);
        if (mode & kLogError)
            log.errors.push_back(message);
        if (mode & kLogScriptingWarning)
            log.warnings.push_back(message);
    }
    static int Quiet(int, const char*, va_list) { return 0; }
    // Returns a copy made under the lock, so the caller can compare it while other threads go on
    // logging.
    std::vector<std::string> Errors()
    {
        std::lock_guard<std::mutex> guard(lock);
        return errors;
    }
    std::vector<std::string> Warnings()
    {
        std::lock_guard<std::mutex> guard(lock);
        return warnings;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        errors.clear();
        warnings.clear();
        all.clear();
    }
};

inline std::string ReadText(const std::string& path)
{
    std::string text;
    ReadStringFromFile(&text, path);
    return text;
}

inline void WriteText(const std::string& path, const std::string& text)
{
    // Creates the missing parent folders first, so tests can write to nested paths directly.
    CreateDirectoryRecursive(GetParentPath(path));
    WriteBytesToFile(text.data(), text.size(), path);
}

// Points the library folder at a fresh folder of its own; the cache lives below it.
class BundleCacheFolder
{
public:
    void Set(const std::string& name)
    {
        const char* base = std::getenv("PALVO_TEST_TMP");
        // The process ID keeps test processes that run at the same time apart; leftovers from an
        // earlier run with the same ID are deleted next.
        library = std::string(base != nullptr ? base : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
        DeleteFileOrDirectory(library);
        CreateDirectoryRecursive(library);
        // Must happen before the cache manager is first used, so that it opens its cache below
        // this folder.
        PalvoSetLibraryPath(library);
        cacheRoot = JoinPath(library, "PalvoCache");
        shared = JoinPath(cacheRoot, "Shared");
        temp = JoinPath(cacheRoot, "Temp");
    }
    void Reset()
    {
        // The manager is shut down before its folder is deleted, so that no cache still works on
        // files that are going away.
        CleanupBundleCacheManager();
        PalvoSetLibraryPath(std::string());
        DeleteFileOrDirectory(library);
    }
    // Cache entries and working folders under the cache, as relative paths.
    std::vector<std::string> Contents(const std::string& folder) const
    {
        FileSystemEntryArray items;
        GetFileSystem().Enumerate(folder.c_str(), items, 1, 0);
        std::vector<std::string> out;
        // Cuts off the folder and the slash after it: below "/x/Temp", the item "/x/Temp/writing"
        // becomes "writing".
        for (const FileSystemEntry& item : items)
            out.push_back(std::string(item.Path()).substr(folder.size() + 1));
        // Sorted, so that comparisons do not depend on the order in which the file system lists
        // its entries.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string library;
    std::string cacheRoot;
    std::string shared;
    std::string temp;
};
