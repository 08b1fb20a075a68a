/*
 * Turns a flat table of nodes into game objects with transforms, in table order, so a parent must
 * stand in an earlier row than its children.
 */
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

RecipeFile BuildHierarchyLevel(const char* fileName, const HierarchyNode* nodes, size_t count, const RecipeOptions& options)
{
    RecipeFile file;
    file.name = fileName;
    if (!options.Allows(Palvo::GameObject::kClassName) || !options.Allows(Transform::kClassName))
        return file;
    std::vector<Transform*> transforms;
    int64_t pathID = 1;
    for (size_t i = 0; i < count; ++i)
    {
        const HierarchyNode& node = nodes[i];
        Palvo::GameObject* go = CreateGameObjectWithHideFlags(node.name, false, 0, "Transform", nullptr);
        Transform* transform = static_cast<Transform*>(go->FindTransform());
        // A negative parent leaves a root; an index of i or more would read past the vector.
        if (node.parent >= 0)
            transform->SetParent(transforms[static_cast<size_t>(node.parent)], kKeepLocalValues);
        transform->SetLocalPosition(Vector3f(node.x, node.y, node.z));
        transforms.push_back(transform);
        // Node i gets IDs 2i + 1 and 2i + 2, so row 3 takes 7 and 8.
        file.Add(go, pathID++);
        file.Add(transform, pathID++);
    }
    return file;
}
