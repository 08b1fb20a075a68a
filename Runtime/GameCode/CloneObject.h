#pragma once

#include <cstdint>
#include <vector>

class Object;
struct Vector3f;
struct Quaternionf;

// Copies of objects and of whole game-object hierarchies. References between cloned objects are
// redirected to the clones; references to anything outside the cloned set stay as they were.

struct ClonePair
{
    int32_t source;
    int32_t clone;
};

// Pairs of (source, clone) instance IDs, sorted by source ID once the clones exist.
class CloneTable
{
public:
    CloneTable() { m_Pairs.reserve(64); }
    void Append(int32_t source, int32_t clone) { m_Pairs.push_back(ClonePair{source, clone}); }
    void Sort();
    // The clone of a source ID (a binary search); an ID without a clone maps to itself.
    int32_t Remap(int32_t source) const;
    const std::vector<ClonePair>& GetPairs() const { return m_Pairs; }

private:
    std::vector<ClonePair> m_Pairs;
};

// The clone of the source (of its whole game object when it is a component or game object), or null.
Object* CloneObject(Object& source, CloneTable& table);
// CloneObject, the name with "(Clone)" appended, then the clones' after-load step.
Object* CloneObjectAndRename(Object& source);
// The same with the clone's transform placed at the world position and rotation first.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
