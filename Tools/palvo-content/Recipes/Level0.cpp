#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
struct Node
{
    const char* name;
    int parent;   // index of the parent node, -1 for a root
    Vector3f position;
};

// The first scene: a world root with a camera rig and a small prop group.
const Node kNodes[] = {
    {"World", -1, Vector3f(0.0f, 0.0f, 0.0f)},
    {"Camera Rig", 0, Vector3f(0.0f, 1.0f, -10.0f)},
    {"Main Camera", 1, Vector3f(0.0f, 0.0f, 0.0f)},
    {"Props", 0, Vector3f(0.0f, 0.0f, 0.0f)},
    {"Crate", 3, Vector3f(1.0f, 0.5f, 2.0f)},
    {"Barrel", 3, Vector3f(-1.5f, 0.5f, 3.0f)},
    {"Light Anchor", -1, Vector3f(0.0f, 3.0f, 0.0f)},
};
}

RecipeFile BuildLevel0(const RecipeOptions& options)
{
    RecipeFile file;
    file.name = "level0";
    if (!options.Allows(Palvo::GameObject::kClassName) || !options.Allows(Transform::kClassName))
        return file;
    std::vector<Transform*> transforms;
    int64_t pathID = 1;
    for (const Node& node : kNodes)
    {
        Palvo::GameObject* go = CreateGameObjectWithHideFlags(node.name, false, 0, "Transform", nullptr);
        Transform* transform = static_cast<Transform*>(go->FindTransform());
        if (node.parent >= 0)
            transform->SetParent(transforms[node.parent], kKeepLocalValues);
        transform->SetLocalPosition(node.position);
        transforms.push_back(transform);
        file.Add(go, pathID++);
        file.Add(transform, pathID++);
    }
    return file;
}
