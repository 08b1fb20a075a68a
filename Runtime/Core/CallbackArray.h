#pragma once

#include <cstdint>

// A fixed list of 64 function pointers. Callers run the entries in slot order, re-reading the
// count before each call, so an entry may register or unregister others while the list runs.
template<class Function>
struct CallbackArray
{
    static constexpr uint32_t kMaxCallback = 64;

    Function functions[kMaxCallback];
    uint32_t count;

    // Logs and leaves the array unchanged when it is full.
    void Register(Function function);
    void Unregister(Function function);

    template<class... Args>
    void Invoke(Args... args) const
    {
        for (uint32_t i = 0; i < count; ++i)
            functions[i](args...);
    }

    void Clear() { count = 0; }
};

void LogCallbackRegistrationFailed();

template<class Function>
void CallbackArray<Function>::Register(Function function)
{
    if (count >= kMaxCallback)
    {
        LogCallbackRegistrationFailed();
        return;
    }
    functions[count++] = function;
}

template<class Function>
void CallbackArray<Function>::Unregister(Function function)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (functions[i] == function)
        {
            for (uint32_t j = i + 1; j < count; ++j)
                functions[j - 1] = functions[j];
            --count;
            return;
        }
    }
}
