#pragma once

#include <string>

// Byte order in which A-Z count as a-z; every other byte compares as an unsigned value and a
// proper prefix orders first. Names that differ only in letter case are one key.
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

// The name the persistent manager's path remaps use.
typedef CaseInsensitiveLess AsciiCaseInsensitiveLess;
