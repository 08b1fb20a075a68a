#include "Platform/System/PlatformSystem.h"

#include <chrono>
#include <random>
#include <sys/random.h>
#include <sys/sysinfo.h>
#include <syslog.h>
#include <unistd.h>

void PalvoCreateUUID(uint8_t out[16])
{
    size_t got = 0;
    while (got < 16)
    {
        const ssize_t n = getrandom(out + got, 16 - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
        else
        {
            std::random_device rd;
            for (; got < 16; ++got)
                out[got] = static_cast<uint8_t>(rd());
        }
    }
    out[6] = static_cast<uint8_t>((out[6] & 0x0F) | 0x40);
    out[8] = static_cast<uint8_t>((out[8] & 0x3F) | 0x80);
}

int PalvoGetProcessorCount()
{
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

int PalvoGetPhysicalMemoryMB()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    // The kernel's memory statistics when the page count cannot be had.
    struct sysinfo info;
    if (::sysinfo(&info) != 0)
        return 0;
    return static_cast<int>(static_cast<unsigned long long>(info.totalram) * info.mem_unit / (1024 * 1024));
}

double PalvoGetTimeSinceStartup()
{
    // One reading per call: the first call's reading is the start, so it answers exactly 0.
    const auto now = std::chrono::steady_clock::now();
    static const auto start = now;
    return std::chrono::duration<double>(now - start).count();
}

bool PalvoIsDisplayActive(int index)
{
    return index == 0;
}

void PalvoSystemLogV(const char* format, va_list args)
{
    vsyslog(LOG_USER | LOG_NOTICE, format, args);
}

void PalvoSystemLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PalvoSystemLogV(format, args);
    va_end(args);
}
