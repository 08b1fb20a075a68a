// The tie between the legacy states' clip curves and the properties they animate: curve
// identities gathered from every clip, resolved in the component's hierarchy, compacted, and
// given to each state as one curve slot per bound property.

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Both hooks stay null until their setters below run. Without the match hook, scripts are looked
// up by class alone; without the instance hook, fields held in a script's own memory do not bind.
ScriptComponentMatchFunction s_ScriptMatch = nullptr;
ScriptInstanceFunction s_ScriptInstance = nullptr;

// Type trees by ClassID, generated once per class with the field offsets.
std::map<int32_t, TypeTree*>* s_TypeTreeCache = nullptr;

constexpr int32_t kLegacyTransformClassID = 4;
constexpr int32_t kLegacyGameObjectClassID = 1;
constexpr int32_t kLegacyMaterialClassID = 21;
constexpr int32_t kLegacyRendererClassID = 25;
constexpr int32_t kLegacyScriptClassID = 114;
constexpr int32_t kLegacySkinnedClassID = 137;

// Each character shifts the hash left four bits; whatever reaches the top four bits is folded back
// into lower ones and then cleared. The result therefore stays below 0x10000000, so it is never
// negative when stored as int32_t, which the `hash > 1` tests in CurveIDSet rely on. For "ab": 97,
// then 97 * 16 + 98 = 1650.
uint32_t ElfHash(const std::string& s)
{
    uint32_t h = 0;
    for (char ch : s)
    {
        // Going through signed char makes bytes above 127 count as negative whatever the
        // platform's plain char is, so a non-ASCII path hashes the same everywhere.
        const int32_t c = static_cast<signed char>(ch);
        h = (h << 4) + static_cast<uint32_t>(c);
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// One animated property's identity; a script by its instance ID.
struct CurveID
{
    // Both strings are borrowed: the path from a clip's curve, the attribute from a float curve or
    // one of the constants below. The clips' curve vectors must not change while a set of these
    // identities is in use.
    const std::string* path;
    int32_t classID;
    const std::string* attribute;
    int32_t script;
    int32_t hash;

    bool operator==(const CurveID& o) const
    {
        // The integers are compared first because they are cheap and usually settle it. Strings
        // are compared by content, since the same property in two clips has two separate path
        // strings. Class and script must be checked here because the hash covers neither.
        return hash == o.hash && classID == o.classID && script == o.script && *path == *o.path && *attribute == *o.attribute;
    }
};

// Open addressing over a power-of-two bucket count, never more than half full; hashes 0 and 1
// mark empty and erased buckets. Each identity gets the next index.
class CurveIDSet
{
public:
    CurveIDSet() { m_Buckets.resize(4096); }

    // The identity's index (a repeated identity keeps its first).
    int Insert(const CurveID& id)
    {
        // Growing comes before probing, because it moves every bucket. With 4096 buckets, 2048
        // identities fit; the next call finds 2049 * 2 = 4098 > 4096 and doubles the table to
        // 8192.
        if ((m_Count + 1) * 2 > m_Buckets.size())
            Grow();
        const size_t index = Probe(id);
        if (m_Buckets[index].id.hash > 1)
            return m_Buckets[index].index;
        // The new index equals the number of identities so far, so it matches the position in
        // m_Order until Renumber changes it.
        m_Buckets[index] = Bucket{id, static_cast<int>(m_Order.size())};
        m_Order.push_back(index);
        ++m_Count;
        return m_Buckets[index].index;
    }
    // The bound entry of an identity, -1 when it has none.
    int Find(const CurveID& id) const
    {
        const size_t index = Probe(id);
        return m_Buckets[index].id.hash > 1 ? m_Buckets[index].index : -1;
    }
    size_t Size() const { return m_Order.size(); }
    // The identities in entry order.
    const CurveID& At(size_t i) const { return m_Buckets[m_Order[i]].id; }
    // Changes only the number that Find returns; the position used by At stays the same. Passing
    // -1 makes the identity look absent to Find.
    void Renumber(size_t i, int index) { m_Buckets[m_Order[i]].index = index; }

private:
    struct Bucket
    {
        CurveID id{nullptr, 0, nullptr, 0, 0};
        int index = -1;
    };
    // Returns the bucket that holds the identity, or else the first empty one on its path. Steps
    // grow by one, giving offsets 0, 1, 3, 6, 10 and so on, which reach every bucket when the
    // count is a power of two. As at least half the buckets are empty, the loop must end.
    size_t Probe(const CurveID& id) const
    {
        const size_t mask = m_Buckets.size() - 1;
        // The cast to unsigned comes before masking, which takes the place of a modulo only
        // because the bucket count is a power of two.
        size_t index = static_cast<uint32_t>(id.hash) & mask;
        for (size_t step = 1;; ++step)
        {
            const Bucket& b = m_Buckets[index];
            if (b.id.hash == 0 || (b.id.hash > 1 && b.id == id))
                return index;
            index = (index + step) & mask;
        }
    }
    // Bucket positions depend on the mask, so every identity is probed again in the doubled table.
    // Walking the old m_Order keeps the entry order, and copying whole buckets keeps their
    // indices.
    void Grow()
    {
        std::vector<Bucket> old;
        old.swap(m_Buckets);
        m_Buckets.resize(old.size() * 2);
        std::vector<size_t> order;
        order.swap(m_Order);
        for (size_t i : order)
        {
            const size_t index = Probe(old[i].id);
            m_Buckets[index] = old[i];
            m_Order.push_back(index);
        }
    }

    std::vector<Bucket> m_Buckets;
    // Bucket positions in the order of insertion, which lets At and Renumber work by entry number
    // without scanning the sparse table.
    std::vector<size_t> m_Order;
    size_t m_Count = 0;
};

const std::string kLocalRotation = "m_LocalRotation";
const std::string kLocalEuler = "m_LocalEuler";
const std::string kLocalPosition = "m_LocalPosition";
const std::string kLocalScale = "m_LocalScale";

// Computes a curve record's hash once and keeps it in the clip.
int32_t CachedHash(int32_t& cache, const std::string& path, const std::string& attribute)
{
    // 0 can serve as the "not computed" mark because CalculateCurveIDHash never returns it. A
    // curve whose path or attribute changes later needs its hash set back to 0, or the old value
    // stays in use.
    if (cache == 0)
        cache = CalculateCurveIDHash(path, attribute);
    return cache;
}

// Every identity of a clip, in the order rotation, Euler, position, scale, float. `visit`
// receives the identity and the curve (null for none with keys).
template<class Visit>
void ForEachClipCurve(AnimationClip& clip, Visit visit)
{
    // The four transform lists carry no attribute or script of their own, so a fixed name and
    // script 0 stand in. Curves without keys are still visited, with a null pointer, so their
    // properties get identities too. The pointer loses its curve type; whoever reads a slot must
    // know the type from the bound kind.
    for (QuaternionCurve& c : clip.m_RotationCurves)
        visit(CurveID{&c.path, kLegacyTransformClassID, &kLocalRotation, 0, CachedHash(c.hash, c.path, kLocalRotation)},
              c.curve.GetKeyCount() > 0 ? static_cast<void*>(&c.curve) : nullptr);
    for (Vector3Curve& c : clip.m_EulerCurves)
        visit(CurveID{&c.path, kLegacyTransformClassID, &kLocalEuler, 0, CachedHash(c.hash, c.path, kLocalEuler)},
              c.curve.GetKeyCount() > 0 ? static_cast<void*>(&c.curve) : nullptr);
    for (Vector3Curve& c : clip.m_PositionCurves)
        visit(CurveID{&c.path, kLegacyTransformClassID, &kLocalPosition, 0, CachedHash(c.hash, c.path, kLocalPosition)},
              c.curve.GetKeyCount() > 0 ? static_cast<void*>(&c.curve) : nullptr);
    for (Vector3Curve& c : clip.m_ScaleCurves)
        visit(CurveID{&c.path, kLegacyTransformClassID, &kLocalScale, 0, CachedHash(c.hash, c.path, kLocalScale)},
              c.curve.GetKeyCount() > 0 ? static_cast<void*>(&c.curve) : nullptr);
    for (FloatCurve& c : clip.m_FloatCurves)
        visit(CurveID{&c.path, c.classID, &c.attribute, c.script.GetInstanceID(), CachedHash(c.hash, c.path, c.attribute)},
              c.curve.GetKeyCount() > 0 ? static_cast<void*>(&c.curve) : nullptr);
}

void CollectAnimatedTransforms(Transform& t, const std::vector<Transform*>& marked, std::vector<Transform*>& out)
{
    // The walk stops at a marked transform, so only the topmost marked one on each branch is
    // listed. If an arm and the hand below it are both marked, the output holds just the arm.
    if (std::find(marked.begin(), marked.end(), &t) != marked.end())
    {
        out.push_back(&t);
        return;
    }
    for (int i = 0; i < t.GetChildCount(); ++i)
        CollectAnimatedTransforms(t.GetChild(i), marked, out);
}

// The node of the type tree whose field path (names separated by ".") is the attribute.
int FindFieldNode(const TypeTree& tree, const std::string& attribute)
{
    const std::vector<TypeTreeNode>& nodes = tree.Nodes();
    if (nodes.empty())
        return -1;
    // The tree is a flat list in depth-first order, with the root at 0. For "a.b", the first round
    // finds "a" among the root's children, and the second finds "b" among the children of "a".
    int parent = 0;
    size_t begin = 0;
    while (true)
    {
        const size_t dot = attribute.find('.', begin);
        const std::string name = attribute.substr(begin, dot == std::string::npos ? std::string::npos : dot - begin);
        int found = -1;
        const int level = nodes[parent].level + 1;
        // A node at the parent's level or above ends its subtree, so the scan stops there. Deeper
        // nodes are passed over, which keeps a grandchild of the same name from matching.
        for (size_t i = parent + 1; i < nodes.size() && nodes[i].level >= level; ++i)
            if (nodes[i].level == level && nodes[i].name == name)
            {
                found = static_cast<int>(i);
                break;
            }
        if (found < 0)
            return -1;
        if (dot == std::string::npos)
            return found;
        parent = found;
        begin = dot + 1;
    }
}

bool BindGenericField(int32_t classID, Object& target, const std::string& attribute, uint64_t& word, uint32_t& kindWord)
{
    TypeTree* tree = nullptr;
    TypeTree scriptTree;
    if (classID == kLegacyScriptClassID)
    {
        // Scripts share one class ID but can differ in their fields, so their tree is built from
        // this very object for each binding and never enters the cache.
        GenerateTypeTree(target, scriptTree, 0);
        tree = &scriptTree;
    }
    else
    {
        if (s_TypeTreeCache == nullptr)
            s_TypeTreeCache = new std::map<int32_t, TypeTree*>();
        // The key is the target's own class ID rather than the requested one, so the offsets fit
        // the object actually being bound.
        auto found = s_TypeTreeCache->find(target.GetClassID());
        if (found == s_TypeTreeCache->end())
        {
            TypeTree* generated = new TypeTree();
            GenerateTypeTree(target, *generated, 0);
            found = s_TypeTreeCache->emplace(target.GetClassID(), generated).first;
        }
        tree = found->second;
    }
    const int node = FindFieldNode(*tree, attribute);
    // The offsets run parallel to the nodes, so a node index beyond them has no known place in
    // memory and cannot be bound.
    if (node < 0 || static_cast<size_t>(node) >= tree->Offsets().size())
        return false;
    const uint32_t offset = tree->Offsets()[node];
    if (offset == kNoFieldOffset)
        return false;
    const TypeTreeNode& n = tree->Nodes()[node];
    uint32_t kind = kCurveKindNone;
    if (n.type == "float")
        kind = kCurveKindFloat;
    else if (n.type == "bool" || (n.type == "UInt8" && (n.metaFlags & 0x100) != 0))
        kind = kCurveKindBool;
    else if (n.type == "PPtr<Material>")
        kind = kCurveKindMaterialReference;
    else if (n.type == "PPtr<Sprite>")
        kind = kCurveKindSpriteReference;
    // Fields of other types, such as integers or strings, are refused here, before an address is
    // formed.
    if (kind == kCurveKindNone)
        return false;
    uint8_t* base = reinterpret_cast<uint8_t*>(&target);
    uint32_t byteOffset = offset;
    // The flag bit says the offset counts from the memory the instance hook returns, not from the
    // object itself. It has to be stripped before the offset is added; without a hook or an
    // instance the binding fails.
    if ((offset & kSecondRangeOffsetBit) != 0)
    {
        base = s_ScriptInstance != nullptr ? static_cast<uint8_t*>(s_ScriptInstance(target)) : nullptr;
        byteOffset = offset & ~kSecondRangeOffsetBit;
        if (base == nullptr)
            return false;
    }
    // The word is a raw address inside the target or its script instance, so it holds only as long
    // as that memory does. ValidateBoundCurves checks the target for this reason.
    word = reinterpret_cast<uintptr_t>(base + byteOffset);
    kindWord = kind;
    return true;
}

bool BindMaterialProperty(const std::string& attribute, uint64_t& word, uint32_t& kindWord)
{
    uint32_t materialIndex = 0;
    std::string property = attribute;
    // An attribute may open with a material index: "[2]._Color.g" gives index 2 and property
    // "_Color.g". Number parsing stops at the bracket, and a bracketed attribute with no dot is
    // refused. Without a bracket the index is 0.
    if (!attribute.empty() && attribute[0] == '[')
    {
        materialIndex = static_cast<uint32_t>(std::strtoul(attribute.c_str() + 1, nullptr, 10));
        const size_t dot = attribute.find('.');
        if (dot == std::string::npos)
            return false;
        property = attribute.substr(dot + 1);
    }
    // With no dot left, the whole name is a float property. Otherwise the letter after the dot
    // picks the kind: "_Color.g" is component 1 of the vector "_Color".
    const size_t dot = property.find('.');
    uint32_t kind = kCurveKindMaterialFloat, component = 0;
    std::string name = property;
    if (dot != std::string::npos)
    {
        name = property.substr(0, dot);
        const char c = dot + 1 < property.size() ? property[dot + 1] : '\0';
        const char last = attribute.back();
        const bool cIsLast = dot + 2 == property.size();
        switch (c)
        {
            case 'x': kind = kCurveKindMaterialVector; component = 0; break;
            case 'r':
                // Only a lone "r" counts as the red component; a longer suffix that starts with r
                // is refused.
                if (!cIsLast)
                    return false;
                kind = kCurveKindMaterialVector; component = 0; break;
            case 'y': case 'g': kind = kCurveKindMaterialVector; component = 1; break;
            case 'z': case 'b': kind = kCurveKindMaterialVector; component = 2; break;
            case 'w': case 'a': kind = kCurveKindMaterialVector; component = 3; break;
            // Scale and offset share one four-part value: scale x and y are components 0 and 1,
            // offset x and y are 2 and 3. The attribute's last character chooses between x and y,
            // so "_MainTex.offset.y" gives 3.
            case 's': kind = kCurveKindMaterialScaleOffset; component = last == 'x' ? 0 : 1; break;
            case 'o': kind = kCurveKindMaterialScaleOffset; component = last == 'x' ? 2 : 3; break;
            default: return false;
        }
    }
    FastPropertyName id;
    id.Init(name.c_str());
    // The whole id in the word's upper half; its low 24 bits in the kind word.
    word = (static_cast<uint64_t>(static_cast<uint32_t>(id.index)) << 32) | materialIndex;
    // The kind sits in the low four bits, the property ID in bits 4 to 27 and the component from
    // bit 28 up. For ID 5 and component 1, the part above the kind is 0x10000050.
    // SetBoundCurveValue reads the component back from here but takes the ID from the word.
    kindWord = kind | ((static_cast<uint32_t>(id.index) & 0xFFFFFFu) << 4) | (component << 28);
    return true;
}
}  // namespace

void SetScriptComponentMatchFunction(ScriptComponentMatchFunction function) { s_ScriptMatch = function; }
void SetScriptInstanceFunction(ScriptInstanceFunction function) { s_ScriptInstance = function; }

Palvo::Component* FindComponentByClassAndScript(Palvo::GameObject& gameObject, int32_t classID, int32_t scriptInstanceID)
{
    // The match hook is asked only for script components with a nonzero script ID, and the first
    // match in component order wins. Otherwise, and when nothing matches, the class alone decides.
    if (classID == kLegacyScriptClassID && scriptInstanceID != 0 && s_ScriptMatch != nullptr)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Palvo::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component != nullptr && component->GetClassID() == kLegacyScriptClassID && s_ScriptMatch(*component, scriptInstanceID))
                return component;
        }
    }
    return gameObject.FindComponentOfClass(classID);
}

int32_t CalculateCurveIDHash(const std::string& path, const std::string& attribute)
{
    const int32_t h = static_cast<int32_t>(ElfHash(path) ^ 4u ^ ElfHash(attribute));
    // 0 and 1 are reserved as bucket marks, so both become 2. For path "a" and attribute "e", 97 ^
    // 4 ^ 101 is 0, which gives 2. Sharing 2 with other identities does no harm, as equality also
    // compares the strings.
    return h == 0 || h == 1 ? 2 : h;
}

bool TypeNameEquals(const char* a, const char* b)
{
    // Two null names count as equal; a null and a real name do not. strcmp must not see either
    // null.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

void CleanupAnimationTypeTreeCache()
{
    if (s_TypeTreeCache == nullptr)
        return;
    for (auto& entry : *s_TypeTreeCache)
        delete entry.second;
    delete s_TypeTreeCache;
    // The null pointer lets BindGenericField create a fresh cache if a curve is bound after the
    // cleanup.
    s_TypeTreeCache = nullptr;
}

// Special cases come first and the type tree is the fallback. Both output words are cleared at the
// start and written only on success, so a false result leaves them 0. The caller must pass a
// target that fits classID, because the casts are unchecked; for the material class that target is
// a renderer.
bool BindCurve(int32_t classID, Object& target, const std::string& attribute, uint64_t& word, uint32_t& kindWord)
{
    word = 0;
    kindWord = 0;
    if (classID == kLegacyMaterialClassID)
        return BindMaterialProperty(attribute, word, kindWord);
    if (classID == kLegacySkinnedClassID && StartsWith(attribute, "blendShape."))
    {
        Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
        // A name with no matching channel, or a missing mesh, gives -1 and falls through to the
        // field lookup. On success only the channel is stored, from bit 4 up, and the value is
        // later set through the target.
        const int channel = mesh != nullptr ? mesh->m_Shapes.GetChannelIndex(attribute.c_str() + std::strlen("blendShape.")) : -1;
        if (channel >= 0)
        {
            kindWord = kCurveKindBlendShape | (static_cast<uint32_t>(channel) << 4);
            return true;
        }
    }
    // Handled ahead of the field lookup so that the value goes through SetActive rather than being
    // written straight into the field.
    if (classID == kLegacyGameObjectClassID && attribute == "m_IsActive")
    {
        kindWord = kCurveKindGameObjectActive;
        return true;
    }
    // Only whole-vector names match here. "m_LocalEuler" and single components such as
    // "m_LocalPosition.x" go on to the field lookup.
    if (classID == kLegacyTransformClassID)
    {
        uint32_t kind = kCurveKindNone;
        if (attribute == kLocalPosition)
            kind = kCurveKindPosition;
        else if (attribute == kLocalScale)
            kind = kCurveKindScale;
        else if (attribute == kLocalRotation)
            kind = kCurveKindRotation;
        if (kind != kCurveKindNone)
        {
            // The blend writes through the transform itself.
            word = reinterpret_cast<uintptr_t>(&target);
            kindWord = kind;
            return true;
        }
    }
    return BindGenericField(classID, target, attribute, word, kindWord);
}

// Writes one float and returns false when nothing was written. Position, rotation, scale and the
// material and sprite reference kinds end in the default case, since one float cannot express
// them.
bool SetBoundCurveValue(const BoundCurve& bound, float x)
{
    switch (bound.Kind())
    {
        case kCurveKindFloat:
            *static_cast<float*>(bound.Address()) = x;
            return true;
        // Values within 0.001 of zero count as off, so 0.0005 gives 0 while both 1 and -0.5 give
        // 1.
        case kCurveKindBool:
            *static_cast<uint8_t*>(bound.Address()) = (x > 0.001f || x < -0.001f) ? 1 : 0;
            return true;
        case kCurveKindBlendShape:
            static_cast<SkinnedMeshRenderer*>(bound.target)->SetBlendShapeWeight(static_cast<int>(bound.kindWord >> 4), x);
            return true;
        case kCurveKindGameObjectActive:
            static_cast<Palvo::GameObject*>(bound.target)->SetActive(x > 0.001f || x < -0.001f);
            return true;
        case kCurveKindMaterialFloat:
        case kCurveKindMaterialVector:
        case kCurveKindMaterialScaleOffset:
        {
            Renderer* renderer = static_cast<Renderer*>(bound.target);
            // The low half of the word is the material index and the high half the property ID, as
            // BindMaterialProperty packed them. The index is checked on every write because the
            // renderer's material count can change after binding.
            const int index = static_cast<int>(static_cast<uint32_t>(bound.word));
            if (index >= renderer->GetMaterialCount())
                return false;
            Material* material = renderer->GetInstantiatedMaterial(index, false);
            if (material == nullptr)
                return false;
            const int32_t property = static_cast<int32_t>(bound.word >> 32);
            const int component = static_cast<int>((bound.kindWord >> 28) & 3);
            if (bound.Kind() == kCurveKindMaterialFloat)
                material->SetFloat(property, x);
            else if (bound.Kind() == kCurveKindMaterialVector)
                material->SetColorComponent(property, component, x);
            else
                material->SetTextureScaleAndOffsetComponent(property, component, x);
            return true;
        }
        default:
            return false;
    }
}

// Works in four passes: gather identities from all clips, bind each one, close the gaps left by
// failures, then point every state's slots at its curves. Entry i of m_BoundCurves belongs to
// identity i of the set until the third pass renumbers them.
void Animation::RebuildBoundCurves()
{
    CurveIDSet set;
    Palvo::GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    if (root != nullptr)
    {
        // Clips that animate the same property share one identity and thus one bound curve, which
        // is what allows their states to be blended.
        for (AnimationState* state : m_States)
            if (AnimationClip* clip = state->GetClip())
                ForEachClipCurve(*clip, [&](const CurveID& id, void*) { set.Insert(id); });

        // Bind every identity.
        m_BoundCurves.assign(set.Size(), BoundCurve());
        m_AnimatedTransforms.clear();
        m_TransformChangeMask = 0;
        // The animated transforms, marked while binding.
        std::vector<Transform*> marked;
        // Marks successful bindings. Each `continue` in the loop below leaves its entry false, and
        // the compaction then drops that entry.
        std::vector<bool> bound(set.Size(), false);
        for (size_t i = 0; i < set.Size(); ++i)
        {
            const CurveID& id = set.At(i);
            BoundCurve& entry = m_BoundCurves[i];
            entry = BoundCurve();
            // An empty path means the component's own transform; other paths are looked up below
            // it.
            Transform* t = id.path->empty() ? root : root->FindChildByPath(id.path->c_str(), false);
            if (t == nullptr)
                continue;
            Object* target = nullptr;
            Palvo::GameObject& owner = t->GetGameObject();
            // A game object is its own target. Material identities look for a renderer, since
            // materials are reached through one, and SetBoundCurveValue casts the target back to
            // Renderer.
            if (id.classID == kLegacyGameObjectClassID)
                target = &owner;
            else if (id.classID == kLegacyMaterialClassID)
                target = FindComponentByClassAndScript(owner, kLegacyRendererClassID, id.script);
            else
                target = FindComponentByClassAndScript(owner, id.classID, id.script);
            if (target == nullptr)
                continue;
            uint64_t word = 0;
            uint32_t kindWord = 0;
            if (!BindCurve(id.classID, *target, *id.attribute, word, kindWord))
                continue;
            if (id.classID == kLegacyTransformClassID)
            {
                if (std::find(marked.begin(), marked.end(), t) == marked.end())
                    marked.push_back(t);
                // Prefixes are tested, not whole names, so a single-component curve such as
                // "m_LocalPosition.x" sets its bit too. Clips that move and rotate give 1 | 2 = 3.
                if (StartsWith(*id.attribute, "m_LocalRotation"))
                    m_TransformChangeMask |= 2;
                else if (StartsWith(*id.attribute, "m_LocalPosition"))
                    m_TransformChangeMask |= 1;
                else if (StartsWith(*id.attribute, "m_LocalScale"))
                    m_TransformChangeMask |= 8;
            }
            entry.targetInstanceID = target->GetInstanceID();
            entry.word = word;
            entry.kindWord = kindWord;
            entry.activeStateMask = 0;
            entry.target = target;
            bound[i] = true;
        }
        CollectAnimatedTransforms(*root, marked, m_AnimatedTransforms);

        // Compact: bound entries move together and identities are renumbered.
        size_t next = 0;
        // `next` never passes i, so copying forward cannot overwrite an entry not yet read. If the
        // first and third of three identities are bound, their indices become 0, -1 and 1.
        for (size_t i = 0; i < set.Size(); ++i)
        {
            if (!bound[i])
            {
                set.Renumber(i, -1);
                continue;
            }
            m_BoundCurves[next] = m_BoundCurves[i];
            set.Renumber(i, static_cast<int>(next));
            ++next;
        }
        m_BoundCurves.resize(next);
        // resize keeps the capacity; swapping with an empty vector gives the memory back when
        // nothing is bound.
        if (m_BoundCurves.empty())
            std::vector<BoundCurve>().swap(m_BoundCurves);

        // One slot per bound curve in every state.
        for (AnimationState* state : m_States)
        {
            // Every state gets the same number of slots in the same order, so one index means the
            // same property in all of them. This has to follow the compaction, which fixes the
            // final count.
            state->AllocateCurves(m_BoundCurves.size());
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            ForEachClipCurve(*clip, [&](const CurveID& id, void* curve) {
                if (curve == nullptr)
                    return;
                // The identity is rebuilt from the clip and looked up again, which works because
                // its hash and strings are unchanged since the first pass. If a clip holds two
                // curves with keys for one property, the later one takes the slot.
                const int index = set.Find(id);
                if (index < 0)
                    return;
                const BoundCurve& entry = m_BoundCurves[index];
                const uint32_t kind = entry.Kind();
                // The mixing filter covers only these three kinds. BindCurve gives them out for
                // transforms alone, so the cast holds.
                if ((kind == kCurveKindPosition || kind == kCurveKindRotation || kind == kCurveKindScale) &&
                    !state->ShouldMixTransform(*static_cast<Transform*>(entry.target)))
                    return;
                state->GetCurves()[index] = curve;
            });
        }
    }
    else
        m_BoundCurves.clear();
    m_ActiveCount = 0;
    // Clearing the flag last marks the table as current, also when there was no root to bind
    // against.
    m_ChangeFlags &= ~kRebuildCurves;
}

void Animation::ValidateBoundCurves()
{
    // Entries of one target follow each other (a component's fields); the map cannot change during
    // the walk, so a target just found valid needs no second look-up.
    int32_t checkedID = 0;
    const Object* checkedTarget = nullptr;
    for (const BoundCurve& entry : m_BoundCurves)
    {
        if (entry.target == checkedTarget && entry.targetInstanceID == checkedID && checkedTarget != nullptr)
            continue;
        // The stored pointer is only compared, never followed, so a destroyed target is detected
        // without touching its memory.
        if (Object::IDToPointer(entry.targetInstanceID) != entry.target)
        {
            // One stale target discards the whole table, not just its own entry. The return must
            // follow at once, because the loop is walking the vector being cleared.
            ClearBoundCurves();
            return;
        }
        checkedID = entry.targetInstanceID;
        checkedTarget = entry.target;
    }
}
