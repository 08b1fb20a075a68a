#pragma once

// The base of classes whose objects are never copied. One definition for the whole engine: the
// allocators and the object model both derive from it.
class NonCopyable
{
protected:
    NonCopyable() = default;
    ~NonCopyable() = default;

public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};
