#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct MessageIdentifier;
struct MessageData;
namespace Palvo
{
class Component;
}

class MutualReferenceList;

// A one-sided link from a component to a list; either side can drop it.
struct MutualReference
{
    Palvo::Component* owner = nullptr;
    MutualReferenceList* target = nullptr;
    int64_t index = -1;
};

// Two-way links between components, so that either side can drop every link when it goes away.
// Invariant: an entry at position p of list L whose partner is list M is matched by M's entry at
// its partner index, pointing back to L at p; a single link's entry has partner index -1.
class MutualReferenceList
{
public:
    struct LinkEntry
    {
        void* partner;          // a MutualReferenceList, or a MutualReference when partnerIndex is -1
        int64_t partnerIndex;
    };

    explicit MutualReferenceList(Palvo::Component* owner = nullptr) : m_Owner(owner) {}
    ~MutualReferenceList() { UnlinkAll(*this); }
    MutualReferenceList(const MutualReferenceList&) = delete;
    MutualReferenceList& operator=(const MutualReferenceList&) = delete;

    static void Link(MutualReferenceList& a, MutualReferenceList& b);
    static void LinkSingle(MutualReferenceList& list, MutualReference& single);
    static void UnlinkSingle(MutualReference& single);
    static void UnlinkAll(MutualReferenceList& list);
    // Delivers an engine message to the owner of every partner, newest first; partners removed
    // by a delivery are skipped.
    static void SendMessageToPartners(MutualReferenceList& list, const MessageIdentifier& message, MessageData& data);

    Palvo::Component* GetOwner() const { return m_Owner; }
    size_t GetSize() const { return m_Links.size(); }
    const LinkEntry& GetLink(size_t index) const { return m_Links[index]; }

private:
    void RemoveAt(size_t index);

    Palvo::Component* m_Owner;
    std::vector<LinkEntry> m_Links;
};
