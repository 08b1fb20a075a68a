/*
 * Works on path text alone, cutting at the last slash, and matches names against patterns by
 * recursive backtracking, where * stands for any run of bytes and ? for exactly one.
 */
#include "libkovra/utils/PathUtils.h"

namespace kovra::utils
{
std::string PathLastComponent(const std::string& path)
{
    if (path.empty())
        return ".";
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

std::string PathParent(const std::string& path)
{
    if (path.empty())
        return std::string();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // The root slash is kept, so /a has the parent / while a/b has a.
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string PathJoin(const std::string& path, const std::string& name)
{
    return path + "/" + name;
}

namespace
{
bool MatchFrom(const std::string& name, size_t n, const std::string& pattern, size_t p)
{
    while (p < pattern.size())
    {
        char c = pattern[p];
        if (c == '*')
        {
            if (p + 1 == pattern.size())
                return true;
            // Tries every length for the star, including none: for abc against a*c, b fails and
            // then c matches.
            for (size_t start = n; start <= name.size(); ++start)
            {
                if (MatchFrom(name, start, pattern, p + 1))
                    return true;
            }
            return false;
        }
        if (n == name.size())
            return false;
        if (c != '?' && name[n] != c)
            return false;
        ++n;
        ++p;
    }
    return n == name.size();
}
}

bool WildcardMatch(const std::string& name, const std::string& pattern)
{
    return MatchFrom(name, 0, pattern, 0);
}

std::string CollapseWildcardStars(const std::string& pattern)
{
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        // Keeps the first star of a run, so a***b becomes a*b and matches the same names with less
        // recursion.
        if (pattern[i] == '*' && i > 0 && pattern[i - 1] == '*')
            continue;
        out.push_back(pattern[i]);
    }
    return out;
}
}
