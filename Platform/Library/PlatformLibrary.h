#pragma once

// A system library opened on first use instead of by the program loader, so that a program which
// never calls into it does not load it, nor everything it depends on, when it starts.

#include <mutex>
#include <string>

class PlatformLibrary
{
public:
    // `fileName` is the library's run-time name (its soname), looked up as the loader would.
    explicit PlatformLibrary(const char* fileName) : m_FileName(fileName) {}
    PlatformLibrary(const PlatformLibrary&) = delete;
    PlatformLibrary& operator=(const PlatformLibrary&) = delete;

    // Opens the library and runs `bind` (which binds the functions the caller wants) the first
    // time, from any thread; every call answers as the first did: false, with the reason in
    // `error`, when the library cannot be opened or `bind` fails. The library stays loaded until
    // the process ends.
    typedef bool (*BindFunction)(const PlatformLibrary& library, std::string& error);
    bool Open(std::string& error, BindFunction bind = nullptr);

    // Sets `function` to the exported symbol; false, with the reason in `error`, when the library
    // is not open or lacks it.
    template<class F>
    bool Bind(F& function, const char* symbol, std::string& error) const
    {
        function = reinterpret_cast<F>(Find(symbol, error));
        return function != nullptr;
    }

    const char* FileName() const { return m_FileName; }

private:
    void* Find(const char* symbol, std::string& error) const;

    const char* m_FileName;
    std::once_flag m_Once;
    void* m_Handle = nullptr;
    bool m_Usable = false;
    std::string m_Error;
};
