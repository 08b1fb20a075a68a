#pragma once

class Light;

// The links a light keeps in the light manager's list; both null while in no list.
struct LightListElement
{
    LightListElement* prev = nullptr;
    LightListElement* next = nullptr;
};

// Every light that is enabled on an active game object, in the order they registered. The list
// does not own the lights.
class LightManager
{
public:
    static void Create();
    static void Destroy();

    void AddLight(Light& light);
    void RemoveLight(Light& light);

    struct Iterator
    {
        LightListElement* element;
        Light& operator*() const;
        Iterator& operator++()
        {
            element = element->next;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return element != o.element; }
    };
    Iterator begin() { return Iterator{m_Head.next}; }
    Iterator end() { return Iterator{&m_Head}; }
    bool IsEmpty() const { return m_Head.next == &m_Head; }

private:
    LightManager() { m_Head.prev = m_Head.next = &m_Head; }
    LightListElement m_Head;
};

// Null before creation and after destruction.
LightManager* GetLightManager();
