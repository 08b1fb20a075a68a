/*
 * Implements game objects, their components and the lists of active objects. A game object owns an
 * ordered list of pairs of class ID and component, with the transform meant to come first;
 * messages go along that list to the components whose class takes them. Whether an object is
 * active depends on its own flag and its ancestors, reached through transform hooks, and is cached
 * until an update recomputes it down the tree. Active objects sit in one of two linked lists,
 * tagged or untagged, which searches and broadcasts walk. After loading, a consistency pass
 * repairs the component list.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace Palvo
{
PALVO_IMPLEMENT_CLASS(Component)
PALVO_IMPLEMENT_TRANSFERS(Component)
PALVO_IMPLEMENT_CLASS(GameObject)
PALVO_IMPLEMENT_TRANSFERS(GameObject)

namespace
{
constexpr int32_t kTransformClassID = 4;
constexpr int32_t kRectTransformClassID = 224;
constexpr int32_t kClassID17 = 17;  // its entries are dropped silently when unloadable

ActiveGameObjectLists* s_ActiveLists;

bool IsTransformClass(int32_t classID) { return classID == kTransformClassID || classID == kRectTransformClassID; }

// A sentinel pointing at itself is an empty ring. Walks start at its next and stop when they
// return to it.
void ResetSentinel(GameObjectListNode& sentinel)
{
    sentinel.prev = sentinel.next = &sentinel;
}

// Longer text is cut at 1023 characters. A format may use fewer than three arguments, as snprintf
// ignores the rest.
std::string FormatText(const char* format, const char* a, const char* b = "", const char* c = "")
{
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), format, a, b, c);
    return buffer;
}

const TransformHierarchyHooks* HierarchyHooks() { return GetTransformHierarchyHooks(); }
}

// ---------------------------------------------------------------------------------------------
// Active lists

void GameObjectListNode::RemoveFromList()
{
    // A null next marks a node that is in no list, which makes a second removal harmless.
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

void GameObjectListNode::InsertAfter(GameObjectListNode& where)
{
    // Unlinks first, so that a node is in one list at a time. Inserting after the sentinel puts
    // the node at the front, so walks meet the newest entry first. The other node must be linked
    // already and must not be this one.
    RemoveFromList();
    prev = &where;
    next = where.next;
    where.next->prev = this;
    where.next = this;
}

ActiveGameObjectLists* GetActiveGameObjectLists() { return s_ActiveLists; }

// Must run before objects become active, since membership updates do nothing while the lists are
// missing.
void GameObject::InitializeClass()
{
    if (s_ActiveLists == nullptr)
        s_ActiveLists = PALVO_NEW(ActiveGameObjectLists, kMemBaseObject);
    ResetSentinel(s_ActiveLists->tagged);
    ResetSentinel(s_ActiveLists->untagged);
}

void GameObject::CleanupClass()
{
    if (s_ActiveLists != nullptr)
    {
        // Unlink whatever is still listed so that no game object points at the freed sentinels.
        for (GameObjectListNode* sentinel : {&s_ActiveLists->tagged, &s_ActiveLists->untagged})
        {
            while (sentinel->next != nullptr && sentinel->next != sentinel)
                sentinel->next->RemoveFromList();
        }
        PALVO_DELETE(s_ActiveLists, kMemBaseObject);
        s_ActiveLists = nullptr;
    }
    // The message tables go together with the lists; later sends find no table and return.
    DestroyEngineMessageTables();
}

void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data)
{
    // Nothing to do before InitializeClass or after CleanupClass.
    if (s_ActiveLists == nullptr)
        return;
    // Receivers may activate, deactivate or destroy objects: send to a snapshot of IDs.
    std::vector<int32_t> ids;
    for (GameObjectListNode* sentinel : {&s_ActiveLists->tagged, &s_ActiveLists->untagged})
    {
        for (GameObjectListNode* n = sentinel->next; n != sentinel; n = n->next)
            ids.push_back(n->Owner()->GetInstanceID());
    }
    for (int32_t id : ids)
    {
        // Looks the ID up again, because an earlier receiver may have destroyed the object. The
        // class check guards the cast that follows.
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && object->GetClassIDFromHeader() == GameObject::kClassID)
        {
            GameObject* go = static_cast<GameObject*>(object);
            // Skips an object that an earlier receiver deactivated. One activated during the send
            // is not in the snapshot and does not get this message.
            if (go->IsActiveInHierarchy())
                go->SendEngineMessage(message, data);
        }
    }
}

namespace
{
// Null means a root object, but also an object without a transform or a build without hierarchy
// hooks.
GameObject* ParentOf(GameObject& go)
{
    const TransformHierarchyHooks* hooks = GetTransformHierarchyHooks();
    Component* transform = go.FindTransform();
    if (hooks == nullptr || hooks->getParentGameObject == nullptr || transform == nullptr)
        return nullptr;
    return hooks->getParentGameObject(*transform);
}

// Whether the object and its ancestors carry the path's names, the last name being the object's.
bool MatchesPath(GameObject& go, const std::vector<std::string>& names, bool fromRoot)
{
    // Compares from the last name upwards. For the names A and B, the object must be called B and
    // its parent A; running out of ancestors is a mismatch.
    GameObject* at = &go;
    for (size_t i = names.size(); i-- > 0;)
    {
        if (at == nullptr || names[i] != at->GetName())
            return false;
        if (i > 0)
            at = ParentOf(*at);
    }
    // Here the current object is the one that matched the first name. A path with a leading slash
    // also needs it to have no parent, so /A/B does not match X/A/B.
    return !fromRoot || ParentOf(*at) == nullptr;
}
}

// Returns the first match, looking through tagged objects before untagged ones. Inactive objects
// are in neither list and are not found. When several objects match, the one put in its list last
// wins.
GameObject* FindActiveGameObject(const std::string& nameOrPath)
{
    if (s_ActiveLists == nullptr || nameOrPath.empty())
        return nullptr;
    const bool fromRoot = nameOrPath[0] == '/';
    std::vector<std::string> names;
    size_t start = fromRoot ? 1 : 0;
    // Splits at slashes: A/B gives A and B, and /A gives just A because the start skips the
    // leading slash. The list ends up with at least one name, which MatchesPath needs.
    for (;;)
    {
        const size_t slash = nameOrPath.find('/', start);
        names.push_back(nameOrPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    for (GameObjectListNode* sentinel : {&s_ActiveLists->tagged, &s_ActiveLists->untagged})
    {
        for (GameObjectListNode* n = sentinel->next; n != sentinel; n = n->next)
        {
            GameObject* go = n->Owner();
            if (go->IsActiveInHierarchy() && MatchesPath(*go, names, fromRoot))
                return go;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Component

bool Component::IsActive() const
{
    // A component without a game object counts as inactive.
    return m_GameObject.Get() != nullptr && m_GameObject->IsActiveInHierarchy();
}

// A component has no name of its own and shows its game object's, or its class name while it is
// unattached.
const char* Component::GetName() const
{
    if (m_GameObject.Get() != nullptr)
        return m_GameObject->GetName();
    return Object::GetClassNameByID(GetClassID());
}

// Renames the whole game object, and with it what its other components report. Does nothing while
// unattached.
void Component::SetName(const char* name)
{
    if (m_GameObject.Get() != nullptr)
        m_GameObject->SetName(name);
}

// Repairs one direction of the link: the component knows its owner, but the owner does not list
// it. GameObject::CheckConsistency handles the other direction.
void Component::CheckConsistency()
{
    GameObject* owner = m_GameObject.Get();
    if (owner == nullptr || owner->GetComponentIndex(this) != -1)
        return;
    ErrorStringObject(FormatText("CheckConsistency: GameObject does not reference component %s. Fixing.",
                                 Object::GetClassNameByID(GetClassID())).c_str(),
                      owner->GetInstanceID());
    // Goes through the normal add, so hide flags, the load callback and the message mask are
    // brought up to date too.
    owner->AddComponentInternal(this);
}

// Passes the message to the whole game object, so sibling components may receive it as well.
// HandleEngineMessage delivers to this component alone.
void Component::SendEngineMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject.Get() != nullptr)
        m_GameObject->SendEngineMessage(message, data);
}

void Component::HandleEngineMessage(const MessageIdentifier& message, MessageData& data)
{
    const EngineMessageTable* table = GetEngineMessageTable();
    const int32_t classID = GetClassIDFromHeader();
    // The bit must be tested here, since HandleMessage does not check it.
    if (table != nullptr && table->HasMessageBit(classID, message.messageID))
        table->HandleMessage(this, classID, message.messageID, data);
}

// ---------------------------------------------------------------------------------------------
// GameObject: construction, names, flags

GameObject::GameObject(int32_t memoryLabel, ObjectCreationMode mode) : EditorExtension(memoryLabel, mode) {}

GameObject::~GameObject()
{
    // A game object deleted while still listed must not leave a dangling link behind.
    m_ActiveNode.RemoveFromList();
}

// The name, the active flag and the components are left as they are.
void GameObject::ResetToDefaults()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Assign(name, GetMemoryLabel());
}

// Keeps components in step with their game object. Components added later get the flags in
// AddComponentInternal.
void GameObject::SetHideFlags(int flags)
{
    Object::SetHideFlags(flags);
    for (const ComponentPair& pair : m_Components)
    {
        if (Component* c = pair.component.Get())
            c->SetHideFlags(flags);
    }
}

void GameObject::OnAfterLoad(int mode)
{
    (void)mode;
    // Both depend on the loaded state: the mask on the components, the list on the tag and on
    // being active.
    UpdateMessageMask();
    UpdateActiveListMembership();
}

// Copies the object's own settings, not its components or its place in the active lists.
void GameObject::CopyStateTo(GameObject& other) const
{
    other.m_Layer = m_Layer;
    other.m_Tag = m_Tag;
    other.m_IsActive = m_IsActive;
    // The copy may have another parent or be persistent where this one is not, so its active state
    // has to be worked out afresh.
    other.m_ActiveCache = kActiveNotComputed;
    other.m_Name.AssignShared(m_Name);
}

// ---------------------------------------------------------------------------------------------
// Component list

void GameObject::AddComponentInternal(Component* component)
{
    // The order matters: the entry and the back reference are in place before OnAfterLoad, so the
    // callback can reach its game object and siblings. The mask is gathered last, when the
    // component has finished loading.
    m_Components.push_back(ComponentPair{component->GetClassID(), ImmediatePtr<Component>(component)});
    SyncFrontTransform();
    component->m_GameObject = ImmediatePtr<GameObject>(this);
    component->SetHideFlags(GetHideFlags());
    // A component joining an active object is loaded and activated in one step; otherwise it gets
    // the default mode and waits for activation.
    component->OnAfterLoad(IsActiveInHierarchy() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    UpdateMessageMask();
}

// Just links the two. Unlike AddComponentInternal, it copies no hide flags, runs no load callback
// and leaves the message mask alone.
void GameObject::AddTransformInternal(Component* transform)
{
    m_Components.push_back(ComponentPair{transform->GetClassID(), ImmediatePtr<Component>(transform)});
    SyncFrontTransform();
    transform->m_GameObject = ImmediatePtr<GameObject>(this);
}

// Detaches the component without destroying it. An index out of range is ignored.
void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || index >= GetComponentCount())
        return;
    Component* component = m_Components[index].component.Get();
    m_Components.erase(m_Components.begin() + index);
    SyncFrontTransform();
    if (component != nullptr)
        component->m_GameObject = ImmediatePtr<GameObject>();
    // Sent after the entry is gone, so the remaining components hear of the removal and the
    // removed one does not. The data still carries its pointer.
    MessageData data(Component::kClassID, component);
    SendEngineMessage(kOnDidRemoveComponent, data);
    UpdateMessageMask();
}

// Returns the first matching position, or -1 if the component is not listed.
int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        if (m_Components[i].component.Get() == component)
            return static_cast<int>(i);
    }
    return -1;
}

// Compares the class ID stored in the pair, so a derived class does not match. The first match
// ends the search, even if its component pointer is null.
Component* GameObject::FindComponentOfExactClass(int32_t classID) const
{
    for (const ComponentPair& pair : m_Components)
    {
        if (pair.classID == classID)
            return pair.component.Get();
    }
    return nullptr;
}

// Accepts derived classes too and returns the first match in list order, so that order decides
// between several candidates.
Component* GameObject::FindComponentOfClass(int32_t classID) const
{
    for (const ComponentPair& pair : m_Components)
    {
        if (Object::IsDerivedFrom(pair.classID, classID))
            return pair.component.Get();
    }
    return nullptr;
}

// Searches the whole list, unlike SyncFrontTransform, which looks at the first entry alone.
Component* GameObject::FindTransformInList() const
{
    for (const ComponentPair& pair : m_Components)
    {
        if (IsTransformClass(pair.classID))
            return pair.component.Get();
    }
    return nullptr;
}

int GameObject::CountComponentsOfClass(int32_t classID) const
{
    int count = 0;
    for (const ComponentPair& pair : m_Components)
    {
        if (Object::IsDerivedFrom(pair.classID, classID))
            ++count;
    }
    return count;
}

void GameObject::MoveComponentToFront(const Component* component)
{
    const int index = GetComponentIndex(component);
    // The rotation keeps the order of the others: moving T in A, B, T, C gives T, A, B, C. Index 0
    // is already in place, and -1 means not listed.
    if (index > 0)
        std::rotate(m_Components.begin(), m_Components.begin() + index, m_Components.begin() + index + 1);
    SyncFrontTransform();
}

// The quiet form of removal: it sends no message, keeps the component's owner reference and does
// not update the mask. EnsureSingleTransform clears the owner itself.
void GameObject::EraseComponentEntry(const Component* component)
{
    const int index = GetComponentIndex(component);
    if (index >= 0)
        m_Components.erase(m_Components.begin() + index);
    SyncFrontTransform();
}

// Remembers that a search for this key found nothing. The component version and the generation are
// stored with it, so an answer from before a change can be told apart.
void GameObject::RememberNoMatch(const void* key, uint32_t generation)
{
    // A stale answer for the same key is replaced first, so two keys asked in turn both stay.
    for (NoMatchMemo& memo : m_NoMatch)
        if (memo.key == key)
        {
            memo = NoMatchMemo{key, m_ComponentsVersion, generation};
            return;
        }
    m_NoMatch[m_NextNoMatch] = NoMatchMemo{key, m_ComponentsVersion, generation};
    // The two slots take turns: after new keys A and B, a new key C overwrites A.
    m_NextNoMatch = static_cast<uint8_t>((m_NextNoMatch + 1) % 2);
}

// Has to follow changes to the component list, because the cached pointer may otherwise refer to
// an entry that has moved or gone. It becomes null when the first entry is not a transform, even
// if one stands further back.
void GameObject::SyncFrontTransform()
{
    NoteComponentsChanged();
    m_FrontTransform = !m_Components.empty() && IsTransformClass(m_Components.front().classID) ? m_Components.front().component.Get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Layer, tag, messages

void GameObject::SetLayer(uint32_t layer)
{
    // The value is unsigned, so a negative number converted by the caller becomes a huge one and
    // is refused as well. The old layer is then kept and no message is sent.
    if (layer >= 32)
    {
        ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...31]", GetInstanceID());
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendEngineMessage(kOnLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // The tag decides between the two lists, so an active object may have to move. An inactive one
    // is in neither list and is placed when it becomes active.
    if (IsActiveInHierarchy())
        UpdateActiveListMembership();
    MessageData data;
    // The message for layer changes also announces tag changes.
    SendEngineMessage(kOnLayersChanged, data);
}

void GameObject::SendEngineMessage(const MessageIdentifier& message, MessageData& data)
{
    const EngineMessageTable* table = GetEngineMessageTable();
    if (table == nullptr)
        return;
    // A handler may add or remove components: index and re-check the size each time.
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        // Both values are copied out first, because the handler may resize the list. A component
        // appended by a handler is reached in the same pass.
        const int32_t classID = m_Components[i].classID;
        Component* component = m_Components[i].component.Get();
        if (component != nullptr && table->HasMessageBit(classID, message.messageID))
            table->HandleMessage(component, classID, message.messageID, data);
    }
}

// The bit answers for the class and is tested first. Only then is the component itself asked,
// since a general function may decline the message.
bool GameObject::HasComponentWantingMessage(const MessageIdentifier& message) const
{
    const EngineMessageTable* table = GetEngineMessageTable();
    if (table == nullptr)
        return false;
    for (const ComponentPair& pair : m_Components)
    {
        Component* component = pair.component.Get();
        if (component != nullptr && table->HasMessageBit(pair.classID, message.messageID) &&
            table->WillHandleMessage(component, pair.classID, message.messageID))
            return true;
    }
    return false;
}

void GameObject::UpdateMessageMask()
{
    const int32_t old = m_MessageMask;
    m_MessageMask = 0;
    // During destruction the mask stays 0 and the components are not told.
    if (m_IsBeingDestroyed)
        return;
    int32_t mask = 0;
    for (const ComponentPair& pair : m_Components)
    {
        if (Component* c = pair.component.Get())
            mask |= c->GetMessageMask();
    }
    // The mask is the union of the components' bits: 0b001 and 0b100 give 0b101. An unchanged
    // union ends the work here.
    m_MessageMask = mask;
    if (mask == old)
        return;
    for (const ComponentPair& pair : m_Components)
    {
        if (Component* c = pair.component.Get())
            c->SetMessageMask(mask);
    }
}

void GameObject::WillDestroyGameObject()
{
    // Set before the callbacks, so that a mask update caused by one of them stops early.
    m_IsBeingDestroyed = true;
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        if (Component* c = m_Components[i].component.Get())
            c->WillDestroyComponent();
    }
}

// ---------------------------------------------------------------------------------------------
// Activation

bool GameObject::IsActiveInHierarchy() const
{
    // The cache has three states: active, inactive and not computed. The object's own flag does
    // not reveal a change further up, so UpdateActivationRecursively must refresh it when an
    // ancestor changes.
    if (m_ActiveCache != kActiveNotComputed)
        return m_ActiveCache != 0;
    // An object of a serialized file (a prefab) is never active.
    m_ActiveCache = (m_IsActive && !IsPersistent()) ? 1 : 0;
    if (m_ActiveCache == 1)
    {
        const TransformHierarchyHooks* hooks = HierarchyHooks();
        Component* transform = FindTransform();
        if (transform != nullptr && hooks != nullptr && hooks->getParentGameObject != nullptr)
        {
            // The object's own flag is on at this point, so the parent decides. The call climbs to
            // the root or to the first ancestor with a cached answer, filling the caches on the
            // way.
            if (GameObject* parent = hooks->getParentGameObject(*transform))
                m_ActiveCache = parent->IsActiveInHierarchy() ? 1 : 0;
        }
    }
    return m_ActiveCache != 0;
}

void GameObject::UpdateActivationRecursively(AwakeFromLoadQueue& queue, int mode)
{
    // Stops a callback from starting another update on an object whose own update is still
    // running.
    if (m_ActivationInProgress)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_ActivationInProgress = true;

    bool changed;
    if (m_ActiveCache == kActiveNotComputed)
    {
        IsActiveInHierarchy();
        // With no earlier answer to compare, the state counts as changed, so the components are
        // notified even if the result is inactive.
        changed = true;
    }
    else
    {
        const uint8_t old = m_ActiveCache;
        // Clearing the cache forces a new answer. The parent was refreshed before the recursion
        // came here, so the climb reads its new state.
        m_ActiveCache = kActiveNotComputed;
        changed = (IsActiveInHierarchy() ? 1 : 0) != old;
    }
    const bool active = m_ActiveCache == 1;

    const TransformHierarchyHooks* hooks = HierarchyHooks();
    // Children come before this object's own components. On deactivation a child's components are
    // therefore told before those of its parent.
    if (Component* transform = FindTransform(); transform != nullptr && hooks != nullptr && hooks->getChildCount != nullptr &&
                                                hooks->getChildGameObject != nullptr)
    {
        const int children = hooks->getChildCount(*transform);
        for (int i = 0; i < children; ++i)
        {
            if (GameObject* child = hooks->getChildGameObject(*transform, i))
                child->UpdateActivationRecursively(queue, mode);
        }
    }

    if (changed)
    {
        // Goes by index because a deactivation callback may change the list.
        for (size_t i = 0; i < m_Components.size(); ++i)
        {
            Component* component = m_Components[i].component.Get();
            if (component == nullptr)
                continue;
            if (active)
            {
                component->m_GameObject = ImmediatePtr<GameObject>(this);
                // Activation is only queued here; UpdateActivation wakes the components once the
                // whole subtree is settled. Deactivation takes effect at once.
                queue.Add(*component);
            }
            else
            {
                component->OnGameObjectDeactivated(mode);
            }
        }
        UpdateActiveListMembership();
    }
    m_ActivationInProgress = false;
}

void GameObject::UpdateActivation(int mode)
{
    // The recursion finishes before anything wakes, so the callbacks see final states and may
    // activate or deactivate objects again. The mode reaches the deactivation callbacks alone, as
    // the queue uses its own activation mode.
    AwakeFromLoadQueue queue(kMemTempAlloc);
    UpdateActivationRecursively(queue, mode);
    queue.AwakeWithExecutionOrder(kActivateAwakeFromLoad, false);
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    // Set even when an ancestor is inactive. The object then remains inactive, but will become
    // active together with that ancestor.
    m_IsActive = true;
    UpdateActivation(kDefaultAwakeFromLoad);
}

void GameObject::Deactivate(int mode)
{
    if (IsActiveInHierarchy())
    {
        m_IsActive = false;
        UpdateActivation(mode);
    }
    else
    {
        // The object was already inactive through an ancestor or its own flag, so nobody is
        // notified. Clearing the flag keeps it inactive when the ancestor is activated.
        m_IsActive = false;
    }
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::RefreshActivation()
{
    // If the state was never computed there is nothing to correct; the next query works it out.
    if (m_ActiveCache != kActiveNotComputed)
        UpdateActivation(kDefaultAwakeFromLoad);
}

void GameObject::UpdateActiveListMembership()
{
    // Unlinking first covers each case: a changed tag moves the object to the other list, and an
    // inactive object ends up in none.
    m_ActiveNode.RemoveFromList();
    if (s_ActiveLists == nullptr || !IsActiveInHierarchy())
        return;
    m_ActiveNode.InsertAfter(m_Tag != 0 ? s_ActiveLists->tagged : s_ActiveLists->untagged);
}

// ---------------------------------------------------------------------------------------------
// Repairs after loading

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    NoteComponentsChanged();
    const int32_t id = GetInstanceID();

    // 1. The same component listed more than once.
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        Component* component = m_Components[i].component.Get();
        if (component == nullptr)
            continue;
        // The first entry is kept and later ones are dropped. The index advances only when nothing
        // was erased, since erasing shifts the next entry into place.
        for (size_t j = i + 1; j < m_Components.size();)
        {
            if (m_Components[j].component.Get() == component)
            {
                ErrorStringObject(FormatText("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                                             Object::GetClassNameByID(GetClassID()), GetName(),
                                             Object::GetClassNameByID(m_Components[i].classID)).c_str(),
                                  id);
                m_Components.erase(m_Components.begin() + static_cast<ptrdiff_t>(j));
            }
            else
            {
                ++j;
            }
        }
    }

    // 2. Components that are neither loaded nor loadable.
    for (size_t i = 0; i < m_Components.size();)
    {
        // Works on the instance ID, so it can judge an entry whose component is not in memory.
        const int32_t componentID = m_Components[i].component.GetInstanceID();
        if (IsObjectAvailable(componentID))
        {
            ++i;
            continue;
        }
        const int32_t classID = m_Components[i].classID;
        if (classID == kClassID17)
            UnloadObjectByInstanceID(componentID);
        else
            ErrorStringObject(FormatText("Component %s could not be loaded when loading game object. Cleaning up!",
                                         Object::GetClassNameByID(classID)).c_str(),
                              id);
        m_Components.erase(m_Components.begin() + static_cast<ptrdiff_t>(i));
    }

    // 3 and 4. The stored ClassIDs and the components' owners.
    for (size_t i = 0; i < m_Components.size();)
    {
        Component* component = m_Components[i].component.Get();
        if (component == nullptr)
        {
            ErrorStringObject(FormatText("Failed to load component (%s)! Removing it!", Object::GetClassNameByID(m_Components[i].classID)).c_str(), id);
            m_Components.erase(m_Components.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        // Searches and message sends use the stored ID, so it has to match the real class of the
        // component.
        m_Components[i].classID = component->GetClassID();
        GameObject* owner = component->m_GameObject.Get();
        if (owner == this)
        {
            ++i;
        }
        else if (owner == nullptr)
        {
            // The component is listed here and has no owner, so this object adopts it.
            component->m_GameObject = ImmediatePtr<GameObject>(this);
            ErrorStringObject(FormatText("Component (%s) has a broken GameObject reference. Fixing!",
                                         Object::GetClassNameByID(m_Components[i].classID)).c_str(),
                              id);
            ++i;
        }
        else
        {
            component->SetHideFlags(kHideFlagsHideAndDontSave);
            ErrorStringObject(FormatText("Failed to load component (%s)! Removing it!", Object::GetClassNameByID(m_Components[i].classID)).c_str(), id);
            // Another game object owns this component. The entry goes, but the component is not
            // destroyed and its owner reference is left alone.
            m_Components.erase(m_Components.begin() + static_cast<ptrdiff_t>(i));
        }
    }

    // 5 and 6. Exactly one transform, first in the list.
    SyncFrontTransform();
    if (!EnsureSingleTransform())
    {
        if (IsPersistent())
            ErrorStringObject("Prefab has multiple Transform components! Removing them automatically would not be safe.", id);
        else
            ErrorStringObject("GameObject has multiple Transform components! Merged into single one.", id);
    }
}

// Returns true when there was at most one transform to begin with. Returns false when there were
// several, whether they were merged or, on a persistent object, left untouched; the caller picks
// its error text from that.
bool GameObject::EnsureSingleTransform()
{
    std::vector<Component*> transforms;
    for (const ComponentPair& pair : m_Components)
    {
        if (IsTransformClass(pair.classID))
            transforms.push_back(pair.component.Get());
    }

    if (transforms.empty())
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        // Creating the component is left to a hook. Without it the object stays without a
        // transform, and the result is still true.
        const GameObjectOperationHooks* ops = GetGameObjectOperationHooks();
        if (ops != nullptr && ops->addComponent != nullptr)
        {
            if (Component* added = ops->addComponent(*this, kTransformClassID))
                MoveComponentToFront(added);
        }
        return true;
    }
    if (transforms.size() == 1)
    {
        MoveComponentToFront(transforms[0]);
        return true;
    }
    if (IsPersistent())
        return false;

    const TransformHierarchyHooks* hooks = HierarchyHooks();
    auto merge = [hooks](Component& from, Component& into, bool withValues) {
        if (hooks != nullptr && hooks->mergeTransform != nullptr)
            hooks->mergeTransform(from, into, withValues);
    };
    // The entry and the owner reference are cleared before the destruction, so the game object
    // does not list a dead component.
    auto removeAndDestroy = [this](Component* c) {
        EraseComponentEntry(c);
        c->m_GameObject = ImmediatePtr<GameObject>();
        DestroyObjectLowLevel(c);
    };

    Component* kept = transforms[0];
    bool mergedDifferentClasses = false;
    // With a Transform T1, a RectTransform R and a Transform T2, T1 is merged into R with its
    // values and destroyed, and R becomes the kept one. T2 is then merged into R without values
    // and destroyed too.
    for (size_t k = 1; k < transforms.size(); ++k)
    {
        Component* other = transforms[k];
        if (other->GetClassID() == kept->GetClassID())
        {
            merge(*other, *kept, false);
            removeAndDestroy(other);
            continue;
        }
        // A Transform and a RectTransform: the RectTransform is kept.
        const bool withValues = !mergedDifferentClasses;
        mergedDifferentClasses = true;
        if (kept->GetClassID() == kRectTransformClassID)
        {
            merge(*other, *kept, withValues);
            removeAndDestroy(other);
        }
        else
        {
            merge(*kept, *other, withValues);
            removeAndDestroy(kept);
            kept = other;
        }
    }
    MoveComponentToFront(kept);
    return false;
}

}  // namespace Palvo
