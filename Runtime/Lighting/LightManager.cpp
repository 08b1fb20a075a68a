/*
 * Threads the enabled lights onto a circular doubly linked list through links the lights hold
 * themselves, so adding and removing need neither allocation nor search. The head element closes
 * the ring, which spares Unlink any test for a first or last element. Null links mark a light that
 * is in no list.
 */
#include "Runtime/Lighting/LightManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Lighting/Light.h"

namespace
{
LightManager* s_LightManager = nullptr;

void Unlink(LightListElement& element)
{
    element.prev->next = element.next;
    element.next->prev = element.prev;
    element.prev = element.next = nullptr;
}
}

Light& LightManager::Iterator::operator*() const { return Light::FromListElement(*element); }

LightManager* GetLightManager() { return s_LightManager; }

void LightManager::Create()
{
    if (s_LightManager == nullptr)
        s_LightManager = new LightManager();
}

void LightManager::Destroy()
{
    // Lights still listed forget the head, so none later unlinks through freed memory.
    if (s_LightManager != nullptr)
    {
        LightListElement& head = s_LightManager->m_Head;
        while (head.next != &head)
            Unlink(*head.next);
    }
    delete s_LightManager;
    s_LightManager = nullptr;
}

void LightManager::AddLight(Light& light)
{
    LightListElement& element = light.GetListElement();
    if (&element == &m_Head)
        return;
    // A listed light is unlinked first, so adding it again moves it to the end and its old
    // neighbours no longer point at it.
    if (element.prev != nullptr)
        Unlink(element);
    element.prev = m_Head.prev;
    element.next = &m_Head;
    m_Head.prev->next = &element;
    m_Head.prev = &element;
}

void LightManager::RemoveLight(Light& light)
{
    LightListElement& element = light.GetListElement();
    if (element.prev != nullptr)
        Unlink(element);
}
