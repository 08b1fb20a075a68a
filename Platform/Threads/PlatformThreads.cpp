/*
 * Names threads and reads a monotonic clock. The two naming functions are looked up by symbol at
 * run time, and each result is kept in a static, so the search happens once and a system without
 * them gives a plain failure. The clock already counts in nanoseconds, which is why its time base
 * is 1/1.
 */
#include "Platform/Threads/PlatformThreads.h"

#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
typedef int (*SetNameFunction)(pthread_t, const char*);
typedef int (*GetNameFunction)(pthread_t, char*, size_t);

// Linux keeps 15 bytes of a thread name plus the terminator.
constexpr size_t kMaxThreadName = 15;

template<class F>
F LookUp(const char* symbol)
{
    // dlsym gives null when no loaded library has the symbol; callers test for that before the
    // call.
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, symbol));
}
}

bool PalvoSetCurrentThreadName(const char* name)
{
    static const SetNameFunction setName = LookUp<SetNameFunction>("pthread_setname_np");
    if (setName == nullptr || name == nullptr)
        return false;
    // pthread_setname_np refuses a longer name outright, so it is cut first: "BackgroundWorker1"
    // becomes "BackgroundWorke". strncpy leaves no terminator when it fills all 15 bytes, hence
    // the explicit one.
    char cut[kMaxThreadName + 1];
    std::strncpy(cut, name, kMaxThreadName);
    cut[kMaxThreadName] = '\0';
    return setName(pthread_self(), cut) == 0;
}

void PalvoGetCurrentThreadName(char* out, uint32_t capacity)
{
    if (out == nullptr || capacity == 0)
        return;
    out[0] = '\0';
    static const GetNameFunction getName = LookUp<GetNameFunction>("pthread_getname_np");
    // A failed call may leave anything in the buffer, so it is emptied again.
    if (getName == nullptr || getName(pthread_self(), out, capacity) != 0)
        out[0] = '\0';
}

uint64_t PalvoGetAbsoluteTime()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void PalvoGetAbsoluteTimeBase(uint32_t* numer, uint32_t* denom)
{
    if (numer != nullptr)
        *numer = 1;
    if (denom != nullptr)
        *denom = 1;
}
