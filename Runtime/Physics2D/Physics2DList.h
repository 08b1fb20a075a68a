#pragma once

// A node embedded in the object it links; the list owns nothing.
template<class T>
struct Physics2DListNode
{
    Physics2DListNode* prev = nullptr;
    Physics2DListNode* next = nullptr;
    T* owner = nullptr;

    bool IsLinked() const { return next != nullptr; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

// A doubly linked ring around a sentinel. Walks take the next node before visiting one, so the
// visited node may leave the list.
template<class T>
class Physics2DList
{
public:
    Physics2DList() { m_Root.prev = m_Root.next = &m_Root; }
    ~Physics2DList() { Clear(); }
    Physics2DList(const Physics2DList&) = delete;
    Physics2DList& operator=(const Physics2DList&) = delete;

    bool IsEmpty() const { return m_Root.next == &m_Root; }
    void PushFront(Physics2DListNode<T>& node) { InsertAfter(m_Root, node); }
    void PushBack(Physics2DListNode<T>& node) { InsertAfter(*m_Root.prev, node); }
    void Clear()
    {
        while (!IsEmpty())
            m_Root.next->Unlink();
    }

    template<class F>
    void ForEach(F&& visit)
    {
        for (Physics2DListNode<T>* n = m_Root.next; n != &m_Root;)
        {
            Physics2DListNode<T>* next = n->next;
            visit(*n->owner);
            n = next;
        }
    }

private:
    static void InsertAfter(Physics2DListNode<T>& at, Physics2DListNode<T>& node)
    {
        node.Unlink();
        node.prev = &at;
        node.next = at.next;
        at.next->prev = &node;
        at.next = &node;
    }

    Physics2DListNode<T> m_Root;
};
