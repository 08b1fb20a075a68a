/*
 * Cuts and joins path text around separators and dots. Results are new strings, except that
 * SkipPathPrefix returns a pointer into its input and ConvertBackslashesToSlashes edits in place.
 * NormalizePathName alone splits a path into parts and rebuilds it, so use it first where "a//b"
 * and "a/b" must match.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>
#include <vector>

// The seam gets one slash whichever side brings it: "a" + "b", "a/" + "b" and "a/" + "/b" all give
// "a/b". An empty side adds no slash.
std::string JoinPath(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    std::string result;
    result.reserve(a.size() + b.size() + 1);
    result = a;
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    if (aSlash && bSlash)
        result.append(b, 1, std::string::npos);
    else
    {
        if (!aSlash && !bSlash)
            result += '/';
        result += b;
    }
    return result;
}

std::string AppendFileExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    return path + "." + extension;
}

std::string GetFileExtension(const std::string& path)
{
    // Runs backwards, so the last dot wins and a slash met first ends the search: "x.tar.gz" gives
    // "gz", "a.b/c" nothing.
    for (size_t i = path.size(); i > 0; --i)
    {
        const char c = path[i - 1];
        if (c == '/')
            return std::string();
        if (c == '.')
            return path.substr(i);
    }
    return std::string();
}

std::string RemoveFileExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > dot)
        return path;
    return path.substr(0, dot);
}

// A run of slashes counts as one separator: "a//b/" gives "a" and "/a" gives "/". A lone name or a
// path of slashes alone gives an empty string.
std::string GetParentPath(const std::string& path)
{
    // Last character that is not a separator.
    size_t i = path.size();
    while (i > 0 && path[i - 1] == '/')
        --i;
    if (i == 0)
        return std::string();
    // The separator before it.
    while (i > 0 && path[i - 1] != '/')
        --i;
    if (i == 0)
        return std::string();
    // The last non-separator before that separator run.
    size_t j = i - 1;
    while (j > 0 && path[j - 1] == '/')
        --j;
    if (j == 0)
        return "/";
    return path.substr(0, j);
}

// A trailing slash is not skipped here, unlike in GetParentPath: "a/b/" gives an empty string.
std::string GetLastPathComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

// "/a/b" gives "a/b", as the empty text before the leading slash counts as the first component.
std::string SkipFirstPathComponent(const std::string& path)
{
    const size_t slash = path.find('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(slash + 1);
}

std::string StripLeadingSlash(const std::string& path)
{
    // Leaves "/" whole, and paths starting "//".
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return path.substr(1);
    return path;
}

void ConvertBackslashesToSlashes(char* path)
{
    for (; path != nullptr && *path != '\0'; ++path)
        if (*path == '\\')
            *path = '/';
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart)
{
    const char* p = path;
    if (atStart)
    {
        if (std::strncmp(path, prefix, prefixLength) == 0)
            p = path + prefixLength;
    }
    else
    {
        // Copied because strstr needs a terminator, which prefix may lack at prefixLength.
        const std::string pre(prefix, prefixLength);
        const char* found = std::strstr(path, pre.c_str());
        if (found != nullptr)
            p = found + prefixLength;
    }
    // No match returns path with its leading slashes intact; they are skipped just after a match.
    if (p == path)
        return path;
    while (*p == '/')
        ++p;
    return p;
}

bool NormalizePathName(const std::string& path, std::string& out)
{
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t climbs = 0;
    bool inside = true;
    size_t begin = 0;
    while (begin <= path.size())
    {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(begin, end - begin);
        if (part == "..")
        {
            // climbs grows only while parts is empty, so the kept ".." parts precede the names:
            // "a/../../b" gives "../b" and false.
            if (!parts.empty())
                parts.pop_back();
            else
            {
                inside = false;
                if (!absolute)
                    ++climbs;
            }
        }
        else if (!part.empty() && part != ".")
        {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    // Built by appending alone: assigning literals here trips GCC's -Wrestrict at -O3.
    out.clear();
    if (absolute)
        out.push_back('/');
    for (size_t i = 0; i < climbs; ++i)
    {
        if (i != 0)
            out.push_back('/');
        out.append(2, '.');
    }
    for (const std::string& part : parts)
    {
        if (!out.empty() && out.back() != '/')
            out.push_back('/');
        out.append(part);
    }
    if (out.empty())
        out.push_back('.');
    return inside;
}

std::string NormalizePathName(const std::string& path)
{
    std::string out;
    // The climb result is dropped; callers that need it use the other overload.
    NormalizePathName(path, out);
    return out;
}
