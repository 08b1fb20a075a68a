/*
 * Wraps Linux process services: environment variables, locale, random bytes, executable path, load
 * offsets, shared libraries and stack walks. The cached home directory, the random descriptor and
 * the set of loaded libraries are process-wide state kept in unnamed namespaces. Random bytes need
 * Open first, then CreateProvider, whose result goes to Fill. Image::GetLoadSlide builds on
 * Path::GetExecutablePath and a dl_iterate_phdr callback that fills in a SlideSearch. Library
 * handles gather in one set until CloseAll releases them.
 */
#include "libkovra/os/Environment.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <set>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace kovra::os
{
void Initialize() {}
void Uninitialize() {}

// Environment

std::string Environment::GetEnvironmentVariable(const std::string& name)
{
    const char* value = getenv(name.c_str());
    return value != nullptr ? std::string(value) : std::string();
}

void Environment::SetEnvironmentVariable(const std::string& name, const std::string& value)
{
    if (value.empty())
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), value.c_str(), 1);
}

namespace
{
std::mutex g_HomeMutex;
std::string g_Home;
}

std::string Environment::GetHomeDirectory()
{
    std::lock_guard<std::mutex> lock(g_HomeMutex);
    // Only a non-empty HOME is cached, so later changes to the variable are not seen. While it is
    // unset, "/" is returned without being stored and the next call looks again.
    if (g_Home.empty())
        g_Home = GetEnvironmentVariable("HOME");
    return g_Home.empty() ? std::string("/") : g_Home;
}

std::string Environment::GetSystemRelease()
{
    utsname name;
    if (uname(&name) != 0)
        return "0.0.0.0";
    return name.release;
}

int Environment::GetProcessorCount() { return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)); }

// Locale

std::string Locale::GetLocale()
{
    std::string value;
    const char* lcAll = getenv("LC_ALL");
    const char* lang = getenv("LANG");
    // A set LC_ALL wins over LANG even when it is empty; the C library's current locale is asked
    // only when both are unset.
    if (lcAll != nullptr)
        value = lcAll;
    else if (lang != nullptr)
        value = lang;
    else if (const char* current = setlocale(LC_ALL, nullptr))
        value = current;
    // The plain "C" locale, and names holding a space or slash, count as no usable locale and give
    // an empty string.
    if (value == "C" || value.find(' ') != std::string::npos || value.find('/') != std::string::npos)
        return std::string();
    return value;
}

// Random bytes

namespace
{
std::once_flag g_RandomOnce;
int g_RandomDescriptor = -1;
}

bool RandomBytes::Open()
{
    // The descriptor is opened once and then shared by all providers. A failed open leaves it
    // negative, which CreateProvider reports as kNoProvider.
    std::call_once(g_RandomOnce, [] { g_RandomDescriptor = open("/dev/urandom", O_RDONLY | O_CLOEXEC); });
    return true;
}

intptr_t RandomBytes::CreateProvider() { return g_RandomDescriptor < 0 ? kNoProvider : g_RandomDescriptor; }

bool RandomBytes::Fill(intptr_t provider, size_t count, uint8_t* buffer)
{
    // The shared descriptor is the one accepted provider, so Fill cannot be made to read from some
    // other descriptor number.
    if (provider < 0 || provider != g_RandomDescriptor)
        return false;
    size_t filled = 0;
    ssize_t last = 0;
    // A read may return less than asked: for 300 bytes, one of 256 is followed by one for the
    // remaining 44. An interrupted read is repeated; end of file or another error ends the loop.
    while (filled < count)
    {
        last = read(static_cast<int>(provider), buffer + filled, count - filled);
        if (last < 0 && errno == EINTR)
            continue;
        if (last <= 0)
            break;
        filled += static_cast<size_t>(last);
    }
    // The last read's result tells whether the loop finished or broke off. A count of zero makes
    // no read, so it is accepted separately.
    return last > 0 || count == 0;
}

// Executable and image

std::string Path::GetExecutablePath()
{
    std::vector<char> buffer(1024);
    for (;;)
    {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return std::string();
        // readlink cuts off long paths silently and adds no terminator, so a result that fills the
        // buffer may be incomplete. The buffer then grows, from 1024 to 2049 bytes, and the link
        // is read again.
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2 + 1);
    }
}

namespace
{
// Carries the wanted path into VisitImage and the findings back out. The flags are separate from
// the slides because zero is a valid slide.
struct SlideSearch
{
    std::string executable;
    bool haveUserAssembly = false;
    intptr_t userAssemblySlide = 0;
    bool haveExecutable = false;
    intptr_t executableSlide = 0;
    bool first = true;
};

// Called once per loaded image. It keeps the first match of each kind and returns zero, since any
// other value would stop dl_iterate_phdr early.
int VisitImage(dl_phdr_info* info, size_t, void* raw)
{
    SlideSearch* search = static_cast<SlideSearch*>(raw);
    const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    if (!search->haveUserAssembly && strstr(name, "UserAssembly.dylib") != nullptr)
    {
        search->haveUserAssembly = true;
        search->userAssemblySlide = static_cast<intptr_t>(info->dlpi_addr);
    }
    // The loader lists the main program first, under an empty name.
    bool isExecutable = search->executable == name || (search->first && name[0] == 0);
    if (!search->haveExecutable && isExecutable)
    {
        search->haveExecutable = true;
        search->executableSlide = static_cast<intptr_t>(info->dlpi_addr);
    }
    // Cleared after one image, so a later image without a name is not mistaken for the main
    // program.
    search->first = false;
    return 0;
}
}

intptr_t Image::GetLoadSlide()
{
    SlideSearch search;
    search.executable = Path::GetExecutablePath();
    // An empty path would compare equal to the name of any unnamed image, so the search is not
    // started.
    if (search.executable.empty())
        return 0;
    dl_iterate_phdr(&VisitImage, &search);
    // The user assembly's slide takes precedence over the executable's, whichever was listed
    // first.
    if (search.haveUserAssembly)
        return search.userAssemblySlide;
    return search.haveExecutable ? search.executableSlide : 0;
}

// Native libraries

namespace
{
// Prefix and suffix pairs in the order they are tried: "foo" becomes "foo.so", "foo.dll" and so
// on, then "libfoo.so" and the rest.
const char* const kNameForms[8][2] = {
    {"", ".so"}, {"", ".dll"}, {"", ".dylib"}, {"", ".bundle"},
    {"lib", ".so"}, {"lib", ".dll"}, {"lib", ".dylib"}, {"lib", ".bundle"},
};

std::mutex g_LibraryMutex;
std::set<void*>* g_Libraries;

void* TryForms(const std::string& name)
{
    for (const auto& form : kNameForms)
    {
        std::string candidate = std::string(form[0]) + name + form[1];
        if (void* handle = dlopen(candidate.c_str(), RTLD_LAZY))
            return handle;
    }
    return nullptr;
}
}

void* LibraryLoader::Load(const std::string& name)
{
    // "__Internal" names the process image itself: functions the program exports by name.
    void* handle = dlopen(name == "__Internal" ? nullptr : name.c_str(), RTLD_LAZY);
    if (handle == nullptr && name != "__Internal")
        handle = TryForms(name);
    // "foo.dll" is first tried as given, then as "foo.dll.so" and the other forms, and last with
    // the ending removed, as "foo.so" onwards. The size test keeps a bare ".dll" from becoming an
    // empty name.
    const std::string dll = ".dll";
    if (handle == nullptr && name.size() > dll.size() && name.compare(name.size() - dll.size(), dll.size(), dll) == 0)
        handle = TryForms(name.substr(0, name.size() - dll.size()));
    if (handle != nullptr)
    {
        std::lock_guard<std::mutex> lock(g_LibraryMutex);
        // The set is created on first use and again after CloseAll, which resets the pointer to
        // null.
        if (g_Libraries == nullptr)
            g_Libraries = new std::set<void*>();
        if (!g_Libraries->insert(handle).second)
            dlclose(handle); // already recorded: keep one reference per library
    }
    return handle;
}

void* LibraryLoader::FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }

// Drops the one reference held per library. Handles and symbols obtained earlier must not be used
// afterwards.
void LibraryLoader::CloseAll()
{
    std::lock_guard<std::mutex> lock(g_LibraryMutex);
    if (g_Libraries == nullptr)
        return;
    for (void* handle : *g_Libraries)
        dlclose(handle);
    delete g_Libraries;
    g_Libraries = nullptr;
}

// Stack walk

void StackWalker::Walk(FrameCallback callback, void* userData, bool innermostFirst)
{
    void* frames[128];
    // backtrace stores the innermost frame first, beginning inside Walk itself. Stacks deeper than
    // 128 frames lose their outermost ones.
    int count = backtrace(frames, 128);
    for (int i = 0; i < count; ++i)
    {
        // With three frames and innermostFirst false, the indexes visited are 2, 1, 0.
        void* frame = innermostFirst ? frames[i] : frames[count - 1 - i];
        if (!callback(frame, userData))
            return;
    }
}
}
