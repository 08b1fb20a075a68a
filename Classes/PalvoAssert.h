#pragma once

// Programming errors of the application layer (a method called out of order, a bad orientation
// number) raise this exception with a fixed text; uncaught, it is logged and ends the process.

#include <stdexcept>

class PalvoInternalInconsistency : public std::logic_error
{
public:
    explicit PalvoInternalInconsistency(const char* message) : std::logic_error(message) {}
};

inline void PalvoAssert(bool condition, const char* message)
{
    if (!condition)
        throw PalvoInternalInconsistency(message);
}
