#pragma once

// A pointer and a 64-bit tag changed together by one 16-byte compare-and-swap. Only the threads
// and jobs modules include this: they are built with -mcx16, so the swap is one cmpxchg16b.

#include <cstdint>

struct alignas(16) TaggedPair
{
    void* pointer;
    uint64_t tag;
};

inline void* TaggedPairPointer(const TaggedPair& pair)
{
    return __atomic_load_n(&pair.pointer, __ATOMIC_ACQUIRE);
}

inline uint64_t TaggedPairTag(const TaggedPair& pair)
{
    const uint64_t tag = __atomic_load_n(&pair.tag, __ATOMIC_ACQUIRE);
    // The race detector ties a 16-byte swap to the pair's first word only; reading that word too
    // lets it see what a reader of the tag alone synchronises with. The hardware orders both anyway.
    (void)__atomic_load_n(&pair.pointer, __ATOMIC_ACQUIRE);
    return tag;
}

// The two halves are read one after the other; a pair that changed in between only makes the
// following compare-and-swap fail.
inline TaggedPair TaggedPairLoad(const TaggedPair& pair)
{
    TaggedPair value;
    value.tag = TaggedPairTag(pair);
    value.pointer = TaggedPairPointer(pair);
    return value;
}

inline bool TaggedPairCompareAndSwap(TaggedPair& pair, TaggedPair expected, TaggedPair desired)
{
    unsigned __int128 e, d;
    __builtin_memcpy(&e, &expected, sizeof(e));
    __builtin_memcpy(&d, &desired, sizeof(d));
    return __sync_bool_compare_and_swap(reinterpret_cast<unsigned __int128*>(&pair), e, d);
}

inline void TaggedPairStore(TaggedPair& pair, void* pointer, uint64_t tag)
{
    for (;;)
    {
        const TaggedPair old = TaggedPairLoad(pair);
        if (TaggedPairCompareAndSwap(pair, old, TaggedPair{pointer, tag}))
            return;
    }
}

inline void TaggedPairClear(TaggedPair& pair)
{
    TaggedPairStore(pair, nullptr, 0);
}

// Installs (none, tag) and answers the pointer it replaced.
inline void* TaggedPairExchange(TaggedPair& pair, uint64_t tag)
{
    for (;;)
    {
        const TaggedPair old = TaggedPairLoad(pair);
        if (TaggedPairCompareAndSwap(pair, old, TaggedPair{nullptr, tag}))
            return old.pointer;
    }
}

// The processor's hint for spin loops.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
