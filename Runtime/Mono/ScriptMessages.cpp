/*
 * Delivers messages by method name to scripts on a game object, its ancestors or its subtree, and
 * answers component look-ups by managed type. The message walks call script code that may destroy
 * or rearrange objects, so they keep instance IDs and resolve them again after a call. A look-up
 * turns the searched managed class into a Matcher, collects native components with it, and only
 * then creates managed wrappers. The per-thread caches and the no-match marks on game objects
 * carry g_QueryGeneration, so ForgetComponentQueryAnswers makes them stale with one increment.
 */
#include "Runtime/Mono/ScriptMessages.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int32_t kComponentClassID = 2;

Palvo::GameObject* ParentGameObject(Palvo::GameObject& go)
{
    Transform* transform = static_cast<Transform*>(go.FindTransform());
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}
}

// Calls the named method on the scripts of this one game object that have a managed instance and
// such a method. The result says whether at least one was called; an inactive object or one
// without components gives false.
bool SendMessageToGameObject(Palvo::GameObject& go, const char* name, ScriptingObject* argument)
{
    if (!go.IsActiveInHierarchy() || go.GetComponentCount() == 0)
        return false;
    // Taken before the first call: once a script has destroyed the object, only the ID can still
    // be used to find that out.
    const int32_t id = go.GetInstanceID();
    bool found = false;
    // The count is read again each step: a called method may add or remove components.
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(go.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        const ScriptingMethod* method = behaviour->FindMethod(name);
        if (method == nullptr)
            continue;
        behaviour->CallMethodOrCoroutine(method, argument);
        found = true;
        // The object is gone, so go must not be touched again, not even by the loop condition. A
        // method was called, hence true.
        if (Object::IDToPointer(id) == nullptr)
            return true;
    }
    return found;
}

// Walks from the object to the root. An inactive ancestor receives nothing but does not stop the
// walk, since its false result is merely combined with the others.
bool SendMessageUpwardsFromGameObject(Palvo::GameObject& go, const char* name, ScriptingObject* argument)
{
    const int32_t id = go.GetInstanceID();
    bool found = SendMessageToGameObject(go, name, argument);
    Object* self = Object::IDToPointer(id);
    if (self == nullptr)
        return found;
    for (Palvo::GameObject* parent = ParentGameObject(go); parent != nullptr;)
    {
        const int32_t parentID = parent->GetInstanceID();
        // The call stands left of || so that it runs even when found is already true; the other
        // order would stop delivering after the first receiver.
        found = SendMessageToGameObject(*parent, name, argument) || found;
        Object* still = Object::IDToPointer(parentID);
        if (still == nullptr)
            break;
        // The next parent is read after the call, so a script that moves its object changes which
        // ancestors come next.
        parent = ParentGameObject(*static_cast<Palvo::GameObject*>(still));
    }
    return found;
}

bool BroadcastMessageToGameObject(Palvo::GameObject& go, const char* name, ScriptingObject* argument)
{
    const int32_t id = go.GetInstanceID();
    bool found = SendMessageToGameObject(go, name, argument);
    Object* self = Object::IDToPointer(id);
    if (self == nullptr)
        return found;
    Transform* transform = static_cast<Transform*>(go.FindTransform());
    if (transform == nullptr)
        return found;
    // The children are remembered first: called methods may change the hierarchy.
    std::vector<int32_t> children;
    children.reserve(static_cast<size_t>(transform->GetChildCount()));
    for (int i = 0; i < transform->GetChildCount(); ++i)
        if (Palvo::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    // A child destroyed by an earlier sibling's script resolves to null and is skipped. The
    // recursion lists grandchildren only when their parent's turn comes, so changes made below it
    // by then are seen.
    for (int32_t childID : children)
    {
        PPtr<Palvo::GameObject> child;
        child.SetInstanceID(childID);
        if (Palvo::GameObject* resolved = child)
            found = BroadcastMessageToGameObject(*resolved, name, argument) || found;
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Component queries

namespace
{
enum SearchKind
{
    kSearchEngineClass = 0,
    kSearchScriptClass = 2,
    kSearchInterface = 3,
};

// Bumped when the engine classes' managed classes change: every remembered answer goes.
std::atomic<uint32_t> g_QueryGeneration{1};

// Whether a component's managed class is the searched one's subclass (or implements it): classes
// do not change once loaded, so each thread keeps the answers of the pairs it asked about.
bool IsManagedMatch(ScriptingClass* managed, ScriptingClass* searched, bool byParent)
{
    struct Answer
    {
        ScriptingClass* managed;
        ScriptingClass* searched;
        // Zeroed slots carry generation 0 while the counter starts at 1, so an unused slot does
        // not pass for an answer.
        uint32_t generation;
        bool byParent;
        bool matches;
    };
    constexpr size_t kAnswers = 64;
    thread_local Answer answers[kAnswers]{};
    const uint32_t generation = g_QueryGeneration.load(std::memory_order_relaxed);
    const uintptr_t key = reinterpret_cast<uintptr_t>(managed) ^ (reinterpret_cast<uintptr_t>(searched) >> 3);
    // A new pair overwrites whatever shares its slot. With managed at 0x1000 and searched at
    // 0x2000 the key is 0x1000 ^ 0x400 = 0x1400, and 0x140 ^ 0x5 = 325 gives slot 325 % 64 = 5.
    Answer& answer = answers[(key >> 4 ^ key >> 10) % kAnswers];
    // byParent belongs to the comparison because the two tests below can differ for the same pair.
    if (answer.managed != managed || answer.searched != searched || answer.generation != generation || answer.byParent != byParent)
    {
        const bool matches = byParent ? ScriptingClassHasParent(managed, searched) : ScriptingClassIsSubclassOf(managed, searched);
        answer = {managed, searched, generation, byParent, matches};
    }
    return answer.matches;
}

// A search reduced to what the per-component test needs: classID counts only for engine classes,
// klass only for the two managed tests.
struct Matcher
{
    SearchKind kind;
    int32_t classID;
    ScriptingClass* klass;

    bool Matches(int32_t componentClassID, Palvo::Component* component) const
    {
        if (component == nullptr)
            return false;
        switch (kind)
        {
        case kSearchEngineClass:
            return componentClassID == classID || Object::IsDerivedFrom(componentClassID, classID);
        case kSearchScriptClass:
        {
            if (componentClassID != MonoBehaviour::kClassID)
                return false;
            ScriptingClass* script = static_cast<MonoBehaviour*>(component)->GetClass();
            return script != nullptr && IsManagedMatch(script, klass, true);
        }
        case kSearchInterface:
        {
            ScriptingClass* managed = nullptr;
            // A script reports its own class; an engine component's class comes from the manager's
            // table. The cast to size_t turns a negative class ID into a huge value, which fails
            // the bound, so such a component does not match.
            if (componentClassID == MonoBehaviour::kClassID)
                managed = static_cast<MonoBehaviour*>(component)->GetClass();
            else if (MonoManager* manager = GetMonoManagerPtr();
                     manager != nullptr && static_cast<size_t>(componentClassID) < manager->GetClassIDTableSize())
                managed = manager->GetScriptingClassForClassID(componentClassID);
            return managed != nullptr && IsManagedMatch(managed, klass, false);
        }
        }
        return false;
    }
};

// An engine class is recognised by its class ID, tested before the interface question. Without a
// manager there are no IDs, and the class is treated as an interface or a script class.
Matcher ClassifyUncached(ScriptingClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    const int32_t classID = manager != nullptr ? manager->GetClassIDForScriptingClass(klass) : -1;
    if (classID >= 0)
        return Matcher{kSearchEngineClass, classID, klass};
    return Matcher{ScriptingClassIsInterface(klass) ? kSearchInterface : kSearchScriptClass, -1, klass};
}

// The same few types are asked again and again, in turns (a layout pass asks for elements,
// controllers and ignorers): each thread keeps its last few answers.
Matcher Classify(ScriptingClass* klass)
{
    struct Entry
    {
        ScriptingClass* klass;
        uint32_t generation;
        Matcher matcher;
    };
    constexpr unsigned kEntries = 8;
    thread_local Entry entries[kEntries]{};
    thread_local unsigned next = 0;
    const uint32_t generation = g_QueryGeneration.load(std::memory_order_relaxed);
    for (const Entry& entry : entries)
        if (entry.klass == klass && entry.generation == generation)
            return entry.matcher;
    // The entries form a ring: after eight different types the ninth replaces the first. The
    // unsigned counter may wrap, as 2^32 is a multiple of 8.
    Entry& entry = entries[next++ % kEntries];
    entry = {klass, generation, ClassifyUncached(klass)};
    return entry.matcher;
}

// Keeps the fields of the last list class seen on this thread. They may come back null, which is
// kept as well, so the caller has to check them.
void ListFields(ScriptingClass* listClass, const ScriptingField** items, const ScriptingField** size, const ScriptingField** version)
{
    thread_local struct
    {
        ScriptingClass* klass;
        uint32_t generation;
        const ScriptingField *items, *size, *version;
    } last{};
    const uint32_t generation = g_QueryGeneration.load(std::memory_order_relaxed);
    if (last.klass != listClass || last.generation != generation)
    {
        last.klass = listClass;
        last.generation = generation;
        ScriptingGenericListFields(listClass, &last.items, &last.size, &last.version);
    }
    *items = last.items;
    *size = last.size;
    *version = last.version;
}

// Appends the matches of one game object; true when the first one is all that is wanted and found.
bool SearchGameObject(Palvo::GameObject& go, const Matcher& matcher, bool single, std::vector<Palvo::Component*>& out)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Palvo::Component* component = go.GetComponentPtrAtIndex(i);
        if (!matcher.Matches(go.GetComponentClassIDAtIndex(i), component))
            continue;
        out.push_back(component);
        if (single)
            return true;
    }
    // False also when matches were appended in a search for all, so a caller that needs to know
    // must look at out.
    return false;
}

// Goes depth first, parents before children, so a single search gives the first match in that
// order. An inactive child is skipped with its whole subtree, while the starting object is
// searched whether active or not.
bool SearchChildren(Palvo::GameObject& go, const Matcher& matcher, bool single, bool includeInactive, std::vector<Palvo::Component*>& out)
{
    if (SearchGameObject(go, matcher, single, out))
        return true;
    Transform* transform = static_cast<Transform*>(go.FindTransform());
    if (transform == nullptr)
        return false;
    for (int i = 0; i < transform->GetChildCount(); ++i)
    {
        Palvo::GameObject* child = transform->GetChild(i).GetGameObjectPtr();
        if (child == nullptr || (!includeInactive && !child->IsActive()))
            continue;
        if (SearchChildren(*child, matcher, single, includeInactive, out))
            return true;
    }
    return false;
}

ScriptingClass* ElementClass(const ComponentQuery& query, ScriptingClass* searched)
{
    return query.arrayOfSearchType != 0 ? searched : GetCommonScriptingClasses().Class("PalvoEngine", "Component");
}

template<class T>
T& FieldAt(ScriptingObject* object, const ScriptingField* field)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field));
}
}

ScriptingObject* RunComponentQuery(const ComponentQuery& query)
{
    if (query.type == nullptr)
        ScriptingRaiseArgumentException("Type cannot be null.");
    ScriptingClass* klass = ScriptingTypeObjectGetClass(query.type);
    const Matcher matcher = Classify(klass);
    const bool single = query.singleResult != 0;
    // The thread's buffer, taken for this query (a wrapper made below may query again) and given
    // back with its room: per-frame queries allocate nothing once it has grown.
    thread_local std::vector<Palvo::Component*> spare;
    std::vector<Palvo::Component*> found;
    // The swap leaves spare empty, so a query started while this one runs works on its own vector.
    found.swap(spare);
    found.clear();
    struct GiveBack
    {
        std::vector<Palvo::Component*>& found;
        ~GiveBack()
        {
            // The larger of the two is kept. If this query's vector has room for 16 and a nested
            // one left 64 in spare, the 16 are released and the 64 stay.
            if (found.capacity() > spare.capacity())
                found.swap(spare);
        }
    } giveBack{found};
    if (query.gameObject != nullptr)
    {
        Palvo::GameObject& go = *query.gameObject;
        // Searches by script class or interface read every behaviour and its class; an answer of
        // none is kept on the game object until its list changes.
        if (query.recursive == 0 && matcher.kind != kSearchEngineClass)
        {
            const uint32_t generation = g_QueryGeneration.load(std::memory_order_relaxed);
            // A single search reports a hit by returning true, a search for all only by filling
            // found, so both are checked before the miss is remembered.
            if (!go.RemembersNoMatch(klass, generation) && !SearchGameObject(go, matcher, single, found) && found.empty())
                go.RememberNoMatch(klass, generation);
        }
        else if (query.recursive == 0)
            SearchGameObject(go, matcher, single, found);
        else if (query.upwards == 1)
        {
            for (Palvo::GameObject* current = &go; current != nullptr; current = ParentGameObject(*current))
            {
                // Continue, not break: an inactive object is passed over while its ancestors are
                // still looked at.
                if (query.includeInactive == 0 && !current->IsActiveInHierarchy())
                    continue;
                if (SearchGameObject(*current, matcher, single, found))
                    break;
            }
        }
        else if (query.upwards == 0)
            SearchChildren(go, matcher, single, query.includeInactive != 0, found);
    }

    if (single)
        return found.empty() ? nullptr : GetOrCreateManagedWrapper(found.front());
    const int32_t count = static_cast<int32_t>(found.size());
    if (query.resultList == nullptr)
    {
        ScriptingClass* element = ElementClass(query, klass);
        ScriptingArray* array = ScriptingArrayNew(element, sizeof(void*), count);
        for (int32_t i = 0; i < count; ++i)
            ScriptingArraySetElement(array, i, GetOrCreateManagedWrapper(found[static_cast<size_t>(i)]));
        return reinterpret_cast<ScriptingObject*>(array);
    }
    ScriptingClass* listClass = ScriptingObjectGetClass(query.resultList);
    const ScriptingField *itemsField, *sizeField, *versionField;
    ListFields(listClass, &itemsField, &sizeField, &versionField);
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
        ScriptingRaiseArgumentException("The result list is not a List<T>.");
    ScriptingArray*& items = FieldAt<ScriptingArray*>(query.resultList, itemsField);
    if (items == nullptr || ScriptingArrayLength(items) < count)
    {
        // A grown items array is one of the list's own element type: a List<T> never holds a Component[].
        ScriptingClass* itemClass = ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(itemsField));
        items = ScriptingArrayNew(itemClass != nullptr ? itemClass : ElementClass(query, klass), sizeof(void*), count);
    }
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetElement(items, i, GetOrCreateManagedWrapper(found[static_cast<size_t>(i)]));
    // Slots past the count are cleared so the list does not keep former objects reachable. With 3
    // matches in an array of 8, slots 3 to 7 become null and the size below is 3.
    for (int32_t i = count; i < ScriptingArrayLength(items); ++i)
        ScriptingArraySetElement(items, i, nullptr);
    FieldAt<int32_t>(query.resultList, sizeField) = count;
    // A List<T> enumerator compares this version, so a loop still running over the list notices
    // the change.
    FieldAt<int32_t>(query.resultList, versionField) += 1;
    return nullptr;
}

// Nothing is cleared here: entries of the old generation just stop matching and are overwritten
// later.
void ForgetComponentQueryAnswers()
{
    g_QueryGeneration.fetch_add(1, std::memory_order_relaxed);
}

// Engine classes go straight to the native look-up. A null type has no class ID and so reaches
// RunComponentQuery, which raises the argument exception.
ScriptingObject* FindComponentOfManagedType(Palvo::GameObject& go, ScriptingObject* type)
{
    ScriptingClass* klass = type != nullptr ? ScriptingTypeObjectGetClass(type) : nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    const int32_t classID = klass != nullptr && manager != nullptr ? manager->GetClassIDForScriptingClass(klass) : -1;
    if (classID >= 0)
        return GetOrCreateManagedWrapper(go.FindComponentOfClass(classID));
    ComponentQuery query;
    query.gameObject = &go;
    query.type = type;
    query.singleResult = 1;
    query.includeInactive = 1;
    query.arrayOfSearchType = 1;
    return RunComponentQuery(query);
}

// Tries the name as an engine class derived from Component, then as a known script, then against
// the scripts on this object. An engine class thus wins over a script of the same name.
ScriptingObject* FindComponentByTypeName(Palvo::GameObject& go, const char* name)
{
    const int32_t classID = Object::GetClassIDByName(name);
    if (classID >= 0 && Object::IsDerivedFrom(classID, kComponentClassID))
        return GetOrCreateManagedWrapper(go.FindComponentOfClass(classID));
    ScriptingClass* klass = nullptr;
    if (MonoScript* script = FindMonoScriptByClassName(name))
        klass = script->GetClass();
    else if (name[0] == '\0')
        return nullptr;
    else
    {
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            if (go.GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID)
                continue;
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(go.GetComponentPtrAtIndex(i));
            if (behaviour != nullptr && behaviour->GetScriptFullClassName() == name)
                klass = behaviour->GetClass();
        }
    }
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(go.GetComponentPtrAtIndex(i));
        // The subclass test lets a base class name find a derived script. Behaviours without a
        // managed instance are passed over, as there is nothing to return for them.
        if (behaviour != nullptr && behaviour->GetInstance() != nullptr && ScriptingClassIsSubclassOf(behaviour->GetClass(), klass))
            return behaviour->GetInstance();
    }
    return nullptr;
}
