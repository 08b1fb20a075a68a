/*
 * Loads a shared library once and gives every later caller that first outcome; the handle is
 * stored before the binder runs because the binder's symbol lookups go through it.
 */
#include "Platform/Library/PlatformLibrary.h"

#include <dlfcn.h>

bool PlatformLibrary::Open(std::string& error, BindFunction bind)
{
    std::call_once(m_Once, [this, bind] {
        m_Handle = dlopen(m_FileName, RTLD_NOW | RTLD_LOCAL);
        if (m_Handle == nullptr)
        {
            const char* reason = dlerror();
            m_Error = std::string("cannot load ") + m_FileName + ": " + (reason != nullptr ? reason : "unknown reason");
            return;
        }
        m_Usable = bind == nullptr || bind(*this, m_Error);
    });
    if (!m_Usable)
        error = m_Error;
    return m_Usable;
}

void* PlatformLibrary::Find(const char* symbol, std::string& error) const
{
    if (m_Handle == nullptr)
    {
        // An empty stored reason means that no open has been tried, so a general message stands
        // in.
        error = m_Error.empty() ? std::string(m_FileName) + " is not loaded" : m_Error;
        return nullptr;
    }
    void* address = dlsym(m_Handle, symbol);
    if (address == nullptr)
    {
        error = m_FileName;
        error += " has no ";
        error += symbol;
    }
    return address;
}
