#pragma once

#include <cstddef>

// An intrusive list: each member carries its node, so a member knows the list it is in and
// leaves it in constant time (the sound code moves instances and channels between lists often).
template<class T>
struct SoundList;

template<class T>
struct SoundListNode
{
    explicit SoundListNode(T* data) : m_Data(data) {}
    ~SoundListNode() { RemoveFromList(); }
    SoundListNode(const SoundListNode&) = delete;
    SoundListNode& operator=(const SoundListNode&) = delete;

    bool IsInList() const { return m_Owner != nullptr; }
    SoundList<T>* GetList() const { return m_Owner; }
    T* GetData() const { return m_Data; }
    SoundListNode* GetNext() const { return m_Next; }
    void RemoveFromList();

    SoundListNode* m_Prev = nullptr;
    SoundListNode* m_Next = nullptr;
    SoundList<T>* m_Owner = nullptr;
    T* m_Data;
};

template<class T>
struct SoundList
{
    SoundList() = default;
    ~SoundList() { Clear(); }
    SoundList(const SoundList&) = delete;
    SoundList& operator=(const SoundList&) = delete;

    bool empty() const { return m_First == nullptr; }
    size_t size() const { return m_Count; }
    SoundListNode<T>* First() const { return m_First; }

    void PushBack(SoundListNode<T>& node)
    {
        node.RemoveFromList();
        node.m_Owner = this;
        node.m_Prev = m_Last;
        node.m_Next = nullptr;
        if (m_Last != nullptr)
            m_Last->m_Next = &node;
        else
            m_First = &node;
        m_Last = &node;
        ++m_Count;
    }

    // Unlinks every member without touching them.
    void Clear()
    {
        while (m_First != nullptr)
            m_First->RemoveFromList();
    }

    SoundListNode<T>* m_First = nullptr;
    SoundListNode<T>* m_Last = nullptr;
    size_t m_Count = 0;
};

template<class T>
void SoundListNode<T>::RemoveFromList()
{
    if (m_Owner == nullptr)
        return;
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        m_Owner->m_First = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
    else
        m_Owner->m_Last = m_Prev;
    --m_Owner->m_Count;
    m_Owner = nullptr;
    m_Prev = m_Next = nullptr;
}
