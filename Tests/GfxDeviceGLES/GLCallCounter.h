#pragma once

#include <vector>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"

// Counts the GL calls a wrapper makes: every resolved entry is replaced by a trampoline that
// records the call and forwards it to the driver. The destructor puts the real entries back.
class GLCallCounter
{
public:
    explicit GLCallCounter(ApiWrapperGLES& api);
    ~GLCallCounter();
    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;

    int Count(EntryPointGLES entry) const;
    int Total() const { return static_cast<int>(m_Calls.size()); }
    const std::vector<EntryPointGLES>& Calls() const { return m_Calls; }
    void Reset() { m_Calls.clear(); }
    void Record(int entry) { m_Calls.push_back(static_cast<EntryPointGLES>(entry)); }

private:
    ApiWrapperGLES& m_Api;
    std::vector<EntryPointGLES> m_Calls;
};

const char* EntryPointNameGLES(EntryPointGLES entry);
