/*
 * Puts a recording trampoline in front of a wrapper's GL entries and forwards the calls through a
 * table of real pointers. Trampolines are plain functions without an object, so they find the
 * counter through file-level state. That state serves one counter at a time.
 */
#include "Tests/GfxDeviceGLES/GLCallCounter.h"

#include <algorithm>

namespace
{
void* g_Real[kEntryPointCountGLES];
GLCallCounter* g_Counter;

template <int I, typename R, typename... A>
R GL_APIENTRY Trampoline(A... args)
{
    if (g_Counter != nullptr)
        g_Counter->Record(I);
    return reinterpret_cast<R(GL_APIENTRY*)(A...)>(g_Real[I])(args...);
}

// R and A are deduced from the slot, so the trampoline has the entry's exact signature. A null
// entry stays null and still reads as missing.
template <int I, typename R, typename... A>
void Wrap(R(GL_APIENTRY*& slot)(A...))
{
    g_Real[I] = reinterpret_cast<void*>(slot);
    if (slot != nullptr)
        slot = &Trampoline<I, R, A...>;
}

const char* const kNames[] = {
#define GLES_ENTRY_NAME(name, type) "gl" #name,
    GLES_ALL_ENTRY_POINTS(GLES_ENTRY_NAME)
#undef GLES_ENTRY_NAME
};
}

GLCallCounter::GLCallCounter(ApiWrapperGLES& api) : m_Api(api)
{
    g_Counter = this;
#define GLES_ENTRY_WRAP(name, type) Wrap<kEntry##name>(api.gl##name);
    GLES_ALL_ENTRY_POINTS(GLES_ENTRY_WRAP)
#undef GLES_ENTRY_WRAP
}

GLCallCounter::~GLCallCounter()
{
#define GLES_ENTRY_RESTORE(name, type) m_Api.gl##name = reinterpret_cast<type>(g_Real[kEntry##name]);
    GLES_ALL_ENTRY_POINTS(GLES_ENTRY_RESTORE)
#undef GLES_ENTRY_RESTORE
    g_Counter = nullptr;
}

int GLCallCounter::Count(EntryPointGLES entry) const
{
    return static_cast<int>(std::count(m_Calls.begin(), m_Calls.end(), entry));
}

const char* EntryPointNameGLES(EntryPointGLES entry)
{
    return entry >= 0 && entry < kEntryPointCountGLES ? kNames[entry] : "?";
}
