#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// A standard allocator whose value-less construction leaves the element uninitialised, so that a
// byte vector about to be overwritten (by a read or a decoder) is not cleared first on resize.
template<class T, class Base = std::allocator<T>>
class DefaultInitAllocator : public Base
{
    using Traits = std::allocator_traits<Base>;

public:
    template<class U>
    struct rebind
    {
        using other = DefaultInitAllocator<U, typename Traits::template rebind_alloc<U>>;
    };

    using Base::Base;

    template<class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template<class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        Traits::construct(static_cast<Base&>(*this), p, std::forward<Args>(args)...);
    }
};
