/*
 * Splits and joins paths as plain text without touching the file system, and matches names against
 * * and ? patterns.
 */
#pragma once
// Path helpers: "/" is the only separator.
#include <string>

namespace kovra::utils
{
std::string PathLastComponent(const std::string& path);
std::string PathParent(const std::string& path);
std::string PathJoin(const std::string& path, const std::string& name);

bool WildcardMatch(const std::string& name, const std::string& pattern);
std::string CollapseWildcardStars(const std::string& pattern);
}
