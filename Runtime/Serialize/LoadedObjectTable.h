#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

// The persistent manager's table of objects read but not yet registered, by instance ID: one
// flat array probed linearly, so that a load of many objects makes no allocation per object and
// a lookup touches one cache line. Erasing shifts the following entries back (no tombstones), so
// the table never degrades however many loads pass through it. Iteration order is unspecified.
template <typename Value>
class LoadedObjectTable
{
public:
    struct Slot
    {
        int32_t first;
        bool used;
        Value second;
    };

    class iterator
    {
    public:
        iterator(Slot* slot, Slot* end) : m_Slot(slot), m_End(end) { Skip(); }
        Slot& operator*() const { return *m_Slot; }
        Slot* operator->() const { return m_Slot; }
        iterator& operator++()
        {
            ++m_Slot;
            Skip();
            return *this;
        }
        bool operator==(const iterator& other) const { return m_Slot == other.m_Slot; }
        bool operator!=(const iterator& other) const { return m_Slot != other.m_Slot; }

    private:
        friend class LoadedObjectTable;
        void Skip()
        {
            while (m_Slot != m_End && !m_Slot->used)
                ++m_Slot;
        }
        Slot* m_Slot;
        Slot* m_End;
    };

    LoadedObjectTable() = default;
    LoadedObjectTable(const LoadedObjectTable&) = delete;
    LoadedObjectTable& operator=(const LoadedObjectTable&) = delete;
    ~LoadedObjectTable() { Release(); }

    iterator begin() { return m_Size == 0 ? end() : iterator(m_Slots, m_Slots + m_Capacity); }
    iterator end() { return iterator(m_Slots + m_Capacity, m_Slots + m_Capacity); }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }

    iterator find(int32_t key)
    {
        if (m_Size == 0)
            return end();
        for (size_t at = Home(key);; at = (at + 1) & m_Mask)
        {
            Slot& slot = m_Slots[at];
            if (!slot.used)
                return end();
            if (slot.first == key)
                return iterator(&slot, m_Slots + m_Capacity);
        }
    }
    size_t count(int32_t key) { return find(key) != end() ? 1 : 0; }

    // Keeps an existing entry, as a map's emplace does.
    std::pair<iterator, bool> emplace(int32_t key, const Value& value)
    {
        if ((m_Size + 1) * 2 > m_Capacity)
            Grow(m_Size + 1);
        size_t at = Home(key);
        for (; m_Slots[at].used; at = (at + 1) & m_Mask)
        {
            if (m_Slots[at].first == key)
                return {iterator(&m_Slots[at], m_Slots + m_Capacity), false};
        }
        Slot& slot = m_Slots[at];
        slot.first = key;
        slot.used = true;
        new (&slot.second) Value(value);
        ++m_Size;
        return {iterator(&slot, m_Slots + m_Capacity), true};
    }

    void erase(iterator it)
    {
        size_t hole = static_cast<size_t>(it.m_Slot - m_Slots);
        m_Slots[hole].second.~Value();
        m_Slots[hole].used = false;
        --m_Size;
        // Entries after the hole whose probe passed through it move back into it.
        for (size_t next = (hole + 1) & m_Mask; m_Slots[next].used; next = (next + 1) & m_Mask)
        {
            const size_t home = Home(m_Slots[next].first);
            const bool homeInGap = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
            if (homeInGap)
                continue;
            Move(next, hole);
            hole = next;
        }
    }

    // Empties the table and keeps its storage for the next load.
    void clear()
    {
        if (m_Size == 0)
            return;
        for (size_t i = 0; i < m_Capacity; ++i)
        {
            if (m_Slots[i].used)
            {
                m_Slots[i].second.~Value();
                m_Slots[i].used = false;
            }
        }
        m_Size = 0;
    }

    void reserve(size_t count)
    {
        if (count * 2 > m_Capacity)
            Grow(count);
    }

private:
    // Fibonacci hashing: the IDs of a load are dense, and linear probing of dense keys placed by
    // their value would join them into one run that every other key's probe walks through.
    size_t Home(int32_t key) const { return (static_cast<uint32_t>(key) * 2654435769u) >> m_Shift; }

    void Move(size_t from, size_t to)
    {
        Slot& source = m_Slots[from];
        Slot& target = m_Slots[to];
        target.first = source.first;
        target.used = true;
        new (&target.second) Value(std::move(source.second));
        source.second.~Value();
        source.used = false;
    }

    void Grow(size_t count)
    {
        size_t capacity = 16;
        unsigned shift = 28;
        while (capacity < count * 2)
        {
            capacity *= 2;
            --shift;
        }
        Slot* slots = static_cast<Slot*>(::operator new(capacity * sizeof(Slot)));
        std::memset(static_cast<void*>(slots), 0, capacity * sizeof(Slot));
        Slot* old = m_Slots;
        const size_t oldCapacity = m_Capacity;
        m_Slots = slots;
        m_Capacity = capacity;
        m_Mask = capacity - 1;
        m_Shift = shift;
        for (size_t i = 0; i < oldCapacity; ++i)
        {
            if (!old[i].used)
                continue;
            size_t at = Home(old[i].first);
            while (m_Slots[at].used)
                at = (at + 1) & m_Mask;
            m_Slots[at].first = old[i].first;
            m_Slots[at].used = true;
            new (&m_Slots[at].second) Value(std::move(old[i].second));
            old[i].second.~Value();
        }
        ::operator delete(old);
    }

    void Release()
    {
        clear();
        ::operator delete(m_Slots);
        m_Slots = nullptr;
        m_Capacity = 0;
    }

    Slot* m_Slots = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    size_t m_Mask = 0;
    unsigned m_Shift = 32;
};
