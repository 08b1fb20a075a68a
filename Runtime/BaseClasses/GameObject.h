#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/SharedString.h"

class AwakeFromLoadQueue;

namespace Palvo
{
class GameObject;
class Component;

// Link of a game object in one of the two active lists (circular, with a sentinel).
struct GameObjectListNode
{
    GameObjectListNode* prev = nullptr;
    GameObjectListNode* next = nullptr;

    bool IsInList() const { return next != nullptr; }
    // The game object this link is part of (never asked of a sentinel). Found from where the
    // link sits rather than stored, which keeps the game object at its size.
    GameObject* Owner() const;
    void RemoveFromList();
    void InsertAfter(GameObjectListNode& where);
};

struct ActiveGameObjectLists
{
    GameObjectListNode tagged;
    GameObjectListNode untagged;
};

struct ComponentPair
{
    int32_t classID;
    ImmediatePtr<Component> component;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(classID, "first");
        transfer.Transfer(component, "second");
    }
};

// A part attached to exactly one game object.
class Component : public EditorExtension
{
    PALVO_DECLARE_CLASS(Component, EditorExtension, 2)
    PALVO_DECLARE_TRANSFERS()

public:
    Component(int32_t memoryLabel, ObjectCreationMode mode) : EditorExtension(memoryLabel, mode) {}
    ~Component() override = default;

    void OnAfterLoad(int mode) override { (void)mode; }
    void CheckConsistency() override;
    const char* GetName() const override;
    void SetName(const char* name) override;

    // slot 23: the engine messages this kind of component wants
    virtual int GetMessageMask() const { return 0; }
    // slot 24: the owner's combined mask, when it changes
    virtual void SetMessageMask(int mask) { (void)mask; }
    // slot 25
    virtual void WillDestroyComponent() {}
    // slot 26: the owner became inactive in the hierarchy
    virtual void OnGameObjectDeactivated(int mode) { (void)mode; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if ((transfer.GetFlags() & kTransferNoGameObjectLinks) == 0)
            transfer.Transfer(m_GameObject, "m_GameObject", kTransferMetaFlagsGameObjectLink);
    }

    GameObject* GetGameObjectPtr() const { return m_GameObject.Get(); }
    GameObject& GetGameObject() const { return *m_GameObject.Get(); }
    bool IsActive() const;

    void SendEngineMessage(const MessageIdentifier& message, MessageData& data);
    void HandleEngineMessage(const MessageIdentifier& message, MessageData& data);

private:
    friend class GameObject;
    ImmediatePtr<GameObject> m_GameObject;
};

// A scene object: an ordered list of components, a layer, a tag, a name and an active flag.
class GameObject : public EditorExtension
{
    PALVO_DECLARE_CLASS(GameObject, EditorExtension, 1)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr uint8_t kActiveNotComputed = 255;

    GameObject(int32_t memoryLabel, ObjectCreationMode mode);
    ~GameObject() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(int flags) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(4);
        if ((transfer.GetFlags() & kTransferNoGameObjectLinks) == 0)
        {
            transfer.Transfer(m_Components, "m_Component", kTransferMetaFlagsGameObjectLink);
            SyncFrontTransform();
        }
        transfer.Transfer(m_Layer, "m_Layer");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Tag, "m_Tag");
        transfer.Transfer(m_IsActive, "m_IsActive");
        // Older data stored prefabs' objects without the flag; they count as active.
        if (transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
            m_IsActive = true;
    }

    // Components.
    int GetComponentCount() const { return static_cast<int>(m_Components.size()); }
    Component& GetComponentAtIndex(int index) const { return *m_Components[index].component.Get(); }
    Component* GetComponentPtrAtIndex(int index) const { return m_Components[index].component.Get(); }
    int32_t GetComponentClassIDAtIndex(int index) const { return m_Components[index].classID; }
    void AddComponentInternal(Component* component);
    void AddTransformInternal(Component* transform);
    void RemoveComponentAtIndex(int index);
    int GetComponentIndex(const Component* component) const;
    Component* FindComponentOfExactClass(int32_t classID) const;
    Component* FindComponentOfClass(int32_t classID) const;
    // The first transform in the list; the front one is kept beside the list, so that finding it
    // (every Component.transform, every renderer refresh) reads no more than the game object.
    Component* FindTransform() const { return m_FrontTransform != nullptr ? m_FrontTransform : FindTransformInList(); }
    // Where FindTransform reads, for a walk over many objects to fetch ahead.
    const void* GetFrontTransformSlot() const { return &m_FrontTransform; }
    int CountComponentsOfClass(int32_t classID) const;
    // Keeps exactly one transform, first in the list (a RectTransform replaces a Transform);
    // false when several had to be merged or could not be.
    bool EnsureSingleTransform();
    // Data as it was loaded, before CheckConsistency repairs it (which also brings the front
    // transform up to date).
    std::vector<ComponentPair>& GetComponentsForLoading()
    {
        NoteComponentsChanged();
        return m_Components;
    }
    // Counts changes of the component list, and of what a component is (a behaviour given its
    // script tells its owner): remembered answers about the list compare it.
    uint32_t GetComponentsVersion() const { return m_ComponentsVersion; }
    void NoteComponentsChanged() { ++m_ComponentsVersion; }
    // A query asked on every rebuild (a search by script interface) mostly finds nothing: the answer
    // is kept here, beside the list, valid while the version and the caller's generation hold.
    bool RemembersNoMatch(const void* key, uint32_t generation) const
    {
        for (const NoMatchMemo& memo : m_NoMatch)
            if (memo.key == key && memo.version == m_ComponentsVersion && memo.generation == generation)
                return true;
        return false;
    }
    void RememberNoMatch(const void* key, uint32_t generation);

    // State.
    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    bool IsActive() const { return m_IsActive; }
    void SetActive(bool active);
    void Activate();
    void Deactivate(int mode);
    bool IsActiveInHierarchy() const;
    void RefreshActivation();
    void WillDestroyGameObject();
    bool IsBeingDestroyed() const { return m_IsBeingDestroyed; }
    bool IsActivationInProgress() const { return m_ActivationInProgress; }
    void UpdateMessageMask();
    int GetMessageMask() const { return m_MessageMask; }
    void CopyStateTo(GameObject& other) const;
    const SharedString& GetSharedName() const { return m_Name; }

    // Messages.
    void SendEngineMessage(const MessageIdentifier& message, MessageData& data);
    bool HasComponentWantingMessage(const MessageIdentifier& message) const;

    // The pass that activation and deactivation run over a hierarchy, children first.
    void UpdateActivationRecursively(AwakeFromLoadQueue& queue, int mode);
    void UpdateActivation(int mode);
    void UpdateActiveListMembership();

private:
    void MoveComponentToFront(const Component* component);
    void EraseComponentEntry(const Component* component);
    Component* FindTransformInList() const;
    // After every change of the list: the component at its front when that is a transform.
    void SyncFrontTransform();

    struct NoMatchMemo
    {
        const void* key = nullptr;
        uint32_t version = 0;
        uint32_t generation = 0;
    };

    std::vector<ComponentPair> m_Components;
    Component* m_FrontTransform = nullptr;
    uint32_t m_ComponentsVersion = 1;
    uint8_t m_NextNoMatch = 0;
    NoMatchMemo m_NoMatch[2];
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    bool m_IsActive = false;
    mutable uint8_t m_ActiveCache = kActiveNotComputed;
    bool m_IsBeingDestroyed = false;
    bool m_ActivationInProgress = false;
    int32_t m_MessageMask = 0;
    SharedString m_Name;
    GameObjectListNode m_ActiveNode;

    friend struct GameObjectListNode;
};

inline GameObject* GameObjectListNode::Owner() const
{
    // The class has no virtual base, so the member's offset is fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr uintptr_t kOffset = offsetof(GameObject, m_ActiveNode);
#pragma GCC diagnostic pop
    return reinterpret_cast<GameObject*>(reinterpret_cast<uintptr_t>(this) - kOffset);
}

// The two process-wide lists of game objects active in the hierarchy (null outside the class's
// initialise and clean-up).
ActiveGameObjectLists* GetActiveGameObjectLists();

// Sends a message to every game object active in the hierarchy (tagged list, then untagged).
void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data);
// The first active game object whose name, or path of names through its parents ("a/b/c"),
// matches; a leading "/" asks for a path from a root object. None for an empty name.
GameObject* FindActiveGameObject(const std::string& nameOrPath);

}  // namespace Palvo
