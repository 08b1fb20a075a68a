#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

// The persistent manager's table of objects read but not yet registered, by instance ID: flat
// arrays probed linearly, so that a load of many objects makes no allocation per object. The keys
// sit apart from the records, so a probe walks 4-byte keys (a load's table of keys stays in the
// cache) and touches a record only when it finds one. Erasing shifts the following entries back
// (no tombstones), so the table never degrades however many loads pass through it. Instance ID 0
// (no object) is never held. Iteration order is unspecified.
template <typename Value>
class LoadedObjectTable
{
public:
    struct Entry
    {
        int32_t first;
        Value& second;
    };

    class iterator
    {
    public:
        iterator(LoadedObjectTable* table, size_t index) : m_Table(table), m_Index(index) { Skip(); }
        Entry operator*() const { return Entry{m_Table->m_Keys[m_Index], m_Table->m_Values[m_Index]}; }
        // it->second: the entry lives as long as the expression.
        struct Arrow
        {
            Entry entry;
            const Entry* operator->() const { return &entry; }
        };
        Arrow operator->() const { return Arrow{**this}; }
        iterator& operator++()
        {
            ++m_Index;
            Skip();
            return *this;
        }
        bool operator==(const iterator& other) const { return m_Index == other.m_Index; }
        bool operator!=(const iterator& other) const { return m_Index != other.m_Index; }

    private:
        friend class LoadedObjectTable;
        void Skip()
        {
            while (m_Index < m_Table->m_Capacity && m_Table->m_Keys[m_Index] == 0)
                ++m_Index;
        }
        LoadedObjectTable* m_Table;
        size_t m_Index;
    };

    LoadedObjectTable() = default;
    LoadedObjectTable(const LoadedObjectTable&) = delete;
    LoadedObjectTable& operator=(const LoadedObjectTable&) = delete;
    ~LoadedObjectTable() { Release(); }

    iterator begin() { return m_Size == 0 ? end() : iterator(this, 0); }
    iterator end() { return iterator(this, m_Capacity); }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }

    iterator find(int32_t key)
    {
        if (m_Size == 0 || key == 0)
            return end();
        for (size_t at = Home(key);; at = (at + 1) & m_Mask)
        {
            const int32_t stored = m_Keys[at];
            if (stored == key)
                return iterator(this, at);
            if (stored == 0)
                return end();
        }
    }
    size_t count(int32_t key) { return find(key) != end() ? 1 : 0; }

    // Keeps an existing entry, as a map's emplace does.
    std::pair<iterator, bool> emplace(int32_t key, const Value& value)
    {
        if (key == 0)
            return {end(), false};
        if ((m_Size + 1) * 2 > m_Capacity)
            Grow(m_Size + 1);
        size_t at = Home(key);
        for (; m_Keys[at] != 0; at = (at + 1) & m_Mask)
        {
            if (m_Keys[at] == key)
                return {iterator(this, at), false};
        }
        m_Keys[at] = key;
        new (&m_Values[at]) Value(value);
        ++m_Size;
        return {iterator(this, at), true};
    }

    void erase(iterator it)
    {
        size_t hole = it.m_Index;
        m_Values[hole].~Value();
        m_Keys[hole] = 0;
        --m_Size;
        // Entries after the hole whose probe passed through it move back into it.
        for (size_t next = (hole + 1) & m_Mask; m_Keys[next] != 0; next = (next + 1) & m_Mask)
        {
            const size_t home = Home(m_Keys[next]);
            const bool homeInGap = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
            if (homeInGap)
                continue;
            m_Keys[hole] = m_Keys[next];
            new (&m_Values[hole]) Value(std::move(m_Values[next]));
            m_Values[next].~Value();
            m_Keys[next] = 0;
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
            if (m_Keys[i] != 0)
            {
                m_Values[i].~Value();
                m_Keys[i] = 0;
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

    void Grow(size_t count)
    {
        size_t capacity = 16;
        unsigned shift = 28;
        while (capacity < count * 2)
        {
            capacity *= 2;
            --shift;
        }
        int32_t* keys = static_cast<int32_t*>(::operator new(capacity * sizeof(int32_t)));
        std::memset(keys, 0, capacity * sizeof(int32_t));
        Value* values = static_cast<Value*>(::operator new(capacity * sizeof(Value)));
        int32_t* oldKeys = m_Keys;
        Value* oldValues = m_Values;
        const size_t oldCapacity = m_Capacity;
        m_Keys = keys;
        m_Values = values;
        m_Capacity = capacity;
        m_Mask = capacity - 1;
        m_Shift = shift;
        for (size_t i = 0; i < oldCapacity; ++i)
        {
            if (oldKeys[i] == 0)
                continue;
            size_t at = Home(oldKeys[i]);
            while (m_Keys[at] != 0)
                at = (at + 1) & m_Mask;
            m_Keys[at] = oldKeys[i];
            new (&m_Values[at]) Value(std::move(oldValues[i]));
            oldValues[i].~Value();
        }
        ::operator delete(oldKeys);
        ::operator delete(oldValues);
    }

    void Release()
    {
        clear();
        ::operator delete(m_Keys);
        ::operator delete(m_Values);
        m_Keys = nullptr;
        m_Values = nullptr;
        m_Capacity = 0;
    }

    int32_t* m_Keys = nullptr;
    Value* m_Values = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    size_t m_Mask = 0;
    unsigned m_Shift = 32;
};
