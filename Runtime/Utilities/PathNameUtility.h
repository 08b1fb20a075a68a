#pragma once

#include <cstddef>
#include <string>

// Paths use "/" as their only separator; nothing here touches the file system.
std::string JoinPath(const std::string& a, const std::string& b);
std::string AppendFileExtension(const std::string& path, const std::string& extension);
std::string GetFileExtension(const std::string& path);
std::string RemoveFileExtension(const std::string& path);
std::string GetParentPath(const std::string& path);
std::string GetLastPathComponent(const std::string& path);
std::string SkipFirstPathComponent(const std::string& path);
std::string StripLeadingSlash(const std::string& path);
void ConvertBackslashesToSlashes(char* path);
// The lexical normal form of a path: no empty or "." parts, and each ".." taken together with
// the part before it ("a/./b//../c/" gives "a/c", "" and "." give "."). False when a ".." climbs
// above the path's start; `out` then keeps those ".." parts of a relative path and drops them at
// the root of an absolute one. Links are not followed.
bool NormalizePathName(const std::string& path, std::string& out);
std::string NormalizePathName(const std::string& path);
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart);
