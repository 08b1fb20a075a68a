/*
 * Answers questions about the machine and the process from Linux interfaces such as sysconf, mmap,
 * the system log and /proc. The functions stand alone, except that the large-page ones share one
 * granule and one rounding rule, so a block has to be freed with the size it was allocated with. A
 * failed query gives a fallback such as 1 processor, 0 MiB or a null pointer.
 */
#include "Platform/System/PlatformSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/sysinfo.h>
#include <syslog.h>
#include <unistd.h>

void PalvoCreateUUID(uint8_t out[16])
{
    size_t got = 0;
    while (got < 16)
    {
        // getrandom may return fewer bytes than asked, so the loop goes on from where it stopped;
        // on an error random_device fills all that is left, which also ends the loop.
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
    // The top four bits of byte 6 carry the version and the top two of byte 8 the variant: 0xAB
    // becomes 0x4B in byte 6, and 0xFF becomes 0xBF in byte 8.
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

namespace
{
constexpr size_t kLargePage = 2 * 1024 * 1024;

size_t RoundToLargePages(size_t size)
{
    // Needs a granule that is a power of two: 3 MiB becomes 4 MiB, and an exact multiple stays as
    // it is.
    return (size + kLargePage - 1) & ~(kLargePage - 1);
}
}

size_t PalvoLargePageSize()
{
    return kLargePage;
}

void* PalvoAllocateLargePages(size_t size)
{
    // Rounding up and the spare granule together add less than two granules, so this bound keeps
    // the sums below from wrapping.
    if (size == 0 || size > SIZE_MAX - 2 * kLargePage)
        return nullptr;
    const size_t rounded = RoundToLargePages(size);
    // Mapped one granule larger and trimmed, so that the kept range starts on a large page.
    const size_t mapped = rounded + kLargePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    // For 3 MiB asked, 6 MiB are mapped; if they start 1 MiB past a boundary, 1 MiB is cut off in
    // front and 1 MiB behind, leaving 4 aligned MiB.
    const uintptr_t aligned = (start + kLargePage - 1) & ~static_cast<uintptr_t>(kLargePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = start + mapped;
    if (end > aligned + rounded)
        munmap(reinterpret_cast<void*>(aligned + rounded), end - (aligned + rounded));
#if defined(MADV_HUGEPAGE)
    madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void PalvoAdviseLargePages(void* memory, size_t size)
{
    // The start rounds up and the end down, so partial pages at the edges are left out: 4 MiB held
    // from address 3 MiB gives the range 4 to 6 MiB.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + kLargePage - 1) & ~static_cast<uintptr_t>(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + size) & ~static_cast<uintptr_t>(kLargePage - 1);
#if defined(MADV_HUGEPAGE)
    if (memory != nullptr && end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

void PalvoFreeLargePages(void* memory, size_t size)
{
    if (memory != nullptr && size != 0)
        munmap(memory, RoundToLargePages(size));
}

bool PalvoIsDebuggerAttached()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof(line), status) != nullptr)
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            // The prefix is ten characters long; atoi skips the blank after it, and a tracer id of
            // 0 means that there is none.
            attached = std::atoi(line + 10) != 0;
            break;
        }
    std::fclose(status);
    return attached;
}
