/*
 * Keeps two-way links between components consistent while entries move. Each link stores its
 * partner and its position there, so both ends are found without a search; RemoveAt fills gaps
 * with the last entry and repairs the partner's stored index, and the unlinking paths build on
 * that. SendMessageToPartners walks the same entries to reach their owners.
 */
#include "Runtime/Misc/MutualReferenceList.h"

#include "Runtime/BaseClasses/GameObject.h"

// Removes one side of a link; the caller deals with the partner's side. With four entries,
// removing 1 moves entry 3 there and tells its partner the new index.
void MutualReferenceList::RemoveAt(size_t index)
{
    const size_t last = m_Links.size() - 1;
    if (index != last)
    {
        m_Links[index] = m_Links[last];
        const LinkEntry& moved = m_Links[index];
        if (moved.partnerIndex < 0)
            static_cast<MutualReference*>(moved.partner)->index = static_cast<int64_t>(index);
        else
            static_cast<MutualReferenceList*>(moved.partner)->m_Links[static_cast<size_t>(moved.partnerIndex)].partnerIndex =
                static_cast<int64_t>(index);
    }
    m_Links.pop_back();
}

void MutualReferenceList::Link(MutualReferenceList& a, MutualReferenceList& b)
{
    const int64_t sizeOfA = static_cast<int64_t>(a.m_Links.size());
    // Linking a list to itself pushes both entries here: with size 4, positions 4 and 5 point at
    // each other, hence the extra 1.
    a.m_Links.push_back(LinkEntry{&b, static_cast<int64_t>(b.m_Links.size()) + (&a == &b ? 1 : 0)});
    b.m_Links.push_back(LinkEntry{&a, sizeOfA});
}

void MutualReferenceList::LinkSingle(MutualReferenceList& list, MutualReference& single)
{
    // A single reference holds one link, so an old one goes first.
    UnlinkSingle(single);
    single.target = &list;
    single.index = static_cast<int64_t>(list.m_Links.size());
    list.m_Links.push_back(LinkEntry{&single, -1});
}

void MutualReferenceList::UnlinkSingle(MutualReference& single)
{
    if (single.target == nullptr)
        return;
    single.target->RemoveAt(static_cast<size_t>(single.index));
    single.target = nullptr;
    single.index = -1;
}

void MutualReferenceList::UnlinkAll(MutualReferenceList& list)
{
    for (size_t i = 0; i < list.m_Links.size(); ++i)
    {
        const LinkEntry link = list.m_Links[i];
        if (link.partnerIndex < 0)
        {
            MutualReference* single = static_cast<MutualReference*>(link.partner);
            single->target = nullptr;
            single->index = -1;
        }
        else
        {
            MutualReferenceList* partner = static_cast<MutualReferenceList*>(link.partner);
            if (partner == &list)
                continue;  // both entries are this list's own and go with its storage
            // May rewrite partner indices in later entries of this list, so each is read in its
            // own turn.
            partner->RemoveAt(static_cast<size_t>(link.partnerIndex));
        }
    }
    std::vector<LinkEntry>().swap(list.m_Links);
}

void MutualReferenceList::SendMessageToPartners(MutualReferenceList& list, const MessageIdentifier& message, MessageData& data)
{
    int64_t i = static_cast<int64_t>(list.m_Links.size()) - 1;
    while (i >= 0)
    {
        const LinkEntry& link = list.m_Links[static_cast<size_t>(i)];
        Palvo::Component* owner = link.partnerIndex < 0 ? static_cast<MutualReference*>(link.partner)->owner
                                                        : static_cast<MutualReferenceList*>(link.partner)->m_Owner;
        if (owner != nullptr)
            owner->HandleEngineMessage(message, data);
        // The delivery may have removed links: from i = 4 with two left, the walk resumes at 1.
        const int64_t size = static_cast<int64_t>(list.m_Links.size());
        i = (size < i ? size : i) - 1;
    }
}
