#pragma once

#include <utility>

// Static storage for an object that must stay usable until the very end of the process (frees
// still arrive from other libraries' static destructors): it is constructed, never destroyed.
template<class T>
union NeverDestroyed
{
    template<class... Args>
    constexpr explicit NeverDestroyed(Args&&... args) : value(std::forward<Args>(args)...) {}
    ~NeverDestroyed() {}
    T value;
};
